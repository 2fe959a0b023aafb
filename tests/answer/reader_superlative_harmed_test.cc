// "The oldest person killed" over a list of the dead is the oldest row: the words saying so keep
// every row. Over a list that keeps no date of death they may pick some rows out, and decline.
#include <gtest/gtest.h>

#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// People with their ages; `dates` adds a date column after them.
Vocab PeopleListed(std::string_view dates) {
  return testing::FileVocab(StrCat(R"json(
      {"ref": "listed", "rows": 4, "columns": [
        {"name": "first_name", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Ann", "Bob", "Cara", "Dan"]},
        {"name": "last_name", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Lee", "Stone", "Diaz", "Hart"]},
        {"name": "age", "kind": "number", "db_type": "BIGINT", "filled": 4})json",
                                   dates, "]}"),
                            72);
}

TEST(ReaderSuperlativeHarmed, TakesThePeopleKilledOverAListOfTheDead) {
  constexpr std::string_view kDeathDate =
      R"json(, {"name": "death_date", "kind": "date", "db_type": "DATE", "filled": 4})json";
  testing::ExpectReadings(PeopleListed(kDeathDate),
                          {
                              {"who was the oldest person killed? give the last name",
                               "listed",
                               {"max(age)"},
                               {"last_name"},
                               {},
                               true,
                               "1"},
                          });
  // A list of members that died or not: "killed" may keep some of them.
  constexpr std::string_view kJoined =
      R"json(, {"name": "joined", "kind": "date", "db_type": "DATE", "filled": 4})json";
  testing::ExpectReadings(PeopleListed(kJoined),
                          {
                              {"who was the oldest person killed? give the last name",
                               "listed",
                               {"max(age)"},
                               {"last_name"},
                               {},
                               false,
                               "1"},
                          });
}

}  // namespace
}  // namespace ks::answer
