/*
 * Sums each numeric column, then tests every positive number in it against the sum less that
 * number. A column is tried in integer millionths first and goes to exact decimals when that path
 * declines. Columns are read on threads, but their results are merged, filtered and sorted on the
 * calling thread in the given column order. The two public searches share this work and split
 * tables by row count. TotalRowLabels must get the same rows as the search did, because a TotalRow
 * points into them by index.
 */
#include "files/load/total_rows.h"

#include <absl/strings/str_cat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <future>
#include <limits>
#include <map>

#include "files/core/unicode.h"
#include "files/load/exact_decimal.h"
#include "files/readers/number.h"

namespace ks::files::load {
namespace {

namespace core = ks::files::core;
namespace readers = ks::files::readers;

constexpr size_t kMinRows = 20;
// A shorter table is searched too, more strictly: over a few small numbers one column alone
// matches by chance.
constexpr size_t kMinShortRows = 5;
constexpr int64_t kMicrosPerUnit = 1'000'000;
constexpr int64_t kQualifyingMicros =
    100 * kMicrosPerUnit;  // a column must add up to more than 100
// Twelve integer digits and six decimals keep one reading below 10^18, which fits int64_t. Ten
// such cells can still overflow the sum, so the addition is checked.
constexpr int kMaxIntegerDigits = 12;
constexpr int kMaxDecimals = 6;
constexpr uint64_t kToleranceFactor = 1000;  // |t - r| <= r / 1000
constexpr size_t kColumnsAtOnce = 8;

// The reading of a cell for the exact path: trimmed, valid commas, currency
// and commas removed, parentheses negating, then the strict decimal reading.
std::optional<ExactDecimal> TotalNumber(std::string_view cell) {
  std::string_view trimmed = core::TrimSpace(cell);
  // Grouping has to be checked before the commas are erased, as nothing of it is left afterwards.
  if (!readers::CommasValid(trimmed)) return std::nullopt;
  std::string text(core::TrimSpace(readers::StripCurrency(trimmed)));
  std::erase(text, ',');
  if (text.empty()) return std::nullopt;
  bool negate = false;
  // "(250)" loses its parentheses, is read as 250 and is negated at the end.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
    negate = true;
  }
  std::optional<readers::Decimal> d = readers::ReadDecimal(text);
  if (!d) return std::nullopt;
  ExactDecimal e = FromDecimal(*d);
  return negate ? Negate(e) : e;
}

// What one path found in one column.
struct ColumnResult {
  ExactDecimal sum;
  std::vector<size_t> candidates;  // ascending
};

using CellAt = std::function<std::string_view(size_t)>;

// Takes two passes, since no row can be tested before the whole sum is known. Cells that are not
// numbers neither add to the sum nor become candidates. A column without numbers, or with a sum of
// 100 or less, gives nullopt.
std::optional<ColumnResult> ExactColumn(size_t n, const CellAt& cell) {
  std::vector<std::optional<ExactDecimal>> numbers(n);
  ExactDecimal sum;
  bool any = false;
  for (size_t i = 0; i < n; i++) {
    numbers[i] = TotalNumber(cell(i));
    if (!numbers[i]) continue;
    sum = Add(sum, *numbers[i]);
    any = true;
  }
  if (!any || Compare(sum, ExactDecimal{100, 0}) <= 0) return std::nullopt;
  ColumnResult result{sum, {}};
  for (size_t i = 0; i < n; i++) {
    if (!numbers[i] || numbers[i]->coefficient <= 0) continue;
    ExactDecimal t = *numbers[i];
    // In a column adding up to 1000, a cell of 500 leaves 500 and matches. A cell of 400 leaves
    // 600, and the gap of 200 is far above the 0.6 allowed.
    ExactDecimal rest = Add(sum, Negate(t));
    if (rest.coefficient <= 0) continue;
    ExactDecimal diff = Add(t, Negate(rest));
    // Brings both to one exponent, without which their coefficients could not be compared.
    // Multiplying the gap instead of dividing the rest keeps the test exact.
    Align(diff, rest);
    if (abs(diff.coefficient) * kToleranceFactor <= rest.coefficient)
      result.candidates.push_back(i);
  }
  return result;
}

// nullopt: the fast path declines, and the exact path decides.
std::optional<std::optional<ColumnResult>> FastColumn(size_t n, const CellAt& cell) {
  std::vector<std::optional<int64_t>> micros(n);
  int64_t sum = 0;
  bool any = false;
  for (size_t i = 0; i < n; i++) {
    micros[i] = FastMicros(cell(i));
    if (!micros[i]) {
      // A cell that only the exact reading understands makes the whole column decline; skipping it
      // would leave its amount out of the sum. Blanks and words are skipped on both paths.
      if (TotalNumber(cell(i))) return std::nullopt;
      continue;
    }
    if (__builtin_add_overflow(sum, *micros[i], &sum)) return std::nullopt;
    any = true;
  }
  // This is the outer nullopt, so a column that does not qualify is also passed to ExactColumn,
  // which settles it.
  if (!any || sum <= kQualifyingMicros) return std::nullopt;
  ColumnResult result{ExactDecimal{sum, -kMaxDecimals}, {}};
  for (size_t i = 0; i < n; i++) {
    if (!micros[i] || *micros[i] <= 0) continue;
    int64_t b = *micros[i];
    // Cannot overflow: `sum` is above the qualifying amount and `b` is positive.
    int64_t rest = sum - b;
    if (rest <= 0) continue;
    uint64_t diff = b > rest ? static_cast<uint64_t>(b - rest) : static_cast<uint64_t>(rest - b);
    uint64_t product;
    // A product too big for 64 bits is larger than any `rest`, so the row is no match.
    if (__builtin_mul_overflow(diff, kToleranceFactor, &product)) continue;
    if (product <= static_cast<uint64_t>(rest)) result.candidates.push_back(i);
  }
  return std::optional<ColumnResult>(std::move(result));
}

}  // namespace

std::optional<double> TotalRowNumber(std::string_view cell) {
  std::optional<ExactDecimal> number = TotalNumber(cell);
  if (!number) return std::nullopt;
  return ToDouble(*number);
}

std::optional<int64_t> FastMicros(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  bool comma = false, sign_seen = false, negative = false, point = false;
  int integer_digits = 0, decimals = 0;
  int64_t value = 0;
  for (char c : text) {
    if (c == '$') continue;
    if (c == ',') {
      comma = true;
      continue;
    }
    if (c == '+' || c == '-') {
      // A sign counts only once and before any digit or point: "-5" is read, "5-" is not.
      if (sign_seen || point || integer_digits > 0) return std::nullopt;
      sign_seen = true;
      negative = c == '-';
      continue;
    }
    if (c == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    // A thirteenth integer digit or a seventh decimal declines the cell instead of rounding it,
    // leaving it to the exact reading.
    if (point ? decimals >= kMaxDecimals : integer_digits >= kMaxIntegerDigits) return std::nullopt;
    (point ? decimals : integer_digits)++;
    value = value * 10 + (c - '0');
  }
  if (integer_digits + decimals == 0) return std::nullopt;
  if (comma && !readers::CommasValid(text)) return std::nullopt;
  // Scales to millionths: "12.5" is held as 125 with one decimal, and five more tens make
  // 12500000.
  for (int i = decimals; i < kMaxDecimals; i++) value *= 10;
  return negative ? -value : value;
}

nlohmann::ordered_json TotalRow::ToJson() const {
  return {{"row_index", row_index},
          {"columns", columns},
          {"column_count", static_cast<int64_t>(columns.size())},
          {"value", value},
          {"others_sum", others_sum},
          {"row", row}};
}

namespace {

// The rows of `rows` that equal the rest of a numeric column, whatever the number of rows. A
// row matching in one column alone counts as FindTotalRows says, or, for a short table, only in
// the column of the largest sum of two or more that qualify.
std::vector<TotalRow> FindAmongRows(const core::Rows& rows,
                                    const std::vector<std::string>& numeric_columns,
                                    bool short_table) {
  std::vector<TotalRow> found;
  const size_t n = rows.Len();

  std::map<std::string, ExactDecimal> sums;            // of the qualifying columns
  std::vector<std::string> qualifying;                 // in the given order, each once
  std::vector<size_t> candidate_order;                 // rows in the order first found
  std::map<size_t, std::vector<std::string>> matched;  // row to its columns
  // Columns are examined on a few threads at a time; the name index is built first.
  std::vector<int> cols;
  // Looked up before any thread starts, because the first lookup may build the name index and the
  // threads share `rows`.
  for (const std::string& name : numeric_columns) cols.push_back(rows.Col(name));
  std::vector<std::optional<ColumnResult>> results(cols.size());
  for (size_t first = 0; first < cols.size(); first += kColumnsAtOnce) {
    std::vector<std::future<void>> running;
    for (size_t c = first; c < std::min(cols.size(), first + kColumnsAtOnce); c++) {
      // Each task writes only its own slot of `results`, which already has its full size, so no
      // lock is needed. `c` is captured by value because the loop goes on changing it.
      running.push_back(std::async(std::launch::async, [&rows, &results, col = cols[c], c, n] {
        CellAt cell = [&rows, col](size_t i) {
          return col < 0 ? std::string_view() : rows.data[i][col];
        };
        std::optional<std::optional<ColumnResult>> fast = FastColumn(n, cell);
        results[c] = fast ? *fast : ExactColumn(n, cell);
      }));
    }
    // Waits for the whole batch, which limits the threads to kColumnsAtOnce, and passes on an
    // exception thrown in a task.
    for (std::future<void>& f : running) f.get();
  }
  // Merging in the given order makes the outcome independent of which thread finished first.
  for (size_t c = 0; c < numeric_columns.size(); c++) {
    const std::string& name = numeric_columns[c];
    std::optional<ColumnResult>& result = results[c];
    if (!result) continue;
    if (!sums.contains(name)) qualifying.push_back(name);
    sums[name] = result->sum;
    for (size_t i : result->candidates) {
      auto [it, inserted] = matched.try_emplace(i);
      if (inserted) candidate_order.push_back(i);
      it->second.push_back(name);
    }
  }
  if (qualifying.empty() || (short_table && qualifying.size() < 2)) return found;

  std::string largest = qualifying.front();
  for (const std::string& name : qualifying) {
    // The strict comparison lets the earlier column win a tie.
    if (Compare(sums[name], sums[largest]) > 0) largest = name;
  }
  for (size_t i : candidate_order) {
    const std::vector<std::string>& columns = matched[i];
    // With three or more columns given, a row matching only in Qty (sum 300) is dropped when Sales
    // adds up to 10000; one matching only in Sales stays. Matches in two or more columns are kept
    // whatever the sums.
    if (columns.size() == 1 && (short_table || numeric_columns.size() >= 3) &&
        columns[0] != largest) {
      continue;
    }
    TotalRow record;
    record.row_index = static_cast<int64_t>(i);
    record.columns = columns;
    ExactDecimal value = TotalNumber(rows.Get(i, columns[0])).value_or(ExactDecimal{});
    record.value = ToDouble(value);
    // The column's sum includes this row, so its own value is taken off: 1000 less 500 leaves 500.
    record.others_sum = ToDouble(Add(sums[columns[0]], Negate(value)));
    record.row = rows.Map(i);
    found.push_back(std::move(record));
  }
  // Stable, so rows with equally many columns keep the order in which they were found.
  std::stable_sort(found.begin(), found.end(), [](const TotalRow& a, const TotalRow& b) {
    return a.columns.size() > b.columns.size();
  });
  return found;
}

}  // namespace

std::vector<TotalRow> FindTotalRows(const core::Rows& rows,
                                    const std::vector<std::string>& numeric_columns) {
  if (rows.Len() < kMinRows || numeric_columns.empty()) return {};
  return FindAmongRows(rows, numeric_columns, /*short_table=*/false);
}

std::vector<TotalRow> FindShortTableTotalRows(const core::Rows& rows,
                                              const std::vector<std::string>& numeric_columns) {
  if (rows.Len() < kMinShortRows || rows.Len() >= kMinRows || numeric_columns.size() < 2) {
    return {};
  }
  return FindAmongRows(rows, numeric_columns, /*short_table=*/true);
}

std::map<std::string, std::vector<std::string>> TotalRowLabels(
    const core::Rows& rows, const std::vector<TotalRow>& totals,
    const std::vector<std::string>& text_columns) {
  std::map<std::string, std::vector<std::string>> labels;
  for (const TotalRow& total : totals) {
    const auto at = static_cast<size_t>(total.row_index);
    if (total.row_index < 0 || at >= rows.Len()) continue;
    for (const std::string& name : text_columns) {
      const int col = rows.Col(name);
      if (col < 0) continue;
      const std::string_view cell = core::TrimSpace(rows.data[at][col]);
      if (cell.empty()) continue;
      bool alone = true;
      // Compares trimmed cells and stops at the first repeat. If "Total" stands on two rows,
      // neither can use this column and the next text column is tried.
      for (size_t i = 0; i < rows.Len() && alone; i++) {
        alone = i == at || core::TrimSpace(rows.data[i][col]) != cell;
      }
      if (alone) {
        labels[name].emplace_back(cell);
        // One label per total row is enough; several total rows may still add labels under the
        // same column.
        break;
      }
    }
  }
  return labels;
}

}  // namespace ks::files::load
