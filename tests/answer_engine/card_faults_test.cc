// What a person reads on a card: a count named for what it counted, and a figure hidden from
// the asker never shown as a number.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine_fixture.h"
#include "errcodes/error.h"
#include "store/users.h"

namespace ks::answer {
namespace {

// Sales by seller; the Name column is personal by its name.
constexpr char kSellersCsv[] =
    "Name,Team,Deals,Sales\n"
    "Esther Ndiema,North,4,1200\n"
    "Mekdes Weldu,North,3,980\n"
    "Oriol Servia,South,5,850\n"
    "John Andretti,South,2,800\n"
    "Dara Brien,East,1,700\n";

// One row a day and city: the rows are days, which no column and no name of the table says.
constexpr char kWeatherCsv[] =
    "city,date,precipitation,weather\n"
    "Oslo,2024-01-01,0.0,sun\n"
    "Oslo,2024-01-02,4.1,rain\n"
    "Oslo,2024-01-03,2.0,snow\n"
    "Oslo,2024-02-01,1.5,snow\n"
    "Bergen,2024-01-01,9.3,rain\n"
    "Bergen,2024-01-02,7.7,rain\n"
    "Bergen,2024-01-03,0.0,sun\n"
    "Bergen,2024-02-01,3.2,rain\n";

class CardFaultsTest : public testing::LoadedFilesTest {
 protected:
  CardFaultsTest()
      : admin_(AddUser("ada", "admin")),
        user_(AddUser("ann", "user")),
        sellers_(AddCsv(kSellersCsv, "sellers.csv", "sellers")),
        weather_(AddCsv(kWeatherCsv, "weather.csv", "weather")) {}

  std::optional<Card> AskCard(const std::string& question, int64_t source,
                              const store::User& user) {
    try {
      return engine_->Ask(
          Context(),
          {.user = user, .session_key = "s1", .question = question, .source_id = source});
    } catch (const Error&) {
      return std::nullopt;
    }
  }

  store::User admin_;
  store::User user_;
  int64_t sellers_ = 0;
  int64_t weather_ = 0;
};

// A count is named for the noun the question counted, else for the table's plural label, else
// "Number of rows"; the chart and the table's heading read the same name.
TEST_F(CardFaultsTest, ACountIsNamedForWhatItCounted) {
  const struct {
    std::string question;
    std::string headline;
    std::string name;   // the figure's heading in the table
    std::string title;  // the chart's
  } cases[] = {
      {"how many days did it snow", "Number of days was 2.", "Number of days", "Number of days"},
      {"how many days did it rain in oslo", "Number of days was 1.", "Number of days",
       "Number of days"},
      {"how many rows are there", "Number of rows was 8.", "Number of rows", "Number of rows"},
      {"number of days with rain by city", "Bergen led overall with 3 days.", "Number of days",
       "Number of days by city"},
      {"how many more days of rain in bergen than in oslo",
       "Bergen had 2 more days than Oslo (3 vs 1).", "Number of days", "Number of days"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::optional<Card> card = AskCard(c.question, weather_, admin_);
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->headline, c.headline);
    ASSERT_TRUE(card->chart.has_value());
    EXPECT_EQ(card->chart->title, c.title);
    ASSERT_TRUE(card->table.has_value());
    ASSERT_FALSE(card->table->columns.empty());
    EXPECT_EQ(card->table->columns.back().label, c.name);
  }
  // A file named for its rows names a count that says no noun.
  const int64_t flights =
      AddCsv("origin,dest\nJFK,LAX\nJFK,SFO\nLGA,LAX\n", "flights.csv", "flights");
  EXPECT_EQ(AskedHeadline("how many from JFK", flights, admin_), "Number of flights was 2.");
}

// A role that may not see a personal column sees a ranking by it with the names masked; the
// sales beside each name are masked too, and no headline, chip or bar shows them as 0.
TEST_F(CardFaultsTest, AMaskedFigureIsNeverShownAsZero) {
  for (const char* question : {"sales by name", "top 3 names by sales"}) {
    SCOPED_TRACE(question);
    const std::optional<Card> masked = AskCard(question, sellers_, user_);
    ASSERT_TRUE(masked.has_value());
    EXPECT_EQ(masked->headline,
              "Sales by name is masked for your role: its figures are worked out beside "
              "personal data.");
    EXPECT_EQ(masked->supporting, "");
    EXPECT_TRUE(masked->summary_chips.empty());
    ASSERT_TRUE(masked->chart.has_value());
    ASSERT_TRUE(masked->table.has_value());
    EXPECT_EQ(masked->chart->type, "table");
    EXPECT_TRUE(masked->chart->series.empty());
    for (const auto& row : masked->table->rows) {
      ASSERT_EQ(row.size(), 2u);
      EXPECT_TRUE(row[1].is_null()) << row[1];
    }
    for (const auto& cell : masked->table->totals) EXPECT_FALSE(cell.is_number()) << cell;
    // One who may see the names sees the figures.
    const std::optional<Card> open = AskCard(question, sellers_, admin_);
    ASSERT_TRUE(open.has_value());
    EXPECT_EQ(open->headline, "Esther Ndiema led overall with ₹1,200 of sales.");
    EXPECT_FALSE(open->summary_chips.empty());
  }
  // A figure the role may see stays on the card beside the masked names.
  const std::optional<Card> average = AskCard("average sales by name", sellers_, user_);
  ASSERT_TRUE(average.has_value());
  EXPECT_NE(average->headline.find("1,200"), std::string::npos) << average->headline;
}

// Shop orders of members and others.
constexpr char kShopCsv[] =
    "order_id,region,member,amount\n"
    "1,North,yes,100\n"
    "2,North,no,40\n"
    "3,South,yes,250\n"
    "4,South,no,120\n"
    "5,East,no,80\n";

// A typed follow-up that asks to keep some rows ("only for members") is never answered as a
// regrouping by the column its noun names; one that asks for groups still regroups.
TEST_F(CardFaultsTest, AFollowUpKeepingRowsIsNoRegrouping) {
  const int64_t shop = AddCsv(kShopCsv, "shop.csv", "shop");
  const struct {
    std::string follow_up;
    std::string grouped_by;  // empty: declined
  } cases[] = {
      {"only for members", ""},
      {"now for members", ""},
      {"now by member", "member"},
      {"just by region", "region"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.follow_up);
    const std::optional<Card> first = AskCard("total amount by region", shop, admin_);
    ASSERT_TRUE(first.has_value());
    std::optional<Card> next;
    try {
      next = engine_->Ask(Context(), {.user = admin_,
                                      .session_key = "s1",
                                      .question = c.follow_up,
                                      .source_id = shop,
                                      .asked_by = "typed",
                                      .conversation_id = first->conversation_id});
    } catch (const Error&) {
    }
    if (c.grouped_by.empty()) {
      EXPECT_FALSE(next.has_value()) << next->headline;
      continue;
    }
    ASSERT_TRUE(next.has_value());
    ASSERT_TRUE(next->choices.has_value());
    ASSERT_EQ(next->choices->groupings.size(), 1u);
    EXPECT_EQ(next->choices->groupings.front().column, c.grouped_by);
  }
}

}  // namespace
}  // namespace ks::answer
