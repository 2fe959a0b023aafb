// "Total" said as a word of the question, not as a part of the table: "what is Russia's total
// gold" adds up the Gold column, not Total grouped by gold, and "how many total closings were
// there in 2007" counts closings, not the table's row of totals labelled "Total".
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/total_rows.h"
#include "base/strings.h"

namespace ks::answer::internal {

void ReadTotalWordBesideTotalRow(Road& road, const VTable* table) {
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  const auto total_row = [&](const Filter& filter) {
    if (filter.from != "user" || filter.op != "=" || filter.values.size() != 1 ||
        !filter.values.front().is_string()) {
      return false;
    }
    const std::string& cell = filter.values.front().get_ref<const std::string&>();
    const VColumn* column = table->Column(filter.column);
    return Lower(cell) == "total" && column != nullptr && LabelsTotalRowOf(*column, cell);
  };
  const auto kept = std::find_if(choices.filters.begin(), choices.filters.end(), total_row);
  if (kept == choices.filters.end()) return;
  // The row of totals counts nothing, and no other condition picks among one row: the word was
  // said of what is counted or kept ("total closings in 2007"). A total row asked for alone
  // ("the total employees") is left as read.
  const bool counts =
      std::any_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
        return measure.agg == "count" || measure.agg == "count_distinct";
      });
  const bool other_filter =
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& filter) { return &filter != &*kept && filter.from == "user"; });
  if (!counts && !other_filter) return;
  const std::string column = kept->column;
  choices.filters.erase(kept);
  std::erase_if(road.out.hints,
                [](const std::string& hint) { return hint.starts_with("“total” is the value "); });
  road.out.hints.push_back(
      StrCat("“total” is said of all the rows, not of the row of totals in ", column));
}

void ReadTotalOfNamedFigure(Road& road, const VTable* table) {
  if (table == nullptr) return;
  Choices& choices = road.out.choices;
  const VColumn* total = OnlyColumnWhere(*table, [](const VColumn& column) {
    return column.kind == "number" && !column.hidden && Words(column.name) == "total";
  });
  if (total == nullptr || choices.measures.size() != 1 || choices.groupings.size() != 1) return;
  const Measure& measure = choices.measures.front();
  const Grouping& grouping = choices.groupings.front();
  const VColumn* figure = table->Column(grouping.column);
  if (measure.column != total->name || measure.agg != "sum" || figure == nullptr ||
      figure->kind != "number" || figure == total || !grouping.grain.empty()) {
    return;
  }
  // The figure's words stand right after the word "total", which no other step took.
  const auto at = road.out.group_at.find(grouping.column);
  constexpr std::string_view kTotal = "total ";
  if (at == road.out.group_at.end() || at->second < kTotal.size()) return;
  const size_t word = at->second - kTotal.size();
  if (std::string_view(road.lowered).substr(word, kTotal.size()) != kTotal ||
      (word > 0 && road.lowered[word - 1] != ' ')) {
    return;
  }
  const std::string column = grouping.column;
  road.out.group_at.erase(at);
  choices.groupings.clear();
  choices.measures = {Measure{.column = column, .agg = "sum", .from = "user"}};
  std::erase_if(road.measure_at, [&](const auto& entry) { return entry.first == total->name; });
  road.measure_at.emplace_back(column, word);
  road.names_read_as_aggregation.push_back(total);
  const size_t word_end = word + kTotal.size() - 1;
  if (road.Free(word, word_end)) road.Take(word, word_end);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(word, word_end - word), "” adds up ", column));
}

void TakeWordsOfAddingUp(Road& road) {
  const Choices& choices = road.out.choices;
  if (choices.measures.empty() || !choices.groupings.empty() || choices.top ||
      !std::all_of(choices.measures.begin(), choices.measures.end(),
                   [](const Measure& measure) { return measure.agg == "sum"; })) {
    return;
  }
  // "Added" only where it says the adding ("the added total", "added up"): otherwise it is
  // often a verb of when something came.
  static const RE2 kAdding(
      R"(\b(combined|altogether|all\s+together|put\s+together|added\s+(?:up|together)|added)\b)"
      R"((\s+total\b)?)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece said;
  re2::StringPiece total;
  while (RE2::FindAndConsume(&rest, kAdding, &said, &total)) {
    if (said == "added" && total.empty()) continue;
    road.TakeIfFree(said);
  }
}

}  // namespace ks::answer::internal
