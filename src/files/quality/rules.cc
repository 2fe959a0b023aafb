/*
 * Checks user-written rules against the cells of a column and turns broken ones into issues.
 * RuleIssues goes through the rules and calls Violations for each usable one; Violations trims the
 * column's cells, settles which rows are filled, and hands both to the check for the rule's kind.
 * The checks report through one RuleCheck: marks for the rows that break the rule, or an error
 * when the rule itself cannot be used. Except for "not_blank", a blank row does not break a rule.
 */
#include "files/quality/rules.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_format.h>

#include "base/number_text.h"
#include "files/core/number_forms.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/quality/checks.h"
#include "files/quality/lenient.h"
#include "files/quality/profile.h"
#include "files/quality/unicode_classes.h"

namespace ks::files::quality {
namespace {

constexpr size_t kMaxUnknownExamples = 8;
constexpr size_t kMaxRowExamples = 5;

std::string TextOf(const Json& value) {
  return value.is_string() ? value.get<std::string>() : core::ValueText(value);
}

// A field as text: a string as it is, nothing as "", anything else by ValueText.
std::string FieldText(const Json& record, std::string_view key) {
  const auto found = record.find(std::string(key));
  if (found == record.end() || found->is_null()) return "";
  return TextOf(*found);
}

// Trims by whole UTF-8 characters and returns a view into the given text, so that text must stay
// alive.
std::string_view TrimWhite(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const core::DecodedChar d = core::DecodeUtf8(text, begin);
    if (!IsWhiteSpace(d.ch)) break;
    begin += d.len;
  }
  size_t end = text.size();
  while (end > begin) {
    // Steps back over continuation bytes (10xxxxxx) to the start of the last character: for one
    // ending in E2 80 83, start moves from 83 to E2.
    size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    const core::DecodedChar d = core::DecodeUtf8(text, start);
    // If the decoded character does not end exactly at the current end, the tail is not
    // well-formed UTF-8 and is kept.
    if (start + d.len != end || !IsWhiteSpace(d.ch)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// The month must already be in 1..12, as it indexes the table. Century years are leap only when
// divisible by 400: February has 28 days in 1900 and 29 in 2000.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool Before(const core::Date& a, const core::Date& b) {
  return std::tie(a.y, a.m, a.d) < std::tie(b.y, b.m, b.d);
}

// Both members have one entry per data row. The values are views into the table's cells, so the
// table must outlive the column.
struct Column {
  std::vector<std::string_view> values;  // trimmed
  Mask filled;
};

// Marks dates outside the bounds, which are themselves allowed: with a minimum of 2024-01-01, that
// day passes and 2023-12-31 is marked. An absent bound leaves its side open, while one that is not
// a strict ISO date ends the check with an error.
void RangeOfDates(const Json& params, const Column& column, RuleCheck& check) {
  std::optional<core::Date> bounds[2];
  const char* keys[2] = {"min", "max"};
  for (int i = 0; i < 2; ++i) {
    const Json bound = params.value(keys[i], Json());
    if (!Truthy(bound)) continue;
    IsoDate read = FromIsoFormat(TextOf(bound));
    if (!read.date) {
      check.error = read.error;
      return;
    }
    bounds[i] = read.date;
  }
  const DateColumn dates = Dates(column.values, column.filled);
  for (size_t row = 0; row < check.marks.size(); ++row) {
    // A filled cell that does not read as a date is not marked; this rule judges dates only.
    if (!column.filled[row] || !dates.dates.ok[row]) continue;
    const core::Date& date = dates.dates.v[row];
    check.marks[row] =
        (bounds[0] && Before(date, *bounds[0])) || (bounds[1] && Before(*bounds[1], date));
  }
}

// The bounds belong to the range: with min 0 and max 100, both 0 and 100 pass and 100.5 is marked.
// Cells that do not read as numbers are left unmarked.
void RangeOfNumbers(const Json& params, const Column& column, RuleCheck& check) {
  const std::optional<double> min = FloatOf(params.value("min", Json()));
  const std::optional<double> max = FloatOf(params.value("max", Json()));
  const Floats numbers = Numbers(column.values, column.filled);
  for (size_t row = 0; row < check.marks.size(); ++row) {
    if (!column.filled[row] || !numbers.ok[row]) continue;
    const double value = numbers.v[row];
    check.marks[row] = (min && *min > value) || (max && *max < value);
  }
}

// Marks all rows that share a value, the first one included, unlike RepeatedRows: A, B, A marks
// the first and third. Counting must finish before marking, as a first occurrence cannot yet know
// of later ones. The comparison is exact, so case matters.
void Unique(const Column& column, RuleCheck& check) {
  absl::flat_hash_map<std::string_view, int64_t> counts;
  for (std::string_view value : column.values) ++counts[value];
  for (size_t row = 0; row < check.marks.size(); ++row)
    check.marks[row] = column.filled[row] && counts[column.values[row]] > 1;
}

void Pattern(const Json& params, const Column& column, RuleCheck& check) {
  std::string error;
  // The group makes the anchors cover the whole expression. Without it, "a|b" would become "^a|b$"
  // and accept "ax". With both anchors in place, PartialMatch has to match the full cell.
  const auto pattern =
      CompilePattern("^(?:" + core::ValueText(params.value("regex", Json())) + ")$", &error);
  if (pattern == nullptr) {
    check.error = "the pattern could not be used: " + error;
    return;
  }
  for (size_t row = 0; row < check.marks.size(); ++row)
    check.marks[row] = column.filled[row] && !RE2::PartialMatch(column.values[row], *pattern);
}

void InMaster(const Json& rule, const Column& column, RuleCheck& check) {
  // A recorded reading failure comes first, then a list that was never attached; both are errors.
  // A "_master" that is present but is no valid record gives only a note, with no row marked.
  if (const auto error = rule.find("_master_error"); error != rule.end() && error->is_string()) {
    check.error = error->get<std::string>();
    return;
  }
  const auto held = rule.find("_master");
  if (held == rule.end()) {
    check.error = "the master list was not read for this check";
    return;
  }
  const std::optional<Master> master = MasterOf(*held);
  if (!master) {
    check.extra["note"] = "The master dataset no longer exists.";
    return;
  }
  // Unknown values are kept in order of first appearance, with index giving each one's slot. That
  // order decides ties in TopValues. Cells X, Y, X give counted = (X, 2), (Y, 1).
  std::vector<std::pair<std::string_view, int64_t>> counted;
  absl::flat_hash_map<std::string_view, size_t> index;
  for (size_t row = 0; row < check.marks.size(); ++row) {
    if (!column.filled[row] || master->known.contains(column.values[row])) continue;
    check.marks[row] = true;
    auto [at, added] = index.try_emplace(column.values[row], counted.size());
    if (added) counted.emplace_back(column.values[row], 0);
    ++counted[at->second].second;
  }
  Json examples = Json::array();
  for (std::string_view value : TopValues(counted, kMaxUnknownExamples)) {
    examples.push_back({{"value", value}, {"rows", counted[index.at(value)].second}});
  }
  // The count covers all the different unknown values, while the examples stop at
  // kMaxUnknownExamples.
  check.extra["distinct_unknown"] = counted.size();
  check.extra["master"] = master->filename;
  check.extra["unknown_examples"] = std::move(examples);
}

// Both sides are lowercased, so "north" satisfies "North". Without a list the set is empty and all
// filled rows are marked.
void AllowedValues(const Json& params, const Column& column, RuleCheck& check) {
  absl::flat_hash_set<std::string> allowed;
  const Json values = params.value("values", Json());
  if (values.is_array()) {
    for (const Json& value : values) allowed.insert(core::LowerText(TextOf(value)));
  }
  for (size_t row = 0; row < check.marks.size(); ++row) {
    check.marks[row] = column.filled[row] && !allowed.contains(core::LowerText(column.values[row]));
  }
}

}  // namespace

Json MasterRecord(const Master& master) {
  Json known = Json::array();
  for (const std::string& value : master.known) known.push_back(value);
  return {{"filename", master.filename}, {"known", std::move(known)}};
}

// Reads back what MasterRecord writes. Both fields must have the right type; entries of "known"
// that are not texts are passed over.
std::optional<Master> MasterOf(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto filename = record.find("filename");
  const auto known = record.find("known");
  if (filename == record.end() || !filename->is_string() || known == record.end() ||
      !known->is_array()) {
    return std::nullopt;
  }
  Master master{filename->get<std::string>(), {}};
  for (const Json& value : *known) {
    if (value.is_string()) master.known.insert(value.get<std::string>());
  }
  return master;
}

// The shape is checked first, so the digit reader sees only digits at its positions. The month is
// checked before the day because DaysIn needs a valid one. "2023-02-29" gives "day 29 must be in
// range 1..28 for month 2 in year 2023".
IsoDate FromIsoFormat(std::string_view text) {
  bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
  for (size_t i = 0; shaped && i < text.size(); ++i) {
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) shaped = false;
  }
  if (!shaped) return {std::nullopt, "Invalid isoformat string: " + core::ReprText(text)};
  auto digits = [&](size_t from, size_t count) {
    int value = 0;
    for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int year = digits(0, 4);
  const int month = digits(5, 2);
  const int day = digits(8, 2);
  if (year < 1) return {std::nullopt, absl::StrFormat("year must be in 1..9999, not %d", year)};
  if (month < 1 || month > 12)
    return {std::nullopt, absl::StrFormat("month must be in 1..12, not %d", month)};
  const int days = DaysIn(year, month);
  if (day < 1 || day > days) {
    return {std::nullopt, absl::StrFormat("day %d must be in range 1..%d for month %d in year %d",
                                          day, days, month, year)};
  }
  return {core::Date{year, month, day}, ""};
}

std::optional<double> FloatOf(const Json& value) {
  if (value.is_number() || value.is_boolean()) return Num(value);
  if (value.is_string()) return core::TextFloat(value.get<std::string>());
  return std::nullopt;
}

RuleCheck Violations(const Json& rule, const core::Rows& rows, const Mask* filled) {
  RuleCheck check;
  check.marks.assign(rows.Len(), false);
  if (!rule.is_object()) return check;
  Column column;
  column.values = rows.Column(TextOf(rule.value("column_name", Json())));
  // Only the views shrink; the table's cells stay as they are.
  for (std::string_view& value : column.values) value = TrimWhite(value);
  column.filled.assign(rows.Len(), false);
  for (size_t row = 0; row < rows.Len(); ++row) {
    // A given mask decides alone, so a cell with text in it can still count as blank. Rows past
    // the end of a shorter mask count as not filled.
    column.filled[row] =
        filled != nullptr ? row < filled->size() && (*filled)[row] : !column.values[row].empty();
  }
  const Json params_value = rule.value("params", Json());
  const Json params = params_value.is_object() ? params_value : Json::object();
  const std::string kind = TextOf(rule.value("kind", Json()));
  // A kind that matches no branch marks nothing and sets no error.
  if (kind == "range") {
    if (Truthy(params.value("dates", Json()))) {
      RangeOfDates(params, column, check);
    } else {
      RangeOfNumbers(params, column, check);
    }
  } else if (kind == "unique") {
    Unique(column, check);
  } else if (kind == "pattern") {
    Pattern(params, column, check);
  } else if (kind == "in_master") {
    InMaster(rule, column, check);
  } else if (kind == "not_blank") {
    for (size_t row = 0; row < check.marks.size(); ++row) check.marks[row] = !column.filled[row];
  } else if (kind == "allowed_values") {
    AllowedValues(params, column, check);
  }
  // An error means the rule says nothing about the data, so callers get no marks along with it.
  if (check.error) check.marks.assign(rows.Len(), false);
  return check;
}

// Makes at most one issue per rule. Rules that are not objects, or whose column is not among the
// guesses, are passed over, and a rule that no row breaks yields nothing.
Issues RuleIssues(const Json& rules, const std::vector<core::ColumnGuess>& columns,
                  const Internals& internals, int64_t total_rows,
                  const std::vector<std::string>& measures) {
  Issues issues;
  if (!rules.is_array()) return issues;
  std::set<std::string, std::less<>> names;
  for (const core::ColumnGuess& guess : columns) names.insert(guess.original_name);
  for (const Json& rule : rules) {
    if (!rule.is_object()) continue;
    const std::string column = FieldText(rule, "column_name");
    if (!names.contains(column)) continue;
    const std::string id = "rule." + core::ValueText(rule.value("id", Json()));
    const std::string description = FieldText(rule, "description");
    const auto filled = internals.filled.find(column);
    const RuleCheck check = Violations(
        rule, *internals.rows, filled == internals.filled.end() ? nullptr : &filled->second);
    IssueContent content;
    content.column = column;
    content.total_rows = total_rows;
    if (check.error) {
      content.title = "Rule could not be checked: " + description;
      content.detail = *check.error;
      // An unusable rule is reported as "info", a severity with factor 0 in the score, so it costs
      // the file no points.
      issues.push_back(NewIssue(id, "rule_error", "validity", "info", std::move(content)));
      continue;
    }
    const auto broken = std::count(check.marks.begin(), check.marks.end(), true);
    if (broken == 0) continue;
    content.detail = "Your rule: " + description + ".";
    const int col = internals.rows->Col(column);
    for (size_t row = 0; row < check.marks.size() && content.examples.size() < kMaxRowExamples;
         ++row) {
      if (!check.marks[row]) continue;
      const std::string_view cell =
          col < 0 ? std::string_view() : internals.rows->data[row][static_cast<size_t>(col)];
      // Row numbers shown to the user start at 1. The cell is read from the table again, as
      // Violations returns marks but no values.
      content.examples.push_back({{"row", row + 1}, {"value", TrimWhite(cell)}});
    }
    // Some row is marked at this point, so InMaster ran to its end and the extra fields it sets
    // are present. The unknown values with their counts replace the row examples, and "row" is
    // null since each stands for many rows.
    if (FieldText(rule, "kind") == "in_master") {
      content.detail +=
          " " +
          Thousands(static_cast<int64_t>(Num(check.extra.value("distinct_unknown", Json())))) +
          " different values are not in " + FieldText(check.extra, "master") +
          " \u2014 sales against them drop out of anything joined to it.";
      content.examples = Json::array();
      for (const Json& unknown : check.extra.value("unknown_examples", Json::array())) {
        content.examples.push_back(
            {{"row", nullptr},
             {"value", FieldText(unknown, "value") + " (" +
                           Thousands(static_cast<int64_t>(Num(unknown.value("rows", Json())))) +
                           " rows)"}});
      }
    }
    content.title = column + ": " + CountWords(broken, "row", "are") + " breaking your rule";
    // The rule's own action decides both the recommended option and the severity; "high" matters
    // later, because Score caps the overall figure for such an issue if it is left open.
    const bool quarantine = rule.value("action", Json()) == "quarantine";
    content.rows = broken;
    content.impact = Impact(&check.marks, internals, measures);
    content.options =
        Json::array({OptionRec("quarantine", "Set these rows aside", "rows set aside"),
                     OptionRec("keep", "Load them, flagged in the report", "no change")});
    content.recommended = quarantine ? "quarantine" : "keep";
    content.mask = check.marks;
    issues.push_back(NewIssue(id, "rule_violation", RuleDimension(FieldText(rule, "kind")),
                              quarantine ? "high" : "medium", std::move(content)));
  }
  return issues;
}

}  // namespace ks::files::quality
