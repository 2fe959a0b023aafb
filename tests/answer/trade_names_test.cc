// The everyday names of a table's price, stock and event dates: given to the one column of each
// kind, and held back where another column's name says the same.
#include "answer/trade_names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {
namespace {

struct Named {
  std::string_view name;
  std::string_view kind;
};

VTable TableOf(const std::vector<Named>& columns) {
  VTable table;
  table.ref = table.name = "t";
  for (const Named& column : columns) {
    table.AddColumn(VColumn{.name = std::string(column.name), .kind = std::string(column.kind)});
  }
  return table;
}

std::vector<std::string> NamesOf(const VTable& table, std::string_view column) {
  std::vector<std::string> names;
  for (std::string_view name : TradeNames(table, *table.Column(column))) names.emplace_back(name);
  for (std::string& name : DateEventNames(table, *table.Column(column))) names.push_back(name);
  return names;
}

TEST(TradeNames, OneColumnOfEachKindTakesTheEverydayNames) {
  struct Case {
    std::vector<Named> columns;
    std::string_view column;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {{{"ProductName", "text"}, {"UnitPrice", "number"}}, "UnitPrice", {"price"}},
      {{{"list_price", "number"}, {"cost", "number"}}, "list_price", {"price"}},
      // Two prices, a price of many rows, a price a text column also speaks of: none.
      {{{"open_price", "number"}, {"close_price", "number"}}, "open_price", {}},
      {{{"average_price", "number"}}, "average_price", {}},
      {{{"UnitPrice", "number"}, {"price_currency", "text"}}, "UnitPrice", {}},
      {{{"UnitsInStock", "number"}}, "UnitsInStock", {"units in stock", "in stock", "stock"}},
      {{{"qty_on_hand", "number"}}, "qty_on_hand", {"units in stock", "in stock", "stock"}},
      {{{"stock", "number"}, {"units_in_stock", "number"}}, "stock", {}},
      {{{"UnitsInStock", "text"}}, "UnitsInStock", {}},
      {{{"released_at", "date"}}, "released_at", {"release date", "releas date"}},
      {{{"shipped_on", "date"}}, "shipped_on", {"shippe date", "shipp date", "ship date"}},
      {{{"ordered_at", "date"}, {"order date", "date"}}, "ordered_at", {"ordere date"}},
      {{{"released_at", "text"}}, "released_at", {}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(NamesOf(TableOf(test.columns), test.column), test.names) << test.column;
  }
}

// The reader passes these names over on a question without their words: each must hold one.
TEST(TradeNames, EveryNameHoldsAWordTheReaderLooksFor) {
  const VTable table = TableOf({{"UnitPrice", "number"},
                                {"UnitsInStock", "number"},
                                {"cost", "number"},
                                {"shipped_on", "date"},
                                {"released_at", "date"}});
  const VTable cost_only = TableOf({{"cost", "number"}});
  size_t names_seen = 0;
  for (const VTable* over : {&table, &cost_only}) {
    for (const VColumn& column : over->Columns()) {
      for (std::string_view name : TradeNames(*over, column)) {
        ++names_seen;
        EXPECT_TRUE(name.find(kTradeNameWords[0]) != std::string_view::npos ||
                    name.find(kTradeNameWords[1]) != std::string_view::npos)
            << name;
      }
      for (const std::string& name : DateEventNames(*over, column)) {
        ++names_seen;
        EXPECT_NE(name.find(kDateEventNameWord), std::string::npos) << name;
      }
    }
  }
  EXPECT_GT(names_seen, 0u);  // the fixture gives names of both kinds
}

TEST(StockColumn, IsTheOneFigureOfUnitsInStock) {
  const VTable one = TableOf({{"UnitsInStock", "number"}, {"UnitsOnOrder", "number"}});
  ASSERT_NE(StockColumn(one), nullptr);
  EXPECT_EQ(StockColumn(one)->name, "UnitsInStock");
  EXPECT_EQ(StockColumn(TableOf({{"stock", "number"}, {"in_stock", "number"}})), nullptr);
  EXPECT_EQ(StockColumn(TableOf({{"UnitsOnOrder", "number"}})), nullptr);
}

}  // namespace
}  // namespace ks::answer
