#include "answer/year_cells.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

constexpr size_t kYearDigits = 4;
constexpr size_t kShortEndDigits = 2;
constexpr int kYearsPerCentury = 100;
constexpr size_t kFewestYears = 2;

// The first year, as SQL finds it: four digits led by 1 or 2 with no digit either side. Every
// engine's pattern below reads the same digits.
constexpr std::string_view kYearPattern = R"((?:^|[^0-9])([12][0-9]{3})(?:[^0-9]|$))";
// Oracle has no non-capturing group: the year is the second group.
constexpr std::string_view kCapturingYearPattern = R"((^|[^0-9])([12][0-9]{3})([^0-9]|$))";
// MySQL's and MariaDB's REGEXP_SUBSTR give no group; both know look-arounds.
constexpr std::string_view kBareYearPattern = R"((?<![0-9])[12][0-9]{3}(?![0-9]))";

bool Digit(char c) { return c >= '0' && c <= '9'; }

struct DigitRun {
  size_t at = 0;
  size_t size = 0;
  int value = 0;
};

std::vector<DigitRun> DigitRuns(std::string_view cell) {
  std::vector<DigitRun> runs;
  for (size_t at = 0; at < cell.size();) {
    if (!Digit(cell[at])) {
      ++at;
      continue;
    }
    DigitRun run{.at = at};
    while (at < cell.size() && Digit(cell[at])) {
      if (run.size < kYearDigits + 1) run.value = run.value * 10 + (cell[at] - '0');
      ++run.size;
      ++at;
    }
    runs.push_back(run);
  }
  return runs;
}

bool YearRun(const DigitRun& run) {
  return run.size == kYearDigits && run.value >= 1000 && run.value <= 2999;
}

// The text between two runs, or after the last one, without spaces.
std::string_view Between(std::string_view cell, size_t from, size_t to) {
  return TrimSpace(cell.substr(from, to - from));
}

// True for a dash or slash joining the two ends of a span ("1952–56", "2001/02").
bool SpanJoin(std::string_view text) {
  return text == "-" || text == "–" || text == "—" || text == "/" || text == "to";
}

// True for what may follow a span's dash when the span is still open ("2009–", "2009–present").
bool OpenEnd(std::string_view rest) {
  const std::string lower = Lower(TrimSpace(rest));
  return lower.empty() || lower == "present" || lower == "current" || lower == "now" ||
         lower == "today" || lower == "date";
}

// True for a cell that names a time and nothing else: a year, perhaps in a month or on a day, or
// a span of such, with a word of nearness before ("early 2012", "c. 1950") and notes in
// brackets or marks after ("1965 (re-issue)", "1977*"). "Opened 1931" or "Released: May 1999"
// is a note that holds a year, not the row's time.
bool TimeCell(std::string_view cell) {
  static const RE2 kTime = [] {
    const std::string month =
        R"((?:jan(?:uary)?|feb(?:ruary)?|mar(?:ch)?|apr(?:il)?|may|june?|july?|aug(?:ust)?|)"
        R"(sep(?:t(?:ember)?)?|oct(?:ober)?|nov(?:ember)?|dec(?:ember)?)\.?)";
    const std::string day = R"(\d{1,2}(?:st|nd|rd|th)?)";
    const std::string before_year = "(?:" + month + R"(\s+)" + day + R"(,?\s+|)" + day +
                                    R"(\s+(?:of\s+)?)" + month + R"(,?\s+|)" + month + R"(,?\s+|)" +
                                    day + "/" + day +
                                    R"(/|(?:spring|summer|autumn|fall|winter)\s+)?)";
    const std::string year = R"([12]\d{3}(?:[-/]\d{1,2}[-/]\d{1,2})?)";
    const std::string near = R"((?:(?:early|late|mid|c\.|ca\.|circa|around|about)\s*-?\s*)?)";
    const std::string end = R"((?:\s*(?:-|–|—|/|to)\s*(?:)" + before_year + year +
                            R"(|\d{2}|present|current|now|today|date)?)?)";
    const std::string notes = R"((?:\s*(?:\([^()]*\)|\[[^\]]*\]|\*+|†|‡|#))*)";
    return RE2("(?i)^\\s*" + near + before_year + year + end + notes + "\\s*$");
  }();
  return RE2::FullMatch(cell, kTime);
}

}  // namespace

std::string YearOfCellSql(const SqlDialect& dialect, std::string_view column) {
  const std::string cell = dialect.Quote(column);
  switch (dialect.engine()) {
    case SqlEngine::kDuckDB:
      return StrCat("TRY_CAST(regexp_extract(CAST(", cell, " AS VARCHAR), ",
                    dialect.Str(kYearPattern), ", 1) AS INTEGER)");
    case SqlEngine::kPostgres:
      return StrCat("CAST((regexp_match(CAST(", cell, " AS TEXT), ", dialect.Str(kYearPattern),
                    "))[1] AS INTEGER)");
    case SqlEngine::kOracle:
      return StrCat("TO_NUMBER(REGEXP_SUBSTR(", cell, ", ", dialect.Str(kCapturingYearPattern),
                    ", 1, 1, NULL, 2))");
    case SqlEngine::kMySQL:
      // MariaDB gives '' where nothing matches, which would cast to 0.
      return StrCat("CAST(NULLIF(REGEXP_SUBSTR(", cell, ", ", dialect.Str(kBareYearPattern),
                    "), '') AS SIGNED)");
    case SqlEngine::kMsSql: {
      // No regular expressions: a space on either side lets one LIKE pattern see the digits'
      // edges, and the year is the four digits after the first edge found.
      const std::string padded = StrCat("(' ' + CAST(", cell, " AS NVARCHAR(4000)) + ' ')");
      const std::string at =
          StrCat("PATINDEX(", dialect.Str("%[^0-9][12][0-9][0-9][0-9][^0-9]%"), ", ", padded, ")");
      return StrCat("(CASE WHEN ", at, " > 0 THEN CAST(SUBSTRING(", padded, ", ", at,
                    " + 1, 4) AS INT) END)");
    }
  }
  throw InvalidArgument("years within text cells are not read on this database");
}

CellYearReading ReadCellYears(std::string_view cell) {
  CellYearReading reading;
  const std::vector<DigitRun> runs = DigitRuns(cell);
  if (runs.empty()) return reading;
  reading.digits = true;
  CellYears years;
  bool any = false;
  bool open = false;
  int high = 0;
  for (size_t index = 0; index < runs.size(); ++index) {
    const DigitRun& run = runs[index];
    const size_t end = run.at + run.size;
    if (YearRun(run)) {
      if (!any) years.first = years.low = high = run.value;
      any = true;
      years.low = std::min(years.low, run.value);
      high = std::max(high, run.value);
      // "2009–" or "2009–present": a span not yet ended.
      const std::string_view rest = cell.substr(end);
      const std::string_view trimmed = TrimSpace(rest);
      for (const std::string_view dash : {"-", "–", "—"}) {
        if (trimmed.starts_with(dash) && index + 1 == runs.size() &&
            OpenEnd(trimmed.substr(dash.size()))) {
          open = true;
        }
      }
      continue;
    }
    // "1952–56", "2001/02": the last two digits of a span's end, in the century of its start.
    // A day or month written after ("1998/12/05") continues a date instead.
    const std::string_view next_join =
        index + 1 < runs.size() ? Between(cell, end, runs[index + 1].at) : std::string_view();
    const bool continued = SpanJoin(next_join) || next_join == ".";
    const bool short_end = run.size == kShortEndDigits && index > 0 && YearRun(runs[index - 1]) &&
                           !continued &&
                           SpanJoin(Between(cell, runs[index - 1].at + kYearDigits, run.at));
    if (short_end) {
      const int start = runs[index - 1].value;
      int last = start - start % kYearsPerCentury + run.value;
      if (last < start) last += kYearsPerCentury;
      high = std::max(high, last);
      continue;
    }
    // Days and ordinals ("21", "2nd") beside a year are no years; three digits or five and more
    // are years half written ("194?") or other figures.
    if (run.size == kYearDigits - 1 || run.size > kYearDigits) return reading;
  }
  if (!any) return reading;
  if (!open) years.high = high;
  reading.years = years;
  return reading;
}

bool HoldsYearCells(const VColumn& column) {
  if (column.kind != "text" || column.hidden || column.personal || column.samples.empty() ||
      column.distinct <= 0 || static_cast<int64_t>(column.samples.size()) < column.distinct) {
    return false;
  }
  size_t with_year = 0;
  for (const std::string& sample : column.samples) {
    const CellYearReading reading = ReadCellYears(sample);
    if (!reading.digits) continue;
    if (!reading.years || !TimeCell(sample)) return false;
    ++with_year;
  }
  return with_year >= kFewestYears && with_year * 2 >= column.samples.size();
}

bool BoundCutsCell(const VColumn& column, std::optional<int> first, std::optional<int> last) {
  return std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
    const std::optional<CellYears> years = ReadCellYears(cell).years;
    if (!years) return false;
    const bool low_inside = (!first || years->low >= *first) && (!last || years->low <= *last);
    const bool high_inside =
        years->high ? (!first || *years->high >= *first) && (!last || *years->high <= *last)
                    : !last;
    const bool all_before = first && years->high && *years->high < *first;
    const bool all_after = last && years->low > *last;
    return !(low_inside && high_inside) && !all_before && !all_after;
  });
}

}  // namespace ks::answer
