/*
 * Checks the words that measures are shown with: default names, the counted noun taken back out of
 * such a name, one-line definitions, and the small noun helpers beside them. Each test runs a list
 * of cases through its function and compares whole strings, so a change of one word in the wording
 * shows up here. Tables are built in memory, and the tests share no state and can run in any
 * order.
 */
#include "answer/figure_names.h"

#include <gtest/gtest.h>

#include <string>

namespace ks::answer {
namespace {

// The argument becomes both name and ref, while the label stays "Sales" whatever is passed.
// Definitions are expected to end in "Sales", so they follow the label's capital letter.
VTable Table(std::string name) {
  VTable table;
  table.name = std::move(name);
  table.ref = table.name;
  table.label = "Sales";
  // Name and chat differ for cust_id and cc, so these two columns show which one a wording takes:
  // "Profit per cost code" can come from the chat name alone.
  const std::pair<const char*, const char*> columns[] = {
      {"amount", "amount"}, {"cust_id", "customer id"}, {"city", "city"},
      {"status", "status"}, {"profit", "profit"},       {"cc", "cost code"}};
  for (const auto& [name, chat] : columns) {
    table.AddColumn(VColumn{.name = name, .kind = "number", .chat = chat});
  }
  // The one column here with a meaning, which a definition adds in brackets: "net (after tax)".
  VColumn with_meaning{.name = "net", .kind = "number", .chat = "net", .meaning = "after tax"};
  table.AddColumn(with_meaning);
  return table;
}

// "cust_id" goes through its chat name "customer id", loses "id" and takes a plural: "Number of
// customers". "day" and the accented name are not columns of the table, so they must be named
// without a lookup succeeding. A grain replaces the column's noun (month gives "months"), a sum
// adds no word of its own, and the first letter is raised beyond ASCII too.
TEST(FigureNames, DefaultName) {
  const struct {
    std::string table;
    Measure measure;
    std::string want;
  } cases[] = {
      {"s", {.column = "cust_id", .agg = "count_distinct"}, "Number of customers"},
      {"s", {.column = "city", .agg = "count_distinct"}, "Number of cities"},
      {"s", {.column = "status", .agg = "count_distinct"}, "Number of status"},
      {"s", {.column = "day", .agg = "count_distinct", .grain = "month"}, "Number of months"},
      {"s", {.column = "amount", .agg = "sum", .per = "cust_id"}, "Amount per customer"},
      {"s", {.column = "profit", .agg = "sum", .over = "cc"}, "Profit per cost code"},
      {"s", {.column = "amount", .agg = "avg"}, "Average amount"},
      {"s", {.column = "amount", .agg = "count"}, "Count of amount"},
      {"s", {.column = "\u00E9t\u00E9", .agg = "sum"}, "\u00C9t\u00E9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DefaultMeasureName(c.measure, Table(c.table)), c.want) << c.table << c.want;
  }
}

// A row count is named for what one row is, as far as the table says it: its name or label
// when that is a short plain plural, else plain rows.
TEST(FigureNames, RowCountName) {
  const struct {
    std::string name;
    std::string label;
    std::string want;
  } cases[] = {
      {"sales_orders", "Sales orders", "Number of sales orders"},
      {"SalesOrders", "", "Number of sales orders"},
      {"ds_3_flights", "Flights", "Number of flights"},  // an uploaded file: its label
      {"ds_4_flights", "flights.csv", "Number of flights"},
      {"ds_5_x", "Open_Orders.xlsx", "Number of open orders"},
      {"ds_6_x", "orders.2024", "Number of rows"},
      {"ds_1_weather", "Weather", "Number of rows"},  // singular: says what it is about
      {"ds_2_weather", "weather.csv", "Number of rows"},
      {"status", "Status", "Number of rows"},
      {"logistics", "Logistics", "Number of rows"},
      {"tbl_2", "Sheet 2", "Number of rows"},
      {"big_sales_orders", "Big sales orders", "Number of rows"},  // three words
      {"t", "Orders 2024", "Number of rows"},
  };
  for (const auto& c : cases) {
    // No columns are added, because the name and label alone decide the wording. An ending in "s"
    // is not enough to be taken as a plural: "status" and "logistics" fall back to rows.
    VTable table;
    table.name = c.name;
    table.ref = c.name;
    table.label = c.label;
    EXPECT_EQ(DefaultMeasureName({.column = "*", .agg = "count"}, table), c.want) << c.name;
  }
}

// Goes the other way from a default name: the text after "Number of", whatever the case of the N.
// With `one` set the last word turns singular, so "sea ports" gives "sea port" and "people" gives
// "person". A name of another form, or with nothing after the prefix, gives nullopt and not an
// empty string.
TEST(FigureNames, CountedThings) {
  const struct {
    std::string_view name;
    bool one;
    std::optional<std::string> want;
  } cases[] = {
      {"Number of days", false, "days"},     {"number of sea ports", false, "sea ports"},
      {"Number of days", true, "day"},       {"Number of sea ports", true, "sea port"},
      {"Number of cities", true, "city"},    {"Number of branches", true, "branch"},
      {"Number of people", true, "person"},  {"Number of rows", true, "row"},
      {"Number of ", false, std::nullopt},   {"Numbers", false, std::nullopt},
      {"Total amount", false, std::nullopt}, {"Gold", true, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CountedThings(c.name, c.one), c.want) << c.name;
}

// A measure with `over` is worded as two totals, one divided by the other, and the table is said
// once, at the end.
TEST(FigureNames, Definition) {
  const VTable table = Table("sales");
  const struct {
    Measure measure;
    std::string want;
  } cases[] = {
      {{.name = "Rows", .column = "*", .agg = "count"},
       "Rows = the number of rows of Sales in Sales"},
      {{.name = "Net", .column = "net", .agg = "sum"},
       "Net = the total of net (after tax) in Sales"},
      {{.name = "P", .column = "profit", .agg = "sum", .over = "amount"},
       "P = the total of profit, divided by the total of amount in Sales"},
      {{.name = "A", .column = "amount", .agg = "max"}, "A = the largest amount in Sales"},
      {{.name = "C", .column = "city", .agg = "count"}, "C = the number of city values in Sales"},
  };
  for (const auto& c : cases) EXPECT_EQ(MeasureDefinition(c.measure, table), c.want);
}

TEST(FigureNames, TrimIdWordAndPlural) {
  // The id word goes only in lower case and with a word before it, so "customer ID" and " id" stay
  // whole. One word is taken at most: "pin code key" stops at "pin code".
  const std::pair<std::string, std::string> trims[] = {{"customer id", "customer"},
                                                       {"customer ID", "customer ID"},
                                                       {" id", " id"},
                                                       {"order no", "order"},
                                                       {"pin code key", "pin code"}};
  for (const auto& [in, out] : trims) EXPECT_EQ(TrimIdWord(in), out) << in;
  // A "y" turns to "ies" after a consonant but not after a vowel, and "sales" is left as it is.
  const std::pair<std::string, std::string> plurals[] = {
      {"city", "cities"}, {"key", "keys"},       {"branch", "branches"}, {"box", "boxes"},
      {"sales", "sales"}, {"region", "regions"}, {"day", "days"},        {"boy", "boys"}};
  for (const auto& [in, out] : plurals) EXPECT_EQ(Plural(in), out) << in;
  // A first word in capitals keeps them.
  EXPECT_EQ(LowerFirst("GST paid"), "GST paid");
  EXPECT_EQ(LowerFirst("Sales"), "sales");
}

}  // namespace
}  // namespace ks::answer
