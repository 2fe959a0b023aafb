// Two years offered with "more" or "fewer" of the rows themselves ("were there more orders in
// 2022 or 2023?"), asked through the whole road of a question with no language model: the rows
// of each year are counted, and a year the dates do not reach has no count to set against the
// other, so the question is declined rather than answered against a 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Three orders in 2022 and two in 2023; nothing before 2022.
constexpr char kDatedOrdersCsv[] =
    "order_date,region,units,revenue\n"
    "2022-02-03,East,3,30\n"
    "2022-05-10,West,1,10\n"
    "2022-09-21,East,2,20\n"
    "2023-01-15,West,9,90\n"
    "2023-06-30,East,4,40\n";

class PeriodsCountedTest : public testing::LoadedFilesTest {
 protected:
  PeriodsCountedTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(PeriodsCountedTest, CountsTheRowsOfEachYearOffered) {
  ExpectHeadlinesHold(user_,
                      {
                          {kDatedOrdersCsv, "were there more orders in 2022 or 2023?", "2022:"},
                          {kDatedOrdersCsv, "were there fewer orders in 2022 or in 2023?", "2023:"},
                          // More units in 2023, though fewer orders.
                          {kDatedOrdersCsv, "were more units sold in 2022 or 2023?", "2023:"},
                          // No order is dated 2021.
                          {kDatedOrdersCsv, "were there more orders in 2021 or 2022?", ""},
                      });
}

// Orders of two regions: in 2023 East has two and West one; West has no Widget order at all.
constexpr char kRegionOrdersCsv[] =
    "order_date,region,product,units\n"
    "2022-03-01,West,Gadget,1\n"
    "2022-04-01,West,Gadget,1\n"
    "2022-05-01,West,Gadget,1\n"
    "2023-02-01,East,Widget,1\n"
    "2023-03-01,East,Widget,1\n"
    "2023-04-01,West,Gadget,1\n";

// Two values whose rows are counted within a year said are set against each other as they are
// over every year; the fewer of two is declined where a year or another condition may leave one
// of them with no row, which would leave the other to be named.
TEST_F(PeriodsCountedTest, CountsTheRowsOfTwoValuesWithinAYear) {
  ExpectHeadlinesHold(
      user_, {
                 {kRegionOrdersCsv, "did east or west have more orders in 2023?", "East"},
                 {kRegionOrdersCsv, "which region had more orders in 2022, east or west?", "West"},
                 {kRegionOrdersCsv, "did east or west have fewer orders in 2022?", ""},
                 {kRegionOrdersCsv, "which region had fewer orders of widget, east or west?", ""},
                 {kRegionOrdersCsv, "which region had fewer orders, east or west?", "East"},
             });
}

}  // namespace
}  // namespace ks::answer
