/*
 * Checks the exact texts that BuildScreen makes of two hand-built analyses: a column in three
 * currencies and a table with one column per month. ThreeCurrencies and Months supply the
 * Analysis, the tests pass typed values as preview parameters, and Lines flattens the resulting
 * samples into strings that can be compared whole. A change of wording, rounding or row choice in
 * the screens therefore shows up here as a failed comparison. The tests share no state, since each
 * builds its own analysis.
 */
#include <gtest/gtest.h>

#include "analyses.h"
#include "imports/screens.h"

namespace ks::imports {
namespace {

using testing::MakeIssue;
using testing::Opt;
using testing::WithColumn;

// Amounts in rupees (unmarked and marked), US dollars and euros.
Analysis ThreeCurrencies() {
  // These figures are set by hand beside the cells and the screen is expected to repeat them. The
  // dollar total is 10 although the dollar cells add up to more, so the converted total checked
  // below can only come from `total`.
  auto stat = std::make_shared<CurrencyStat>();
  stat->column = "Amount";
  stat->codes = {"INR", "USD", "EUR"};
  stat->major = "INR";
  stat->rows = {{"INR", 4}, {"USD", 4}, {"EUR", 1}};
  stat->example = {{"INR", "Rs. 500"}, {"USD", "$1200"}, {"EUR", "€7"}};
  stat->total = {{"INR", 1000}, {"USD", 10}, {"EUR", 5}};
  stat->unmarked = 1;
  // One entry per cell, as an index into `codes`: 0 for "100", 1 for "$1200", 2 for "€7" and -1
  // for "x", which has no currency. It must keep the length and order of the cells passed to
  // WithColumn below.
  stat->of = {0, 1, 0, 1, 2, 1, 0, 1, 0, -1};
  Issue issue = MakeIssue("Amount.mixed_currency", "mixed_currency", "needs",
                          {Opt("set_aside"), Opt("add_column"), Opt("convert")}, "add_column");
  issue.column = "Amount";
  // The rows outside the major currency: 4 in dollars and 1 in euros.
  issue.rows = 5;
  issue.currency = stat;
  return WithColumn("Amount",
                    {"100", "$1200", "Rs. 500", "$0.1", "€7", "$3", "INR 200", "$4", "200", "x"},
                    {issue});
}

// Writes each sample as "now => become / why". An action without a sample list gives an empty
// vector, so index the result only where a list is sure to be there.
std::vector<std::string> Lines(const std::optional<std::vector<Sample>>& samples) {
  std::vector<std::string> out;
  // value_or returns a temporary vector, which the range-for keeps alive for the whole loop.
  for (const Sample& sample : samples.value_or(std::vector<Sample>{})) {
    out.push_back(sample.now + " => " + sample.become + " / " + sample.why);
  }
  return out;
}

TEST(CurrencyScreen, BarsTotalsAndSamplesOfThreeCurrencies) {
  const Analysis analysis = ThreeCurrencies();
  // The samples quote the rate as typed, "83.20", and give the product two decimals: 1200 × 83.20
  // = 99840.00 and 0.1 × 83.20 = 8.32.
  Screen screen = BuildScreen(analysis, Item{}, "Amount.mixed_currency", {{"rate", "83.20"}});
  EXPECT_EQ(screen.evidence.headline, "3 currencies are mixed in one column.");
  EXPECT_EQ(screen.evidence.question, "What should I do with the 5 US dollar rows?");
  ASSERT_EQ(screen.evidence.bars.size(), 3u);
  EXPECT_EQ(screen.evidence.bars[0].note,
            "1 value has no sign and is read as rupees. Includes “Rs.” and “INR”, read as "
            "rupees. Example: Rs. 500");
  EXPECT_EQ(screen.evidence.bars[1].note, "Example: $1200");
  EXPECT_EQ(screen.evidence.bars[1].tone, "warn");
  EXPECT_EQ(screen.evidence.bars[1].symbol, "$");
  ASSERT_EQ(screen.chat_shows.size(), 3u);
  EXPECT_EQ(screen.chat_shows[0].label, "₹ rupee rows");
  // Two rupee rows and three dollar rows, in file order; the euro row is left out.
  EXPECT_EQ(Lines(screen.samples["convert"]),
            (std::vector<std::string>{"100 => 100 / Already in rupees",
                                      "$1200 => 99840.00 / 1200 × 83.20",
                                      "Rs. 500 => 500 / Already in rupees",
                                      "$0.1 => 8.32 / 0.1 × 83.20", "$3 => 249.60 / 3 × 83.20"}));
  // Index 1 is the $1200 row under this action and the next one too.
  EXPECT_EQ(Lines(screen.samples["add_column"])[1],
            "$1200 => 1200 · USD / Amount kept, currency added");
  EXPECT_EQ(Lines(screen.samples["set_aside"])[1], "$1200 => Set aside / In USD");
  ASSERT_EQ(screen.checks["convert"].size(), 2u);
  // 1000 + 83.2 × (10 + 5)
  EXPECT_EQ(screen.checks["convert"][1].text, "Total after converting: ₹2,248.");
  EXPECT_EQ(screen.checks["set_aside"][1].text, "5 rows are left out until you add them back.");
}

TEST(CurrencyScreen, OnlyAUsableRateConverts) {
  const Analysis analysis = ThreeCurrencies();
  struct Case {
    std::optional<std::string> rate;
    std::string become;
  };
  // Commas and outer blanks are accepted, so "1,000" turns $1200 into 1200000.00. The top of the
  // range is 10,000,000 itself; one more is refused, as are zero, negatives and words.
  const std::vector<Case> cases = {
      {"1,000", "1200000.00"},
      {" 2 ", "2400.00"},
      {"10,000,000", "12000000000.00"},
      {"0", "—"},
      {"-5", "—"},
      {"abc", "—"},
      {"10,000,001", "—"},
      {std::nullopt, "—"},
  };
  for (const Case& c : cases) {
    PreviewParams preview;
    if (c.rate) preview["rate"] = *c.rate;
    Screen screen = BuildScreen(analysis, Item{}, "Amount.mixed_currency", preview);
    EXPECT_EQ((*screen.samples["convert"])[1].become, c.become) << c.rate.value_or("(none)");
    // An unusable rate is no error on a preview: the sample stays with a dash, and the total check
    // is left out, so one failing check remains.
    if (c.become == "—") {
      EXPECT_EQ((*screen.samples["convert"])[1].why, "Type a rate to see it");
      EXPECT_EQ(screen.checks["convert"].size(), 1u);
      EXPECT_FALSE(screen.checks["convert"][0].ok);
    }
  }
}

TEST(CurrencyScreen, WithoutFiguresItIsTheGenericScreen) {
  Analysis analysis = ThreeCurrencies();
  // The kind is still mixed_currency, so it is the null pointer alone that sends the screen to the
  // generic question.
  analysis.issues[0].currency = nullptr;
  Screen screen = BuildScreen(analysis, Item{}, "Amount.mixed_currency", {});
  EXPECT_EQ(screen.evidence.question, "What should I do?");
  EXPECT_TRUE(screen.chat_shows.empty());
}

Analysis Months(int rows) {
  const std::vector<std::string> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  Analysis analysis;
  std::vector<std::string> cols = {"Region"};
  cols.insert(cols.end(), months.begin(), months.end());
  analysis.parsed.rows = files::core::Rows(cols);
  for (int row = 0; row < rows; row++) {
    analysis.parsed.rows.AddRow(
        {"North", "120", "130", "140", "1", "1", "1", "1", "1", "1", "1", "1", "1"});
  }
  // The 7 is deliberately not a column name: the kept-columns bar must show "Region" alone and
  // count 1.
  analysis.reshape = {{"period_columns", months}, {"id_columns", {"Region", 7}}};
  analysis.issues = {
      MakeIssue("periods", "periods_in_columns", "needs", {Opt("apply"), Opt("keep")}, "apply")};
  // WithColumn is not used here, so the id index has to be filled by hand for BuildScreen to find
  // the issue.
  analysis.by_id["periods"] = 0;
  return analysis;
}

TEST(ReshapeScreen, ShowsTheFirstRowUnderTheNamesTyped) {
  const Analysis analysis = Months(250);
  // A blank name falls back to "period", while "Sales" is used as typed.
  Screen screen =
      BuildScreen(analysis, Item{}, "periods", {{"period_name", "  "}, {"value_name", "Sales"}});
  EXPECT_EQ(screen.evidence.headline, "12 time periods are columns.");
  EXPECT_EQ(screen.evidence.bars[0].note, "Jan, Feb, Mar, Apr…");
  EXPECT_EQ(screen.evidence.bars[1].note, "Region");
  EXPECT_EQ(screen.evidence.bars[1].rows, 1);
  EXPECT_EQ(Lines(screen.samples["apply"]),
            (std::vector<std::string>{
                "North · Jan = 120 => North · period JAN · Sales 120 / Row 1 of 12 per line",
                "North · Feb = 130 => North · period FEB · Sales 130 / Row 2 of 12 per line",
                "North · Mar = 140 => North · period MAR · Sales 140 / Row 3 of 12 per line"}));
  EXPECT_EQ(Lines(screen.samples["keep"])[0],
            "North · Jan = 120 => unchanged / One column per period");
  // Each row becomes one row per month: 250 × 12 = 3,000.
  EXPECT_EQ(screen.checks["apply"][0].text, "250 rows become 3,000 rows; no number changes.");
  EXPECT_EQ(screen.sample_title, "How the first row will look");
}

TEST(ReshapeScreen, NoKeptColumnsGiveNoSamplesButBothChecks) {
  Analysis analysis = Months(2);
  // With no kept column there is nothing to label a sample row with, so samples vanish while the
  // checks stay. The total column adds a third bar.
  analysis.reshape["id_columns"] = Json::array();
  analysis.reshape["total_column"] = "Total";
  Screen screen = BuildScreen(analysis, Item{}, "periods", {});
  EXPECT_TRUE(screen.samples.empty());
  EXPECT_EQ(screen.checks.size(), 2u);
  ASSERT_EQ(screen.evidence.bars.size(), 3u);
  EXPECT_EQ(screen.evidence.bars[2].label, "Total column, left out");
}

}  // namespace
}  // namespace ks::imports
