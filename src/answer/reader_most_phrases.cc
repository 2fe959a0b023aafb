// Superlatives said with more words than the rank word and the figure. "How many drivers
// completed the most laps" asks how many rows hold the largest laps, not for a ranking: the rows
// counted are those whose figure is the column's own extreme. "The most people in attendance",
// "the fewest fans attending": the people said before the attendance are what it counts, so
// the noun adds nothing to the figure read there.
#include <re2/re2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/total_rows.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The largest figure written as a whole number that a double still holds exactly.
constexpr double kLargestExactWhole = 9007199254740992.0;  // 2^53

// The measure of `measures` that adds up a plain number column of `table`; null when none or
// several do, or the column's figures are read out of text.
const Measure* PlainFigureMeasure(const std::vector<Measure>& measures, const VTable& table) {
  const Measure* found = nullptr;
  for (const Measure& measure : measures) {
    if (measure.agg != "sum") continue;
    const VColumn* column = table.Column(measure.column);
    if (column == nullptr || column->kind != "number" || column->hidden || column->role == "id" ||
        column->text_number || measure.measure_id != 0 || !measure.pair.empty() ||
        !measure.plus.empty() || !measure.less.empty() || !measure.per.empty() ||
        !measure.over.empty()) {
      return nullptr;
    }
    if (found != nullptr) return nullptr;
    found = &measure;
  }
  return found;
}

// The column's extreme as a whole number, for a condition that keeps exactly the rows holding
// it; nullopt when the load did not measure it or it is no whole number (a fraction written
// back may not equal the stored figure).
std::optional<int64_t> WholeExtreme(const VColumn& column, bool low) {
  const std::optional<double>& extreme = low ? column.least : column.most;
  if (!extreme || !std::isfinite(*extreme) || std::floor(*extreme) != *extreme ||
      std::fabs(*extreme) >= kLargestExactWhole) {
    return std::nullopt;
  }
  return static_cast<int64_t>(*extreme);
}

bool LowRankWord(std::string_view rank) {
  return rank == "fewest" || rank == "least" || rank == "lowest" || rank == "smallest";
}

// True when every word of `words` is read or says nothing ("the", "of"): the rows counted are
// named by them alone, with no condition or verb of their own left.
bool AllRead(const Road& road, re2::StringPiece words) {
  static const RE2 kWord(R"(([a-z][a-z']*))");
  re2::StringPiece rest = words, word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const ByteSpan span = road.SpanOf(word);
    if (road.Free(span.start, span.end) && !IsStopWord({word.data(), word.size()})) return false;
  }
  return true;
}

// "the most spectators in attendance" may read the attendance from both words: the figure read
// at the people's word `at` is dropped where the same figure stands in the reading once more.
void DropFigureReadTwice(Road& road, size_t at) {
  std::vector<Measure>& measures = road.out.choices.measures;
  const auto read_at = std::find_if(road.measure_at.begin(), road.measure_at.end(),
                                    [&](const auto& one) { return one.second == at; });
  if (read_at == road.measure_at.end()) return;
  const std::string column = read_at->first;
  const auto first = std::find_if(measures.begin(), measures.end(),
                                  [&](const Measure& measure) { return measure.column == column; });
  if (first == measures.end()) return;
  const auto again = std::find(std::next(first), measures.end(), *first);
  if (again == measures.end()) return;
  measures.erase(again);
  road.measure_at.erase(read_at);
}

}  // namespace

void ReadCountAtExtreme(Road& road, const VTable* table) {
  // "how many <rows> [verb] the most|fewest [number of] <figure>", the figure closing the
  // question. The verb only says how the figure came about; a verb that names a column of its
  // own ("lost") was read as that column already and is not free.
  static const RE2 kCountThenRank(
      R"(^\s*how\s+many\s+([a-z][a-z' ]*?)\s+(?:(?:has|have|had|did)\s+)?)"
      R"((?:(completed|completing|finished|recorded|posted|logged|scored|earned|received|)"
      R"(collected|achieved|gained|made|got|played|ran|drove|tied\s+for|shared|share)\s+)?)"
      R"((?:the\s+)?(most|highest|largest|greatest|fewest|least|lowest|smallest)\s+)"
      R"(((?:(?:total\s+)?(?:number|amount)\s+of\s+|total\s+)?)$)");
  static const RE2 kClosing(R"(^\s*[?.!]*\s*$)");
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || choices.measures.size() != 2 || !choices.groupings.empty() ||
      choices.top || choices.compare || choices.period || !choices.filters.empty() ||
      !choices.columns.empty() || choices.having || choices.row_place || !out.shortcut.empty() ||
      out.wants_share || out.wants_change || out.wants_trend) {
    return;
  }
  const Measure* figure = PlainFigureMeasure(choices.measures, *table);
  if (figure == nullptr) return;
  const auto counted =
      std::find_if(choices.measures.begin(), choices.measures.end(), [&](const Measure& measure) {
        return &measure != figure && ((measure.agg == "count" && measure.column == "*") ||
                                      measure.agg == "count_distinct");
      });
  if (counted == choices.measures.end() || counted->column == figure->column) return;
  // The figure said once, closing the question.
  const Road::Figure* said = nullptr;
  for (const Road::Figure& one : road.figures) {
    if (one.column != figure->column) continue;
    if (said != nullptr) return;
    said = &one;
  }
  if (said == nullptr || said->end > road.lowered.size() ||
      !RE2::FullMatch(std::string_view(road.lowered).substr(said->end), kClosing)) {
    return;
  }
  re2::StringPiece rows, verb, rank, filler;
  if (!RE2::FullMatch(std::string_view(road.lowered).substr(0, said->start), kCountThenRank, &rows,
                      &verb, &rank, &filler) ||
      !AllRead(road, rows)) {
    return;
  }
  const ByteSpan rank_span = road.SpanOf(rank);
  if (!road.Free(rank_span.start, rank_span.end)) return;
  // A total row holds the largest figure of all; the rows' own extreme is not known then.
  if (TotalRowColumn(*table) != nullptr) return;
  const VColumn* column = table->Column(figure->column);
  const bool low = LowRankWord(std::string_view(rank.data(), rank.size()));
  const std::optional<int64_t> extreme = WholeExtreme(*column, low);
  if (!extreme) return;
  road.Take(rank_span.start, rank_span.end);
  if (!verb.empty()) road.TakeIfFree(verb);
  if (!filler.empty()) road.TakeIfFree(filler);
  const std::string name = column->name;
  choices.filters.push_back(
      Filter{.column = name, .op = "=", .values = {nlohmann::json(*extreme)}, .from = "user"});
  const Measure kept = *counted;
  choices.measures = {kept};
  std::erase_if(road.measure_at, [&](const auto& at) { return at.first == name; });
  out.wants_rank = false;
  out.rank_asc = false;
  out.hints.push_back(StrCat("“", road.question.substr(rank_span.start, rank.size()),
                             "” keeps the rows whose ", name, " is its ",
                             low ? "smallest" : "largest", ", ", *extreme));
}

void TakePeopleOfAttendance(Road& road, const VTable* table) {
  static const RE2 kPeopleThenAttendance(
      R"(\b(people|persons|fans|spectators|supporters|attendees|visitors)\s+)"
      R"((?:in\s+)?(attendance|attending)\b)");
  static const RE2 kAttendanceName(R"(\b(?:attendance|attendances|attended|crowd|crowds)\b)");
  if (table == nullptr) return;
  const std::vector<Measure>& measures = road.out.choices.measures;
  const bool attendance_measured =
      std::any_of(measures.begin(), measures.end(), [&](const Measure& measure) {
        const VColumn* column = table->Column(measure.column);
        return column != nullptr && column->kind == "number" &&
               RE2::PartialMatch(Words(column->name), kAttendanceName);
      });
  if (!attendance_measured) return;
  re2::StringPiece rest(road.lowered), people, attendance;
  while (RE2::FindAndConsume(&rest, kPeopleThenAttendance, &people, &attendance)) {
    // The attendance word itself was read, as the figure or as what it counts.
    const ByteSpan said = road.SpanOf(attendance);
    if (road.Free(said.start, said.end)) continue;
    road.TakeIfFree(people);
    DropFigureReadTwice(road, road.SpanOf(people).start);
  }
}

}  // namespace ks::answer::internal
