// Periods kept as labels in a table with no date, asked through the whole road of a question with
// no language model: over labels of one quarter of one year each ("Q3 2019", "2019-Q3") a
// quarter said keeps the rows of its label and "which quarter" ranks the labels; over years
// written as labels ("FY2019") "which year" ranks them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kQuarterFirstCsv[] =
    "Quarter,Revenue\n"
    "Q1 2019,100\n"
    "Q2 2019,200\n"
    "Q3 2019,150\n"
    "Q4 2019,300\n"
    "Q1 2020,250\n";

constexpr char kYearFirstCsv[] =
    "Period,Revenue\n"
    "2019-Q1,100\n"
    "2019-Q2,200\n"
    "2019-Q3,150\n"
    "2019-Q4,300\n"
    "2020-Q1,250\n";

// Labels written two ways: which label a quarter has is not sure.
constexpr char kMixedCsv[] =
    "Period,Revenue\n"
    "Q1 2019,100\n"
    "2019-Q2,200\n"
    "Q3 2019,150\n"
    "2019-Q4,300\n";

constexpr char kFiscalYearsCsv[] =
    "Year,Revenue\n"
    "FY2017,100\n"
    "FY2018,200\n"
    "FY2019,150\n"
    "FY2020,300\n";

class PeriodLabelsTest : public testing::LoadedFilesTest {
 protected:
  PeriodLabelsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(PeriodLabelsTest, ReadsAPeriodOnItsLabel) {
  const std::vector<FirstCellCase> cases = {
      {kQuarterFirstCsv, "what was the revenue in q3 2019?", "150"},
      {kQuarterFirstCsv, "what was the revenue in the second quarter of 2019?", "200"},
      {kQuarterFirstCsv, "which quarter had the highest revenue?", "Q4 2019"},
      {kYearFirstCsv, "what was the revenue in Q1 2020?", "250"},
      {kYearFirstCsv, "which quarter had the lowest revenue?", "2019-Q1"},
      {kMixedCsv, "what was the revenue in q3 2019?", ""},
      {kFiscalYearsCsv, "which year had the highest revenue?", "FY2020"},
      {kFiscalYearsCsv, "which year had the lowest revenue?", "FY2017"},
  };
  ExpectFirstCells(user_, cases);
}

TEST_F(PeriodLabelsTest, ASeriesOverQuarterLabelsRunsYearByYear) {
  // Sorted as text, "Q1 2020" would lead and "Q4 2019" would follow "Q3 2020".
  constexpr char kAcrossYearsCsv[] =
      "Quarter,Revenue\n"
      "Q3 2019,120\n"
      "Q1 2020,90\n"
      "Q4 2019,150\n"
      "Q2 2020,110\n"
      "Q3 2020,130\n";
  const testing::AskedOverCsv asked =
      AnsweredOverCsv(user_, kAcrossYearsCsv, "show revenue by quarter");
  ASSERT_TRUE(asked.card.has_value()) << asked.said;
  std::vector<std::string> quarters;
  for (const auto& row : asked.card->rows) quarters.push_back(row.at(0).get<std::string>());
  EXPECT_EQ(quarters,
            (std::vector<std::string>{"Q3 2019", "Q4 2019", "Q1 2020", "Q2 2020", "Q3 2020"}));
}

}  // namespace
}  // namespace ks::answer
