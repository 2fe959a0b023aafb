// Plain words for rows after a value kept ("the first year with a flood entry"), the things on
// whose rows a figure was recorded ("in how many years were flood losses recorded"), and a
// company named by the tickers of a table of prices ("which company had the highest average
// price").
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Losses from hazards, one row per kind of hazard and year.
Vocab HazardLosses() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 71, "tables": [
      {"ref": "hazard_losses", "rows": 300, "columns": [
        {"name": "hazard", "kind": "text", "distinct": 3,
         "samples": ["Flood", "Volcanic eruption", "Drought"]},
        {"name": "year", "kind": "number", "samples": ["1950", "1951", "2010"]},
        {"name": "losses", "kind": "number", "samples": ["120", "4500", "8"]}]}]})"));
}

// Monthly prices of a few shares, by ticker.
Vocab SharePrices() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 73, "tables": [
      {"ref": "share_prices", "rows": 400, "columns": [
        {"name": "symbol", "kind": "text", "distinct": 3, "samples": ["MSFT", "IBM", "AAPL"]},
        {"name": "day", "kind": "date"},
        {"name": "price", "kind": "number", "samples": ["39.8", "101.2", "25.1"]}]}]})"));
}

// Elements by symbol: their symbols are no tickers.
Vocab ElementPrices() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 74, "tables": [
      {"ref": "element_prices", "rows": 90, "columns": [
        {"name": "symbol", "kind": "text", "distinct": 3, "samples": ["Fe", "Cu", "Na"]},
        {"name": "day", "kind": "date"},
        {"name": "price", "kind": "number", "samples": ["0.1", "8.5", "3"]}]}]})"));
}

Parsed Read(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(RowWordsAfterValue, NameTheRowsTheValueKeeps) {
  testing::ExpectReadings(HazardLosses(),
                          {
                              {"what was the first year with a volcanic eruption entry?",
                               "hazard_losses",
                               {"min(year)"},
                               {},
                               {"hazard = Volcanic eruption"},
                               true},
                              {"what was the latest year with any drought records?",
                               "hazard_losses",
                               {"max(year)"},
                               {},
                               {"hazard = Drought"},
                               true},
                          });
}

TEST(RowWordsAfterValue, LeftWhereTheWordSaysMore) {
  const char* const questions[] = {
      // Years with no flood at all are no rows a condition keeps.
      "what was the first year without a flood entry?",
      // No value of the table is said before the word.
      "what was the first year with a landslide entry?",
  };
  for (const char* question : questions) {
    const Parsed parsed = Read(HazardLosses(), question);
    EXPECT_FALSE(parsed.complete) << question << " " << parsed.Json().dump();
  }
}

TEST(ThingsOfFigureRecorded, CountsTheThingsWhoseRowsHoldTheFigure) {
  testing::ExpectReadings(HazardLosses(), {
                                              {"in how many years were flood losses recorded?",
                                               "hazard_losses",
                                               {"count_distinct(year)"},
                                               {},
                                               {"hazard = Flood", "losses not_null "},
                                               true},
                                          });
}

TEST(ThingsOfFigureRecorded, LeftWhereTheFigureIsBoundOrNothingIsCounted) {
  const Parsed bound =
      Read(HazardLosses(), "in how many years were flood losses above 100 recorded?");
  EXPECT_NE(testing::FilterTexts(bound.choices),
            (std::vector<std::string>{"hazard = Flood", "losses not_null "}))
      << bound.Json().dump();
  // Losses are no things a table of losses counts.
  const Parsed losses = Read(HazardLosses(), "how many losses were flood losses recorded?");
  EXPECT_FALSE(losses.complete) << losses.Json().dump();
}

TEST(CompanyOfTickers, RanksTheTickersOfAPriceTable) {
  testing::ExpectReadings(SharePrices(), {
                                             {"which company had the highest average price?",
                                              "share_prices",
                                              {"avg(price)"},
                                              {"symbol"},
                                              {},
                                              true,
                                              "1"},
                                         });
  const Parsed elements = Read(ElementPrices(), "which company had the highest average price?");
  EXPECT_NE(testing::GroupingTexts(elements.choices), std::vector<std::string>{"symbol"})
      << elements.Json().dump();
}

}  // namespace
}  // namespace ks::answer
