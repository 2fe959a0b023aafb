// Two named things set against each other by a comparative: "did A or B have the higher average
// price", "which have the wider rear width on average, male or female crabs", "are A or B
// diamonds more expensive on average"; and the gap a comparative asks for, "how much heavier is
// the average heart of a male cat than of a female cat".
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Prices of three shares over many days each.
Vocab ComparedShares() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 61, "tables": [
      {"ref": "shares", "rows": 300, "columns": [
        {"name": "symbol", "kind": "text", "distinct": 3, "samples": ["MSFT", "IBM", "AAPL"]},
        {"name": "day", "kind": "date"},
        {"name": "price", "kind": "number", "samples": ["39.8", "101.2", "25.1"]}]}]})"));
}

// Crabs of two sexes, with two widths, a length and a weight.
Vocab ComparedShellfish() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 62, "tables": [
      {"ref": "crabs", "rows": 200, "columns": [
        {"name": "sex", "kind": "text", "distinct": 2, "samples": ["Male", "Female"]},
        {"name": "colour", "kind": "text", "distinct": 2, "samples": ["Blue", "Orange"]},
        {"name": "rear_width", "kind": "number", "samples": ["6.7", "7.7", "12"]},
        {"name": "shell_width", "kind": "number", "samples": ["19", "20.8", "41"]},
        {"name": "shell_length", "kind": "number", "samples": ["16.1", "18.1", "40"]},
        {"name": "body_mass", "kind": "number", "samples": ["300", "250", "400"]}]}]})"));
}

// Stones of a few cuts, each on many rows, with a price.
Vocab ComparedStones() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 63, "tables": [
      {"ref": "stones", "rows": 5000, "columns": [
        {"name": "carat", "kind": "number", "samples": ["0.23", "0.21", "1.5"]},
        {"name": "cut", "kind": "text", "distinct": 5,
         "samples": ["Ideal", "Premium", "Very Good", "Good", "Fair"]},
        {"name": "price", "kind": "number", "samples": ["326", "334", "18000"]}]}]})"));
}

// Wrestlers, one row each, with a weight and a height.
Vocab ComparedWrestlers() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 64, "tables": [
      {"ref": "wrestlers", "rows": 4, "columns": [
        {"name": "wrestler", "kind": "text", "role": "label",
         "samples": ["Ana Pop", "Bea Ionescu", "Cora Dinu", "Dana Radu"]},
        {"name": "weight_kg", "kind": "number", "samples": ["142", "98", "120", "101"]},
        {"name": "height_cm", "kind": "number", "samples": ["170", "180", "165", "190"]}]}]})"));
}

// Fixtures are read on one fixed calendar.
Parsed ReadCompared(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(ComparedFigures, RanksTheTwoByTheFigureTheComparativeMeasures) {
  testing::ExpectReadings(ComparedShares(),
                          {
                              {"did MSFT or IBM have the higher average price?",
                               "shares",
                               {"avg(price)"},
                               {"symbol"},
                               {"symbol in MSFT|IBM"},
                               true,
                               "1"},
                              // A company said by its name stands for its ticker among the options.
                              {"did microsoft or ibm have the higher average price?",
                               "shares",
                               {"avg(price)"},
                               {"symbol"},
                               {"symbol in IBM|MSFT"},
                               true,
                               "1"},
                          });
  testing::ExpectReadings(
      ComparedShellfish(),
      {
          {"which have the wider rear width on average, male or female crabs?",
           "crabs",
           {"avg(rear_width)"},
           {"sex"},
           {"sex in Male|Female"},
           true,
           "1"},
          // Grouped by the options' own column, "on average" still averages each option's rows.
          {"which sex has the narrower rear width on average, male or female?",
           "crabs",
           {"avg(rear_width)"},
           {"sex"},
           {"sex in Male|Female"},
           true,
           "1 asc"},
          {"are male or female crabs heavier on average?",
           "crabs",
           {"avg(body_mass)"},
           {"sex"},
           {"sex in Male|Female"},
           true,
           "1"},
          {"are blue male or female crabs heavier on average?",
           "crabs",
           {"avg(body_mass)"},
           {"sex"},
           {"colour = Blue", "sex in Male|Female"},
           true,
           "1"},
      });
  testing::ExpectReadings(
      ComparedStones(),
      {
          // The rows' noun after the options names what they are, not a count of them.
          {"are premium or very good stones more expensive on average?",
           "stones",
           {"avg(price)"},
           {"cut"},
           {"cut in Premium|Very Good"},
           true,
           "1"},
          {"which are cheaper on average, ideal or fair stones?",
           "stones",
           {"avg(price)"},
           {"cut"},
           {"cut in Ideal|Fair"},
           true,
           "1 asc"},
      });
  // One row each: the figure is that row's cell.
  testing::ExpectReadings(ComparedWrestlers(), {
                                                   {"who is heavier, Ana Pop or Dana Radu?",
                                                    "wrestlers",
                                                    {"sum(weight_kg)"},
                                                    {"wrestler"},
                                                    {"wrestler in Ana Pop|Dana Radu"},
                                                    true,
                                                    "1"},
                                               });
  EXPECT_EQ(
      ReadCompared(ComparedStones(), "are premium or very good stones more expensive on average?")
          .choices.output,
      "ranking");
}

TEST(ComparedFigures, GapOfTheFigureTheComparativeMeasures) {
  struct Case {
    const char* question;
    const char* measure;
    const char* filter;
    const char* top;
  };
  const Case shellfish[] = {
      {"how much heavier are male crabs than female crabs on average?", "avg(body_mass)",
       "sex in Male|Female", "1"},
      {"how much wider is the average rear width of male crabs than of female crabs?",
       "avg(rear_width)", "sex in Male|Female", "1"},
  };
  const Case stones[] = {
      {"how much more expensive are premium stones than fair stones on average?", "avg(price)",
       "cut in Premium|Fair", "1"},
      {"how much cheaper are fair stones than premium stones on average?", "avg(price)",
       "cut in Fair|Premium", "1 asc"},
  };
  const auto expect = [](const Vocab& vocab, const Case& c) {
    const Parsed parsed = ReadCompared(vocab, c.question);
    EXPECT_TRUE(parsed.complete) << c.question << " " << parsed.Json().dump();
    EXPECT_EQ(parsed.choices.output, "difference") << c.question;
    EXPECT_EQ(testing::MeasureTexts(parsed.choices), std::vector<std::string>{c.measure})
        << c.question;
    EXPECT_EQ(testing::FilterTexts(parsed.choices), std::vector<std::string>{c.filter})
        << c.question;
    EXPECT_EQ(testing::TopText(parsed.choices), c.top) << c.question;
  };
  for (const Case& c : shellfish) expect(ComparedShellfish(), c);
  for (const Case& c : stones) expect(ComparedStones(), c);
}

TEST(ComparedFigures, DeclinesWhereTheFigureOrItsAggregateIsOpen) {
  const char* const shellfish[] = {
      "are male or female crabs wider on average?",  // two widths
      // Many rows each and no aggregate said: a total of both answers neither.
      "are male or female crabs longer?",
      "which crabs are heavier, male or female?",
  };
  for (const char* question : shellfish) {
    const Parsed parsed = ReadCompared(ComparedShellfish(), question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
  // Asked as a count, the rows are counted, not priced.
  for (const char* question : {"how many premium or fair stones are more expensive than 500?",
                               "were there more expensive premium or fair stones on average?"}) {
    const Parsed counted = ReadCompared(ComparedStones(), question);
    EXPECT_NE(testing::MeasureTexts(counted.choices), std::vector<std::string>{"avg(price)"})
        << question << " " << counted.Json().dump();
  }
  const Parsed bare = ReadCompared(ComparedShares(), "did MSFT or IBM have the higher price?");
  EXPECT_FALSE(bare.complete) << bare.Json().dump();
}

}  // namespace
}  // namespace ks::answer
