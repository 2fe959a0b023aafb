// A bound word before a month, a day or a year makes an open range from the edge of that stretch;
// "in", "during" and "of" keep the month itself, and "between ... and ..." a closed range. A bound
// word that may bind a thing of that date, or a "by" that leaves open whether the month is kept,
// names no period and keeps any later pattern from reading the date alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/period_phrases.h"

namespace ks::answer {
namespace {

Calendar BoundsCalendar() { return Calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)}; }

TEST(PeriodBounds, BoundWordMakesAnOpenRangeFromTheEdgeOfTheStretch) {
  struct Case {
    const char* text;
    const char* kind;
    const char* start;
    const char* end;
    const char* phrase;
  };
  const Case cases[] = {
      // A month and year.
      {"races held before september 2004?", "range", "", "2004-09-01", "before september 2004"},
      {"prior to Sept. 2004", "range", "", "2004-09-01", "prior to Sept. 2004"},
      {"earlier than may 1999", "range", "", "1999-05-01", "earlier than may 1999"},
      {"after september 2004", "range", "2004-10-01", "", "after september 2004"},
      {"later than december 2010", "range", "2011-01-01", "", "later than december 2010"},
      {"since september 2004", "range", "2004-09-01", "", "since september 2004"},
      {"until september 2004", "range", "", "2004-10-01", "until september 2004"},
      {"up to december 2010", "range", "", "2011-01-01", "up to december 2010"},
      {"through feb 2012", "range", "", "2012-03-01", "through feb 2012"},
      // A day.
      {"prior to 12 may 2011", "range", "", "2011-05-12", "prior to 12 may 2011"},
      {"later than may 12, 2011", "range", "2011-05-13", "", "later than may 12, 2011"},
      {"earlier than 2011-05-12", "range", "", "2011-05-12", "earlier than 2011-05-12"},
      // A year.
      {"prior to 1990", "range", "", "1990-01-01", "prior to 1990"},
      {"earlier than the year 1995", "range", "", "1995-01-01", "earlier than the year 1995"},
      {"later than 1995", "range", "1996-01-01", "", "later than 1995"},
      // The month itself, and a closed range.
      {"in september 2004", "month", "2004-09-01", "2004-10-01", "september 2004"},
      {"during september 2004", "month", "2004-09-01", "2004-10-01", "september 2004"},
      {"the races of september 2004", "month", "2004-09-01", "2004-10-01", "september 2004"},
      {"between september 2004 and may 2005", "range", "2004-09-01", "2005-06-01",
       "between september 2004 and may 2005"},
      {"from may through july 2004", "range", "2004-05-01", "2004-08-01",
       "from may through july 2004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<Found> found = FindPeriods(BoundsCalendar(), c.text);
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found[0].period.has_value());
    EXPECT_FALSE(found[0].as_of);
    EXPECT_EQ(found[0].period->kind, c.kind);
    EXPECT_EQ(found[0].period->start, c.start);
    EXPECT_EQ(found[0].period->end, c.end);
    EXPECT_EQ(found[0].period->phrase, c.phrase);
  }
}

TEST(PeriodBounds, BoundOfAThingOfThatDateIsLeftUnread) {
  for (const std::string text :
       {"who won after the september 2004 race?", "the final before the 12 may 2011 final",
        "how many were built by september 2004", "prior to the may 2011 vote"}) {
    SCOPED_TRACE(text);
    const std::vector<Found> found = FindPeriods(BoundsCalendar(), text);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].period.has_value());
    EXPECT_TRUE(found[0].marker.empty());
    EXPECT_FALSE(found[0].note.empty());
    EXPECT_FALSE(Resolve(BoundsCalendar(), text).has_value());
  }
}

TEST(PeriodBounds, PhraseStartsAtTheBoundWord) {
  const std::string text = "how many races were held before september 2004?";
  const std::vector<Found> found = FindPeriods(BoundsCalendar(), text);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(text.substr(found[0].at, found[0].end - found[0].at), "before september 2004");
  EXPECT_EQ(found[0].period->label, "Before 1 Sep 2004");
}

}  // namespace
}  // namespace ks::answer
