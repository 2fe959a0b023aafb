// Tables that keep a row for all the others beside them: "All natural disasters" beside
// "Earthquake" and "Flood" each year, "Total" under the regions, "All ages" among the age
// groups.
// Added up with the others, such a row counts every figure twice, and ranked with them it wins
// every time; so a figure read over the table, or rows sifted by one, leave it out unless the
// question names it. Which cells label such a row is told in one place (SurelyLabelsTotalRow):
// a row the load found to add up the others is one whatever its label says ("Riverland" closing
// its districts).
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/total_rows.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The columns of `table` whose rows of all a reading leaves out, kept by the table: which cells
// label such rows hangs on the column alone, and weighing them looks through all its samples.
const std::vector<RowsOfAllLabels>& KeptRowsOfAll(const VTable& table) {
  return table.Terms().rows_of_all.Get([&] {
    std::vector<RowsOfAllLabels> kept;
    for (size_t index = 0; index < table.Columns().size(); ++index) {
      const VColumn& column = table.Columns()[index];
      if (column.kind != "text" || column.hidden || column.personal) continue;
      // A column that also holds a label of totals not surely one is left whole, to the
      // doubts: leaving out some of its total rows would keep the others in unseen.
      if (std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
            return LabelsTotalRowOf(column, cell) && !SurelyLabelsTotalRow(column, cell);
          })) {
        continue;
      }
      std::vector<std::string> labels = SureTotalRowLabels(column);
      // A column of one cell besides the row of all is no breakdown.
      if (labels.empty() || column.samples.size() < labels.size() + 2) continue;
      kept.push_back({.column = index, .labels = std::move(labels)});
    }
    return kept;
  });
}

}  // namespace

void LeaveOutRowsOfAll(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  // Rows sifted by a figure ("the nations with more than 4 silver") would keep it as well.
  const bool by_figure =
      std::any_of(choices.filters.begin(), choices.filters.end(), [](const Filter& filter) {
        return filter.from == "user" && !filter.values.empty() && filter.values.front().is_number();
      });
  if (table == nullptr || (choices.measures.empty() && !by_figure)) return;
  // A question that picks the row of all by its cell asks about that row alone.
  const bool picks_all =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        const VColumn* column = table->Column(filter.column);
        return (filter.op == "=" || filter.op == "in") &&
               std::any_of(filter.values.begin(), filter.values.end(),
                           [&](const nlohmann::json& v) {
                             return v.is_string() &&
                                    (LabelsTotalRow(v.get<std::string>(), "") ||
                                     (column != nullptr &&
                                      SurelyLabelsTotalRow(*column, v.get<std::string>())));
                           });
      });
  if (picks_all) return;
  for (const RowsOfAllLabels& rows_of_all : KeptRowsOfAll(*table)) {
    const VColumn& column = table->Columns()[rows_of_all.column];
    const bool named =
        std::any_of(choices.filters.begin(), choices.filters.end(),
                    [&](const Filter& filter) { return filter.column == column.name; });
    if (named) continue;
    // A not_in filter on these cells also tells the doubts about total rows that the row is
    // left out.
    const std::vector<nlohmann::json> cells(rows_of_all.labels.begin(), rows_of_all.labels.end());
    std::string said;
    for (const nlohmann::json& cell : cells) {
      said += said.empty() ? "" : ", ";
      said += StrCat("“", cell.get<std::string>(), "”");
    }
    choices.filters.push_back(
        Filter{.column = column.name, .op = "not_in", .values = cells, .from = "default"});
    road.out.hints.push_back(
        StrCat(said, " of ", column.name, " is left out: it stands for all the others"));
  }
}

void ReadTotalOfRowOfAll(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.filters.size() != 1 || !choices.groupings.empty() ||
      choices.period || choices.top || choices.measures.size() != 1 ||
      choices.measures.front().agg != "sum" || choices.measures.front().column == "*") {
    return;
  }
  Filter& left_out = choices.filters.front();
  if (left_out.op != "not_in" || left_out.from != "default") return;
  static const RE2 kTotal(R"(\b(totals?)\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kTotal, &word)) return;
  const size_t start = road.OffsetOf(word);
  if (!road.Free(start, start + word.size())) return;
  // "Grand total" is the whole as "Total" is.
  static const RE2 kGrand(R"((?i)^\s*grand\s+(\w+)\s*$)");
  const auto said =
      std::find_if(left_out.values.begin(), left_out.values.end(), [&](const nlohmann::json& cell) {
        if (!cell.is_string()) return false;
        const std::string& text = cell.get<std::string>();
        std::string after_grand;
        const std::string_view label = RE2::FullMatch(text, kGrand, &after_grand)
                                           ? std::string_view(after_grand)
                                           : TrimAsciiSpace(text);
        return EqualFold(label, std::string_view(word.data(), word.size()));
      });
  if (said == left_out.values.end()) return;
  // The file's own total row says the whole; a sum of the other rows may differ from it where
  // the file leaves rows out or rounds them.
  const nlohmann::json cell = *said;
  road.Take(start, start + word.size());
  road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()), "” is the row ",
                                  cell.get<std::string>(), " of ", left_out.column));
  left_out.op = "=";
  left_out.values = {cell};
  left_out.from = "user";
}

}  // namespace ks::answer::internal
