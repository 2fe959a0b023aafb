// A number said as the setting of a column that sets up the rows rather than measures them:
// "the average length at a dose of 2", "the uptake at a concentration of 1000", "at level 3".
// A column of few values, each standing on many rows (the doses of a trial, the levels of a
// test), is what such a phrase names; the number is then the one value its rows hold. A figure
// measured on each row (a weight, a length) has too many values to be set so, and is left to
// the readings of bounds. A setting said right after another takes its preposition ("at
// longitude 0.125 latitude 45.125").
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/number_after_name.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Rows each value of a setting stands on at least, on average; and the most values it has.
constexpr int64_t kRowsPerSetting = 4;
constexpr int64_t kMostSettings = 100;

bool SetsUpRows(const VColumn& column, const VTable& table) {
  return column.kind == "number" && !column.hidden && column.role != "id" && column.distinct > 0 &&
         column.distinct <= kMostSettings && table.rows > 0 &&
         column.distinct * kRowsPerSetting <= table.rows;
}

// The number `after` reads right after `hit` where an "and" after it leads to another setting
// ("at dose 2 and level 3"), which the reading of one number leaves as a list of values.
std::optional<SaidNumber> NumberBeforeSetting(const Road& road, const Hit& hit, const RE2& after,
                                              const std::vector<size_t>& setting_starts) {
  static const RE2 kAndSetting(R"(^\s+and\s+(?:an?\s+|the\s+)?)");
  re2::StringPiece number;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered.data() + hit.b, road.lowered.size() - hit.b),
                         after, &number)) {
    return std::nullopt;
  }
  const size_t end = road.OffsetOf(number) + number.size();
  re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
  if (!road.Free(hit.b, end) || !RE2::Consume(&rest, kAndSetting) ||
      std::ranges::find(setting_starts, road.OffsetOf(rest)) == setting_starts.end()) {
    return std::nullopt;
  }
  return SaidNumber{.text = std::string_view(number.data(), number.size()), .end = end};
}

}  // namespace

void ReadSettingNumbers(Road& road, const VTable* table, std::vector<Hit>& column_hits) {
  if (table == nullptr) return;
  // "at a dose of", "with a concentration of", "on level": the preposition that sets the rows.
  static const RE2 kBefore(R"(\b(?:at|on|in|for|with|under|given)\s+(?:an?\s+|the\s+)?$)");
  static const RE2 kAfter(R"(^\s+(?:of\s+)?(\d{1,3}(?:,\d{3})+|\d+(?:\.\d+)?)\b)");
  // A second setting said right after one, with the same preposition ("at longitude 0.125
  // latitude 45.125", "at dose 2 and level 3").
  static const RE2 kJoined(R"(^\s*(?:,\s*)?(?:and\s+)?(?:an?\s+|the\s+)?$)");
  std::vector<size_t> setting_ends;
  // Where each column that may set the rows is said: an "and" before one joins two settings.
  std::vector<size_t> setting_starts;
  for (const Hit& hit : column_hits) {
    if (hit.term->col != nullptr && SetsUpRows(*hit.term->col, *table)) {
      setting_starts.push_back(hit.a);
    }
  }
  const auto read = [&](const Hit& hit, bool joined) {
    const VColumn* column = hit.term->col;
    if (column == nullptr || !SetsUpRows(*column, *table)) return false;
    const bool after_setting = std::ranges::any_of(setting_ends, [&](size_t end) {
      return end <= hit.a &&
             RE2::FullMatch(re2::StringPiece(road.lowered.data() + end, hit.a - end), kJoined);
    });
    if (joined ? !after_setting
               : !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), hit.a), kBefore)) {
      return false;
    }
    std::optional<SaidNumber> number = NumberAfterHit(road, hit, kAfter);
    if (!number) number = NumberBeforeSetting(road, hit, kAfter, setting_starts);
    if (!number) return false;
    std::string digits(number->text);
    std::erase(digits, ',');
    double value = 0;
    if (!absl::SimpleAtod(digits, &value)) return false;
    if (!KeepRowsHolding(road, *column, hit.a, number->end, JsonNumber(value),
                         StrCat("keeps the rows set at that ", column->name))) {
      return false;
    }
    setting_ends.push_back(number->end);
    return true;
  };
  std::erase_if(column_hits, [&](const Hit& hit) { return read(hit, false); });
  for (size_t before = 0; setting_ends.size() > before;) {
    before = setting_ends.size();
    std::erase_if(column_hits, [&](const Hit& hit) { return read(hit, true); });
  }
}

}  // namespace ks::answer::internal
