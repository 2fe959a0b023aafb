// A table whose every row holds a date of death: "the people who died" are all its rows.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// People who died, one row each, with the date of death filled on `dated` of the 80 rows.
Vocab Deaths(int dated) {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 73, "tables": [
      {"ref": "deaths", "rows": 80, "columns": [
        {"name": "first_name", "kind": "text", "samples": ["Ana", "Ben", "Cy"]},
        {"name": "last_name", "kind": "text", "samples": ["Ortiz", "Moss", "Lee"]},
        {"name": "age", "kind": "number", "filled": 80, "samples": ["18", "42", "65"]},
        {"name": "death_date", "kind": "date", "filled": )" +
                                                     std::to_string(dated) + R"(},
        {"name": "cause", "kind": "text", "distinct": 3,
         "samples": ["Homicide", "Accident", "Fire"]}]}]})"));
}

TEST(DeedDates, AVerbOfDyingSaysOnlyWhatEachRowIs) {
  testing::ExpectReadings(Deaths(80), {
                                          {"what was the average age of the people who died?",
                                           "deaths",
                                           {"avg(age)"},
                                           {},
                                           {},
                                           true},
                                          {"on which day did the most people die?",
                                           "deaths",
                                           {"count(*)"},
                                           {"death_date:day"},
                                           {},
                                           true,
                                           "1"},
                                      });
}

}  // namespace
}  // namespace ks::answer
