// How a column's type was settled and what loading under it does to values
// that do not fit: values of another type, whole numbers that are really
// spreadsheet serial dates, and times a date column drops.
#include <algorithm>
#include <string>
#include <string_view>

#include "base/number_text.h"
#include "files/core/number_forms.h"
#include "files/core/rows.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/quality/checks.h"
#include "files/quality/checks_support.h"
#include "files/readers/date.h"
#include "files/readers/number.h"

namespace ks::files::quality {
namespace {

// Above this share of invalid rows the issue is serious whatever it weighs.
constexpr double kHighInvalidShare = 0.01;
// Above this share of a measure carried by the invalid rows, likewise (%).
constexpr double kHighImpactPct = 1;
// The range of whole numbers profiling takes for serial dates.
constexpr int64_t kMinSerialDay = 20000;
constexpr int64_t kMaxSerialDay = 60000;

// What a value of the type is called in a sentence; empty for text and the rest.
std::string TypeWord(const std::string& type) {
  if (type == "DATE") return "dates";
  if (type == "BIGINT" || type == "DOUBLE") return "numbers";
  if (type == "BOOLEAN") return "yes/no values";
  return "";
}

// True when every cell that is not of the type is one text written again and again ("X" on 27
// rows of a column of icons 1 to 5): a value the column holds, not a slip, so setting its rows
// aside would leave them out of every count.
bool OneValueRepeated(const ColumnCheck& check, const Mask& invalid) {
  constexpr int64_t kRepeats = 3;
  const core::Rows& rows = *check.internals.rows;
  const int position = rows.Col(check.guess.original_name);
  if (position < 0) return false;
  std::string_view first;
  int64_t repeats = 0;
  for (size_t row = 0; row < invalid.size() && row < rows.Len(); ++row) {
    if (!invalid[row]) continue;
    const std::string_view cell = core::TrimSpace(rows.data[row][static_cast<size_t>(position)]);
    if (repeats == 0) {
      first = cell;
    } else if (cell != first) {
      return false;
    }
    ++repeats;
  }
  return repeats >= kRepeats;
}

// The value after a comparison sign at the start of a cell ("15" of "≤15"); empty when the cell
// starts with none.
std::string_view AfterBoundSign(std::string_view cell) {
  // Two-character signs before the one-character signs they start with.
  for (std::string_view sign : {"<=", ">=", "\u2264", "\u2265", "\u2a7d", "\u2a7e", "<", ">"}) {
    if (cell.starts_with(sign)) return core::TrimSpace(cell.substr(sign.size()));
  }
  return {};
}

// True when every cell that is not of the type is a value of it behind a comparison sign ("≤15"
// among browser versions, "≤2020-03-24" among dates): a figure the source only bounds, not a
// slip, so its row is data and must count. The bound is no exact value to add up or compare, so
// only the cell is left blank.
bool OnlyBoundedValues(const ColumnCheck& check, const std::string& word, const Mask& invalid) {
  if (word != "numbers" && word != "dates") return false;
  const core::Rows& rows = *check.internals.rows;
  const int position = rows.Col(check.guess.original_name);
  if (position < 0) return false;
  bool any = false;
  for (size_t row = 0; row < invalid.size() && row < rows.Len(); ++row) {
    if (!invalid[row]) continue;
    const std::string_view value =
        AfterBoundSign(core::TrimSpace(rows.data[row][static_cast<size_t>(position)]));
    if (value.empty()) return false;
    const bool read = word == "numbers" ? readers::ParseNumber(value).has_value()
                                        : readers::ParseDate(value, "").has_value();
    if (!read) return false;
    any = true;
  }
  return any;
}

// The fix offered first for cells that are not of the column's type.
std::string RecommendedForInvalid(const ColumnCheck& check, const std::string& word,
                                  const Mask* invalid) {
  // A code is no measure: a cell that is not a number ("1787,1939" for two calling codes, "2A004"
  // among commune codes with leading zeros) must not cost its row, so such a column is loaded as
  // text.
  if (word == "numbers" && (CodeNamed(check.guess.original_name) || ZerosMarkACode(check))) {
    return "text";
  }
  if (invalid != nullptr &&
      (OneValueRepeated(check, *invalid) || OnlyBoundedValues(check, word, *invalid))) {
    return "blank";
  }
  return "quarantine";
}

}  // namespace

void TypeDecidedIssue(const ColumnCheck& check, Issues& out) {
  const std::string& name = check.guess.original_name;
  const auto note = check.internals.type_notes.find(name);
  if (note == check.internals.type_notes.end() || note->second.empty()) return;
  IssueContent content;
  content.title = name + ": type set from every row";
  content.detail = note->second;
  content.column = name;
  content.total_rows = check.total_rows;
  out.push_back(NewIssue(name + ".type", "type_decided", "validity", "info", std::move(content)));
}

void InvalidValuesIssue(const ColumnCheck& check, Issues& out) {
  const int64_t invalid = Count(check.profile, "invalid");
  if (invalid == 0) return;
  const std::string& name = check.guess.original_name;
  const std::string word = TypeWord(check.type);
  const Mask* mask = MaskOf(check.internals.invalid, name);
  Json impact = Impact(mask, check.internals, check.measures);

  const double share =
      static_cast<double>(invalid) / static_cast<double>(std::max<int64_t>(check.total_rows, 1));
  const bool weighty = impact.is_object() && Num(Field(impact, "pct")) > kHighImpactPct;
  const char* severity = share > kHighInvalidShare || weighty ? "high" : "medium";

  IssueContent content;
  content.title = name + ": " + CountWords(invalid, "value", "are") + " not " + word;
  content.detail = core::RoundTripFloat(Num(Field(check.profile, "conforming_pct"))) + "% of " +
                   name + " are " + word + "; these are not";
  content.examples = ListOf(check.profile, "invalid_examples");
  if (!content.examples.empty()) {
    const Json& first = content.examples.front();
    content.detail += " (e.g. '" + FirstExampleValue(content.examples) + "' on row " +
                      Thousands(Count(first, "row")) + ")";
  }
  content.detail += ".";
  content.column = name;
  content.rows = invalid;
  content.total_rows = check.total_rows;
  content.impact = std::move(impact);
  content.options = Json::array(
      {OptionRec("quarantine", "Set these rows aside and load the rest (you can download them)",
                 "rows set aside"),
       OptionRec("blank", "Load these rows with " + name + " left blank", "values blanked"),
       OptionRec("text", "Load " + name + " as text instead, keeping every row",
                 "column becomes text")});
  content.recommended = RecommendedForInvalid(check, word, mask);
  if (mask) content.mask = *mask;
  out.push_back(
      NewIssue(name + ".invalid", "invalid_values", "validity", severity, std::move(content)));
}

void ExcelSerialIssue(const ColumnCheck& check, Issues& out) {
  const int64_t serials = Count(check.profile, "excel_serial");
  if (serials == 0) return;
  const std::string& name = check.guess.original_name;
  IssueContent content;
  content.title = name + ": looks like Excel date numbers, not dates";
  content.detail = "Every value is a whole number between " + Thousands(kMinSerialDay) + " and " +
                   Thousands(kMaxSerialDay) +
                   " in a column named like a date \u2014 Excel's day count, exported as "
                   "'General' instead of as a date. Loaded as numbers, no date question can use "
                   "it.";
  content.column = name;
  content.rows = serials;
  content.total_rows = check.total_rows;
  content.examples = ListOf(check.profile, "excel_serial_examples");
  content.options =
      Json::array({OptionRec("convert", "Convert them to dates", "column becomes dates"),
                   OptionRec("keep", "Keep them as numbers", "no change")});
  content.recommended = "convert";
  out.push_back(NewIssue(name + ".excel_serial", "excel_serial_dates", "validity", "medium",
                         std::move(content)));
}

void TimeDroppedIssue(const ColumnCheck& check, Issues& out) {
  if (check.type != "DATE") return;
  const int64_t with_time = Count(check.profile, "time_dropped");
  if (with_time == 0) return;
  const std::string& name = check.guess.original_name;
  IssueContent content;
  content.examples = ListOf(check.profile, "time_examples");
  content.title = name + ": " + CountWords(with_time, "value", "include") + " a time of day";
  content.detail = "Loaded as the date only \u2014 e.g. '" + FirstExampleValue(content.examples) +
                   "' becomes its date. Questions by day, month and year are unaffected; "
                   "questions by hour cannot be answered.";
  content.column = name;
  content.rows = with_time;
  content.total_rows = check.total_rows;
  out.push_back(NewIssue(name + ".time", "time_dropped", "validity", "info", std::move(content)));
}

}  // namespace ks::files::quality
