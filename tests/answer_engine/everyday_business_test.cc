// Everyday questions over ordinary business files, asked through the whole road of a question
// with no language model: subscriptions with a yes or no flag, approvals with blanks, finishing
// places, invoices known only by their id, and the like.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace ks::answer
