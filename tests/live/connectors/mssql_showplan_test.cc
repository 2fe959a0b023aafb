// Reading SQL Server's XML plans: statement kinds, costs, rows read and full scans, and the
// refusal of documents that are cut, too deep or expanding.
#include "live/connectors/mssql_showplan.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::live::connectors {
namespace {

// Feeds plan documents to ParseShowplan and checks the statement kinds and the estimate of cost,
// rows read and full scans that it returns. Plan wraps statements in a complete document, and
// Select builds on it with a single SELECT around one operator, so most cases state only the
// attributes that matter. Text that cannot be read must end in an Internal error with a fixed
// prefix, while empty text is a valid, empty plan.
constexpr std::string_view kNs = "http://schemas.microsoft.com/sqlserver/2004/07/showplan";

// The declared encoding is the server's; the text arrives as UTF-8 whatever it says.
// A plan document whose batch holds `statements` (the inner XML of <Statements>).
std::string Plan(std::string_view statements) {
  return ks::StrCat("<?xml version=\"1.0\" encoding=\"utf-16\"?><ShowPlanXML xmlns=\"", kNs,
                    "\"><BatchSequence><Batch><Statements>", statements,
                    "</Statements></Batch></BatchSequence></ShowPlanXML>");
}

// One SELECT over one operator (its attributes and inner XML).
std::string Select(std::string_view relop_attributes, std::string_view inner = "") {
  // Attributes and inner XML go in as written, so the caller supplies the quotes and any escaping.
  return Plan(ks::StrCat(
      "<StmtSimple StatementType=\"SELECT\" StatementSubTreeCost=\"1\"><QueryPlan><RelOp ",
      relop_attributes, ">", inner, "</RelOp></QueryPlan></StmtSimple>"));
}

TEST(ShowplanTest, StatementsAndCost) {
  const Showplan plan =
      ParseShowplan(Plan("<StmtSimple StatementType=\"SELECT\" StatementSubTreeCost=\"0.0032831\"/>"
                         "<StmtSimple StatementType=\"select without query\"/>"));
  // Kinds come back in capitals and in document order. The second statement has no cost and leaves
  // the total as it was.
  EXPECT_EQ(plan.statements, (std::vector<std::string>{"SELECT", "SELECT WITHOUT QUERY"}));
  EXPECT_DOUBLE_EQ(plan.estimate.cost, 0.0032831);
}

TEST(ShowplanTest, ConditionalBranchesAreNotBatchStatements) {
  const Showplan plan = ParseShowplan(
      Plan("<StmtCond StatementType=\"COND\" StatementSubTreeCost=\"2\"><Condition/><Then>"
           "<Statements><StmtSimple StatementType=\"UPDATE\" StatementSubTreeCost=\"5\"/>"
           "</Statements></Then></StmtCond>"));
  // The UPDATE inside the branch is not listed, and its cost of 5 is not added to the 2 of the
  // condition.
  EXPECT_EQ(plan.statements, std::vector<std::string>{"COND"});
  EXPECT_DOUBLE_EQ(plan.estimate.cost, 2);
}

TEST(ShowplanTest, Operators) {
  const struct {
    std::string name;
    std::string xml;
    // Rows per execution times executions: the seek reads 10 * (1 + 99 rebinds) = 1000, and the
    // key lookup 3 * (1 + 1 rewind) = 6, with nothing from the join or the constant scan. A full
    // scan takes the table's cardinality, or when that is zero or absent the rows read or
    // estimated; 7.9 is cut to 7.
    int64_t rows_read;
    // Brackets are removed and a doubled one is undone, so "[a]]b]" becomes a]b; without a schema
    // there is no leading dot.
    std::vector<FullScan> scans;
  } cases[] = {
      {"clustered scan of a quoted table",
       Select("PhysicalOp=\"Clustered Index Scan\" TableCardinality=\"1500000\"",
              "<IndexScan><Object Schema=\"[dbo]\" Table=\"[Orders]\"/></IndexScan>"),
       1500000,
       {{"dbo.Orders", 1500000}}},
      {"seek repeated by rebinds",
       Select("PhysicalOp=\"Index Seek\" EstimateRows=\"10\" EstimateRebinds=\"99\"",
              "<IndexScan><Object Schema=\"[dbo]\" Table=\"[T]\"/></IndexScan>"),
       1000,
       {}},
      {"table scan sized by rows read",
       Select("PhysicalOp=\"Table Scan\" TableCardinality=\"0\" EstimatedRowsRead=\"250\"",
              "<TableScan><Object Table=\"[a]]b]\"/></TableScan>"),
       250,
       {{"a]b", 250}}},
      {"only the first object counts",
       Select("PhysicalOp=\"Table Scan\" EstimateRows=\"7.9\"",
              "<TableScan><Object Schema=\"s\" Table=\"plain\"/><Object Table=\"other\"/>"
              "</TableScan>"),
       7,
       {{"s.plain", 7}}},
      {"joins and constant scans add nothing themselves",
       Select("PhysicalOp=\"Hash Match\" EstimateRows=\"1000\"",
              "<Hash><RelOp PhysicalOp=\"Constant Scan\" EstimateRows=\"5\"/>"
              "<RelOp PhysicalOp=\"Key Lookup\" EstimateRows=\"3\" EstimateRewinds=\"1\">"
              "<Object Table=\"[K]\"/></RelOp></Hash>"),
       6,
       {}},
      {"an unreadable number counts as zero",
       Select("PhysicalOp=\"Index Seek\" EstimateRows=\"many\"", "<Object Table=\"[T]\"/>"),
       0,
       {}},
  };
  for (const auto& c : cases) {
    const Showplan plan = ParseShowplan(c.xml);
    EXPECT_EQ(plan.estimate.rows_read, c.rows_read) << c.name;
    // Stops before the loop, which indexes both lists by the expected size.
    ASSERT_EQ(plan.estimate.full_scans.size(), c.scans.size()) << c.name;
    for (size_t i = 0; i < c.scans.size(); ++i) {
      EXPECT_EQ(plan.estimate.full_scans[i].object, c.scans[i].object) << c.name;
      EXPECT_EQ(plan.estimate.full_scans[i].rows, c.scans[i].rows) << c.name;
    }
  }
}

TEST(ShowplanTest, EmptyTextIsAnEmptyPlan) {
  const Showplan plan = ParseShowplan("");
  EXPECT_TRUE(plan.statements.empty());
  EXPECT_EQ(plan.estimate.rows_read, 0);
}

TEST(ShowplanTest, RefusedDocuments) {
  std::string deep;
  // The <= opens one element more than the limit allows.
  for (int i = 0; i <= kMaxShowplanDepth; ++i) deep += "<a>";
  // The cut falls before the closing tags, so the document ends with elements still open.
  const std::string cut = Select("PhysicalOp=\"Table Scan\"").substr(0, 150);
  // Entity b expands to only 6 * 10 = 60 characters, so the refusal cannot wait for a large
  // result.
  const std::string laughs =
      "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]><r>&b;</r>";
  for (const std::string& xml : {cut, deep, laughs}) {
    try {
      ParseShowplan(xml);
      // Only the first 60 characters are printed, as the deep document can be long.
      ADD_FAILURE() << xml.substr(0, 60) << " was read";
    } catch (const Internal& e) {
      // Only the prefix is fixed; the reason after it differs between the three documents.
      EXPECT_TRUE(std::string_view(e.what()).starts_with("unreadable plan: ")) << e.what();
    }
  }
}

}  // namespace
}  // namespace ks::live::connectors
