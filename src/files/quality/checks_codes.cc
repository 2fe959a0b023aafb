// Codes that look like numbers: values whose leading zero (or plus sign)
// loading as a number would drop, and numeric columns that hold postal
// codes or identifiers (store numbers, item codes), which are kept as text
// without the ".0" an export left on them.
#include <algorithm>
#include <cmath>
#include <string>

#include "files/core/number_forms.h"
#include "files/core/unicode.h"
#include "files/quality/checks.h"
#include "files/quality/checks_support.h"

namespace ks::files::quality {
namespace {

// From this share of the filled cells, leading zeros mean the column is a code.
constexpr double kCodeShare = 0.05;
constexpr size_t kMaxCodeExamples = 3;

bool IsWhole(double value) { return std::isfinite(value) && value == std::trunc(value); }

}  // namespace

bool ZerosMarkACode(const ColumnCheck& check) {
  const int64_t zeros = Count(check.profile, "leading_zeros");
  if (zeros == 0) return false;
  const double filled = std::max(Num(Field(check.profile, "filled")), 1.0);
  return Truthy(Field(check.profile, "looks_like_code")) ||
         static_cast<double>(zeros) >= kCodeShare * filled;
}

void LeadingZerosIssue(const ColumnCheck& check, Issues& out) {
  const int64_t zeros = Count(check.profile, "leading_zeros");
  if (zeros == 0) return;
  const std::string& name = check.guess.original_name;
  const bool code = ZerosMarkACode(check);
  const bool plus = Num(Field(check.profile, "leading_plus")) > 0;

  IssueContent content;
  content.examples = ListOf(check.profile, "leading_zero_examples");
  content.title =
      name + ": " + CountWords(zeros, "value", "start") + (plus ? " with 0 or +" : " with 0");
  content.detail = "Values like '" + FirstExampleValue(content.examples) + "' lose " +
                   (plus ? "their leading 0 or + and their spacing" : "their leading zero") +
                   " if loaded as a number \u2014 fine for amounts, wrong for codes, PIN codes "
                   "and phone numbers.";
  content.column = name;
  content.rows = zeros;
  content.total_rows = check.total_rows;
  content.options =
      Json::array({OptionRec("text", "Keep as text so the zeros survive", "column becomes text"),
                   OptionRec("keep", "Load as a number (zeros dropped)", "no change")});
  content.recommended = code ? "text" : "keep";
  out.push_back(
      NewIssue(name + ".leading_zeros", "leading_zeros", "validity", "medium", std::move(content)));
}

void CodeAsTextIssue(const ColumnCheck& check, Issues& out) {
  const std::string& name = check.guess.original_name;
  if (check.type != "BIGINT" && check.type != "DOUBLE") return;
  const bool postal = PostalCodeNamed(name);
  if (Count(check.profile, "leading_zeros") != 0 || (!postal && !IdentifierNamed(name))) return;
  const auto numbers = check.internals.numbers.find(name);
  if (numbers == check.internals.numbers.end()) return;
  const Floats& floats = numbers->second;
  const core::Rows& rows = *check.internals.rows;
  const int position = rows.Col(name);
  const size_t n = std::min({floats.v.size(), floats.ok.size(), rows.Len()});

  bool any_read = false;
  Mask marked(rows.Len(), false);
  int64_t marked_count = 0;
  Json examples = Json::array();
  std::string first_marked;
  for (size_t row = 0; row < n; ++row) {
    if (!floats.ok[row]) continue;
    // A fraction anywhere means these are amounts after all.
    if (!IsWhole(floats.v[row])) return;
    any_read = true;
    if (position < 0) continue;
    const std::string_view cell = rows.data[row][static_cast<size_t>(position)];
    if (!TrailingZeros(core::TrimSpace(cell))) continue;
    marked[row] = true;
    if (marked_count == 0) first_marked = cell;
    if (examples.size() < kMaxCodeExamples) {
      examples.push_back({{"row", row + 1}, {"value", cell}});
    }
    ++marked_count;
  }
  if (!any_read) return;

  IssueContent content;
  content.title = name + (postal ? ": postal codes kept as text" : ": identifiers kept as text");
  content.detail = std::string(postal ? "Postal codes" : "Identifiers") +
                   " are labels, not amounts: loaded as text they are never added up or averaged.";
  if (marked_count > 0) {
    content.detail += " " + CountWords(marked_count, "value", "end") + " in .0 (e.g. '" +
                      first_marked +
                      "'), written by the program that exported the file; the .0 is removed.";
    content.mask = std::move(marked);
  }
  content.column = name;
  content.rows = marked_count;
  content.total_rows = check.total_rows;
  content.examples = std::move(examples);
  content.options = Json::array({OptionRec("text", "Keep as text", "column becomes text"),
                                 OptionRec("keep", "Load as a number", "no change")});
  content.recommended = "text";
  out.push_back(
      NewIssue(name + ".code_as_text", "code_as_text", "validity", "info", std::move(content)));
}

}  // namespace ks::files::quality
