// Choosing and rendering the tables the language model is shown.
#include "live/schema/select.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>

namespace ks::live::schema {
namespace {

// The default of -1 rows means no estimate, which Render leaves out; 0 is a real estimate and is
// printed.
connectors::Table T(std::string name, std::vector<std::string> columns = {"id"},
                    int64_t rows = -1) {
  connectors::Table table{
      .schema = "s", .name = std::move(name), .kind = "table", .row_estimate = rows};
  for (std::string& column : columns) table.columns.push_back({.name = column, .data_type = "int"});
  return table;
}

// 30 tables: filler tables, and an orders table pointing at customers.
connectors::Catalog Large() {
  connectors::Catalog catalog;
  // The 27 fillers and the three named tables make 30, the number the left_out checks rely on.
  for (int n = 0; n < 27; ++n) catalog.tables.push_back(T("filler" + std::to_string(n)));
  catalog.tables.push_back(T("customers", {"id", "city"}));
  connectors::Table orders = T("OrderLines", {"id", "customer_id", "amount"}, 500);
  // This key is the only link from OrderLines to customers, and the ranking test depends on it.
  orders.foreign_keys = {{"fk", {"customer_id"}, "s", "customers", {"id"}}};
  catalog.tables.push_back(orders);
  catalog.tables.push_back(T("categories", {"id", "label"}));
  return catalog;
}

std::vector<std::string> Names(const Selection& selection) {
  std::vector<std::string> names;
  for (const connectors::Table* table : selection.tables) names.push_back(table->name);
  return names;
}

// The question matches no table, yet the three come back in catalogue order rather than sorted. A
// budget of 0 means no limit, as nothing is left out.
TEST(SchemaSelectTest, SmallCataloguesAreShownWhole) {
  connectors::Catalog catalog;
  for (const char* name : {"b", "a", "c"}) catalog.tables.push_back(T(name));
  const Selection selection = Select(catalog, "nothing in common", 0, {}, {});
  EXPECT_EQ(Names(selection), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(selection.left_out, 0);
}

TEST(SchemaSelectTest, LargeCataloguesRankByTheQuestion) {
  const connectors::Catalog large = Large();
  const Selection lines = Select(large, "total amount of order lines", 0, {}, {});
  // The question never mentions customers; that table follows OrderLines through the foreign key.
  // The other 28 of the 30 are left out.
  EXPECT_EQ(Names(lines), (std::vector<std::string>{"OrderLines", "customers"}));
  EXPECT_EQ(lines.left_out, 28);
  EXPECT_EQ(Names(Select(large, "how many categories", 0, {}, {})),
            (std::vector<std::string>{"categories"}));
  // With a large catalogue, a question that matches nothing selects nothing, unlike the small one
  // above, which is shown whole.
  const Selection none = Select(large, "zzz", 0, {}, {});
  EXPECT_TRUE(none.tables.empty());
  EXPECT_EQ(none.text, "");
  EXPECT_EQ(none.left_out, 30);
}

TEST(SchemaSelectTest, BudgetSkipsButKeepsTheFirst) {
  connectors::Catalog catalog;
  catalog.tables = {T("first", {"a", "b", "c"}), T("wide", {"a", "b", "c", "d", "e", "f"}), T("x")};
  // The first table alone renders to more than 10 bytes but is kept, so a tiny budget still shows
  // something.
  const Selection selection = Select(catalog, "", 10, {}, {});
  EXPECT_EQ(Names(selection), (std::vector<std::string>{"first"}));
  EXPECT_EQ(selection.left_out, 2);
  const size_t first = Render(catalog.tables[0], {}, {}).size();
  const size_t small = Render(catalog.tables[2], {}, {}).size();
  // The budget is exactly the size of "first" plus "x". "wide" does not fit in what remains and is
  // skipped rather than ending the selection, so the smaller table behind it still gets in.
  EXPECT_EQ(Names(Select(catalog, "", first + small, {}, {})),
            (std::vector<std::string>{"first", "x"}));
}

TEST(SchemaSelectTest, Rendering) {
  connectors::Table table = T("orders", {"id", "note", "customer_id"}, 0);
  table.kind = "VIEW";  // only "view" is written VIEW
  table.primary_key = {"id"};
  table.comment = "from the comment";
  table.columns[1].comment = "a comment";
  table.foreign_keys = {{"fk", {"customer_id"}, "s", "customers", {"id"}}};
  // A cut at 40 bytes would fall inside the two-byte "é", so the sample is shortened to its 39
  // whole characters before the ellipsis is added.
  const std::string long_sample = std::string(39, 'x') + "é";  // 41 bytes
  // The table's description is blank, so its own comment is used instead. The note column has a
  // real description, which replaces its comment, with the line break and indent folded into one
  // space. Quotes in samples are doubled, as in SQL.
  const std::string text = Render(table, {{"s.orders.note", {"it's", long_sample}}},
                                  {{"s.orders", "  "}, {"s.orders.note", "the meaning\n  of it"}});
  EXPECT_EQ(text,
            "TABLE s.orders  (~0 rows)  -- from the comment\n"
            "  id int PK\n"
            "  note int  -- the meaning of it  e.g. 'it''s', '" +
                std::string(39, 'x') +
                "…'\n"
                "  customer_id int -> s.customers.id\n"
                "\n");
  EXPECT_EQ(Approx(2345678), "2.3M");
  // Values are cut, not rounded: 15999 gives 15k rather than 16k. 9999 is still printed in full.
  EXPECT_EQ(Approx(15999), "15k");
  EXPECT_EQ(Approx(9999), "9999");
  EXPECT_FALSE(absl::StrContains(Render(T("t"), {}, {}), "rows"));
}

}  // namespace
}  // namespace ks::live::schema
