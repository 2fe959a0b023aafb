// Codes said by the names people use: a country by its name or adjective over a column of
// three-letter codes, in whichever list the column is written (GER of the games, DEU of ISO), a
// status by its word over one-letter codes its column's name spells, a short code typed in lower
// case after its column, and a very large company by its name over ticker symbols.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

Vocab CodesSaidFile(std::string_view table) { return testing::FileVocab(table, 3); }

Parsed ReadCodesSaid(const Vocab& vocab, std::string_view question) {
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

// Athletes with their nation's code and their medals; `nations` the code column's samples.
std::string AthletesWithCodes(std::string_view nations, std::string_view more = "") {
  return StrCat(R"({"ref": "athletes", "rows": 900, "columns": [
      {"name": "name", "kind": "text", "distinct": 900, "samples": ["Ann Vale", "Joe Lark"]},
      {"name": "nationality", "kind": "text", "distinct": 150, "samples": [)",
                nations, R"(]},)", more, R"(
      {"name": "sport", "kind": "text", "distinct": 20, "samples": ["rowing", "judo"]},
      {"name": "silver", "kind": "number", "samples": ["0", "1"]},
      {"name": "bronze", "kind": "number", "samples": ["0", "2"]}]})");
}

TEST(CodesSaid, ACountryIsReadInTheListItsColumnIsWrittenIn) {
  // Sports codes: GER, NED and SUI are no ISO codes.
  const std::string sport = R"("GER", "FRA", "AUS", "USA", "NED", "SUI", "GBR", "JPN")";
  // ISO codes: DEU, NLD and CHE are no sports codes.
  const std::string iso = R"("DEU", "FRA", "AUS", "USA", "NLD", "CHE", "GBR", "JPN")";
  // Codes both lists share: which one the column is written in is not known.
  const std::string shared = R"("FRA", "AUS", "USA", "GBR", "JPN", "ITA", "ESP", "CAN")";
  struct Case {
    std::string table;
    const char* question;
    std::vector<std::string> filters;  // empty: no code is read
  };
  const Case cases[] = {
      {AthletesWithCodes(sport), "how many silver medals did germany win?", {"nationality = GER"}},
      {AthletesWithCodes(sport),
       "how many silver medals did switzerland win?",
       {"nationality = SUI"}},
      {AthletesWithCodes(sport), "how many silver medals did france win?", {"nationality = FRA"}},
      // A nation's adjective names its athletes.
      {AthletesWithCodes(sport),
       "how many bronze medals did australian athletes win?",
       {"nationality = AUS"}},
      {AthletesWithCodes(sport),
       "how many bronze medals did German athletes win?",
       {"nationality = GER"}},
      {AthletesWithCodes(sport),
       "how many bronze medals did british athletes win?",
       {"nationality = GBR"}},
      {AthletesWithCodes(iso), "how many silver medals did germany win?", {"nationality = DEU"}},
      {AthletesWithCodes(iso),
       "how many bronze medals did dutch athletes win?",
       {"nationality = NLD"}},
      {AthletesWithCodes(shared), "how many silver medals did france win?", {"nationality = FRA"}},
      {AthletesWithCodes(shared), "how many silver medals did germany win?", {}},
      // Both lists side by side.
      {AthletesWithCodes(R"("GER", "DEU", "FRA", "AUS", "USA", "GBR", "JPN", "ITA")"),
       "how many silver medals did switzerland win?",
       {}},
      // An adjective may name a language where a column holds them.
      {AthletesWithCodes(sport, R"({"name": "language", "kind": "text", "distinct": 30,
           "samples": ["German", "English", "Japanese"]},)"),
       "how many bronze medals did french athletes win?",
       {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadCodesSaid(CodesSaidFile(c.table), c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
  }
}

// Candidates whose status column is named `status` and holds `codes`.
std::string CandidatesWithStatus(std::string_view status, std::string_view codes) {
  return StrCat(R"({"ref": "candidates", "rows": 60, "columns": [
      {"name": "candidate", "kind": "text", "distinct": 60, "samples": ["Ann Vale", "Joe Lark"]},
      {"name": ")",
                status, R"(", "kind": "text", )", codes, R"(},
      {"name": "receipts", "kind": "number", "samples": ["3500", "0"]}]})");
}

TEST(CodesSaid, AStatusWordIsTheCodeItsColumnNameSpells) {
  const std::string codes = R"("distinct": 3, "samples": ["I", "C", "O"])";
  const std::string status = "Incumbent_Challenger_Status";
  struct Case {
    std::string table;
    const char* question;
    std::vector<std::string> filters;  // empty: no code is read
  };
  const Case cases[] = {
      {CandidatesWithStatus(status, codes),
       "how many candidates are incumbents?",
       {"Incumbent_Challenger_Status = I"}},
      {CandidatesWithStatus(status, codes),
       "what were the total receipts of challengers?",
       {"Incumbent_Challenger_Status = C"}},
      {CandidatesWithStatus(status, codes),
       "how many incumbent candidates are there?",
       {"Incumbent_Challenger_Status = I"}},
      // Not every code was seen: another may stand for the word as well.
      {CandidatesWithStatus(status, R"("distinct": 4, "samples": ["I", "C", "O"])"),
       "how many candidates are incumbents?",
       {}},
      // One word of the name only: it may begin like its code by chance.
      {CandidatesWithStatus("Incumbent_Flag", R"("distinct": 2, "samples": ["I", "N"])"),
       "how many candidates are incumbents?",
       {}},
      // Two words of the name begin with I: which one the code stands for is not known.
      {CandidatesWithStatus("Incumbent_Independent_Challenger", codes),
       "how many candidates are incumbents?",
       {}},
      // Codes longer than a letter are no initials.
      {CandidatesWithStatus(status, R"("distinct": 3, "samples": ["INC", "CHA", "OPN"])"),
       "how many candidates are incumbents?",
       {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadCodesSaid(CodesSaidFile(c.table), c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
  }
}

// Stones graded by short codes; `color` the colour column's fields after its name.
std::string GradedStones(std::string_view color) {
  return StrCat(R"({"ref": "stones", "rows": 500, "columns": [
      {"name": "carat", "kind": "number", "samples": ["0.23", "1.5"]},
      {"name": "color", "kind": "text", )",
                color, R"(},
      {"name": "clarity", "kind": "text", "distinct": 4, "samples": ["IF", "SI1", "VS2", "I1"]},
      {"name": "state", "kind": "text", "distinct": 3, "samples": ["IN", "OR", "TX"]},
      {"name": "price", "kind": "number", "samples": ["326", "18823"]}]})");
}

TEST(CodesSaid, ALowerCaseCodeAfterItsColumnIsTheCode) {
  const std::string color = R"("distinct": 3, "samples": ["D", "E", "F"])";
  struct Case {
    std::string table;
    const char* question;
    std::vector<std::string> filters;  // empty: no code is read
  };
  const Case cases[] = {
      {GradedStones(color), "how many stones are color d?", {"color = D"}},
      {GradedStones(color),
       "how many stones are color d with clarity if?",
       {"clarity = IF", "color = D"}},
      {GradedStones(color),
       "what is the average price of stones with clarity vs2 sold?",
       {"clarity = VS2"}},
      // A letter right after the column is its code wherever it stands.
      {GradedStones(color), "how many stones of color d were sold?", {"color = D"}},
      {GradedStones(color), "how many stones have a state in texas?", {"state = TX"}},
      // Not every colour was seen, but "E" was.
      {GradedStones(R"("distinct": 5, "samples": ["D", "E", "F"])"),
       "how many stones are color e?",
       {"color = E"}},
      // Nor one that was not seen.
      {GradedStones(R"("distinct": 5, "samples": ["D", "E", "F"])"),
       "how many stones are color g?",
       {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadCodesSaid(CodesSaidFile(c.table), c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
  }
}

// Monthly prices of a few traded companies by ticker; `symbols` the ticker column's fields.
std::string PricesByTicker(std::string_view name, std::string_view symbols) {
  return StrCat(R"({"ref": "stocks", "rows": 500, "columns": [
      {"name": ")",
                name, R"(", "kind": "text", )", symbols, R"(},
      {"name": "date", "kind": "date", "role": "date"},
      {"name": "price", "kind": "number", "samples": ["39.81", "107.2"]}]})");
}

TEST(CodesSaid, AVeryLargeCompanyIsItsTickerOverPricesByTicker) {
  const std::string tickers = R"("distinct": 4, "samples": ["MSFT", "AMZN", "GOOG", "IBM"])";
  struct Case {
    std::string table;
    const char* question;
    std::vector<std::string> filters;  // empty: no ticker is read
  };
  const Case cases[] = {
      {PricesByTicker("symbol", tickers),
       "what was the average price of microsoft?",
       {"symbol = MSFT"}},
      {PricesByTicker("symbol", tickers),
       "what was the highest price of google?",
       {"symbol = GOOG"}},
      // A company whose ticker the column does not hold.
      {PricesByTicker("symbol", tickers), "what was the average price of tesla?", {}},
      // Two listings of one company: which one is meant is not known.
      {PricesByTicker("symbol", R"("distinct": 3, "samples": ["GOOG", "GOOGL", "IBM"])"),
       "what was the highest price of google?",
       {}},
      // A column not named for tickers.
      {PricesByTicker("fund", tickers), "what was the average price of microsoft?", {}},
  };
  for (const Case& c : cases) {
    const Parsed parsed = ReadCodesSaid(CodesSaidFile(c.table), c.question);
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question << " " << parsed.Json().dump();
  }
}

}  // namespace
}  // namespace ks::answer
