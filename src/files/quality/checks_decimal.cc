// What file reading settled about a column's decimal mark. The cells were
// already rewritten (or left as written) when the file was read, so these
// issues only report: no options, no recommendation, no rows marked.
#include <string>

#include "base/number_text.h"
#include "files/core/number_forms.h"
#include "files/core/unicode.h"
#include "files/quality/checks.h"
#include "files/readers/number.h"

namespace ks::files::quality {
namespace {

// Words at most one issue per column from the counts and examples in ColumnDecimals. DecimalIssues
// picks the builder by the convention string, and each builder starts from Content, which fills
// the column and the row counts, then adds its own title, detail, examples and severity. The cells
// themselves are not looked at here, so the text is only as exact as the record passed in. This
// constant is the dimension all three issues are filed under.
constexpr std::string_view kDimension = "validity";

// The row is null because the record keeps example texts without their positions.
Json Example(std::string_view value) { return {{"row", nullptr}, {"value", value}}; }

// The caller chooses what rows counts: the rewritten values, the comma values plus the conflicting
// ones, or the ambiguous ones.
IssueContent Content(const core::ColumnDecimals& decimals, int64_t total_rows, int64_t rows) {
  IssueContent content;
  content.column = decimals.column;
  content.rows = rows;
  content.total_rows = total_rows;
  return content;
}

// The usual reading of a three-digit form, in plain digits without trailing
// fraction zeros ("1.230" is 1.23, "1,230" is 1230); the text itself when it
// does not read.
std::string UsualReading(const std::string& text) {
  const auto number = readers::ParseNumber(text);
  if (!number) return text;
  std::string digits = number->Text();
  // Zeros are stripped only when there is a point; otherwise 1230 would shrink to 123. The loop
  // stops at the point at the latest, so "5.00" becomes "5." and the next step drops the point,
  // leaving "5".
  if (digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return digits;
}

IssueRec CommaIssue(const core::ColumnDecimals& d, int64_t total_rows) {
  IssueContent content = Content(d, total_rows, d.rewritten);
  // The title shows both forms through NumberText, without currency or spaces, while the detail
  // quotes the example as it was written.
  content.title = d.column + ": read " + NumberText(d.example) + " as " +
                  NumberText(d.example_read) + " \u2014 decimal commas";
  content.detail = CountWords(d.rewritten, "value", "are") +
                   " written with a decimal comma, the European way, and read that way: '" +
                   d.example + "' is " + d.example_read + ".";
  // Claimed only when the count of decimal points is zero, as the sentence would otherwise be
  // untrue.
  if (d.point == 0) content.detail += " No value in the column is written with a decimal point.";
  content.detail += " They are loaded as numbers with a decimal point; nothing else changes.";
  content.examples.push_back(Example("'" + d.example + "' \u2192 " + d.example_read));
  return NewIssue(d.column + ".decimal_comma", "decimal_comma", kDimension, "info",
                  std::move(content));
}

IssueRec MixedIssue(const core::ColumnDecimals& d, int64_t total_rows) {
  // Decimal points are the stronger conflict, so they are reported when there are any; otherwise
  // the ambiguous values are. Only the chosen kind is counted: 40 commas, 5 points and 7 ambiguous
  // values give 45 rows. Count, example and phrase all hang on this one flag, so they always
  // describe the same kind.
  const bool points = d.point > 0;
  const int64_t other_count = points ? d.point : d.ambiguous;
  const std::string& other_example = points ? d.point_example : d.ambiguous_example;
  const char* other_phrase = points ? "a decimal point" : "what may be a thousands comma";
  IssueContent content = Content(d, total_rows, d.comma + other_count);
  content.title =
      d.column + ": numbers written two ways (" + d.comma_example + " and " + other_example + ")";
  content.detail = Thousands(d.comma) + " with a decimal comma (e.g. '" + d.comma_example +
                   "') and " + Thousands(other_count) + " with " + other_phrase + " (e.g. '" +
                   other_example +
                   "'), so which way to read a value cannot be told for certain. Nothing is "
                   "guessed: values with a decimal comma are not read as numbers. Write the "
                   "column one way in the file and upload it again.";
  content.examples.push_back(Example(d.comma_example));
  content.examples.push_back(Example(other_example));
  return NewIssue(d.column + ".decimal_mixed", "decimal_mixed", kDimension, "high",
                  std::move(content));
}

// The example is shown with the number it was read as, so a reader can compare it with the source.
// UsualReading hands the text back unchanged if it does not parse.
IssueRec AmbiguousIssue(const core::ColumnDecimals& d, int64_t total_rows) {
  const std::string& example = d.ambiguous_example;
  IssueContent content = Content(d, total_rows, d.ambiguous);
  content.title = d.column + ": " + example + " could be read two ways";
  content.detail = "The file is separated by semicolons, as European exports are, where '" +
                   example +
                   "' can use a decimal comma. Nothing in the column shows which way it is "
                   "written, so its " +
                   CountWords(d.ambiguous, "value", "are") + " read the usual way ('" + example +
                   "' is " + UsualReading(example) + "). Check a few against the source.";
  content.examples.push_back(Example(example));
  return NewIssue(d.column + ".decimal_ambiguous", "decimal_ambiguous", kDimension, "low",
                  std::move(content));
}

}  // namespace

// The three conventions exclude each other, so the list holds one issue or none. Any other
// convention string means there is nothing to report.
Issues DecimalIssues(int64_t total_rows, const core::ColumnDecimals& decimals) {
  if (decimals.convention == "comma") return {CommaIssue(decimals, total_rows)};
  if (decimals.convention == "mixed") return {MixedIssue(decimals, total_rows)};
  if (decimals.convention == "ambiguous") return {AmbiguousIssue(decimals, total_rows)};
  return {};
}

// Removes the currency and every whitespace character but leaves the decimal mark alone, so "1
// 234,50" becomes "1234,50". The result is for display and is not parsed here.
std::string NumberText(std::string_view text) {
  const std::string stripped = readers::StripCurrency(text);
  std::string out;
  out.reserve(stripped.size());
  for (size_t pos = 0; pos < stripped.size();) {
    // Steps by decoded character rather than by byte, so a space that takes several bytes is
    // dropped whole and other characters are copied intact. The loop moves on by d.len, which
    // therefore has to be at least 1.
    const core::DecodedChar d = core::DecodeUtf8(stripped, pos);
    if (!core::IsSpace(d.ch)) out.append(stripped, pos, d.len);
    pos += d.len;
  }
  return out;
}

}  // namespace ks::files::quality
