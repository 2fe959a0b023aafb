#include "answer/score_cells.h"

#include <absl/strings/numbers.h>
#include <absl/strings/str_replace.h>
#include <re2/re2.h>

#include <string>

#include "answer/two_numbers.h"
#include "answer/year_cells.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

// PairPattern with every group capturing, for Oracle, whose expressions have no
// non-capturing group: the two numbers are groups 2 and 4. Made from PairPattern, so that the
// shape of a cell Oracle reads cannot drift from the one every other engine reads.
const std::string& CapturingPairPattern() {
  static const std::string kPattern =
      absl::StrReplaceAll(std::string(PairPattern()), {{"(?:", "("}});
  return kPattern;
}

// The SQL of a cell's first (`which` 1) or second (2) number; NULL for a cell of another shape.
std::string PairNumber(const SqlDialect& dialect, std::string_view column, int which) {
  const std::string cell = dialect.Quote(column);
  switch (dialect.engine()) {
    case SqlEngine::kDuckDB:
      return StrCat("TRY_CAST(regexp_extract(", cell, ", ", dialect.Str(PairPattern()), ", ", which,
                    ") AS INTEGER)");
    case SqlEngine::kPostgres:
      // regexp_match gives NULL for a cell that does not match, and its groups hold digits only.
      return StrCat("CAST((regexp_match(CAST(", cell, " AS TEXT), ", dialect.Str(PairPattern()),
                    "))[", which, "] AS INTEGER)");
    case SqlEngine::kOracle:
      return StrCat("TO_NUMBER(REGEXP_SUBSTR(", cell, ", ", dialect.Str(CapturingPairPattern()),
                    ", 1, 1, NULL, ", which == 1 ? 2 : 4, "))");
    case SqlEngine::kMySQL: {
      // MySQL's and MariaDB's REGEXP_SUBSTR give no group: once the whole cell has the shape,
      // the first run of digits is the first number (an outcome letter holds none), and the
      // second is the run the note or the end follows.
      const std::string_view digits =
          which == 1 ? R"([0-9]+)" : R"([0-9]+(?=\s*(\([^()]*\))?\s*$))";
      return StrCat("CASE WHEN ", cell, " REGEXP ", dialect.Str(PairPattern()),
                    " THEN CAST(REGEXP_SUBSTR(", cell, ", ", dialect.Str(digits),
                    ") AS SIGNED) END");
    }
    case SqlEngine::kMsSql: {
      // No regular expressions: the outcome letter is cut off, the first number runs up to the
      // first dash and the second from it to a note's bracket; TRY_CAST refuses anything else.
      const std::string trimmed = StrCat("LTRIM(", cell, ")");
      const std::string bare =
          StrCat("(CASE WHEN ", trimmed, " LIKE '[WLDTwldt] %' THEN LTRIM(SUBSTRING(", trimmed,
                 ", 2, 4000)) ELSE ", trimmed, " END)");
      const std::string dashes = dialect.Str("%[-–—:]%");
      const std::string dash_at = StrCat("PATINDEX(", dashes, ", ", bare, ")");
      const std::string after = StrCat("LTRIM(SUBSTRING(", bare, ", ", dash_at, " + 1, 4000))");
      // TRY_CAST reads '' as 0: each part must start with a digit before it is cast.
      const std::string shape =
          StrCat(bare, " LIKE ", dialect.Str("[0-9]%[-–—:]%"), " AND ", after, " LIKE '[0-9]%'");
      // A cell with no dash gives LEFT a NULL length, not a negative one, should the server
      // work the part out before the shape is known.
      const std::string part =
          which == 1 ? StrCat("LEFT(", bare, ", NULLIF(", dash_at, ", 0) - 1)")
                     : StrCat("LEFT(", after, ", CHARINDEX('(', ", after, " + '(') - 1)");
      return StrCat("CASE WHEN ", shape, " THEN TRY_CAST(", part, " AS INT) END");
    }
  }
  throw InvalidArgument("numbers within text cells are not read on this database");
}

}  // namespace

std::string PairFigureSql(const SqlDialect& dialect, std::string_view column,
                          std::string_view figure) {
  if (figure == kYearOfCell) return YearOfCellSql(dialect, column);
  const std::string first = PairNumber(dialect, column, 1);
  const std::string second = PairNumber(dialect, column, 2);
  if (figure == "margin") return StrCat("ABS(", first, " - ", second, ")");
  if (figure == "total") return StrCat("(", first, " + ", second, ")");
  // A span is of two whole years, the second not before the first: "1954–65" is no span of
  // 1954 years less, and a column too varied to sample may hold such cells unseen.
  if (figure == "span") {
    return StrCat("(CASE WHEN ", first, " >= 1000 AND ", second, " >= ", first, " THEN ", second,
                  " - ", first, " END)");
  }
  if (figure == "first") return first;
  if (figure == "second") return second;
  // GREATEST and LEAST are missing from older SQL Server; a CASE reads the same everywhere.
  if (figure == "high" || figure == "low") {
    return StrCat("(CASE WHEN ", first, figure == "high" ? " >= " : " <= ", second, " THEN ", first,
                  " ELSE ", second, " END)");
  }
  // The side's outcome leads the cell: its own number is the larger of a win and the smaller of
  // a loss, the opponent's the other one; a draw's two numbers are one. A cell with no letter,
  // or a draw of two numbers, is left out.
  if (figure == "own" || figure == "other") {
    const std::string cell = StrCat("LTRIM(", dialect.Quote(column), ")");
    const auto led_by = [&](char upper) {
      const char lower = static_cast<char>(upper - 'A' + 'a');
      return StrCat("(", cell, " LIKE ", dialect.Str(StrCat(std::string(1, upper), " %")), " OR ",
                    cell, " LIKE ", dialect.Str(StrCat(std::string(1, lower), " %")), ")");
    };
    const std::string high = PairFigureSql(dialect, column, "high");
    const std::string low = PairFigureSql(dialect, column, "low");
    const bool own = figure == "own";
    return StrCat("(CASE WHEN ", led_by('W'), " THEN ", own ? high : low, " WHEN ", led_by('L'),
                  " THEN ", own ? low : high, " WHEN (", led_by('D'), " OR ", led_by('T'), ") AND ",
                  first, " = ", second, " THEN ", first, " END)");
  }
  throw InvalidArgument(StrCat("unknown figure of two numbers ", ks::Quote(figure)));
}

std::string_view PairFigureWords(std::string_view figure) {
  if (figure == "high") return "higher number";
  if (figure == "low") return "lower number";
  if (figure == "first") return "first number";
  if (figure == "second") return "second number";
  if (figure == "own") return "side's own number";
  if (figure == "other") return "opponent's number";
  return figure;
}

std::optional<SaidScore> ScoreSaidIn(std::string_view lowered) {
  // Nothing that continues a number or a dash may touch the score on either side.
  static const RE2 kScore(
      R"((?:^|[^0-9\-–—/.:,])((\d{1,3})\s?(?:-|–|—)\s?(\d{1,3}))(?:$|[^0-9\-–—/.:,]|[.,:](?:\s|$)))");
  re2::StringPiece whole, first, second;
  if (!RE2::PartialMatch(lowered, kScore, &whole, &first, &second)) return std::nullopt;
  SaidScore said;
  if (!absl::SimpleAtoi(std::string(first.data(), first.size()), &said.first) ||
      !absl::SimpleAtoi(std::string(second.data(), second.size()), &said.second)) {
    return std::nullopt;
  }
  said.at = static_cast<size_t>(whole.data() - lowered.data());
  said.size = whole.size();
  return said;
}

}  // namespace ks::answer
