// Places below the top asked by their ordinal: "who came in 5th", "which team placed third",
// "the points of the team in second place", "the eighth place finisher". On the table's one place
// column the row (or the rows, when tied) holding that number is the one asked. First and last
// place are read by ReadFinishingPlace; this reads the others, and "which of A or B ranked first"
// between two named rows. A place another column could name, or a figure that tied rows would add
// up, is left as read.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The words asking for one place by its ordinal, with their bytes.
struct NthWords {
  int64_t place = 0;
  size_t start = 0;
  size_t end = 0;
};

// The number an ordinal says, "second" to "twelfth" or "2nd", "15th"; 0 for any other word.
int64_t OrdinalNumber(std::string_view word) {
  static constexpr std::string_view kWords[] = {"second", "third",    "fourth", "fifth",
                                                "sixth",  "seventh",  "eighth", "ninth",
                                                "tenth",  "eleventh", "twelfth"};
  for (size_t index = 0; index < std::size(kWords); ++index) {
    if (word == kWords[index]) return static_cast<int64_t>(index) + 2;
  }
  static const RE2 kDigits(R"((\d{1,3})(?:st|nd|rd|th))");
  std::string digits;
  int64_t number = 0;
  if (!RE2::FullMatch(word, kDigits, &digits) || !absl::SimpleAtoi(digits, &number)) return 0;
  return number;
}

// The one span asking for a place below the top: "placed third", "came in 5th", "finished in
// the 4th place", "(in|at) second place", "ranked 2nd"; nullopt when none, or more than one.
std::optional<NthWords> FindNthWords(const Road& road) {
  static constexpr std::string_view kOrdinal =
      R"(second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|)"
      R"(\d{1,3}(?:st|nd|rd|th))";
  // After a finishing verb the ordinal ends the phrase: "placed third in the final", never
  // "was the third race".
  static const RE2 kVerbNth(StrCat(
      R"(\b((?:placed|place|places|finished|finish|finishes|came|come|comes|ranked|ranks|rank)\s+)",
      R"((?:in\s+|at\s+)?(?:the\s+)?()", kOrdinal, R"()(?:\s+(?:place|position|overall))?))",
      R"((?:\s*$|\s*[,.?!;]|\s+(?:in|at|among|overall|of|for|with)\b))"));
  static const RE2 kInNth(StrCat(R"(\b((?:in|at|took|take|takes|got|get|gets|was|is|were|are)\s+)",
                                 R"((?:the\s+)?()", kOrdinal, R"()\s+(?:place|position))\b)"));
  // Said before the noun of the one who took it: "the eighth place finisher", "the 3rd-place team".
  static const RE2 kNthBeforeNoun(
      StrCat(R"(\b(the\s+()", kOrdinal, R"()(?:\s+|-)(?:place|position))\s+[a-z])"));
  static const RE2 kNthFinisher(
      StrCat(R"(\b(the\s+()", kOrdinal, R"()(?:\s+|-)(?:place|position)\s+finishers?)\b)"));
  std::optional<NthWords> found;
  for (const RE2* pattern : {&kVerbNth, &kInNth, &kNthBeforeNoun, &kNthFinisher}) {
    re2::StringPiece rest(road.lowered), whole, ordinal;
    while (RE2::FindAndConsume(&rest, *pattern, &whole, &ordinal)) {
      const size_t start = road.OffsetOf(whole);
      const size_t end = start + whole.size();
      if (found && found->start <= start && end <= found->end) continue;
      if (found && start <= found->start && found->end <= end) found.reset();
      if (found) return std::nullopt;
      const int64_t place = OrdinalNumber(std::string_view(ordinal.data(), ordinal.size()));
      if (place < 2) return std::nullopt;
      found = NthWords{.place = place, .start = start, .end = end};
    }
  }
  return found;
}

// True when a column other than `place` is named for places ("Position" on the field, "Rank"
// written as text): an ordinal said may be one of its cells.
bool OtherNamedForPlaces(const VTable& table, const VColumn& place) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &place && NamedForPlaces(column.name);
  });
}

// True when the reading so far holds no more than a column asked, perhaps one figure of it, over
// rows the user's values pick, none of them by place.
bool PlainAsk(const Road& road, const VColumn& place) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || !choices.chart.empty() || choices.period || choices.compare ||
      choices.row_place || choices.top || choices.sort || !choices.share_of.empty() ||
      !choices.columns.empty() || out.wants_share || out.wants_change || out.wants_trend ||
      out.wants_rank || choices.groupings.size() > 1 || choices.measures.size() > 1 ||
      road.row_order_asked) {
    return false;
  }
  if (!choices.groupings.empty() && !choices.groupings.front().grain.empty()) return false;
  return std::all_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.from == "user" && filter.values.size() == 1 && filter.column != place.name;
  });
}

// The column asked of the rows at the place: the one grouped by or asked for, named by the
// question's opening ("which team"), or the column of whoever takes part for "who"; null when
// none is sure.
const VColumn* AskedAtPlace(const Road& road, const VTable& table, const VColumn& place) {
  static const RE2 kWho(R"(^\s*(?:who|whom)\b)");
  // "How long did the driver in eighth place take" asks for the time of that row, as written.
  if (road.how_long_asked != nullptr) {
    return road.how_long_asked == &place || road.how_long_asked->hidden ? nullptr
                                                                        : road.how_long_asked;
  }
  const VColumn* asked = AskedColumn(road, table);
  if (asked == nullptr && RE2::PartialMatch(road.lowered, kWho)) asked = ColumnAskedByWho(table);
  if (asked == nullptr || asked == &place || asked->personal || asked->hidden ||
      asked->kind != "text") {
    return nullptr;
  }
  return RE2::PartialMatch(road.lowered, kWho) || OpeningAsks(road, *asked) ? asked : nullptr;
}

// Takes the free words that only set the scene of a results table ("in the standings").
void TakeSceneWords(Road& road) {
  static const RE2 kScene(
      R"(\b((?:in|of)\s+(?:this|the)\s+(?:race|event|competition|contest|tournament|final|)"
      R"(standings|results|league|season|championship)s?)\b)");
  TakeFreeMatches(road, kScene);
}

void KeepPlace(Road& road, const VColumn& place, const NthWords& words) {
  road.Take(words.start, words.end);
  TakeSceneWords(road);
  road.out.choices.filters.push_back(Filter{
      .column = place.name, .op = "=", .values = {nlohmann::json(words.place)}, .from = "user"});
  road.out.hints.push_back(StrCat("the rows at ", place.name, " ", words.place, " are kept"));
}

void ClearGrouping(Road& road) {
  road.out.choices.groupings.clear();
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
}

// "which team placed higher" asks the same as "ranked first" between two named rows; the words
// that say it, with their bytes, and whether the last is asked.
struct EdgeOfTwo {
  bool last = false;
  size_t start = 0;
  size_t end = 0;
};

std::optional<EdgeOfTwo> EdgeOfTwoWords(const Road& road) {
  static const RE2 kEdge(
      R"(\b((?:placed|finished|came|ranked|ranks|ranking|finishing)\s+(?:in\s+)?(?:the\s+)?)"
      R"((first|last)(?:\s+place)?)\b)");
  std::optional<EdgeOfTwo> found;
  re2::StringPiece rest(road.lowered), whole, word;
  while (RE2::FindAndConsume(&rest, kEdge, &whole, &word)) {
    if (found) return std::nullopt;
    const size_t start = road.OffsetOf(whole);
    if (!road.Free(start, start + whole.size())) return std::nullopt;
    found = EdgeOfTwo{.last = word == "last", .start = start, .end = start + whole.size()};
  }
  return found;
}

// "who ranked first, Russia or the United States": of two rows named by their cells, the one at
// the smaller place (the larger for "last").
bool ReadFirstOfTwo(Road& road, const VTable& table, const VColumn& place) {
  static const RE2 kWhich(R"(^\s*(?:which|who)\b)");
  Choices& choices = road.out.choices;
  if (!RE2::PartialMatch(road.lowered, kWhich) || choices.filters.size() != 1 ||
      !choices.measures.empty() || choices.groupings.size() > 1 || choices.top ||
      !choices.columns.empty() || choices.row_place || !road.out.shortcut.empty()) {
    return false;
  }
  const Filter& pair = choices.filters.front();
  const VColumn* names = table.Column(pair.column);
  if (pair.from != "user" || pair.op != "in" || pair.values.size() != 2 || names == nullptr ||
      names == &place || names->kind != "text" || !OneRowPerValue(table, *names)) {
    return false;
  }
  if (!choices.groupings.empty() && choices.groupings.front().column != names->name) return false;
  const std::optional<EdgeOfTwo> words = EdgeOfTwoWords(road);
  if (!words) return false;
  road.Take(words->start, words->end);
  TakeSceneWords(road);
  choices.groupings = {Grouping{.column = names->name, .from = "user"}};
  choices.measures = {Measure{.column = place.name, .agg = "max", .from = "user"}};
  choices.top = Top{.n = 1, .asc = !words->last, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.wants_rank = true;
  road.out.rank_asc = !words->last;
  road.out.hints.push_back(StrCat("the two values of ", names->name, " are ranked by ", place.name,
                                  ", the smaller standing higher"));
  return true;
}

}  // namespace

void ReadNthPlace(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const VColumn* place = PlaceColumn(*table);
  if (place == nullptr || place->hidden || OtherNamedForPlaces(*table, *place)) return;
  if (ReadFirstOfTwo(road, *table, *place)) return;
  const std::optional<NthWords> words = FindNthWords(road);
  if (!words || !road.Free(words->start, words->end) || !PlainAsk(road, *place)) return;
  Choices& choices = road.out.choices;
  if (choices.measures.size() == 1) {
    // "the points of the team in second place": the figure of that one row, which tied rows
    // would add up.
    const VColumn* figure = table->Column(choices.measures.front().column);
    if (figure == nullptr || figure == place || table->rows <= 0 ||
        place->distinct != table->rows) {
      return;
    }
    KeepPlace(road, *place, *words);
    ClearGrouping(road);
    choices.output = "number";
    choices.output_from = "user";
    return;
  }
  const VColumn* asked = AskedAtPlace(road, *table, *place);
  if (asked == nullptr) return;
  KeepPlace(road, *place, *words);
  ClearGrouping(road);
  choices.columns = {asked->name};
  choices.output = "list";
  choices.output_from = "user";
}

}  // namespace ks::answer::internal
