// Two named values set against each other by one cell of each, over a column whose sampled
// cells cannot show that each value stands on one row ("the difference in gold between the
// second and third rank" over ranks with ties): read, but kept aside with the column named for
// the source to bear out that each value picks one row. A figure the same however many rows a value
// picks (a count, a total that builds up) asks nothing of the source.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

// Ranks with a tie at 8, nations each on one row, and a tally of gold medals.
constexpr std::string_view kTiedMedals = R"({"ref": "medals", "rows": 10, "columns": [
    {"name": "rank", "kind": "number", "distinct": 9, "filled": 10, "min": 1, "max": 9},
    {"name": "nation", "kind": "text", "distinct": 10, "filled": 10, "samples": ["Russia",
     "Bulgaria", "Belarus", "Ukraine", "Kazakhstan", "Latvia", "Uzbekistan", "Lithuania",
     "Venezuela", "Mongolia"]},
    {"name": "gold", "kind": "number"},
    {"name": "total", "kind": "number"}]})";

// Runners with their times in seconds; a nationality may stand on several rows.
constexpr std::string_view kRunnerTimes = R"({"ref": "race", "rows": 8, "columns": [
    {"name": "athlete", "kind": "text", "distinct": 8, "filled": 8, "samples": ["Ana Bell",
     "Anna Zagorska", "Irina Vash", "Laura Gerber", "Chris Santos", "Tamara Volkova",
     "Tanya Yegorova", "Sandra Teix"]},
    {"name": "nationality", "kind": "text", "distinct": 7, "filled": 8, "samples": ["Romania",
     "Poland", "Russia", "Switzerland", "Brazil", "Ukraine", "Portugal"]},
    {"name": "time", "kind": "number", "min": 120.06, "max": 123.01}]})";

Parsed ReadOneRowEach(std::string_view tables, std::string_view question) {
  return testing::ParseOnJune15(testing::FileVocab(tables, 3), question);
}

TEST(OneRowEach, CellsOfValuesNotKnownToStandAloneAreAskedOfTheSource) {
  struct Case {
    std::string_view tables;
    std::string_view question;
    std::string output;
    std::string filter;
    std::string one_row_each;  // empty: the sampled cells are sure enough
  };
  const Case cases[] = {
      {kTiedMedals, "what is the difference in gold between the second and third rank?",
       "difference", "rank in 2|3", "rank"},
      {kTiedMedals, "how many more gold did the 2nd rank have than the 3rd rank?", "difference",
       "rank in 2|3", "rank"},
      // Nations each hold one row of their own: nothing to bear out.
      {kTiedMedals, "which nation had a higher total, Russia or Bulgaria?", "ranking",
       "nation in Russia|Bulgaria", ""},
      {kRunnerTimes, "which nationality had the faster time, Poland or Ukraine?", "ranking",
       "nationality in Poland|Ukraine", "nationality"},
      {kRunnerTimes, "which athlete had a faster time, Anna Zagorska or Tamara Volkova?", "ranking",
       "athlete in Anna Zagorska|Tamara Volkova", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadOneRowEach(c.tables, c.question);
    EXPECT_EQ(parsed.one_row_each, c.one_row_each);
    // A reading the source must bear out is kept aside, never answered as it stands.
    EXPECT_EQ(parsed.complete, c.one_row_each.empty()) << parsed.Json().dump();
    EXPECT_EQ(parsed.choices_if_one_row_each.has_value(), !c.one_row_each.empty());
    const Choices& read = parsed.choices_if_one_row_each.value_or(parsed.choices);
    EXPECT_EQ(read.output, c.output);
    EXPECT_EQ(testing::FilterTexts(read), std::vector<std::string>{c.filter});
  }
}

TEST(OneRowEach, FiguresOfManyRowsAskNothingOfTheSource) {
  // Rows counted are each value's own however many it picks.
  const Parsed counted =
      ReadOneRowEach(kRunnerTimes, "which nationality had more athletes, Russia or Poland?");
  EXPECT_TRUE(counted.complete);
  EXPECT_TRUE(counted.one_row_each.empty());
}

}  // namespace
}  // namespace ks::answer
