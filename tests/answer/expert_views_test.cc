/*
 * Covers how saved views become tables of the vocabulary and which names and queries a view may
 * have. AddSavedViews turns stored views into tables, merging samples, dictionary entries and
 * personal marks, and a table from NewViewTable can also be added directly. CheckViewName and
 * CleanViewSql report trouble as text and do not throw, whereas ProbeSql and DistinctSql throw.
 * Those last two build queries over a view by placing its SQL in a subquery, since its reference
 * is a name in the vocabulary only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/expert_sql.h"
#include "answer/saved_views_vocab.h"
#include "base/errors.h"

namespace ks::answer {
namespace {

// Holds one catalogue table and no views, so any view a test finds was added by that test.
Vocab ViewOrdersVocab(const std::string& engine = "duckdb") {
  Vocab vocab;
  vocab.source_name = "Shop";
  vocab.dialect.engine = engine;
  VTable orders;
  orders.schema = "dbo";
  orders.name = "orders";
  orders.ref = "dbo.orders";
  orders.AddColumn({.name = "amount", .kind = "number"});
  vocab.AddTable(std::move(orders));
  return vocab;
}

store::SavedView InvoicedOrders() {
  store::SavedView view;
  view.id = 7;
  view.name = "Invoiced orders";
  view.ref = "view_invoiced_orders";
  view.sql = "SELECT order_date, amount, customer_email, Region FROM orders WHERE invoiced";
  view.columns = {{"order_date", "date", "DATE"},
                  {"amount", "number", "DOUBLE"},
                  {"customer_email", "text", "VARCHAR"},
                  {"Region", "text", "VARCHAR"}};
  // "region" is a decoy that differs from the column only in case. Samples go by the exact column
  // name, so "wrong" must not show up anywhere.
  view.samples = {
      {"customer_email", {"a@b.c"}}, {"Region", {"North", "South"}}, {"region", {"wrong"}}};
  view.description = "Orders that have an invoice";
  view.synonyms = {"billed orders"};
  view.status = "published";
  view.attention = "";
  return view;
}

TEST(AddSavedViews, PublishedViewsWithColumnsBecomeTables) {
  Vocab vocab = ViewOrdersVocab();
  // The two copies differ from the good view in number, reference and one ground for exclusion
  // each: this one by its status, the next by having no columns.
  store::SavedView retired = InvoicedOrders();
  retired.id = 8;
  retired.ref = "view_old";
  retired.status = "retired";
  store::SavedView unchecked = InvoicedOrders();
  unchecked.id = 9;
  unchecked.ref = "view_unchecked";
  unchecked.columns.clear();
  // The good view stands between the two unwanted ones, so skipping a view must not end the loop.
  // Dictionary and personal marks are empty here, which leaves the defaults to be checked.
  AddSavedViews(vocab, {retired, InvoicedOrders(), unchecked}, {}, {});

  ASSERT_EQ(vocab.Views().size(), 1u);
  EXPECT_EQ(vocab.Table("view_old"), nullptr);
  EXPECT_EQ(vocab.Table("view_unchecked"), nullptr);
  // Tables are looked up without regard to case, as are the columns below.
  const VTable* view = vocab.Table("VIEW_INVOICED_ORDERS");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->kind, "saved_view");
  EXPECT_EQ(view->label, "Invoiced orders");
  EXPECT_EQ(view->comment, "Orders that have an invoice");
  // -1 stands where no row count is given, as it does for distinct further down, so neither can be
  // mistaken for a count of 0.
  EXPECT_EQ(view->rows, -1);
  EXPECT_EQ(view->view_id, 7);
  EXPECT_EQ(view->synonyms, std::vector<std::string>{"billed orders"});

  const VColumn* email = view->Column("customer_email");
  ASSERT_NE(email, nullptr);
  // With no dictionary and no marks passed, the column's name alone makes it personal, and its
  // stored sample is dropped with that.
  EXPECT_TRUE(email->personal);
  EXPECT_TRUE(email->samples.empty());
  const VColumn* region = view->Column("region");
  ASSERT_NE(region, nullptr);
  EXPECT_FALSE(region->personal);
  EXPECT_EQ(region->samples, (std::vector<std::string>{"North", "South"}));  // exact name
  // Without a dictionary entry the chat name is made from the column name: lower case, with
  // underscores turned into spaces.
  EXPECT_EQ(region->chat, "region");
  EXPECT_EQ(view->Column("order_date")->chat, "order date");
  EXPECT_EQ(view->Column("order_date")->distinct, -1);
  EXPECT_EQ(view->Column("amount")->db_type, "DOUBLE");
}

TEST(AddSavedViews, DictionaryAndPersonalMarksOfOtherTables) {
  Vocab vocab = ViewOrdersVocab();
  // The first entry spells table and column in another case than the view does, and must apply all
  // the same.
  const std::vector<DictEntry> dictionary = {
      {.table_ref = "VIEW_INVOICED_ORDERS",
       .column = "Order_Date",
       .chat_name = "invoice day",
       .meaning = "when the invoice was raised",
       .shown_in_chat = false,
       .role = "date",
       .is_main = true},
      {.table_ref = "view_invoiced_orders", .column = "region", .personal = true},
  };
  // A mark is a table reference, a dot and a column, and the reference may itself contain dots, so
  // the column is what follows the last one: amount. It applies to the view although it was set on
  // dbo.customers. A mark without a dot must do no harm.
  AddSavedViews(vocab, {InvoicedOrders()}, dictionary, {"dbo.customers.amount", "nodot"});
  const VTable* view = vocab.Table("view_invoiced_orders");
  ASSERT_NE(view, nullptr);
  const VColumn* date = view->Column("order_date");
  EXPECT_TRUE(date->from_dict);
  EXPECT_EQ(date->chat, "invoice day");
  EXPECT_EQ(date->meaning, "when the invoice was raised");
  EXPECT_TRUE(date->hidden);
  EXPECT_EQ(date->role, "date");
  EXPECT_TRUE(date->is_main);
  // Personal by another table's mark, and by the view's own dictionary entry.
  EXPECT_TRUE(view->Column("amount")->personal);
  EXPECT_TRUE(view->Column("region")->personal);
  // A personal mark from the dictionary clears the samples too, although the view was stored with
  // North and South.
  EXPECT_TRUE(view->Column("region")->samples.empty());
}

TEST(AddSavedViews, ACatalogueTableKeepsItsReferenceButADraftTakesIt) {
  Vocab vocab = ViewOrdersVocab();
  store::SavedView clash = InvoicedOrders();
  clash.ref = "dbo.orders";
  AddSavedViews(vocab, {clash}, {}, {});
  // Only views carry SQL, so an empty view_sql shows that the catalogue table is still in place.
  EXPECT_TRUE(vocab.Table("dbo.orders")->view_sql.empty());

  // AddView does replace a table with the same reference, so a draft can be tried under a name
  // already taken. AddSavedViews is the one that keeps the catalogue table.
  vocab.AddView(NewViewTable(-1, "Draft", "dbo.orders", "SELECT 1 AS one", nullptr,
                             {{"one", "number", "INTEGER"}}, {}));
  EXPECT_EQ(vocab.Table("dbo.orders")->view_sql, "SELECT 1 AS one");
  EXPECT_EQ(vocab.Table("dbo.orders")->view_id, -1);
}

TEST(NewViewTable, JudgesPersonalColumnsByNameAlone) {
  // Samples are offered for both columns, so the empty list on phone shows that they were withheld
  // and not merely missing.
  const std::map<std::string, std::vector<std::string>> samples = {{"phone", {"123"}},
                                                                   {"team", {"A", "B"}}};
  const VTable table =
      NewViewTable(3, "Teams", "view_teams", "SELECT team, phone FROM t", &samples,
                   {{"team", "text", "VARCHAR"}, {"phone", "text", "VARCHAR"}}, {"squads"});
  EXPECT_EQ(table.kind, "saved_view");
  EXPECT_EQ(table.Column("team")->samples, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(table.Column("phone")->personal);
  EXPECT_TRUE(table.Column("phone")->samples.empty());
  // A null samples pointer is allowed and leaves the columns without samples.
  EXPECT_TRUE(NewViewTable(3, "Teams", "view_teams", "SELECT team FROM t", nullptr,
                           {{"team", "text", "VARCHAR"}}, {})
                  .Column("team")
                  ->samples.empty());
}

TEST(CheckViewName, Table) {
  const std::string problem =
      "a view's name is 3 to 60 letters, digits and spaces (for example “Invoiced orders”)";
  struct Case {
    std::string name;
    bool ok;
  };
  // Letters of any language count, and so do the apostrophe, & and brackets, though a bracket may
  // not come first: "Q3 sales (EU)" passes and "(sales)" fails. Spaces around the name are
  // ignored. The pairs of 60 and 61 letters and of "abc" and "ab" pin both ends of the length.
  const std::vector<Case> cases = {
      {"Q3 sales (EU)", true},
      {"R&D spend", true},
      {"  Invoiced orders  ", true},
      {"Ventes d’été", true},
      {"Müşteri siparişleri", true},
      {"2024 orders", true},
      {"abc", true},
      {std::string(60, 'a'), true},
      {"ab", false},
      {std::string(61, 'a'), false},
      {"-sales", false},
      {"sales!", false},
      {"sales-", false},
      {"a_b_c", false},
      {"(sales)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckViewName(c.name), c.ok ? "" : problem) << c.name;
  }
}

TEST(CleanViewSql, Table) {
  struct Case {
    std::string sql;
    std::string cleaned;
    std::string problem;
  };
  // Either the cleaned query or the problem is filled in, the other being empty. Trailing
  // semicolons are dropped, but a second statement is refused. ORDER BY is refused only on the
  // outer query, so the one inside the subquery passes. A query with two WITH clauses gets its own
  // message, ahead of the general refusal of WITH.
  const std::vector<Case> cases = {
      {"SELECT a FROM t;;", "SELECT a FROM t", ""},
      {"  select a FROM t ; \n", "select a FROM t", ""},
      {"SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 5) x",
       "SELECT a FROM (SELECT a FROM t ORDER BY a LIMIT 5) x", ""},
      {"", "", "the view has no query"},
      {" ; ", "", "the view has no query"},
      {"-- nothing", "", "the view has no query"},
      {"DELETE FROM t", "", "a view is one SELECT query"},
      {"SELECT a FROM t; SELECT b FROM u", "",
       "a view is one query: nothing may follow a semicolon"},
      {"SELECT a FROM t ORDER BY a", "",
       "a view has no ORDER BY: leave it out (the answer sorts its own rows)"},
      {"WITH x AS (SELECT 1) SELECT * FROM x WITH y", "", "a view may not hold a second WITH"},
      {"WITH x AS (SELECT 1) SELECT * FROM x", "",
       "write the view without WITH (use a subquery in FROM instead): SQL Server cannot read a "
       "WITH query inside another query"},
      {"SELECT '" + std::string(kMaxExpertSqlChars, 'x') + "'", "",
       "a view's query is longer than 20000 characters"},
  };
  for (const Case& c : cases) {
    const ViewSqlCheck got = CleanViewSql(c.sql);
    // The cut keeps a failure message short, since one case is longer than 20000 characters.
    EXPECT_EQ(got.sql, c.cleaned) << c.sql.substr(0, 80);
    EXPECT_EQ(got.problem, c.problem) << c.sql.substr(0, 80);
  }
}

TEST(ProbeSql, NamesTablesAsTheWriterDoes) {
  Vocab vocab = ViewOrdersVocab("mssql");
  vocab.dialect.quote_left = "[";
  vocab.dialect.quote_right = "]";
  AddSavedViews(vocab, {InvoicedOrders()}, {}, {});
  // A catalogue table is named directly, and its plain name stays without brackets although the
  // dialect has them. The view in the next check is replaced by its SQL under the alias v.
  EXPECT_EQ(ProbeSql(vocab, "dbo.orders", "SUM(amount)"),
            "SELECT SUM(amount) AS value FROM dbo.orders");
  EXPECT_EQ(ProbeSql(vocab, "view_invoiced_orders", "COUNT(*)"),
            "SELECT COUNT(*) AS value FROM (" + InvoicedOrders().sql + ") v");
  try {
    ProbeSql(vocab, "no \"such\"", "1");
    ADD_FAILURE();
  } catch (const NotFound& error) {
    // The unknown name is shown with its inner quotes escaped, so the reader can see where it
    // ends, followed by the name of the source.
    EXPECT_STREQ(error.what(), R"(there is no table "no \"such\"" in Shop)");
  }
  // The expression alone is one character over the limit. This is another exception type than for
  // an unknown table, so callers can tell the two apart.
  EXPECT_THROW(ProbeSql(vocab, "dbo.orders", std::string(kMaxExpertSqlChars + 1, '1')),
               InvalidArgument);
}

TEST(DistinctSql, QuotesTheColumnForTheDialect) {
  // The column is quoted only where it has to be: "Net Sales" contains a space, while region below
  // stays bare.
  EXPECT_EQ(DistinctSql(ViewOrdersVocab("postgres"), "SELECT 1 AS \"Net Sales\"", "Net Sales"),
            "SELECT DISTINCT \"Net Sales\" FROM (SELECT 1 AS \"Net Sales\") v");
  EXPECT_EQ(DistinctSql(ViewOrdersVocab("duckdb"), "SELECT region FROM t", "region"),
            "SELECT DISTINCT region FROM (SELECT region FROM t) v");
  EXPECT_THROW(DistinctSql(ViewOrdersVocab(), std::string(kMaxExpertSqlChars + 1, 'x'), "a"),
               InvalidArgument);
}

}  // namespace
}  // namespace ks::answer
