/*
 * Picks a chart for a query result and answers small questions about values, candidates and type
 * names. ChooseChart sorts the columns into one label and a set of value columns with AllNumeric
 * and IsIdentifier, then lets the period, average and share tests pick the chart type. Closest
 * scores candidates against the typed text, and EffectivelyEmpty judges a single row through
 * IsZero. Nothing is kept between calls apart from constant compiled patterns.
 */
#include "live/answerkit/kit.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/strip.h>
#include <re2/re2.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "base/strings.h"

namespace ks::live::answerkit {
namespace {

constexpr size_t kFewestRows = 2;
constexpr size_t kMostRows = 60;
constexpr size_t kFewestColumns = 2;
constexpr size_t kMostColumns = 6;
constexpr size_t kMostPieRows = 8;
constexpr int kMostResembling = 6;

// A text that reads whole as a floating-point number (decimal or hexadecimal, exponent, inf,
// infinity, nan), after trimming.
bool ReadsAsNumber(const std::string& text, double* out) {
  const std::string trimmed(absl::StripAsciiWhitespace(text));
  if (trimmed.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(trimmed.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12 rows" ends early and is refused.
  // Without the trimming, trailing spaces would be refused too.
  if (end != trimmed.c_str() + trimmed.size()) return false;
  // Text such as "1e999" overflows to infinity with ERANGE and is refused, while a value that
  // underflows to zero is kept. The errno reset above is needed because strtod does not clear it.
  if (errno == ERANGE && value != 0) return false;
  *out = value;
  return true;
}

std::optional<double> Number(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  double read = 0;
  if (value.is_string() && ReadsAsNumber(value.get<std::string>(), &read)) return read;
  return std::nullopt;
}

// Null and missing cells do not count against the column, so a column of nothing but nulls also
// passes.
bool AllNumeric(const std::vector<std::vector<nlohmann::json>>& rows, size_t column) {
  return std::all_of(rows.begin(), rows.end(), [&](const auto& row) {
    return column >= row.size() || row[column].is_null() || Number(row[column]).has_value();
  });
}

bool IsIdentifier(std::string_view name) {
  static const RE2 kIdentifier("(?i)^(id|code|number|.*id|.*_code|.*_no)$");
  const std::string trimmed(absl::StripAsciiWhitespace(ToAbsl(name)));
  return RE2::FullMatch(trimmed, kIdentifier);
}

bool IsAverage(std::string_view name) {
  static const RE2 kAverage("(?i)(avg|average|mean)");
  return RE2::PartialMatch(std::string(name), kAverage);
}

// Either the name or the values are enough. "order_date" matches by name; otherwise each cell must
// be a string such as "2024", "2024-03" or "2024-03-01", and one null or JSON number fails the
// test.
bool LooksLikePeriod(const std::vector<std::vector<nlohmann::json>>& rows, size_t column,
                     std::string_view name) {
  static const RE2 kPeriodName("(?i)(year|month|quarter|week|day|date|period|yr|mon|qtr|time)");
  static const RE2 kPeriodValue(R"(\d{4}(-\d{2}(-\d{2})?)?)");
  if (RE2::PartialMatch(std::string(name), kPeriodName)) return true;
  return std::all_of(rows.begin(), rows.end(), [&](const auto& row) {
    return column < row.size() && row[column].is_string() &&
           RE2::FullMatch(std::string(absl::StripAsciiWhitespace(
                              row[column].template get_ref<const std::string&>())),
                          kPeriodValue);
  });
}

bool SharesOfAWhole(const std::vector<std::vector<nlohmann::json>>& rows, size_t column) {
  bool above_zero = false;
  for (const auto& row : rows) {
    if (column >= row.size() || row[column].is_null()) continue;
    const std::optional<double> number = Number(row[column]);
    if (!number || *number < 0) return false;
    above_zero = above_zero || *number > 0;
  }
  return above_zero;
}

bool IsZero(const nlohmann::json& value) {
  if (value.is_null()) return true;
  if (value.is_number()) return value.get<double>() == 0;
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    return text.empty() || text == "0" || text == "0.00";
  }
  return false;
}

}  // namespace

nlohmann::ordered_json ToJson(const Chart& chart) {
  return {{"type", chart.type},
          {"label", chart.label},
          {"values", chart.values},
          {"titles", chart.titles}};
}

std::optional<Chart> ChooseChart(const std::vector<Column>& columns,
                                 const std::vector<std::vector<nlohmann::json>>& rows) {
  if (rows.size() < kFewestRows || rows.size() > kMostRows || columns.size() < kFewestColumns ||
      columns.size() > kMostColumns) {
    return std::nullopt;
  }
  int label = -1;
  std::vector<int> values;
  for (size_t index = 0; index < columns.size(); ++index) {
    if (columns[index].masked) return std::nullopt;
    if (AllNumeric(rows, index) && !IsIdentifier(columns[index].name)) {
      values.push_back(static_cast<int>(index));
    } else if (label < 0) {
      // The first column that is not a value becomes the label, and later ones are left out of the
      // chart. A numeric id column can therefore serve as the label.
      label = static_cast<int>(index);
    }
  }
  // When all columns are values, the first may be the axis: year and revenue start as values {0,
  // 1} and end as label 0 with values {1}.
  if (label < 0 && values.size() >= 2 &&
      LooksLikePeriod(rows, values[0], columns[values[0]].name)) {
    label = values[0];
    values.erase(values.begin());
  }
  if (label < 0 || values.empty()) return std::nullopt;
  Chart chart{.type = "bar", .label = label, .values = values};
  for (int value : values) chart.titles.push_back(columns[value].name);
  // A period label wins over a pie. With region and positive sales, 5 rows give "pie" and 12 rows
  // give "bar"; naming the value column avg_sales gives "bar" for both.
  if (LooksLikePeriod(rows, label, columns[label].name)) {
    chart.type = "line";
  } else if (values.size() == 1 && rows.size() <= kMostPieRows && SharesOfAWhole(rows, values[0]) &&
             !IsAverage(columns[values[0]].name)) {
    chart.type = "pie";
  }
  return chart;
}

std::vector<std::string> Closest(std::string_view typed, const std::vector<std::string>& candidates,
                                 int n) {
  const std::string wanted = absl::AsciiStrToLower(ToAbsl(typed));
  // A view into wanted, which must outlive it. Stripping "%" and spaces lets a LIKE pattern such
  // as "%nort%" compare as "nort".
  std::string_view trimmed = wanted;
  while (!trimmed.empty() && (trimmed.front() == '%' || trimmed.front() == ' ')) {
    trimmed.remove_prefix(1);
  }
  while (!trimmed.empty() && (trimmed.back() == '%' || trimmed.back() == ' ')) {
    trimmed.remove_suffix(1);
  }
  struct Scored {
    size_t rank;
    int score;
  };
  std::vector<Scored> resembling;
  for (size_t rank = 0; rank < candidates.size(); ++rank) {
    const std::string candidate = absl::AsciiStrToLower(candidates[rank]);
    size_t prefix = 0;
    while (prefix < trimmed.size() && prefix < candidate.size() &&
           trimmed[prefix] == candidate[prefix]) {
      ++prefix;
    }
    // "nort" against "North" scores 12 for the prefix, 4 for its letters and 20 for containment,
    // 36 in all; "South" gets 2, for "o" and "t".
    int score = static_cast<int>(3 * prefix);
    for (char c : trimmed) score += candidate.find(c) != std::string::npos ? 1 : 0;
    if (!trimmed.empty() && (absl::StrContains(candidate, ToAbsl(trimmed)) ||
                             absl::StrContains(ToAbsl(trimmed), candidate))) {
      score += 20;
    }
    if (score > 0) resembling.push_back({rank, score});
  }
  std::stable_sort(resembling.begin(), resembling.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  const size_t want = n > 0 ? static_cast<size_t>(n) : 0;
  std::vector<std::string> result;
  std::vector<bool> taken(candidates.size());
  for (const Scored& scored : resembling) {
    // With n = 10 and eight candidates that resemble, the best six come first; the other two
    // follow in list order from the loop below.
    if (result.size() >= std::min<size_t>(want, kMostResembling)) break;
    result.push_back(candidates[scored.rank]);
    taken[scored.rank] = true;
  }
  for (size_t rank = 0; rank < candidates.size() && result.size() < want; ++rank) {
    if (!taken[rank]) result.push_back(candidates[rank]);
  }
  return result;
}

bool EffectivelyEmpty(const std::vector<std::vector<nlohmann::json>>& rows) {
  if (rows.empty()) return true;
  if (rows.size() > 1) return false;
  // An aggregate over no rows still returns one row, such as a null SUM or a COUNT of 0, so a
  // single row has to be inspected.
  return std::all_of(rows[0].begin(), rows[0].end(), IsZero);
}

bool IsText(std::string_view db_type) {
  const std::string lower = absl::AsciiStrToLower(ToAbsl(db_type));
  for (std::string_view part : {"char", "text", "string", "varchar2", "nvarchar"}) {
    if (absl::StrContains(lower, ToAbsl(part))) return true;
  }
  return false;
}

std::string CostCheckProbe(std::string_view engine) {
  // Oracle long required a FROM clause, and dual is its one-row table.
  return engine == "oracle" ? "SELECT 1 FROM dual" : "SELECT 1";
}

}  // namespace ks::live::answerkit
