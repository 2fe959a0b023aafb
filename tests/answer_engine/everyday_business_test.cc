// Everyday questions over ordinary business files, asked through the whole road of a question
// with no language model: subscriptions with a yes or no flag, approvals with blanks, finishing
// places, invoices known only by their id, and the like.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Ten subscriptions, three of them churned (a yes or no column the loader keeps as a flag).
constexpr char kSubscriptionsCsv[] =
    "customer_id,plan,signup_date,monthly_fee,churned\n"
    "C001,Basic,2023-01-04,10,Yes\n"
    "C002,Pro,2023-01-15,25,No\n"
    "C003,Basic,2023-02-02,10,No\n"
    "C004,Pro,2023-02-20,25,Yes\n"
    "C005,Team,2023-03-01,60,No\n"
    "C006,Basic,2023-03-11,10,No\n"
    "C007,Pro,2023-04-05,25,No\n"
    "C008,Team,2023-04-18,60,No\n"
    "C009,Basic,2023-05-09,10,Yes\n"
    "C010,Pro,2023-05-22,25,No\n";

// Eight requests: three approved, three refused and two not yet decided (blank).
constexpr char kApprovalsCsv[] =
    "request_id,requester,department,amount,approved\n"
    "R1,Ann,Sales,120,yes\n"
    "R2,Bo,Sales,80,no\n"
    "R3,Cy,IT,450,yes\n"
    "R4,Di,IT,300,\n"
    "R5,Ed,HR,60,no\n"
    "R6,Fa,HR,90,yes\n"
    "R7,Gu,Sales,200,\n"
    "R8,Ha,IT,700,no\n";

// Invoices known only by their id; two were paid after they fell due, one is not paid yet.
constexpr char kInvoicesCsv[] =
    "invoice_id,amount,issue_date,due_date,paid_date\n"
    "INV-1001,1200,2023-01-05,2023-02-04,2023-02-01\n"
    "INV-1002,850,2023-01-12,2023-02-11,2023-02-20\n"
    "INV-1003,430,2023-02-01,2023-03-03,2023-03-03\n"
    "INV-1004,2100,2023-02-15,2023-03-17,2023-04-02\n"
    "INV-1005,640,2023-03-01,2023-03-31,\n"
    "INV-1006,990,2023-03-10,2023-04-09,2023-04-05\n";

// A race's results by finishing place.
constexpr char kResultsCsv[] =
    "place,runner,club,time\n"
    "1,Ann Vale,North AC,31:02\n"
    "2,Bo Lind,East Harriers,31:40\n"
    "3,Cy Moor,North AC,32:05\n"
    "4,Di Park,South RC,32:30\n"
    "5,Ed Fox,East Harriers,33:10\n";

constexpr char kPenguinsCsv[] =
    "penguin,species,island,bill_length_mm,bill_depth_mm,flipper_length_mm,body_mass_g\n"
    "Pip,Adelie,Torgersen,39.1,18.7,181,3750\n"
    "Nora,Adelie,Biscoe,37.8,18.3,174,3400\n"
    "Gus,Gentoo,Biscoe,49.9,16.1,213,5400\n"
    "Mo,Chinstrap,Dream,51.3,19.2,193,3650\n"
    "Tux,Gentoo,Biscoe,47.6,14.5,215,5300\n"
    "Lulu,Chinstrap,Dream,46.5,17.9,192,3500\n";

// Daily sales across the turn of 2023: 300 in its January, 200 in its February.
constexpr char kDailySalesCsv[] =
    "date,units,revenue\n"
    "2022-12-30,4,100\n"
    "2023-01-04,5,120\n"
    "2023-01-20,7,180\n"
    "2023-02-03,3,200\n";

// Two counts and no money: which one "totals" are of is not said.
constexpr char kDailyVisitsCsv[] =
    "date,visits,signups\n"
    "2023-01-04,50,4\n"
    "2023-01-20,70,6\n"
    "2023-02-03,30,2\n";

class EverydayBusinessTest : public testing::LoadedFilesTest {
 protected:
  EverydayBusinessTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(EverydayBusinessTest, ShareOfAFlagNamesTheFlagCounted) {
  ExpectHeadlines(user_, {
                             {kSubscriptionsCsv, "what percentage of customers churned",
                              "Churned made 30.0% of number of rows (3 of 10)."},
                         });
}

TEST_F(EverydayBusinessTest, NotApprovedCountsOnlyTheNoRowsOfAFlagWithBlanks) {
  ExpectFirstCells(user_, {
                              {kApprovalsCsv, "how many were not approved", "3"},
                              {kApprovalsCsv, "how many requests were not approved?", "3"},
                              {kApprovalsCsv, "how many requests were approved?", "3"},
                          });
}

TEST_F(EverydayBusinessTest, TotalsSaidAloneAreOfTheMainMoneyFigure) {
  const struct {
    const char* csv;
    std::string question;
    std::vector<double> totals;  // empty: declined
  } cases[] = {
      {kDailySalesCsv, "monthly totals for 2023", {300, 200}},
      {kDailySalesCsv, "monthly totals", {100, 300, 200}},
      {kDailyVisitsCsv, "monthly totals", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, c.csv, c.question);
    ASSERT_EQ(asked.card.has_value(), !c.totals.empty()) << asked.said;
    if (!asked.card) continue;
    std::vector<double> totals;
    for (const auto& row : asked.card->rows) totals.push_back(row.at(1).get<double>());
    EXPECT_EQ(totals, c.totals) << asked.said;
  }
}

// The first column of each row of the card `question` over `csv` gets; empty when declined.
std::vector<std::string> FirstColumnOf(const testing::AskedOverCsv& asked) {
  std::vector<std::string> cells;
  if (!asked.card) return cells;
  for (const auto& row : asked.card->rows) cells.push_back(row.at(0).get<std::string>());
  return cells;
}

TEST_F(EverydayBusinessTest, RowsWithinTheTopPlacesAreListedByWhoTookThem) {
  const struct {
    std::string question;
    std::vector<std::string> listed;  // empty: declined
  } cases[] = {
      {"who finished in the top 3", {"Ann Vale", "Bo Lind", "Cy Moor"}},
      {"which runners placed in the top two?", {"Ann Vale", "Bo Lind"}},
      {"which clubs finished in the top 3", {"East Harriers", "North AC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, kResultsCsv, c.question);
    EXPECT_EQ(asked.card.has_value(), !c.listed.empty()) << asked.said;
    EXPECT_EQ(FirstColumnOf(asked), c.listed) << asked.said;
  }
  // A count of them stays a count.
  ExpectFirstCells(user_, {{kResultsCsv, "how many runners finished in the top 3", "3"}});
}

TEST_F(EverydayBusinessTest, RowsKnownOnlyByTheirIdAreListedByIt) {
  const struct {
    std::string question;
    std::vector<std::string> ids;  // empty: declined
  } cases[] = {
      {"which invoices were paid late", {"INV-1002", "INV-1004"}},
      {"list the invoices paid late", {"INV-1002", "INV-1004"}},
      {"which invoices have an amount over 1000?", {"INV-1001", "INV-1004"}},
      // No condition: every row, which "list" alone does not ask for by its id.
      {"list the invoices", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, kInvoicesCsv, c.question);
    EXPECT_EQ(asked.card.has_value(), !c.ids.empty()) << asked.said;
    EXPECT_EQ(FirstColumnOf(asked), c.ids) << asked.said;
  }
}

// The penguins are the file's own rows, named by its name.
class PenguinsTest : public testing::OneFileTest {
 protected:
  PenguinsTest() : OneFileTest(kPenguinsCsv, "penguins") {}
};

TEST_F(PenguinsTest, ASuperlativeJoinedToAPartRanksByThatPartsFigure) {
  const struct {
    std::string question;
    std::string headline;
  } cases[] = {
      {"longest-billed penguin", "Largest bill length mm overall: Mo, with 51.30."},
      {"which is the shortest-billed penguin?",
       "Smallest bill length mm overall: Nora, with 37.80."},
      {"which penguin is the longest-billed", "Largest bill length mm overall: Mo, with 51.30."},
      // No figure of a tail: declined, not ranked by another length.
      {"longest-tailed penguin", "declined"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(Headline(c.question), c.headline);
  }
}

constexpr char kEarthquakesCsv[] =
    "time,place,magnitude,depth_km\n"
    "2023-01-03 04:12,Off the coast of Chile,6.1,35\n"
    "2023-02-06 01:17,Pazarcik Turkey,7.8,10\n"
    "2023-03-16 00:56,Kermadec Islands,7.0,20\n"
    "2023-06-15 18:06,Tonga,7.2,167\n";

// The strongest of these has no place written down.
constexpr char kEarthquakesOfBlankPlaceCsv[] =
    "time,place,magnitude,depth_km\n"
    "2023-01-03 04:12,Off the coast of Chile,6.1,35\n"
    "2023-02-06 01:17,,7.8,10\n"
    "2023-03-16 00:56,Kermadec Islands,7.0,20\n"
    "2023-06-15 18:06,Tonga,7.2,167\n";

class EarthquakesTest : public testing::OneFileTest {
 protected:
  EarthquakesTest() : OneFileTest(kEarthquakesCsv, "earthquakes") {}
};

TEST_F(EarthquakesTest, WhereOfASuperlativeIsThePlaceOfThatRow) {
  const struct {
    std::string question;
    std::string headline;
  } cases[] = {
      {"where was the strongest earthquake",
       "Largest magnitude overall: Pazarcik Turkey, with 7.80."},
      {"where did the deepest earthquake strike?", "Largest depth km overall: Tonga, with 167."},
      {"where was the weakest earthquake?",
       "Smallest magnitude overall: Off the coast of Chile, with 6.10."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(Headline(c.question), c.headline);
  }
}

class EarthquakesOfBlankPlaceTest : public testing::OneFileTest {
 protected:
  EarthquakesOfBlankPlaceTest() : OneFileTest(kEarthquakesOfBlankPlaceCsv, "earthquakes") {}
};

TEST_F(EarthquakesOfBlankPlaceTest, DeclinesWhereTheRowAtTheExtremeMayHaveNoPlace) {
  // Ranked by place, the strongest would be Tonga's 7.2, which is not the strongest earthquake.
  ExpectDeclined("where was the strongest earthquake");
}

// The file's own name says what its rows are.
class SubscriptionsTest : public testing::OneFileTest {
 protected:
  SubscriptionsTest() : OneFileTest(kSubscriptionsCsv, "subscriptions") {}
};

TEST_F(SubscriptionsTest, ShareOfTheFilesOwnRowsBeforeAFlag) {
  for (const std::string question :
       {"share of subscriptions churned", "what percentage of subscriptions churned?"}) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Headline(question), "Churned made 30.0% of number of subscriptions (3 of 10).");
  }
}

// A month column written without its day.
constexpr char kMonthsCsv[] =
    "month,orders,revenue\n"
    "2019-01,120,5400\n"
    "2019-02,98,4410\n"
    "2019-03,143,6435\n";

class MonthsTest : public testing::OneFileTest {
 protected:
  MonthsTest() : OneFileTest(kMonthsCsv, "monthly") {}
};

TEST_F(MonthsTest, AMonthColumnIsShownAsMonthsNotAsTheirFirstDays) {
  EXPECT_EQ(Headline("when were orders highest"), "Largest orders overall: Mar 2019, with 143.");
  const std::string lowest = Headline("when was revenue lowest");
  EXPECT_TRUE(lowest.starts_with("Smallest revenue overall: Feb 2019, with ")) << lowest;
}

}  // namespace
}  // namespace ks::answer
