/*
 * Builds a short text from a database error: the shown message cut to a limit, then one line of
 * advice for each kind of failure recognised. RepairNotes drives the rest, choosing notes from the
 * error's first line with its quoted texts blanked, while formats and names are taken from the
 * quotes of the whole raw error. Quoted text enters a note only when it already stands in the SQL
 * (a format) or in the set of names passed in, which PromptNames builds from the catalog and the
 * prompt.
 */
#include "answer/repair.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_join.h>
#include <re2/re2.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// Limits the message alone; the notes come after the cut and are not counted.
constexpr size_t kMaxShownBytes = 400;

const absl::flat_hash_set<std::string_view>& SqlTypeNames() {
  // Allocated once and never freed, so no destructor runs at exit. Entries are upper case, so a
  // word must be upper-cased before it is looked up.
  static const auto* const kNames = new absl::flat_hash_set<std::string_view>{
      "TINYINT",   "SMALLINT", "INTEGER",   "INT",      "BIGINT",    "HUGEINT",  "UTINYINT",
      "USMALLINT", "UINTEGER", "UBIGINT",   "UHUGEINT", "INT8",      "INT16",    "INT32",
      "INT64",     "INT128",   "UINT8",     "UINT16",   "UINT32",    "UINT64",   "UINT128",
      "FLOAT",     "REAL",     "DOUBLE",    "DECIMAL",  "NUMERIC",   "NUMBER",   "MONEY",
      "DATE",      "TIME",     "TIMESTAMP", "DATETIME", "DATETIME2", "INTERVAL", "BOOLEAN",
      "BOOL",      "BIT",      "VARCHAR",   "NVARCHAR", "CHAR",      "TEXT",     "UUID"};
  return *kNames;
}

// A text between double or single quotes on one line, 1 to 128 characters.
const RE2& QuotedText() {
  // The "re" delimiter is needed because the pattern itself holds a parenthesis followed by a
  // double quote, which would end a plain raw string.
  static const RE2 kPattern(R"re("([^"\n]{1,128})"|'([^'\n]{1,128})')re");
  return kPattern;
}

const RE2& Overflow() {
  static const RE2 kPattern("(?i)overflow|out of range");
  return kPattern;
}
const RE2& Conversion() {
  static const RE2 kPattern("(?i)conver|cast|invalid input syntax for type");
  return kPattern;
}
const RE2& DateFormat() {
  static const RE2 kPattern("(?i)could not parse|format specifier|strptime");
  return kPattern;
}
const RE2& UnknownName() {
  static const RE2 kPattern(
      "(?i)candidate bindings|not found in from clause|does not exist|invalid column "
      "name|unknown column|invalid identifier|did you mean");
  return kPattern;
}
const RE2& FormatDirective() {
  // Matches "%d" and "%-d", but not the percent sign in "50% of".
  static const RE2 kPattern("%-?[A-Za-z]");
  return kPattern;
}

bool Found(std::string_view text, const RE2& pattern) {
  return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), pattern);
}

// The contents of the quoted texts of `text`, in order.
std::vector<std::string> QuotedContents(std::string_view text) {
  std::vector<std::string> contents;
  re2::StringPiece rest(text.data(), text.size());
  std::string in_double, in_single;
  while (RE2::FindAndConsume(&rest, QuotedText(), &in_double, &in_single)) {
    // Each alternative needs at least one character, so an empty in_double means the single-quoted
    // one matched.
    contents.push_back(in_double.empty() ? in_single : in_double);
  }
  return contents;
}

}  // namespace

// Gathers, in lower case, the tables the prompt mentions and those of their columns it mentions
// too. Tables and columns share one set, and without a catalog it is empty, so RepairNamesOf then
// suggests nothing.
RepairNames PromptNames(const plugin::Catalog* catalog, std::string_view prompt) {
  RepairNames names;
  if (catalog == nullptr) return names;
  const std::string lower_prompt = AsciiLower(prompt);
  auto shown = [&](const std::string& name) {
    // An empty name would be found in every prompt, so it is refused first.
    return !name.empty() && lower_prompt.find(name) != std::string::npos;
  };
  for (const plugin::Table& table : catalog->tables) {
    const std::string table_name = AsciiLower(table.name);
    // Leaving the table out leaves out its columns as well, even if another text in the prompt
    // matches their names.
    if (!shown(table_name)) continue;
    names.insert(table_name);
    for (const plugin::Column& column : table.columns) {
      const std::string column_name = AsciiLower(column.name);
      if (shown(column_name)) names.insert(column_name);
    }
  }
  return names;
}

std::vector<std::string> RepairTypeNames(std::string_view blanked_line) {
  // Digits belong to the word, so "INT32" stays whole, while "DECIMAL(18,3)" gives just DECIMAL.
  static const RE2 kWord("([A-Za-z][A-Za-z0-9]*)");
  std::vector<std::string> found;
  re2::StringPiece rest(blanked_line.data(), blanked_line.size());
  std::string word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    std::string upper = absl::AsciiStrToUpper(word);
    // The linear search keeps the order of first mention and drops repeats, which the joined list
    // in the notes relies on.
    if (SqlTypeNames().contains(upper) &&
        std::find(found.begin(), found.end(), upper) == found.end()) {
      found.push_back(std::move(upper));
    }
  }
  return found;
}

std::vector<std::string> RepairFormats(std::string_view raw_error, std::string_view sql) {
  std::vector<std::string> formats;
  for (const std::string& content : QuotedContents(raw_error)) {
    // Quoted data can look like a format, so it must also occur in the SQL exactly; case counts,
    // since "%m" and "%M" differ.
    if (Found(content, FormatDirective()) && sql.find(content) != std::string_view::npos) {
      formats.push_back(StrCat("'", content, "'"));
    }
  }
  return formats;
}

std::vector<std::string> RepairNamesOf(std::string_view raw_error, std::string_view sql,
                                       const RepairNames& names) {
  const std::string lower_sql = AsciiLower(sql);
  std::vector<std::string> suggestions;
  absl::flat_hash_set<std::string> suggested;
  for (std::string content : QuotedContents(raw_error)) {
    std::string lower = AsciiLower(content);
    // A qualified suggestion is reduced to its column when both parts are known: with "orders" and
    // "amount" in the set, "orders.Amount" becomes "Amount". Otherwise the dotted text stays whole
    // and has to be in the set as it is.
    if (const size_t dot = lower.rfind('.'); dot != std::string::npos) {
      if (names.contains(lower.substr(dot + 1)) && names.contains(lower.substr(0, dot))) {
        content = content.substr(dot + 1);
        lower = lower.substr(dot + 1);
      }
    }
    if (!names.contains(lower) || suggested.contains(lower)) continue;
    // A name the SQL already contains is no news to its writer, such as the rejected name that the
    // error quotes back.
    if (lower_sql.find(lower) != std::string::npos) continue;
    suggested.insert(lower);
    suggestions.push_back(StrCat("\"", content, "\""));
  }
  return suggestions;
}

std::string RepairNotes(std::string_view shown, std::string_view raw_error, std::string_view sql,
                        const RepairNames& names) {
  // Without a line break find gives npos, and substr then takes the whole error.
  std::string blanked(raw_error.substr(0, raw_error.find('\n')));
  // Blanking keeps a quoted value or column called "date" from being read as a type, or its words
  // from choosing a note.
  RE2::GlobalReplace(&blanked, QuotedText(), "\"\"");

  std::vector<std::string> notes;
  const std::vector<std::string> types = RepairTypeNames(blanked);
  const bool overflow = Found(blanked, Overflow());
  if (!types.empty()) {
    const std::string joined = absl::StrJoin(types, ", ");
    // Tested before conversion because one message can match both: "Type INT64 with value
    // 5000000000 can't be cast because the value is out of range for the destination type INT32"
    // gets the overflow advice for "INT64, INT32".
    if (overflow) {
      notes.push_back(StrCat("A number did not fit ", joined,
                             ": cast to DOUBLE or DECIMAL before the arithmetic or the sum."));
    } else if (Found(blanked, Conversion())) {
      notes.push_back(StrCat("Some values of the data cannot be converted to ", joined,
                             ": use TRY_CAST (or CASE) so those give NULL, or compare as text."));
    } else {
      notes.push_back(StrCat("Types named by the database: ", joined, "."));
    }
  } else if (overflow) {
    notes.push_back(
        "A number was too large for its type: cast to DOUBLE or DECIMAL before the arithmetic.");
  }
  // Stands apart from the type chain above, so one error can receive both a type note and a date
  // note.
  if (Found(blanked, DateFormat())) {
    const std::vector<std::string> formats = RepairFormats(raw_error, sql);
    notes.push_back(StrCat("Some values do not match the date format", formats.empty() ? "" : " ",
                           absl::StrJoin(formats, ", "),
                           ": use try_strptime or TRY_CAST so those give NULL, or check which "
                           "column holds the dates."));
  }
  if (Found(blanked, UnknownName())) {
    const std::vector<std::string> suggestions = RepairNamesOf(raw_error, sql, names);
    // An unknown name with no usable suggestion adds no note.
    if (!suggestions.empty()) {
      notes.push_back(StrCat("Names in the tables listed that the database suggested: ",
                             absl::StrJoin(suggestions, ", "), "."));
    }
  }
  std::string text(CutUtf8(shown, kMaxShownBytes));
  if (!notes.empty()) StrAppend(&text, "\n", absl::StrJoin(notes, "\n"));
  return text;
}

}  // namespace ks::answer
