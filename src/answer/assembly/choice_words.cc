#include "answer/assembly/choice_words.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <cmath>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// A value as a filter shows it: numbers with at most four decimals, trailing zeros dropped.
std::string ValueWords(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number()) {
    std::string text = absl::StrFormat("%.4f", value.get<double>());
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text == "-0" ? "0" : text;
  }
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  if (value.is_null()) return "<nil>";
  return value.dump();
}

std::vector<std::string> ValuesWords(const std::vector<nlohmann::json>& values) {
  std::vector<std::string> out;
  for (const nlohmann::json& value : values) out.push_back(ValueWords(value));
  return out;
}

std::string PeriodWords(const Period& period) {
  return absl::StripAsciiWhitespace(ToAbsl(period.label)).empty() ? period.phrase : period.label;
}

void Mark(Origin& from, std::string_view origin) {
  if (from.empty() || origin == "verified") from = std::string(origin);
}

}  // namespace

std::string JoinOr(const std::vector<std::string>& items, std::string_view word) {
  if (items.empty()) return "";
  if (items.size() == 1) return items[0];
  std::vector<std::string> head(items.begin(), items.end() - 1);
  return absl::StrJoin(head, ", ") + " " + std::string(word) + " " + items.back();
}

std::string FilterText(const VTable* table, const Filter& filter) {
  std::string column = ChatOf(table, filter.column);
  std::vector<std::string> values = ValuesWords(filter.values);
  if (filter.op == "in") return column + " is " + JoinOr(values, "or");
  if (filter.op == "not_in") return column + " is not " + JoinOr(values, "or");
  if (filter.op == "between") {
    values.resize(std::max<size_t>(values.size(), 2));
    return absl::StrFormat("%s is between %s and %s", column, values[0], values[1]);
  }
  if (filter.op == "is_null") return column + " is empty";
  if (filter.op == "not_null") return column + " is not empty";
  std::string op(OperatorLabel(filter.op).value_or(""));
  return column + " " + op + " " + absl::StrJoin(values, ", ");
}

std::string SpanText(const Period& period, const RegionFacts& region) {
  if (std::optional<DayRange> days = PeriodDates(period)) {
    return DayLabel(days->start, region) + " to " + DayLabel(days->end - 1, region);
  }
  if (!period.start.empty() && period.end.empty()) return "from " + period.start;
  if (period.start.empty() && !period.end.empty()) return "before " + period.end;
  return "all dates";
}

std::string DescribeChoices(const Choices& choices, const Vocab& vocab) {
  const VTable* table = vocab.Table(choices.table);
  std::string text;
  if (choices.output == "list") {
    std::vector<std::string> columns;
    for (const std::string& column : choices.columns) columns.push_back(ChatOf(table, column));
    text = "List " + JoinOr(columns, "and");
  } else {
    std::vector<std::string> names;
    for (const Measure& measure : choices.measures) {
      if (!measure.name.empty()) {
        names.push_back(measure.name);
      } else if (!measure.column.empty()) {
        names.push_back(UpperFirst(ChatOf(table, measure.column)));
      } else if (const StoreMeasure* stored = vocab.Measure(measure.measure_id)) {
        names.push_back(stored->name);
      }
    }
    text = JoinOr(names, "and");
  }
  for (const Grouping& grouping : choices.groupings) {
    if (grouping.grain == "fy") {
      text += " by financial year";
    } else if (grouping.grain == "quarter") {
      text += " by quarter (financial year)";
    } else if (!grouping.grain.empty()) {
      text += " by " + grouping.grain;
    } else {
      text += " by " + Lower(ChatOf(table, grouping.column));
    }
  }
  if (choices.period) text += ", " + PeriodWords(*choices.period);
  if (choices.compare) text += " vs " + PeriodWords(*choices.compare);
  for (const Filter& filter : choices.filters) text += ", " + FilterText(table, filter);
  std::string trimmed(absl::StripAsciiWhitespace(ToAbsl(text)));
  return trimmed.empty() ? "Question" : UpperFirst(trimmed);
}

void MarkFrom(Choices& choices, std::string_view origin) {
  Mark(choices.table_from, origin);
  Mark(choices.output_from, origin);
  if (!choices.date_column.empty()) Mark(choices.date_column_from, origin);
  for (Measure& measure : choices.measures) Mark(measure.from, origin);
  for (Grouping& grouping : choices.groupings) Mark(grouping.from, origin);
  for (Filter& filter : choices.filters) Mark(filter.from, origin);
  for (Filter& filter : choices.share_of) Mark(filter.from, origin);
  if (choices.period) Mark(choices.period->from, origin);
  if (choices.compare) Mark(choices.compare->from, origin);
  if (choices.top) Mark(choices.top->from, origin);
  if (choices.sort) Mark(choices.sort->from, origin);
}

std::vector<const VColumn*> Dimensions(const VTable& table) {
  struct Scored {
    const VColumn* column;
    int score;
  };
  static constexpr std::string_view kWords[] = {
      "region", "segment", "category", "branch", "channel", "product", "customer",
      "city",   "state",   "type",     "status", "country", "currency"};
  std::vector<Scored> scored;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || column.personal || column.hidden || column.role == "id" ||
        column.role == "measure") {
      continue;
    }
    int score = column.role == "grouping" ? (column.is_main ? 100 : 90) : 0;
    int samples = static_cast<int>(column.samples.size());
    if (samples >= 2 && samples <= 30) score = score - samples + 40;
    std::string lower = Lower(column.name);
    for (size_t i = 0; i < std::size(kWords); ++i) {
      if (Contains(lower, kWords[i])) {
        score += 30 - static_cast<int>(i);
        break;
      }
    }
    if (lower.ends_with("_id") || lower.ends_with("_code") || lower.ends_with("_no") ||
        ContainsAny(lower, {"gstin", "sku", "hsn"})) {
      score -= 60;
    }
    if (score > 0) scored.push_back({&column, score});
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  std::vector<const VColumn*> out;
  for (const Scored& s : scored) out.push_back(s.column);
  return out;
}

}  // namespace ks::answer
