/*
 * Checks how table names are taken out of a SQL query and held against a list of permitted names.
 * ReferencedTables gives back either names or a refusal, and ValidateSelectOnlyTables adds a
 * refusal for a table outside the list. CollectTables is fed a hand-written JSON tree, so its walk
 * is tested apart from parsing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "files/ask/gate.h"
#include "files/ask/gate_internal.h"

namespace ks::files::ask {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// DS_1_Sales and ds_1_sales differ only in letter case, so they count as one table, reported in
// the spelling that comes first in the query.
TEST(ReferencedTables, ListsEachTableOnceAsWritten) {
  const TablesResult r = ReferencedTables(
      "SELECT * FROM DS_1_Sales s JOIN ds_1_sales t ON true JOIN ds_2_c c ON true");
  ASSERT_FALSE(r.refusal.has_value());
  EXPECT_THAT(r.tables, UnorderedElementsAre("DS_1_Sales", "ds_2_c"));
}

// The query defines t and u itself, and u reads t, so ds_1_a is the one real table left.
TEST(ReferencedTables, LeavesOutCommonTableExpressions) {
  const TablesResult r = ReferencedTables(
      "WITH t AS (SELECT * FROM ds_1_a), u AS (SELECT * FROM t) SELECT * FROM u JOIN t ON true");
  ASSERT_FALSE(r.refusal.has_value());
  EXPECT_THAT(r.tables, ElementsAre("ds_1_a"));
}

TEST(ReferencedTables, PivotStatementsAreReadFromTokens) {
  const TablesResult r = ReferencedTables("SELECT * FROM (PIVOT ds_1_a ON k USING sum(v))");
  ASSERT_FALSE(r.refusal.has_value()) << r.refusal->Msg();
  EXPECT_THAT(r.tables, ElementsAre("ds_1_a"));
}

TEST(ReferencedTables, RefusesWhatDuckDBCannotRead) {
  const TablesResult r = ReferencedTables("SELECT * FROM");
  ASSERT_TRUE(r.refusal.has_value());
  EXPECT_EQ(r.refusal->Msg(), "The query could not be read: syntax error at end of input");
}

TEST(ReferencedTables, RefusesEverythingWithoutTheParser) {
  // The state carries a null pointer and an error text. Even a query that reads no table is
  // refused then, and the error text ends up in the message.
  const TablesResult r = ReferencedTablesWith("SELECT 1", ParserState{nullptr, "no memory"});
  ASSERT_TRUE(r.refusal.has_value());
  EXPECT_EQ(r.refusal->Msg(), "The query could not be checked: no memory");
}

// An empty refusal marks a query that must pass. Letter case is ignored on both sides, yet the
// message quotes the name as the query spells it. An empty allowed list permits no table, but
// SELECT 1 + 1 passes because it reads none.
TEST(ValidateSelectOnlyTables, AllowedList) {
  struct Case {
    std::string query;
    std::vector<std::string> allowed;
    std::string refusal;
  } cases[] = {
      {"SELECT * FROM DS_1_SALES", {"ds_1_sales"}, ""},
      {"SELECT * FROM ds_1_sales", {"DS_1_Sales"}, ""},
      {"SELECT * FROM ds_2_Other",
       {"ds_1_sales"},
       "Query reads 'ds_2_Other', which is not part of this data source."},
      {"WITH x AS (SELECT * FROM ds_1_sales) SELECT * FROM x", {"ds_1_sales"}, ""},
      {"SELECT * FROM ds_1_sales",
       {},
       "Query reads 'ds_1_sales', which is not part of this data source."},
      {"SELECT 1 + 1", {}, ""},
      {"SELECT * FROM",
       {"ds_1_sales"},
       "The query could not be read: syntax error at end of input"},
  };
  for (const auto& c : cases) {
    const Verdict v = ValidateSelectOnlyTables(c.query, c.allowed);
    EXPECT_EQ(v.ok() ? "" : v.refusal->Msg(), c.refusal) << c.query;
    if (v.ok()) {
      EXPECT_FALSE(v.cleaned.empty());
    }
  }
}

// R inside the body of r is the expression reading itself, matched without regard to case, so the
// walk reports just ds_1_a from the outer from_table.
TEST(CollectTables, RecursiveCteIsNotATable) {
  const nlohmann::json tree = nlohmann::json::parse(R"({"node": {"type": "SELECT_NODE",
    "cte_map": {"map": [{"key": "r", "value": {"query": {"node": {"type": "RECURSIVE_CTE_NODE",
      "right": {"type": "BASE_TABLE", "table_name": "R"}}}}}]},
    "from_table": {"type": "BASE_TABLE", "table_name": "ds_1_a"}}})");
  std::vector<std::string> names;
  CollectTables(tree, {}, [&](const std::string& n) { names.push_back(n); });
  EXPECT_THAT(names, ElementsAre("ds_1_a"));
  names.clear();
  CollectTables(nlohmann::json::array(), {}, [&](const std::string& n) { names.push_back(n); });
  EXPECT_THAT(names, IsEmpty());
}

// More threads than the parser has connections: the extra ones wait for a
// free connection and every answer is still right.
TEST(ValidateSelectOnlyTables, ManyThreadsShareTheParser) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop goes on changing it while the threads run; the other captured
    // locals outlive the threads thanks to the joins below.
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const std::string own = "ds_" + std::to_string(t) + "_x";
        const Verdict ok = ValidateSelectOnlyTables("SELECT * FROM " + own, {own});
        const Verdict refused = ValidateSelectOnlyTables("SELECT * FROM ds_99_y", {own});
        if (!ok.ok() || refused.ok()) ++wrong;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace ks::files::ask
