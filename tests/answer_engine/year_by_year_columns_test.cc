// A table kept both by a year column and by a column per year ("budget_year, 1982, 1983 ...",
// each row the forecasts one year's budget made), asked through the whole road of a question with
// no language model: a year that names a column as well as rows leaves unsure which it names, so
// such a question is declined rather than read on the rows alone ("how many rows have a value
// for 1983" is not the one row of 1983).
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kForecastsCsv[] =
    "budget_year,1982,1983,1984\n"
    "1980,0.01,0.05,\n"
    "1981,-0.06,-0.017,0.063\n"
    "1982,-0.215,-0.19,-0.164\n"
    "1983,,-0.2,-0.18\n";

struct YearByYearCase {
  std::string question;
  std::string answer;  // the first cell of the card; empty where the question is declined
};

class YearByYearColumnsTest : public testing::LoadedFilesTest {
 protected:
  YearByYearColumnsTest() : user_(AddUser("ann", "user")) {}

  // Asks `c` over `csv` and checks the first cell of its card, or that it is declined.
  void ExpectAnswer(const char* csv, const YearByYearCase& c) {
    SCOPED_TRACE(c.question);
    Card card;
    try {
      card = AskOverCsv(user_, csv, c.question);
    } catch (const Error& declined) {
      EXPECT_TRUE(c.answer.empty()) << declined.detail();
      return;
    }
    if (c.answer.empty()) {
      EXPECT_NE(card.status, "ok") << card.headline;
      return;
    }
    ASSERT_EQ(card.status, "ok") << card.headline << " / " << card.supporting;
    ASSERT_FALSE(card.rows.empty()) << card.headline;
    const auto& cell = card.rows[0][0];
    EXPECT_EQ(cell.is_string() ? cell.get<std::string>() : cell.dump(), c.answer) << card.headline;
  }

  store::User user_;
};

TEST_F(YearByYearColumnsTest, DeclinesAYearThatNamesAColumnAndRows) {
  const YearByYearCase cases[] = {
      // Four rows hold a figure for 1983; the one row of 1983 is not the answer.
      {"how many rows have a value for 1983?", ""},
      {"how many budgets were made in 1982?", ""},
      // No column is kept for 1980: the year names the rows alone.
      {"how many budgets were made in 1980?", "1"},
  };
  for (const YearByYearCase& c : cases) {
    ExpectAnswer(kForecastsCsv, c);
  }
}

// A figure kept in a column per year ("Sales 2019", "Sales 2020") is named by its word with a
// year; its word alone is not the first year's column, even where that column is the table's
// main figure.
constexpr char kSalesByYearCsv[] =
    "Region,Sales 2019,Sales 2020\n"
    "North,100,120\n"
    "South,200,210\n"
    "East,150,170\n";

TEST_F(YearByYearColumnsTest, DeclinesAFigureSaidWithoutItsYear) {
  const YearByYearCase cases[] = {
      {"what is the total sales?", ""},
      {"which region had the most sales?", ""},
      {"what were the sales in 2020?", "500"},
      {"which region had the highest sales in 2019?", "South"},
  };
  for (const YearByYearCase& c : cases) {
    ExpectAnswer(kSalesByYearCsv, c);
  }
}

}  // namespace
}  // namespace ks::answer
