// Outcomes counted: "how many finals did she win" over a column whose cells name the winner and
// the runner-up, "how many times did he finish 2nd" and "in the top 5" over a column of places
// written as ordinals ("1st", "18th (q)", "DNF"), and the words around such a count ("did she",
// "games ended in a draw", "were played"). A count of outcomes no column marks ("how many wins"
// beside a Record of "77-63") is declined: counting the rows would count every game.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/filter_values.h"
#include "answer/number_words.h"
#include "answer/place_comparisons.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/reader_win_terms.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// A place bound is read only up to this place: a larger figure is no finishing place.
constexpr int kLastPlace = 200;

bool CountAsked(const Road& road) {
  static const RE2 kCount(R"(\b(?:how\s+many|number\s+of|count\s+of|count\s+the)\b)");
  return RE2::PartialMatch(road.lowered, kCount);
}

// True when every cell of the column was sampled: a condition naming cells then misses none.
bool WhollySampled(const VColumn& column) {
  return column.distinct >= 0 && static_cast<int64_t>(column.samples.size()) == column.distinct;
}

std::string_view Said(const Road& road, size_t start, size_t end) {
  return road.question.substr(start, end - start);
}

// ---- Places written as ordinals ----

// The place an ordinal cell stands at ("1st", "18th (q)", "2nd="); nullopt for any other cell.
std::optional<int> OrdinalPlace(std::string_view cell) {
  static const RE2 kOrdinal(R"((?i)^\s*([0-9]{1,3})(?:st|nd|rd|th)(?:$|[^a-z]))");
  int place = 0;
  if (!RE2::PartialMatch(re2::StringPiece(cell.data(), cell.size()), kOrdinal, &place)) {
    return std::nullopt;
  }
  return place;
}

// True for a cell that says no place was reached ("DNF", "Ret", "—", "Failed to Qualify").
bool NoPlace(std::string_view cell) {
  static const RE2 kNone(
      R"((?i)^\s*(?:dnf|dns|dnq|dsq|dq|ret|retired|nc|wd|withdrew|withdrawn|disq|elim|)"
      R"(eliminated|n/?a|failed\s+to\s+qualify|did\s+not\s+(?:finish|start|qualify)|[-–—]*)\s*$)");
  return RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kNone);
}

bool NamedForFinishingPlaces(const VColumn& column) {
  static const RE2 kName(
      R"(^(?:[a-z]+ ){0,2}(?:rank|ranking|place|placing|placement|position|pos|standing|)"
      R"(finish|finished|finishing)$)");
  static const RE2 kOther(
      R"(\b(?:previous|prev|last|change|movement|diff|difference|grid|start|starting|seed|)"
      R"(draw|peak|chart|class|qualifying)\b)");
  const std::string words = Words(column.name);
  return RE2::FullMatch(words, kName) && !RE2::PartialMatch(words, kOther);
}

bool HoldsOrdinalPlaces(const VColumn& column) {
  size_t places = 0;
  for (const std::string& cell : column.samples) {
    if (OrdinalPlace(cell)) {
      ++places;
    } else if (!NoPlace(cell)) {
      return false;
    }
  }
  return places >= 2;
}

// The table's one text column of ordinal places, wholly sampled; null when none or several.
const VColumn* OrdinalPlaceColumn(const VTable& table) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || !NamedForFinishingPlaces(column)) continue;
    // A second place column, of whatever kind, leaves the place asked for unsure.
    if (found != nullptr) return nullptr;
    if (column.kind != "text" || !WhollySampled(column) || !HoldsOrdinalPlaces(column)) {
      return nullptr;
    }
    found = &column;
  }
  return found;
}

// A place or a count of places said as a word or a figure ("first", "3rd", "five", "10").
std::optional<int> PlaceNumber(std::string_view word) {
  constexpr int kLastCountWord = 20;
  if (const std::optional<int> n = OrdinalWordValue(word)) return n;
  if (const std::optional<int> n = CardinalWordValue(word); n && *n >= 1 && *n <= kLastCountWord) {
    return n;
  }
  if (const std::optional<int> ordinal = OrdinalPlace(word)) return ordinal;
  static const RE2 kFigure(R"(^([0-9]{1,3})$)");
  int figure = 0;
  if (RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kFigure, &figure)) return figure;
  return std::nullopt;
}

std::string OrdinalText(int place) {
  const int tens = place % 100;
  std::string_view suffix = "th";
  if (tens < 11 || tens > 13) {
    if (place % 10 == 1) suffix = "st";
    if (place % 10 == 2) suffix = "nd";
    if (place % 10 == 3) suffix = "rd";
  }
  return StrCat(place, suffix);
}

// Which places a phrase keeps.
enum class Bound { kAt, kWithin, kOutside };

struct PlaceAsked {
  Bound bound = Bound::kAt;
  int place = 0;
  size_t start = 0;  // the whole phrase
  size_t end = 0;
  size_t figure_start = 0;  // the place's own word, or "top N"
  size_t figure_end = 0;
  int said = 0;          // the place as said, before a strict bound moves it ("better than 10th")
  bool against = false;  // said against another place ("better than 10th")
};

// The phrases that ask for places, each with its bound. Group 1 is the phrase, group 2 the
// word of the place; a verb of finishing may open it.
struct PlacePattern {
  const RE2* pattern;
  Bound bound;
  bool top;  // the place's word is "top N", which the reading of a top may have taken
  // Added to the place said: "better than 10th" keeps the places up to 9th.
  int shift = 0;
  // Said against another place ("better than 10th"), which no cell of a number names.
  bool against = false;
};
const std::vector<PlacePattern>& PlacePatterns() {
#define KS_FINISH_VERB                                                                      \
  R"((?:(?:finish(?:ed|es|ing)?|plac(?:e|ed|es|ing)|(?:came|come|comes|coming)(?:\s+in)?|)" \
  R"(end(?:ed|s)?(?:\s+up)?|rank(?:ed|s)?|(?:was|were)\s+placed)\s+))"
#define KS_PLACE_WORD                                                                      \
  R"(([0-9]{1,3}(?:st|nd|rd|th)|first|second|third|fourth|fifth|sixth|seventh|eighth|)"    \
  R"(ninth|tenth|eleventh|twelfth|thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|)" \
  R"(eighteenth|nineteenth|twentieth))"
#define KS_TOP_COUNT                                                                    \
  R"((top[\s-]*(?:[0-9]{1,3}|one|two|three|four|five|six|seven|eight|nine|ten|eleven|)" \
  R"(twelve|fifteen|twenty)))"
  static const RE2 kVerbPlace(R"(\b()" KS_FINISH_VERB R"((?:in\s+)?(?:the\s+)?)" KS_PLACE_WORD
                              R"((?:\s+(?:place|position|spot|overall))?)\b)");
  // Other verbs say a place only with its noun: "took first place", "held 2nd rank".
  static const RE2 kPlaceNoun(
      R"(\b((?:(?:take|takes|took|taken|taking|hold|holds|held|earn|earned|get|got|reach|)"
      R"(reached|achieve|achieved|secure|secured|claim|claimed)\s+)?(?:in\s+)?(?:the\s+)?)" KS_PLACE_WORD
      R"([\s-]+(?:place|position|spot|rank)(?:\s+finish(?:es)?)?)\b)");
  // "at least 7th" bounds the place from above.
  static const RE2 kAtLeast(R"(\b()" KS_FINISH_VERB
                            R"(?(?:at\s+least|no\s+worse\s+than)\s+(?:the\s+)?)" KS_PLACE_WORD
                            R"((?:\s+(?:place|position|spot))?)\b)");
  static const RE2 kWithin(R"(\b()" KS_FINISH_VERB
                           R"(?(?:in|inside|within|into|among)\s+(?:the\s+)?)" KS_TOP_COUNT
                           R"((?:\s+(?:places|positions|spots|finishers))?)\b)");
  static const RE2 kTopNoun(R"(\b()" KS_TOP_COUNT
                            R"(\s+(?:finish(?:es)?|placings?|places|positions|spots))\b)");
  static const RE2 kOutside(R"(\b()" KS_FINISH_VERB
                            R"(?(?:outside|out\s+of)\s+(?:of\s+)?(?:the\s+)?)" KS_TOP_COUNT
                            R"()\b)");
  // A place said against another ("a position higher than ten", "finished better than 5th",
  // "the position was less than 5th"): higher, better and above are the smaller number, worse
  // and below the larger one. "Lower" is left unread: it says a lower number as often as a
  // worse place.
#define KS_PLACE_OR_COUNT                                                                  \
  R"(([0-9]{1,3}(?:st|nd|rd|th)?|first|second|third|fourth|fifth|sixth|seventh|eighth|)"   \
  R"(ninth|tenth|eleventh|twelfth|thirteenth|fourteenth|fifteenth|sixteenth|seventeenth|)" \
  R"(eighteenth|nineteenth|twentieth|one|two|three|four|five|six|seven|eight|nine|ten|)"   \
  R"(eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty))"
#define KS_PLACE_NOUN                                                                    \
  R"((?:)" KS_FINISH_VERB R"((?:in|at|with)\s+)?(?:(?:a|an|the|their|his|her|its)\s+)?)" \
  R"((?:place|placing|position|finish|rank|ranking|standing)\s+(?:(?:was|were|is|are|of)\s+)?)"
  static const RE2 kBetterThan(
      R"(\b((?:)" KS_FINISH_VERB R"(|)" KS_PLACE_NOUN
      R"()(?:higher|better|above)\s+(?:than\s+)?(?:the\s+)?)" KS_PLACE_OR_COUNT
      R"((?:\s+(?:place|position|spot))?)\b)");
  static const RE2 kWorseThan(R"(\b((?:)" KS_FINISH_VERB R"(|)" KS_PLACE_NOUN
                              R"()(?:worse|below)\s+(?:than\s+)?(?:the\s+)?)" KS_PLACE_OR_COUNT
                              R"((?:\s+(?:place|position|spot))?)\b)");
  static const RE2 kLessThan(R"(\b()" KS_PLACE_NOUN R"(less\s+than\s+(?:the\s+)?)" KS_PLACE_OR_COUNT
                             R"((?:\s+(?:place|position|spot))?)\b)");
  static const RE2 kGreaterThan(R"(\b()" KS_PLACE_NOUN
                                R"((?:greater|more)\s+than\s+(?:the\s+)?)" KS_PLACE_OR_COUNT
                                R"((?:\s+(?:place|position|spot))?)\b)");
#undef KS_FINISH_VERB
#undef KS_PLACE_WORD
#undef KS_TOP_COUNT
#undef KS_PLACE_OR_COUNT
#undef KS_PLACE_NOUN
  static const std::vector<PlacePattern> kPatterns = {
      {&kVerbPlace, Bound::kAt, false},
      {&kPlaceNoun, Bound::kAt, false},
      {&kAtLeast, Bound::kWithin, false},
      {&kOutside, Bound::kOutside, true},
      {&kWithin, Bound::kWithin, true},
      {&kTopNoun, Bound::kWithin, true},
      {&kBetterThan, Bound::kWithin, false, -1, true},
      {&kWorseThan, Bound::kOutside, false, 0, true},
      {&kLessThan, Bound::kWithin, false, -1, true},
      {&kGreaterThan, Bound::kOutside, false, 0, true},
  };
  return kPatterns;
}

// True when the phrase ending at `end` ends the words about the place: "finished the first
// round" or "the top 5 teams" name something else.
bool EndsPlacePhrase(const Road& road, size_t end) {
  static const RE2 kNext(
      R"(^(?:\s*$|\s*[,.?!;:)]|\s+(?:in|at|on|among|overall|of|for|with|and|or|during|between|)"
      R"(from|since|before|after|by|while|when|as|this|that|these|those|than|is|are|was|were|)"
      R"(has|have|had|did|do|does|listed|shown|there|here|so|all|ever|again|times?|)"
      R"(altogether|total|in\s+total|reached|achieved|attained|earned|obtained|secured|)"
      R"(gained|held|taken|won)\b))");
  return RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kNext);
}

// True when a count of times follows the phrase ending at `end`: "did they place more than 3
// times" counts the rows, and says no place.
bool TimesAfter(const Road& road, size_t end) {
  static const RE2 kTimes(R"(^\s+times?\b)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kTimes);
}

// The one phrase asking for places; nullopt when there is none, or two that differ.
std::optional<PlaceAsked> FindPlaceAsked(const Road& road) {
  std::optional<PlaceAsked> found;
  for (const PlacePattern& one : PlacePatterns()) {
    re2::StringPiece rest(road.lowered);
    re2::StringPiece phrase;
    re2::StringPiece figure;
    while (RE2::FindAndConsume(&rest, *one.pattern, &phrase, &figure)) {
      std::string_view word(figure.data(), figure.size());
      if (one.top) {
        word.remove_prefix(3);
        while (!word.empty() && (word.front() == ' ' || word.front() == '-')) word.remove_prefix(1);
      }
      const size_t phrase_end = road.OffsetOf(phrase) + phrase.size();
      if (!EndsPlacePhrase(road, phrase_end) || (one.against && TimesAfter(road, phrase_end))) {
        continue;
      }
      std::optional<int> place = PlaceNumber(word);
      if (place) *place += one.shift;
      if (!place || *place < 1 || *place > kLastPlace) return std::nullopt;
      PlaceAsked asked{.bound = one.bound,
                       .place = *place,
                       .start = road.OffsetOf(phrase),
                       .end = road.OffsetOf(phrase) + phrase.size(),
                       .figure_start = road.OffsetOf(figure),
                       .figure_end = road.OffsetOf(figure) + figure.size(),
                       .said = *place - one.shift,
                       .against = one.against};
      // The longer phrase holds the shorter one's words ("finished in 3rd place" holds "in
      // 3rd place"): it is the one read.
      if (found && asked.start <= found->start && found->end <= asked.end) {
        found = asked;
        continue;
      }
      if (found && found->start <= asked.start && asked.end <= found->end) continue;
      if (found && (found->bound != asked.bound || found->place != asked.place)) {
        return std::nullopt;
      }
      if (!found || asked.end - asked.start > found->end - found->start) found = asked;
    }
  }
  return found;
}

bool Kept(const PlaceAsked& asked, int place) {
  switch (asked.bound) {
    case Bound::kAt:
      return place == asked.place;
    case Bound::kWithin:
      return place <= asked.place;
    case Bound::kOutside:
      return place > asked.place;
  }
  return false;
}

// True when a filter on the place column keeps the place the phrase names ("1st" read as a
// cell), which the phrase's bound then widens.
bool PlaceReadAsCell(const Road& road, const VColumn& places, const PlaceAsked& asked) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    if (!EqualFold(filter.column, places.name) || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_string()) {
      return false;
    }
    return OrdinalPlace(filter.values.front().get<std::string>()) == asked.said;
  });
}

// True when the phrase's words are free but for its figure, which a cell or "top N" may have
// been read as.
bool FreeButFigure(const Road& road, const PlaceAsked& asked) {
  return road.Free(asked.start, asked.figure_start) && road.Free(asked.figure_end, asked.end);
}

// The word without the ending a verb or a plural takes ("finished", "places").
std::string_view Stem(std::string_view word) {
  for (std::string_view ending : {"ing", "ed", "es", "s"}) {
    if (word.size() > ending.size() + 3 && word.ends_with(ending)) {
      return word.substr(0, word.size() - ending.size());
    }
  }
  return word;
}

// True when the phrase's words other than its figure are free but for words that are the place
// column's own name ("finished" over Finished, "placed" over Place, "rank" over Rank).
bool TakenOnlyAsColumnName(const Road& road, const PlaceAsked& asked, const VColumn& places) {
  const std::string name = Words(places.name);
  if (name.find(' ') != std::string::npos) return false;
  static const RE2 kWord(R"(([a-z0-9]+))");
  re2::StringPiece rest(road.lowered.data() + asked.start, asked.end - asked.start);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const auto [start, end] = road.SpanOf(word);
    if (start >= asked.figure_start && end <= asked.figure_end) continue;
    if (!road.Free(start, end) && Stem(std::string_view(word.data(), word.size())) != Stem(name)) {
      return false;
    }
  }
  return true;
}

// Lets go of what the phrase's words were read as before: the place column grouped by (its
// name is the verb, "finish"), and a top N that is a bound on places, not a ranking.
void DropPlaceReadings(Road& road, const VColumn& places, bool figure_was_top) {
  Choices& choices = road.out.choices;
  std::erase_if(choices.groupings,
                [&](const Grouping& grouping) { return EqualFold(grouping.column, places.name); });
  if (figure_was_top) choices.top.reset();
}

void KeepPlaces(Road& road, const VColumn& places, const PlaceAsked& asked) {
  std::vector<nlohmann::json> cells;
  for (const std::string& cell : places.samples) {
    const std::optional<int> place = OrdinalPlace(cell);
    if (place && Kept(asked, *place)) cells.emplace_back(cell);
  }
  Filter filter{.column = places.name, .from = "user"};
  if (cells.empty()) {
    // No row stands at the place: the count is none, said as the place's own cell.
    filter.op = "=";
    filter.values = {OrdinalText(asked.place)};
  } else if (cells.size() == 1) {
    filter.op = "=";
    filter.values = std::move(cells);
  } else {
    filter.op = "in";
    filter.values = std::move(cells);
  }
  road.out.hints.push_back(
      StrCat("“", Said(road, asked.start, asked.end), "” keeps the rows whose ", places.name, " ",
             OperatorLabel(filter.op).value_or(filter.op), " ", ValueText(filter.values.front()),
             filter.values.size() > 1 ? ", ..." : ""));
  road.out.choices.filters.push_back(std::move(filter));
}

// Reads the phrase asking for places over the table's ordinal place column. Returns true when
// it read one.
bool ReadPlacesAsked(Road& road, const VTable& table) {
  const VColumn* places = OrdinalPlaceColumn(table);
  if (places == nullptr) return false;
  const std::optional<PlaceAsked> asked = FindPlaceAsked(road);
  if (!asked) return false;
  const bool figure_free = road.Free(asked->figure_start, asked->figure_end);
  const std::optional<Top>& top = road.out.choices.top;
  const bool figure_was_top = !figure_free && top && top->n == asked->place &&
                              road.lowered.compare(asked->figure_start, 3, "top") == 0;
  const bool read_as_cell = !figure_free && PlaceReadAsCell(road, *places, *asked);
  if (!figure_free && !figure_was_top && !read_as_cell) return false;
  // The verb may be taken as the place column's name ("finish" over Finish), which the place
  // then says.
  if (!FreeButFigure(road, *asked) && !TakenOnlyAsColumnName(road, *asked, *places)) return false;
  DropPlaceReadings(road, *places, figure_was_top);
  // A place read as its plain cell ("3rd") misses the same place written with a note ("3rd
  // (t)"): the rows at that place are kept whichever way their cell writes it.
  if (read_as_cell) {
    std::erase_if(road.out.choices.filters, [&](const Filter& filter) {
      return EqualFold(filter.column, places->name) && filter.op == "=";
    });
  }
  KeepPlaces(road, *places, *asked);
  road.Take(asked->start, asked->end);
  road.place_bounds.emplace_back(asked->start, asked->end);
  TakeReachedAfter(road, asked->end);
  // The "up" of "ended up" asks for no rise.
  const std::string_view phrase = Said(road, asked->start, asked->end);
  if (road.change_from_words_only && Contains(Lower(phrase), " up ")) road.out.wants_change = false;
  return true;
}

// True when a top N bounds places rather than names a ranking: a verb of finishing, placing
// or ranking says it ("finished in the top 5", "placed outside the top ten"), or a noun of
// places closes it ("top 3 finishes"); a bare "in the top 5", or one "by" a figure, ranks.
bool TopSaidOfPlaces(const Road& road, const PlaceAsked& asked) {
  static const RE2 kOpensBare(R"(^(?:in|inside|within|into|among|outside|out|the|top)\b)");
  static const RE2 kPlaceNounEnd(
      R"(\b(?:finish(?:es)?|placings?|places|positions|spots|finishers)$)");
  static const RE2 kByAfter(R"(^\s+by\b)");
  const std::string_view phrase = Said(road, asked.start, asked.end);
  const std::string lowered = Lower(phrase);
  if (road.lowered.compare(asked.figure_start, 3, "top") != 0 ||
      RE2::PartialMatch(re2::StringPiece(road.lowered).substr(asked.end), kByAfter)) {
    return false;
  }
  return !RE2::PartialMatch(lowered, kOpensBare) || RE2::PartialMatch(lowered, kPlaceNounEnd);
}

// Reads a place said against another ("finished better than 5th") or a top N said of places
// ("finished in the top 5") over the table's one number column of places, where the smaller
// number is the better place. Returns true when it read one.
bool ReadPlaceNumbersAsked(Road& road, const VTable& table) {
  const VColumn* places = PlaceColumn(table);
  // Another column of places, of whatever kind, may be the one the place is said of.
  if (places == nullptr || !NamedForFinishingPlaces(*places) ||
      std::ranges::count_if(table.Columns(), [](const VColumn& column) {
        return !column.hidden && NamedForFinishingPlaces(column);
      }) != 1) {
    return false;
  }
  const std::optional<PlaceAsked> asked = FindPlaceAsked(road);
  if (!asked || asked->bound == Bound::kAt) return false;
  const bool top_said = !asked->against && TopSaidOfPlaces(road, *asked);
  if (asked->against ? !road.Free(asked->start, asked->end) : !top_said) return false;
  bool figure_was_top = false;
  if (top_said && !road.Free(asked->figure_start, asked->figure_end)) {
    // The "top 5" may have been read as a ranking's top, which the bound on places replaces.
    const std::optional<Top>& top = road.out.choices.top;
    figure_was_top = top && top->n == asked->place;
    if (!figure_was_top) return false;
  }
  // The verb may be taken as the place column's name ("finished" over Finish).
  if (top_said && !FreeButFigure(road, *asked) && !TakenOnlyAsColumnName(road, *asked, *places)) {
    return false;
  }
  DropPlaceReadings(road, *places, figure_was_top);
  const Filter filter{.column = places->name,
                      .op = asked->bound == Bound::kWithin ? "<=" : ">",
                      .values = {JsonNumber(asked->place)},
                      .from = "user"};
  road.out.hints.push_back(StrCat("“", Said(road, asked->start, asked->end),
                                  "” keeps the rows whose ", places->name, " ",
                                  OperatorLabel(filter.op).value_or(filter.op), " ", asked->place));
  road.out.choices.filters.push_back(filter);
  road.Take(asked->start, asked->end);
  road.place_bounds.emplace_back(asked->start, asked->end);
  TakeReachedAfter(road, asked->end);
  return true;
}

// "How many races did he win" over places with no column of results: a win is first place.
bool ReadWinsAsFirstPlace(Road& road, const VTable& table) {
  // "Wins" may count games, which a table of places does not hold: only the verb is read.
  static const RE2 kWin(R"(\b(win|won)\b)");
  static const RE2 kOtherOutcome(R"(\b(?:results?|outcome|res|w\s*l|wins?|won|victories|)"
                                 R"(titles?|winners?|medals?|gold|champions?|record|points)\b)");
  const VColumn* places = OrdinalPlaceColumn(table);
  // A rank says where a thing stands, not that it won.
  if (places == nullptr || Contains(Words(places->name), "rank")) return false;
  if (std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
        return &column != places && RE2::PartialMatch(Words(column.name), kOtherOutcome);
      })) {
    return false;
  }
  std::vector<std::pair<size_t, size_t>> said;
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kWin, &word)) {
    if (!road.Free(word)) return false;
    said.push_back({road.OffsetOf(word), road.OffsetOf(word) + word.size()});
  }
  if (said.size() != 1) return false;
  const PlaceAsked first{
      .bound = Bound::kAt, .place = 1, .start = said.front().first, .end = said.front().second};
  KeepPlaces(road, *places, first);
  road.Take(first.start, first.end);
  return true;
}

// ---- Finals: a winner and a runner-up ----

enum class Side { kWon, kLost, kNeither };

std::optional<Side> SideOf(std::string_view cell) {
  static const RE2 kWon(R"((?i)^\s*(?:winners?|won|win|champions?)\s*$)");
  static const RE2 kLost(
      R"((?i)^\s*(?:runners?[\s\-–—]*ups?|runners[\s\-–—]*up|finalists?|lost|loss)\s*$)");
  static const RE2 kNeither(R"((?i)^\s*(?:nominated|nominee|shortlisted|pending)\s*$)");
  const re2::StringPiece text(cell.data(), cell.size());
  if (RE2::FullMatch(text, kWon)) return Side::kWon;
  if (RE2::FullMatch(text, kLost)) return Side::kLost;
  if (RE2::FullMatch(text, kNeither)) return Side::kNeither;
  return std::nullopt;
}

// The table's one column naming a final's winner and runner-up ("Winner", "Runner-up"), wholly
// sampled; null when none or several. Results written as letters or scores are read elsewhere.
const VColumn* FinalsColumn(const VTable& table) {
  static const RE2 kName(R"(\b(?:results?|res|outcomes?)\b)");
  static const RE2 kFinalCell(
      R"((?i)^\s*(?:winners?|champions?|runners?[\s\-–—]*ups?|finalists?))");
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "text" || !RE2::PartialMatch(Words(column.name), kName) ||
        !WhollySampled(column) || column.samples.empty()) {
      continue;
    }
    const bool all_sides =
        std::all_of(column.samples.begin(), column.samples.end(),
                    [](const std::string& cell) { return SideOf(cell).has_value(); });
    const bool finals =
        std::any_of(column.samples.begin(), column.samples.end(),
                    [](const std::string& cell) { return RE2::PartialMatch(cell, kFinalCell); });
    if (!all_sides || !finals) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// Reads "won", "wins", "lost", "runner-up" over the finals column as the rows of that side.
bool ReadSideOfFinals(Road& road, const VTable& table) {
  const VColumn* finals = FinalsColumn(table);
  if (finals == nullptr) return false;
  static const RE2 kWon(R"(\b(wins|win|won|victories|victory|winner|winners|champion)\b)");
  static const RE2 kLost(
      R"(\b(losses|loss|lost|lose|loses|defeats|defeated|runners?(?:[\s-]*ups?)?|finalist)\b)");
  std::optional<Side> side;
  std::vector<std::pair<size_t, size_t>> words;
  for (const auto& [pattern, one] :
       {std::pair{&kWon, Side::kWon}, std::pair{&kLost, Side::kLost}}) {
    re2::StringPiece rest(road.lowered);
    re2::StringPiece word;
    while (RE2::FindAndConsume(&rest, *pattern, &word)) {
      const size_t start = road.OffsetOf(word);
      if (!road.Free(start, start + word.size())) continue;
      // "wins and losses": two sides at once are no one condition.
      if (side && *side != one) return false;
      side = one;
      words.push_back({start, start + word.size()});
    }
  }
  if (!side) return false;
  for (const auto& [start, end] : words) {
    if (OpponentSaidFirst(road, table, start)) return false;
  }
  std::vector<nlohmann::json> cells;
  for (const std::string& cell : finals->samples) {
    if (SideOf(cell) == side) cells.emplace_back(cell);
  }
  if (cells.empty()) return false;
  for (const auto& [start, end] : words) {
    road.Take(start, end);
    // The "up" of "runner-up" asks for no rise.
    if (road.change_from_words_only && Said(road, start, end).ends_with("up")) {
      road.out.wants_change = false;
    }
  }
  Filter filter{.column = finals->name, .from = "user"};
  filter.op = cells.size() == 1 ? "=" : "in";
  filter.values = std::move(cells);
  road.out.hints.push_back(StrCat("“", Said(road, words.front().first, words.front().second),
                                  "” keeps the rows whose ", finals->name, " is ",
                                  ValueText(filter.values.front())));
  road.out.choices.filters.push_back(std::move(filter));
  return true;
}

// ---- Words around a count of outcomes ----

// True when a column of the table could name a person a pronoun stands for.
bool NamesPeople(const VTable& table) {
  static const RE2 kPeople(
      R"(\b(?:name|names|player|players|candidate|candidates|driver|drivers|rider|athlete|)"
      R"(jockey|trainer|nominee|nominees|actor|actress|artist|person|people|member|coach|manager|)"
      R"(winner|scorer|boxer|fighter|swimmer|runner|skater|golfer|partner|partnering|recipient|)"
      R"(author|director|singer|who)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && column.kind == "text" &&
           RE2::PartialMatch(Words(column.name), kPeople);
  });
}

// "did she win", "was he runner-up": over the record of one person, whom no column names, the
// pronoun is the table's own subject.
void TakeSubjectPronoun(Road& road, const VTable& table) {
  if (NamesPeople(table)) return;
  static const RE2 kPronoun(R"(\b(?:did|does|do|has|had|was|is|were|will)\s+(he|she)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece pronoun;
  while (RE2::FindAndConsume(&rest, kPronoun, &pronoun)) {
    const auto [start, end] = road.SpanOf(pronoun);
    if (road.Free(start, end)) road.Take(start, end);
  }
}

// True when a column of the table names what the rows' games are played against or how they
// ended: its rows are games, matches or bouts.
bool RowsAreContests(const VTable& table) {
  static const RE2 kResults(R"(\b(?:results?|res|outcomes?|w\s*l|score)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden &&
           (OpponentColumn(column) || RE2::PartialMatch(Words(column.name), kResults));
  });
}

// "how many games ended in a draw", "matches were played in November": over a table of
// contests the noun is its rows, and "ended in a" or "were played" says no more than the
// outcome or the condition after them.
void TakeContestWords(Road& road, const VTable& table) {
  if (!RowsAreContests(table)) return;
  static const RE2 kNoun(R"(\b(games|matches|fixtures|bouts|fights|contests)\b)");
  static const RE2 kNamed(R"(\b(?:games?|matches|fixtures|bouts|fights|contests)\b)");
  if (std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
        return RE2::PartialMatch(Words(column.name), kNamed);
      })) {
    return;
  }
  static const RE2 kAfter(
      R"(^(\s+(?:(?:were|was|have\s+been|had\s+been|are)\s+)?(?:played|held|contested|staged)\b|)"
      R"(\s+(?:that\s+)?(?:ended|end|finished)(?:\s+up)?\s+(?:in|as|with)\s+(?:an?\s+)?))");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece noun;
  bool taken = false;
  while (RE2::FindAndConsume(&rest, kNoun, &noun)) {
    const auto [start, end] = road.SpanOf(noun);
    // A noun already read as the rows' own still has its "played" or "ended in a" after it.
    const bool row_noun = std::find(road.row_nouns.begin(), road.row_nouns.end(),
                                    std::pair{start, end}) != road.row_nouns.end();
    if (!row_noun && !road.Free(start, end)) continue;
    if (!row_noun) road.Take(start, end);
    taken = true;
    re2::StringPiece after;
    if (RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kAfter, &after)) {
      const auto [after_start, after_end] = road.SpanOf(after);
      // "ended in a" joins the noun to an outcome already read; "played" stands on its own.
      const bool outcome_next = !road.Free(after_end, std::min(after_end + 1, road.lowered.size()));
      const bool ended = after.find("end") != re2::StringPiece::npos ||
                         after.find("finished") != re2::StringPiece::npos;
      if (road.Free(after_start, after_end) && (!ended || outcome_next)) {
        road.Take(after_start, after_end);
      }
    }
  }
  // "how many matches did they play in August": every game was played.
  static const RE2 kPlayed(R"(\b(?:did|do|does|have|has|had)\s+(?:[a-z]+\s+){1,2}?(play)\b)");
  re2::StringPiece played;
  if (taken && RE2::PartialMatch(road.lowered, kPlayed, &played)) {
    const auto [start, end] = road.SpanOf(played);
    if (road.Free(start, end)) road.Take(start, end);
  }
}

// True when the column speaks of how games ended. A lone letter ("W", "L", "D") marks an
// outcome only beside another outcome's letter: alone it may stand for anything ("W" for weight
// or week).
bool MarksOutcomes(const VTable& table, const VColumn& column) {
  static const RE2 kMarked(
      R"(\b(?:w|l|d|wins?|won|loss|losses|lost|defeats?|draws?|drawn|victory|victories|winning|)"
      R"(winners?|results?|res|outcomes?|decision|record)\b)");
  static const RE2 kLetter(R"(^[wldt]$)");
  const std::string words = Words(column.name);
  if (column.hidden || !RE2::PartialMatch(words, kMarked) || HeadsShareOrRate(column)) {
    return false;
  }
  if (!RE2::FullMatch(words, kLetter)) return true;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    const std::string other_words = Words(other.name);
    return &other != &column && !other.hidden && RE2::FullMatch(other_words, kLetter) &&
           other_words != words;
  });
}

// "how many wins" where no column marks a win: counting the rows would count every game, so
// the word is marked as not understood. Where a column speaks of winning ("Margin of
// victory", "Winner") the rows may be the wins themselves, and the count stands.
void MarkUnmarkedOutcomes(Road& road, const VTable& table) {
  static const RE2 kCounted(R"(\b(wins|losses|defeats|draws|victories)\b)");
  if (std::any_of(table.Columns().begin(), table.Columns().end(),
                  [&](const VColumn& column) { return MarksOutcomes(table, column); })) {
    // A Record column ("77-63") marks no single game, so it is no reason to count.
    const bool record_only =
        std::all_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
          static const RE2 kRecord(R"(\brecord\b)");
          return !MarksOutcomes(table, column) || RE2::PartialMatch(Words(column.name), kRecord);
        });
    if (!record_only) return;
  }
  re2::StringPiece rest(road.lowered);
  re2::StringPiece word;
  while (RE2::FindAndConsume(&rest, kCounted, &word)) {
    const auto [start, end] = road.SpanOf(word);
    if (!road.Free(start, end)) continue;
    road.Take(start, end);
    road.out.leftover.emplace_back(Said(road, start, end));
  }
}

// True when a filter keeps the rows of one outcome or place.
bool OutcomeKept(const Road& road, const VTable& table) {
  static const RE2 kOutcome(R"(\b(?:results?|res|outcomes?|w\s*l)\b)");
  const VColumn* places = OrdinalPlaceColumn(table);
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    return column != nullptr &&
           (column == places || RE2::PartialMatch(Words(column->name), kOutcome));
  });
}

// "How many awards did she win" over a table of nominations: each row kept is one award won,
// though the same award's name repeats; counting the different names would count fewer.
// Things that win (people, teams, opponents) are still counted once each.
void CountOutcomeRows(Road& road, const VTable& table) {
  static const RE2 kEvents(
      R"(\b(?:awards?|competitions?|tournaments?|titles?|races?|events?|championships?|seasons?|)"
      R"(cups?|finals?|prizes?|trophies)\b)");
  static const RE2 kDifferent(R"(\b(?:different|distinct|unique|separate)\b)");
  std::vector<Measure>& measures = road.out.choices.measures;
  if (measures.size() != 1 || measures.front().agg != "count_distinct" ||
      RE2::PartialMatch(road.lowered, kDifferent)) {
    return;
  }
  const VColumn* counted = table.Column(measures.front().column);
  if (counted == nullptr || counted->kind != "text" || OpponentColumn(*counted) ||
      !RE2::PartialMatch(Words(counted->name), kEvents)) {
    return;
  }
  measures.front() = Measure{.column = "*", .agg = "count", .from = "user"};
}

// "who finished in the top 3", "which runners placed in the top five": the rows within the top
// places over the table's one number column of places, listed by who took them. Only where
// nothing else is asked of them: a figure asked beside the places is left as it was read.
void ReadPlacesListed(Road& road, const VTable& table) {
  Choices& choices = road.out.choices;
  if (!choices.measures.empty() || !choices.columns.empty() || choices.compare ||
      !choices.share_of.empty()) {
    return;
  }
  const std::optional<PlaceAsked> asked = FindPlaceAsked(road);
  if (!asked || asked->against || asked->bound != Bound::kWithin ||
      !TopSaidOfPlaces(road, *asked)) {
    return;
  }
  const VColumn* places = PlaceColumn(table);
  static const RE2 kWho(R"(^\s*(who)\b)");
  static const RE2 kWhich(R"(^\s*(?:which|what|list|name)\b)");
  re2::StringPiece who;
  const VColumn* listed = nullptr;
  if (RE2::PartialMatch(road.lowered, kWho, &who)) {
    if (!choices.groupings.empty() || !road.Free(who)) return;
    listed = ColumnAskedByWho(table);
  } else if (choices.groupings.size() == 1 && choices.groupings.front().grain.empty() &&
             RE2::PartialMatch(road.lowered, kWhich)) {
    listed = table.Column(choices.groupings.front().column);
  }
  if (listed == nullptr || listed == places || listed->kind != "text" || listed->hidden) return;
  if (!ReadPlaceNumbersAsked(road, table)) return;
  if (!who.empty()) road.Take(who);
  choices.groupings.clear();
  choices.top.reset();
  road.out.group_at.clear();
  road.out.wants_rank = false;
  road.out.rank_asc = false;
  choices.columns = {listed->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.wants_list = true;
  road.out.hints.push_back(StrCat("the rows kept are listed by their ", listed->name));
}

}  // namespace

void ReadFinalsOutcomes(Road& road, const VTable* table) {
  if (table == nullptr || !CountAsked(road)) return;
  if (ReadSideOfFinals(road, *table)) TakeSubjectPronoun(road, *table);
}

void ReadOutcomesCounted(Road& road, const VTable* table) {
  if (table == nullptr) return;
  if (!CountAsked(road)) {
    ReadPlacesListed(road, *table);
    return;
  }
  if (ReadPlacesAsked(road, *table) || ReadPlaceNumbersAsked(road, *table) ||
      ReadWinsAsFirstPlace(road, *table)) {
    TakeSubjectPronoun(road, *table);
  }
  // An outcome read over results (reader_results.cc) has its subject too.
  if (OutcomeKept(road, *table)) {
    TakeSubjectPronoun(road, *table);
    CountOutcomeRows(road, *table);
  }
  TakeContestWords(road, *table);
  MarkUnmarkedOutcomes(road, *table);
}

}  // namespace ks::answer::internal
