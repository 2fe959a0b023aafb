// Two figures of one row kept in columns numbered in turn ("Run 1", "Run 2"), said by ordinals
// before the columns' noun: "the difference between Italy's first and second run", "how many
// more points did Ann score in the first round than in the second round". Only where the
// question names one row by a whole cell of a column holding one row per value, and each
// ordinal with the noun names exactly one number column.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/ordinal_words.h"
#include "answer/reader_gap_output.h"
#include "answer/reader_gap_rows_said.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr std::string_view kOrdinalWord =
    R"((first|second|third|fourth|fifth|sixth|seventh|eighth|ninth|tenth|eleventh|twelfth|)"
    R"(\d{1,3}(?:st|nd|rd|th)))";

// The one visible number column named the noun and the number ("run 1" of Run 1, of "Run1");
// null when none or several are.
const VColumn* NumberedColumn(const VTable& table, std::string_view noun, int64_t number) {
  const std::string spaced = StrCat(noun, " ", number);
  const std::string joined = StrCat(noun, number);
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    const std::string words = Words(column.name);
    return column.kind == "number" && !column.hidden && (words == spaced || words == joined);
  });
}

// True when the question's own conditions are one whole cell of a column that holds one row
// per value: the row both figures are of.
bool OneRowNamed(const Choices& choices, const VTable& table) {
  int named = 0;
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") continue;
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_string() || !OneRowPerValue(table, *column)) {
      return false;
    }
    ++named;
  }
  return named == 1;
}

// Where the column `name` was read from words beginning with an ordinal ("second run"), the
// offset of those words; nullopt otherwise.
std::optional<size_t> PlacedColumnSaid(const Road& road, const std::string& name) {
  static const RE2 kOrdinalFirst(StrCat("^", kOrdinalWord, R"(\s)"));
  for (const auto& [column, at] : road.measure_at) {
    if (column != name) continue;
    const std::string_view rest = std::string_view(road.lowered).substr(at);
    if (RE2::PartialMatch(re2::StringPiece(rest.data(), rest.size()), kOrdinalFirst)) return at;
  }
  return std::nullopt;
}

// True when nothing but the row's condition is read, and perhaps a numbered column said by its
// place ("second run" named as Run 2).
bool OnlyTheRowRead(const Road& road) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  const bool placed_columns_only =
      std::all_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& measure) {
        return measure.agg == "sum" && PlacedColumnSaid(road, measure.column).has_value();
      });
  return placed_columns_only && choices.groupings.empty() && choices.columns.empty() &&
         !choices.period && !choices.compare && !choices.top && !choices.sort &&
         choices.share_of.empty() && choices.chart.empty() && out.shortcut.empty() &&
         !out.wants_share && !out.wants_change && !out.wants_trend && !out.wants_list &&
         choices.output != "difference";
}

Measure CellOf(const VColumn& column, const VTable& table) {
  Measure measure{.column = column.name, .agg = "sum", .from = "user"};
  if (!FiguresAddUp(column)) {
    measure.name = DefaultMeasureName(measure, table);
    measure.agg = "max";
  }
  return measure;
}

}  // namespace

void ReadGapOfNumberedColumns(Road& road, const VTable* table) {
  // "first and second run": the noun said once for both.
  static const RE2 kJoined(StrCat(R"(\b)", kOrdinalWord,
                                  R"(\s*,?\s+(?:and|or|&|vs\.?|versus)\s+)"
                                  R"((?:the\s+|its\s+|his\s+|her\s+|their\s+)?)",
                                  kOrdinalWord, R"(\s+([a-z]+?)s?\b)"));
  // "in the first round than in the second round": the noun said with each.
  static const RE2 kEach(StrCat(R"(\b)", kOrdinalWord, R"(\s+([a-z]+?)s?\b.*\b)", kOrdinalWord,
                                R"(\s+([a-z]+?)s?\b)"));
  if (table == nullptr || !OnlyTheRowRead(road)) return;
  const GapAsked asked = AsksForGap(road);
  if (asked == GapAsked::kNone) return;
  re2::StringPiece first, second, noun, again;
  std::vector<re2::StringPiece> said;
  if (RE2::PartialMatch(road.lowered, kJoined, &first, &second, &noun)) {
    said = {first, second, noun};
  } else if (RE2::PartialMatch(road.lowered, kEach, &first, &noun, &second, &again) &&
             noun == again) {
    said = {first, noun, second, again};
  } else {
    return;
  }
  const std::string_view noun_text(noun.data(), noun.size());
  const int64_t first_number = OrdinalPlace(std::string_view(first.data(), first.size()));
  const int64_t second_number = OrdinalPlace(std::string_view(second.data(), second.size()));
  if (first_number == 0 || second_number == 0 || first_number == second_number ||
      !OneRowNamed(road.out.choices, *table)) {
    return;
  }
  const VColumn* first_column = NumberedColumn(*table, noun_text, first_number);
  const VColumn* second_column = NumberedColumn(*table, noun_text, second_number);
  if (first_column == nullptr || second_column == nullptr) return;
  // The ordinals are free, as is the noun, unless it was read as a word of no condition, or
  // an ordinal begins the words its own column was read from ("second run").
  const auto free = [&](re2::StringPiece piece, const VColumn& column) {
    const size_t start = road.OffsetOf(piece);
    return road.Free(start, start + piece.size()) ||
           PlacedColumnSaid(road, column.name) == std::optional<size_t>(start);
  };
  if (!free(first, *first_column) || !free(second, *second_column)) return;
  for (const re2::StringPiece& piece : said) road.TakeIfFree(piece);
  Choices& choices = road.out.choices;
  choices.measures = {CellOf(*first_column, *table), CellOf(*second_column, *table)};
  ShowAsGap(choices, asked);
  road.out.wants_rank = false;
  TakeGapWords(road);
  road.out.hints.push_back(StrCat("the ", first_column->name, " and the ", second_column->name,
                                  " are set against each other"));
}

}  // namespace ks::answer::internal
