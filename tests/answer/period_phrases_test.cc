// Period phrases against a fixed day: Sunday 15 June 2025, financial year from April, India.
#include "answer/period_phrases.h"

#include <absl/strings/ascii.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::answer {
namespace {

// Pins today to one Sunday, so relative phrases give the same dates on every run. The argument is
// the month in which the financial year begins: 4 is April, and 1 makes the financial year match
// the calendar year.
Calendar June15(int fy_start = 4) {
  // The region keeps its defaults, under which the cases read numeric dates day first:
  // "03/04/2025" is 3 April. A test that wants another order changes its own copy of the calendar.
  return Calendar{.fy_start = fy_start, .today = absl::CivilDay(2025, 6, 15)};
}

// One text and the whole period it must give. A new row needs each field filled, since the test
// compares them all, label punctuation and en dashes included.
struct PhraseCase {
  std::string text;
  std::string kind;
  // First day of the period as an ISO date, or empty when the range has no lower edge. "after 1
  // April 2025" starts on 2025-04-02 because the named day is left out.
  std::string start;
  // The day after the last one, so the range is half open: "1 Jan 2025 to 15 Jan 2025" ends on
  // 2025-01-16. Empty means no upper edge, and "all time" leaves both edges empty.
  std::string end;
  // The name shown for the dates, which need not follow the user's words. A range that fills a
  // quarter is labelled as that quarter: 1 Jan to 31 Mar 2025 becomes Q4 FY 2024-25.
  std::string label;
  // The words taken as the phrase, which can differ from the text. A lead word may be dropped ("in
  // 2001-01" gives "2001-01"), rolling phrases come back in lower case, and "YTD", "fytd" and "fy
  // to date" share the fixed wording "this FY so far".
  std::string phrase;
  // True when the dates move with the calendar's today, as in "last month". "all time" is false
  // because it has no dates to move.
  bool relative;
};

// Each text holds one phrase; the first Found must carry exactly this period.
const PhraseCase kPhraseCases[] = {
    // Ranges of dates, with and without "from"/"between".
    {"from 1 Jan 2025 to 31 Mar 2025", "range", "2025-01-01", "2025-04-01",
     "Q4 FY 2024-25 (Jan–Mar 2025)", "from 1 Jan 2025 to 31 Mar 2025", false},
    {"between 5 March 2025 and 9 March 2025", "range", "2025-03-05", "2025-03-10",
     "5 Mar 2025 – 9 Mar 2025", "between 5 March 2025 and 9 March 2025", false},
    {"1 Jan 2025 to 15 Jan 2025", "range", "2025-01-01", "2025-01-16", "1 Jan 2025 – 15 Jan 2025",
     "1 Jan 2025 to 15 Jan 2025", false},
    {"2025-03-01 – 2025-03-01", "range", "2025-03-01", "2025-03-02", "1 Mar 2025",
     "2025-03-01 – 2025-03-01", false},
    // Ranges of months.
    {"Nov 2024 to Jan 2025", "range", "2024-11-01", "2025-02-01", "Nov 2024–Jan 2025",
     "Nov 2024 to Jan 2025", false},
    {"between may'24 and jul'24", "range", "2024-05-01", "2024-08-01", "May–Jul 2024",
     "between may'24 and jul'24", false},
    {"from nov to feb 2025", "range", "2024-11-01", "2025-03-01", "Nov 2024–Feb 2025",
     "from nov to feb 2025", false},
    {"from jan to mar 2025", "range", "2025-01-01", "2025-04-01", "Q4 FY 2024-25 (Jan–Mar 2025)",
     "from jan to mar 2025", false},
    // Financial quarters and years.
    {"Q1 FY25", "quarter", "2024-04-01", "2024-07-01", "Q1 FY 2024-25 (Apr–Jun 2024)", "Q1 FY25",
     false},
    {"q3 of financial year 2024-25", "quarter", "2024-10-01", "2025-01-01",
     "Q3 FY 2024-25 (Oct–Dec 2024)", "q3 of financial year 2024-25", false},
    {"FY 2024-25", "fy", "2024-04-01", "2025-04-01", "FY 2024-25", "FY 2024-25", false},
    {"fy'26", "fy", "2025-04-01", "2026-04-01", "FY 2025-26", "fy'26", false},
    {"F.Y. 2023/24", "fy", "2023-04-01", "2024-04-01", "FY 2023-24", "F.Y. 2023/24", false},
    {"2024-25", "fy", "2024-04-01", "2025-04-01", "FY 2024-25", "2024-25", false},
    {"2099-00", "fy", "2099-04-01", "2100-04-01", "FY 2099-00", "2099-00", false},
    // Calendar quarters and years.
    {"Q3 2024", "quarter", "2024-07-01", "2024-10-01", "Q2 FY 2024-25 (Jul–Sep 2024)", "Q3 2024",
     false},
    {"2024 Q1", "quarter", "2024-01-01", "2024-04-01", "Q4 FY 2023-24 (Jan–Mar 2024)", "2024 Q1",
     false},
    {"the first quarter of 2023", "quarter", "2023-01-01", "2023-04-01",
     "Q4 FY 2022-23 (Jan–Mar 2023)", "first quarter of 2023", false},
    {"4th quarter 2021", "quarter", "2021-10-01", "2022-01-01", "Q3 FY 2021-22 (Oct–Dec 2021)",
     "4th quarter 2021", false},
    {"calendar year 2024", "year", "2024-01-01", "2025-01-01", "Calendar year 2024",
     "calendar year 2024", false},
    {"2023 calendar year", "year", "2023-01-01", "2024-01-01", "Calendar year 2023",
     "2023 calendar year", false},
    // A date after a word.
    {"since 1 April 2025", "range", "2025-04-01", "", "From 1 Apr 2025", "since 1 April 2025",
     false},
    {"after 1 April 2025", "range", "2025-04-02", "", "From 2 Apr 2025", "after 1 April 2025",
     false},
    {"until 31 March 2025", "range", "", "2025-04-01", "Before 1 Apr 2025", "until 31 March 2025",
     false},
    {"up  to 31/03/2025", "range", "", "2025-04-01", "Before 1 Apr 2025", "up  to 31/03/2025",
     false},
    {"before 1 April 2025", "range", "", "2025-04-01", "Before 1 Apr 2025", "before 1 April 2025",
     false},
    {"on March 5, 2025", "day", "2025-03-05", "2025-03-06", "5 Mar 2025", "on March 5, 2025",
     false},
    // Single dates, months and years.
    {"2025-03-05", "day", "2025-03-05", "2025-03-06", "5 Mar 2025", "2025-03-05", false},
    {"on the 5th of March 2025", "day", "2025-03-05", "2025-03-06", "5 Mar 2025",
     "5th of March 2025", false},
    {"on Wednesday, 5 March 2025", "day", "2025-03-05", "2025-03-06", "5 Mar 2025",
     "on Wednesday, 5 March 2025", false},
    {"on 2011-12-05", "day", "2011-12-05", "2011-12-06", "5 Dec 2011", "on 2011-12-05", false},
    {"on 2001/01/15", "day", "2001-01-15", "2001-01-16", "15 Jan 2001", "on 2001/01/15", false},
    {"in 2001-01", "month", "2001-01-01", "2001-02-01", "Jan 2001", "2001-01", false},
    {"for 1990-07", "month", "1990-07-01", "1990-08-01", "Jul 1990", "1990-07", false},
    {"03/04/2025", "day", "2025-04-03", "2025-04-04", "3 Apr 2025", "03/04/2025", false},
    {"March 2025", "month", "2025-03-01", "2025-04-01", "Mar 2025", "March 2025", false},
    // Two digits are a year when marked so, read as POSIX reads them.
    {"in Apr '92", "month", "1992-04-01", "1992-05-01", "Apr 1992", "Apr '92", false},
    {"in Jan-19", "month", "2019-01-01", "2019-02-01", "Jan 2019", "Jan-19", false},
    {"Sept. 2024", "month", "2024-09-01", "2024-10-01", "Sep 2024", "Sept. 2024", false},
    // A month "of" its year is that month of the year.
    {"in sept. of 2012", "month", "2012-09-01", "2012-10-01", "Sep 2012", "sept. of 2012", false},
    {"May of 2010", "month", "2010-05-01", "2010-06-01", "May 2010", "May of 2010", false},
    // Whole years named as numbers, closed, open or as a decade.
    {"between 1983 and 1993", "range", "1983-01-01", "1994-01-01", "Jan 1983–Dec 1993",
     "between 1983 and 1993", false},
    {"in 2000 and after", "range", "2000-01-01", "", "From 1 Jan 2000", "in 2000 and after", false},
    {"2000 or later", "range", "2000-01-01", "", "From 1 Jan 2000", "2000 or later", false},
    {"from 2003 onwards", "range", "2003-01-01", "", "From 1 Jan 2003", "from 2003 onwards", false},
    {"from 2003 on", "range", "2003-01-01", "", "From 1 Jan 2003", "from 2003 on", false},
    {"1999 and before", "range", "", "2000-01-01", "Before 1 Jan 2000", "1999 and before", false},
    {"in or before 1999", "range", "", "2000-01-01", "Before 1 Jan 2000", "in or before 1999",
     false},
    {"in or after 2000", "range", "2000-01-01", "", "From 1 Jan 2000", "in or after 2000", false},
    {"before or in 1999", "range", "", "2000-01-01", "Before 1 Jan 2000", "before or in 1999",
     false},
    {"before the 2000s", "range", "", "2000-01-01", "Before 1 Jan 2000", "before the 2000s", false},
    {"after the 1990s", "range", "2000-01-01", "", "From 1 Jan 2000", "after the 1990s", false},
    {"since the 1990s", "range", "1990-01-01", "", "From 1 Jan 1990", "since the 1990s", false},
    {"before the 1800s", "range", "", "1800-01-01", "Before 1 Jan 1800", "before the 1800s", false},
    {"in the period 1996 through 2004", "range", "1996-01-01", "2005-01-01", "Jan 1996–Dec 2004",
     "in the period 1996 through 2004", false},
    {"1997 thru 2003", "range", "1997-01-01", "2004-01-01", "Jan 1997–Dec 2003", "1997 thru 2003",
     false},
    {"from the years 2005 to 2010", "range", "2005-01-01", "2011-01-01", "Jan 2005–Dec 2010",
     "from the years 2005 to 2010", false},
    {"from 2002-2011", "range", "2002-01-01", "2012-01-01", "Jan 2002–Dec 2011", "from 2002-2011",
     false},
    {"in 1998–2004", "range", "1998-01-01", "2005-01-01", "Jan 1998–Dec 2004", "in 1998–2004",
     false},
    {"before 1980", "range", "", "1980-01-01", "Before 1 Jan 1980", "before 1980", false},
    {"after 2001", "range", "2002-01-01", "", "From 1 Jan 2002", "after 2001", false},
    {"since 2003", "range", "2003-01-01", "", "From 1 Jan 2003", "since 2003", false},
    {"up to 1999", "range", "", "2000-01-01", "Before 1 Jan 2000", "up to 1999", false},
    {"in the 1990s", "range", "1990-01-01", "2000-01-01", "Jan 1990–Dec 1999", "the 1990s", false},
    {"1880's", "range", "1880-01-01", "1890-01-01", "Jan 1880–Dec 1889", "1880's", false},
    // A century said by its first year; "the 2000s" is the decade.
    {"in the 1800s", "range", "1800-01-01", "1900-01-01", "Jan 1800–Dec 1899", "the 1800s", false},
    {"the 1700s", "range", "1700-01-01", "1800-01-01", "Jan 1700–Dec 1799", "the 1700s", false},
    {"in the 2000s", "range", "2000-01-01", "2010-01-01", "Jan 2000–Dec 2009", "the 2000s", false},
    {"in 2024", "year", "2024-01-01", "2025-01-01", "Calendar year 2024", "in 2024", false},
    {"during 1990", "year", "1990-01-01", "1991-01-01", "Calendar year 1990", "during 1990", false},
    {"in 1985", "year", "1985-01-01", "1986-01-01", "Calendar year 1985", "in 1985", false},
    {"of 1896", "year", "1896-01-01", "1897-01-01", "Calendar year 1896", "of 1896", false},
    // The current financial year.
    {"this fy", "fy", "2025-04-01", "2026-04-01", "FY 2025-26", "this fy", true},
    {"Current Financial Year", "fy", "2025-04-01", "2026-04-01", "FY 2025-26",
     "Current Financial Year", true},
    {"YTD revenue", "to_date", "2025-04-01", "2025-06-16",
     "FY 2025-26 so far (1 Apr 2025 – 15 Jun 2025)", "this FY so far", true},
    {"this fy so far", "to_date", "2025-04-01", "2025-06-16",
     "FY 2025-26 so far (1 Apr 2025 – 15 Jun 2025)", "this FY so far", true},
    {"fy to date", "to_date", "2025-04-01", "2025-06-16",
     "FY 2025-26 so far (1 Apr 2025 – 15 Jun 2025)", "this FY so far", true},
    {"fytd", "to_date", "2025-04-01", "2025-06-16", "FY 2025-26 so far (1 Apr 2025 – 15 Jun 2025)",
     "this FY so far", true},
    {"last fy", "fy", "2024-04-01", "2025-04-01", "FY 2024-25", "last fy", true},
    {"the previous financial year", "fy", "2024-04-01", "2025-04-01", "FY 2024-25",
     "the previous financial year", true},
    // Rolling periods end where the current unit starts.
    {"last 7 days", "rolling_day", "2025-06-08", "2025-06-15",
     "Last 7 days (8 Jun 2025 – 14 Jun 2025)", "last 7 days", true},
    {"Past Three Weeks", "rolling_week", "2025-05-19", "2025-06-09",
     "Past three weeks (19 May 2025 – 8 Jun 2025)", "past three weeks", true},
    {"last 12 months", "rolling_month", "2024-06-01", "2025-06-01",
     "Last 12 months (Jun 2024–May 2025)", "last 12 months", true},
    {"last 2 quarters", "rolling_quarter", "2024-10-01", "2025-04-01",
     "Last 2 quarters (Oct 2024–Mar 2025)", "last 2 quarters", true},
    {"last 2 years", "rolling_year", "2023-04-01", "2025-04-01", "Last 2 years (Apr 2023–Mar 2025)",
     "last 2 years", true},
    // This and last unit.
    {"last month", "month", "2025-05-01", "2025-06-01", "May 2025", "last month", true},
    {"this month", "month", "2025-06-01", "2025-07-01", "Jun 2025", "this month", true},
    {"this quarter", "quarter", "2025-04-01", "2025-07-01", "Q1 FY 2025-26 (Apr–Jun 2025)",
     "this quarter", true},
    {"previous quarter", "quarter", "2025-01-01", "2025-04-01", "Q4 FY 2024-25 (Jan–Mar 2025)",
     "previous quarter", true},
    {"this week", "week", "2025-06-09", "2025-06-16", "9 Jun 2025 – 15 Jun 2025", "this week",
     true},
    {"last week", "week", "2025-06-02", "2025-06-09", "2 Jun 2025 – 8 Jun 2025", "last week", true},
    {"last year", "fy", "2024-04-01", "2025-04-01", "FY 2024-25", "last year", true},
    {"this calendar year", "year", "2025-01-01", "2026-01-01", "Calendar year 2025",
     "this calendar year", true},
    {"this month so far", "to_date", "2025-06-01", "2025-06-16",
     "This month so far (1 Jun 2025 – 15 Jun 2025)", "this month so far", true},
    {"last month to date", "month", "2025-05-01", "2025-06-01", "May 2025", "last month to date",
     true},
    {"MTD", "to_date", "2025-06-01", "2025-06-16", "Mtd (1 Jun 2025 – 15 Jun 2025)", "mtd", true},
    {"qtd", "to_date", "2025-04-01", "2025-06-16", "FY 2025-26 so far (1 Apr 2025 – 15 Jun 2025)",
     "qtd", true},
    {"today", "day", "2025-06-15", "2025-06-16", "15 Jun 2025", "today", true},
    {"Yesterday", "day", "2025-06-14", "2025-06-15", "14 Jun 2025", "yesterday", true},
    {"all time", "all", "", "", "All dates", "all time", false},
    {"best month ever", "all", "", "", "All dates", "ever", false},
    {"Since The Start", "all", "", "", "All dates", "since the start", false},
};

// Runs the whole table against the April calendar. Rolling rows show how today counts: "last 7
// days" on 15 June covers 8 to 14 June and leaves today out, while "past three weeks" ends at
// Monday 9 June and goes back 21 days to 19 May.
TEST(FindPeriods, EachPhraseGivesItsPeriod) {
  const Calendar calendar = June15();
  for (const PhraseCase& c : kPhraseCases) {
    // The rows share the same assertion lines, so the trace is what tells which text failed.
    SCOPED_TRACE(c.text);
    const std::vector<Found> found = FindPeriods(calendar, c.text);
    // These two checks must be ASSERTs, because the lines below read the first element and then
    // its optional period. A failed ASSERT leaves the test function, so the rows after it do not
    // run.
    ASSERT_FALSE(found.empty());
    ASSERT_TRUE(found[0].period.has_value());
    const Period& p = *found[0].period;
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.start, c.start);
    EXPECT_EQ(p.end, c.end);
    EXPECT_EQ(p.label, c.label);
    EXPECT_EQ(p.phrase, c.phrase);
    EXPECT_EQ(p.relative, c.relative);
    // Each period read from a text is marked as coming from the user, whether its dates were
    // written out or worked out from today.
    EXPECT_EQ(p.from, "user");
    // A span is not a point in time. Even "until 31 March 2025" stays an ordinary range with an
    // open start, whereas "by 31 Mar 2025" sets this flag.
    EXPECT_FALSE(found[0].as_of);
  }
}

// A comparison phrase and the marker it must give. There are no dates here, because the phrase
// only has meaning beside another period.
struct MarkerCase {
  std::string text;
  std::string marker;
};

// Phrases about a year apart give "same_period_last_year", and those about the stretch just before
// give "previous_period". The short forms split the same way: "YoY" is the first kind, "mom" and
// "QoQ" the second.
TEST(FindPeriods, ComparisonMarkersCarryNoPeriod) {
  const MarkerCase cases[] = {
      {"same month last year", "same_period_last_year"},
      {"same period of the previous year", "same_period_last_year"},
      {"same quarter last financial year", "same_period_last_year"},
      {"year-on-year", "same_period_last_year"},
      {"year over year", "same_period_last_year"},
      {"YoY", "same_period_last_year"},
      {"the previous period", "previous_period"},
      {"month-over-month", "previous_period"},
      {"quarter on quarter", "previous_period"},
      {"mom", "previous_period"},
      {"QoQ", "previous_period"},
      {"period before", "previous_period"},
  };
  const Calendar calendar = June15();
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<Found> found = FindPeriods(calendar, c.text);
    // Exactly one result shows that the marker takes its whole text. Otherwise "same month last
    // year" could also yield "last year" as a financial year of its own.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].marker, c.marker);
    EXPECT_FALSE(found[0].period.has_value());
  }
}

// "as of", "as at", "by" and "at" before a full date give that single day with the flag set. The
// date keeps its usual half-open form, so 31 March 2025 ends on 1 April.
TEST(FindPeriods, PointInTimeIsMarkedAsOf) {
  for (const std::string text :
       {"as of 31 March 2025", "as at 31/03/2025", "by 31 Mar 2025", "at 2025-03-31"}) {
    SCOPED_TRACE(text);
    const std::vector<Found> found = FindPeriods(June15(), text);
    // One result means the date inside the phrase is not found a second time as a plain day
    // without the flag.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].as_of);
    ASSERT_TRUE(found[0].period.has_value());
    EXPECT_EQ(found[0].period->kind, "day");
    EXPECT_EQ(found[0].period->start, "2025-03-31");
    EXPECT_EQ(found[0].period->end, "2025-04-01");
  }
}

// Texts that come close to a pattern but must not match. "2024-26" fails because the two years do
// not follow each other, "between 2010 and 2005" runs backwards, "last 0 days" has no length, and
// "momentum" and "every" merely contain "mom" and "ever" inside a longer word.
TEST(FindPeriods, NothingFound) {
  for (const std::string text :
       {"in 1700", "2024-2025", "2011-2002", "revenue every region", "sales momentum", "everything",
        "last 0 days", "revenue by region", "", "2024-26", "fy 2024-26", "after 1998-99",
        "before 1700", "the 1995s", "between 2010 and 2005", "in the 1900s", "the 0800s",
        // A day of a month, not the month of 2030.
        "on April 30", "deaths on Apr 12",
        // "of" takes a year of four digits only.
        "may of 12"}) {
    SCOPED_TRACE(text);
    // Empty is stricter than a result without a period: neither a marker nor an unread date may be
    // reported for these texts.
    EXPECT_TRUE(FindPeriods(June15(), text).empty());
  }
}

// Results come in the order of the text, not in the order in which patterns are tried. Both
// offsets are byte positions, with the end one past the last character.
TEST(FindPeriods, SeveralPhrasesInPositionOrder) {
  const Calendar calendar = June15();
  {
    const auto found = FindPeriods(calendar, "this fy so far vs last fy");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].period->kind, "to_date");
    EXPECT_EQ(found[0].at, 0u);
    EXPECT_EQ(found[1].period->start, "2024-04-01");
    // "this fy so far" fills bytes 0 to 13 and " vs " the next four, so "last fy" starts at 18 and
    // its seven characters end at 25.
    EXPECT_EQ(found[1].at, 18u);
    EXPECT_EQ(found[1].end, 25u);
  }
  {
    const auto found = FindPeriods(calendar, "this month vs same month last year");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].period->label, "Jun 2025");
    // "last year" at the end belongs to the comparison. Were it read alone, the second result
    // would hold the financial year 2024-25 instead of a marker.
    EXPECT_EQ(found[1].marker, "same_period_last_year");
    EXPECT_FALSE(found[1].period.has_value());
  }
  {
    const auto found = FindPeriods(calendar, "sales in 2024 vs 2023");
    // Only the year after "in" is read. The bare 2023 has no word before it that makes it a year,
    // so it gives no second result.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].period->label, "Calendar year 2024");
  }
  {
    // A declined range leaves its text free for later patterns: the impossible day still
    // names its month, and the real date stands alone.
    const auto found = FindPeriods(calendar, "from 31 April 2025 to 5 May 2025 totals");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].period->kind, "month");
    EXPECT_EQ(found[0].period->start, "2025-04-01");
    EXPECT_EQ(found[1].period->kind, "day");
    EXPECT_EQ(found[1].period->start, "2025-05-05");
  }
  {
    // The invalid first date sinks the range; the valid second date stands alone.
    const auto found = FindPeriods(calendar, "between 31/02/2025 and 5/3/2025");
    // Unlike "31 April 2025" above, the numeric date has no month name to fall back on, so the
    // impossible 31/02/2025 leaves nothing behind.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].period->kind, "day");
    EXPECT_EQ(found[0].period->start, "2025-03-05");
  }
}

TEST(FindPeriods, PositionSkipsLeadingSpaceOfMatch) {
  // The month-range pattern may begin at the blank before the first month.
  const std::string text = "sales jan 2025 to mar 2025 by region";
  const auto found = FindPeriods(June15(), text);
  ASSERT_EQ(found.size(), 1u);
  // "sales " is six characters long, so the phrase starts at 6. A position of 5 would mean the
  // blank was counted as part of the phrase.
  EXPECT_EQ(found[0].at, 6u);
  // Cutting the text with the two offsets must give the phrase with no blank at either end, so a
  // caller can use them as they are.
  EXPECT_EQ(text.substr(found[0].at, found[0].end - found[0].at), "jan 2025 to mar 2025");
}

TEST(FindPeriods, EarlierRowWinsItsText) {
  // The date range is taken whole before "from <date>" or a single date could take part of it.
  const auto found = FindPeriods(June15(), "revenue from 1 Jan 2025 to 31 Mar 2025");
  // With one result, neither "1 Jan 2025" nor "31 Mar 2025" was read again from inside the range.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].period->kind, "range");
  EXPECT_EQ(found[0].period->end, "2025-04-01");
}

// With an April start, "last year" could mean two different spans, so the financial one is chosen
// and a note tells the user of the other. With a January start the two are the same twelve months
// and no note is given.
TEST(FindPeriods, LastYearReadAsFinancialYearWithNote) {
  const auto found = FindPeriods(June15(), "Sales Last Year");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].note,
            "“last year” read as the financial year (FY 2024-25); tap to use the calendar year");

  const auto january = FindPeriods(June15(1), "last year");
  ASSERT_EQ(january.size(), 1u);
  // The kind is "year" and not "fy" here, although the same words give "fy" under the April
  // calendar.
  EXPECT_EQ(january[0].period->kind, "year");
  EXPECT_EQ(january[0].period->start, "2024-01-01");
  EXPECT_EQ(january[0].period->end, "2025-01-01");
  EXPECT_EQ(january[0].note, "");
}

// Moving the start month shifts what the same words cover: "Q1 FY25" is April to June 2024 with an
// April start, but January to March 2025 here. "FY 2024-25" goes by its first year and "FY25" by
// the year it ends in, so the two agree for April and part for January. "this quarter" stays April
// to June, as both calendars cut quarters at the same months.
TEST(FindPeriods, JanuaryStartChangesFinancialReadings) {
  const Calendar calendar = June15(1);
  struct Case {
    std::string text, start, end;
  } const cases[] = {
      {"Q1 FY25", "2025-01-01", "2025-04-01"},
      {"FY 2024-25", "2024-01-01", "2025-01-01"},
      {"FY25", "2025-01-01", "2026-01-01"},
      {"this quarter", "2025-04-01", "2025-07-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto found = FindPeriods(calendar, c.text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].period->start, c.start);
    EXPECT_EQ(found[0].period->end, c.end);
  }
}

// The same text that gives 3 April by default must give 4 March here. The test sets the reading
// order and the display order together, then checks one through the start date and the other
// through the label.
TEST(FindPeriods, MonthFirstRegionReadsNumericDatesMonthFirst) {
  // Not const, unlike most calendars here, because the region is changed before use. June15
  // returns by value, so other tests do not see the change.
  Calendar calendar = June15();
  calendar.region.date_order = "mdy";
  calendar.region.date_display = "mdy";
  const auto found = FindPeriods(calendar, "03/04/2025");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].period->start, "2025-03-04");
  EXPECT_EQ(found[0].period->label, "Mar 4, 2025");
}

// Resolve turns a phrase into at most one period and passes over results that cannot stand for
// one. In "yoy then last month" the marker is skipped, and in "as of 1 May 2025 vs last week" the
// point in time is skipped, so the later phrase wins.
TEST(Resolve, NamesOnePeriodWithTheWholePhrase) {
  const Calendar calendar = June15();
  struct Case {
    std::string phrase, kind, label;
  } const cases[] = {
      {"all time", "all", "All dates"},
      {"  last 3 months please ", "rolling_month", "Last 3 months please (Mar–May 2025)"},
      {"revenue last month", "month", "May 2025"},
      {"yoy then last month", "month", "May 2025"},
      {"as of 1 May 2025 vs last week", "week", "2 Jun 2025 – 8 Jun 2025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phrase);
    const auto period = Resolve(calendar, c.phrase);
    ASSERT_TRUE(period.has_value());
    EXPECT_EQ(period->kind, c.kind);
    // A rolling label is built from the whole phrase, which is why "please" appears in it. Three
    // months back from 1 June gives March to May 2025.
    EXPECT_EQ(period->label, c.label);
    // The period carries the whole input, trimmed at both ends, and not just the words that
    // matched: "revenue last month" keeps "revenue".
    EXPECT_EQ(period->phrase, std::string(absl::StripAsciiWhitespace(c.phrase)));
  }
}

// Empty and blank input, a marker alone and a point in time alone all give no value rather than an
// error. "2009-10" would pass as a financial year by itself, so the word "season" on either side
// has to block it.
TEST(Resolve, NamesNoPeriod) {
  // A season of play named by its years is no financial year.
  for (const std::string phrase : {"", "   ", "yoy", "as of 31 March 2025", "by region",
                                   "the 2009-10 season", "season 2009–10", "2019-20 seasons"}) {
    SCOPED_TRACE(phrase);
    EXPECT_FALSE(Resolve(June15(), phrase).has_value());
  }
}

// "this quarter" must follow the calendar passed in, not the system clock. On 10 January 2025 it
// is January to March, which is the fourth quarter of the financial year that began in April 2024.
TEST(Resolve, DependsOnToday) {
  Calendar calendar = June15();
  calendar.today = absl::CivilDay(2025, 1, 10);
  const auto period = Resolve(calendar, "this quarter");
  ASSERT_TRUE(period.has_value());
  EXPECT_EQ(period->start, "2025-01-01");
  EXPECT_EQ(period->label, "Q4 FY 2024-25 (Jan–Mar 2025)");
}

}  // namespace
}  // namespace ks::answer
