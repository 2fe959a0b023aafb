// "how many flights were delayed", "% of flights delayed", "how many orders were discounted":
// a past participle of the very noun a number column is named ("delayed" of delay, "discounted"
// of discount) says which rows had any of it, so the rows counted, or the part of a share, are
// those whose figure is above 0.
//
// Only where the question counts rows or asks a share of them, the column is the one figure
// named by the stem and nothing else was made of the word but that figure's total.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The one visible figure of `table` whose name as words is `stem` or `stem` + "e" ("scor" of
// score); null when none or several.
const VColumn* FigureNamedByStem(const VTable& table, std::string_view stem) {
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.role == "id" || YearNumber(column)) {
      continue;
    }
    const std::string words = Words(column.name);
    if (words != stem && words != StrCat(stem, "e")) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

// True when `measure` is only the total or average the word at `start` was read as.
bool FigureReadFromWord(const Road& road, const Measure& measure, size_t start) {
  if (measure.agg != "sum" && measure.agg != "avg") return false;
  return std::ranges::any_of(road.measure_at, [&](const auto& entry) {
    return entry.second == start && entry.first == measure.column;
  });
}

}  // namespace

void ReadParticipleAsFigureAboveZero(Road& road, const VTable* table) {
  static const RE2 kParticiple(R"(\b(([a-z]{4,})ed)\b)");
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !choices.share_of.empty() || choices.measures.size() > 1 ||
      (!out.wants_share && !AsksForCount(road))) {
    return;
  }
  re2::StringPiece rest(road.lowered), word, stem;
  while (RE2::FindAndConsume(&rest, kParticiple, &word, &stem)) {
    const VColumn* figure = FigureNamedByStem(*table, std::string_view(stem.data(), stem.size()));
    if (figure == nullptr) continue;
    const size_t start = road.OffsetOf(word);
    // "delayed by more than 2 hours", "started since 1603": a bound said after the participle
    // is the condition, read where bounds are.
    // "started their reign", "delayed the train": a verb with an object says what the rows
    // did, not what they had.
    static const RE2 kBoundAfter(
        R"(^\s+(?:by|since|more|less|fewer|over|under|after|before|until|till|at|for|than|)"
        R"(between|within|above|below|\d|(?:the|a|an|their|his|her|its|our|your|my|this|that)\b))");
    const std::string_view after = std::string_view(road.lowered).substr(start + word.size());
    if (RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kBoundAfter)) return;
    const bool free = road.Free(start, start + word.size());
    const bool rows_counted = choices.measures.empty() || (choices.measures[0].agg == "count" &&
                                                           choices.measures[0].column == "*");
    const bool read_as_figure = choices.measures.size() == 1 &&
                                choices.measures[0].column == figure->name &&
                                FigureReadFromWord(road, choices.measures[0], start);
    if (!(free && rows_counted) && !read_as_figure) return;
    if (std::ranges::any_of(choices.filters,
                            [&](const Filter& filter) { return filter.column == figure->name; })) {
      return;
    }
    if (free) road.Take(start, start + word.size());
    std::erase_if(road.measure_at, [&](const auto& entry) { return entry.second == start; });
    if (read_as_figure) choices.measures.clear();
    choices.filters.push_back(
        Filter{.column = figure->name, .op = ">", .values = {0}, .from = "user"});
    out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                               "” keeps the rows whose ", figure->name, " is above 0"));
    return;
  }
}

}  // namespace ks::answer::internal
