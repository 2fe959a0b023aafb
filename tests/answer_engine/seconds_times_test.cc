// Times of a race kept as plain seconds ("12.74") under a heading "Time", with a "DNF" or "DNS"
// beside them for those who did not finish, asked through the whole road of a question with no
// language model: "time" names the column, the quicker of two is the one with fewer seconds, and
// a runner with no time is set against no one. The names of people are looked up, which an
// administrator may see.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kHeatsCsv[] =
    "Rank,Heat,Name,Nationality,Time\n"
    "1,1,Ana Ruiz,Spain,12.74\n"
    "2,1,Bea Costa,Portugal,12.83\n"
    "3,2,Cleo Brandt,Germany,12.92\n"
    "4,2,Dana Moss,England,13.08\n"
    "5,1,Gail Noor,Kenya,13.22\n"
    "6,2,Hana Sato,Japan,13.29\n"
    "7,1,Ida Berg,Norway,13.45\n"
    "8,2,Jo Park,Korea,13.58\n"
    "9,1,Kim Adler,Austria,13.73\n"
    ",2,Eva Lind,Sweden,DNF\n"
    ",1,Fay Okoro,Nigeria,DNS\n";

class SecondsTimesTest : public testing::LoadedFilesTest {
 protected:
  SecondsTimesTest() : user_(AddUser("ada", "admin")) {}

  store::User user_;
};

TEST_F(SecondsTimesTest, TimeNamesTheColumnOfSeconds) {
  const struct {
    const char* csv;
    std::string question;
    std::string
        answer;  // the first cell of the card's row, or a text in its headline; empty: declined
  } cases[] = {
      {kHeatsCsv, "what was the time of dana moss?", "13.08"},
      {kHeatsCsv, "who was faster, dana moss or bea costa?", "Bea Costa"},
      {kHeatsCsv, "was dana moss's time quicker than bea costa's?", "No"},
      {kHeatsCsv, "how many runners had a time under 13?", "3"},
      // No time to set against the other's.
      {kHeatsCsv, "who was slower, eva lind or ana ruiz?", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, c.csv, c.question);
    if (!AnsweredAsWanted(asked, c.answer)) continue;
    const Card& card = *asked.card;
    const bool in_row = !card.rows.empty() && card.rows[0][0] == c.answer;
    EXPECT_TRUE(in_row || card.headline.find(c.answer) != std::string::npos) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
