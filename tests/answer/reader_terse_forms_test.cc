// Short forms of a question spelled out for a second reading: "no. of", a bare year at the end,
// and "where <column> = <value>"; everything else stays as typed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "answer/terse_forms.h"

namespace ks::answer::internal {
namespace {

struct TerseCase {
  std::string typed;
  std::optional<std::string> spelled;  // nullopt: nothing to spell out
  std::optional<int> bare_year;
};

TEST(TerseForms, SpellsOutOnlyTheShortForms) {
  const std::vector<TerseCase> cases = {
      {"no. of cars with 8 cylinders", "number of cars with 8 cylinders", std::nullopt},
      {"No of goals", "number of goals", std::nullopt},
      {"max temp 2015", "max temp in 2015", 2015},
      {"total pop 1999?", "total pop in 1999?", 1999},
      {"no. of games 2014", "number of games in 2014", 2014},
      {"# of days where weather is snow", "number of days for weather snow", std::nullopt},
      {"#of females", "number of females", std::nullopt},
      {"2015 total precipitation", "total precipitation in 2015", 2015},
      {"2015: how many days had snow?", "how many days had snow in 2015?", 2015},
      {"sum amount where status = paid", "sum amount for status paid", std::nullopt},
      {"max mag where net is ak", "max mag for net ak", std::nullopt},
      {"avg price where product type == Tools", "avg price for product type Tools", std::nullopt},
      // A negation keeps its "no", a bound or a count word keeps its year, a negated or empty
      // condition stays as code, and a question opening with "where" asks for a place.
      {"how many trips had no delay", std::nullopt, std::nullopt},
      {"cars with weight over 2000", std::nullopt, std::nullopt},
      {"films released after 1999", std::nullopt, std::nullopt},
      {"top 2000", std::nullopt, std::nullopt},
      {"what happened in 2015", std::nullopt, std::nullopt},
      {"count rows where status is not paid", std::nullopt, std::nullopt},
      {"count rows where status is null", std::nullopt, std::nullopt},
      {"where is the capital of texas", std::nullopt, std::nullopt},
      {"days of snow", "number of days of snow", std::nullopt},
      {"rainy days 2012", "number of rainy days in 2012", 2012},
      {"last days of march", std::nullopt, std::nullopt},
      {"max temp 3015", std::nullopt, std::nullopt},
      {"who was #1 in 2010", std::nullopt, std::nullopt},
      {"2015", std::nullopt, std::nullopt},
      {"2015 12 sales", std::nullopt, std::nullopt},
      {"how much rain fell in march 2002", std::nullopt, std::nullopt},
      {"total sales q3 2019", std::nullopt, std::nullopt},
      {"avg speed where the direction category is 180 or more", std::nullopt, std::nullopt},
  };
  for (const TerseCase& c : cases) {
    const std::optional<SpelledOut> spelled = SpellOutTerseForms(c.typed);
    ASSERT_EQ(spelled.has_value(), c.spelled.has_value()) << c.typed;
    if (!spelled) continue;
    EXPECT_EQ(spelled->question, *c.spelled) << c.typed;
    EXPECT_EQ(spelled->bare_year, c.bare_year) << c.typed;
  }
}

}  // namespace
}  // namespace ks::answer::internal
