// One figure asked in everyday words: a day's high or low of a pair of extreme columns, a feast
// day named for its date, a name written surname first and said given name first, the only
// figure of a table asked for as an amount or a level, and the people a count figure counts.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/period_phrases.h"
#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;
using testing::PeriodText;

Vocab OneValueWordsVocab(std::string_view tables) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 9, "tables": [)") + std::string(tables) + "]}"));
}

Parsed ReadOneValueWords(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)});
}

// A day's weather: the day's highest and lowest temperature in a pair of columns.
constexpr std::string_view kDays = R"({"ref": "days", "columns": [
    {"name": "date", "kind": "date", "role": "date"},
    {"name": "precipitation", "kind": "number"},
    {"name": "temp_max", "kind": "number"},
    {"name": "temp_min", "kind": "number"},
    {"name": "weather", "kind": "text", "samples": ["rain", "sun", "fog"]}]})";

TEST(DailyHighAndLow, NamesTheColumnOfThePairThatHoldsIt) {
  const Vocab days = OneValueWordsVocab(kDays);
  ExpectReadings(
      days, {
                {"what was the high temperature on july 4, 2015?",
                 "days",
                 {"max(temp_max)"},
                 {},
                 {},
                 true},
                {"what was the low temp on 4 july 2015?", "days", {"min(temp_min)"}, {}, {}, true},
                // An aggregation said before the high is taken as said.
                {"what was the average high temperature in july 2015?",
                 "days",
                 {"avg(temp_max)"},
                 {},
                 {},
                 true},
                {"how many days had a low temperature below 0?",
                 "days",
                 {"count(*)"},
                 {},
                 {"temp_min < 0"},
                 true},
            });
}

TEST(DailyHighAndLow, NeedsBothHalvesOfThePair) {
  // A lone maximum is no day's high, and "high" before another figure names a kind of it.
  const Vocab lone = OneValueWordsVocab(R"({"ref": "runs", "columns": [
      {"name": "date", "kind": "date", "role": "date"},
      {"name": "speed_max", "kind": "number"},
      {"name": "distance", "kind": "number"}]})");
  EXPECT_FALSE(ReadOneValueWords(lone, "what was the high speed on july 4, 2015?").complete);
  const Vocab households = OneValueWordsVocab(R"({"ref": "towns", "columns": [
      {"name": "year", "kind": "number"},
      {"name": "income_max", "kind": "number"},
      {"name": "income_min", "kind": "number"},
      {"name": "low_income_households", "kind": "number"}]})");
  const Parsed parsed = ReadOneValueWords(households, "how many low income households in total?");
  EXPECT_EQ(testing::MeasureTexts(parsed.choices),
            std::vector<std::string>{"sum(low_income_households)"})
      << parsed.Json().dump();
}

TEST(FeastDays, AreTheDayOfTheYearSaid) {
  const Calendar calendar{.fy_start = 1, .today = absl::CivilDay(2025, 6, 15)};
  struct Case {
    const char* text;
    const char* period;  // "" for no day read
  };
  const Case cases[] = {
      {"the low on christmas day 2013", "2013-12-25..2013-12-26"},
      {"rain on christmas eve, 2020", "2020-12-24..2020-12-25"},
      {"sales on new year's day 2014", "2014-01-01..2014-01-02"},
      {"sales on new years eve 1999", "1999-12-31..2000-01-01"},
      {"orders on valentine's day of 2019", "2019-02-14..2019-02-15"},
      {"visits on halloween 2021", "2021-10-31..2021-11-01"},
      {"the fourth of july 2015", "2015-07-04..2015-07-05"},
      {"boxing day 2018", "2018-12-26..2018-12-27"},
      // "christmas" alone may be the season; a feast that moves has no date of its own.
      {"sales over christmas 2013", ""},
      {"easter sunday 2015", ""},
  };
  for (const Case& c : cases) {
    std::string read;
    for (const Found& found : FindPeriods(calendar, c.text)) {
      if (found.period && found.period->kind == "day") read = PeriodText(found.period);
    }
    EXPECT_EQ(read, c.period) << c.text;
  }
}

// Candidates' finances, the names written surname first.
constexpr std::string_view kCandidates = R"({"ref": "candidates", "columns": [
    {"name": "Candidate_Name", "kind": "text",
     "samples": ["BARR, BOB", "LEE, ANN J.", "SMITH, JESSE TREMAIN", "VALE, IDA"]},
    {"name": "Home_Place", "kind": "text", "samples": ["Springfield, Ohio", "Dover, Kent"]},
    {"name": "Total_Receipts", "kind": "number"},
    {"name": "Total_Disbursements", "kind": "number"}]})";

TEST(NamesWrittenSurnameFirst, AreSaidGivenNameFirst) {
  const Vocab candidates = OneValueWordsVocab(kCandidates);
  ExpectReadings(candidates, {
                                 {"how much did bob barr spend?",
                                  "candidates",
                                  {"sum(Total_Disbursements)"},
                                  {},
                                  {"Candidate_Name = BARR, BOB"},
                                  true},
                                 // An initial after the given name may be left out.
                                 {"what were the total receipts of ann lee?",
                                  "candidates",
                                  {"sum(Total_Receipts)"},
                                  {},
                                  {"Candidate_Name = LEE, ANN J."},
                                  true},
                                 {"what were the total receipts of ann j. lee?",
                                  "candidates",
                                  {"sum(Total_Receipts)"},
                                  {},
                                  {"Candidate_Name = LEE, ANN J."},
                                  true},
                             });
  // A middle name is part of the name; a place and its region are no name turned round.
  EXPECT_FALSE(
      ReadOneValueWords(candidates, "what were the total receipts of jesse smith?").complete);
  EXPECT_FALSE(
      ReadOneValueWords(candidates, "what were the total receipts of ohio springfield?").complete);
}

// Power generated by source and year, one figure only.
constexpr std::string_view kPower = R"({"ref": "electricity", "columns": [
    {"name": "year", "kind": "date", "role": "date"},
    {"name": "source", "kind": "text", "samples": ["Fossil Fuels", "Nuclear Energy", "Renewables"]},
    {"name": "net_generation", "kind": "number"}]})";

// An index by month, its one figure a level.
constexpr std::string_view kIndex = R"({"ref": "stock_index", "columns": [
    {"name": "date", "kind": "date", "role": "date"},
    {"name": "price", "kind": "number"}]})";

TEST(OnlyFigureAsked, IsTheFigureOfAnAmountOrALevel) {
  // The noun of the amount is what the whole file is about, which names no figure.
  const Vocab power = OneValueWordsVocab(kPower);
  const Parsed amount = ReadOneValueWords(power, "how much electricity came from renewables?");
  EXPECT_EQ(testing::MeasureTexts(amount.choices), std::vector<std::string>{"sum(net_generation)"})
      << amount.Json().dump();
  EXPECT_TRUE(amount.complete) << amount.Json().dump();
  const Vocab index = OneValueWordsVocab(kIndex);
  const Parsed level = ReadOneValueWords(index, "what level was the index at in october 2008?");
  EXPECT_EQ(testing::MeasureTexts(level.choices), std::vector<std::string>{"avg(price)"})
      << level.Json().dump();
  EXPECT_EQ(PeriodText(level.choices.period), "2008-10-01..2008-11-01");
  EXPECT_TRUE(level.complete) << level.Json().dump();
}

TEST(OnlyFigureAsked, DeclinesWhereTheTableHoldsTwoFigures) {
  const Vocab two = OneValueWordsVocab(R"({"ref": "electricity", "columns": [
      {"name": "year", "kind": "date", "role": "date"},
      {"name": "source", "kind": "text", "samples": ["Fossil Fuels", "Renewables"]},
      {"name": "net_generation", "kind": "number"},
      {"name": "capacity", "kind": "number"}]})");
  EXPECT_FALSE(ReadOneValueWords(two, "how much electricity came from renewables?").complete);
  EXPECT_FALSE(ReadOneValueWords(two, "what level was it at in 2010?").complete);
}

// People out of work by industry and month.
constexpr std::string_view kJobless = R"({"ref": "jobless", "columns": [
    {"name": "date", "kind": "date", "role": "date"},
    {"name": "industry", "kind": "text", "samples": ["Construction", "Manufacturing", "Finance"]},
    {"name": "unemployed", "kind": "number"}]})";

TEST(PeopleOfAFigure, AreWhatTheFigureCounts) {
  const Vocab jobless = OneValueWordsVocab(kJobless);
  ExpectReadings(jobless, {
                              {"how many people were unemployed in construction in march 2009?",
                               "jobless",
                               {"sum(unemployed)"},
                               {},
                               {"industry = Construction"},
                               true},
                          });
}

}  // namespace
}  // namespace ks::answer

namespace ks::answer {
namespace {

// Pizzas sold by day, each named with its size last, at one price each.
constexpr std::string_view kPizzaSales = R"({"ref": "pizza_sales", "columns": [
    {"name": "order_date", "kind": "date", "role": "date"},
    {"name": "name", "kind": "text", "samples": ["Hawaiian Pizza Large", "Hawaiian Pizza Small",
      "Pepperoni Pizza Extra Large", "Pepperoni Pizza Medium"]},
    {"name": "price", "kind": "number"},
    {"name": "orders", "kind": "number"},
    {"name": "revenue", "kind": "number"}]})";

TEST(PriceOfOne, IsThePriceOfTheThingNamedWithItsSizeFirst) {
  const Vocab pizzas = OneValueWordsVocab(kPizzaSales);
  testing::ExpectReadings(pizzas, {
                                      {"how much is a large hawaiian pizza?",
                                       "pizza_sales",
                                       {"avg(price)"},
                                       {},
                                       {"name = Hawaiian Pizza Large"},
                                       true},
                                      {"how much does an extra large pepperoni pizza cost?",
                                       "pizza_sales",
                                       {"avg(price)"},
                                       {},
                                       {"name = Pepperoni Pizza Extra Large"},
                                       true},
                                      // The amount of many is no price of one.
                                      {"how much revenue came from large hawaiian pizzas?",
                                       "pizza_sales",
                                       {"sum(revenue)"},
                                       {},
                                       {"name = Hawaiian Pizza Large"},
                                       true},
                                  });
}

}  // namespace
}  // namespace ks::answer
