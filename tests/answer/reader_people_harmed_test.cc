// People harmed are counted by the figure that counts them ("how many victims" over Killed), not
// by the rows, which are the events.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

Vocab HarmTable(std::string_view table_json) { return testing::FileVocab(table_json, 91); }

// Disasters, one row an event, with how many died in each.
constexpr std::string_view kDisasters = R"({"ref": "disasters", "rows": 40, "columns": [
    {"name": "year", "kind": "number", "samples": ["2004", "2010"]},
    {"name": "disaster", "kind": "text", "distinct": 3,
     "samples": ["Tsunami", "Earthquake", "Cyclone"]},
    {"name": "continent", "kind": "text", "distinct": 3,
     "samples": ["Asia", "Europe", "North America"]},
    {"name": "killed", "kind": "number", "filled": 40, "samples": ["167000", "15000", "1985"]}]})";

// Attacks with both the dead and the injured counted.
constexpr std::string_view kAttacks = R"({"ref": "attacks", "rows": 30, "columns": [
    {"name": "city", "kind": "text", "distinct": 3, "samples": ["Paris", "Madrid", "Rome"]},
    {"name": "killed", "kind": "number", "filled": 30, "samples": ["3", "0", "12"]},
    {"name": "injured", "kind": "number", "filled": 30, "samples": ["10", "4", "40"]}]})";

// People, one row each: the victims are the rows.
constexpr std::string_view kVictims = R"({"ref": "victims", "rows": 60, "columns": [
    {"name": "name", "kind": "text", "distinct": 60, "samples": ["John Smith", "Ann Lee"]},
    {"name": "age", "kind": "number", "samples": ["34", "22"]},
    {"name": "gender", "kind": "text", "distinct": 2, "samples": ["Male", "Female"]}]})";

TEST(PeopleHarmed, AreTheFigureThatCountsThem) {
  testing::ExpectReadings(HarmTable(kDisasters), {
                                                     {"how many victims were there in Asia?",
                                                      "disasters",
                                                      {"sum(killed)"},
                                                      {},
                                                      {"continent = Asia"},
                                                      true},
                                                     {"how many deaths were there in Asia?",
                                                      "disasters",
                                                      {"sum(killed)"},
                                                      {},
                                                      {"continent = Asia"},
                                                      true},
                                                     {"which continent had the most victims?",
                                                      "disasters",
                                                      {"sum(killed)"},
                                                      {"continent"},
                                                      {},
                                                      true,
                                                      "1"},
                                                     // The events themselves are still the rows.
                                                     {"how many disasters were there in Asia?",
                                                      "disasters",
                                                      {"count(*)"},
                                                      {},
                                                      {"continent = Asia"},
                                                      true},
                                                 });
  testing::ExpectReadings(HarmTable(kAttacks), {
                                                   {"how many injuries were there in Madrid?",
                                                    "attacks",
                                                    {"sum(injured)"},
                                                    {},
                                                    {"city = Madrid"},
                                                    true},
                                               });
  // Where the victims are the rows, they are counted.
  testing::ExpectReadings(
      HarmTable(kVictims),
      {
          {"how many victims were female?", "victims", {"count(*)"}, {}, {"gender = Female"}, true},
      });
}

TEST(PeopleHarmed, LeftWhereTheFigureIsOpen) {
  const struct {
    std::string_view table;
    const char* question;
  } cases[] = {
      // The victims may be the dead, the injured, or both.
      {kAttacks, "how many victims were there in Madrid?"},
      {kAttacks, "which city had the most victims?"},
      // Casualties are the dead and the hurt: no one figure says them.
      {kDisasters, "how many casualties were there in Asia?"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(HarmTable(c.table), c.question, Calendar{});
    EXPECT_FALSE(parsed.complete) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
