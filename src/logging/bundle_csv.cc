// The audit trail of a support bundle as CSV. Cells are redacted like log lines (a cell under a
// secret's column name becomes "[REDACTED]") and guarded so that a spreadsheet never runs a
// recorded value as a formula.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/strings.h"
#include "csvsafe/csvsafe.h"
#include "logging/bundle.h"
#include "logging/redact.h"

namespace ks::logging {
namespace {

// The order here is the column order of the CSV, both for the header alone and for full tables.
constexpr std::string_view kFixedColumns[] = {"id",       "user_id", "actor_label", "action",
                                              "resource", "details", "timestamp"};

// Shortest round-trip digits; exponent form below 1e-4 and from 1e6 up, with at least two
// exponent digits ("1e-05", "1.5e+06").
std::string FloatText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return "inf";
  char buf[64];
  // The scientific form is written first only to learn the exponent: 1500000.0 gives "1.5e+06", so
  // 6 and the exponent form, while 123456.0 gives 5 and is written again in fixed form.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, end);
  const size_t e = sci.find('e');
  const int exponent = std::stoi(sci.substr(e + 1));
  std::string text;
  if (v != 0 && (exponent < -4 || exponent >= 6)) {
    std::string digits = sci.substr(0, e);
    const std::string sign = exponent < 0 ? "-" : "+";
    std::string power = std::to_string(std::abs(exponent));
    if (power.size() < 2) power.insert(0, "0");
    text = StrCat(digits, "e", sign, power);
  } else {
    // Reusing the buffer is fine because `sci` is a copy. Exponents here lie between -4 and 5, so
    // the fixed text stays well within 64 bytes.
    end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed).ptr;
    text.assign(buf, end);
  }
  // Marks whole numbers as floats: "123456" becomes "123456.0", while "1e-05" already shows its
  // kind and stays.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// Quotes a cell only if it holds a comma, a quote or a line break, and doubles inner quotes: a"b
// becomes "a""b".
std::string Quoted(std::string_view cell) {
  if (cell.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(cell);
  std::string out = "\"";
  for (char c : cell) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

void AppendRow(std::string& out, const std::vector<std::string>& cells) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += Quoted(cells[i]);
  }
  out += "\r\n";
}

// The first row alone sets the columns. A key that appears only in later rows gets no column, and
// a row lacking a column gets an empty cell there.
std::vector<std::string> Columns(const nlohmann::json& first) {
  std::vector<std::string> columns(std::begin(kFixedColumns), std::end(kFixedColumns));
  if (!first.is_object()) return columns;
  // nlohmann::json keeps object keys sorted by bytes.
  for (const auto& [key, value] : first.items()) {
    if (std::find(std::begin(kFixedColumns), std::end(kFixedColumns), key) ==
        std::end(kFixedColumns)) {
      columns.push_back(key);
    }
  }
  return columns;
}

std::string Cell(const nlohmann::json& row, const std::string& column) {
  std::string text;
  if (row.is_object()) {
    if (auto it = row.find(column); it != row.end()) text = CellText(*it);
  }
  // An empty cell under a secret's column stays empty, which shows that nothing was recorded.
  if (IsSensitiveKey(column) && !text.empty()) {
    text = std::string(kRedactedText);
  } else {
    // Other columns can still carry a secret inside their text, "details" for example, so their
    // content is searched as well.
    text = RedactText(text);
  }
  // The guard works on the final redacted text; CSV quoting follows in AppendRow.
  return csvsafe::Cell(text);
}

}  // namespace

std::string CellText(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      return "";
    case nlohmann::json::value_t::number_integer:
      return std::to_string(value.get<int64_t>());
    // Kept apart from the signed case so that values above the int64 range, such as
    // 18446744073709551615, print correctly.
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(value.get<uint64_t>());
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "True" : "False";
    case nlohmann::json::value_t::number_float:
      return FloatText(value.get<double>());
    case nlohmann::json::value_t::string:
      return value.get<std::string>();
    default:
      // Objects and arrays become one cell of JSON text, whose quotes and commas Quoted then
      // escapes.
      return ToJson(value);
  }
}

std::string AuditCsv(const std::vector<nlohmann::json>& rows) {
  if (rows.empty()) {
    std::string header;
    for (std::string_view c : kFixedColumns) StrAppend(&header, header.empty() ? "" : ",", c);
    return header + "\n";
  }
  const std::vector<std::string> columns = Columns(rows.front());
  std::string out;
  AppendRow(out, columns);
  for (const nlohmann::json& row : rows) {
    std::vector<std::string> cells;
    cells.reserve(columns.size());
    // Cells are built in column order, so each row lines up with the header whatever keys it
    // holds.
    for (const std::string& column : columns) cells.push_back(Cell(row, column));
    AppendRow(out, cells);
  }
  return out;
}

}  // namespace ks::logging
