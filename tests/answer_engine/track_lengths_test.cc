// Lengths of tracks written "01:32" under a heading that names a length, asked through the whole
// road of a question with no language model: they rank, add up and average as lengths and are
// shown back as times, while the same cells under a plain "Time" stay times of day.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Cells written with a leading zero, which alone read as a clock.
constexpr char kAlbumCsv[] =
    "No.,Song,Singers,Length (m:ss)\n"
    "1,Paper Boats,Ana Roy,01:32\n"
    "2,Low Tide,Ben Ito,04:49\n"
    "3,North Road,Cy Lam,03:57\n"
    "4,Long Way Home,Dee Orr,05:16\n"
    "5,Ember,Eve Sun,04:05\n";

// The same cells under a name that says nothing of lengths.
constexpr char kTimetableCsv[] =
    "No.,Song,Singers,Time\n"
    "1,Paper Boats,Ana Roy,01:32\n"
    "2,Low Tide,Ben Ito,04:49\n"
    "3,North Road,Cy Lam,03:57\n"
    "4,Long Way Home,Dee Orr,05:16\n"
    "5,Ember,Eve Sun,04:05\n";

// Lengths under a plain "Length", one track with none given.
constexpr char kTrackLengthsCsv[] =
    "#,Title,Original Album,Length\n"
    "1,Paper Boats,Harbour,4:30\n"
    "2,Low Tide,Harbour,\n"
    "3,North Road,Inland,3:39\n"
    "4,Ember,Inland,5:02\n";

struct LengthCase {
  const char* csv;
  std::string question;
  std::string
      answer;  // the first cell of the card's row, or a text in its headline; empty: declined
};

class TrackLengthsTest : public testing::LoadedFilesTest {
 protected:
  TrackLengthsTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(TrackLengthsTest, LengthsNamedSoRankAddAndShowAsWritten) {
  const LengthCase cases[] = {
      {kAlbumCsv, "what song is the longest?", "Long Way Home"},
      {kAlbumCsv, "which song is the shortest?", "Paper Boats"},
      {kAlbumCsv, "what is the total length of the album?", "19:39"},
      {kAlbumCsv, "what is the average length of the songs?", "3:55.8"},
      {kAlbumCsv, "how long is the longest song?", "5:16"},
      {kTimetableCsv, "what song is the longest?", ""},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(std::string(c.question) + (c.csv == kAlbumCsv ? " (length)" : " (time)"));
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, c.csv, c.question);
    if (!AnsweredAsWanted(asked, c.answer)) continue;
    const Card& card = *asked.card;
    const bool in_row = !card.rows.empty() && card.rows[0][0] == c.answer;
    EXPECT_TRUE(in_row || card.headline.find(c.answer) != std::string::npos) << card.headline;
  }
}

// The longer of two tracks named is the one with more time; a track with no length given has
// none to set against the other, and the other is not named for it.
TEST_F(TrackLengthsTest, LongerOfTwoNamedOnlyWhereBothHaveALength) {
  const LengthCase cases[] = {
      {kTrackLengthsCsv, "which song is longer, paper boats or north road?", "Paper Boats"},
      {kTrackLengthsCsv, "which song is longer, north road or ember?", "Ember"},
      {kTrackLengthsCsv, "which song is shorter, north road or ember?", "North Road"},
      {kTrackLengthsCsv, "which song is longer, paper boats or low tide?", ""},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.question);
    const testing::AskedOverCsv asked = AnsweredOverCsv(user_, c.csv, c.question);
    if (!AnsweredAsWanted(asked, c.answer)) continue;
    const Card& card = *asked.card;
    ASSERT_FALSE(card.rows.empty()) << card.headline;
    EXPECT_EQ(card.rows[0][0], c.answer) << card.headline;
  }
}

}  // namespace
}  // namespace ks::answer
