// Oracle's statement check, error classification and result types: pure functions.
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>

#include <charconv>
#include <cstdint>
#include <optional>

#include "base/strings.h"
#include "live/connectors/oracle.h"

namespace ks::live::connectors {

// All settings travel in one statement, so they cost one round trip. Language and territory carry
// default formats and sorting of their own, which is why the formats, numeric characters and
// comparison are spelled out beside them.
const std::string_view kOracleSessionSettings =
    "ALTER SESSION SET NLS_LANGUAGE = AMERICAN NLS_TERRITORY = AMERICA\n"
    "\tNLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS' NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD "
    "HH24:MI:SS.FF'\n"
    "\tNLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF TZH:TZM' NLS_NUMERIC_CHARACTERS = '.,'\n"
    "\tNLS_SORT = BINARY NLS_COMP = BINARY";

namespace {

// Plain case-sensitive substring search, so an empty text matches none of the markers used here.
bool HoldsAny(std::string_view text, std::initializer_list<std::string_view> markers) {
  for (std::string_view marker : markers) {
    if (text.find(marker) != std::string_view::npos) return true;
  }
  return false;
}

// Built once and shared by reference. The timeout list is empty because ClassifyOracle handles the
// resource-limit numbers before it calls Classify. ORA-00942 counts as a permission error since
// Oracle also reports a table as missing when the login may not see it.
const ErrorMarkers& OracleMarkers() {
  static const ErrorMarkers kMarkers = {
      .timeout = {},
      .read_only = {"ORA-01456", "ORA-16000"},
      .permission = {"ORA-01031", "ORA-00942", "ORA-41900"},
  };
  return kMarkers;
}

// Oracle names may hold $ and #, so v$session is one word. The cast keeps bytes above 127 from
// being passed on as negative values.
bool IsWordChar(char c) {
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// Skips blanks and comments from `at`; an unclosed comment runs to the end.
size_t SkipBlanks(std::string_view s, size_t at) {
  while (at < s.size()) {
    const char c = s[at];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      ++at;
    } else if (s.substr(at, 2) == "--") {
      const size_t end = s.find('\n', at);
      at = end == std::string_view::npos ? s.size() : end + 1;
    } else if (s.substr(at, 2) == "/*") {
      const size_t end = s.find("*/", at + 2);
      at = end == std::string_view::npos ? s.size() : end + 2;
    } else {
      break;
    }
  }
  return at;
}

// The word at `at` (which is not a blank), and where it ends.
std::pair<std::string, size_t> WordAt(std::string_view s, size_t at) {
  // The empty word tells callers that the text ended; OracleStatementCheck reports it as no
  // statement found.
  if (at >= s.size()) return {"", at};
  size_t end = at;
  while (end < s.size() && IsWordChar(s[end])) ++end;
  if (end == at) end = at + 1;  // "(" or any other character is a word by itself
  return {absl::AsciiStrToUpper(ks::ToAbsl(s.substr(at, end - at))), end};
}

// Accepts an optional minus and digits only. "42" gives 42, while "4.0", "+4", " 4" and a number
// beyond the int64 range give nothing.
std::optional<int64_t> WholeNumber(const std::string& text) {
  int64_t n = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, n);
  // Requiring `end` to reach `last` rejects text with a numeric start, such as "12.5", where
  // parsing stops at the full stop.
  if (ec != std::errc() || end != last || text.empty()) return std::nullopt;
  return n;
}

// Makes the text values of column `c` integers when every one of them is a whole number.
void WholeNumbersOf(Result& result, size_t c) {
  // The first pass only checks, so a column changes entirely or not at all: "1" and "2.5" both
  // stay text. Values that are not text, such as NULL, neither block the change nor are altered by
  // it.
  for (const auto& row : result.rows) {
    const auto* text = std::get_if<std::string>(&row[c]);
    if (text != nullptr && !WholeNumber(*text)) return;
  }
  for (auto& row : result.rows) {
    // The number is computed before the assignment replaces the string `text` points to. It is
    // present because the first pass returned early on any text that does not parse.
    if (const auto* text = std::get_if<std::string>(&row[c])) row[c] = *WholeNumber(*text);
  }
}

}  // namespace

std::pair<std::string, std::string> OracleLeadingWords(std::string_view statement) {
  auto [first, end] = WordAt(statement, SkipBlanks(statement, 0));
  auto second = WordAt(statement, SkipBlanks(statement, end)).first;
  return {std::move(first), std::move(second)};
}

// Works from a list of accepted first words, so an unknown one is refused by default: "BEGIN ..."
// fails with "(it starts with BEGIN)". Only the leading words are examined, not the rest of the
// statement.
void OracleStatementCheck(std::string_view statement) {
  const auto [first, second] = OracleLeadingWords(statement);
  for (std::string_view reading : {"(", "SELECT", "MERGE", "INSERT", "UPDATE", "DELETE"}) {
    if (first == reading) return;
  }
  if (first == "WITH") {
    if (second != "FUNCTION" && second != "PROCEDURE") return;
    throw OracleRefusedError(absl::StrFormat(
        "%s (WITH %s declares PL/SQL, which can write in an autonomous transaction)",
        kOracleRefusedText, second));
  }
  if (first.empty())
    throw OracleRefusedError(ks::StrCat(kOracleRefusedText, " (no statement found)"));
  throw OracleRefusedError(ks::StrCat(kOracleRefusedText, " (it starts with ", first, ")"));
}

// The specific numbers are tested before Classify, whose markers do not include them. The original
// failure stays nested in the new error and its text is repeated in the message.
std::exception_ptr ClassifyOracle(const Context& ctx, std::exception_ptr error) {
  if (error == nullptr) return nullptr;
  std::string text;
  try {
    // Rethrowing is how the text is reached, since an exception_ptr cannot be inspected directly.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // Oracle's numbers are read from the text of any failure.
    text = e.what();
  } catch (...) {  // Not an exception with a text: left to Classify.
  }
  if (HoldsAny(text, {"ORA-02393", "ORA-02394", "ORA-02395", "ORA-00040", "ORA-56735"})) {
    return NestedIn<TimeoutError>(
        error,
        ks::StrCat(kTimeoutText,
                   " (stopped by the database's own resource limit for this login: ", text, ")"));
  }
  if (HoldsAny(text, {"ORA-02391"})) {
    return NestedIn<SessionLimitError>(error, ks::StrCat(kSessionLimitText, " (", text, ")"));
  }
  return Classify(ctx, error, OracleMarkers());
}

// Kinds are tested first, then the text. An ordinary statement error such as ORA-00942 matches
// neither, so the answer is false.
bool OracleBroken(std::exception_ptr error) {
  if (error == nullptr) return false;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // its kind or text says if the session broke
    // Any failure may have left the session unusable; these say it did.
    if (Is<Canceled>(e) || Is<Timeout>(e) || Is<Closed>(e) || Is<DriverFailedError>(e)) {
      return true;
    }
    return HoldsAny(e.what(),
                    {"ORA-01013", "ORA-03113", "ORA-03114", "ORA-03135", "ORA-02396", "ORA-00028"});
  } catch (...) {  // A failure without a text leaves the session in an unknown state.
    return true;
  }
}

// The branch order matters: float also satisfies is_signed_v and would come out as "int32", and
// bool would come out as an unsigned type. The last two branches name the remaining integers by
// width, so an int16_t gives "int16".
std::string OracleScanTypeName(const DriverValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return "";
        } else if constexpr (std::is_same_v<T, absl::Time>) {
          return "DATE";
        } else if constexpr (std::is_same_v<T, std::string>) {
          return "VARCHAR2";
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return "RAW";
        } else if constexpr (std::is_same_v<T, double>) {
          return "BINARY_DOUBLE";
        } else if constexpr (std::is_same_v<T, int64_t>) {
          return "NUMBER";
        } else if constexpr (std::is_same_v<T, bool>) {
          return "bool";
        } else if constexpr (std::is_same_v<T, float>) {
          return "float32";
        } else if constexpr (std::is_signed_v<T>) {
          return absl::StrFormat("int%d", sizeof(T) * 8);
        } else {
          return absl::StrFormat("uint%d", sizeof(T) * 8);
        }
      },
      value);
}

void OracleNormaliseResult(Result& result, const std::vector<DriverColumn>& columns,
                           const std::vector<DriverValue>& first_values) {
  // Columns are paired by position, so differing counts would put types on the wrong ones.
  if (columns.size() != result.columns.size()) return;
  for (size_t c = 0; c < columns.size(); ++c) {
    const DriverColumn& column = columns[c];
    if (column.precision < 0) {
      // No kind seen (every value NULL): the driver's own type name stays.
      const std::string kind =
          c < first_values.size() ? OracleScanTypeName(first_values[c]) : std::string();
      if (!kind.empty()) result.columns[c].db_type = kind;
      continue;
    }
    const int p = column.precision;
    const int s = column.scale;
    // Precision 10 with scale 2 gives "NUMBER(10,2)", and with scale 0 "NUMBER(10)". Scale 255 or
    // precision 0 gives the bare name, whatever the other number is.
    if (s == 255 || p == 0) {
      result.columns[c].db_type = "NUMBER";
    } else if (s != 0) {
      result.columns[c].db_type = absl::StrFormat("NUMBER(%d,%d)", p, s);
    } else {
      result.columns[c].db_type = absl::StrFormat("NUMBER(%d)", p);
    }
    // A column with a real scale keeps its texts even if all are whole. For scale 255 the values
    // decide: "7" and "8" become integers, while a single "1.5" leaves the column as text.
    if (s == 0 || s == 255) WholeNumbersOf(result, c);
  }
}

}  // namespace ks::live::connectors
