// Figures of periods asked through the whole road of a question with no language model, over
// small files whose right answers are worked out by hand: the average of quarterly totals over a
// date and over quarter labels, the busiest month of rows that share their dates, and a quarter
// said without its year over dates of one year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Three quarters of 2023 hold orders: 100 + 50, 30, and 20 + 40 + 60; the quarter in between
// (Q3) has none, and an average over the calendar's four would be 75.
constexpr char kOrdersCsv[] =
    "order_date,amount\n"
    "2023-01-10,100\n"
    "2023-02-10,50\n"
    "2023-05-03,30\n"
    "2023-11-01,20\n"
    "2023-11-01,40\n"
    "2023-12-24,60\n";

// HR's budget in two quarters, Sales's in three.
constexpr char kBudgetsCsv[] =
    "Department,Quarter,Budget\n"
    "HR,Q1 2023,100\n"
    "Sales,Q1 2023,400\n"
    "HR,Q2 2023,200\n"
    "Sales,Q2 2023,500\n"
    "Sales,Q3 2023,600\n";

class PeriodFiguresTest : public testing::LoadedFilesTest {
 protected:
  PeriodFiguresTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(PeriodFiguresTest, AnswersFiguresOfPeriods) {
  ExpectFirstCells(user_, {
                              {kOrdersCsv, "what is the average quarterly amount?", "100.0"},
                              {kBudgetsCsv, "what is the average quarterly budget of HR?", "150.0"},
                              {kBudgetsCsv, "what is the average quarterly budget?", "600.0"},
                              {kOrdersCsv, "how many orders in Q4?", "3"},
                              {kOrdersCsv, "how many orders in Q3?", "0"},
                              {kOrdersCsv, "what was the busiest month?", "11"},
                          });
}

}  // namespace
}  // namespace ks::answer
