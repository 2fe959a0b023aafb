/*
 * Checks the vocabulary that BuildVocab makes from a catalog, a dictionary, samples, rules and
 * measures. Six of the tests start from the fixture in Inputs, build a Vocab from it and ask for
 * tables, columns, rules or measures, or add views to it. Lookups by name return a pointer, null
 * when nothing matches. Words and ColumnFormat need no vocabulary and are tested by themselves,
 * and the last test pins the whole text DescribeTable writes for one table.
 */
#include "answer/vocab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::answer {
namespace {

plugin::Column VocabCol(std::string name, std::string kind, std::string db_type = "") {
  return plugin::Column{
      .name = std::move(name), .db_type = std::move(db_type), .kind = std::move(kind)};
}

// The tests depend on the clashes and order in here: two schemas hold an "orders", Sales must stay
// the first table because tests read Tables()[0], and its date columns stand in an order that the
// preferred one has to change.
VocabInputs Inputs() {
  VocabInputs in;
  in.source_id = 3;
  in.source_name = "Shop";
  in.kind = "file";
  in.snapshot.catalog.tables = {
      {.name = "Sales",
       .row_estimate = 1200,
       .columns = {VocabCol("region", "text", "VARCHAR"), VocabCol("order_date", "date"),
                   VocabCol("ship_date", "date"), VocabCol("invoice_date", "date"),
                   VocabCol("booked_on", "date"), VocabCol("customer_email", "text"),
                   VocabCol("amount", "number")}},
      {.schema = "dbo", .name = "orders", .columns = {VocabCol("id", "number")}},
      {.schema = "archive", .name = "orders", .columns = {VocabCol("id", "number")}},
      {.schema = "hr", .name = "staff", .label = "People", .columns = {VocabCol("name", "text")}},
  };
  // "sales" in lower case must still reach the table Sales. The entry for amount has an empty chat
  // name, which has to fall back to the column's own words and not blank them.
  in.dictionary = {
      {.table_ref = "Sales", .column = "booked_on", .role = "date"},
      {.table_ref = "sales", .column = "ship_date", .shown_in_chat = false},
      {.table_ref = "Sales", .column = "customer_email", .personal = true},
      {.table_ref = "Sales",
       .column = "amount",
       .chat_name = "",
       .role = "measure",
       .guessed = true},
  };
  // Keys are table and column joined by a point, in any case. The sample for customer_email is
  // there to be dropped, since the dictionary marks that column personal.
  in.samples = {{"Sales.region", {"North", "South"}},
                {"sales.customer_email", {"a@b.c"}},
                {"SALES.AMOUNT", {"1"}}};
  // Rules 2 and 3, an empty object and text that is not JSON, must be passed over without failing
  // the build, which leaves rules 1 and 4.
  in.rules = {{.id = 1, .machine = R"({"kind":"date_column","column":"order_date"})"},
              {.id = 2, .machine = "{}"},
              {.id = 3, .machine = "not json"},
              {.id = 4,
               .machine = R"({"kind":"default_filter","filter":{"column":"region","op":"in",)"
                          R"("values":["North"]}})"}};
  // "Turnover" is both a synonym of measure 5 and the name of measure 6, so a lookup by that word
  // has to choose.
  in.measures = {{.id = 5, .name = "Revenue", .synonyms = {"turnover"}},
                 {.id = 6, .name = "Turnover"}};
  return in;
}

// A reference is found through quotes, brackets, backticks, outer spaces and any case. A table
// also answers to its bare name and its label, so "people" and "staff" both lead to hr.staff.
TEST(Vocab, TableLookups) {
  const Vocab vocab = BuildVocab(Inputs());
  struct Case {
    std::string text;
    std::string ref;  // "" for none
  } cases[] = {
      {"Sales", "Sales"},
      {"\"Sales\"", "Sales"},
      {"[Sales]", "Sales"},
      {" `Sales` ", "Sales"},
      {"dbo.orders", "dbo.orders"},
      {" [dbo].[orders] ", "dbo.orders"},
      {"archive.orders", "archive.orders"},
      {"orders", "archive.orders"},  // the later table takes the bare name
      {"people", "hr.staff"},
      {"staff", "hr.staff"},
      {"returns", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const VTable* table = vocab.Table(c.text);
    EXPECT_EQ(table ? table->ref : "", c.ref) << c.text;
  }
}

TEST(Vocab, ColumnsFromDictionaryAndSamples) {
  const Vocab vocab = BuildVocab(Inputs());
  const VTable& sales = vocab.Tables()[0];
  EXPECT_EQ(sales.label, "sales");
  const VColumn* region = sales.Column("Sales.Region");
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region->samples, (std::vector<std::string>{"North", "South"}));
  EXPECT_EQ(region->chat, "region");
  const VColumn* email = sales.Column("customer email");  // by chat name
  ASSERT_NE(email, nullptr);
  EXPECT_TRUE(email->personal);
  EXPECT_TRUE(email->samples.empty());
  const VColumn* amount = sales.Column("[amount]");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->chat, "amount");  // empty chat name in the entry
  // A guessed entry still counts as coming from the dictionary; the two flags are independent.
  EXPECT_TRUE(amount->guessed && amount->from_dict);
  EXPECT_EQ(amount->samples, std::vector<std::string>{"1"});  // case-insensitive key
  // Hiding a column does not remove it: it can still be looked up by name, so callers have to
  // check the flag.
  EXPECT_TRUE(sales.Column("ship_date")->hidden);
  EXPECT_EQ(sales.Column("nothing"), nullptr);
  EXPECT_EQ(vocab.PersonalColumns(), std::set<std::string>{"Sales.customer_email"});
}

// booked_on is the last date in the catalog but comes first, as the dictionary gives it the date
// role. order_date follows, being the column of the date rule and also the earliest in the
// catalog. ship_date is missing because it is hidden.
TEST(Vocab, DateColumnsInPreferenceOrder) {
  const Vocab vocab = BuildVocab(Inputs());
  std::vector<std::string> names;
  for (const VColumn* column : vocab.Tables()[0].DateColumns()) names.push_back(column->name);
  EXPECT_EQ(names, (std::vector<std::string>{"booked_on", "order_date", "invoice_date"}));
}

TEST(Vocab, RulesAndMeasures) {
  const Vocab vocab = BuildVocab(Inputs());
  ASSERT_EQ(vocab.rules.size(), 2u);
  EXPECT_EQ(vocab.rules[0].machine.column, "order_date");
  ASSERT_TRUE(vocab.rules[1].machine.filter.has_value());
  EXPECT_EQ(vocab.rules[1].machine.filter->values.front(), "North");
  EXPECT_EQ(vocab.MeasureNamed("TURNOVER")->id, 5);  // synonym of an earlier measure
  EXPECT_EQ(vocab.MeasureNamed("revenue")->id, 5);
  EXPECT_EQ(vocab.MeasureNamed("margin"), nullptr);
  // Measure 6 loses its name to the earlier synonym but can still be reached by id.
  EXPECT_EQ(vocab.Measure(6)->name, "Turnover");
  EXPECT_EQ(vocab.Measure(7), nullptr);
}

// With kKeep, a view whose reference is taken is stored but the table goes on answering to that
// name; a view with a free reference is found at once. Without the argument the view takes the
// name over.
TEST(Vocab, SavedViewShadowsTableOnlyWhenAskedTo) {
  Vocab vocab = BuildVocab(Inputs());
  VTable view;
  view.ref = "Sales";
  view.kind = "saved_view";
  vocab.AddView(view, Vocab::RefClash::kKeep);
  VTable own;
  own.ref = "Big Deals";
  own.kind = "saved_view";
  vocab.AddView(own, Vocab::RefClash::kKeep);
  EXPECT_EQ(vocab.Table("sales")->kind, "");
  EXPECT_EQ(vocab.Table("big deals")->kind, "saved_view");
  // A draft tried under a table's reference stands in for it.
  vocab.AddView(view);
  EXPECT_EQ(vocab.Table("sales")->kind, "saved_view");
  // Adding the same view twice stores it twice: two under "Sales" and one under "Big Deals".
  EXPECT_EQ(vocab.Views().size(), 3u);
}

// A capital after a small letter or a digit starts a new word, but a digit after a letter does
// not: "qty2Ship" gives "qty2 ship". A run of capitals stays whole, so "ID" is one word, and a run
// of separators gives one space.
TEST(Vocab, Words) {
  struct Case {
    std::string in, out;
  } cases[] = {{"customerID", "customer id"}, {"Net-Sales.2024", "net sales 2024"},
               {"orderDate", "order date"},   {"ORDER_DATE", "order date"},
               {"qty2Ship", "qty2 ship"},     {"  a__b ", "a b"}};
  for (const Case& c : cases) EXPECT_EQ(Words(c.in), c.out) << c.in;
}

// A format from the dictionary wins, even on a text column; without one, a text column named
// "amount" stays a number. A currency comes from the dictionary or from a code in the name, and
// otherwise is left empty: net_sales is money with no currency.
TEST(Vocab, ColumnFormat) {
  struct Case {
    std::string name, kind, format, currency;  // format/currency set in the dictionary
    std::string want_format, want_currency;
  } cases[] = {
      {"Amount_INR", "number", "", "", "money", "INR"},
      {"discount_pct", "number", "", "", "percent", ""},
      {"payment_days", "number", "", "", "days", ""},
      {"price_usd", "number", "", "", "money", "USD"},
      // Money only where a word says money: a bare total may count points or goals, and only
      // the dictionary (or the role guess that saw the figures) makes it money.
      {"total", "number", "", "", "number", ""},
      {"total", "number", "money", "", "money", ""},
      {"Total points", "number", "", "", "number", ""},
      {"Goals", "number", "", "", "number", ""},
      {"Network", "number", "", "", "number", ""},
      {"net_sales", "number", "", "", "money", ""},
      {"TotalAmount", "number", "", "", "money", ""},
      {"subtotal", "number", "", "", "money", ""},
      {"unit_price", "number", "", "", "money", ""},
      {"qty", "number", "", "", "number", ""},
      {"amount", "text", "", "", "number", ""},
      {"amount", "text", "money", "EUR", "money", "EUR"},
      // A share of a whole is a percent; a figure per share, shares and shareholders are not.
      {"market_share", "number", "", "", "percent", ""},
      {"Share of sales", "number", "", "", "percent", ""},
      {"earnings_per_share", "number", "", "", "money", ""},
      {"EarningsPerShare", "number", "", "", "money", ""},
      {"Price to earnings ratio", "number", "", "", "number", ""},
      {"shareholder_count", "number", "", "", "number", ""},
      // "perc" and "pct" run together with what is counted hold percents too; English words
      // that begin with "perc" do not.
      {"percwhite", "number", "", "", "percent", ""},
      {"percollege", "number", "", "", "percent", ""},
      {"percWhite", "number", "", "", "percent", ""},
      {"perc_below_poverty", "number", "", "", "percent", ""},
      {"county_percasian", "number", "", "", "percent", ""},
      {"pctblack", "number", "", "", "percent", ""},
      {"percussion_hours", "number", "", "", "number", ""},
      {"perception_score", "number", "", "", "number", ""},
      {"PerceivedQuality", "number", "", "", "number", ""},
      {"perch_count", "number", "", "", "number", ""},
      {"percolation", "number", "", "", "number", ""},
      {"supercell", "number", "", "", "number", ""},
  };
  for (const Case& c : cases) {
    VColumn column{.name = c.name, .kind = c.kind, .format = c.format, .currency = c.currency};
    const VColumn::Shown shown = column.ColumnFormat();
    EXPECT_EQ(shown.format, c.want_format) << c.name;
    EXPECT_EQ(shown.currency, c.want_currency) << c.name;
  }
}

TEST(Vocab, DescribeTable) {
  VocabInputs in = Inputs();
  // Cuts the catalog down to Sales and its region column, so that the expected text can be given
  // in full. Dictionary entries for the columns taken away stay behind and must add no lines.
  in.snapshot.catalog.tables.resize(1);
  in.snapshot.catalog.tables[0].columns.resize(1);
  in.snapshot.catalog.tables[0].columns.push_back(VocabCol("customer_email", "text"));
  in.snapshot.catalog.tables[0].columns.push_back(VocabCol("note", "text"));
  in.dictionary.push_back({.table_ref = "Sales",
                           .column = "note",
                           .chat_name = "Remark",
                           .meaning = "free\n text",
                           .synonyms = {"memo"}});
  Vocab vocab = BuildVocab(in);
  // Set after the build, through the mutable tables; it shows up in brackets after the row count.
  vocab.MutableTables()[0].grain = "one row per invoice_no";
  std::string out;
  // The callback supplies the values for a column, here 20 for note and the column's own samples
  // otherwise. The text takes 15 of the 20 and does not merge equal ones.
  vocab.DescribeTable(vocab.Tables()[0], out, [](const VColumn& column) {
    if (column.name != "note") return column.samples;
    std::vector<std::string> many(20, "O'Brien");
    return many;
  });
  const std::string many = [] {
    std::string s;
    // Values are quoted as in SQL, where a quote inside is doubled: O'Brien becomes 'O''Brien'.
    for (int i = 0; i < 15; ++i) s += (i ? ", " : "") + std::string("'O''Brien'");
    return s;
  }();
  // The database type is written in lower case and left out when empty. The line break in the
  // meaning is folded into one space, so a column keeps to one line.
  EXPECT_EQ(out,
            "Table Sales, about 1200 rows [one row per invoice_no]\n"
            "  region (text, varchar) -- values: 'North', 'South'\n"
            "  customer_email (text) -- personal data: values never shown to you\n"
            "  note (text) -- called Remark; free text; also called memo; values: " +
                many + "\n");
}

}  // namespace
}  // namespace ks::answer
