// The model's writing rules per engine and release, and Oracle's repair hints.
#include "live/dialect/rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace ks::live::dialect {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The general rules end with this sentence and a blank line. The tests cut there, so the text has
// to match byte for byte, both newlines included.
constexpr std::string_view kGeneralEnd = "answer exactly: SELECT 'unanswerable' AS note\n\n";

// The dialect block: what follows the general rules.
std::string Block(std::string_view engine, int major, std::string_view product) {
  // Cuts the output just behind the marker, so a check on the first line of the block cannot be
  // met by text from the general rules.
  const std::string rules = RulesFor(engine, major, product);
  const size_t end = rules.find(kGeneralEnd);
  // ASSERT_NE returns without a value and cannot be used in a helper that returns a string, hence
  // EXPECT_NE, which records the failure and lets the helper go on.
  EXPECT_NE(end, std::string::npos);
  return rules.substr(end + kGeneralEnd.size());
}

TEST(RulesFor, GeneralRulesComeFirst) {
  const std::string rules = RulesFor("postgres", 16, "PostgreSQL 16.2");
  EXPECT_THAT(rules, StartsWith("Rules:\n- Answer with exactly ONE read-only query, SELECT or WITH "
                                "... SELECT, in a single fenced block: ```sql ... ```. No other "
                                "statements, no comments inside the SQL.\n"));
  EXPECT_THAT(rules, HasSubstr("- A \"percentage\" is 0–100 (multiply by 100); a \"share\" or "
                               "\"ratio\" may be 0–1.\n"));
  // An engine without a dialect block gets the general rules alone, ending right after the marker.
  // Comparing that with the same stretch of the PostgreSQL answer shows that the general part does
  // not vary between the two engines.
  EXPECT_EQ(RulesFor("sqlite", 3, ""),
            rules.substr(0, rules.find(kGeneralEnd) + kGeneralEnd.size()));
}

// The major number is printed as given, even 0, except for Oracle: 23 and 26 both read "26ai",
// while 21, 19 and 12 get a "c". MariaDB comes in under the engine name mysql and is told apart by
// the product text alone, with case respected: "MariaDB 10.11.6" gets its own block, "mariadb
// 10.11" is treated as MySQL 10.
TEST(RulesFor, DialectBlockPerEngineAndRelease) {
  struct Case {
    std::string_view engine;
    int major;
    std::string_view product;
    std::string_view first_line;
    std::string_view last_line;
  } cases[] = {
      {"postgres", 16, "", "Dialect: PostgreSQL 16.\n",
       "- Unquoted identifiers are lower case; quote only names that are listed with capitals."},
      {"postgres", 0, "", "Dialect: PostgreSQL 0.\n", ""},
      {"mysql", 8, "MySQL 8.0.36", "Dialect: MySQL 8.\n",
       "- No FULL OUTER JOIN; use UNION of LEFT and RIGHT joins if one is needed."},
      {"mysql", 0, "", "Dialect: MySQL 0.\n", ""},
      {"mysql", 10, "MariaDB 10.11.6",
       "Dialect: MariaDB 10.11.6 (MySQL-compatible, but not MySQL).\n",
       "- No LIMIT inside an IN (...) subquery: rank with ROW_NUMBER() in a derived table "
       "instead."},
      {"mysql", 10, "mariadb 10.11", "Dialect: MySQL 10.\n", ""},
      {"mssql", 16, "", "Dialect: Microsoft SQL Server (version 16).\n",
       "- Never add NOLOCK or any table hint."},
      {"mssql", 0, "", "Dialect: Microsoft SQL Server (version 0).\n", ""},
      {"oracle", 0, "", "Dialect: Oracle Database 0.\n",
       "- There is no boolean type in SQL: use CASE WHEN ... THEN 1 ELSE 0 END."},
      {"oracle", 23, "", "Dialect: Oracle Database 26ai.\n",
       "- There is no boolean type in SQL: use CASE WHEN ... THEN 1 ELSE 0 END."},
      {"oracle", 26, "", "Dialect: Oracle Database 26ai.\n", ""},
      {"oracle", 21, "", "Dialect: Oracle Database 21c.\n", "(use TRUNC)."},
      {"oracle", 19, "", "Dialect: Oracle Database 19c.\n", "KURTOSIS_POP."},
      {"oracle", 12, "", "Dialect: Oracle Database 12c.\n",
       "- LISTAGG(DISTINCT ...) does not exist before 19c; de-duplicate in a subquery first."},
  };
  for (const Case& c : cases) {
    // Oracle's closing line depends on the release, because older releases get further lines at
    // the end: 23 stops at the boolean rule, 21 at "(use TRUNC).", 19 at "KURTOSIS_POP." and 12 at
    // the LISTAGG line.
    const std::string block = Block(c.engine, c.major, c.product);
    EXPECT_THAT(block, StartsWith(c.first_line)) << c.engine << " " << c.major;
    EXPECT_THAT(block, Not(EndsWith("\n"))) << c.engine << " " << c.major;
    // An empty last_line means that the ending is not compared, not that the block is empty.
    if (!c.last_line.empty()) {
      EXPECT_THAT(block, EndsWith(c.last_line)) << c.engine << " " << c.major;
    }
  }
  // The percent signs must reach the model single, as MySQL expects them in a format string.
  EXPECT_THAT(Block("mysql", 8, ""), HasSubstr("DATE_FORMAT(d, '%Y-%m') for months"));
}

// Three thresholds add up as the release gets older: below 23 the "not 23ai" line, below 21 the
// "before 21c" line, below 19 the "before 19c" line. Release 20 therefore has the first two and 18
// has all three. Major 0 gets none of them, although it is below each threshold.
TEST(RulesFor, OlderOracleLines) {
  struct Case {
    int major;
    bool not_23ai, before_21c, before_19c;
  } cases[] = {{0, false, false, false},  {12, true, true, true},   {18, true, true, true},
               {19, true, true, false},   {20, true, true, false},  {21, true, false, false},
               {23, false, false, false}, {26, false, false, false}};
  for (const Case& c : cases) {
    const std::string block = Block("oracle", c.major, "");
    EXPECT_EQ(block.find("not 23ai") != std::string::npos, c.not_23ai) << c.major;
    EXPECT_EQ(block.find("Not available before 21c") != std::string::npos, c.before_21c) << c.major;
    EXPECT_EQ(block.find("before 19c") != std::string::npos, c.before_19c) << c.major;
  }
  // The newline and dash in the expected text show that the release note is a list item of its own
  // and not the tail of another rule.
  EXPECT_THAT(Block("oracle", 19, ""), HasSubstr("\n- This is Oracle 19c, not 23ai: no BOOLEAN"));
}

// The hint depends on engine, release and the code found in the error text. With two codes in one
// text, ORA-00904 wins over ORA-00979. The hints for ORA-00923 and ORA-00902 are given for 19 and
// 21 but not for 23, and an Oracle code reported under postgres gives no hint.
TEST(RepairHint, OracleCodes) {
  struct Case {
    std::string_view engine;
    int major;
    std::string_view error, want_start;
  } cases[] = {
      {"oracle", 23, "ORA-00904: \"X\": invalid identifier",
       "If the invalid identifier is a column alias from the SELECT list, Oracle 26ai cannot"},
      {"oracle", 19, "ORA-00904 and ORA-00979", "If the invalid identifier is a column alias"},
      {"oracle", 23, "ORA-00923: FROM keyword not found", ""},
      {"oracle", 19, "ORA-00923: FROM keyword not found",
       "Every SELECT needs FROM; use FROM DUAL for a constant."},
      {"oracle", 23, "ORA-00902: invalid datatype", ""},
      {"oracle", 21, "ORA-00902: invalid datatype",
       "There is no BOOLEAN type in Oracle 21c SQL: use CASE WHEN ... THEN 1 ELSE 0 END."},
      {"oracle", 19, "ORA-00979: not a GROUP BY expression",
       "Every selected column that is not inside an aggregate must appear, as the same "
       "expression, in GROUP BY."},
      {"oracle", 19, "ORA-00937: not a single-group group function", "Every selected column"},
      {"oracle", 19, "ORA-01476: divisor is equal to zero", ""},
      {"postgres", 16, "ORA-00904", ""},
  };
  for (const Case& c : cases) {
    const std::string hint = RepairHint(c.engine, c.major, c.error);
    // An empty expectation needs its own branch: StartsWith("") matches any string, so an unwanted
    // hint would pass unnoticed.
    if (c.want_start.empty()) {
      EXPECT_EQ(hint, "") << c.error;
    } else {
      EXPECT_THAT(hint, StartsWith(c.want_start)) << c.error;
    }
  }
}

}  // namespace
}  // namespace ks::live::dialect
