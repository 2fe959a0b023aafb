// The schema text of loaded files with its value, period and spelling hints.
#include "answer/engine/files_schema.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <re2/re2.h>

#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "answer/prompt_quote.h"
#include "answer/value_policy.h"
#include "base/number_text.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// A column with more distinct values than this gets no value hint at all, rather than a cut list.
constexpr int kMaxHintValues = 12;
constexpr int kMaxPeriodPairs = 24;
// Below this many distinct values a column is not tested as the real side of a spelling pair.
constexpr int64_t kVariantMinDistinct = 20;
// The spelling column must hold more distinct values than the real one. With 20 real values the
// bound is 20.02, so 21 spellings are the fewest that pass.
constexpr double kVariantMoreDistinct = 1.001;
constexpr int kVariantPairs = 200;
// Share of the sampled pairs that must look alike. With 10 pairs, 9 are enough and 8 are not.
constexpr double kVariantShare = 0.9;
constexpr double kAlike = 0.85;
constexpr size_t kMinPeriodColumns = 3;

// Upper case only, so a caller must upper-case a name before looking it up.
const std::set<std::string>& MonthNames() {
  static const std::set<std::string> names = {
      "JAN",  "JANUARY",   "FEB",  "FEBRUARY", "MAR",  "MARCH",    "APR",    "APRIL",
      "MAY",  "JUN",       "JUNE", "JUL",      "JULY", "AUG",      "AUGUST", "SEP",
      "SEPT", "SEPTEMBER", "OCT",  "OCTOBER",  "NOV",  "NOVEMBER", "DEC",    "DECEMBER"};
  return names;
}

// Quotes a name as an SQL identifier. An inner double quote is doubled, so a"b becomes "a""b" and
// cannot end the identifier early.
std::string Ident(std::string_view name) {
  return absl::StrCat("\"", absl::StrReplaceAll(std::string(name), {{"\"", "\"\""}}), "\"");
}

// A result cell in its plain text form.
std::string CellText(const nlohmann::json& cell) {
  // Taken raw, because dump() would wrap the text in JSON quotes and escapes, which would then
  // show up in hints and comparisons.
  if (cell.is_string()) return cell.get<std::string>();
  if (cell.is_null()) return "None";
  return cell.dump();
}

bool IsText(const VColumn& column) { return column.db_type == "VARCHAR"; }
bool IsNumber(const VColumn& column) {
  return column.db_type == "BIGINT" || column.db_type == "DOUBLE" || column.db_type == "INTEGER";
}

// Runs one hint query and turns a thrown error into nullopt, so one bad column cannot stop the
// schema text from being built.
std::optional<plugin::Result> Try(const HintQuery& query, const std::string& sql) {
  try {
    return query(sql);
  } catch (const std::exception&) {
    return std::nullopt;  // a failed hint query only leaves its hint out
  }
}

// Reads the first cell of the first row as a whole number. Nullopt covers a failed query, an empty
// result and a cell that is no number, which keeps "unknown" apart from a real count of 0.
std::optional<int64_t> Count(const HintQuery& query, const std::string& sql) {
  std::optional<plugin::Result> result = Try(query, sql);
  if (!result || result->rows.empty() || result->rows[0].empty()) return std::nullopt;
  const nlohmann::json& cell = result->rows[0][0];
  if (cell.is_number_integer()) return cell.get<int64_t>();
  // A count may arrive as a floating number; its decimal part is cut off.
  if (cell.is_number()) return static_cast<int64_t>(cell.get<double>());
  return std::nullopt;
}

// Adds one line per text column that has few distinct values. Without a question the line lists
// them all and says the column is always one of them. With a question it keeps just the values the
// question names, so its wording makes no claim that the list is complete.
void ValueHints(const VTable& table, const HintQuery& query, const std::string* question,
                std::vector<std::string>& lines) {
  const WordSet words = question != nullptr ? QuestionWords(*question) : WordSet{};
  for (const VColumn& column : table.Columns()) {
    if (!IsText(column) || column.personal) continue;
    // Asks for one value more than may be shown, so that too many can be told from exactly enough:
    // 12 rows are listed, while 13 mean there are more and the column is skipped.
    const std::string sql =
        absl::StrCat("SELECT DISTINCT ", Ident(column.name), " FROM ", Ident(table.ref), " WHERE ",
                     Ident(column.name), " IS NOT NULL ORDER BY 1 LIMIT ", kMaxHintValues + 1);
    std::optional<plugin::Result> result = Try(query, sql);
    if (!result || result->rows.empty() || result->rows.size() > kMaxHintValues) continue;
    std::vector<std::string> kept;
    for (const plugin::Row& row : result->rows) {
      if (row.empty()) continue;
      const std::string value = CellText(row[0]);
      if (question != nullptr && !NamesValue(words, value)) continue;
      kept.push_back(QuoteSingle(value));
    }
    // With a question, a column none of whose values it names adds no line.
    if (kept.empty()) continue;
    const std::string values = absl::StrJoin(kept, ", ");
    lines.push_back(question != nullptr
                        ? absl::StrCat("  ", column.name, " has the value(s) ", values,
                                       ", as the question names them. Use them literally; do not "
                                       "reformat or expand them.")
                        : absl::StrCat("  ", column.name,
                                       " is always one of exactly these values: ", values,
                                       ". Use them literally; do not reformat or expand them."));
  }
}

// Looks for a text column that has a partner of the same name plus "_no", such as month and
// month_no, and writes out which number goes with which name. In data whose year starts in April
// the line would hold 1='April', which a model could not infer from the calendar.
void PeriodMapping(const VTable& table, const HintQuery& query, std::vector<std::string>& lines) {
  for (const VColumn& column : table.Columns()) {
    const VColumn* number = table.Column(column.name + "_no");
    // The name is compared again after the lookup, so the partner counts only when it is spelled
    // exactly as the column plus "_no", whatever looser match the lookup may allow.
    if (number == nullptr || number->name != column.name + "_no" || !IsText(column) ||
        column.personal) {
      continue;
    }
    // Sorting on the first selected column, the number, lists the pairs in the data's own period
    // order.
    const std::string sql =
        absl::StrCat("SELECT DISTINCT ", Ident(number->name), ", ", Ident(column.name), " FROM ",
                     Ident(table.ref), " WHERE ", Ident(column.name),
                     " IS NOT NULL ORDER BY 1 LIMIT ", kMaxPeriodPairs);
    std::optional<plugin::Result> result = Try(query, sql);
    if (!result || result->rows.empty()) continue;
    std::vector<std::string> pairs;
    for (const plugin::Row& row : result->rows) {
      if (row.size() < 2) continue;
      pairs.push_back(absl::StrCat(CellText(row[0]), "=", QuoteSingle(CellText(row[1]))));
    }
    lines.push_back(absl::StrCat(
        "  ", number->name, " maps to ", column.name, " as: ", absl::StrJoin(pairs, ", "),
        ". This ordering comes from the data, not the calendar -- use these numbers exactly, and "
        "never assume a month's calendar position."));
  }
}

// Reduces a cell to its letters and digits in upper case, so "Acme Ltd." and "ACME-LTD" both
// become ACMELTD. Bytes from 0x80 up are kept as they are; without that, text in a non-Latin
// script would shrink to nothing.
std::string Squash(const nlohmann::json& cell) {
  std::string out;
  for (const char c : CellText(cell)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || absl::ascii_isalnum(byte))
      out += static_cast<char>(absl::ascii_toupper(byte));
  }
  return out;
}

bool LooksLikeSameThing(const nlohmann::json& a, const nlohmann::json& b) {
  const std::string left = Squash(a);
  const std::string right = Squash(b);
  // Values made of punctuation alone squash to empty texts, and two empty texts would score 1, so
  // empties are refused before the ratio is taken.
  return !left.empty() && !right.empty() && SimilarityRatio(left, right) >= kAlike;
}

// Finds a text column b that holds several spellings of the things column a names. The tests run
// from cheap to costly: distinct counts first, then whether each b belongs to a single a, then
// whether sampled pairs look alike. The line written gives names and counts, not cell values.
void VariantSpellings(const VTable& table, const HintQuery& query,
                      std::vector<std::string>& lines) {
  std::vector<const VColumn*> texts;
  for (const VColumn& column : table.Columns()) {
    if (IsText(column)) texts.push_back(&column);
  }
  if (texts.size() < 2) return;
  std::vector<int64_t> counts;
  for (const VColumn* column : texts) {
    std::optional<int64_t> count = Count(
        query,
        absl::StrCat("SELECT COUNT(DISTINCT ", Ident(column->name), ") FROM ", Ident(table.ref)));
    // The comparison below needs the counts of all text columns, and counts[i] must belong to
    // texts[i], so one failed count ends this hint for the table.
    if (!count) return;
    counts.push_back(*count);
  }
  for (size_t a = 0; a < texts.size(); ++a) {
    if (counts[a] < kVariantMinDistinct) continue;
    // Both orders of a pair are tried, as either column may be the one with the real values.
    for (size_t b = 0; b < texts.size(); ++b) {
      if (b == a || counts[b] == 0 ||
          static_cast<double>(counts[b]) < static_cast<double>(counts[a]) * kVariantMoreDistinct) {
        continue;
      }
      const std::string& name_a = texts[a]->name;
      const std::string& name_b = texts[b]->name;
      // Counts the values of b that occur with more than one value of a. Anything but 0 means b
      // does not determine a, so b cannot be a mere spelling of it.
      const std::optional<int64_t> split =
          Count(query, absl::StrCat("SELECT COUNT(*) FROM (SELECT ", Ident(name_b), " FROM ",
                                    Ident(table.ref), " GROUP BY ", Ident(name_b),
                                    " HAVING COUNT(DISTINCT ", Ident(name_a), ") > 1)"));
      if (!split || *split != 0) continue;
      std::optional<plugin::Result> pairs =
          Try(query, absl::StrCat("SELECT DISTINCT ", Ident(name_a), ", ", Ident(name_b), " FROM ",
                                  Ident(table.ref), " LIMIT ", kVariantPairs));
      if (!pairs || pairs->rows.empty()) continue;
      int alike = 0;
      for (const plugin::Row& row : pairs->rows) {
        if (row.size() >= 2 && LooksLikeSameThing(row[0], row[1])) ++alike;
      }
      // A column can determine another without resembling it, as a city does its country. The look
      // of the pairs tells spellings from such links. The rows were checked to be non-empty above,
      // so the division is sound.
      if (static_cast<double>(alike) / static_cast<double>(pairs->rows.size()) < kVariantShare) {
        continue;
      }
      lines.push_back(absl::StrCat(
          "  ", name_b, " holds variant spellings of ", name_a, " (", Thousands(counts[b]),
          " spellings for ", Thousands(counts[a]),
          " real values). ALWAYS group, join and compare on ", name_a, ". Grouping on ", name_b,
          " splits one real thing into several; selecting it after joining on ", name_a,
          " multiplies the rows."));
      // One line per real column is enough; further spelling columns of the same a are not looked
      // for.
      break;
    }
  }
}

// Warns when periods are laid out as columns. Only number columns with a period name count, and at
// least three are needed: JAN and FEB alone give no note, Q1 to Q4 do.
void PeriodNote(const VTable& table, std::vector<std::string>& lines) {
  std::vector<std::string> periods;
  for (const VColumn& column : table.Columns()) {
    if (IsNumber(column) && !PeriodColumnKind(column.name).empty()) periods.push_back(column.name);
  }
  if (periods.size() < kMinPeriodColumns) return;
  const std::string names = absl::StrJoin(periods, ", ");
  lines.push_back(absl::StrCat(
      "  NOTE: in \"", table.ref, "\" the columns ", names,
      " are TIME PERIODS, not separate measures. They cannot be compared with ORDER BY, because "
      "SQL orders rows and these are columns. Never answer a question about which period was "
      "highest/lowest, about trends, or about totals across periods by naming one of these "
      "columns directly. Turn them into rows first:\n    SELECT period, value FROM (UNPIVOT \"",
      table.ref, "\" ON ", names,
      " INTO NAME period VALUE value)\n  then filter, group, order or aggregate that result as "
      "normal. To total across all periods, sum the unpivoted value."));
}

// The longest matching block of a[alo, ahi) and b[blo, bhi).
std::tuple<size_t, size_t, size_t> LongestMatch(
    std::string_view a, std::string_view b,
    const std::unordered_map<char, std::vector<size_t>>& index, size_t alo, size_t ahi, size_t blo,
    size_t bhi) {
  // runs holds, for each position j in b, the length of the match that ends at j and at the
  // previous character of a. A match at i and j extends the run at j - 1 by one.
  size_t best_i = alo, best_j = blo, best_size = 0;
  std::unordered_map<size_t, size_t> runs;
  for (size_t i = alo; i < ahi; ++i) {
    std::unordered_map<size_t, size_t> next;
    auto found = index.find(a[i]);
    if (found != index.end()) {
      for (const size_t j : found->second) {
        if (j < blo) continue;
        // The positions in the index were added in ascending order, so nothing after this one can
        // be in range.
        if (j >= bhi) break;
        auto prev = j > 0 ? runs.find(j - 1) : runs.end();
        const size_t k = (prev != runs.end() ? prev->second : 0) + 1;
        next[j] = k;
        // Strictly greater, so among blocks of equal length the one found first, earliest in a, is
        // kept.
        if (k > best_size) {
          best_i = i - k + 1;
          best_j = j - k + 1;
          best_size = k;
        }
      }
    }
    runs = std::move(next);
  }
  // SimilarityRatio may have dropped frequent characters from the index, so the runs can stop
  // short of them. These two loops compare the texts directly and grow the block over such
  // neighbours, within the given bounds.
  while (best_i > alo && best_j > blo && a[best_i - 1] == b[best_j - 1]) {
    --best_i;
    --best_j;
    ++best_size;
  }
  while (best_i + best_size < ahi && best_j + best_size < bhi &&
         a[best_i + best_size] == b[best_j + best_size]) {
    ++best_size;
  }
  return {best_i, best_j, best_size};
}

}  // namespace

// Takes the longest common block, then does the same with what lies left and right of it, so
// blocks never cross. NORTHSIDE and NORTSIDE share NORT and SIDE: 2 * 8 / 17 is about 0.94. The
// count is in bytes.
double SimilarityRatio(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  const size_t n = b.size();
  std::unordered_map<char, std::vector<size_t>> index;
  for (size_t j = 0; j < n; ++j) index[b[j]].push_back(j);
  // In a long text, frequent characters would make the index lists long and the search slow, so
  // they cannot start a block. At 200 bytes the limit is 3: a character occurring 4 times is
  // dropped.
  if (n >= 200) {
    const size_t popular = n / 100 + 1;
    for (auto it = index.begin(); it != index.end();) {
      it = it->second.size() > popular ? index.erase(it) : std::next(it);
    }
  }
  size_t matched = 0;
  std::vector<std::tuple<size_t, size_t, size_t, size_t>> stack = {{0, a.size(), 0, n}};
  while (!stack.empty()) {
    const auto [alo, ahi, blo, bhi] = stack.back();
    stack.pop_back();
    const auto [i, j, size] = LongestMatch(a, b, index, alo, ahi, blo, bhi);
    if (size == 0) continue;
    matched += size;
    // A side is searched further only when both texts have something left there.
    if (alo < i && blo < j) stack.emplace_back(alo, i, blo, j);
    if (i + size < ahi && j + size < bhi) stack.emplace_back(i + size, ahi, j + size, bhi);
  }
  return 2.0 * static_cast<double>(matched) / static_cast<double>(a.size() + n);
}

std::string PeriodColumnKind(std::string_view name) {
  std::string_view trimmed = TrimSpace(name);
  if (!trimmed.empty() && trimmed.front() == '"') trimmed.remove_prefix(1);
  if (!trimmed.empty() && trimmed.back() == '"') trimmed.remove_suffix(1);
  const std::string upper = absl::AsciiStrToUpper(std::string(trimmed));
  // Plain month names are tested before the patterns, which all need a digit.
  if (MonthNames().contains(upper)) return "month";
  static const RE2 quarter(R"((?i)^Q[1-4]\n?$)");
  static const RE2 month_year(R"(^([A-Za-z]{3,9})[\s\-_/]?\d{2,4}\n?$)");
  static const RE2 year_month(R"(^\d{4}[\-_/](\d{1,2})\n?$)");
  std::string group;
  int month = 0;
  if (RE2::FullMatch(upper, quarter)) return "quarter";
  // The pattern takes any 3 to 9 letters before the digits, so the letters must also be a month
  // name: "JAN_24" passes, "ABC_24" does not.
  if (RE2::FullMatch(upper, month_year, &group) &&
      MonthNames().contains(absl::AsciiStrToUpper(group))) {
    return "month_year";
  }
  // The number is range-checked because the pattern allows two free digits: "2024-08" is a month,
  // "2024-13" is not.
  if (RE2::FullMatch(upper, year_month, &month) && month >= 1 && month <= 12) return "year_month";
  return "";
}

std::string FilesSchemaText(const Vocab& vocab, const HintQuery& query,
                            const std::string* question) {
  std::vector<std::string> lines;
  for (const VTable& table : vocab.Tables()) {
    if (table.kind == "saved_view") continue;
    std::string head = absl::StrCat("Table ", Ident(table.ref), " (from ",
                                    table.label.empty() ? table.ref : table.label, ", ",
                                    std::max<int64_t>(table.rows, 0), " rows)");
    if (const std::string about = OneLine(table.comment); !about.empty()) {
      absl::StrAppend(&head, " -- ", about);
    }
    // A single column with a meaning switches the whole table to one line per column; otherwise
    // all columns fit on the head line.
    bool described = false;
    for (const VColumn& column : table.Columns()) {
      described = described || !OneLine(column.meaning).empty();
    }
    if (described) {
      // The colon leads into the column lines and is left out after a comment that already ends a
      // sentence.
      if (!head.ends_with('.') && !head.ends_with('!') && !head.ends_with('?')) head += ":";
      lines.push_back(head);
      for (const VColumn& column : table.Columns()) {
        std::string line = absl::StrCat("  ", column.name, " (", column.db_type, ")");
        if (const std::string about = OneLine(column.meaning); !about.empty()) {
          absl::StrAppend(&line, " -- ", about);
        }
        lines.push_back(std::move(line));
      }
    } else {
      std::vector<std::string> columns;
      for (const VColumn& column : table.Columns()) {
        columns.push_back(absl::StrCat(column.name, " (", column.db_type, ")"));
      }
      lines.push_back(absl::StrCat(head, ": ", absl::StrJoin(columns, ", ")));
    }
    // The hints follow their table's own lines and are indented, which ties them to it in the
    // joined text.
    ValueHints(table, query, question, lines);
    PeriodMapping(table, query, lines);
    VariantSpellings(table, query, lines);
    PeriodNote(table, lines);
  }
  return absl::StrJoin(lines, "\n");
}

}  // namespace ks::answer
