// The noun a question counts names the count on its card.
#include "answer/counted_noun.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ks::answer {
namespace {

// Each question is paired with the noun phrase expected from it, in lower case: "Gold medals"
// comes back as "gold medals". A word that belongs to the noun stays ("sea ports"), while "more"
// and "total" before it are dropped. An ending in s is not enough, since "status" yields nothing.
TEST(CountedNoun, TakesThePluralNounAfterTheCountWords) {
  const struct {
    std::string question;
    // nullopt stands for a question that gives no name, which differs from an empty string.
    std::optional<std::string> want;
  } cases[] = {
      {"how many days did it snow in seattle?", "days"},
      {"How many flights left from JFK", "flights"},
      {"what is the number of claims that were approved", "claims"},
      {"count of employees in Finance", "employees"},
      {"how many sea ports are in the list", "sea ports"},
      {"how many Gold medals did Kenya win", "gold medals"},
      {"how many of the players are from Spain", "players"},
      {"how many more days of rain in Seattle than in New York", "days"},
      {"how many people live in Oslo", "people"},
      {"in 2012 how many days had fog", "days"},
      {"which origin has the most flights?", "flights"},
      {"which team had the fewest home wins", "home wins"},
      {"what was the most common weather in new york?", std::nullopt},
      // No plain plural noun there: no name from the question.
      {"how many were from Spain", std::nullopt},
      {"how many in total", std::nullopt},
      {"how many total matches were in june", "matches"},
      {"how many times did she place first", "times"},
      {"how many gold did Kenya win", std::nullopt},
      {"how many 5-star hotels", std::nullopt},
      {"how many status", std::nullopt},
      {"total sales by region", std::nullopt},
      // Different values are another figure, named for their column.
      {"how many different suppliers", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CountedNoun(c.question), c.want) << c.question;
}

// A name is given when the sole measure is a count over "*" with neither a name nor a measure_id;
// "how many days did it snow" then yields "Number of days". Each later case breaks one of these
// conditions and must keep the name it came with.
TEST(CountedNoun, NamesOnlyAnUnnamedCountOfRows) {
  const Measure rows{.column = "*", .agg = "count"};
  const struct {
    std::vector<Measure> measures;
    std::string want;  // the first measure's name afterwards
  } cases[] = {
      {{rows}, "Number of days"},
      {{Measure{.name = "Orders", .column = "*", .agg = "count"}}, "Orders"},
      {{Measure{.column = "day", .agg = "count_distinct"}}, ""},
      {{Measure{.column = "amount", .agg = "sum"}}, ""},
      {{Measure{.column = "*", .agg = "count", .measure_id = 7}}, ""},
      {{rows, Measure{.column = "amount", .agg = "sum"}}, ""},  // two figures: which is unsaid
  };
  // NameCountedRows changes the choices in place, so each case fills a fresh Choices from its own
  // measures.
  for (const auto& c : cases) {
    Choices choices;
    choices.measures = c.measures;
    NameCountedRows("how many days did it snow", choices);
    EXPECT_EQ(choices.measures.front().name, c.want) << c.measures.front().agg;
  }
}

}  // namespace
}  // namespace ks::answer
