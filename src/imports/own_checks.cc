// The wizard's own checks of a read file: a header lower down, amounts typed as text, mixed
// currencies, blanks, row counters and columns without a heading.
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "base/strings.h"
#include "base/text.h"
#include "files/core/text_forms.h"
#include "files/readers/number.h"
#include "imports/analysis.h"

namespace ks::imports {
namespace {

using files::core::ColumnGuess;
using files::core::Parsed;

// Uses the file readers' own parser, so a check counts a cell as a number exactly when that parser
// accepts it.
bool ReadsAsNumber(std::string_view value) {
  return files::readers::ParseNumber(value).has_value();
}

// Goes by the type guessed for the whole column, not by single cells; a numeric column may still
// hold cells written as "1,200".
bool IsNumeric(const ColumnGuess& guess) {
  return guess.duck_db_type == "BIGINT" || guess.duck_db_type == "DOUBLE";
}

double RoundedPct(int64_t count, int64_t n) {
  if (n == 0) return 0;
  const double pct = 100.0 * static_cast<double>(count) / static_cast<double>(n);
  // Rounds to two decimals by scaling up, adding a half and flooring: 2 of 3 rows is 66.666…,
  // becomes 6667 after the floor, and gives 66.67. An empty file has returned 0 above, which
  // avoids dividing by zero.
  return std::floor(pct * 100 + 0.5) / 100;
}

// "1 row is" or "1,204 rows are".
std::string RowsPhrase(int64_t count) {
  return count == 1 ? "1 row is" : Thousands(count) + " rows are";
}

// Covers the five codes CurrencyOf can return. A code added there needs a name here and in
// Singular too, or the issue texts will show an empty gap where the currency belongs.
std::string_view Plural(std::string_view code) {
  if (code == "INR") return "rupees";
  if (code == "USD") return "US dollars";
  if (code == "EUR") return "euros";
  if (code == "GBP") return "pounds";
  return code == "JPY" ? "yen" : "";
}

std::string_view Singular(std::string_view code) {
  if (code == "INR") return "rupee";
  if (code == "USD") return "US dollar";
  if (code == "EUR") return "euro";
  if (code == "GBP") return "pound";
  return code == "JPY" ? "yen" : "";
}

// `action` is the key a decision refers to, and an issue's `recommended` and `no_change` fields
// name one of these keys, so the spellings must match. `done` is the sentence for after the choice
// is made.
Option MakeOption(std::string action, std::string label, std::string effect, bool recommended,
                  std::string done) {
  return Option{.action = std::move(action),
                .label = std::move(label),
                .effect = std::move(effect),
                .recommended = recommended,
                .done = std::move(done)};
}

// The index counts from 0 and the texts count from 1. An index of 2 gives "Header found on row 3",
// with 2 rows above it left out and "rows 1 to 3" as the place. Index 0 means the header is where
// it is expected, and nothing is reported.
std::optional<Issue> HeaderRow(const Parsed& parsed) {
  const int64_t h = parsed.header_row_index;
  if (h <= 0) return std::nullopt;
  const bool one = h == 1;
  const std::string title = absl::StrFormat("Header found on row %d", h + 1);
  return Issue{
      .id = "file.header_row",
      .kind = "header_row",
      .severity = "info",
      .icon = "rows",
      .headline = title,
      .title = title,
      .detail = absl::StrFormat(
          "The column names are on row %d; the %s above it (a title or group headings) %s not "
          "data and %s left out.",
          h + 1, one ? "1 row" : Thousands(h) + " rows", one ? "is" : "are", one ? "was" : "were"),
      .rows = h,
      .where = absl::StrFormat("rows 1 to %d", h + 1)};
}

// Looks only for signs of hand typing, not for a valid number: "1,24,500" and "500/-" match,
// "124500" does not, and a text such as "Pune, India" matches because of its comma. NumberFormats
// therefore also asks ReadsAsNumber.
bool LooksTyped(std::string_view cell) {
  for (std::string_view mark : {",", "₹", "$", "£", "€", "Rs", "INR"}) {
    if (cell.find(mark) != std::string_view::npos) return true;
  }
  return TrimSpace(cell).ends_with("/-");
}

// Gives one issue for the whole file rather than one per column. It walks the numeric columns,
// counts the cells that both look typed and parse, and adds the counts up; a column without such
// cells is not listed. It is informational and offers no options.
std::optional<Issue> NumberFormats(const Parsed& parsed) {
  std::vector<std::string> listed, examples;
  int64_t sum = 0;
  for (const ColumnGuess& guess : parsed.columns) {
    if (!IsNumeric(guess) || !parsed.rows.Has(guess.original_name)) continue;
    int64_t count = 0;
    for (std::string_view cell : parsed.rows.Column(guess.original_name)) {
      if (!LooksTyped(cell) || !ReadsAsNumber(cell)) continue;
      // Takes the first matching cell of a column and stops at three examples, so they show
      // different columns instead of one column's first three cells.
      if (count == 0 && examples.size() < 3) examples.emplace_back(TrimSpace(cell));
      ++count;
    }
    if (count == 0) continue;
    listed.push_back(guess.original_name);
    sum += count;
  }
  if (listed.empty()) return std::nullopt;
  // Up to three columns are named in full; with five, the text is the first two "and 3 more".
  const std::string where = listed.size() < 4 ? absl::StrJoin(listed, ", ")
                                              : absl::StrFormat("%s, %s and %d more", listed[0],
                                                                listed[1], listed.size() - 2);
  return Issue{.id = "file.number_formats",
               .kind = "number_formats",
               .severity = "info",
               .icon = "number",
               .columns = listed,
               .headline = "Text numbers turned into numbers",
               .title = "Amounts written as text read as numbers",
               .detail = Thousands(sum) +
                         " values were written the way people type amounts — grouped in lakhs "
                         "(1,24,500), with ₹, Rs. or INR, or ending in /- — and were read as "
                         "numbers. 1,24,500 is 124500.",
               .rows = sum,
               .examples = examples,
               .where = where};
}

// Reports a column whose marked amounts carry at least two currencies. Text columns are looked at
// as well as numeric ones, since currency marks can keep a column from being guessed as a number.
// The counting is left to CurrencyStats, and the issue keeps its result in `currency`, so the
// per-row assignment travels with the issue.
std::optional<Issue> MixedCurrency(const Parsed& parsed, int64_t n, const ColumnGuess& guess) {
  const std::string& col = guess.original_name;
  if (!IsNumeric(guess) && guess.duck_db_type != "VARCHAR") return std::nullopt;
  std::shared_ptr<const CurrencyStat> stat = CurrencyStats(parsed, col);
  if (!stat) return std::nullopt;
  const std::string& major = stat->major;
  // Index 1 is valid because CurrencyStats returns null for fewer than two currencies; the codes
  // are sorted with the most frequent first.
  const std::string& second = stat->codes[1];
  int64_t others = 0;
  // Starts at 1 to pass over the major currency. With INR on 90 rows, USD on 7 and EUR on 3, this
  // gives 10.
  for (size_t i = 1; i < stat->codes.size(); ++i) others += stat->rows.at(stat->codes[i]);
  const int64_t main_rows = stat->rows.at(major);
  const size_t codes = stat->codes.size();

  Issue issue{.id = col + ".mixed_currency",
              .kind = "mixed_currency",
              .severity = "high",
              .icon = "money",
              .column = col,
              .headline = codes == 2 ? "Amounts are in two currencies"
                                     : absl::StrFormat("Amounts are in %d currencies", codes),
              .title = col + ": amounts in " + absl::StrJoin(stat->codes, " and "),
              .detail = absl::StrFormat(
                  "%s in %s and %s in %s. Adding them together gives a number that means nothing.",
                  RowsPhrase(others), Plural(second), RowsPhrase(main_rows), Plural(major)),
              .rows = others,
              .rows_pct = RoundedPct(others, n),
              .recommended = "add_column",
              .reason =
                  "Nothing is converted and nothing is lost: every row keeps its own amount and "
                  "gets a currency label, so chat can show totals per currency and never adds them "
                  "together.",
              .where = col,
              .currency = stat};
  for (const std::string& code : {major, second}) {
    auto it = stat->example.find(code);
    if (it != stat->example.end()) issue.examples.push_back(it->second);
  }
  issue.options.push_back(MakeOption(
      "add_column", "Keep both and add a Currency column",
      "Nothing is converted. Every row keeps its own amount and gets a currency label. Chat shows "
      "totals per currency.",
      true, "Kept both currencies, added a Currency column"));
  // Conversion takes a single rate, which can only describe one pair of currencies, so with three
  // or more codes the option is not offered.
  if (codes == 2) {
    Option convert = MakeOption(
        "convert", StrCat("Convert ", Plural(second), " to ", Plural(major)),
        absl::StrFormat("Changes the amount in those %s rows using one rate that you provide.",
                        Thousands(others)),
        false, StrCat("Converted ", Plural(second), " to ", Plural(major)));
    convert.params.push_back(
        Param{.name = "rate",
              .label = StrCat(CurrencySymbol(major), " per ", CurrencySymbol(second), "1"),
              .placeholder = "Enter your rate",
              .help = "I never look up rates. Your number is saved with the data."});
    issue.options.push_back(std::move(convert));
  }
  issue.options.push_back(MakeOption(
      "set_aside", absl::StrFormat("Set the %s %s rows aside", Thousands(others), Singular(second)),
      StrCat("Leave them out for now. Everything left is in ", Plural(major), "."), false,
      StrCat("Set the ", Singular(second), " rows aside")));
  return issue;
}

// Considers text columns only and collects the zero-based positions of cells that are empty after
// trimming, so a cell of spaces counts as blank. The first filled cell is kept as an example to
// set beside "(empty)".
std::optional<Issue> Blanks(const Parsed& parsed, int64_t n, const ColumnGuess& guess) {
  const std::string& col = guess.original_name;
  if (guess.duck_db_type != "VARCHAR" || n == 0 || !parsed.rows.Has(col)) return std::nullopt;
  std::vector<int64_t> blank_rows;
  std::string first;
  const std::vector<std::string_view> cells = parsed.rows.Column(col);
  for (size_t row = 0; row < cells.size(); ++row) {
    const std::string_view value = TrimSpace(cells[row]);
    if (value.empty()) {
      blank_rows.push_back(static_cast<int64_t>(row));
    } else if (first.empty()) {
      first = std::string(value);
    }
  }
  const auto j = static_cast<int64_t>(blank_rows.size());
  // Stays silent for a column without blanks, for one that is blank throughout, and when under
  // 0.5% of the rows are blank. In 1,000 rows, 4 blanks are passed over and 5 are reported. The
  // middle test also guarantees that `first` was filled.
  if (j == 0 || j >= n || static_cast<double>(j) < 0.005 * static_cast<double>(n)) {
    return std::nullopt;
  }
  return Issue{
      .id = col + ".blanks",
      .kind = "blanks",
      .severity = "low",
      .icon = "text",
      .column = col,
      .headline = "Some " + col + " values are empty",
      .title = col + ": " + RowsPhrase(j) + " empty",
      .detail = absl::StrFormat(
          "%s of %s rows have no %s. Often that is right (not every customer has one).",
          Thousands(j), Thousands(n), col),
      .rows = j,
      .rows_pct = RoundedPct(j, n),
      .examples = {first, "(empty)"},
      .options = {MakeOption("keep", "Leave them empty, shown as “Not set”", "No change", true,
                             "Left empty " + col + " values empty (shown as “Not set”)"),
                  MakeOption("fill", "Write “Not set” into them", "Values filled", false,
                             "Wrote “Not set” into empty " + col + " values"),
                  MakeOption("set_aside", "Set those rows aside", "Rows set aside", false,
                             "Set aside rows with no " + col)},
      .recommended = "keep",
      .reason = "Empty is honest: chat shows these rows as “Not set” and never guesses a value.",
      .no_change = "keep",
      .where = col,
      .row_idx = std::move(blank_rows)};
}

// A whole number in plain decimal digits with an optional sign.
std::optional<int64_t> PlainInteger(std::string_view text) {
  // Skips one leading sign. A lone sign or an empty text leaves no digits and is refused, which
  // also makes reading text[0] at the end valid. The limit of 18 digits keeps the sum below from
  // overflowing, as an int64_t holds any 18-digit number.
  size_t pos = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
  if (pos == text.size() || text.size() - pos > 18) return std::nullopt;
  int64_t value = 0;
  for (size_t i = pos; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return text[0] == '-' ? -value : value;
}

// Recognises a whole-number column that starts at 0 or 1 and rises by exactly one per row. At
// least three rows are required, because two would match too easily by chance and the texts quote
// the first three values. The last value is computed, not read: starting at 0 over 1,204 rows it
// is 1,203.
std::optional<Issue> RowCounter(const Parsed& parsed, int64_t n, const ColumnGuess& guess) {
  const std::string& col = guess.original_name;
  if (guess.duck_db_type != "BIGINT" || n < 3 || !parsed.rows.Has(col)) return std::nullopt;
  const std::vector<std::string_view> cells = parsed.rows.Column(col);
  std::optional<int64_t> first = PlainInteger(TrimSpace(cells[0]));
  if (!first || (*first != 0 && *first != 1)) return std::nullopt;
  for (size_t row = 0; row < cells.size(); ++row) {
    std::optional<int64_t> value = PlainInteger(TrimSpace(cells[row]));
    // One gap, repeat, blank or differently written number rules the column out: 1, 2, 3, 5 fails
    // at row index 3, where 1 + 3 = 4 is expected. PlainInteger is strict on purpose here, so
    // "1,000" ends the match as well.
    if (!value || *value != *first + static_cast<int64_t>(row)) return std::nullopt;
  }
  const int64_t f = *first;
  return Issue{.id = col + ".row_counter",
               .kind = "row_counter",
               .severity = "low",
               .icon = "columns",
               .column = col,
               .headline = col + " only numbers the rows",
               .title = col + ": a row counter, not data",
               .detail = absl::StrFormat(
                   "%s runs %d, %d, %d … %s, one more on each row: a counter the program that "
                   "exported the file added. Adding it up or grouping by it means nothing.",
                   col, f, f + 1, f + 2, Thousands(f + n - 1)),
               .rows = n,
               .rows_pct = 100,
               .examples = {std::to_string(f), std::to_string(f + 1), std::to_string(f + 2)},
               .options = {MakeOption("drop", "Leave it out", "column left out", true,
                                      "Left out " + col + " (a row counter)"),
                           MakeOption("keep", "Keep it", "No change", false, "Kept " + col)},
               .recommended = "drop",
               .reason =
                   "It is a row number, not something about the sale, so it is left out. "
                   "Keep it if you use it to find rows in the file.",
               .no_change = "keep",
               .where = col};
}

// An export's placeholder heading: "Unnamed: 3" or "column_7".
bool IsPlaceholderName(std::string_view name) {
  // Stays empty when nothing follows the prefix, so "column_" alone is not a placeholder. Other
  // text after the prefix, as in "column_total", is refused too, since it may be a real name. The
  // 9 and 7 below are the lengths of the two prefixes.
  std::string_view digits;
  if (name.starts_with("Unnamed: ")) {
    digits = name.substr(9);
  } else if (name.starts_with("column_")) {
    digits = name.substr(7);
  } else {
    return false;
  }
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Decides by the heading alone, whatever type was guessed, and counts the filled cells so that the
// person can judge whether the column is worth keeping. Leaving it out is recommended even when it
// has values.
std::optional<Issue> UnnamedColumn(const Parsed& parsed, int64_t n, const ColumnGuess& guess) {
  const std::string& col = guess.original_name;
  if (!IsPlaceholderName(col) || !parsed.rows.Has(col)) return std::nullopt;
  int64_t j = 0;
  std::string first;
  for (std::string_view cell : parsed.rows.Column(col)) {
    const std::string_view value = TrimSpace(cell);
    if (value.empty()) continue;
    if (j++ == 0) first = std::string(value);
  }
  Issue issue{.id = col + ".unnamed",
              .kind = "unnamed_column",
              .severity = "low",
              .icon = "columns",
              .column = col,
              .headline = col + " has no name",
              .title = col + ": a column without a heading",
              .rows = j,
              .rows_pct = RoundedPct(j, n),
              .options = {MakeOption("drop", "Leave it out", "column left out", true,
                                     "Left out " + col + " (no heading)"),
                          MakeOption("keep", "Keep it", "No change", false, "Kept " + col)},
              .recommended = "drop",
              .reason =
                  "A column without a heading is usually left over from an export, so it "
                  "is left out. Keep it if you know what it holds.",
              .no_change = "keep",
              .where = col};
  // Without a filled cell `first` is empty, so this branch quotes no value and adds no example.
  if (j == 0) {
    issue.detail = "The column has no heading in the file and no row has a value in it.";
  } else {
    issue.detail = absl::StrFormat(
        "The column has no heading in the file (%s is the name the export gave it); %s of %s "
        "rows have a value (e.g. %s), and nothing says what it means.",
        col, Thousands(j), Thousands(n), Quote(first));
    issue.examples.push_back(first);
  }
  return issue;
}

}  // namespace

// Finds a currency mark without checking that the rest is an amount, so callers pair it with a
// number test. The text is upper-cased first, which makes "usd 20" and "USD 20" equal. Tests run
// in a fixed order and the first hit wins: a cell holding both ₹ and $ is INR. An empty result
// means no known mark.
std::string CurrencyOf(std::string_view value) {
  const std::string text = files::core::UpperText(TrimSpace(value));
  if (text.empty()) return "";
  auto has = [&](std::string_view mark) { return text.find(mark) != std::string::npos; };
  // "RS" counts only at the start, because those two letters also occur inside ordinary words.
  if (has("₹") || text.starts_with("RS") || has("INR")) return "INR";
  if (has("$") || has("USD")) return "USD";
  if (has("€") || has("EUR")) return "EUR";
  if (has("£") || has("GBP")) return "GBP";
  if (has("¥") || has("JPY")) return "JPY";
  return "";
}

// Works in two passes. The first counts only marked amounts, to find the currencies and the major
// one; the second gives each readable amount a currency and adds up the totals. For "₹500",
// "₹700", "$20" and "300" the first pass finds INR 2 and USD 1; the second counts "300" as INR, so
// INR has 3 rows totalling 1500, `unmarked` is 1 and `of` is 0, 0, 1, 0. Returns null when the
// column is absent or has fewer than two currencies.
std::shared_ptr<const CurrencyStat> CurrencyStats(const Parsed& parsed, std::string_view column) {
  if (!parsed.rows.Has(column)) return nullptr;
  const std::vector<std::string_view> cells = parsed.rows.Column(column);
  auto stat = std::make_shared<CurrencyStat>();
  stat->column = std::string(column);
  for (std::string_view cell : cells) {
    const std::string code = CurrencyOf(cell);
    if (code.empty() || !ReadsAsNumber(cell)) continue;
    if (stat->rows[code]++ == 0) stat->example[code] = std::string(TrimSpace(cell));
  }
  if (stat->rows.size() < 2) return nullptr;
  for (const auto& [code, count] : stat->rows) stat->codes.push_back(code);
  // The order is fixed here, before unmarked amounts are counted. They go to the major code alone,
  // so its lead can only grow and the order still holds after the second pass.
  std::stable_sort(stat->codes.begin(), stat->codes.end(),
                   [&](const auto& a, const auto& b) { return stat->rows[a] > stat->rows[b]; });
  stat->major = stat->codes.front();
  // Entries are indexes into `codes`, with -1 for rows that have no readable amount. Code using
  // `of` must test for -1 before indexing.
  stat->of.assign(cells.size(), -1);
  for (size_t row = 0; row < cells.size(); ++row) {
    if (TrimSpace(cells[row]).empty()) continue;
    auto amount = files::readers::ParseNumber(cells[row]);
    std::string code = CurrencyOf(cells[row]);
    if (code.empty() || !amount) {
      if (!amount) continue;
      // An amount without a mark is taken to be in the major currency and is counted separately in
      // `unmarked`, so the assumption stays visible.
      code = stat->major;
      ++stat->unmarked;
      ++stat->rows[code];
      stat->example.try_emplace(code, std::string(TrimSpace(cells[row])));
    }
    // The search finds its code each time: a marked amount was counted in the first pass by the
    // same two tests, and an unmarked one has just been given the major code.
    const auto position = std::find(stat->codes.begin(), stat->codes.end(), code);
    stat->of[row] = static_cast<int>(position - stat->codes.begin());
    stat->total[code] += files::readers::Float(*amount);
  }
  return stat;
}

// Fixes the order of the issues: the two about the file first, then mixed currencies, blanks, and
// finally counters and unnamed columns, each group in column order. One column can appear in
// several groups. An empty result means that no check had something to report.
std::vector<Issue> OwnChecks(const Parsed& parsed) {
  std::vector<Issue> out;
  const auto n = static_cast<int64_t>(parsed.rows.Len());
  auto add = [&](std::optional<Issue> issue) {
    if (issue) out.push_back(std::move(*issue));
  };
  add(HeaderRow(parsed));
  add(NumberFormats(parsed));
  for (const ColumnGuess& guess : parsed.columns) add(MixedCurrency(parsed, n, guess));
  for (const ColumnGuess& guess : parsed.columns) add(Blanks(parsed, n, guess));
  for (const ColumnGuess& guess : parsed.columns) {
    // The counter test goes first and the other runs only if it finds nothing, so a column gets at
    // most one of these two issues. "Unnamed: 0" holding 0, 1, 2, 3 is reported as a row counter,
    // the more telling description.
    std::optional<Issue> counter = RowCounter(parsed, n, guess);
    add(counter ? std::move(counter) : UnnamedColumn(parsed, n, guess));
  }
  return out;
}

}  // namespace ks::imports
