#include "answer/engine/masked_figures.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "answer/figure_names.h"
#include "base/strings.h"

namespace ks::answer {

bool MaskedInRun(const Ran& ran, std::string_view name) {
  return std::any_of(ran.columns.begin(), ran.columns.end(),
                     [&](const Column& column) { return column.masked && column.name == name; });
}

void HideMaskedFigures(Shaped& shaped, const Ran& ran) {
  AnswerTable& table = shaped.table;
  // Keys and listed columns show masked as they came; a figure is the table's other columns.
  const auto figure = [](const TableColumn& column) {
    return column.role != "key" && column.role != "column";
  };
  std::string hidden;  // the label of the first masked figure
  for (const TableColumn& column : table.columns) {
    if (figure(column) && MaskedInRun(ran, column.name)) {
      hidden = column.label;
      break;
    }
  }
  if (hidden.empty()) return;
  // A change, a share or a total worked out from a hidden figure hides it as well.
  for (size_t index = 0; index < table.columns.size(); ++index) {
    if (!figure(table.columns[index])) continue;
    for (std::vector<nlohmann::json>& row : table.rows) {
      if (index < row.size()) row[index] = nullptr;
    }
    if (index < table.totals.size()) table.totals[index] = nullptr;
  }
  const std::string what =
      shaped.chart && !shaped.chart->title.empty() ? shaped.chart->title : hidden;
  shaped.headline = StrCat(UpperFirst(what),
                           " is masked for your role: its figures are worked out beside "
                           "personal data.");
  shaped.supporting.clear();
  shaped.summary_chips.clear();
  shaped.value.reset();
  if (shaped.chart) shaped.chart = Chart{.type = "table", .title = what, .highlight = -1};
}

}  // namespace ks::answer
