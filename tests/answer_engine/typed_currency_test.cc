// The currency an answer is shown in, asked through the whole road of a question with no
// language model: amounts typed with a pound or euro sign are shown with it, never with the
// region's own sign, while a bare dollar sign, which several countries use, leaves the region's.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kPoundsCsv[] =
    "player,fee,club\n"
    "Ann Vale,\"\u00a31,000,000\",Leeds\n"
    "Bo Lind,\"\u00a34,000,000\",Hull\n"
    "Cy Park,\"\u00a36,500,000\",York\n"
    "Dee Moss,\"\u00a33,035,000\",Bath\n";

constexpr char kEurosCsv[] =
    "deal;value;region\n"
    "Acme;\u20ac3.400,50;North\n"
    "Bolt;\u20ac1.250,00;South\n"
    "Crux;\u20ac12.900,75;East\n"
    "Dyno;\u20ac800,10;West\n";

constexpr char kDollarsCsv[] =
    "deal,value,region\n"
    "Acme,($1.2M),North\n"
    "Bolt,$2.5M,South\n"
    "Crux,$850K,East\n"
    "Dyno,($300K),West\n";

class TypedCurrencyTest : public testing::LoadedFilesTest {
 protected:
  TypedCurrencyTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(TypedCurrencyTest, AmountsAreShownInTheCurrencyTheirCellsWereTypedIn) {
  ExpectHeadlines(user_,
                  {
                      {kPoundsCsv, "what is the total fee?", "Fee was \u00a314.5M."},
                      {kPoundsCsv, "what was the fee of Bo Lind?", "Fee was \u00a34M."},
                      {kEurosCsv, "what is the total value?", "Value was \u20ac18.4K."},
                      // Accounting brackets around a scaled amount make it a loss of that size.
                      {kDollarsCsv, "what is the total value?", "Value was 18,50,000."},
                  });
}

}  // namespace
}  // namespace ks::answer
