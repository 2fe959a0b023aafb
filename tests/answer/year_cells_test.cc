// The years of text cells as the reader reads them from a column's samples: what a cell covers,
// which columns hold years cell by cell, and which bounds cut through a cell's span.
#include "answer/year_cells.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ks::answer {
namespace {

TEST(YearCells, ReadsTheYearsACellCovers) {
  struct Case {
    const char* cell;
    bool digits;
    std::optional<int> first;  // none when the cell reads as no year
    int low;
    std::optional<int> high;  // none for a span still open
  };
  const Case cases[] = {
      {"1952", true, 1952, 1952, 1952},
      {"March 1965", true, 1965, 1965, 1965},
      {"September 21, 1979", true, 1979, 1979, 1979},
      {"1965 (re-issue)", true, 1965, 1965, 1965},
      {"Released: May 1999", true, 1999, 1999, 1999},
      {"2004–2008", true, 2004, 2004, 2008},
      {"1952–56", true, 1952, 1952, 1956},
      {"1998–02", true, 1998, 1998, 2002},
      {"2001/02", true, 2001, 2001, 2002},
      {"1956\n2nd: 1964", true, 1956, 1956, 1964},
      {"2009–", true, 2009, 2009, std::nullopt},
      {"2009 – present", true, 2009, 2009, std::nullopt},
      // A day and a month in figures are no span's end.
      {"1998/12/05", true, 1998, 1998, 1998},
      {"Unknown", false, std::nullopt, 0, std::nullopt},
      {"", false, std::nullopt, 0, std::nullopt},
      // Years half written or other figures are no year to compare.
      {"194?", true, std::nullopt, 0, std::nullopt},
      {"c. 850", true, std::nullopt, 0, std::nullopt},
      {"12345", true, std::nullopt, 0, std::nullopt},
      {"1999 12345", true, std::nullopt, 0, std::nullopt},
      {"3–1", true, std::nullopt, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    const CellYearReading reading = ReadCellYears(c.cell);
    EXPECT_EQ(reading.digits, c.digits);
    ASSERT_EQ(reading.years.has_value(), c.first.has_value());
    if (!reading.years) continue;
    EXPECT_EQ(reading.years->first, *c.first);
    EXPECT_EQ(reading.years->low, c.low);
    EXPECT_EQ(reading.years->high, c.high);
  }
}

VColumn TextColumn(std::vector<std::string> samples) {
  VColumn column{.name = "Year", .kind = "text"};
  column.distinct = static_cast<int64_t>(samples.size());
  column.samples = std::move(samples);
  return column;
}

TEST(YearCells, HoldsYearsOnlyWhereEveryCellWasSampledAndReads) {
  EXPECT_TRUE(HoldsYearCells(TextColumn({"1995", "January 1999", "Unknown", "2004–2008"})));
  // A year half written stops the reading: it is neither side of a bound.
  EXPECT_FALSE(HoldsYearCells(TextColumn({"1966", "194?", "1972"})));
  // Mostly words: the years are notes, not the rows' times.
  EXPECT_FALSE(HoldsYearCells(TextColumn({"Retired 1999", "Coaching", "Retired", "Playing"})));
  // Notes that hold a year are no times of the rows.
  EXPECT_FALSE(HoldsYearCells(TextColumn({"Opened 1931", "Closed 1994", "Rebuilt 2001"})));
  EXPECT_FALSE(HoldsYearCells(TextColumn({"Released: May 1999", "Released: 2001"})));
  EXPECT_TRUE(HoldsYearCells(TextColumn({"12 May 1950", "c. 1931", "Early 2012", "1977*",
                                         "27 October 1761 – 20 September 1823", "2009–present",
                                         "2001/02", "1998-12-05", "Spring 2003", "—"})));
  EXPECT_FALSE(HoldsYearCells(TextColumn({"1999"})));
  EXPECT_FALSE(HoldsYearCells(
      TextColumn({"1990", "Played for the club from its founding until it folded in 1998"})));
  VColumn unsampled = TextColumn({"1995", "1997"});
  unsampled.distinct = 40;
  EXPECT_FALSE(HoldsYearCells(unsampled));
  VColumn number = TextColumn({"1995", "1997"});
  number.kind = "number";
  EXPECT_FALSE(HoldsYearCells(number));
}

TEST(YearCells, FindsTheBoundsThatCutASpan) {
  const VColumn column = TextColumn({"1952–56", "1965–1972", "1980", "2009–present", "Unknown"});
  struct Case {
    std::optional<int> first;
    std::optional<int> last;
    bool cut;
  };
  const Case cases[] = {
      {std::nullopt, 1955, true},   // before 1956: 1952–56 is on both sides
      {std::nullopt, 1956, false},  // before 1957
      {std::nullopt, 1969, true},   // before 1970: 1965–1972
      {std::nullopt, 1974, false},  // before 1975; 2009–present lies after
      {1973, std::nullopt, false},  // after 1972
      {2010, std::nullopt, true},   // since 2010: 2009–present began before
      {1980, 1989, false},          // the 1980s
      {1970, 1979, true},           // the 1970s: 1965–1972
      {1980, 1980, false},          // 1980 alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first.value_or(0) << " to " << c.last.value_or(0));
    EXPECT_EQ(BoundCutsCell(column, c.first, c.last), c.cut);
  }
}

}  // namespace
}  // namespace ks::answer
