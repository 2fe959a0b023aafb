/*
 * Recognises tables that spread periods over columns, and describes the layout as JSON. Detect
 * first looks for numeric columns whose whole name is a period; with too few of those it tries
 * names made of a period and a measure word, such as "Jan Sales". Both routes rest on
 * ClassifyPeriodColumn, which works on the cleaned, upper-cased name. Cell values matter only in
 * the search for a total column, where sums are exact decimals. The helpers at the end read a
 * layout back from its stored JSON.
 */
#include "files/load/periods.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <map>

#include "files/core/number_forms.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/load/exact_decimal.h"
#include "files/readers/number.h"

namespace ks::files::load {
namespace {

namespace core = ks::files::core;
namespace readers = ks::files::readers;
using nlohmann::ordered_json;

// With fewer period columns than this, neither route reports a layout.
constexpr int kMinPeriods = 3;
constexpr size_t kTotalTestRows = 500;
constexpr int64_t kMinUsableRows = 10;
// At the minimum of 10 usable rows a single miss gives 0.9 and fails, so all must match; among 50
// rows one miss is allowed, as 49/50 is 0.98.
constexpr double kMinMatchShare = 0.98;

// The map is allocated once and never freed, so no destructor runs at exit while something might
// still use it. Keys are upper case, and lookups must be too.
const std::map<std::string, int, std::less<>>& MonthNumbers() {
  static const auto* months = new std::map<std::string, int, std::less<>>{
      {"JAN", 1},  {"JANUARY", 1},  {"FEB", 2},    {"FEBRUARY", 2},  {"MAR", 3},  {"MARCH", 3},
      {"APR", 4},  {"APRIL", 4},    {"MAY", 5},    {"JUN", 6},       {"JUNE", 6}, {"JUL", 7},
      {"JULY", 7}, {"AUG", 8},      {"AUGUST", 8}, {"SEP", 9},       {"SEPT", 9}, {"SEPTEMBER", 9},
      {"OCT", 10}, {"OCTOBER", 10}, {"NOV", 11},   {"NOVEMBER", 11}, {"DEC", 12}, {"DECEMBER", 12}};
  return *months;
}

// Returns 0 for a word that names no month, which callers use as the "not a month" test.
int MonthNumber(std::string_view upper) {
  auto it = MonthNumbers().find(upper);
  return it == MonthNumbers().end() ? 0 : it->second;
}

// Besides the listed marks and control characters, this accepts Unicode's separator categories, so
// a no-break space between month and year counts as well.
bool IsSeparator(char32_t c) {
  if (c == '-' || c == '_' || c == '/' || c == ' ' || (c >= 0x09 && c <= 0x0D) ||
      (c >= 0x1C && c <= 0x1F) || c == 0x85) {
    return true;
  }
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & U_GC_Z_MASK) != 0;
}

// Works in code points, so that the pattern checks count characters rather than bytes.
std::vector<char32_t> Decode(std::string_view text) {
  std::vector<char32_t> out;
  for (size_t pos = 0; pos < text.size();) {
    core::DecodedChar d = core::DecodeUtf8(text, pos);
    out.push_back(d.ch);
    pos += d.len;
  }
  return out;
}

// Every pattern tolerates one line feed at the very end.
std::string_view WithoutFinalNewline(std::string_view text) {
  // A line feed can outlast the trimming when it sits inside quotes: blanks are trimmed before the
  // quotes come off.
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsQuarter(std::string_view text) {
  return text.size() == 2 && (text[0] == 'Q' || text[0] == 'q') && text[1] >= '1' && text[1] <= '4';
}

// Letters, at most one separator, then 2 to 4 digits: APR-25, MAR2024.
bool IsMonthYear(std::string_view text) {
  std::vector<char32_t> cs = Decode(text);
  size_t i = 0;
  while (i < cs.size() && IsAsciiLetter(cs[i])) i++;
  // The bounds are the lengths of the shortest and longest month names, "MAY" and "SEPTEMBER".
  if (i < 3 || i > 9) return false;
  // The letters are ASCII, so the character count i is also a byte count and can cut the text
  // directly. The lookup needs upper case, which CleanPeriodName has supplied.
  if (MonthNumber(text.substr(0, i)) == 0) return false;
  if (i < cs.size() && IsSeparator(cs[i])) i++;
  size_t digits = cs.size() - i;
  if (digits < 2 || digits > 4) return false;
  return std::all_of(cs.begin() + static_cast<ptrdiff_t>(i), cs.end(),
                     [](char32_t c) { return core::DigitVal(c) >= 0; });
}

// Four digits, one of - _ /, then a month number 1 to 12: 2024-01.
bool IsYearMonth(std::string_view text) {
  std::vector<char32_t> cs = Decode(text);
  // Four digits, a mark and a month of one or two digits make 6 or 7 characters, so "2024-1"
  // passes as well as "2024-01".
  if (cs.size() < 6 || cs.size() > 7) return false;
  for (size_t i = 0; i < 4; i++) {
    if (core::DigitVal(cs[i]) < 0) return false;
  }
  if (cs[4] != '-' && cs[4] != '_' && cs[4] != '/') return false;
  int month = 0;
  for (size_t i = 5; i < cs.size(); i++) {
    int d = core::DigitVal(cs[i]);
    if (d < 0) return false;
    month = month * 10 + d;
  }
  // "2024-00" and "2024-13" have the right shape but are turned away here.
  return month >= 1 && month <= 12;
}

std::string_view TrimQuotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

// The number reading of the total-column test: valid commas, no other marks.
std::optional<ExactDecimal> ReshapeNumber(std::string_view cell) {
  // The commas have to be checked before they are erased, because a misplaced one could not be
  // told afterwards. "1,234" then reads as 1234.
  if (!readers::CommasValid(cell)) return std::nullopt;
  std::string text(core::TrimSpace(cell));
  std::erase(text, ',');
  // A blank cell is no number rather than zero, so the row it stands in is not counted by
  // FindTotalColumn.
  if (text.empty()) return std::nullopt;
  std::optional<readers::Decimal> d = readers::ReadDecimal(text);
  if (!d) return std::nullopt;
  return FromDecimal(*d);
}

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The first numeric column, not a period column, that holds each row's sum of
// the periods in at least 98% of at least 10 usable rows among the first 500.
std::optional<std::string> FindTotalColumn(const core::Rows& rows,
                                           const std::vector<std::string>& numeric,
                                           const std::vector<std::string>& periods) {
  size_t n = std::min(rows.Len(), kTotalTestRows);
  if (n == 0) return std::nullopt;
  std::vector<int> period_cols;
  for (const std::string& p : periods) period_cols.push_back(rows.Col(p));
  // A column that is not in the rows reads as blank cells, so it yields no usable rows instead of
  // an index out of range.
  auto cell = [&](size_t row, int col) {
    return col < 0 ? std::string_view() : rows.data[row][col];
  };
  // Candidates are tried in the order of `numeric`, and the first to pass wins even if a later one
  // matches better.
  for (const std::string& candidate : numeric) {
    if (Contains(periods, candidate)) continue;
    int col = rows.Col(candidate);
    int64_t usable = 0, matches = 0;
    for (size_t r = 0; r < n; r++) {
      std::optional<ExactDecimal> total = ReshapeNumber(cell(r, col));
      // A row without a readable total, or with an unreadable period cell, counts neither for nor
      // against the candidate.
      if (!total) continue;
      ExactDecimal sum;
      bool all = true;
      for (int pc : period_cols) {
        std::optional<ExactDecimal> v = ReshapeNumber(cell(r, pc));
        if (!v) {
          all = false;
          break;
        }
        sum = Add(sum, *v);
      }
      if (!all) continue;
      usable++;
      // |sum - total| <= max(0.001 × |total|, 1)
      ExactDecimal diff = Add(sum, Negate(*total));
      ExactDecimal one{1, 0};
      ExactDecimal magnitude = *total;
      if (magnitude.coefficient < 0) magnitude = Negate(magnitude);
      if (diff.coefficient < 0) diff = Negate(diff);
      ExactDecimal scaled = diff;
      // Multiplying the difference by 1000 stands in for taking a thousandth of the total. For a
      // total of 5000, a difference of 4 gives 4000 and matches, while 6 gives 6000 and does not;
      // for a total of 200, the fixed allowance of 1 decides.
      scaled.coefficient *= 1000;
      if (Compare(diff, one) <= 0 || Compare(scaled, magnitude) <= 0) matches++;
    }
    // The row count is tested first, so the division never has a zero divisor.
    if (usable >= kMinUsableRows &&
        static_cast<double>(matches) / static_cast<double>(usable) >= kMinMatchShare) {
      return candidate;
    }
  }
  return std::nullopt;
}

ordered_json NullOr(const std::string& text) {
  return text.empty() ? ordered_json(nullptr) : ordered_json(text);
}

// The cleaned first month when the year does not start in January.
std::string FinancialYearStart(const std::string& kind, const std::string& first) {
  // Only plain month names can show where the year starts. Columns that begin with "Apr" give
  // "APR"; those that begin with "January" give an empty string, which NullOr turns into null.
  if (kind != "month") return "";
  std::string cleaned = CleanPeriodName(first);
  return MonthNumber(cleaned) == 1 ? "" : cleaned;
}

// One column of a measure: the period part of its name, the full column name, and the kind that
// ClassifyPeriodColumn gave the period.
struct PeriodCol {
  std::string period;
  std::string col;
  std::string kind;
};

// Groups numeric columns by their measure word, ignoring case: "Jan Sales" and "Jan Qty" fall into
// the groups "sales" and "qty". A layout results only if the groups cover the same periods in the
// same order and all periods are of one kind.
std::optional<Layout> DetectMultiMeasure(const std::vector<std::string>& columns,
                                         const std::vector<std::string>& numeric) {
  // A vector of pairs keeps the measures in order of first appearance, where a map would sort
  // them.
  std::vector<std::pair<std::string, std::vector<PeriodCol>>> groups;
  for (const std::string& name : columns) {
    if (!Contains(numeric, name)) continue;
    std::optional<PeriodSplit> split = SplitPeriodAndMeasure(name);
    if (!split) continue;
    std::string key = core::LowerText(split->measure);
    auto it =
        std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (it == groups.end()) it = groups.insert(groups.end(), {key, {}});
    it->second.push_back({split->period, name, ClassifyPeriodColumn(split->period)});
  }
  if (groups.empty()) return std::nullopt;
  std::vector<std::string> labels;
  for (const PeriodCol& p : groups[0].second) labels.push_back(CleanPeriodName(p.period));
  for (const auto& [key, cols] : groups) {
    // One measure that lacks a month the others have rejects the whole layout, since the labels
    // are shared by position.
    if (cols.size() != labels.size()) return std::nullopt;
    for (size_t i = 0; i < cols.size(); i++) {
      if (CleanPeriodName(cols[i].period) != labels[i]) return std::nullopt;
    }
  }
  if (static_cast<int>(labels.size()) < kMinPeriods) return std::nullopt;
  // The first group cannot be empty: a group is created together with its first column.
  std::string kind = groups[0].second[0].kind;
  for (const auto& [key, cols] : groups) {
    for (const PeriodCol& p : cols) {
      if (p.kind != kind) return std::nullopt;
    }
  }
  std::vector<std::string> period_columns;
  ordered_json measures = ordered_json::object();
  for (const auto& [key, cols] : groups) {
    std::vector<std::string> names;
    for (const PeriodCol& p : cols) names.push_back(p.col);
    period_columns.insert(period_columns.end(), names.begin(), names.end());
    measures[key] = names;
  }
  // Whatever is not a period column identifies the row, including numeric columns whose names did
  // not split.
  std::vector<std::string> ids;
  for (const std::string& name : columns) {
    if (!Contains(period_columns, name)) ids.push_back(name);
  }
  // This form adds "period_labels" and "measures" to the keys Detect writes, and looks for no
  // total column.
  return Layout{{"period_columns", period_columns},
                {"period_labels", labels},
                {"measures", measures},
                {"id_columns", ids},
                {"total_column", nullptr},
                {"kind", kind},
                {"financial_year_start", NullOr(FinancialYearStart(kind, labels[0]))}};
}

}  // namespace

// Blanks go first, because quotes behind them would not be reached: a blank, then "Apr" in quotes,
// becomes APR.
std::string CleanPeriodName(std::string_view name) {
  return core::UpperText(TrimQuotes(core::TrimSpace(name)));
}

// Returns an empty string for a name that is no period. Detect and DetectMultiMeasure compare the
// returned words to keep kinds from mixing.
std::string ClassifyPeriodColumn(std::string_view name) {
  std::string cleaned = CleanPeriodName(name);
  std::string_view text = WithoutFinalNewline(cleaned);
  if (MonthNumber(cleaned) != 0) return "month";
  if (IsQuarter(text)) return "quarter";
  if (IsMonthYear(text)) return "month_year";
  if (IsYearMonth(text)) return "year_month";
  return "";
}

// "APR-25 Sales" does not split at the hyphen, as a digit follows, but at the blank, into "APR-25"
// and "Sales". "Jan_Net_Sales" splits at the first underscore and keeps "Net_Sales", since an
// underscore is also a word character.
std::optional<PeriodSplit> SplitPeriodAndMeasure(std::string_view name) {
  std::string_view text = WithoutFinalNewline(TrimQuotes(core::TrimSpace(name)));
  std::vector<char32_t> cs = Decode(text);
  auto is_word_char = [](char32_t c) {
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '%';
  };
  // The shortest leading part followed by separators and a measure word to the end.
  for (size_t start = 0, byte = 0; start < cs.size(); start++) {
    if (cs[start] == '\n') break;  // the leading part holds no line feed
    size_t i = start;
    while (i < cs.size() && IsSeparator(cs[i])) i++;
    if (i > start && i < cs.size() && IsAsciiLetter(cs[i]) &&
        std::all_of(cs.begin() + static_cast<ptrdiff_t>(i), cs.end(), is_word_char)) {
      std::string period(core::TrimSpace(text.substr(0, byte)));
      // The measure word is ASCII, so its bytes are its characters.
      std::string measure(text.substr(text.size() - (cs.size() - i)));
      if (period.empty() || measure.empty()) return std::nullopt;
      // The first split that fits the pattern is final. "Jan Net Sales" splits into "Jan Net" and
      // "Sales", and as "Jan Net" is no period, the name is given up.
      if (ClassifyPeriodColumn(period).empty() || !ClassifyPeriodColumn(name).empty()) {
        return std::nullopt;
      }
      return PeriodSplit{period, measure};
    }
    byte += core::DecodeUtf8(text, byte).len;
  }
  return std::nullopt;
}

// Periods are taken in column order, which also fixes the first period that FinancialYearStart
// looks at. The result is nullopt when no layout fits.
std::optional<Layout> Detect(const std::vector<std::string>& columns, const core::Rows& rows,
                             const std::vector<std::string>& numeric) {
  std::vector<std::string> periods;
  std::vector<std::string> kinds;
  for (const std::string& name : columns) {
    std::string kind = ClassifyPeriodColumn(name);
    // A period name over a column that is not numeric does not count as a period and ends up among
    // the id columns.
    if (kind.empty() || !Contains(numeric, name)) continue;
    periods.push_back(name);
    kinds.push_back(kind);
  }
  if (static_cast<int>(periods.size()) < kMinPeriods) return DetectMultiMeasure(columns, numeric);
  // Kinds must agree: "Jan", "Feb", "Mar" and "Q1" together give no layout.
  if (std::any_of(kinds.begin(), kinds.end(), [&](const std::string& k) { return k != kinds[0]; }))
    return std::nullopt;
  std::string total = FindTotalColumn(rows, numeric, periods).value_or("");
  std::vector<std::string> ids;
  for (const std::string& name : columns) {
    // The total column is neither a period nor an id, so it is reported under its own key only.
    if (!Contains(periods, name) && name != total) ids.push_back(name);
  }
  return Layout{{"period_columns", periods},
                {"id_columns", ids},
                {"total_column", NullOr(total)},
                {"kind", kinds[0]},
                {"financial_year_start", NullOr(FinancialYearStart(kinds[0], periods[0]))}};
}

// Gives nullopt for anything but a filled object, such as the null read from a layout of plain
// period columns, which has no "measures".
std::optional<MeasureList> Measures(const ordered_json& value) {
  if (!value.is_object() || value.empty()) return std::nullopt;
  MeasureList out;
  for (const auto& [key, columns] : value.items()) out.emplace_back(key, LayoutStrings(columns));
  return out;
}

Layout LayoutFromJson(const nlohmann::json& stored) {
  // nlohmann::json keeps object keys sorted, which is the order a plain map
  // of measures reads in.
  return Layout::parse(stored.dump());
}

std::vector<std::string> LayoutStrings(const ordered_json& value) {
  // The round trip through text converts ordered_json to the plain json handed to Strs.
  return core::Strs(nlohmann::json::parse(value.dump()));
}

std::string LayoutText(const ordered_json& value) {
  // A null, as stored for a missing total column or year start, reads back as an empty string,
  // which undoes NullOr.
  return value.is_string() ? value.get<std::string>() : "";
}

}  // namespace ks::files::load
