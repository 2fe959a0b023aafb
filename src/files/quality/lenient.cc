#include "files/quality/lenient.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/text.h"
#include "files/core/number_forms.h"
#include "files/core/unicode.h"
#include "files/quality/unicode_classes.h"
#include "files/readers/date.h"
#include "files/readers/number.h"

namespace ks::files::quality {
namespace {

// First readings at or beyond this magnitude are taken for codes, not numbers.
constexpr double kMaxFirstReading = 1e30;
constexpr size_t kBlock = 128;
constexpr size_t kLanes = 16;
constexpr int kMinYear = 1000;
// More different years than this from "%y-%b" means the texts are day-month.
constexpr size_t kMaxYearFirstYears = 4;
constexpr std::string_view kYearFirstFormat = "%y-%b";

// Only a space or a no-break space (which cleaning hidden characters makes a
// space) stands between digit groups, as in the load's own reading. Other
// white space inside a cell parts values: "1720\n1728" lists two years, and
// taking it for one number would type the column as numbers and have the load
// refuse the row.
bool GroupsDigits(char32_t c) { return c == U' ' || c == 0xA0; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t idx = 0; idx < a.size(); ++idx) {
    char x = a[idx];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (x != b[idx]) return false;
  }
  return true;
}

bool IsMonthOnly(std::string_view format) {
  for (std::string_view f : readers::MonthOnlyFormats()) {
    if (f == format) return true;
  }
  return false;
}

// What one distinct text gave.
struct DateReadingOf {
  core::Date d;
  bool ok = false;
  bool dmy = false;
  bool mdy = false;
  bool either = false;
  bool month_only = false;
  bool year_first = false;
};

// The readers take two-digit years 69-99 as 19xx; here 0-69 are 20xx, so the
// one year where the two disagree is moved.
core::Date PivotTwoDigitYear(core::Date d, std::string_view format) {
  if (d.y == 1969 && format.find("%y") != std::string_view::npos) d.y = 2069;
  return d;
}

DateReadingOf ReadDate(std::string_view text) {
  DateReadingOf r;
  for (std::string_view format : readers::DateFormats()) {
    auto d = readers::Strptime(text, format);
    if (!d || d->y < kMinYear) continue;
    r.d = PivotTwoDigitYear(*d, format);
    r.ok = true;
    r.month_only = IsMonthOnly(format);
    r.year_first = format == kYearFirstFormat;
    break;
  }
  const readers::DateReadings both = readers::Readings(text);
  r.dmy = both.day_first.has_value();
  r.mdy = both.month_first.has_value();
  r.either = r.dmy && r.mdy && !(*both.day_first == *both.month_first);
  return r;
}

}  // namespace

std::optional<double> LooseFloat(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  const bool negative = body[0] == '-';
  if (body[0] == '+' || body[0] == '-') body.remove_prefix(1);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  if (EqualsIgnoreCase(body, "inf") || EqualsIgnoreCase(body, "infinity"))
    return negative ? -kInf : kInf;
  if (EqualsIgnoreCase(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (!core::FloatSyntax(body)) return std::nullopt;
  return std::strtod(std::string(text).c_str(), nullptr);
}

std::string NumberClean(std::string_view text) {
  if (!readers::CommasValid(text)) return std::string(text);
  const std::string stripped = readers::StripCurrency(text);
  const std::string_view body = ks::TrimSpace(stripped);
  std::string out;
  out.reserve(body.size());
  for (size_t pos = 0; pos < body.size();) {
    const core::DecodedChar d = core::DecodeUtf8(body, pos);
    if (d.ch != ',' && !GroupsDigits(d.ch)) out.append(body, pos, d.len);
    pos += d.len;
  }
  return out;
}

Floats Numbers(std::span<const std::string_view> cells, const Mask& retry) {
  Floats out{std::vector<double>(cells.size(), 0.0), Mask(cells.size(), false)};
  for (size_t row = 0; row < cells.size(); ++row) {
    std::string clean = NumberClean(cells[row]);
    std::string_view body = clean;
    bool negative = false;
    if (body.size() >= 2 && body.front() == '(' && body.back() == ')') {
      body = body.substr(1, body.size() - 2);
      negative = true;
    }
    const auto value = LooseFloat(body);
    if (!value || !std::isfinite(*value) || std::fabs(*value) >= kMaxFirstReading) continue;
    out.v[row] = negative ? -*value : *value;
    out.ok[row] = true;
  }
  // Second try: the exact reader, once per distinct text, with no size limit.
  absl::flat_hash_map<std::string_view, std::optional<double>> second;
  for (size_t row = 0; row < cells.size(); ++row) {
    if (out.ok[row] || row >= retry.size() || !retry[row]) continue;
    auto [it, inserted] = second.try_emplace(cells[row]);
    if (inserted) {
      if (auto exact = readers::ParseNumber(cells[row])) it->second = readers::Float(*exact);
    }
  }
  if (second.empty()) return out;
  for (size_t row = 0; row < cells.size(); ++row) {
    if (out.ok[row]) continue;
    auto it = second.find(cells[row]);
    if (it == second.end() || !it->second) continue;
    out.v[row] = *it->second;
    out.ok[row] = true;
  }
  return out;
}

DateColumn Dates(std::span<const std::string_view> cells, const Mask& retry) {
  return Dates(cells, retry, DistinctOf(cells));
}

DateColumn Dates(std::span<const std::string_view> cells, const Mask& retry,
                 const DistinctCells& distinct) {
  const size_t n = cells.size();
  DateColumn out;
  out.dates = {std::vector<core::Date>(n), Mask(n, false)};
  out.order.day_first_mask.assign(n, false);
  out.order.month_first_mask.assign(n, false);
  out.order.either_mask.assign(n, false);
  std::vector<DateReadingOf> readings;
  readings.reserve(distinct.texts.size());
  for (std::string_view text : distinct.texts) readings.push_back(ReadDate(text));
  size_t flagged = 0;
  size_t flagged_read = 0;
  for (size_t row = 0; row < n; ++row) {
    const DateReadingOf& r = readings[distinct.of_row[row]];
    out.dates.v[row] = r.d;
    out.dates.ok[row] = r.ok;
    if (row < retry.size() && retry[row]) {
      ++flagged;
      flagged_read += r.ok ? 1 : 0;
    }
    if (r.dmy && !r.mdy) {
      out.order.day_first_mask[row] = true;
      ++out.order.day_first_only;
    }
    if (r.mdy && !r.dmy) {
      out.order.month_first_mask[row] = true;
      ++out.order.month_first_only;
    }
    if (r.either) {
      out.order.either_mask[row] = true;
      ++out.order.either;
    }
    if (r.month_only) ++out.order.month_only;
  }
  if (flagged_read < flagged && 2 * flagged_read >= flagged) {
    // Second try: the exact reader, once per distinct text of a flagged row.
    std::vector<std::optional<std::optional<core::Date>>> second(distinct.texts.size());
    for (size_t row = 0; row < n; ++row) {
      if (out.dates.ok[row] || row >= retry.size() || !retry[row]) continue;
      auto& reread = second[distinct.of_row[row]];
      if (reread) continue;
      reread.emplace();
      if (auto r = readers::ParseDate(cells[row], "")) {
        *reread = PivotTwoDigitYear(r->date, r->format);
      }
    }
    for (size_t row = 0; row < n; ++row) {
      if (out.dates.ok[row]) continue;
      const auto& reread = second[distinct.of_row[row]];
      if (!reread || !*reread) continue;
      out.dates.v[row] = **reread;
      out.dates.ok[row] = true;
    }
  }
  absl::flat_hash_set<int> year_first_years;
  for (const DateReadingOf& r : readings) {
    if (r.ok && r.year_first) year_first_years.insert(r.d.y);
  }
  if (year_first_years.size() > kMaxYearFirstYears) {
    for (size_t row = 0; row < n; ++row) {
      const DateReadingOf& r = readings[distinct.of_row[row]];
      if (!r.ok || !r.year_first) continue;
      out.dates.ok[row] = false;
      if (r.month_only) --out.order.month_only;
    }
  }
  return out;
}

double PairwiseSum(std::span<const double> values) {
  const size_t blocks = values.size() / kBlock;
  if (blocks > 1) {
    const size_t split = (blocks / 2) * kBlock;
    return PairwiseSum(values.first(split)) + PairwiseSum(values.subspan(split));
  }
  double lanes[kLanes];
  for (double& lane : lanes) lane = -0.0;
  for (size_t idx = 0; idx < kBlock; ++idx) lanes[idx % kLanes] += values[idx];
  for (size_t width = kLanes / 2; width >= 1; width /= 2) {
    for (size_t idx = 0; idx < width; ++idx) lanes[idx] += lanes[idx + width];
  }
  return lanes[0];
}

double FloatSum(std::span<const double> values, const Mask* flags) {
  std::vector<double> masked;
  if (flags != nullptr) {
    masked.assign(values.begin(), values.end());
    for (size_t idx = 0; idx < masked.size(); ++idx) {
      if (idx >= flags->size() || !(*flags)[idx]) masked[idx] = 0.0;
    }
    values = masked;
  }
  const size_t head = values.size() % kBlock;
  double running = -0.0;
  for (size_t idx = 0; idx < head; ++idx) running += values[idx];
  const double blocks = values.size() > head ? PairwiseSum(values.subspan(head)) : 0.0;
  return blocks + running;
}

std::optional<double> FloatMean(std::span<const double> values, const Mask* flags) {
  size_t counted = values.size();
  if (flags != nullptr) {
    counted = 0;
    for (size_t idx = 0; idx < values.size() && idx < flags->size(); ++idx)
      counted += (*flags)[idx] ? 1 : 0;
  }
  if (counted == 0) return std::nullopt;
  return FloatSum(values, flags) / static_cast<double>(counted);
}

}  // namespace ks::files::quality
