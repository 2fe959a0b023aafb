// File: files/readers/xlsx/cells.h
//
// The text forms of spreadsheet cell values: one worksheet cell element
// becomes its column number and its text. Whole numbers keep all their
// digits, other numbers take their shortest round-trip form, numbers under
// date styles become ISO 8601 texts, booleans "TRUE" and "FALSE", strings stay
// as they are. FloatText (files/core/cell_text.h) is shared with Parquet.
//
// Failures are ks::InvalidArgument errors with fixed texts, apart from the
// ParseError kCellTooLong. Pure functions over the book's read-only data;
// thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "files/core/cell_text.h"
#include "files/readers/xlsx/xml.h"

namespace ks::files::readers::xlsx {

inline constexpr std::string_view kMainNS =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// The main namespace of the strict flavour of the format, which this reader
// does not read.
inline constexpr std::string_view kStrictMainNS = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr std::string_view kRelNS =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Longest cell text Excel allows, in code points.
inline constexpr size_t kMaxCellChars = 32767;

// What a cell needs of its workbook.
struct XlsxCellContext {
  // Shared, so that read rows can point into the strings instead of copying
  // them.
  std::shared_ptr<std::vector<std::string>> shared = std::make_shared<std::vector<std::string>>();
  std::unordered_set<int64_t> date_styles;
  std::unordered_set<int64_t> td_styles;
  bool mac1904 = false;
};

struct XlsxCell {
  int64_t col = 0;   // 1-based; 0 when the reference has no letters
  std::string val;   // the text, unless it is a shared string
  bool nil = false;  // the cell has no value
  // The shared string that is the cell's text, or nullptr.
  const std::string* shared_text = nullptr;

  std::string_view text() const {
    return shared_text != nullptr ? std::string_view(*shared_text) : std::string_view(val);
  }
};

// A whole number of any size, as normalised decimal digits.
struct WholeNumber {
  bool negative = false;
  std::string digits;  // no leading zeros; "0" for zero (never negative)

  std::optional<int64_t> ToInt64() const;
  std::string Text() const { return negative ? "-" + digits : digits; }
};

// Reads one cell; `col` is the column counter, advanced to the cell's column.
XlsxCell ParseCell(const XlsxCellContext& book, const XmlNode& c, int64_t& col);

// What ParseCell needs of a cell element, taken without building it as a
// tree: its attributes t, s and r (nullptr when absent), the text of its
// first "v" child when that is not empty (nullptr otherwise; not looked for
// in "inlineStr" cells) and its first "is" child (nullptr when none).
struct CellSource {
  const std::string* t = nullptr;
  const std::string* s = nullptr;
  const std::string* r = nullptr;
  const std::string* v = nullptr;
  const XmlNode* is = nullptr;
};

// ParseCell over the parts of a cell, into `out` (whose text's storage is
// reused).
void ParseCellParts(const XlsxCellContext& book, const CellSource& c, int64_t& col, XlsxCell& out);

// The text of numeric value `value` under cell style `style`.
std::string NumberText(const XlsxCellContext& book, std::string_view value, int64_t style);
void NumberTextInto(const XlsxCellContext& book, std::string_view value, int64_t style,
                    std::string& out);

using core::FloatText;  // shared with the Parquet value texts

// Throws "invalid literal for int() with base 10: '%s'" or the digit-limit
// message.
WholeNumber ParseWholeNumber(std::string_view text);
// The same reading; nullopt where ParseWholeNumber throws.
std::optional<WholeNumber> WholeNumberValue(std::string_view text);

// Throws "could not convert string to float: '%s'".
double ParseFloatText(std::string_view text);
// The same reading; nullopt where ParseFloatText throws.
std::optional<double> FloatTextValue(std::string_view text);

// The text of an inline string element ("is").
std::string RichText(const XmlNode& is);

// "A" is 1, "ZZZ" 18,278, "" 0. Throws "'%s' is not a valid column name.
// Column names are from A to ZZZ".
int64_t ColumnIndex(std::string_view letters);

// Code points of valid UTF-8 (invalid bytes count one each).
size_t CodePoints(std::string_view s);

}  // namespace ks::files::readers::xlsx
