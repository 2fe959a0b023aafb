// Reading MySQL and MariaDB JSON plans.
#include "live/connectors/mysql_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::live::connectors {
namespace {

// Feeds JSON plans of the different layouts to the plan reader, and statement text to the reader
// of table aliases. From a plan come one cost and the table accesses in plan order, with schema,
// table, a full-scan flag and rows. The alias reader maps the names a statement uses back to real
// tables.
TEST(MyPlanTest, FindsAccessesAndCost) {
  struct Case {
    std::string name;
    std::string plan;
    std::vector<MyScan> want;
    double cost;
  };
  // Format 1 marks ALL and index as full scans; format 2 needs index_access_type to tell
  // index_scan from index_range_scan. Names in angle brackets, such as <derived2>, are not real
  // tables and are skipped. Of several costs the highest counts, so 20 wins over 12.5. Numbers may
  // arrive as text.
  const std::vector<Case> cases = {
      {"format 1, MySQL",
       R"({"query_block":{"cost_info":{"query_cost":"91234.50"},"nested_loop":[
          {"table":{"table_name":"orders","access_type":"ALL","rows_examined_per_scan":900000}},
          {"table":{"table_name":"c","access_type":"eq_ref","rows_examined_per_scan":1}},
          {"table":{"table_name":"<derived2>","access_type":"ALL","rows_examined_per_scan":5}}
        ]}})",
       {{"shop", "orders", true, 900000}, {"shop", "c", false, 1}},
       91234.5},
      {"format 1, MariaDB",
       R"({"query_block":{"select_id":1,"cost":0.0123,"table":{"table_name":"o",
          "access_type":"index","rows":40}}})",
       {{"shop", "o", true, 40}},
       0.0123},
      {"format 2",
       R"({"query":"...","estimated_total_cost":12.5,"inputs":[
          {"table_name":"t","schema_name":"other","access_type":"index",
           "index_access_type":"index_scan","estimated_rows":300,"estimated_total_cost":20},
          {"table_name":"u","access_type":"index","index_access_type":"index_range_scan",
           "estimated_rows":"7.9"},
          {"table_name":"v","access_type":"table","estimated_rows":2}]})",
       {{"other", "t", true, 300}, {"shop", "u", false, 7.9}, {"shop", "v", true, 2}},
       20},
      {"no accesses", R"({"query_block":{"message":"No tables used"}})", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument is the schema for tables whose plan entry names none.
    const MyPlan plan = MyPlanScans(nlohmann::json::parse(c.plan), "shop");
    EXPECT_EQ(plan.scans, c.want);
    EXPECT_DOUBLE_EQ(plan.cost, c.cost);
  }
}

TEST(MyPlanTest, MariaDbAliases) {
  using Map = std::map<std::string, std::pair<std::string, std::string>>;
  // Keys are in lower case, and a table without an alias is entered under its own name: Items is
  // found as "items" but keeps its spelling in the value.
  EXPECT_EQ(MariaDbTableAliases("select `shop`.`o`.`id` AS `id` from `shop`.`orders` `o` join "
                                "`shop`.`Items` where `shop`.`o`.`id` = `shop`.`Items`.`order_id`"),
            (Map{{"o", {"shop", "orders"}}, {"items", {"shop", "Items"}}}));
  // A later entry under one key wins; an unclosed backtick ends the scan.
  EXPECT_EQ(MariaDbTableAliases("from `a`.`t` `x` join `b`.`u` `X` where `c`.`v"),
            (Map{{"x", {"b", "u"}}}));
  // Doubled backticks count as one in schema, table and alias alike.
  EXPECT_EQ(MariaDbTableAliases("from `s``q`.`t` `a``b`"), (Map{{"a`b", {"s`q", "t"}}}));
  EXPECT_TRUE(MariaDbTableAliases("no names here").empty());
}

}  // namespace
}  // namespace ks::live::connectors
