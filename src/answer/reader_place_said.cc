#include "answer/reader_place_said.h"

#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/number_words.h"
#include "answer/ordinal_words.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The largest place read from an ordinal; a larger one is more likely a number of another kind.
constexpr int64_t kMostPlaces = 200;

// The ordinals a place is said with, as a pattern's alternatives.
constexpr std::string_view kOrdinal =
    R"(first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|)"
    R"(\d{1,3}(?:st|nd|rd|th))";

// What may follow the words of a place: the end of a clause or a preposition, so that "finished
// first race" or "placed second favourite" is no place.
constexpr std::string_view kPlaceEnds =
    R"((?:\s*$|\s*[,.?!;]|\s+(?:in|at|on|among|overall|of|for|with|during|and|or|but)\b))";

// The number an ordinal says ("first" 1, "3rd" 3, a bare "3"); 0 for any other word.
int64_t PlaceNumber(std::string_view word) {
  constexpr int kLastPlaceWord = 12;
  if (const std::optional<int> place = OrdinalWordValue(word); place && *place <= kLastPlaceWord) {
    return *place;
  }
  static const RE2 kDigits(R"((\d{1,3})(?:st|nd|rd|th)?)");
  std::string digits;
  int64_t number = 0;
  if (!RE2::FullMatch(word, kDigits, &digits) || !absl::SimpleAtoi(digits, &number)) return 0;
  return number;
}

struct PlaceWords {
  int64_t place = 0;
  size_t start = 0;
  size_t end = 0;
  size_t ordinal_start = 0;
};

// True when the verb at `at` is "finished" said in the passive ("was finished", "got
// finished"), which says that something was completed.
bool FinishedAsCompleted(const Road& road, size_t at) {
  static const RE2 kPassive(
      R"(\b(?:was|were|is|are|be|been|being|get|gets|got|gotten)\s+(?:\w+\s+)?$)");
  static const RE2 kFinished(R"(^finish)");
  const std::string_view lowered(road.lowered);
  return RE2::PartialMatch(lowered.substr(at), kFinished) &&
         RE2::PartialMatch(lowered.substr(0, at), kPassive);
}

// The one span saying a finishing place; nullopt when none, or more than one. Group 1 of each
// pattern is the whole span, group 2 the ordinal.
std::optional<PlaceWords> FindPlaceWords(const Road& road) {
  // "came in 3rd", "finished first", "placed second overall", "ranked 1st in the event", "came
  // in 3 place": a verb of finishing and the ordinal that ends the phrase.
  static const RE2 kVerb(StrCat(
      R"(\b((?:(?:came|come|comes|coming)\s+in|finished|finishes|finish|finishing|placed|)",
      R"(ranked)\s+(?:in\s+|at\s+)?(?:the\s+)?(?:()", kOrdinal, R"()(?:\s+(?:place|position))?|)",
      R"((\d{1,3})\s+(?:place|position)))", R"())", kPlaceEnds));
  // "won first place", "took 2nd place", "was in third place", "got the 1st position".
  static const RE2 kTook(
      StrCat(R"(\b((?:won|win|wins|took|take|takes|got|get|gets|earned|claimed|secured|)",
             R"((?:was|were|is|are|be|been)\s+in)\s+(?:the\s+)?()", kOrdinal,
             R"()(?:\s+|-)(?:place|position)))", kPlaceEnds));
  // "a first place finish", "1st-place finishes": rows at that place, named as finishes.
  static const RE2 kFinish(StrCat(R"(\b((?:(?:a|an|the)\s+)?()", kOrdinal,
                                  R"()(?:\s+|-)place\s+(?:finish|finishes|finishing|result|)",
                                  R"(results|showing|showings))\b)"));
  std::optional<PlaceWords> found;
  for (const RE2* pattern : {&kVerb, &kTook, &kFinish}) {
    re2::StringPiece rest(road.lowered), whole, ordinal, digits;
    const bool verb = pattern == &kVerb;
    while (verb ? RE2::FindAndConsume(&rest, *pattern, &whole, &ordinal, &digits)
                : RE2::FindAndConsume(&rest, *pattern, &whole, &ordinal)) {
      const size_t start = road.OffsetOf(whole);
      const size_t end = start + whole.size();
      if (found && found->start <= start && end <= found->end) continue;
      if (found) return std::nullopt;
      const re2::StringPiece said = ordinal.empty() ? digits : ordinal;
      const int64_t place = PlaceNumber(std::string_view(said.data(), said.size()));
      if (place < 1 || place > kMostPlaces) return std::nullopt;
      // "which tower was finished first" asks which was completed earliest, no place.
      if (verb && FinishedAsCompleted(road, start)) return std::nullopt;
      found = PlaceWords{
          .place = place, .start = start, .end = end, .ordinal_start = road.OffsetOf(said)};
    }
  }
  return found;
}

// True for a text column most of whose sampled cells are ordinals ("1st", "15th (q)").
bool WrittenAsOrdinals(const VColumn& column) {
  if (column.kind != "text" || column.samples.empty()) return false;
  static const RE2 kOrdinalCell(R"(^\d{1,3}(?:st|nd|rd|th)\b)");
  const auto ordinals = std::count_if(
      column.samples.begin(), column.samples.end(),
      [](const std::string& sample) { return RE2::PartialMatch(sample, kOrdinalCell); });
  return 2 * static_cast<size_t>(ordinals) > column.samples.size();
}

// The column and the cell that keep the rows at one place.
struct PlaceCell {
  const VColumn* column = nullptr;
  nlohmann::json cell;
};

// The cell of the table's one place column for `place`: the number itself on a number column,
// the sampled ordinal ("2nd") on a text column of ordinals. nullopt when the table has no such
// column, a second column named for places, or no cell sure to stand for the place.
std::optional<PlaceCell> CellOfPlace(const VTable& table, int64_t place) {
  const VColumn* named = OnlyColumnWhere(
      table, [](const VColumn& column) { return !column.hidden && NamedForPlaces(column.name); });
  // A second column named for places, hidden or not, may be the one meant.
  const auto named_count =
      std::count_if(table.Columns().begin(), table.Columns().end(),
                    [](const VColumn& column) { return NamedForPlaces(column.name); });
  if (named == nullptr || named->personal || named_count != 1) return std::nullopt;
  if (CountsPlaces(*named)) {
    // Places left blank stand for the places before the smallest one written (medal places
    // left empty): a place among them keeps no row it should.
    const bool blanks = named->filled >= 0 && named->filled < table.rows;
    if (blanks && (!named->least || static_cast<double>(place) < *named->least)) {
      return std::nullopt;
    }
    return PlaceCell{.column = named, .cell = nlohmann::json(place)};
  }
  if (!WrittenAsOrdinals(*named)) return std::nullopt;
  const std::string written = StrCat(place, OrdinalEnding(place));
  const auto cell =
      std::find_if(named->samples.begin(), named->samples.end(),
                   [&](const std::string& sample) { return EqualFold(sample, written); });
  if (cell == named->samples.end()) return std::nullopt;
  return PlaceCell{.column = named, .cell = nlohmann::json(*cell)};
}

// True when the reading asks for something of the rows other than their place, and holds
// nothing the place condition would change the sense of.
bool AsksBesidePlace(const Road& road, const VColumn& place) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || !choices.chart.empty() || choices.compare || choices.row_place ||
      !choices.share_of.empty() || out.wants_share || out.wants_change || out.wants_trend ||
      choices.sort || road.row_order_asked || road.place_unsure) {
    return false;
  }
  const auto on_place = [&](const std::string& column) { return EqualFold(column, place.name); };
  if (std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return on_place(filter.column); }) ||
      std::any_of(choices.measures.begin(), choices.measures.end(),
                  [&](const Measure& measure) { return on_place(measure.column); }) ||
      std::any_of(choices.columns.begin(), choices.columns.end(), on_place)) {
    return false;
  }
  const bool groups_other =
      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                  [&](const Grouping& grouping) { return !on_place(grouping.column); });
  if (!groups_other && choices.measures.empty() && choices.columns.empty()) return false;
  // A count the question does not ask for ("in which seasons did they finish 2nd" read as the
  // seasons counted) is a reading gone astray, which the place left unread shows.
  const bool counts =
      std::any_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
        return measure.agg == "count" || measure.agg == "count_distinct";
      });
  static const RE2 kCountWords(R"(\b(?:how\s+many|number\s+of|count|amount\s+of)\b)");
  if (counts && !RE2::PartialMatch(road.lowered, kCountWords)) return false;
  // "who came in first": a person asked whom no column of the reading shows.
  static const RE2 kWho(R"(^\s*(?:who|whom)\b)");
  return !(RE2::PartialMatch(road.lowered, kWho) && choices.columns.empty() && !groups_other);
}

// True when every word of the place's span is free but the nouns that may name the place column
// itself ("place", "position", "finish"), which a term may have read as that column, and the
// ordinal, which a step may have read as the place's cell ("2nd").
bool FreeButPlaceNouns(const Road& road, const PlaceWords& words, bool& nouns_taken,
                       bool& ordinal_taken) {
  static const RE2 kWord(R"(([a-z0-9]+))");
  static const RE2 kPlaceNoun(R"(place|position|finish|finishes|finishing)");
  nouns_taken = false;
  ordinal_taken = false;
  re2::StringPiece rest(
      std::string_view(road.lowered).substr(words.start, words.end - words.start));
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (road.Free(start, start + word.size())) continue;
    if (RE2::FullMatch(word, kPlaceNoun)) {
      nouns_taken = true;
    } else if (start == words.ordinal_start) {
      ordinal_taken = true;
    } else {
      return false;
    }
  }
  return true;
}

// Lets go of a grouping by the place column read from a noun of the words ("place" in "a first
// place finish"); false when no such grouping stands or the column is grouped for a word
// elsewhere ("by place").
bool UngroupPlaceNoun(Road& road, const VColumn& place, const PlaceWords& words) {
  Choices& choices = road.out.choices;
  const auto grouped = std::find_if(
      choices.groupings.begin(), choices.groupings.end(),
      [&](const Grouping& grouping) { return EqualFold(grouping.column, place.name); });
  if (grouped == choices.groupings.end()) return false;
  const auto at = road.out.group_at.find(grouped->column);
  if (at != road.out.group_at.end() && (at->second < words.start || at->second >= words.end)) {
    return false;
  }
  if (at != road.out.group_at.end()) road.out.group_at.erase(at);
  choices.groupings.erase(grouped);
  return true;
}

// "which driver came in first": the one text column grouped by, with nothing worked out over
// it, is shown for the rows the place keeps.
void ShowGroupedColumn(Road& road, const VTable& table) {
  Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || !choices.measures.empty() || !choices.columns.empty() ||
      choices.top || !choices.groupings.front().grain.empty()) {
    return;
  }
  const VColumn* shown = table.Column(choices.groupings.front().column);
  if (shown == nullptr || shown->kind != "text") return;
  choices.columns = {shown->name};
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.output = "list";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.out.hints.push_back(StrCat(shown->name, " is shown for the rows the values pick"));
}

// "ranked first in the top ten": the top N said around first place holds it, so it says no
// more. False when a top is read that the words do not explain.
bool LetGoOfTopAroundPlace(Road& road, const PlaceWords& words) {
  Choices& choices = road.out.choices;
  if (!choices.top) return true;
  static const RE2 kTopAround(R"(\b(?:in|of|among|within)\s+the\s+top\s+[a-z0-9]+\b)");
  if (choices.top->asc || choices.top->n < words.place ||
      !RE2::PartialMatch(road.lowered, kTopAround)) {
    return false;
  }
  choices.top.reset();
  return true;
}

// "took place" read as a column of standings ("Place" holding 1st, 2nd): the grouping by it that
// the word alone gave is let go; false when the word was read otherwise, or the column holds
// where things happened (a "Place" of towns), which "where did it take place" asks for.
bool UngroupStandingAt(Road& road, const VTable& table, size_t start, size_t end) {
  Choices& choices = road.out.choices;
  for (auto grouping = choices.groupings.begin(); grouping != choices.groupings.end(); ++grouping) {
    const VColumn* column = table.Column(grouping->column);
    const auto at = road.out.group_at.find(grouping->column);
    if (column == nullptr || at == road.out.group_at.end() || at->second < start ||
        at->second >= end) {
      continue;
    }
    if (!CountsPlaces(*column) && !WrittenAsOrdinals(*column)) return false;
    road.out.group_at.erase(at);
    choices.groupings.erase(grouping);
    return true;
  }
  return false;
}

}  // namespace

void TakePlaceTakenAsHappening(Road& road, const VTable* table) {
  static const RE2 kHappened(
      R"(\b((?:took|take|takes|taking|taken)\s+place)(?:\s*$|\s*[,.?!;]|)"
      R"(\s+(?:in|at|on|during|between|before|after|from|since|until|first|last)\b))");
  if (table == nullptr) return;
  const Parsed before = road.out;
  const Marks taken_before = road.taken;
  bool took = false;
  re2::StringPiece rest(road.lowered), words;
  while (RE2::FindAndConsume(&rest, kHappened, &words)) {
    const size_t start = road.OffsetOf(words);
    const size_t end = start + words.size();
    const size_t noun = end - std::string_view("place").size();
    if (!road.Free(start, noun)) continue;
    if (!road.Free(noun, end) && !UngroupStandingAt(road, *table, noun, end)) continue;
    road.Take(start, end);
    took = true;
  }
  if (!took) return;
  const Choices& choices = road.out.choices;
  if (choices.groupings.empty() && choices.measures.empty() && choices.columns.empty()) {
    road.out = before;
    road.taken = taken_before;
    return;
  }
  // "which race took place in Oslo": the race is shown for the rows the values pick.
  if (!choices.filters.empty()) ShowGroupedColumn(road, *table);
}

void ReadPlaceSaidAsCondition(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const std::optional<PlaceWords> words = FindPlaceWords(road);
  if (!words) return;
  // A place noun may have been read as the place column; the other words must be free.
  bool nouns_taken = false;
  bool ordinal_taken = false;
  if (!FreeButPlaceNouns(road, *words, nouns_taken, ordinal_taken)) return;
  // "the first one listed" asks for the file's order.
  static const RE2 kList(R"(\b(list|listed|table|chart|page)\b)");
  if (words->place == 1 && RE2::PartialMatch(road.lowered, kList)) return;
  const std::optional<PlaceCell> at = CellOfPlace(*table, words->place);
  if (!at) return;
  const VColumn& place = *at->column;
  // The steps below change the reading only to test it; it is given back when they fail.
  const Parsed before = road.out;
  const Filter kept{.column = place.name, .op = "=", .values = {at->cell}, .from = "user"};
  // The ordinal read already as the place's cell is kept once, below.
  if (ordinal_taken && std::erase(road.out.choices.filters, kept) != 1) return;
  // A place noun read beside the cell ("2nd" of Place) was read as that cell's column.
  const bool noun_read = !nouns_taken || UngroupPlaceNoun(road, place, *words) || ordinal_taken;
  if (!noun_read || !LetGoOfTopAroundPlace(road, *words) || !AsksBesidePlace(road, place)) {
    road.out = before;
    return;
  }
  road.Take(words->start, words->end);
  static const RE2 kScene(
      R"(\b((?:in|of)\s+(?:this|the)\s+(?:race|event|competition|contest|tournament|heat|)"
      R"(standings|results|championship)s?)\b)");
  TakeFreeMatches(road, kScene);
  road.out.choices.filters.push_back(kept);
  if (!ordinal_taken)
    road.out.hints.push_back(
        StrCat("the rows at ", place.name, " ",
               at->cell.is_string() ? at->cell.get<std::string>() : at->cell.dump(), " are kept"));
  ShowGroupedColumn(road, *table);
}

std::optional<std::string> QuestionAfterGivenPlace(std::string_view question) {
  // Group 1: the statement; group 2: the question after it.
  static const RE2 kGiven(StrCat(
      R"(^\s*((?:[a-z0-9'.-]+\s+){1,5}?(?:came\s+in|come\s+in|finished|placed|ranked)\s+)",
      R"((?:in\s+|at\s+)?(?:the\s+)?(?:)", kOrdinal, R"(|\d{1,3})(?:\s+(?:place|position))?))",
      R"(\s*(?:,\s*(?:but|and|so)\s+|[.;]\s+|,\s+)((?:who|whom|which|what)\b.*)$)"));
  // The statement opens as a statement, not a question of its own.
  static const RE2 kAsking(
      R"(^\s*(?:who|whom|which|what|how|when|where|did|does|do|is|was|were)\b)");
  // A word that points back at the row the statement names ("his points", "who finished
  // next", "that year") asks about it: the question is no longer one of its own.
  static const RE2 kBack(
      R"(\b(?:he|she|they|him|her|his|hers|them|their|its|it|that|same|this|then|also|too|other|)"
      R"(others|else|next|after|before|above|below|behind|ahead|besides|except)\b)");
  // A statement of one row names it and no more: "of those who finished first, which team"
  // and "if she placed 2nd, ..." keep rows or suppose, which the question then needs.
  static const RE2 kNotOneRow(
      R"(\b(?:who|whom|whose|which|that|those|these|all|every|each|any|if|when|whenever|where|of|)"
      R"(among|for|after|before|not|never|no)\b)");
  const std::string lowered = Lower(question);
  re2::StringPiece given, asked;
  if (!RE2::FullMatch(lowered, kGiven, &given, &asked) || RE2::PartialMatch(lowered, kAsking) ||
      RE2::PartialMatch(given, kNotOneRow) || RE2::PartialMatch(asked, kBack)) {
    return std::nullopt;
  }
  const size_t at = static_cast<size_t>(asked.data() - lowered.data());
  return std::string(question.substr(at));
}

}  // namespace ks::answer::internal
