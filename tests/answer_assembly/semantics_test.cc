/*
 * Checks how a column gets its meaning (money, status, geography and so on). ClassifyColumn
 * guesses from the name, the chat name and the kind, then from sample values; RefineByValues
 * corrects that guess once the column's statistics are known. ApplySemantics lays stored meanings
 * over a built vocabulary, and a stored row beats a guess. An empty string is the result for a
 * column without a meaning.
 */
#include "answer/assembly/semantics.h"

#include <gtest/gtest.h>

namespace ks::answer {
namespace {

// Fills chat from the name through Words, so a test that needs a chat name independent of the
// column name has to overwrite it afterwards.
VColumn Col(std::string name, std::string kind, std::vector<std::string> samples = {}) {
  VColumn column{.name = std::move(name), .kind = std::move(kind)};
  // Reads column.name, not the parameter, which has already been moved from.
  column.chat = Words(column.name);
  column.samples = std::move(samples);
  return column;
}

TEST(ColumnSemantics, ByNameAndKind) {
  struct Case {
    VColumn column;
    std::string want;
  } cases[] = {
      {Col("amount_inr", "number"), "money"},
      {Col("unit_price", "number"), "price"},
      {Col("discount_pct", "number"), "percent"},
      {Col("total_qty", "number"), "quantity"},
      {Col("credit_days", "number"), ""},
      {Col("max_stock", "number"), ""},
      {Col("max_amount", "number"), "money"},
      {Col("gst_rate", "number"), "percent"},
      {Col("debt_ratio", "number"), "percent"},
      {Col("Acceleration", "number"), ""},  // "ratio" inside a word is no share
      {Col("call_duration", "number"), ""},
      {Col("tax", "number"), "money"},
      {Col("order_id", "number"), "order"},
      {Col("order_state", "text"), "geography"},
      {Col("payment_status", "text"), "status"},
      {Col("city", "text"), "geography"},
      {Col("pincode", "text", {"560001", "110001"}), ""},
      {Col("due_date", "date"), "due_date"},
      {Col("payment_date", "date"), "paid_date"},
      {Col("order_date", "date"), ""},
      {Col("customer_type", "text"), "category"},
      {Col("sales_rep", "text"), "person"},
      {Col("client_name", "text"), "customer"},
      {Col("sku", "text"), "product"},
      {Col("invoice_no", "text"), "order"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyColumn(c.column), c.want) << c.column.name;

  // The same column gives "order" in the table above; a role of "id" alone turns that into no
  // meaning.
  VColumn with_role = Col("order_id", "number");
  with_role.role = "id";
  EXPECT_EQ(ClassifyColumn(with_role), "");
}

TEST(ColumnSemantics, ChatNameJoinsTheName) {
  VColumn column = Col("c7", "number");
  EXPECT_EQ(ClassifyColumn(column), "");
  column.chat = "Net revenue";
  EXPECT_EQ(ClassifyColumn(column), "money");
}

TEST(ColumnSemantics, BySampleValues) {
  // Twelve values still read as a channel. The thirteenth, added below, turns the result into no
  // meaning.
  std::vector<std::string> channels = {"Amazon", "Flipkart", "Website", "Retail store",
                                       "Meesho", "Myntra",   "Ajio",    "Shopify",
                                       "Direct", "Dealer",   "Export",  "Online"};
  EXPECT_EQ(ClassifyColumn(Col("src", "text", channels)), "channel");
  channels.push_back("Phone");
  EXPECT_EQ(ClassifyColumn(Col("src", "text", channels)), "");

  // "Moon" is no place, so three of four samples match, and a share of 0.75 is enough. Outer
  // spaces and letter case do not matter.
  EXPECT_EQ(ClassifyColumn(Col("x", "text", {"Karnataka", " Delhi ", "mumbai", "Moon"})),
            "geography");
  EXPECT_EQ(ClassifyColumn(Col("x", "text", {"Shipped", "Cancelled", "Pending"})), "status");
  EXPECT_EQ(ClassifyColumn(Col("x", "text", {"Karnataka"})), "");  // one sample is not enough
  VColumn personal = Col("x", "text", {"Karnataka", "Delhi"});
  personal.personal = true;
  EXPECT_EQ(ClassifyColumn(personal), "");
}

TEST(ColumnSemantics, RefineByValuesMakesSmallTaxRatesPercent) {
  VColumn tax = Col("tax", "number");
  // Five distinct values from 0 to 28 look like tax rates. The steps below break one condition at
  // a time (9 distinct values, a maximum of 120, another first guess, another name), so the
  // earlier value has to be put back before the next check.
  ColumnStats stats{.distinct = 5, .min = 0, .max = 28};
  EXPECT_EQ(RefineByValues(tax, "money", stats), "percent");
  stats.distinct = 9;
  EXPECT_EQ(RefineByValues(tax, "money", stats), "money");
  stats.distinct = 5;
  stats.max = 120;
  EXPECT_EQ(RefineByValues(tax, "money", stats), "money");
  stats.max = 28;
  EXPECT_EQ(RefineByValues(tax, "quantity", stats), "quantity");
  EXPECT_EQ(RefineByValues(Col("amount", "number"), "money", stats), "money");
  // A mark of 0 and 1 whose name holds a rate word is no rate ("discontinued").
  const ColumnStats marks{.distinct = 2, .min = 0, .max = 1};
  EXPECT_EQ(RefineByValues(Col("discontinued", "number"), "", marks), "");
  // Three distinct values between 0 and 1 are enough for a rate, where the two of marks were not.
  EXPECT_EQ(RefineByValues(Col("discount", "number"), "", {.distinct = 3, .min = 0, .max = 1}),
            "percent");
}

TEST(ColumnSemantics, BadStatusValue) {
  // "Cancelled" is chosen although "Returned" comes first, so the order of the samples does not
  // decide.
  EXPECT_EQ(BadStatusValue(Col("s", "text", {"Delivered", "Returned", "Cancelled"})), "Cancelled");
  // A part of the value is enough to match, and the whole value comes back as it was spelled.
  EXPECT_EQ(BadStatusValue(Col("s", "text", {"Delivered", "Not returned"})), "Not returned");
  EXPECT_EQ(BadStatusValue(Col("s", "text", {"Delivered"})), "");
}

TEST(ColumnSemantics, StoredSemanticsWinOverGuesses) {
  VocabInputs in;
  in.snapshot.catalog.tables = {{.name = "Sales",
                                 .columns = {{.name = "amount", .kind = "number"},
                                             {.name = "region", .kind = "text"},
                                             {.name = "Channel", .kind = "text"}}}};
  Vocab vocab = BuildVocab(in);
  // The keys are lower case, "table|column", while the rows keep the spelling of the catalog. The
  // last field tells whether the stored meaning was itself a guess.
  ApplySemantics(vocab, {{"sales|amount", {"Sales", "amount", "none", false}},
                         {"sales|channel", {"Sales", "Channel", "category", true}}});
  const VTable& table = vocab.Tables()[0];
  // A stored "none" becomes an empty meaning that is not marked as guessed, so the name "amount"
  // no longer makes it money.
  EXPECT_EQ(table.Column("amount")->semantic, "");
  EXPECT_FALSE(table.Column("amount")->semantic_guessed);
  EXPECT_EQ(table.Column("Channel")->semantic, "category");
  EXPECT_TRUE(table.Column("Channel")->semantic_guessed);
  // No row is stored for region, so its guess from the name stays.
  EXPECT_EQ(table.Column("region")->semantic, "geography");
  EXPECT_TRUE(table.Column("region")->semantic_guessed);
}

TEST(ColumnSemantics, Share) {
  // An empty list gives 0 instead of a division by zero.
  EXPECT_EQ(Share({}, [](const std::string&) { return true; }), 0);
  // The predicate gets values trimmed and in lower case: " A " arrives as "a", so one of two
  // matches.
  EXPECT_EQ(Share({" A ", "b"}, [](const std::string& v) { return v == "a"; }), 0.5);
}

}  // namespace
}  // namespace ks::answer
