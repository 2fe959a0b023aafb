// Dates kept as text: which columns read as dates in one known form, and the SQL written over
// them, run on DuckDB, so that the form the reader trusts is the one DuckDB reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/duck_vocab_fixture.h"
#include "answer/sql_writer.h"
#include "answer/text_date_forms.h"
#include "files/duck/duck.h"

namespace ks::answer {
namespace {

namespace duck = files::duck;

// A column gets a form only when it has more than one value and they all fit that same form; any
// doubt gives an empty form. Accepted columns stand beside near misses, so a reader that became
// too loose would return a form where "" is expected.
TEST(TextDateForm, ReadsOneFormOfNamedMonthsWithYears) {
  struct Case {
    std::vector<std::string> values;
    std::string form;  // empty: not surely dates
  };
  // "May 5 1998" fits both %b and %B, because May is its own short form; "September 5 1998" beside
  // it settles the column on %B. Days are checked against the calendar: Feb 29 2004 stands as a
  // leap day, while 2001/02/30 does not. Month and day may drop a leading zero ("2001/1/5"), but
  // the hour may not ("6:55").
  const Case cases[] = {
      {{"Jan 1 2000", "Feb 1 2000", "Dec 31 2009"}, "%b %d %Y"},
      {{"jan 1 2000", "FEB 01 2000"}, "%b %d %Y"},
      {{"Jun 12, 1998", "Aug 7, 1998"}, "%b %d, %Y"},
      {{"May 5 1998", "September 5 1998"}, "%B %d %Y"},
      {{"September 5, 1998", "October 13, 1999"}, "%B %d, %Y"},
      {{"3 Mar 2004", "17 Jul 2003"}, "%d %b %Y"},
      {{"12-March-1968", "1-June-1970"}, "%d-%B-%Y"},
      // Year first, apart by slashes, with or without a time of day.
      {{"2001/01/01", "2001/12/31"}, "%Y/%m/%d"},
      {{"2001/01/01 06:55", "2001/03/31 21:42"}, "%Y/%m/%d %H:%M"},
      {{"2001/1/5 06:55:10", "2001/03/31 21:42:00"}, "%Y/%m/%d %H:%M:%S"},
      {{"2001/02/30 06:55", "2001/03/31 21:42"}, ""},
      {{"2001/13/01", "2001/03/31"}, ""},
      {{"2001/01/01 24:10", "2001/03/31 21:42"}, ""},
      {{"2001/01/01 6:55", "2001/03/31 21:42"}, ""},
      {{"2001/01/01", "2001/03/31 21:42"}, ""},
      {{"01/01/2001", "03/31/2001"}, ""},
      // Codes and scores that look like day and month, with no month named.
      {{"3-1", "12-10", "2-2"}, ""},
      {{"05/03/2024", "06/04/2024"}, ""},
      // No year: the texts say which day of which month, not when.
      {{"October 3", "September 5"}, ""},
      {{"3 Mar", "12 Apr"}, ""},
      // Two forms in one column, a day its month does not have, a stray word, one value only.
      {{"Jan 1 2000", "1 Feb 2000"}, ""},
      {{"Feb 30 2001", "Mar 1 2001"}, ""},
      {{"Feb 29 2004", "Mar 1 2001"}, "%b %d %Y"},
      {{"Jan 1 2000", "Feb 1 2000 (est.)"}, ""},
      {{"Mar 1 2000"}, ""},
      {{"Jan 1 2000", ""}, ""},
      {{"Marc 1 2000", "Jan 1 2000"}, ""},
      {{"Jan 1 20001", "Jan 1 2000"}, ""},
  };
  for (const Case& c : cases) {
    // The message gives just the first value, which several rows share, so tell them apart by the
    // forms printed with it.
    EXPECT_EQ(std::string(TextDateForm(c.values)), c.form) << c.values.front();
  }
  EXPECT_TRUE(KnownTextDateForm("%b %d %Y"));
  // YearlessDateForm can return this form, but without a year it names no date, so it is not known
  // here.
  EXPECT_FALSE(KnownTextDateForm("%B %d"));
  // The form is written inside a quoted SQL literal, so it must match a known form as a whole; a
  // known beginning is not enough.
  EXPECT_FALSE(KnownTextDateForm("%b %d %Y'; DROP TABLE t; --"));
}

// The counterpart of TextDateForm: "October 3" beside "September 5" gives "" there and "%B %d"
// here, while a column with years gives "" here. One value alone is again too little to go on.
TEST(YearlessDateForm, ReadsDaysAndMonthsWithoutAYear) {
  struct Case {
    std::vector<std::string> values;
    std::string form;
  };
  // Feb 29 passes because no year is there to rule it out, while Feb 30 exists in no year. Full
  // and short month names in one column do not make one form.
  const Case cases[] = {
      {{"October 3", "September 5", "May 30"}, "%B %d"},
      {{"Oct 3", "Sep 5"}, "%b %d"},
      {{"3 Mar", "29 Feb"}, "%d %b"},
      {{"3 March", "12 April"}, "%d %B"},
      {{"October 3", "Oct 4"}, ""},
      {{"Feb 30", "Mar 1"}, ""},
      {{"October 3 2005", "October 4 2005"}, ""},
      {{"3-1", "12-10"}, ""},
      {{"October 3"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(YearlessDateForm(c.values)), c.form) << c.values.front();
  }
  EXPECT_EQ(MonthNamed("August"), 8);
  EXPECT_EQ(MonthNamed("sep"), 9);
  EXPECT_EQ(MonthNamed("sept"), std::nullopt);
  // The form picks the length of the name, %B full and %b short. The result is lower case, so
  // comparing it with a cell such as "August" has to ignore case.
  EXPECT_EQ(MonthAsWritten(8, "%B %d"), "august");
  EXPECT_EQ(MonthAsWritten(8, "%d %b"), "aug");
}

// Pairs a real DuckDB table with the vocabulary entry describing it; table and column names must
// agree in both, or the generated SQL finds nothing to read. GoogleTest builds a new fixture for
// each test, so the constructor runs every time.
class TextDatesOnDuck : public testing::DuckVocabTest {
 protected:
  TextDatesOnDuck() {
    Exec(
        "CREATE TABLE sp500 AS SELECT * FROM (VALUES ('Jan 1 2000', 1394.46), "
        "('Feb 1 2000', 1366.42), ('Mar 1 2005', 1180.59), ('Apr 1 2005', 1156.85), "
        "('Feb 1 2009', 735.09), ('Oct 1 2007', 1549.38)) t(\"date\", price)");
    VTable table;
    table.ref = table.name = "sp500";
    // The column is stored as VARCHAR but treated as a date; text_date is what tells the SQL
    // writer how to convert it.
    table.AddColumn(
        {.name = "date", .db_type = "VARCHAR", .kind = "date", .text_date = "%b %d %Y"});
    table.AddColumn({.name = "price", .db_type = "DOUBLE", .kind = "number"});
    vocab_.AddTable(std::move(table));
  }
};

TEST_F(TextDatesOnDuck, EveryFormReadsAsDuckDBReadsIt) {
  const std::vector<std::pair<std::string, std::string>> samples = {
      {"Jan 1 2000", "%b %d %Y"},
      {"jan 01 2000", "%b %d %Y"},
      {"Jun 12, 1998", "%b %d, %Y"},
      {"September 5 1998", "%B %d %Y"},
      {"October 13, 1999", "%B %d, %Y"},
      {"3 Mar 2004", "%d %b %Y"},
      {"17 July 2003", "%d %B %Y"},
      {"05-Mar-2004", "%d-%b-%Y"},
      {"12-March-1968", "%d-%B-%Y"},
      {"2001/01/31", "%Y/%m/%d"},
      {"2001/01/31 06:55", "%Y/%m/%d %H:%M"},
      {"2001/1/5 06:55:09", "%Y/%m/%d %H:%M:%S"},
  };
  for (const auto& [text, form] : samples) {
    // The text is passed twice because a single value is never enough for a form. ASSERT stops
    // here on a mismatch, since asking DuckDB about a form the reader did not choose would prove
    // nothing.
    ASSERT_EQ(std::string(TextDateForm({text, text})), form) << text;
    duck::Result result;
    // try_strptime gives NULL instead of an error when the text does not fit, so IS NOT NULL turns
    // the outcome into one boolean cell.
    duck::Query(conn_.get(),
                "SELECT CAST(try_strptime('" + text + "', '" + form + "') AS DATE) IS NOT NULL",
                result);
    EXPECT_TRUE(duckdb_value_boolean(result.get(), 0, 0)) << text << " in " << form;
  }
}

TEST_F(TextDatesOnDuck, PeriodsKeysAndExtremesReadTheTextAsDates) {
  const Measure price{.name = "price", .column = "price", .agg = "avg"};
  Choices march{.table = "sp500", .measures = {price}, .output = "number"};
  march.date_column = "date";
  march.period = Period{.start = "2005-03-01", .end = "2005-04-01"};
  // The end of a period is exclusive: with Apr 1 2005 counted in, the average would be (1180.59 +
  // 1156.85) / 2 = 1168.72.
  EXPECT_EQ(Run(march), (std::vector<std::vector<std::string>>{{"1180.59"}}));

  Choices before{.table = "sp500",
                 .measures = {{.name = "n", .column = "*", .agg = "count"}},
                 .output = "number"};
  before.date_column = "date";
  // Without a start the period is open to the past, leaving the two rows of 2000.
  before.period = Period{.end = "2005-01-01"};
  EXPECT_EQ(Run(before), (std::vector<std::vector<std::string>>{{"2"}}));

  const Choices by_year{.table = "sp500",
                        .measures = {{.name = "n", .column = "*", .agg = "count"}},
                        .groupings = {{.column = "date", .grain = "year"}},
                        .output = "trend"};
  // The table holds 2009 before 2007, so the order by year has to come from the query.
  EXPECT_EQ(Run(by_year), (std::vector<std::vector<std::string>>{
                              {"2000", "2"}, {"2005", "2"}, {"2007", "1"}, {"2009", "1"}}));

  // Text order would make "Oct 1 2007" the latest and "Apr 1 2005" the earliest.
  const Choices range{.table = "sp500",
                      .measures = {{.name = "first", .column = "date", .agg = "min"},
                                   {.name = "last", .column = "date", .agg = "max"}},
                      .output = "number"};
  EXPECT_EQ(Run(range), (std::vector<std::vector<std::string>>{{"2000-01-01", "2009-02-01"}}));

  Choices on_day{.table = "sp500", .measures = {price}, .output = "number"};
  // The filter value is an ISO date, not text in the column's form, and must still find "Oct 1
  // 2007".
  on_day.filters = {{.column = "date", .op = "=", .values = {"2007-10-01"}}};
  EXPECT_EQ(Run(on_day), (std::vector<std::vector<std::string>>{{"1549.38"}}));
}

// Checks the SQL text alone, with no database. An unknown form or another engine leaves the bare
// quoted column, since try_strptime is a DuckDB function.
TEST(TextDatesSql, OnlyDuckDBReadsTheTextAndOnlyInAKnownForm) {
  struct Case {
    std::string engine, form, where;
  };
  const Case cases[] = {
      {"duckdb", "%b %d %Y",
       "CAST(try_strptime(\"date\", '%b %d %Y') AS DATE) >= DATE '2005-01-01'"},
      {"duckdb", "%b %d %Y') --", "\"date\" >= DATE '2005-01-01'"},
      {"postgres", "%b %d %Y", "\"date\" >= DATE '2005-01-01'"},
  };
  for (const Case& c : cases) {
    Vocab vocab;
    vocab.dialect = {.engine = c.engine};
    VTable table;
    table.ref = table.name = "t";
    table.AddColumn({.name = "date", .db_type = "VARCHAR", .kind = "date", .text_date = c.form});
    vocab.AddTable(std::move(table));
    Choices choices{.table = "t",
                    .measures = {{.name = "n", .column = "*", .agg = "count"}},
                    .output = "number"};
    choices.date_column = "date";
    choices.period = Period{.start = "2005-01-01"};
    const std::string sql = Generate(choices, vocab, Calendar{}).sql;
    // The condition must follow WHERE directly, so a conversion wrapped round the column in the
    // wrong case fails the search too.
    EXPECT_NE(sql.find("WHERE " + c.where), std::string::npos) << c.engine << ": " << sql;
  }
}

}  // namespace
}  // namespace ks::answer
