#include "answer/reader_comparatives.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/short_names.h"
#include "answer/text_duration_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Which way an adjective of speed or length sets a column of times: "faster" and "shorter" are
// less time, "slower" and "longer" more.
enum class OnTimes { kNone, kLess, kMore };

// An adjective and the words a column's name uses for what it measures.
struct Comparative {
  const char* pattern;
  bool fewer;
  std::array<std::string_view, 3> names;
  OnTimes on_times = OnTimes::kNone;
  // Said of an age only where no year or date could be meant instead ("older" of a club
  // beside the year it was founded).
  bool age_alone = false;
};

constexpr size_t kComparativeCount = 27;

// Only adjectives whose figure has one plain name: "bigger" or "richer" may mean many figures.
const std::array<Comparative, kComparativeCount>& Comparatives() {
  static const std::array<Comparative, kComparativeCount> kComparatives = {{
      {R"(\b(warmer|hotter)\b)", false, {"temperature", "temp", ""}},
      {R"(\b(colder|cooler)\b)", true, {"temperature", "temp", ""}},
      {R"(\b(more\s+densely\s+populated|denser|more\s+dense)\b)", false, {"density", "", ""}},
      {R"(\b(less\s+densely\s+populated|more\s+sparsely\s+populated|less\s+dense)\b)",
       true,
       {"density", "", ""}},
      {R"(\b(more\s+populous)\b)", false, {"population", "", ""}},
      {R"(\b(less\s+populous)\b)", true, {"population", "", ""}},
      {R"(\b(longer)\b)", false, {"length", "", ""}, OnTimes::kMore},
      {R"(\b(shorter)\b)", true, {"length", "", ""}, OnTimes::kLess},
      {R"(\b(taller)\b)", false, {"height", "", ""}},
      {R"(\b(heavier)\b)", false, {"weight", "mass", ""}},
      {R"(\b(lighter)\b)", true, {"weight", "mass", ""}},
      {R"(\b(wider|broader)\b)", false, {"width", "", ""}},
      {R"(\b(narrower)\b)", true, {"width", "", ""}},
      {R"(\b(deeper)\b)", false, {"depth", "", ""}},
      {R"(\b(shallower)\b)", true, {"depth", "", ""}},
      {R"(\b(faster|quicker)\b)", false, {"speed", "", ""}, OnTimes::kLess},
      {R"(\b(slower)\b)", true, {"speed", "", ""}, OnTimes::kMore},
      {R"(\b(wetter|rainier)\b)", false, {"rainfall", "precipitation", "rain"}},
      {R"(\b(drier|dryer)\b)", true, {"rainfall", "precipitation", "rain"}},
      {R"(\b(windier)\b)", false, {"wind", "windspeed", ""}},
      {R"(\b(more\s+expensive|pricier|costlier|dearer)\b)", false, {"price", "cost", ""}},
      {R"(\b(cheaper|less\s+expensive)\b)", true, {"price", "cost", ""}},
      {R"(\b(steeper)\b)", false, {"gradient", "slope", "grade"}},
      // Said of people or things by a figure of their age; a year or a date is read elsewhere.
      {R"(\b(older)\b)", false, {"age", "", ""}, OnTimes::kNone, true},
      {R"(\b(younger)\b)", true, {"age", "", ""}, OnTimes::kNone, true},
      // "A better time" is a shorter one; said of a time only, since a better score is more.
      {R"(\b(better)\s+times?\b)", true, {"", "", ""}, OnTimes::kLess},
      {R"(\b(worse)\s+times?\b)", false, {"", "", ""}, OnTimes::kMore},
  }};
  return kComparatives;
}

const RE2& PatternOf(size_t index) {
  static const std::vector<std::unique_ptr<RE2>> kPatterns = [] {
    std::vector<std::unique_ptr<RE2>> out;
    for (const Comparative& comparative : Comparatives()) {
      out.push_back(std::make_unique<RE2>(comparative.pattern));
    }
    return out;
  }();
  return *kPatterns[index];
}

// The index of the one comparative said in the question, with its bytes; nullopt when none is,
// or two are.
std::optional<std::pair<size_t, Direction>> ComparativeSaid(const Road& road) {
  std::optional<std::pair<size_t, Direction>> found;
  for (size_t index = 0; index < Comparatives().size(); ++index) {
    re2::StringPiece word;
    if (!RE2::PartialMatch(road.lowered, PatternOf(index), &word)) continue;
    if (found) return std::nullopt;
    const size_t start = road.OffsetOf(word);
    found = std::pair{index, Direction{.fewer = Comparatives()[index].fewer,
                                       .start = start,
                                       .end = start + word.size()}};
  }
  return found;
}

// True when one word of the column's name, or the everyday word its short form stands for ("wt"
// of weight), is one of `names`; with `whole`, when the name is that one word and nothing else.
bool NamedFor(const VColumn& column, const std::array<std::string_view, 3>& names,
              bool whole = false) {
  const std::string words = Words(column.name);
  const std::vector<absl::string_view> parts = absl::StrSplit(words, ' ', absl::SkipEmpty());
  if (whole && parts.size() != 1) return false;
  for (const absl::string_view part : parts) {
    const std::string_view word(part.data(), part.size());
    const std::string_view said = SpelledOutWord(word);
    if (std::find(names.begin(), names.end(), word) != names.end() ||
        std::find(names.begin(), names.end(), said) != names.end()) {
      return true;
    }
  }
  return false;
}

// The one number column named for what the comparative measures; null when none or several.
// Of several, the one named by the word alone ("Price" beside "Min Price" and "Max Price"),
// which the others only qualify.
const VColumn* FigureNamed(const VTable& table, const Comparative& comparative) {
  const auto named = [&](bool whole) {
    return OnlyColumnWhere(table, [&](const VColumn& column) {
      return column.kind == "number" && !column.hidden &&
             NamedFor(column, comparative.names, whole);
    });
  };
  if (const VColumn* only = named(false)) return only;
  return named(true);
}

// The table's one visible column of times; null when none or several.
const VColumn* OneTimesColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) { return HoldsTimes(column); });
}

// The figure a comparative compares and which way: the reading's own column of times when it
// has one ("was A's lap time faster"), else the one column named for what it measures (a speed
// is faster when more), else the table's one column of times.
struct Compared {
  const VColumn* figure = nullptr;
  bool fewer = false;
};

std::optional<Compared> FigureCompared(const VTable& table, const Comparative& comparative,
                                       const VColumn* read) {
  if (comparative.age_alone &&
      std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
        return !column.hidden && (column.kind == "date" || YearNumber(column) ||
                                  Contains(Words(column.name), "year"));
      })) {
    return std::nullopt;
  }
  const bool of_time = comparative.on_times != OnTimes::kNone;
  const bool less_time = comparative.on_times == OnTimes::kLess;
  if (of_time && read != nullptr && HoldsTimes(*read)) return Compared{read, less_time};
  if (const VColumn* named = FigureNamed(table, comparative)) {
    return Compared{named, comparative.fewer};
  }
  const VColumn* times = of_time ? OneTimesColumn(table) : nullptr;
  if (times == nullptr) return std::nullopt;
  return Compared{times, less_time};
}

// True when the reading keeps two values of one column and nothing else has been worked out
// but perhaps a figure.
bool TwoValuesAlone(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || choices.measures.size() > 1 || !choices.chart.empty() ||
      choices.compare || choices.top || !choices.share_of.empty() || !choices.columns.empty() ||
      out.wants_share || out.wants_change || out.wants_trend || out.wants_list) {
    return false;
  }
  return std::count_if(choices.filters.begin(), choices.filters.end(), [](const Filter& filter) {
           return filter.op == "in" && filter.values.size() == 2;
         }) == 1;
}

// True when the reading keeps two periods set against each other ("October 2014 or November
// 2014") and nothing else: no figure yet, no condition, grouping or ranking.
bool TwoPeriodsAlone(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return choices.period && choices.compare && choices.measures.empty() && choices.filters.empty() &&
         choices.groupings.empty() && !choices.top && choices.columns.empty() &&
         choices.chart.empty() && choices.share_of.empty() && out.shortcut.empty() &&
         !out.wants_share && !out.wants_trend && !out.wants_list;
}

// Takes the free words of the span.
void TakeFreeWords(Road& road, size_t start, size_t end) {
  for (size_t at = start; at < end; ++at) {
    if (road.Free(at, at + 1)) road.Take(at, at + 1);
  }
}

// True when the one figure read was named by a term holding a word the comparative measures
// ("the average length" read as a column len, "heart weight" as hwt): the reading has said
// already which column that word is.
bool FigureSaidAs(const Road& road, const Comparative& comparative) {
  const std::string& figure = road.out.choices.measures.front().column;
  for (const Road::Figure& said : road.figures) {
    if (!EqualFold(said.column, figure) || said.end > road.lowered.size()) continue;
    const std::string_view term =
        std::string_view(road.lowered).substr(said.start, said.end - said.start);
    for (const absl::string_view word :
         absl::StrSplit(ToAbsl(term), absl::ByAnyChar(" -"), absl::SkipEmpty())) {
      if (std::find(comparative.names.begin(), comparative.names.end(), ToStd(word)) !=
          comparative.names.end()) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// True when the one measure is the rows counted and no count is asked ("how many", "number",
// "are there"): "are premium or fair stones more expensive" read the rows' noun after the two
// values as a count of them, which the question never asks for; the adjective names the figure.
bool RowsNounCountedOnly(const Road& road) {
  static const RE2 kCountAsked(
      R"(\b(?:how\s+many|number|numbers|count|counts|often|(?:is|are|was|were)\s+there)\b)");
  const std::vector<Measure>& measures = road.out.choices.measures;
  return measures.size() == 1 && measures.front().column == "*" &&
         measures.front().agg == "count" && measures.front().measure_id == 0 &&
         !RE2::PartialMatch(road.lowered, kCountAsked);
}

// Drops the count of the rows' noun and the hint that said so.
void DropCountOfRowsNoun(Road& road, const VTable& table) {
  const std::string counted = StrCat("” are the rows of ", table.ref, ", counted");
  std::erase_if(road.out.hints, [&](const std::string& hint) { return hint.ends_with(counted); });
  std::erase_if(road.measure_at, [](const auto& said) { return said.first == "*"; });
  road.out.choices.measures.clear();
}

bool HoldsTimes(const VColumn& column) {
  if (column.kind != "number" || column.hidden) return false;
  if (IsDurationUnit(column.text_number.value_or(""))) return true;
  // Seconds kept as plain numbers ("12.74" under Time, also beside a "DNF" that leaves the
  // figures kept as text); "Times won" counts.
  const std::string words = StrCat(" ", Words(column.name), " ");
  return column.text_number.value_or("").empty() &&
         (Contains(words, " time ") || Contains(words, " duration "));
}

std::optional<Direction> ComparativeAdjective(const Road& road, const VTable& table) {
  const auto said = ComparativeSaid(road);
  const std::vector<Measure>& measures = road.out.choices.measures;
  if (!said || measures.size() != 1) return std::nullopt;
  const Comparative& comparative = Comparatives()[said->first];
  const std::optional<Compared> compared =
      FigureCompared(table, comparative, table.Column(measures.front().column));
  Direction direction = said->second;
  if (compared && EqualFold(compared->figure->name, measures.front().column)) {
    direction.fewer = compared->fewer;
    return direction;
  }
  if (!FigureSaidAs(road, comparative)) return std::nullopt;
  direction.fewer = comparative.fewer;
  return direction;
}

std::optional<FigureOfComparative> FreeComparativeFigure(const Road& road, const VTable& table) {
  const auto said = ComparativeSaid(road);
  if (!said || !road.Free(said->second.start, said->second.end)) return std::nullopt;
  const std::optional<Compared> compared =
      FigureCompared(table, Comparatives()[said->first], nullptr);
  if (!compared) return std::nullopt;
  Direction direction = said->second;
  direction.fewer = compared->fewer;
  return FigureOfComparative{.figure = compared->figure, .direction = direction};
}

void ReadComparativeFigure(Road& road, const VTable* table) {
  // "A or B", "A than B", "of A and B": a comparative said beside two named values sets them
  // against each other.
  static const RE2 kSetAgainst(R"(\b(?:or|than|and)\b)");
  static const RE2 kAverage(R"(\b(?:average|avg|mean)\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kSetAgainst) ||
      !(TwoValuesAlone(road) || TwoPeriodsAlone(road)))
    return;
  const auto said = ComparativeSaid(road);
  if (!said) return;
  std::vector<Measure>& measures = road.out.choices.measures;
  const std::optional<Compared> compared =
      FigureCompared(*table, Comparatives()[said->first],
                     measures.empty() ? nullptr : table->Column(measures.front().column));
  if (!compared) return;
  const VColumn* figure = compared->figure;
  const bool rows_noun_counted = RowsNounCountedOnly(road);
  // A word of the adjective may have named the figure already ("populous" of population).
  if (!measures.empty() && !rows_noun_counted) {
    if (!EqualFold(measures.front().column, figure->name)) return;
    TakeFreeWords(road, said->second.start, said->second.end);
    return;
  }
  if (!road.Free(said->second.start, said->second.end)) return;
  if (rows_noun_counted) DropCountOfRowsNoun(road, *table);
  const bool average = RE2::PartialMatch(road.lowered, kAverage);
  measures = {Measure{.column = figure->name, .agg = average ? "avg" : "sum", .from = "user"}};
  road.Take(said->second.start, said->second.end);
  static const RE2 kAverageWords(R"(\b((?:on\s+)?(?:the\s+)?(?:average|avg|mean))\b)");
  if (average) TakeFreeMatches(road, kAverageWords);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(said->second.start, said->second.end - said->second.start),
             "” compares ", figure->name));
}

}  // namespace ks::answer::internal
