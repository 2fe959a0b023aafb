#include "answer/reader_text.h"

#include <algorithm>

namespace ks::answer::testing {

std::vector<std::string> MeasureTexts(const Choices& choices) {
  std::vector<std::string> out;
  for (const Measure& measure : choices.measures) {
    out.push_back(measure.measure_id != 0 ? "#" + std::to_string(measure.measure_id)
                                          : measure.agg + "(" + measure.column + ")");
  }
  return out;
}

std::vector<std::string> GroupingTexts(const Choices& choices) {
  std::vector<std::string> out;
  for (const Grouping& grouping : choices.groupings) {
    out.push_back(grouping.grain.empty() ? grouping.column
                                         : grouping.column + ":" + grouping.grain);
  }
  return out;
}

std::vector<std::string> FilterTexts(const Choices& choices) {
  std::vector<std::string> out;
  for (const Filter& filter : choices.filters) {
    std::string values;
    for (const nlohmann::json& value : filter.values) {
      if (!values.empty()) values += "|";
      values += value.is_string() ? value.get<std::string>() : value.dump();
    }
    out.push_back(filter.column + " " + filter.op + " " + values);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string TopText(const Choices& choices) {
  if (!choices.top) return "";
  return std::to_string(choices.top->n) + (choices.top->asc ? " asc" : "");
}

std::string PeriodText(const std::optional<Period>& period) {
  return period ? period->start + ".." + period->end : "";
}

}  // namespace ks::answer::testing
