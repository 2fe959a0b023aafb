/*
 * Hands sample SQL to ProposeFixes with a small shop vocabulary, a fixed calendar and, in some
 * cases, the choices of the answer being corrected, then compares the proposals that come back.
 * SQL that fits structured choices turns into a reading, rule, measure or view, and in these cases
 * a verified proposal holding the query itself comes last. SQL that does not fit leaves that
 * verified proposal alone. The last test checks the naming, key, column and date helpers directly,
 * with a vocabulary of its own.
 */
#include "learn/propose.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/period_phrases.h"
#include "learn/shape_reading.h"
#include "reader/vocab_json.h"

namespace ks::learn {
namespace {

// Sales with a status to leave out and two dates; orders counted once per order against their
// lines; customers to join.
answer::Vocab Shop() {
  // Repeated column names matter to the join tests: id and customer_id are in both orders and
  // customers, while amount is in orders but not in customers. Renaming or moving a column here
  // can change which names are ambiguous and so whether a view is proposed.
  answer::Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 3,
    "tables": [
      {"ref": "sales", "label": "Sales", "rows": 10, "columns": [
        {"name": "order_date", "kind": "date"}, {"name": "ship_date", "kind": "date"},
        {"name": "region", "kind": "text"}, {"name": "status", "kind": "text"},
        {"name": "amount", "kind": "number"}, {"name": "discount", "kind": "number"}]},
      {"ref": "orders", "label": "orders", "rows": 10, "columns": [
        {"name": "id", "kind": "number"}, {"name": "order_id", "kind": "number"},
        {"name": "customer_id", "kind": "number"}, {"name": "amount", "kind": "number"},
        {"name": "order_date", "kind": "date"}]},
      {"ref": "order_lines", "label": "Order lines", "rows": 10, "columns": [
        {"name": "order_id", "kind": "number"}, {"name": "qty", "kind": "number"}]},
      {"ref": "customers", "label": "customers", "rows": 10, "columns": [
        {"name": "id", "kind": "number"}, {"name": "region", "kind": "text"},
        {"name": "customer_id", "kind": "number"}]}]})"));
  // The dialect is set by hand after parsing, since the JSON above carries no engine.
  vocab.dialect = {.engine = "duckdb"};
  return vocab;
}

// Today is pinned, so a relative phrase resolves to the same dates on every run.
const answer::Calendar kCalendar{.fy_start = 4, .today = absl::CivilDay(2024, 9, 15)};

// Builds the answer being corrected: the sum of amount on the given table. The source id matches
// the one in Shop(). The measure is not checked against the table, so On("order_lines") names an
// amount column that order_lines does not have.
answer::Choices On(std::string table) {
  return answer::Choices{.v = 1,
                         .source_id = 3,
                         .table = std::move(table),
                         .measures = {{.column = "amount", .agg = "sum"}}};
}

// Keeps the proposals in their order, so comparing the result checks the order as well as which
// kinds are present.
std::vector<std::string> Kinds(const std::vector<Proposal>& proposals) {
  std::vector<std::string> kinds;
  for (const Proposal& proposal : proposals) kinds.push_back(proposal.kind);
  return kinds;
}

TEST(ProposeFixes, ReadsAQueryOverTheAnswersOwnTableAsItsReading) {
  // The query stays on the answer's own table and uses one plain aggregate, one grouping and a
  // limit, so the whole of it fits into choices.
  const std::vector<Proposal> got =
      ProposeFixes(Shop(), kCalendar, "top regions", On("sales"),
                   "SELECT region, SUM(amount) AS revenue FROM sales GROUP BY region "
                   "ORDER BY revenue DESC LIMIT 5");
  // An ASSERT is needed here because the lines below index got and dereference its choices; a
  // short list must end the test first.
  ASSERT_EQ(Kinds(got), (std::vector<std::string>{"reading", "verified"}));
  const answer::Choices& read = *got[0].choices;
  ASSERT_EQ(read.measures.size(), 1u);
  // The name comes from the alias: revenue turns into Revenue. The from field records that the
  // measure was taken from the expert's query.
  EXPECT_EQ(
      read.measures[0],
      (answer::Measure{.name = "Revenue", .column = "amount", .agg = "sum", .from = "verified"}));
  ASSERT_EQ(read.groupings.size(), 1u);
  EXPECT_EQ(read.groupings[0].column, "region");
  // ORDER BY revenue DESC LIMIT 5 gives n = 5 with asc false, and that ordering with a limit also
  // makes the output a ranking.
  ASSERT_TRUE(read.top.has_value());
  EXPECT_EQ(read.top->n, 5);
  EXPECT_FALSE(read.top->asc);
  EXPECT_EQ(read.output, "ranking");
  EXPECT_EQ(read.table_from, "verified");
  EXPECT_FALSE(got[0].general);
  EXPECT_EQ(got[0].label, "Save the right reading as a verified answer");
  // The verified proposal keeps the SQL text as well, even though the same query was also read
  // into choices.
  EXPECT_TRUE(got[1].sql.starts_with("SELECT region"));
}

TEST(ProposeFixes, LeftOutRowsBecomeARuleAndAnExpressionAMeasure) {
  // One query yields two separate fixes: the WHERE condition can hold for other answers from
  // Sales, while the difference of two sums is no single column with an aggregate and so needs a
  // measure with an expression.
  const std::vector<Proposal> got =
      ProposeFixes(Shop(), kCalendar, "net sales", On("sales"),
                   "SELECT SUM(amount) - SUM(discount) AS net_sales_inr FROM sales s "
                   "WHERE s.status != 'cancelled'");
  ASSERT_EQ(Kinds(got), (std::vector<std::string>{"rule", "measure", "verified"}));
  EXPECT_EQ(got[0].label, "Add a rule: answers from Sales leave out status cancelled");
  // Both the rule and its filter are optional, so they are tested before being dereferenced below.
  ASSERT_TRUE(got[0].rule && got[0].rule->filter);
  EXPECT_EQ(got[0].rule->kind, "default_filter");
  EXPECT_EQ(got[0].rule->filter->op, "!=");
  // The rule proposal also carries choices with the filter already applied, marked as coming from
  // a rule. The query's own alias s does not get in the way of reading status as a column of
  // sales.
  ASSERT_EQ(got[0].choices->filters.size(), 1u);
  EXPECT_EQ(got[0].choices->filters[0].from, "rule");
  EXPECT_EQ(got[1].label, "Add a business measure: Net sales = SUM(amount) - SUM(discount)");
  ASSERT_TRUE(got[1].measure.has_value());
  // The alias net_sales_inr is split in two: the ending inr sets the currency to INR and the
  // format to money, and the rest gives the name Net sales in the label above.
  EXPECT_EQ(got[1].measure->format, "money");
  EXPECT_EQ(got[1].measure->currency, "INR");
  // ProposeFixes is given no store, so the measure has no stored id yet; the choices point to it
  // through the draft id instead.
  EXPECT_EQ(got[1].choices->measures[0].measure_id, kDraftMeasureId);
  EXPECT_TRUE(got[1].general);
}

TEST(ProposeFixes, CountingRowsOfAnotherTableProposesCountingEachOnce) {
  // The answer is on order_lines but the query counts rows of orders. One order can have several
  // lines, so counting lines would be too high; COUNT(DISTINCT order_id) gives the same kind of
  // count without leaving the answer's table.
  const std::vector<Proposal> got =
      ProposeFixes(Shop(), kCalendar, "how many orders", On("order_lines"),
                   "SELECT COUNT(*) AS orders FROM orders");
  ASSERT_EQ(Kinds(got), (std::vector<std::string>{"measure", "reading", "verified"}));
  EXPECT_EQ(got[0].label,
            "Add a business measure: Orders = COUNT(DISTINCT order_id) on Order lines");
  EXPECT_EQ(got[0].measure->expression, "COUNT(DISTINCT order_id)");
  // The measure belongs to order_lines, the answer's table, and not to orders, the table in the
  // query.
  EXPECT_EQ(got[0].measure->table, "order_lines");
  EXPECT_EQ(got[0].choices->table, "order_lines");
  ASSERT_EQ(got[0].choices->measures.size(), 1u);
  EXPECT_EQ(got[0].choices->measures[0].measure_id, kDraftMeasureId);
}

TEST(ProposeFixes, DateConditionsBecomeThePeriodAndADateColumnRule) {
  // Periods include their start and exclude their end, so an inclusive last day moves one day on:
  // BETWEEN up to 2024-06-30 ends at 2024-07-01. A strict > moves the start instead, from
  // 2024-01-31 to 2024-02-01, and an empty end means the period is open. A single date covers one
  // day, from 2024-04-03 to 2024-04-04.
  const struct {
    std::string where;
    std::string start;
    std::string end;
  } cases[] = {
      {"ship_date BETWEEN '2024-04-01' AND '2024-06-30'", "2024-04-01", "2024-07-01"},
      {"ship_date > '2024-01-31'", "2024-02-01", ""},
      {"ship_date >= '2024-04-01' AND ship_date <= '2024-04-30'", "2024-04-01", "2024-05-01"},
      {"ship_date = '2024-04-03'", "2024-04-03", "2024-04-04"},
  };
  // The answer applies its periods to order_date while every query below filters on ship_date.
  // That difference is what brings in the date column rule next to the reading.
  answer::Choices answer = On("sales");
  answer.date_column = "order_date";
  for (const auto& c : cases) {
    const std::vector<Proposal> got = ProposeFixes(
        Shop(), kCalendar, "sales", answer, "SELECT SUM(amount) FROM sales WHERE " + c.where);
    ASSERT_EQ(Kinds(got), (std::vector<std::string>{"reading", "rule", "verified"})) << c.where;
    const answer::Period& period = *got[0].choices->period;
    EXPECT_EQ(period.start, c.start) << c.where;
    EXPECT_EQ(period.end, c.end) << c.where;
    EXPECT_EQ(got[1].label, "Add a rule: periods in Sales apply to ship date") << c.where;
    EXPECT_EQ(got[1].choices->date_column, "ship_date") << c.where;
    EXPECT_EQ(got[1].choices->date_column_from, "rule") << c.where;
    // The phrase reads back to the same dates, else it is the label.
    const std::optional<answer::Period> again = answer::Resolve(kCalendar, period.phrase);
    // Either outcome is accepted: a phrase that resolves to the same start and end, or the plain
    // label when no such phrase is used. What fails is a phrase that reads back to other dates.
    EXPECT_TRUE((again && again->start == c.start && again->end == c.end) ||
                period.phrase == period.label)
        << c.where;
  }
}

TEST(ProposeFixes, QueriesThatDoNotFitChoicesGiveOnlyTheVerifiedProposal) {
  // The queries differ in what keeps them out of choices, among them a bare date grouping, OR,
  // HAVING, DISTINCT, UNION, WITH, an unknown table or column, and a period whose two bounds are
  // on different date columns. A partial reading would give other figures than the query, so none
  // is offered.
  for (const std::string sql : {
           "SELECT order_date, SUM(amount) FROM sales GROUP BY order_date",
           "SELECT SUM(amount) FROM sales WHERE region = 'North' OR region = 'South'",
           "SELECT region, SUM(amount) FROM sales GROUP BY region HAVING SUM(amount) > 5",
           "SELECT DISTINCT region FROM sales",
           "SELECT SUM(amount) FROM sales UNION SELECT SUM(amount) FROM orders",
           "WITH x AS (SELECT amount FROM sales) SELECT SUM(amount) FROM x",
           "SELECT SUM(amount)/SUM(discount), MAX(amount)-MIN(amount) FROM sales",
           "SELECT SUM(price) FROM unknown_table",
           "SELECT SUM(no_such_column) FROM sales",
           "SELECT SUM(amount) FROM sales WHERE order_date > '2024-01-01' AND ship_date < "
           "'2024-02-01'",
           "not sql at all",
       }) {
    // Text that is not SQL also comes back as a verified proposal, so this call does not reject a
    // query it cannot read.
    const std::vector<Proposal> got = ProposeFixes(Shop(), kCalendar, "q", On("sales"), sql);
    EXPECT_EQ(Kinds(got), (std::vector<std::string>{"verified"})) << sql;
  }
}

TEST(ProposeFixes, VerifiedProposalCarriesTheChangeablePartsOfTheQuery) {
  // No answer is passed and the table is not in the vocabulary, yet the query can still be saved.
  // The spaces and newline around it are trimmed, and the text inside stays as it was.
  const std::vector<Proposal> got = ProposeFixes(
      Shop(), kCalendar, "q", std::nullopt,
      "  SELECT SUM(price) FROM unknown WHERE d >= '2024-04-01' AND d < '2024-05-01' \n");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].sql,
            "SELECT SUM(price) FROM unknown WHERE d >= '2024-04-01' AND d < '2024-05-01'");
  // The two conditions on d together make a period that can be changed, found from the SQL alone
  // without knowing the table.
  ASSERT_FALSE(got[0].placeholders.empty());
  EXPECT_EQ(got[0].placeholders[0].kind, "period");
  // In the JSON, general is written even when false, whereas choices is left out when the proposal
  // has none.
  const nlohmann::ordered_json json = ToJson(got[0]);
  EXPECT_EQ(json["general"], false);
  EXPECT_FALSE(json.contains("choices"));
}

TEST(ViewProposal, JoinedTablesBecomeOneViewWithTheirColumns) {
  // The choices name a single table, so a join has to become a view first; the reading is then
  // expressed over that view.
  const std::vector<Proposal> got =
      ProposeFixes(Shop(), kCalendar, "amount by region", std::nullopt,
                   "SELECT c.region, SUM(o.amount) AS total FROM orders o JOIN customers c "
                   "ON o.customer_id = c.id GROUP BY c.region");
  ASSERT_EQ(Kinds(got), (std::vector<std::string>{"view", "verified"}));
  const ViewDraft& view = *got[0].view;
  EXPECT_EQ(view.name, "Orders with customers");
  // The view keeps the join and the bare columns but drops SUM and GROUP BY. Aggregating inside it
  // would fix the grouping, while plain rows let the choices sum amount by region or by something
  // else.
  EXPECT_EQ(view.sql,
            "SELECT c.region, o.amount\nFROM orders o JOIN customers c ON o.customer_id = c.id");
  // The reference is built from the name, in lower case with underscores and a view_ prefix, and
  // the choices below use it as their table.
  EXPECT_EQ(view.Ref(), "view_orders_with_customers");
  EXPECT_EQ(view.description, "Made from an expert's query: orders, customers joined.");
  EXPECT_EQ(got[0].label, "Add a saved view: Orders with customers (orders joined to customers)");
  const answer::Choices& read = *got[0].choices;
  EXPECT_EQ(read.table, "view_orders_with_customers");
  ASSERT_EQ(read.groupings.size(), 1u);
  // The column has lost its c. qualifier, because the view exposes it simply as region.
  EXPECT_EQ(read.groupings[0].column, "region");
  EXPECT_EQ(read.measures[0].column, "amount");
}

TEST(ViewProposal, ANameInTwoTablesIsRenamedAndAnAmbiguousOneStopsTheView) {
  // Both tables have an id and the query filters on each, so one view cannot expose the two under
  // the same name.
  const std::vector<Proposal> both =
      ProposeFixes(Shop(), kCalendar, "q", std::nullopt,
                   "SELECT c.region, SUM(o.amount) AS total FROM orders o JOIN customers c "
                   "ON o.customer_id = c.id WHERE o.id > 10 AND c.id < 5 GROUP BY c.region");
  ASSERT_EQ(Kinds(both), (std::vector<std::string>{"view", "verified"}));
  // Each id takes its table alias as a prefix, giving o_id and c_id, while region and amount keep
  // their names. Columns follow their first use in the query, and the WHERE conditions stay out of
  // the view.
  EXPECT_EQ(both[0].view->sql,
            "SELECT c.region, o.amount, o.id AS o_id, c.id AS c_id\nFROM orders o JOIN "
            "customers c ON o.customer_id = c.id");
  std::vector<std::string> names;
  for (const store::ViewColumn& column : both[0].view->columns) names.push_back(column.name);
  EXPECT_EQ(names, (std::vector<std::string>{"region", "amount", "o_id", "c_id"}));
  // The filters must use the new names, since a plain id no longer exists in the view.
  std::vector<std::string> filtered;
  for (const answer::Filter& filter : both[0].choices->filters) filtered.push_back(filter.column);
  EXPECT_EQ(filtered, (std::vector<std::string>{"o_id", "c_id"}));

  // region is in customers only, amount in orders only, customer_id in both.
  EXPECT_EQ(Kinds(ProposeFixes(Shop(), kCalendar, "q", std::nullopt,
                               "SELECT region, SUM(amount) AS t FROM orders o JOIN customers c ON "
                               "o.customer_id = c.id GROUP BY region")),
            (std::vector<std::string>{"view", "verified"}));
  // Without a qualifier, customer_id could belong to either table. Picking one would be a guess,
  // so no view is proposed, although the query itself can still be saved.
  EXPECT_EQ(Kinds(ProposeFixes(Shop(), kCalendar, "q", std::nullopt,
                               "SELECT customer_id, SUM(amount) AS t FROM orders o JOIN customers "
                               "c ON o.customer_id = c.id GROUP BY customer_id")),
            (std::vector<std::string>{"verified"}));
}

TEST(ShapeNames, KeysNamesAndRewrites) {
  answer::Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({"tables": [
      {"ref": "customers", "columns": [{"name": "customer_id", "kind": "number"}]},
      {"ref": "addresses", "columns": [{"name": "address_id", "kind": "number"}]},
      {"ref": "invoices", "columns": [{"name": "invoice_no", "kind": "text"},
                                      {"name": "invoice_id", "kind": "number"}]},
      {"ref": "misc", "columns": [{"name": "x", "kind": "number"}]}]})"));
  // The grain is set on the third table, invoices, to show that it wins: the key is invoice_no
  // even though invoice_id is there too.
  vocab.MutableTables()[2].grain = "one row per invoice_no";
  // Without a grain the key is the table's singular name plus _id, which takes dropping s from
  // customers and es from addresses. The table misc has no such column and gives an empty key.
  const std::vector<std::string> keys = {KeyOf(vocab.Tables()[0]), KeyOf(vocab.Tables()[1]),
                                         KeyOf(vocab.Tables()[2]), KeyOf(vocab.Tables()[3])};
  EXPECT_EQ(keys, (std::vector<std::string>{"customer_id", "address_id", "invoice_no", ""}));

  // A currency ending is cut from the name, whether it is joined by an underscore or written as
  // "in rupees". An alias that is nothing but a currency is kept, or no name would remain, and an
  // empty alias gives way to the fallback.
  const struct {
    std::string alias;
    std::string name;
  } names[] = {{"net_sales_inr", "Net sales"},
               {"price in rupees", "Price"},
               {"total_USD", "Total"},
               {"inr", "Inr"},
               {"", "Fallback"},
               {"orders_rs", "Orders"}};
  for (const auto& c : names) {
    EXPECT_EQ(MeasureName({answer::ShapeItem{.alias = c.alias}}, 0, "Fallback"), c.name) << c.alias;
  }
  // An index past the end of the items also gives the fallback instead of reading out of range.
  EXPECT_EQ(MeasureName({}, 3, "Count"), "Count");

  // Despite its name this joins qualifier and column with an underscore and leaves the letter case
  // alone.
  const Renaming upper = [](const std::string& q, const std::string& c) { return q + "_" + c; };
  // With three parts the last two are taken as qualifier and column, so a.b.c turns into a.b_c.
  // Quoted identifiers are rewritten without their quotes, while text in single quotes is a value
  // and must stay unchanged.
  const struct {
    std::string in;
    std::string out;
  } rewrites[] = {{"SUM(o.amount) + o.x", "SUM(o_amount) + o_x"},
                  {"a.b.c > 1", "a.b_c > 1"},
                  {"\"o\".\"amt\" * 2", "o_amt * 2"},
                  {"'o.amount' || x", "'o.amount' || x"}};
  for (const auto& c : rewrites) EXPECT_EQ(RewriteColumns(c.in, upper), c.out) << c.in;

  // Mixes real columns with words that look like them: the type INTEGER, the alias n, the star in
  // COUNT(*) and the table sales.orders must not be listed. Of s.x.region just the nearest
  // qualifier, x, is kept, and an unqualified column has an empty one.
  answer::SqlShape shape = answer::ReadSql(
      "SELECT CAST(o.amount AS INTEGER) AS n, COUNT(*) FROM sales.orders o "
      "WHERE s.x.region = 'N' AND \"Weird\" IS NOT NULL GROUP BY status");
  std::vector<std::string> refs;
  for (const ColumnRef& ref : ColumnRefs(shape)) refs.push_back(ref.qualifier + "." + ref.name);
  EXPECT_EQ(refs, (std::vector<std::string>{"o.amount", "x.region", ".Weird", ".status"}));

  // 2024 is a leap year, so the day after 29 February is 1 March. Text that is not a date comes
  // back as it was.
  EXPECT_EQ(NextDay("2024-02-29"), "2024-03-01");
  EXPECT_EQ(NextDay("soon"), "soon");
  EXPECT_EQ(JoinValues({"a", 3, 2.5}), "a, 3, 2.5");
}

}  // namespace
}  // namespace ks::learn
