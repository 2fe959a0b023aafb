// Readings that gave a confident card for another figure than the one asked, asked through the
// whole road of a question with no language model over small business files: each is declined,
// while the question that asks plainly for the figure is still answered.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Cars named make first; the Japanese ones with 4 or 6 cylinders.
constexpr char kCarsCsv[] =
    "name,cylinders,horsepower,origin\n"
    "chevrolet chevelle malibu,8,130,USA\n"
    "chevrolet impala,8,165,USA\n"
    "ford torino,8,140,USA\n"
    "datsun 510,4,88,Japan\n"
    "toyota corona,4,95,Japan\n"
    "mazda rx2,6,97,Japan\n"
    "volkswagen rabbit,4,70,Europe\n";

// Companies whose headcounts differ from one to the next.
constexpr char kCompaniesCsv[] =
    "company,employees,country\n"
    "Hanzo,1200,Japan\n"
    "Kiri,340,Japan\n"
    "Nord,560,Norway\n"
    "Fjell,75,Norway\n";

// Deals, each owner on two of them; the companies each on one.
constexpr char kDealsCsv[] =
    "deal_id,owner,company,deal_value\n"
    "1001,Maria Lopez,Acme Corp,12000\n"
    "1002,James Chen,Globex,45000\n"
    "1003,Maria Lopez,Umbrella,30000\n"
    "1004,Tom Baker,Hooli,52000\n"
    "1005,James Chen,Vandelay,15000\n"
    "1006,Tom Baker,Wayne Co,9000\n";

// The same deals with one owner each.
constexpr char kOwnDealsCsv[] =
    "deal_id,owner,company,deal_value\n"
    "1001,Maria Lopez,Acme Corp,12000\n"
    "1002,James Chen,Globex,45000\n"
    "1004,Tom Baker,Hooli,52000\n";

// Flights whose delays run below zero when they left early. Aerolux has the largest total
// delay, SkyWays the largest single delay, Northstar the largest average.
constexpr char kFlightsCsv[] =
    "flight,carrier,delay\n"
    "F100,Aerolux,-12\n"
    "F101,Aerolux,5\n"
    "F102,Aerolux,18\n"
    "F103,Aerolux,22\n"
    "F104,Aerolux,15\n"
    "F105,Aerolux,30\n"
    "F106,SkyWays,95\n"
    "F107,SkyWays,-30\n"
    "F108,SkyWays,2\n"
    "F109,Northstar,40\n"
    "F110,Northstar,35\n"
    "F111,Northstar,0\n";

class WrongCardsTest : public testing::LoadedFilesTest {
 protected:
  WrongCardsTest() : user_(AddUser("ann", "user")) {}

  // The headline of `question` over `csv` loaded as `file_name` (its name says what the rows
  // are), or "declined".
  std::string HeadlineOver(const char* csv, const std::string& file_name,
                           const std::string& question) {
    const std::string name =
        file_name.substr(0, file_name.find('.')) + std::to_string(++files_loaded_);
    return AskedHeadline(question, AddCsv(csv, file_name, name), user_);
  }

  store::User user_;
};

TEST_F(WrongCardsTest, DeclinesAFigureOtherThanTheOneAsked) {
  const struct {
    const char* csv;
    const char* file_name;
    std::string question;
    std::string headline_holds;  // "declined" when the question must be declined
  } cases[] = {
      // Each car's cylinders were asked, not their total over the Japanese cars.
      {kCarsCsv, "cars.csv", "cars from japan have how many cylinders", "declined"},
      {kCarsCsv, "cars.csv", "how many cylinders do cars from japan have", "declined"},
      {kCarsCsv, "cars.csv", "total cylinders of cars from japan", "14"},
      {kCarsCsv, "cars.csv", "how many cars from japan", "3"},
      // Headcounts that differ row by row add up to the companies' total.
      {kCompaniesCsv, "companies.csv", "how many employees do companies in Japan have", "1,540"},
      // A make at the front of the cars' names keeps some of them, not every car.
      {kCarsCsv, "cars.csv", "how many chevrolets", "declined"},
      {kCarsCsv, "cars.csv", "how many chevrolets are there?", "declined"},
      {kCarsCsv, "cars.csv", "how many cars", "7"},
      // "Who" is the owner, not the company of the deal; an owner of two deals may be asked for
      // their total or their one deal.
      {kDealsCsv, "deals.csv", "who has the highest deal value", "declined"},
      {kOwnDealsCsv, "deals.csv", "who has the highest deal value", "Tom Baker"},
      // "Deal" taken for the figure would rank its values by themselves.
      {kDealsCsv, "deals.csv", "which deal has the highest deal value", "declined"},
      // A sum over a carrier's flights is no highest delay; its average is asked as such.
      {kFlightsCsv, "flights.csv", "which carrier had the highest delay", "declined"},
      {kFlightsCsv, "flights.csv", "which carrier had the highest average delay", "Northstar"},
      {kFlightsCsv, "flights.csv", "which carrier had the highest total delay", "Aerolux"},
      // The smallest delay is an early departure, not the shortest delay.
      {kFlightsCsv, "flights.csv", "shortest delay", "declined"},
      {kFlightsCsv, "flights.csv", "which flight had the shortest delay", "declined"},
      {kFlightsCsv, "flights.csv", "longest delay", "95"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    testing::ExpectHeadlineHolds(HeadlineOver(c.csv, c.file_name, c.question), c.headline_holds);
  }
}

}  // namespace
}  // namespace ks::answer
