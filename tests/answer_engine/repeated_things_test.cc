// Counts of a plural whose things are not the rows, asked through the whole road of a question
// with no language model: species listed once per region are counted by their code, and days
// marked by weekday letters that come round again each week are counted as the days they are.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Three species, each on one row per region.
constexpr char kSpeciesByRegionCsv[] =
    "region_id,common_name,gap_species_code,habitat_pct\n"
    "11,American Robin,bAMROx,0.51\n"
    "12,American Robin,bAMROx,0.42\n"
    "13,American Robin,bAMROx,0.63\n"
    "14,American Robin,bAMROx,0.22\n"
    "11,Mule Deer,mMUDEx,0.18\n"
    "12,Mule Deer,mMUDEx,0.27\n"
    "13,Mule Deer,mMUDEx,0.31\n"
    "14,Mule Deer,mMUDEx,0.09\n"
    "11,Bullfrog,aAMBUx,0.05\n"
    "12,Bullfrog,aAMBUx,0.16\n"
    "13,Bullfrog,aAMBUx,0.02\n"
    "14,Bullfrog,aAMBUx,0.12\n";

// One species a row, sorted into classes that repeat: the classes are not the species.
constexpr char kSpeciesListCsv[] =
    "common_name,class,weight_kg\n"
    "American Robin,bird,0.08\n"
    "House Sparrow,bird,0.03\n"
    "Blue Jay,bird,0.09\n"
    "Mule Deer,mammal,70\n"
    "Red Fox,mammal,6\n"
    "Raccoon,mammal,8\n";

// Ten days of a weather log marked by weekday letters; the last five are forecasts, with no
// actual high yet.
constexpr char kWeatherLogCsv[] =
    "day,id,normal_high,actual_high\n"
    "M,0,50,48\n"
    "T,1,50,50\n"
    "W,2,50,55\n"
    "T,3,50,51\n"
    "F,4,50,50\n"
    "S,5,50,\n"
    "S,6,51,\n"
    "M,7,51,\n"
    "T,8,51,\n"
    "W,9,51,\n";

// Weekdays crossed with stores: the weekday sorts the rows, each weekday on two rows.
constexpr char kSalesByWeekdayCsv[] =
    "day,store,sales\n"
    "Mon,North,120\n"
    "Tue,North,130\n"
    "Wed,North,125\n"
    "Mon,South,90\n"
    "Tue,South,95\n"
    "Wed,South,99\n";

class RepeatedThingsTest : public testing::LoadedFilesTest {
 protected:
  RepeatedThingsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(RepeatedThingsTest, CountsThingsOrDaysAsTheRowsHoldThem) {
  ExpectHeadlinesHold(
      user_, {
                 {kSpeciesByRegionCsv, "how many species are there?", "3"},
                 {kSpeciesByRegionCsv, "how many species are listed?", "3"},
                 {kSpeciesByRegionCsv, "how many regions are there?", "4"},
                 // The file's name says nothing of its rows, and the classes are not the species.
                 {kSpeciesListCsv, "how many species are there?", ""},
                 {kWeatherLogCsv, "how many days have an actual high?", "5"},
                 {kWeatherLogCsv, "how many days are there?", "10"},
                 {kWeatherLogCsv, "how many days had an actual high above 50?", "2"},
                 {kSalesByWeekdayCsv, "how many days are there?", "3"},
             });
}

TEST_F(RepeatedThingsTest, UnitsSoldAreOfTheThingsTheFileHolds) {
  constexpr char kOrdersCsv[] =
      "order_id,product,quantity,price\n1,gadget,3,10\n2,gizmo,5,7\n3,gadget,2,10\n"
      "4,doohickey,1,20\n";
  constexpr char kPizzaOrdersCsv[] =
      "order_id,product,quantity\n1,Hawaiian Pizza,2\n2,Veggie Pizza,1\n3,Hawaiian Pizza,4\n";
  const std::vector<FirstCellCase> cases = {
      {kOrdersCsv, "How many gadgets were sold?", "5"},
      // No product is a widget: adding up every order's units would answer for other things.
      {kOrdersCsv, "How many widgets were sold?", ""},
      {kOrdersCsv, "How many widgets were ordered?", ""},
      // Where every row is a pizza, the pizzas sold are all the units.
      {kPizzaOrdersCsv, "How many pizzas were sold?", "7"},
  };
  ExpectFirstCells(user_, cases);
}

TEST_F(RepeatedThingsTest, WhoIsPaidTheMostIsNoRankingOfAll) {
  constexpr char kStaffCsv[] =
      "name,department,salary,hire_year\nAnn Lee,Sales,50000,2010\nBob Ray,IT,72000,2012\n"
      "Cid Moe,Sales,61000,2015\nDee Fox,HR,45000,2018\n";
  const std::vector<FirstCellCase> cases = {
      {kStaffCsv, "Who is the highest salary employee?", ""},
      {kStaffCsv, "Who is the employee paid the most?", ""},
  };
  ExpectFirstCells(user_, cases);
}

}  // namespace
}  // namespace ks::answer
