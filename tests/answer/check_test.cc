/*
 * Checks how a set of choices is judged against a source's tables and, when it passes, completed.
 * Check edits the Choices it is given and returns either nothing or an Invalid whose text joins
 * the problems found; the helper Problems turns that into a string, empty for a pass. Tables of
 * refusals compare this string, while the completion tests read the edited fields afterwards.
 * Because of the editing, rows are copied before they are checked, and a few tests run Check twice
 * on one object to see that completed choices are still accepted. Shop supplies the vocabulary for
 * most tests.
 */
#include "answer/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ks::answer {
namespace {

plugin::Column Col(std::string name, std::string kind) {
  return plugin::Column{.name = std::move(name), .kind = std::move(kind)};
}

// A shop with sales (dates, regions, a personal email), a date-less price list, and a month
// table whose text column holds fixed months.
Vocab Shop(bool one_table = false) {
  // The columns are picked so that a rule can be tried beside its opposite: a hidden number next
  // to open ones, a personal text column and a personal number column, and two text columns with
  // samples of which one holds months.
  VocabInputs in;
  in.source_id = 9;
  in.source_name = "Shop";
  in.snapshot.catalog.tables = {
      {.name = "Sales",
       .columns = {Col("order_date", "date"), Col("region", "text"), Col("customer", "text"),
                   Col("email", "text"), Col("amount", "number"), Col("units", "number"),
                   Col("secret", "number"), Col("note", "text"), Col("salary", "number")}},
  };
  // With Sales alone, a test can see the table being filled in by default. The samples and
  // measures further down name the other two tables in either case.
  if (!one_table) {
    in.snapshot.catalog.tables.push_back(
        {.name = "prices", .columns = {Col("sku", "text"), Col("price", "number")}});
    in.snapshot.catalog.tables.push_back(
        {.name = "monthly",
         .columns = {Col("month", "text"), Col("plain", "text"), Col("total", "number")}});
  }
  // Email and salary are both personal but differ in kind. The text column serves the filter
  // rules; the number column is needed for the histogram rule, which has to get past the check
  // that a figure is a number. Secret is not personal but kept out of chat.
  in.dictionary = {{.table_ref = "Sales", .column = "email", .personal = true},
                   {.table_ref = "Sales", .column = "secret", .shown_in_chat = false},
                   {.table_ref = "Sales", .column = "salary", .personal = true}};
  // The trailing space in "North " and the small letters of "south" are deliberate: filter values
  // typed in another way must be replaced by these stored forms. The months in monthly.month turn
  // a ranking into a trend, and the colours in monthly.plain show that other text does not.
  in.samples = {{"Sales.region", {"North ", "south"}},
                {"monthly.month", {"Apr 2025", "May 2025"}},
                {"monthly.plain", {"red", "blue"}}};
  // Measure 4 carries a description and a format that Check has to copy onto the choices. Measure
  // 5 belongs to prices, so asking for it on Sales must be refused.
  in.measures = {{.id = 4,
                  .name = "Revenue",
                  .table_ref = "Sales",
                  .description = "net of returns",
                  .format = "money",
                  .currency = "INR"},
                 {.id = 5, .name = "List value", .expression = "x", .table_ref = "prices"}};
  return BuildVocab(in);
}

// Pinned so that phrases resolve to known dates: from 15 June 2025, "last month" is May 2025.
const Calendar kCalendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};

Measure Sum(std::string column) { return Measure{.column = std::move(column), .agg = "sum"}; }

// Takes the Choices by reference because Check completes it in place, and callers read the result
// after the call. An empty string means a pass; several problems come back joined by a semicolon.
std::string Problems(const Vocab& vocab, Choices& choices) {
  std::optional<Invalid> invalid = Check(vocab, choices, kCalendar);
  return invalid ? invalid->what() : "";
}

struct Case {
  std::string name;
  // A row's starting choices. They are copied before use, since a check would otherwise change the
  // table itself.
  Choices in;
  std::string problems;  // the joined problems, "" when the choices pass
};

// A row usually breaks a single rule, so the whole message can be compared. Where two rules are
// broken at once the text shows whether both are reported: a comparison without a period gives two
// problems, while a refused value ends the checks of its own filter.
TEST(Check, ProblemsAsListed) {
  const Vocab shop = Shop();
  // Shared opening of the messages for a grain on a measure. The rule needs three things together:
  // a date column, count_distinct, and one of the grains named in the text. The rows using it
  // break one at a time: a number column, max in place of the count, and the grain quarter.
  const std::string kPeriodsOnly =
      "only the different days, weeks, months or years of a date are counted, not the ";
  // Some rows are less plain than their names. " AVG " shows that the aggregation is trimmed and
  // lowered before it is judged. In "1,5", "x" the first value is refused and the second goes
  // unmentioned. A period from 1 March to 1 March is refused because the end is exclusive, so it
  // would hold no day. A histogram of salaries is refused, yet one per customer passes, since it
  // shows totals of customers and not the stored values.
  const Case cases[] = {
      {"no table among several", {.measures = {Sum("amount")}}, "no table was chosen"},
      {"unknown table stops",
       {.table = "orders", .measures = {Sum("amount")}},
       "there is no table \"orders\" in Shop"},
      {"unknown chart stops",
       {.table = "sales", .measures = {Sum("amount")}, .chart = "gauge"},
       "unknown chart \"gauge\" (use one of bars, line, pie, donut, radar, histogram, scatter, "
       "bubble, table)"},
      {"avg of text",
       {.table = "sales", .measures = {{.column = "region", .agg = " AVG "}}},
       "cannot add up or average \"region\": it is not a number"},
      {"max of text",
       {.table = "sales", .measures = {{.column = "note", .agg = "max"}}},
       "max of \"note\": it is neither a number nor a date"},
      {"unknown agg",
       {.table = "sales", .measures = {{.column = "amount", .agg = "mode"}}},
       "unknown way of adding up \"mode\" (use sum, count, count_distinct, avg, median, min or "
       "max)"},
      {"sum needs column", {.table = "sales", .measures = {{.agg = "sum"}}}, "sum needs a column"},
      {"no measure", {.table = "sales", .output = "number"}, "no measure was chosen"},
      {"unknown output",
       {.table = "sales", .measures = {Sum("amount")}, .output = "pivot"},
       "unknown kind of answer \"pivot\""},
      {"hidden column",
       {.table = "sales", .measures = {Sum("secret")}},
       "measure: the column \"secret\" is not used in chat"},
      {"missing column",
       {.table = "sales", .measures = {Sum("amount")}, .groupings = {{.column = "shop"}}},
       "grouping: there is no column \"shop\" in Sales"},
      {"periods counted of a figure",
       {.table = "sales",
        .measures = {{.column = "amount", .agg = "count_distinct", .grain = "month"}}},
       kPeriodsOnly + "month of \"amount\""},
      {"periods of a date added up",
       {.table = "sales", .measures = {{.column = "order_date", .agg = "max", .grain = "month"}}},
       kPeriodsOnly + "month of \"order_date\""},
      {"financial quarters counted",
       {.table = "sales",
        .measures = {{.column = "order_date", .agg = "count_distinct", .grain = "quarter"}}},
       kPeriodsOnly + "quarter of \"order_date\""},
      {"over with per",
       {.table = "sales",
        .measures = {{.column = "amount", .agg = "sum", .per = "customer", .over = "units"}}},
       "amount can only be divided by the total of a number column, without \"per\""},
      {"weight of a sum",
       {.table = "sales", .measures = {{.column = "amount", .agg = "sum", .weight = "units"}}},
       "amount can only be averaged with the rows counted by a number column"},
      {"weight of text",
       {.table = "sales", .measures = {{.column = "amount", .agg = "avg", .weight = "region"}}},
       "amount can only be averaged with the rows counted by a number column"},
      {"bad grain",
       {.table = "sales",
        .measures = {Sum("amount")},
        .groupings = {{.column = "order_date", .grain = "hour"}}},
       "a date can be grouped by day, week, month, quarter, fy, year or weekday, not \"hour\""},
      {"comparison without period",
       {.table = "sales", .measures = {Sum("amount")}, .output = "comparison"},
       "a comparison needs a period to compare; the period compared with needs a start and an "
       "end"},
      {"impossible day",
       {.table = "sales",
        .measures = {Sum("amount")},
        .period = Period{.start = "2025-02-30", .end = "2025-03-01"}},
       "\"2025-02-30\" is not a date (YYYY-MM-DD)"},
      {"end equals start",
       {.table = "sales",
        .measures = {Sum("amount")},
        .period = Period{.start = "2025-03-01", .end = "2025-03-01"}},
       "the period ends before it starts"},
      {"empty period",
       {.table = "sales", .measures = {Sum("amount")}, .period = Period{}},
       "a period needs dates or a phrase"},
      {"trend without a date",
       {.table = "prices", .measures = {Sum("price")}, .output = "trend"},
       "a trend needs a date to follow"},
      {"period without date column",
       {.table = "prices",
        .measures = {Sum("price")},
        .period = Period{.start = "2025-01-01", .end = "2025-02-01"}},
       "prices has no date column, so it cannot be limited to a period"},
      {"personal filter by the model",
       {.table = "sales",
        .measures = {Sum("amount")},
        .filters = {{.column = "email", .op = "=", .values = {"a@b.c"}}}},
       "email holds personal data: it can only be filtered on being empty or not"},
      {"unknown comparison",
       {.table = "sales",
        .measures = {Sum("amount")},
        .filters = {{.column = "region", .op = "is not", .values = {"x"}}}},
       "unknown comparison \"is not\" on region"},
      {"a named row's figure left unresolved, even on a text column",
       {.table = "sales",
        .measures = {Sum("amount")},
        .filters = {{.column = "region",
                     .op = "=",
                     .values = {RowReference("customer", "Acme")},
                     .from = "user"}}},
       "region: the figure of a named row is set only by the question reader"},
      {"refused value stops that filter",
       {.table = "sales",
        .measures = {Sum("amount")},
        .filters = {{.column = "amount", .op = "in", .values = {"1,5", "x"}}}},
       "amount: \"1,5\" is not a number"},
      {"between needs two",
       {.table = "sales",
        .measures = {Sum("amount")},
        .filters = {{.column = "amount", .op = "between", .values = {1.0}}}},
       "amount between needs two values"},
      {"measure on another table",
       {.table = "sales", .measures = {{.measure_id = 5}}},
       "the measure \"List value\" is defined on prices, not Sales"},
      {"unpublished measure",
       {.table = "sales", .measures = {{.measure_id = 77}}},
       "there is no published measure 77"},
      {"a published measure set on two named rows passes",
       {.table = "sales",
        .measures = {{.measure_id = 4, .from = "dictionary"}},
        .groupings = {{.column = "region", .from = "user"}},
        .filters = {{.column = "region", .op = "in", .values = {"North", "south"}, .from = "user"}},
        .top = Top{.n = 1, .from = "user"},
        .output = "yes_no",
        .output_from = "user"},
       ""},
      {"list without columns",
       {.table = "sales", .output = "list"},
       "a list needs the columns to show"},
      {"histogram of a personal column",
       {.table = "sales", .measures = {Sum("salary")}, .chart = "histogram"},
       "\"salary\" is personal data: its values are not shown as a histogram"},
      {"histogram of a personal column per customer passes",
       {.table = "sales",
        .measures = {Sum("salary")},
        .groupings = {{.column = "customer"}},
        .chart = "histogram"},
       ""},
      {"histogram of a count",
       {.table = "sales", .measures = {{.column = "email", .agg = "count"}}, .chart = "histogram"},
       "a histogram of Count of email needs something to count it per, for example \"per "
       "customer\""},
      {"histogram of rows without a name",
       {.table = "sales",
        .measures = {{.name = " ", .column = "*", .agg = "count"}},
        .output = "distribution"},
       "a histogram of this figure needs something to count it per, for example \"per "
       "customer\""},
      {"period phrase unreadable",
       {.table = "sales", .measures = {Sum("amount")}, .period = Period{.phrase = "blue moon"}},
       ""},  // filled below: the message carries the product name
  };
  for (const Case& c : cases) {
    Choices choices = c.in;
    const std::string got = Problems(shop, choices);
    if (c.name == "period phrase unreadable") {
      // Tests the two ends of the message and leaves the middle open. The continue further down is
      // needed because this row's expected text is empty, so the exact comparison would fail.
      EXPECT_TRUE(got.starts_with("the period \"blue moon\" is not one ")) << got;
      EXPECT_TRUE(
          got.ends_with(" can read; say for example 'FY 2024-25', 'last quarter' or "
                        "'1 Apr 2025 to 30 Jun 2025'"))
          << got;
      continue;
    }
    EXPECT_EQ(got, c.problems) << c.name;
  }
}

// Groups kept by their figure: the column and figure are checked like any other, the
// comparison must be one of the six, and the groups shown must be the groups kept.
TEST(Check, GroupsKeptByTheirFigure) {
  const Vocab shop = Shop();
  // Counts the rows of each region and keeps those with two or more: a region with 1 row goes, one
  // with 2 stays, because the comparison includes its bound.
  const Having two_or_more{
      .column = "region", .figure = {.column = "*", .agg = "count"}, .op = ">=", .value = 2};
  // Passes as it stands, so a problem reported in the table comes from the one change its row
  // makes.
  Choices base{.table = "sales",
               .measures = {{.column = "*", .agg = "count"}},
               .groupings = {{.column = "region"}},
               .having = two_or_more,
               .output = "ranking"};
  struct HavingCase {
    std::string name;
    // Changes the base in place, which lets a row state just its difference from a valid set of
    // choices.
    std::function<void(Choices&)> change;
    std::string problems;
  };
  // The unknown column brings two problems, because "shop" is neither in the table nor the
  // grouping shown. Choosing customer as the grouping brings the second alone, since region itself
  // exists. Asking for the top 3 is refused although both the column and the figure are good.
  const HavingCase cases[] = {
      {"a ranking of the groups kept", [](Choices&) {}, ""},
      {"unknown column", [](Choices& c) { c.having->column = "shop"; },
       "group condition: there is no column \"shop\" in Sales; the groups kept by their figure "
       "must be the groups shown"},
      {"figure of a text column",
       [](Choices& c) { c.having->figure = {.column = "note", .agg = "avg"}; },
       "cannot add up or average \"note\": it is not a number"},
      {"unknown comparison", [](Choices& c) { c.having->op = "like"; },
       "unknown comparison \"like\" for the groups' figure"},
      {"other groups shown", [](Choices& c) { c.groupings = {{.column = "customer"}}; },
       "the groups kept by their figure must be the groups shown"},
      {"top of the kept groups", [](Choices& c) { c.top = Top{.n = 3}; },
       "groups kept by their figure are only ranked or counted"},
  };
  for (const HavingCase& c : cases) {
    Choices choices = base;
    c.change(choices);
    EXPECT_EQ(Problems(shop, choices), c.problems) << c.name;
  }
  // Looks at what a pass fills in: the condition was given no origin, so it is recorded as the
  // model's.
  Choices checked = base;
  ASSERT_EQ(Problems(shop, checked), "");
  EXPECT_EQ(checked.having->from, "model");
  EXPECT_EQ(checked.having->column, "region");
}

// Whole-number columns holding years are counted, grouped or ranged, never added up.
TEST(Check, RefusesTotalsOfYears) {
  // No samples or dictionary entries are given, so the names and kinds of the columns are all
  // there is to tell a year from an ordinary number.
  VocabInputs in;
  in.source_id = 9;
  in.source_name = "Clubs";
  in.snapshot.catalog.tables = {
      {.name = "clubs",
       .columns = {Col("Year", "number"), Col("Founded", "number"), Col("Members", "number"),
                   Col("Club", "text")}},
  };
  const Vocab clubs = BuildVocab(in);
  // The rows name no table; clubs is the single one and is filled in. Founded is refused for a sum
  // and accepted for min, so the refusal hangs on the aggregation and not on the column alone.
  const Case cases[] = {
      {"sum of a year", {.measures = {Sum("Year")}}, "cannot add up \"Year\": it holds years"},
      {"sum of a founding year",
       {.measures = {Sum("Founded")}},
       "cannot add up \"Founded\": it holds years"},
      {"earliest founding year", {.measures = {{.column = "Founded", .agg = "min"}}}, ""},
      {"other numbers add up", {.measures = {Sum("Members")}}, ""},
  };
  // The row is taken by value because Check writes into the choices, and the table is const.
  for (Case c : cases) EXPECT_EQ(Problems(clubs, c.in), c.problems) << c.name;
}

// Ratings, positions and rates are averaged or ranged, never added up.
TEST(Check, RefusesTotalsOfFiguresThatStandAlone) {
  // As with the years, names and kinds alone have to decide. The names use spaces, underscores and
  // a dot between words, and capitals in places, so the words must be found whatever the style of
  // writing.
  VocabInputs in;
  in.source_id = 9;
  in.source_name = "Films";
  in.snapshot.catalog.tables = {
      {.name = "films",
       .columns = {Col("IMDB Rating", "number"), Col("Miles_per_Gallon", "number"),
                   Col("latitude", "number"), Col("discount_pct", "number"),
                   Col("temp_max", "number"), Col("Worldwide Gross", "number"),
                   Col("page_views", "number"), Col("record.high", "number"),
                   Col("normal_low", "number"), Col("high_school_graduates", "number"),
                   Col("Title", "text")}},
  };
  const Vocab films = BuildVocab(in);
  // Starts with the closing quote of the column name, so a row joins its opening text and the name
  // to it without a quote of its own.
  const std::string why = "\": its figures do not add up (a rating, score, rank, position or rate)";
  // The position of a word matters: "high" at the end of record.high names a level reached and is
  // refused, while at the front of high_school_graduates it describes people who can be counted.
  // IMDB Rating is refused for a sum but accepted for avg and max.
  const Case cases[] = {
      {"sum of a rating", {.measures = {Sum("IMDB Rating")}}, "cannot add up \"IMDB Rating" + why},
      {"sum of a rate",
       {.measures = {Sum("Miles_per_Gallon")}},
       "cannot add up \"Miles_per_Gallon" + why},
      {"sum of a coordinate", {.measures = {Sum("latitude")}}, "cannot add up \"latitude" + why},
      {"sum of a share", {.measures = {Sum("discount_pct")}}, "cannot add up \"discount_pct" + why},
      {"sum of a temperature", {.measures = {Sum("temp_max")}}, "cannot add up \"temp_max" + why},
      {"average of a rating", {.measures = {{.column = "IMDB Rating", .agg = "avg"}}}, ""},
      {"highest rating", {.measures = {{.column = "IMDB Rating", .agg = "max"}}}, ""},
      {"money adds up", {.measures = {Sum("Worldwide Gross")}}, ""},
      {"a word inside another is no rating word", {.measures = {Sum("page_views")}}, ""},
      {"sum of a high reached",
       {.measures = {Sum("record.high")}},
       "cannot add up \"record.high" + why},
      {"sum of a low reached",
       {.measures = {Sum("normal_low")}},
       "cannot add up \"normal_low" + why},
      {"a high before the things counted", {.measures = {Sum("high_school_graduates")}}, ""},
  };
  for (Case c : cases) EXPECT_EQ(Problems(films, c.in), c.problems) << c.name;
}

TEST(Check, CompletesChoices) {
  const Vocab shop = Shop();
  {  // the single table is taken; the written case of a table is replaced by its reference
    // With several tables the same choices would be refused for naming none, as the first row of
    // the refusals shows. Here the origin "default" records that nobody picked the table.
    const Vocab one = Shop(/*one_table=*/true);
    Choices choices{.measures = {Sum("AMOUNT")}};
    EXPECT_EQ(Problems(one, choices), "");
    EXPECT_EQ(choices.table, "Sales");
    EXPECT_EQ(choices.table_from, "default");
    // The column is found whatever its case and rewritten as the table spells it, so later code
    // can compare names directly.
    EXPECT_EQ(choices.measures[0].column, "amount");
    // One measure with no grouping gives a single figure, hence the output "number".
    EXPECT_EQ(choices.output, "number");
    EXPECT_EQ(choices.source_id, 9);
  }
  {  // a count without a column counts rows; count_rows too
    // Both spellings must end as the same measure, a count over "*", so that later code has one
    // form to deal with.
    for (const std::string agg : {"count", "count_rows"}) {
      Choices choices{.table = "sales", .measures = {{.agg = agg}}};
      EXPECT_EQ(Problems(shop, choices), "");
      EXPECT_EQ(choices.measures[0].column, "*");
      EXPECT_EQ(choices.measures[0].agg, "count");
      EXPECT_EQ(choices.measures[0].format, "number");
      // A measure that does not say where it came from is recorded as the model's.
      EXPECT_EQ(choices.measures[0].from, "model");
      EXPECT_EQ(choices.measures[0].name, "Number of sales");
    }
  }
  {  // no aggregation over a number becomes a sum; avg with per becomes sum before naming
    Choices choices{
        .table = "sales",
        .measures = {{.column = "amount"}, {.column = "amount", .agg = "avg", .per = "customer"}}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_EQ(choices.measures[0].agg, "sum");
    // No dictionary entry gives amount a format, so money is inferred.
    EXPECT_EQ(choices.measures[0].format, "money");
    EXPECT_EQ(choices.measures[1].agg, "sum");
    EXPECT_EQ(choices.measures[1].name, "Amount per customer");
  }
  {  // over on a number column
    // Units is accepted as the divisor because it is a number column and no "per" is set; the
    // refusals hold the same measure with "per" added. The aggregation is left out here and filled
    // in by Check.
    Choices choices{.table = "Sales", .measures = {{.column = "amount", .over = "units"}}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_TRUE(
        choices.measures[0].definition.ends_with(", divided by the total of units in sales"));
  }
  {  // an average with each row counted as many times as a number column holds
    // The same weight is refused on a sum. With amounts 10 and 20 and units 1 and 3, the
    // definition means (10 × 1 + 20 × 3) / 4 = 17.5, where the plain average would be 15.
    Choices choices{.table = "Sales",
                    .measures = {{.column = "amount", .agg = "avg", .weight = "units"}}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_TRUE(choices.measures[0].definition.ends_with(
        ", each row counted as many times as its units in sales"))
        << choices.measures[0].definition;
  }
  {  // a published measure takes its name, format and definition
    // The id wins over the other fields: Sales has no column "x", yet the choices pass and the
    // aggregation is cleared. No table is named either, and although the shop has several, the
    // measure's own table settles it.
    Choices choices{.measures = {{.column = "x", .agg = "sum", .measure_id = 4}}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_EQ(choices.table, "Sales");
    EXPECT_EQ(choices.measures[0].name, "Revenue");
    EXPECT_EQ(choices.measures[0].definition, "Revenue = net of returns");
    EXPECT_EQ(choices.measures[0].agg, "");
    EXPECT_EQ(choices.measures[0].from, "dictionary");
  }
}

TEST(Check, GroupingsPeriodsAndComparisons) {
  const Vocab shop = Shop();
  {  // grains: date defaults to month, case is lowered, text loses its grain
    // The month asked for on region is dropped without a problem, because a grain has a meaning on
    // dates alone. With the date grouping in place and no output given, the answer becomes a
    // trend.
    Choices choices{
        .table = "sales",
        .measures = {Sum("amount")},
        .groupings = {{.column = "order_date"}, {.column = "region", .grain = "month"}}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_EQ(choices.groupings[0].grain, "month");
    EXPECT_EQ(choices.groupings[1].grain, "");
    EXPECT_EQ(choices.output, "trend");
    Choices quarter{.table = "sales",
                    .measures = {Sum("amount")},
                    .groupings = {{.column = "order_date", .grain = "Quarter"}}};
    EXPECT_EQ(Problems(shop, quarter), "");
    EXPECT_EQ(quarter.groupings[0].grain, "quarter");
  }
  {  // a whole month compared by default with the month before; month grouping dropped once
    // No period to compare with is given. May 2025 is a whole month, so the step back is one
    // month, giving 1 April up to 1 May, although April is a day shorter.
    Choices choices{.table = "sales",
                    .measures = {Sum("amount")},
                    .groupings = {{.column = "order_date", .grain = "month"}},
                    .period = Period{.start = "2025-05-01", .end = "2025-06-01"},
                    .output = "comparison"};
    EXPECT_EQ(Problems(shop, choices), "");
    ASSERT_TRUE(choices.compare.has_value());
    EXPECT_EQ(choices.compare->start, "2025-04-01");
    EXPECT_EQ(choices.compare->end, "2025-05-01");
    // Marks the compared period as filled in and not asked for.
    EXPECT_EQ(choices.compare->from, "default");
    EXPECT_TRUE(choices.groupings.empty());
    EXPECT_EQ(choices.date_column, "order_date");
    EXPECT_EQ(choices.date_column_from, "default");
    // Puts the dropped grouping back on choices that are already completed and checks them again.
    // The notes must then hold the sentence once, so a repeated check does not pile up copies.
    choices.groupings = {{.column = "order_date", .grain = "month"}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_EQ(choices.notes,
              std::vector<std::string>{"Two periods are compared as wholes, not split by date."});
  }
  {  // "same period last year" beside a quarter
    // The phrase is resolved against the period beside it and not against today: April to June
    // 2025 becomes the same quarter of 2024. A comparison given without an origin is recorded as
    // the user's, and its presence sets the output.
    Choices choices{.table = "sales",
                    .measures = {Sum("amount")},
                    .period = Period{.start = "2025-04-01", .end = "2025-07-01"},
                    .compare = Period{.phrase = "same period last year"}};
    EXPECT_EQ(Problems(shop, choices), "");
    ASSERT_TRUE(choices.compare.has_value());
    EXPECT_EQ(choices.compare->start, "2024-04-01");
    EXPECT_EQ(choices.compare->end, "2024-07-01");
    EXPECT_EQ(choices.compare->from, "user");
    EXPECT_EQ(choices.output, "comparison");
  }
  {  // the gap between two periods keeps both; grouped, it becomes a change
    // Without a grouping there is one figure per period, and the output asked for is kept.
    Choices choices{.table = "sales",
                    .measures = {Sum("amount")},
                    .period = Period{.start = "2025-04-01", .end = "2025-07-01"},
                    .compare = Period{.start = "2024-04-01", .end = "2024-07-01"},
                    .output = "difference"};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_EQ(choices.output, "difference");
    ASSERT_TRUE(choices.compare.has_value());
    EXPECT_EQ(choices.compare->start, "2024-04-01");
    // Adds a grouping to the choices that have just passed. There is then a difference for each
    // region, so the output turns into "change" on the second check.
    choices.groupings = {{.column = "region"}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_EQ(choices.output, "change");
  }
  {  // all dates: the period goes and no date column is chosen
    // The kind "all" is what makes this pass, since a period with neither dates nor phrase is
    // refused. As nothing is limited by date, choosing a date column would claim a limit that does
    // not exist.
    Choices choices{.table = "sales", .measures = {Sum("amount")}, .period = Period{.kind = "all"}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_FALSE(choices.period.has_value());
    EXPECT_EQ(choices.date_column, "");
  }
}

TEST(Check, FiltersShareTopAndLists) {
  const Vocab shop = Shop();
  {  // values coerced to the stored sample; "=" with three values becomes "in"; ">" keeps one
    // Covers four ways a filter is tidied. Word forms such as "eq" and "gt" become signs, and "is
    // null" loses its needless value. "north" and "SOUTH" take their stored spelling, while "x"
    // matches no sample and stays. "1,000" is read as the number 1000, and the second bound is
    // dropped because ">" takes one. The email filter passes because it comes from the user; the
    // same kind of filter without that origin is refused.
    Choices choices{
        .table = "sales",
        .measures = {Sum("amount")},
        .filters = {{.column = "region", .op = "eq", .values = {"north", "SOUTH", "x"}},
                    {.column = "amount", .op = "gt", .values = {"1,000", "5"}},
                    {.column = "email", .op = "is null", .values = {"a"}},
                    {.column = "email", .op = "=", .values = {"A@B.C"}, .from = "user"}}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_EQ(choices.filters[0].op, "in");
    EXPECT_EQ(choices.filters[0].values, (std::vector<nlohmann::json>{"North ", "south", "x"}));
    EXPECT_EQ(choices.filters[1].op, ">");
    EXPECT_EQ(choices.filters[1].values, std::vector<nlohmann::json>{1000.0});
    EXPECT_TRUE(choices.filters[2].values.empty());
    EXPECT_EQ(choices.filters[0].from, "model");
  }
  {  // months of every year keep each month named, as days of the week do
    // Both numbers must survive, as a filter on months names its months one by one and does not
    // give a first and last.
    Choices choices{.table = "sales",
                    .measures = {Sum("amount")},
                    .filters = {{.column = "order_date", .op = "month", .values = {11, 12}}}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_EQ(choices.filters[0].values, (std::vector<nlohmann::json>{11, 12}));
  }
  {  // a share of a region removes the filter and the grouping on region
    // A share of north needs the rows of the other regions as its whole. If the filter on south
    // stayed, the whole would hold no north at all. The three spellings of the column name also
    // show that the match ignores case.
    Choices choices{.table = "sales",
                    .measures = {Sum("amount")},
                    .groupings = {{.column = "Region"}, {.column = "customer"}},
                    .filters = {{.column = "region", .op = "=", .values = {"south"}}},
                    .share_of = {{.column = "REGION", .op = "=", .values = {"north"}}}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_TRUE(choices.filters.empty());
    ASSERT_EQ(choices.groupings.size(), 1u);
    EXPECT_EQ(choices.groupings[0].column, "customer");
  }
  {  // a share of amounts above a bound keeps its whole to the rows holding an amount
    // The bound above 5 would shrink the whole that the share is measured against, so it goes. The
    // not_null filter on the same column stays, because a row without an amount cannot be placed
    // above or below 100.
    Choices choices{.table = "sales",
                    .measures = {{.column = "*", .agg = "count"}},
                    .filters = {{.column = "amount", .op = "not_null"},
                                {.column = "amount", .op = ">", .values = {5}}},
                    .share_of = {{.column = "amount", .op = ">", .values = {100}}}};
    EXPECT_EQ(Problems(shop, choices), "");
    ASSERT_EQ(choices.filters.size(), 1u);
    EXPECT_EQ(choices.filters[0].op, "not_null");
  }
  {  // top N bounds
    // Asking for the top 0 is treated as asking for no limit, and 5000 is cut to 1000. Both pass
    // without a problem, so a caller has to read the count back from the choices.
    Choices none{.table = "sales", .measures = {Sum("amount")}, .top = Top{.n = 0}};
    EXPECT_EQ(Problems(shop, none), "");
    EXPECT_FALSE(none.top.has_value());
    Choices many{.table = "sales", .measures = {Sum("amount")}, .top = Top{.n = 5000}};
    EXPECT_EQ(Problems(shop, many), "");
    EXPECT_EQ(many.top->n, 1000);
    EXPECT_EQ(many.top->from, "model");
  }
  {  // a list sorted by a column it does not show gains the column
    // Giving columns and no measure makes this a list. The column it is sorted by is added at the
    // end, spelled as in the table.
    Choices choices{.table = "sales", .columns = {"region"}, .sort = Sort{.column = "AMOUNT"}};
    EXPECT_EQ(Problems(shop, choices), "");
    EXPECT_EQ(choices.output, "list");
    EXPECT_EQ(choices.columns, (std::vector<std::string>{"region", "amount"}));
  }
  {  // a ranking by fixed months becomes a trend with no date grouping added
    // The table has no date column, yet the samples of the month column are months, so the answer
    // can follow time by the text itself. The size check matters because a trend without a grain
    // would otherwise have a date grouping put in front.
    Choices months{
        .table = "monthly", .measures = {Sum("total")}, .groupings = {{.column = "month"}}};
    EXPECT_EQ(Problems(shop, months), "");
    EXPECT_EQ(months.output, "trend");
    EXPECT_EQ(months.groupings.size(), 1u);
    // Same table and same shape as before, so the samples of the column are what makes the
    // difference.
    Choices plain{
        .table = "monthly", .measures = {Sum("total")}, .groupings = {{.column = "plain"}}};
    EXPECT_EQ(Problems(shop, plain), "");
    EXPECT_EQ(plain.output, "ranking");
  }
  {  // a trend without a grain gets a month grouping on the default date in front
    // The date comes first so that the trend runs along it, and region splits it into series.
    // Order_date is the table's one date column, and its origin is recorded as a default.
    Choices choices{.table = "sales",
                    .measures = {Sum("amount")},
                    .groupings = {{.column = "region"}},
                    .output = "trend"};
    EXPECT_EQ(Problems(shop, choices), "");
    ASSERT_EQ(choices.groupings.size(), 2u);
    EXPECT_EQ(choices.groupings[0].column, "order_date");
    EXPECT_EQ(choices.groupings[0].grain, "month");
    EXPECT_EQ(choices.date_column_from, "default");
  }
}

TEST(Check, DateColumnRules) {
  VocabInputs in;
  // Two date columns are needed here, with order_date listed first, so that choosing paid_on shows
  // the rule at work and not the order of the columns.
  in.snapshot.catalog.tables = {
      {.name = "t",
       .columns = {Col("order_date", "date"), Col("paid_on", "date"), Col("x", "number")}}};
  // The rule writes the table as "T" while the catalog has "t", so the match must ignore case. The
  // test further expects "rule" as the recorded origin, which tells this choice apart from a
  // default.
  in.rules = {{.id = 1, .machine = R"({"kind":"date_column","table":"T","column":"paid_on"})"}};
  const Vocab vocab = BuildVocab(in);
  Choices choices{.measures = {Sum("x")}, .period = Period{.phrase = "last month"}};
  EXPECT_EQ(Problems(vocab, choices), "");
  EXPECT_EQ(choices.date_column, "paid_on");
  EXPECT_EQ(choices.date_column_from, "rule");
  // The phrase is replaced by dates during the check: counted from 15 June 2025, last month starts
  // on 1 May.
  EXPECT_EQ(choices.period->start, "2025-05-01");
  // With a null last argument there is no rule to be found, and the answer is null even though the
  // vocabulary holds one of this kind.
  EXPECT_EQ(RuleFor(vocab, "date_column", nullptr), nullptr);
}

// A filter whose value is another column of the row ("amount > units") passes only as one value
// of a comparison between two columns of one kind; the column named is written as the table has
// it.
TEST(Check, ComparesOneColumnWithAnotherOfItsKind) {
  const Vocab shop = Shop();
  // Builds choices that count rows under one filter, so the tests vary just the two columns and
  // the comparison. The other column travels inside the filter's value list as a reference, which
  // keeps it apart from plain text that happens to spell a column name.
  const auto with = [](std::string column, std::string op, std::string other) {
    return Choices{.table = "sales",
                   .measures = {{.column = "*", .agg = "count"}},
                   .filters = {{.column = std::move(column),
                                .op = std::move(op),
                                .values = {ColumnReference(other)},
                                .from = "user"}}};
  };
  Choices passes = with("amount", ">", "UNITS");
  EXPECT_EQ(Problems(shop, passes), "");
  ASSERT_EQ(passes.filters.size(), 1u);
  // Reads the name back out of the reference: "UNITS" was given, and the table's spelling is what
  // remains.
  EXPECT_EQ(AsColumnReference(passes.filters.front().values.front()), "units");

  // The first three rows name real columns and are refused for their kinds or for being the same
  // column. The last two share another message: "cost" is no column, and "in" is not a comparison
  // of two single values. Equal kinds are not enough, as region and note are both text.
  const Case refused[] = {
      {"a date against a number", with("amount", "<", "order_date"),
       "amount cannot be compared with order_date: both must be numbers or both dates"},
      {"two text columns", with("region", "=", "note"),
       "region cannot be compared with note: both must be numbers or both dates"},
      {"a column against itself", with("amount", ">", "amount"),
       "amount cannot be compared with amount: both must be numbers or both dates"},
      {"no such column", with("amount", ">", "cost"),
       "amount: another column is compared only as one value of a comparison"},
      {"not a comparison", with("amount", "in", "units"),
       "amount: another column is compared only as one value of a comparison"},
  };
  for (const Case& c : refused) {
    Choices choices = c.in;
    EXPECT_EQ(Problems(shop, choices), c.problems) << c.name;
  }
  Choices personal = with("amount", ">", "salary");
  // The helper marks filters as the user's, so the origin is changed to bring in the rule on
  // personal data for filters the model made. Amount and salary are both numbers, which means the
  // pair gets past the check on kinds and the refusal comes from salary being personal.
  personal.filters.front().from = "model";
  EXPECT_EQ(Problems(shop, personal),
            "salary holds personal data: it can only be filtered on being empty or not");
}

}  // namespace
}  // namespace ks::answer
