// "Brought" and "bring" said of a figure only say how it was come by, as "earned" does, asked
// through the whole road of a question with no language model: "which source brought the most
// conversions" ranks the sources by their conversions, "how many sessions did organic bring in
// May 2024" adds up that source's sessions of the month, "which source brought in the most leads"
// counts the rows of each, and a negated verb still declines.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Organic has the most conversions overall (13 to 12), Email the most in June.
constexpr char kTrafficCsv[] =
    "Date,Source,Sessions,Conversions\n"
    "2024-05-01,Email,100,5\n"
    "2024-05-01,Organic,300,9\n"
    "2024-06-02,Email,120,7\n"
    "2024-06-02,Organic,250,4\n";

// Leads, one identifier each: Website brought in two, Referral one.
constexpr char kLeadsCsv[] =
    "Lead ID,Source,Owner\n"
    "L-1,Referral,Ann Lee\n"
    "L-2,Website,Bo Diaz\n"
    "L-3,Website,Ann Lee\n";

class BringingVerbsTest : public testing::LoadedFilesTest {
 protected:
  BringingVerbsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(BringingVerbsTest, BringingVerbBesideAFigureIsTaken) {
  ExpectFirstCells(
      user_, {
                 {kTrafficCsv, "Which source brought the most conversions?", "Organic"},
                 {kTrafficCsv, "Which source brought the fewest sessions?", "Email"},
                 {kTrafficCsv, "Which source brought the most conversions in June 2024?", "Email"},
                 {kTrafficCsv, "How many conversions did email bring?", "12"},
                 {kTrafficCsv, "How many sessions did organic bring in May 2024?", "300"},
                 {kTrafficCsv, "How many conversions did email not bring?", ""},
             });
}

// Before the most or fewest of the rows themselves, the verb says only how each row came.
TEST_F(BringingVerbsTest, BringingVerbBeforeTheMostRowsIsTaken) {
  ExpectFirstCells(user_, {
                              {kLeadsCsv, "Which source brought in the most leads?", "Website"},
                              {kLeadsCsv, "Which owner generated the fewest leads?", "Bo Diaz"},
                          });
}

}  // namespace
}  // namespace ks::answer
