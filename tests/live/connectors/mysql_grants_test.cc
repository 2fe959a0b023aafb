// Reading and judging MySQL and MariaDB grant lines.
#include "live/connectors/mysql_grants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "live/connectors/mysql_catalog.h"

namespace ks::live::connectors {
namespace {

// Checks how grant lines become privileges and roles, how those privileges are judged, and how a
// column histogram is reduced to a number of distinct values. Grant cases go through the parser
// and then the judge, and the report is flattened into one string, so that one comparison covers
// the verdict and the severity, order and wording of the findings. The parser's quoting and
// splitting helpers are also tested directly, because the judged objects depend on them.
std::string Show(const PrivilegeReport& report) {
  std::string out = report.verdict;
  for (const Finding& f : report.findings) {
    out += " | " + f.severity + " " + f.privilege + " on " + f.object;
  }
  return out;
}

// Only the grants are judged; roles found by the parser are left out here.
PrivilegeReport Judge(const std::vector<std::string>& lines) {
  PrivilegeReport report;
  JudgeMyGrants(report, ParseMyGrants(lines).grants);
  return report;
}

TEST(MyGrantsTest, JudgesGrantLines) {
  struct Case {
    std::vector<std::string> lines;
    std::string want;
  };
  // One block finding makes the verdict write_capable, while info and warn leave it read_only.
  // USAGE yields no finding, and an unknown privilege only warns. SELECT findings of one severity
  // merge: eight lines name seven different tables, of which five are listed and the rest become
  // "2 more". Lines that do not have the form GRANT ... ON ... TO in capitals are passed over.
  const std::vector<Case> cases = {
      {{"GRANT USAGE ON *.* TO `u`@`%`"}, "read_only"},
      {{"GRANT SELECT, INSERT ON `shop`.* TO `u`@`%`"},
       "write_capable | info SELECT on shop.* | block INSERT on shop.*"},
      {{"GRANT SELECT (`id`, total) ON `shop`.`orders` TO `u`@`%`"},
       "read_only | info SELECT on shop.orders (id, total)"},
      {{"GRANT SELECT ON shop.* TO u@% WITH GRANT OPTION"},
       "write_capable | info SELECT on shop.* | block GRANT OPTION on shop.*"},
      {{"GRANT SELECT ON shop.a TO u", "GRANT SELECT ON shop.b TO u", "GRANT SELECT ON shop.c TO u",
        "GRANT SELECT ON shop.d TO u", "GRANT SELECT ON shop.e TO u", "GRANT SELECT ON shop.f TO u",
        "GRANT SELECT ON shop.g TO u", "GRANT SELECT ON shop.a TO u"},
       "read_only | info SELECT on shop.a, shop.b, shop.c, shop.d, shop.e and 2 more"},
      {{"GRANT BACKUP_ADMIN,SYSTEM_VARIABLES_ADMIN ON *.* TO u@%",
        "GRANT BINLOG ADMIN ON *.* TO u@%"},
       "write_capable | block BACKUP_ADMIN on *.* | block SYSTEM_VARIABLES_ADMIN on *.* | block "
       "BINLOG ADMIN on *.*"},
      {{"GRANT EXECUTE ON PROCEDURE `shop`.`p` TO u@%"}, "write_capable | block EXECUTE on shop.p"},
      {{"GRANT SELECT ON `mysql`.`user` TO u@%", "GRANT SELECT ON *.* TO u@%"},
       "read_only | warn SELECT on mysql.user | warn SELECT on *.*"},
      {{"GRANT MADE UP THING ON *.* TO u"}, "read_only | warn MADE UP THING on *.*"},
      {{"grant select on x to y", "REVOKE INSERT ON shop.* FROM u", "GRANT SELECT ON shop.*"},
       "read_only"},
      // A comma or " TO " inside quotes or parentheses does not split the line.
      {{"GRANT SELECT (`a,b`, `c TO d`) ON `x TO y`.`t` TO u@%"},
       "read_only | info SELECT on x TO y.t (a,b, c TO d)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    EXPECT_EQ(Show(Judge(c.lines)), c.want);
  }
}

TEST(MyGrantsTest, RolesAndNames) {
  const ParsedGrants parsed =
      ParseMyGrants({"GRANT `reporting`@`%`, `r2` TO `u`@`%`", "GRANT SELECT ON s.* TO u"});
  // Role names keep their quotes when parsed, because the quotes mark where user and host end;
  // they are removed only for the finding.
  EXPECT_EQ(parsed.roles, (std::vector<std::string>{"`reporting`@`%`", "`r2`"}));
  EXPECT_EQ(parsed.grants, (std::vector<MyGrant>{{"SELECT", "s.*"}}));
  EXPECT_EQ(MyRoleFinding("`reporting`@`%`").object, "reporting@%");

  // A doubled backtick inside a quoted name stands for one. Other kinds of quote are left as they
  // are.
  EXPECT_EQ(UnquoteMyName("`sh``op`.`orders`"), "sh`op.orders");
  EXPECT_EQ(UnquoteMyName("'a'.\"b\""), "'a'.\"b\"");
  // Empty input gives one empty piece, not an empty list.
  EXPECT_EQ(SplitTopLevel(""), (std::vector<std::string>{""}));
  // Pieces keep their leading blank, so a caller has to trim them.
  EXPECT_EQ(SplitTopLevel("a, f(b, c), 'd,e'"),
            (std::vector<std::string>{"a", " f(b, c)", " 'd,e'"}));
  // The bracketed part fills positions 0 to 7, so the first " TO " outside it starts at 8.
  EXPECT_EQ(TopLevelIndex("(x TO y) TO z", " TO "), 8u);
  EXPECT_EQ(TopLevelIndex("`a TO b`", " TO "), std::string_view::npos);
}

TEST(MyCatalogTest, DistinctValuesOfAHistogram) {
  struct Case {
    std::string json;
    int64_t want;
  };
  // A singleton histogram has one bucket for each value, so the answer is the bucket count, 12. In
  // an equi-height one the fourth field is a bucket's distinct count, as number or text: 10.6 and
  // "20.2" give 30, and the bucket with three fields adds nothing. A result of -1 means unknown,
  // which differs from 0.
  const std::vector<Case> cases = {
      {R"({"histogram-type":"singleton","buckets":[[1,0.1],[2,0.2],[3,0.3],[4,0.4],[5,0.5],)"
       R"([6,0.6],[7,0.7],[8,0.8],[9,0.9],[10,0.95],[11,0.97],[12,1.0]]})",
       12},
      {R"({"histogram-type":"equi-height","buckets":[["a","f",0.5,10.6],["g","z",1.0,"20.2"],)"
       R"(["x","y",1.0]]})",
       30},
      {R"({"histogram-type":"equi-height","buckets":[[1,2,0.5,{"n":3}]]})", 0},
      {R"({"histogram-type":"compressed","buckets":[]})", -1},
      {R"({"buckets":[]})", -1},
      {"not json", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(HistogramDistinct(c.json), c.want);
  }
}

}  // namespace
}  // namespace ks::live::connectors
