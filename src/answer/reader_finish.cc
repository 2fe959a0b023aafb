// Finishing places asked for without naming a row: "who placed first", "which athlete came in
// last", "the top finisher from Japan", "which film had the best rank", "what was the highest
// position". On a place column the smaller number stands higher: first place is the row that
// holds 1, the best place the smallest number and the last place the largest. A wrong row shown
// with confidence is worse than no answer, so a place another column could name, a best place
// that blank or shared places could hide, and "first" that may mean the first row listed are
// left as read or declined.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/ordinal_places.h"
#include "answer/reader_entity_nouns.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Which place is asked for.
enum class Asked { kFirst, kLast, kBest, kWorst };

// The words for whoever takes part in a contest, as a pattern's alternatives.
constexpr std::string_view kTakingPart =
    "athlete|player|driver|rider|competitor|contestant|swimmer|runner|cyclist|skater|skier|"
    "jumper|boxer|wrestler|golfer|racer|entrant|participant|finisher";

struct PlaceWords {
  Asked asked = Asked::kFirst;
  size_t start = 0;
  size_t end = 0;
  // Said as winning ("who won"), which a column of wins or results may answer instead.
  bool won = false;
  // Said as scoring ("the top scorer"), which a column of goals or points may answer instead.
  bool scored = false;
};

// The one span of words asking for a place: "placed first", "came in last", "first place", "the
// top finisher", "the best rank", "the lowest position", "the top driver"; nullopt when there is
// none or more than one. Group 1 of each pattern is the whole span, group 2 the word that says
// which place.
std::optional<PlaceWords> FindPlaceWords(const Road& road) {
  // After a finishing verb the edge word ends the phrase: "was the first game" names a game.
  static const RE2 kVerbEdge(
      R"(\b((?:placed|place|places|finished|came|come|comes|ranked|ranks|finish|finishes|was|were|is|)"
      R"(are)\s+)"
      R"((?:in\s+)?(?:the\s+)?(first|1st|last|number\s+one)(?:\s+(?:place|position))?))"
      R"((?:\s*$|\s*[,.?!;]|\s+(?:in|at|among|overall|of|for)\b))");
  // Said before a noun, "first place" is an adjective: "the first place driver for Ferrari".
  static const RE2 kEdgePlace(
      R"(\b((?:in\s+)?(?:the\s+)?(first|1st|last)\s+(?:place|position))(?:\s*$|\s*[,.?!;]|)"
      R"(\s+(?:in|at|among|overall|of|for|with)\b))");
  // "the first driver to finish": the one who crossed the line first.
  static const RE2 kFirstTo(
      R"(\b((?:the\s+)?(first|last)\s+(?:[a-z]+\s+)?to\s+(?:finish|cross\s+the\s+line))\b)");
  static const RE2 kExtreme(
      R"(\b((?:the\s+)?(top|best|highest|lowest|worst)\s+(?:finisher|finishers|finish|)"
      R"(finishing\s+(?:place|position)|rank|ranking|placing|place|position|pos|standing|)"
      R"((?:[a-z]+\s+)?(?:chart\s+)?position))\b)");
  static const RE2 kExtremeVerb(
      R"(\b((?:the\s+)?(top|best|highest|lowest|worst)(?:\s+|-)(?:ranked|placed|placing|finishing|)"
      R"(performing))\b)");
  // "who won the race", "which team won in 2007": winning the whole contest is first place.
  static const RE2 kWonContest(
      R"(\b((won|wins|win)(?:\s+(?:the|this)\s+(?:race|event|heat|final|contest|competition|)"
      R"(tournament|championship|title|league|cup|stage))?))"
      R"((?:\s*$|\s*[,.?!;]|\s+(?:in|at|among|overall|of|for|on)\b))");
  // "the top driver", "the best competitor": whoever took part, at the best place.
  static const RE2 kTopDoer(StrCat(R"(\b((?:the\s+)?(top|best)\s+(?:)", kTakingPart, R"()s?)\b)"));
  // "the top scorer", "the top points scorer", "the best performer": whoever did best, at the
  // best place, where no column holds the figure scored (ScoredFigureNamed) and every row holds
  // a place (the medal places of many results tables are blank, so no row holds 1).
  static const RE2 kTopScorer(
      R"(\b((?:the\s+)?(top|best)(?:\s+(?:points?|goals?|run|runs))?\s+(?:scorer|performer)s?)\b)");
  // "the top medal winner", "the top winning nation": whoever won most, at the best place, where
  // no column names winning (NamedForWinning).
  static const RE2 kTopWinner(
      R"(\b((?:the\s+)?(top|best)\s+(?:medal\s+winner|winner|winning\s+(?:nation|country|team)|)"
      R"(medal\s+(?:nation|country|team)))s?\b)");
  std::optional<PlaceWords> found;
  bool twice = false;
  for (const auto& [pattern, edge] :
       {std::pair{&kVerbEdge, true}, std::pair{&kEdgePlace, true}, std::pair{&kFirstTo, true},
        std::pair{&kWonContest, true}, std::pair{&kExtreme, false}, std::pair{&kExtremeVerb, false},
        std::pair{&kTopDoer, false}, std::pair{&kTopScorer, false},
        std::pair{&kTopWinner, false}}) {
    re2::StringPiece rest(road.lowered), whole, word;
    while (RE2::FindAndConsume(&rest, *pattern, &whole, &word)) {
      const size_t start = road.OffsetOf(whole);
      const size_t end = start + whole.size();
      // "won at least one gold" bounds what was won; it names no winner of the contest.
      static const RE2 kBoundAfter(R"(^\s+at\s+(?:least|most)\b)");
      if (pattern == &kWonContest &&
          RE2::PartialMatch(std::string_view(road.lowered).substr(end), kBoundAfter)) {
        continue;
      }
      // The same words found by two patterns are one phrase; the longer span holds them.
      if (found && found->start <= start && end <= found->end) continue;
      if (found && start <= found->start && found->end <= end) found.reset();
      twice = twice || found.has_value();
      const bool low = edge ? word == "last" : word == "lowest" || word == "worst";
      found = PlaceWords{.asked = edge ? (low ? Asked::kLast : Asked::kFirst)
                                       : (low ? Asked::kWorst : Asked::kBest),
                         .start = start,
                         .end = end,
                         .won = pattern == &kWonContest || pattern == &kTopWinner,
                         .scored = pattern == &kTopScorer};
    }
  }
  if (twice) return std::nullopt;
  return found;
}

// True when a column may say who won other than by place: one named for winning ("Winner",
// "Wins", "Won") or for results ("Result", "W-L"), where "won" is read on that column.
bool NamedForWinning(const VTable& table) {
  static const RE2 kWinning(R"(\b(?:win|wins|won|winners?|winning|victor|victories|champions?|)"
                            R"(results?|outcomes?|decision|w|w\s*l)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && RE2::PartialMatch(Words(column.name), kWinning);
  });
}

// True when a column holds what is scored ("Goals", "Pts", "Score"): "the top scorer" is the
// row with the most of it, which need not be the row at the best place.
bool ScoredFigureNamed(const VTable& table) {
  static const RE2 kScored(
      R"(\b(?:goals?|gls|points?|pts|scores?|scored|runs|tries|gf|assists?|baskets?|touchdowns?)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && RE2::PartialMatch(Words(column.name), kScored);
  });
}

// True when a text column is named for a place ("Position" of a player on the field): a place
// said in the question may be one of its cells.
bool TextNamedForPlace(const VTable& table, const VColumn* place) {
  static const RE2 kPlace(R"(\b(rank|ranking|place|placing|position|pos|standing|finish)\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != place && column.kind == "text" &&
           RE2::PartialMatch(Words(column.name), kPlace);
  });
}

// A text column of places written as ordinals ("1st", "6th", "15th (q)"), and its cell for
// first place.
struct OrdinalPlaces {
  const VColumn* column = nullptr;
  std::string first;
};

// The table's one text column named for places whose samples are mostly ordinals, one of them
// "1st"; nullopt when none or several.
std::optional<OrdinalPlaces> OrdinalPlaceColumn(const VTable& table) {
  static const RE2 kOrdinal(R"(^\d+(?:st|nd|rd|th)\b)");
  std::optional<OrdinalPlaces> found;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.personal || column.hidden) continue;
    if (!NamedForPlaces(column.name)) continue;
    const auto ordinal = [](const std::string& sample) {
      return RE2::PartialMatch(sample, kOrdinal);
    };
    const auto first =
        std::find_if(column.samples.begin(), column.samples.end(),
                     [](const std::string& sample) { return EqualFold(sample, "1st"); });
    const auto ordinals = std::count_if(column.samples.begin(), column.samples.end(), ordinal);
    if (first == column.samples.end() ||
        2 * static_cast<size_t>(ordinals) <= column.samples.size()) {
      continue;
    }
    if (found) return std::nullopt;
    found = OrdinalPlaces{.column = &column, .first = *first};
  }
  return found;
}

// True when the reading's one measure counts rows or different values ("how many times", "how
// many competitions").
bool CountsRows(const Choices& choices) {
  return choices.measures.size() == 1 && (choices.measures.front().agg == "count" ||
                                          choices.measures.front().agg == "count_distinct");
}

// True for a filter keeping the rows at first place ("first place" read as a place of 1).
bool KeepsFirst(const Filter& filter, const VColumn& place, const std::string& first) {
  return EqualFold(filter.column, place.name) && filter.op == "=" && filter.values.size() == 1 &&
         (first.empty() ? filter.values.front() == nlohmann::json(1)
                        : filter.values.front() == nlohmann::json(first));
}

// The one text column "who" asks for: one named for whoever takes part ("Driver", "Athlete",
// "Name"), else for a side ("Team", "Nation"); null when none or several.
const VColumn* WhoColumn(const VTable& table) {
  static const RE2 kPerson(
      StrCat(R"(^(?:(?:[a-z]+ )?name|artist|candidate|nominee|)", kTakingPart, R"()s?$)"));
  static const RE2 kSide(R"(^(?:team|club|nation|country|school|college|university)s?$)");
  for (const RE2* pattern : {&kPerson, &kSide}) {
    const VColumn* found = nullptr;
    for (const VColumn& column : table.Columns()) {
      if (column.kind != "text" || !RE2::FullMatch(Words(column.name), *pattern)) continue;
      if (found != nullptr) return nullptr;
      found = &column;
    }
    if (found != nullptr) return found;
  }
  return nullptr;
}

// The words asking for a person: "who" and "whom" (an empty span), or a free noun for whoever
// takes part ("which athlete", "the competitor who"); nullopt when the question asks no person.
std::optional<std::pair<size_t, size_t>> WhoWords(const Road& road) {
  static const RE2 kWho(R"(^\s*(?:who|whom)\b)");
  static const RE2 kNoun(
      StrCat(R"(^\s*(?:(?:which|what)\s+|the\s+)()", kTakingPart, R"()s?\b(?:\s+who\b)?)"));
  if (RE2::PartialMatch(road.lowered, kWho)) return std::pair<size_t, size_t>{0, 0};
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kNoun, &noun)) return std::nullopt;
  const size_t start = road.OffsetOf(noun);
  if (!road.Free(start, start + noun.size())) return std::nullopt;
  return std::pair{start, start + noun.size()};
}

// True when the question's opening asks for `asked`: "which driver", "what nation", "which was
// the last driver", "what is the name of the driver" with a word of its name, or "who". "In which
// seasons did they place first in the division" asks for no division.
bool OpeningNames(const Road& road, const VColumn& asked) {
  static const RE2 kWho(R"(^\s*(?:who|whom)\b)");
  static const RE2 kWhich(
      R"(^\s*(?:(?:in|at|on|for|of|from)\s+)?(?:which|what)\s+(?:(?:was|is|were|are)\s+the\s+)?)"
      R"((?:(?:name|title)\s+of\s+the\s+)?(?:(?:first|last|top|best|highest|lowest|worst)\s+)?)"
      R"(([a-z]+))");
  static const RE2 kTheWho(R"(^\s*the\s+([a-z]+)\s+who\b)");
  if (RE2::PartialMatch(road.lowered, kWho)) return true;
  // A noun of a row's thing read as the asked column by another word ("the competitor who"
  // over Athlete).
  re2::StringPiece said;
  const auto grouped_at = road.out.group_at.find(asked.name);
  if (grouped_at != road.out.group_at.end() &&
      (RE2::PartialMatch(road.lowered, kWhich, &said) ||
       RE2::PartialMatch(road.lowered, kTheWho, &said)) &&
      grouped_at->second == road.OffsetOf(said) &&
      IsEntityNoun(std::string_view(said.data(), said.size()))) {
    return true;
  }
  std::string noun;
  if (!RE2::PartialMatch(road.lowered, kWhich, &noun)) return false;
  if (noun.size() > 1 && noun.back() == 's') noun.pop_back();
  for (const absl::string_view word : absl::StrSplit(Words(asked.name), ' ')) {
    absl::string_view singular = word;
    if (singular.size() > 1 && singular.back() == 's') singular.remove_suffix(1);
    if (singular == noun) return true;
  }
  return false;
}

// The reading the place words may replace: nothing worked out but, perhaps, the place column
// as a figure or ranked by, over rows the user's values pick (`at_first`: a filter keeping first
// place among them); nullopt when it holds more. The result is the column the rows are grouped
// by, null when none.
std::optional<const VColumn*> PlainReading(const Road& road, const VTable& table,
                                           const VColumn& place, bool at_first) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || !choices.chart.empty() || choices.period || choices.compare ||
      choices.row_place || !choices.share_of.empty() || !choices.columns.empty() ||
      out.wants_share || out.wants_change || out.wants_trend || choices.groupings.size() > 2 ||
      choices.measures.size() > 1 || (choices.top && choices.top->n != 1)) {
    return std::nullopt;
  }
  if (!choices.measures.empty() && !EqualFold(choices.measures.front().column, place.name) &&
      !(CountsRows(choices) && choices.groupings.empty())) {
    return std::nullopt;
  }
  for (const Filter& filter : choices.filters) {
    // Two named rows set against each other are read apart ("who placed higher, A or B").
    if (filter.from != "user" || (EqualFold(filter.column, place.name) && !at_first) ||
        filter.values.size() != 1) {
      return std::nullopt;
    }
  }
  // A place column read as an identifier is grouped by when named ("the best rank").
  const VColumn* grouped = nullptr;
  for (const Grouping& grouping : choices.groupings) {
    const VColumn* column = table.Column(grouping.column);
    if (column == &place) continue;
    if (!grouping.grain.empty() || column == nullptr || grouped != nullptr) return std::nullopt;
    grouped = column;
  }
  return grouped;
}

// Takes the free words that only set the scene of a single results table ("in this race").
void TakeSceneWords(Road& road) {
  static const RE2 kScene(
      R"(\b((?:(?:in|of)\s+)?(?:this|the)\s+(?:race|event|competition|contest|tournament|final|heat|)"
      R"(championship|standings|results)|reached|achieved|recorded|got|won|took|earned|secured|)"
      R"(attained|claimed)\b)");
  TakeFreeMatches(road, kScene);
}

// "How many times did they place first": the place column was read from the verb of the place
// words as the figure, or nothing was, while the question counts; it counts the rows, "times"
// with them.
void ReadPlaceVerbAsCount(Road& road, const VColumn& place, const PlaceWords& words) {
  Choices& choices = road.out.choices;
  if (!AsksForCount(road) || words.asked != Asked::kFirst || !choices.groupings.empty()) return;
  if (!choices.measures.empty()) {
    if (choices.measures.size() != 1 || road.measure_at.size() != 1 ||
        !EqualFold(choices.measures.front().column, place.name)) {
      return;
    }
    const size_t at = road.measure_at.front().second;
    if (at < words.start || at >= words.end) return;
  }
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  road.measure_at.clear();
  static const RE2 kTimes(R"(\b(times)\b)");
  TakeFreeMatches(road, kTimes);
}

void Doubt(Road& road, std::string_view why) {
  road.place_unsure = true;
  road.out.hints.push_back(std::string(why));
}

// Keeps the rows at first place: 1, or the ordinal cell `first` of places written as text.
void KeepFirstPlace(Road& road, const VColumn& place, const std::string& first) {
  road.out.choices.filters.push_back(
      Filter{.column = place.name,
             .op = "=",
             .values = {first.empty() ? nlohmann::json(1) : nlohmann::json(first)},
             .from = "user"});
  road.out.hints.push_back(
      StrCat("the rows at ", place.name, " ", first.empty() ? "1" : first, " are kept"));
}

// Shows `asked` of the rows at first place.
void ReadAtFirstPlace(Road& road, const VColumn& place, const std::string& first,
                      const VColumn& asked) {
  Choices& choices = road.out.choices;
  KeepFirstPlace(road, place, first);
  choices.columns = {asked.name};
  choices.output = "list";
}

// The bytes of "in any" (or "over all the", "across every") right before the word the reading
// took as `column`'s name; nullopt when it is not said so.
std::optional<std::pair<size_t, size_t>> AnyOfColumn(const Road& road, const VColumn& column) {
  const auto grouped = road.out.group_at.find(column.name);
  if (grouped == road.out.group_at.end()) return std::nullopt;
  static const RE2 kAny(R"(\b((?:in|of|from|over|across)\s+(?:any|all(?:\s+the)?|every))\s+$)");
  re2::StringPiece words;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data(), grouped->second), kAny, &words)) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(words);
  if (!road.Free(start, start + words.size())) return std::nullopt;
  return std::pair{start, start + words.size()};
}

// The cell of first place itself, written as an ordinal: the best place any row holds.
void ReadFirstPlaceCell(Road& road, const VColumn& place, const std::string& first) {
  Choices& choices = road.out.choices;
  KeepFirstPlace(road, place, first);
  choices.columns = {place.name};
  choices.output = "list";
  road.out.one_value_asked = true;
  road.out.hints.push_back(StrCat("the best ", place.name, " is ", first, ", which a row holds"));
}

// The best (or worst) place written as an ordinal, shown as its cell is written.
void ReadOrdinalPlaceCell(Road& road, const VColumn& place, bool best) {
  Choices& choices = road.out.choices;
  choices.columns = {place.name};
  choices.sort = Sort{.column = place.name, .desc = !best, .from = "user"};
  choices.top = Top{.n = 1, .asc = best, .from = "user"};
  choices.output = "list";
  road.out.one_value_asked = true;
  road.out.hints.push_back(StrCat("the ", best ? "best" : "worst", " ", place.name,
                                  " is its place of ", best ? "smallest" : "largest", " number"));
}

// Ranks `asked` by its smallest (or largest) place, the top one first.
void RankByPlace(Road& road, const VColumn& place, const VColumn& asked, bool best) {
  Choices& choices = road.out.choices;
  choices.groupings = {Grouping{.column = asked.name, .from = "user"}};
  choices.measures = {Measure{.column = place.name, .agg = best ? "min" : "max", .from = "user"}};
  choices.top = Top{.n = 1, .asc = best, .from = "user"};
  choices.output = "ranking";
  road.out.wants_rank = true;
  road.out.rank_asc = best;
  road.out.hints.push_back(StrCat(asked.name, " is ranked by its ", best ? "best" : "worst", " ",
                                  place.name, ", the smaller standing higher"));
}

// True when every row of `table` holds a figure of `place` and the smallest is 1: no row's place
// was left blank for a medal shown otherwise ("" beside the first three of a results table).
bool EveryRowPlaced(const VTable& table, const VColumn& place) {
  return place.kind == "number" && !place.text_number && table.rows > 0 &&
         place.filled == table.rows && place.least && *place.least == 1;
}

// True when the question opens by asking for more than one ("who were the top finishers").
bool AsksSeveral(const Road& road) {
  static const RE2 kSeveral(R"(^\s*(?:who|which|what)\s+(?:were|are|have)\b)");
  return RE2::PartialMatch(road.lowered, kSeveral);
}

// The place itself: its smallest (best) or largest (worst) figure.
void ReadPlaceFigure(Road& road, const VColumn& place, bool best) {
  Choices& choices = road.out.choices;
  choices.measures = {Measure{.column = place.name, .agg = best ? "min" : "max", .from = "user"}};
  choices.output = "number";
  road.out.hints.push_back(StrCat("the ", best ? "best" : "worst", " ", place.name, " is its ",
                                  best ? "smallest" : "largest", " figure"));
}

}  // namespace

void ReadFinishingPlace(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* place = PlaceColumn(*table);
  // Places written as ordinals are sure only of first place, the cell "1st".
  std::string first;
  if (place == nullptr) {
    if (const std::optional<OrdinalPlaces> ordinal = OrdinalPlaceColumn(*table)) {
      place = ordinal->column;
      first = ordinal->first;
    }
  }
  // Places all written as ordinals but for no first place ("2nd" at best) read only as the
  // place itself, best or worst; no row is sure to stand at first.
  bool ordinals_only = false;
  if (place == nullptr) {
    for (const VColumn& column : table->Columns()) {
      if (column.hidden || !WrittenAsOrdinalPlaces(column)) continue;
      if (place != nullptr) return;
      place = &column;
      ordinals_only = true;
    }
  }
  const std::optional<PlaceWords> words = FindPlaceWords(road);
  // Over places written as ordinals, the best of all rows is first place; the best of some rows,
  // or the last, may be a row that held no number.
  const bool best_of_all = words && words->asked == Asked::kBest &&
                           road.out.choices.filters.empty() && AskedColumn(road, *table) != place;
  // "What was the highest position" over one side's seasons: over all rows, the best place
  // written as an ordinal is the cell of first place, which a row holds. Over a results table of
  // many who took part the best place is no one's, and is left.
  const bool best_place_of_all =
      !first.empty() && words && words->asked == Asked::kBest && road.out.choices.filters.empty() &&
      (AskedColumn(road, *table) == place || AskedColumn(road, *table) == nullptr) &&
      WhoColumn(*table) == nullptr;
  // "What was their lowest position" over places all written as ordinals: the place itself,
  // ranked by its leading number.
  const bool ranked_ordinals =
      (!first.empty() || ordinals_only) && place != nullptr && words &&
      WrittenAsOrdinalPlaces(*place) &&
      (words->asked == Asked::kBest || words->asked == Asked::kWorst) &&
      (AskedColumn(road, *table) == place || AskedColumn(road, *table) == nullptr) &&
      WhoColumn(*table) == nullptr;
  // A hidden column is not answered from.
  if (place == nullptr || place->hidden || !words || TextNamedForPlace(*table, place) ||
      (!first.empty() && words->asked != Asked::kFirst && !best_of_all && !best_place_of_all &&
       !ranked_ordinals) ||
      (ordinals_only && !ranked_ordinals) || (words->won && NamedForWinning(*table)) ||
      (words->scored && (ScoredFigureNamed(*table) || place->filled < table->rows))) {
    return;
  }
  ReadPlaceVerbAsCount(road, *place, *words);
  // "the top medal winner": the medals said within the place words name the contest, not a
  // figure to add up; they are given back when the place is not read.
  Choices& said = road.out.choices;
  std::vector<Measure> medals_said;
  std::vector<std::pair<std::string, size_t>> medals_at;
  if (words->won && said.measures.size() == 1 && road.measure_at.size() == 1 &&
      road.measure_at.front().second >= words->start &&
      road.measure_at.front().second < words->end && !AsksForCount(road)) {
    medals_said.swap(said.measures);
    medals_at.swap(road.measure_at);
  }
  // "first place" may have been read already as the place it says; it is kept once, below.
  std::vector<Filter>& filters = road.out.choices.filters;
  const auto at_first = [&](const Filter& filter) { return KeepsFirst(filter, *place, first); };
  const bool first_read =
      words->asked == Asked::kFirst && std::count_if(filters.begin(), filters.end(), at_first) == 1;
  const std::optional<const VColumn*> grouped = PlainReading(road, *table, *place, first_read);
  if (!grouped) {
    if (!medals_said.empty()) {
      said.measures.swap(medals_said);
      road.measure_at.swap(medals_at);
    }
    return;
  }
  if (first_read) std::erase_if(filters, at_first);
  // "how many times did she place first" counts the rows at first place.
  if (CountsRows(road.out.choices)) {
    // Only a question that opens with its count: "in which seasons" names no count.
    static const RE2 kCountOpening(
        R"(^\s*(?:in\s+)?(?:how\s+many|(?:what\s+(?:is|was)\s+)?the\s+number\s+of|number\s+of)\b)");
    // "how many games did they win" over a table of seasons counts games inside each row.
    static const RE2 kWonInsideRows(R"(\b(?:games?|matches|match|fixtures?|points?|goals?)\b)");
    if (words->asked != Asked::kFirst || !RE2::PartialMatch(road.lowered, kCountOpening) ||
        (words->won && RE2::PartialMatch(road.lowered, kWonInsideRows))) {
      return;
    }
    road.Take(words->start, words->end);
    TakeSceneWords(road);
    KeepFirstPlace(road, *place, first);
    return;
  }
  // "listed first", "the first place on the list" ask for the file's order.
  static const RE2 kList(R"(\b(list|listed|table|chart|page)\b)");
  if ((words->asked == Asked::kFirst || words->asked == Asked::kLast) &&
      RE2::PartialMatch(road.lowered, kList)) {
    return;
  }
  const VColumn* asked = *grouped;
  // "The top position in any competition": the column said after "any" is every row's, where the
  // best of all rows is asked, not one of its values.
  std::optional<std::pair<size_t, size_t>> any_of_column;
  if (asked != nullptr && (!first.empty() || ordinals_only) &&
      (words->asked == Asked::kBest || (ranked_ordinals && words->asked == Asked::kWorst)) &&
      road.out.choices.filters.empty() && WhoColumn(*table) == nullptr) {
    any_of_column = AnyOfColumn(road, *asked);
    if (any_of_column) asked = nullptr;
  }
  // The place named as what is asked ("what is the lowest pos") asks for the figure.
  if (const VColumn* named = AskedColumn(road, *table); asked == nullptr && named != place) {
    asked = named;
  }
  if (asked != nullptr && !OpeningNames(road, *asked)) return;
  std::optional<std::pair<size_t, size_t>> who;
  if (asked == nullptr) who = WhoWords(road);
  if (who) asked = WhoColumn(*table);
  if ((who && asked == nullptr) || asked == place || (asked != nullptr && asked->personal)) return;
  // Another column asked at the best or worst ordinal is read by no figure here.
  const bool read_before = first.empty()
                               ? !ordinals_only
                               : words->asked == Asked::kFirst || best_of_all || best_place_of_all;
  if (!read_before && asked != nullptr) return;
  static const RE2 kWhat(R"(^\s*what\b)");
  if (asked == nullptr && !RE2::PartialMatch(road.lowered, kWhat)) return;
  const bool picked = !road.out.choices.filters.empty();
  Choices& choices = road.out.choices;
  road.Take(words->start, words->end);
  if (who) road.Take(who->first, who->second);
  TakeSceneWords(road);
  choices.groupings.clear();
  choices.measures.clear();
  choices.top.reset();
  choices.output_from = "user";
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
  road.out.wants_rank = false;
  road.out.rank_asc = false;
  const bool best = words->asked == Asked::kFirst || words->asked == Asked::kBest;
  if (asked == nullptr) {
    // "what was the first place" asks for no figure.
    if (words->asked == Asked::kFirst || words->asked == Asked::kLast) {
      Doubt(road, "the place asked for names no row nor figure");
      return;
    }
    if ((best_place_of_all || any_of_column) && !picked && !first.empty()) {
      if (any_of_column) road.Take(any_of_column->first, any_of_column->second);
      ReadFirstPlaceCell(road, *place, first);
      return;
    }
    if (ranked_ordinals) {
      if (any_of_column) road.Take(any_of_column->first, any_of_column->second);
      ReadOrdinalPlaceCell(road, *place, best);
      return;
    }
    // Places written as text have no smallest figure.
    if (!first.empty()) {
      Doubt(road,
            StrCat("the best ", place->name, " is no figure: its places are written as text"));
      return;
    }
    ReadPlaceFigure(road, *place, best);
  } else if (words->asked == Asked::kFirst || (words->asked == Asked::kBest && !picked)) {
    ReadAtFirstPlace(road, *place, first, *asked);
  } else if (best) {
    // Among the rows picked, the smallest place is the best only when none is left blank (the
    // medal places of many results tables), which the reading cannot know unless every row of
    // the table holds a place and the places start at first. A tie at the best is then seen in
    // the answer, and declined.
    RankByPlace(road, *place, *asked, best);
    if (EveryRowPlaced(*table, *place)) {
      if (road.out.rows_claimed == 0 && !AsksSeveral(road)) road.out.rows_claimed = 1;
    } else {
      Doubt(road, StrCat("the best ", place->name, " among the rows picked is not sure: ",
                         place->name, " may be blank or shared"));
    }
  } else {
    RankByPlace(road, *place, *asked, best);
  }
}

}  // namespace ks::answer::internal

namespace ks::answer::internal {

const VColumn* ColumnAskedByWho(const VTable& table) { return WhoColumn(table); }

bool NamesWhoeverTakesPart(std::string_view lower_word) {
  static const RE2 kDoer(StrCat("(?:", kTakingPart, ")s?"));
  return RE2::FullMatch(lower_word, kDoer);
}

bool OpeningAsks(const Road& road, const VColumn& asked) { return OpeningNames(road, asked); }

}  // namespace ks::answer::internal
