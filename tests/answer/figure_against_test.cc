// One figure set against a number ("is the enrollment above or below 5000"): the choices keep
// the number, the check keeps it to one figure answered either way, and the answer opens with
// the word of the side the figure stands on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "answer/check.h"
#include "answer/choices.h"
#include "answer/shape.h"
#include "answer/shape_fixture.h"

namespace ks::answer {
namespace {

// Every test starts from this one valid shape, a single summed measure under one filter, and
// varies only the output and the number.
Choices AgainstChoices(std::string output, double against) {
  return Choices{.table = "sales",
                 .measures = {{.name = "Quantity", .column = "quantity", .agg = "sum"}},
                 .filters = {{.column = "region", .op = "=", .values = {"North"}}},
                 .against = against,
                 .output = std::move(output)};
}

TEST(FigureAgainstNumber, TheNumberIsKeptInTheChoices) {
  const Choices choices = AgainstChoices("above_or_below", 5000);
  const Choices read = ParseChoices(choices.Json());
  // Asserted first, because reading an empty optional on the next line would be undefined.
  ASSERT_TRUE(read.against.has_value());
  EXPECT_EQ(*read.against, 5000);
  // The number is held as a double but must be written as 5000, without a decimal part.
  EXPECT_NE(choices.Json().find(R"("against":5000)"), std::string::npos) << choices.Json();
  // Choices without the number read back without it.
  const Choices plain{.table = "sales", .output = "number"};
  EXPECT_FALSE(ParseChoices(plain.Json()).against.has_value());
}

TEST(FigureAgainstNumber, CheckKeepsItToOneFigureAnsweredEitherWay) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  struct Case {
    const char* name;
    Choices choices;
    bool passes;
  };
  // Each refused case breaks one rule only. This one would give a figure per region, and the next
  // has two measures, so it would be unclear which figure to set against the number.
  Choices grouped = AgainstChoices("more_or_less", 10);
  grouped.groupings = {{.column = "region"}};
  Choices two_figures = AgainstChoices("more_or_less", 10);
  two_figures.measures.push_back({.name = "Amount", .column = "amount", .agg = "sum"});
  const Case cases[] = {
      {"one figure answered either way", AgainstChoices("above_or_below", 10), true},
      {"a plain number", AgainstChoices("number", 10), false},
      {"a yes or no", AgainstChoices("yes_no", 10), false},
      {"grouped", grouped, false},
      {"two figures", two_figures, false},
  };
  for (const Case& c : cases) {
    Choices choices = c.choices;
    // Check returns a problem or nothing, so an empty result counts as a pass.
    EXPECT_EQ(!Check(vocab, choices, calendar).has_value(), c.passes) << c.name;
  }
}

TEST(FigureAgainstNumber, AnswersWithTheSideTheFigureStandsOn) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  Query query;
  query.shape = "difference";
  query.measures = {"m0"};
  struct Case {
    const char* output;
    int quantity;
    const char* headline;
  };
  // The output picks the pair of words and the comparison picks the one to use: 29 against 30
  // under higher_or_lower gives "Lower". An equal figure stands on neither side, so 30 against 30
  // must not fall to one of them.
  const Case cases[] = {
      {"above_or_below", 40, "Above: Quantity was 40, set against 30."},
      {"above_or_below", 20, "Below: Quantity was 20, set against 30."},
      {"more_or_less", 31, "More: Quantity was 31, set against 30."},
      {"higher_or_lower", 29, "Lower: Quantity was 29, set against 30."},
      {"more_or_less", 30, "Neither: Quantity was 30, set against 30."},
  };
  for (const Case& c : cases) {
    const Choices choices = AgainstChoices(c.output, 30);
    // The rows are passed in by hand as one row with one figure, the form a single ungrouped
    // measure gives, so no database is needed.
    const Shaped shaped = ShapeWithRest(choices, query, {{c.quantity}}, {}, vocab, calendar);
    EXPECT_EQ(shaped.status, "ok") << c.headline;
    EXPECT_EQ(shaped.headline, c.headline);
  }
  // No row kept, or no figure in it, gives no side.
  const Choices choices = AgainstChoices("above_or_below", 30);
  // A null must not be read as 0, which would come out as "Below" the 30, and an empty result must
  // not be read past its end. Both have to end in a status other than ok.
  for (const std::vector<plugin::Row>& odd :
       {std::vector<plugin::Row>{}, std::vector<plugin::Row>{{nullptr}}}) {
    const Shaped shaped = ShapeWithRest(choices, query, odd, {}, vocab, calendar);
    EXPECT_NE(shaped.status, "ok") << shaped.headline;
  }
}

}  // namespace
}  // namespace ks::answer
