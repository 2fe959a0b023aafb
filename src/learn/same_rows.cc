/*
 * Reduces query results to text keys that can be sorted, compared and hashed. CellKey turns a cell
 * into a typed key, RowKey sorts and joins the keys of a row, and the row keys are sorted in turn.
 * SameRows compares those lists directly, while ResultFingerprint and RowDigest hash them through
 * DigestOf, so both give the same digest for the same rows. Fingerprints may be stored and
 * compared later, so changing a key's form makes older ones stop matching.
 */
#include "learn/same_rows.h"

#include <absl/strings/str_format.h>
#include <absl/time/civil_time.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "answer/units.h"
#include "base/text.h"
#include "logging/text_util.h"
#include "store/random.h"

namespace ks::learn {
namespace {

// Marks where one cell ends: without it the cells "a" and "b" would join to "t:at:b", which is
// also the key of the single cell "at:b".
constexpr char kUnitSeparator = '\x1f';

std::string NumberKey(double value) {
  if (std::isnan(value)) return "n:NaN";
  if (std::isinf(value)) return value > 0 ? "n:+Inf" : "n:-Inf";
  double rounded = std::round(value * 100) / 100;  // std::round takes halves away from zero
  // -0.004 rounds to minus zero, which would print as "-0.00" and differ from a plain 0.
  if (rounded == 0) rounded = 0;                   // minus zero is written as zero
  return absl::StrFormat("n:%.2f", rounded);
}

// The ten characters of a valid day YYYY-MM-DD at the start of `text`, when the text is just
// that day or the day is followed by "T" or a space (a date-time written as text).
std::optional<std::string_view> LeadingDay(std::string_view text) {
  if (text.size() < 10 || (text.size() > 10 && text[10] != 'T' && text[10] != ' ')) {
    return std::nullopt;
  }
  const std::string_view day = text.substr(0, 10);
  for (size_t pos = 0; pos < day.size(); ++pos) {
    const bool dash = pos == 4 || pos == 7;
    if (dash ? day[pos] != '-' : (day[pos] < '0' || day[pos] > '9')) return std::nullopt;
  }
  const auto number = [&](size_t from, size_t count) {
    int value = 0;
    for (size_t pos = from; pos < from + count; ++pos) value = value * 10 + (day[pos] - '0');
    return value;
  };
  const int year = number(0, 4);
  const int month = number(5, 2);
  const int day_of_month = number(8, 2);
  const absl::CivilDay civil(year, month, day_of_month);
  if (civil.year() != year || civil.month() != month || civil.day() != day_of_month) {
    return std::nullopt;  // normalised away: 2024-02-30 is no day
  }
  return day;
}

// The number test comes first, so a number delivered as text gets the same key as a numeric cell.
// A day drops its time: "2024-03-31T08:00" and "2024-03-31 17:30" both give "d:2024-03-31".
std::string TextKey(std::string_view raw) {
  const std::string_view text = TrimSpace(raw);
  if (const std::optional<double> number = answer::ToFloat(answer::Cell{std::string(text)})) {
    return NumberKey(*number);
  }
  if (const std::optional<std::string_view> day = LeadingDay(text)) return "d:" + std::string(*day);
  return "t:" + logging::internal::Lower(text);
}

std::string RowKey(const plugin::Row& row) {
  std::vector<std::string> cells;
  cells.reserve(row.size());
  for (const nlohmann::json& cell : row) cells.push_back(CellKey(cell));
  std::sort(cells.begin(), cells.end());
  std::string key;
  for (size_t idx = 0; idx < cells.size(); ++idx) {
    if (idx > 0) key.push_back(kUnitSeparator);
    key += cells[idx];
  }
  return key;
}

// Sorts its own copy, since RowDigest passes keys in the order the rows were read. Repeated rows
// stay in and change the digest.
std::string DigestOf(std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  std::string joined;
  for (const std::string& key : keys) joined.append(key).push_back('\0');
  return store::Sha256Hex(joined).substr(0, 16);
}

}  // namespace

std::string CellKey(const nlohmann::json& cell) {
  switch (cell.type()) {
    case nlohmann::json::value_t::null:
      return "∅";
    case nlohmann::json::value_t::boolean:
      // true gets the key of the number 1, "n:1.00", so a flag matches whether a database returns
      // it as a boolean or a number.
      return NumberKey(cell.get<bool>() ? 1 : 0);
    case nlohmann::json::value_t::number_integer:
      return NumberKey(static_cast<double>(cell.get<int64_t>()));
    case nlohmann::json::value_t::number_unsigned:
      return NumberKey(static_cast<double>(cell.get<uint64_t>()));
    case nlohmann::json::value_t::number_float: {
      const double value = cell.get<double>();
      if (std::isnan(value)) return "t:nan";  // a NaN value is no number to compare
      return NumberKey(value);
    }
    case nlohmann::json::value_t::string:
      return TextKey(cell.get_ref<const std::string&>());
    default:
      // Arrays and objects are compared by their serialised text; nlohmann::json keeps object keys
      // sorted, so their original order does not matter.
      return "t:" + logging::internal::Lower(cell.dump());
  }
}

std::vector<std::string> RowKeys(const std::vector<plugin::Row>& rows) {
  std::vector<std::string> keys;
  keys.reserve(rows.size());
  for (const plugin::Row& row : rows) keys.push_back(RowKey(row));
  std::sort(keys.begin(), keys.end());
  return keys;
}

bool SameRows(const std::vector<plugin::Row>& a, const std::vector<plugin::Row>& b) {
  // The size test spares building keys when the row counts differ.
  return a.size() == b.size() && RowKeys(a) == RowKeys(b);
}

std::string ResultFingerprint(const std::vector<plugin::Row>& rows) {
  return DigestOf(RowKeys(rows));
}

// Keeps the row's key, not the row, so memory grows with the number of rows added.
void RowDigest::Add(const plugin::Row& row) { keys_.push_back(RowKey(row)); }

// Hashes a copy of the keys, so more rows may be added afterwards and a new fingerprint taken.
std::string RowDigest::Fingerprint() const { return DigestOf(keys_); }

}  // namespace ks::learn
