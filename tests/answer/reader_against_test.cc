// One figure set against a number said after two options ("is the enrollment at A above or
// below 5000", "are there more or less than 3 schools"): read as that figure with the number
// kept to set it against, only where the figure is certain.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::MeasureTexts;

// Schools, one row each, with a figure that adds up (enrollment) and one that stands alone.
Vocab SchoolsAgainst() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 12,
    "tables": [
      {"ref": "schools", "rows": 4, "columns": [
        {"name": "School", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Alder College", "Birch University", "Cedar Institute", "Dogwood College"]},
        {"name": "City", "kind": "text", "distinct": 4, "filled": 4,
         "samples": ["Denton", "Elm", "Fairview", "Grant"]},
        {"name": "Enrollment", "kind": "number"},
        {"name": "Rating", "kind": "number"},
        {"name": "Price", "kind": "number"}]}]})"));
}

Parsed ReadAgainst(std::string_view question) {
  static const Vocab kSchools = SchoolsAgainst();
  return Parse(kSchools, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(FigureAgainstNumber, ReadsTheFigureAndTheNumber) {
  struct Case {
    const char* question;
    const char* output;
    double against;
    const char* measure;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"is the enrollment at birch university above or below 5000?",
       "above_or_below",
       5000,
       "sum(Enrollment)",
       {"School = Birch University"}},
      {"was the enrollment of cedar institute more or less than 1,000?",
       "more_or_less",
       1000,
       "sum(Enrollment)",
       {"School = Cedar Institute"}},
      {"is the rating of alder college higher or lower than 4?",
       "higher_or_lower",
       4,
       "max(Rating)",
       {"School = Alder College"}},
      {"are there more or less than 3 schools?", "more_or_less", 3, "count(*)", {}},
      {"is the total enrollment above or below 20000?",
       "above_or_below",
       20000,
       "sum(Enrollment)",
       {}},
      {"is the average rating higher or lower than 3?", "higher_or_lower", 3, "avg(Rating)", {}},
      // A level read as its average is, over the one row named, that row's cell.
      {"is the price of dogwood college above or below 300?",
       "above_or_below",
       300,
       "max(Price)",
       {"School = Dogwood College"}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadAgainst(c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, c.output) << c.question;
    EXPECT_EQ(parsed.choices.against, std::optional<double>(c.against)) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure}) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
  }
}

// Left as read: a figure of many rows that does not build up over them, words whose answer
// would not be the question's own ("over or under"), a number with a decimal part, and a
// question that asks which rather than yes or no.
TEST(FigureAgainstNumber, LeavesUncertainFiguresAlone) {
  const char* const questions[] = {
      "is the rating above or below 4?",
      "is the total rating above or below 4?",
      "is the enrollment at birch university over or under 5000?",
      "is the rating of alder college above or below 4.5?",
      "is the price above or below 300?",
      "which school has an enrollment above or below 5000?",
  };
  for (const char* question : questions) {
    const Parsed parsed = ReadAgainst(question);
    EXPECT_FALSE(parsed.choices.against.has_value()) << question << " " << parsed.Json().dump();
  }
}

// Orders of 2022 and 2023: a number written as one of the data's years, with nothing after it,
// may be the other year to set the figure against ("was revenue in 2023 more or less than
// 2022"), so it is no amount; an amount said otherwise still is.
TEST(FigureAgainstNumber, AYearOfTheDataIsNoAmount) {
  const Vocab orders = reader::VocabFromJson(nlohmann::json::parse(R"({
    "source_id": 13,
    "tables": [
      {"ref": "orders", "rows": 400, "columns": [
        {"name": "order_date", "kind": "date", "role": "date", "first_year": 2022,
         "last_year": 2023},
        {"name": "region", "kind": "text", "distinct": 2, "samples": ["East", "West"]},
        {"name": "revenue", "kind": "number", "role": "measure"}]}]})"));
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  struct Case {
    const char* question;
    std::optional<double> against;
  };
  const Case cases[] = {
      {"was revenue in 2023 more or less than 2022?", std::nullopt},
      {"was revenue more or less than 2023?", std::nullopt},
      {"was revenue in 2023 more or less than 20000?", 20000},
      {"was revenue in 2023 more or less than 2,022?", 2022},
      {"was revenue in 2023 more or less than 1990?", 1990},
  };
  for (const Case& c : cases) {
    const Parsed parsed = Parse(orders, c.question, calendar);
    EXPECT_EQ(parsed.choices.against, c.against) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
