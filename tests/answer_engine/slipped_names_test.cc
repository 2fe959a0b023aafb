// Names typed with one slip of the keys in a column with too many values to sample: the engine
// asks the source for the cells near the typed name and reads the one cell that is, saying so on
// the card; a name near two cells, or near by a slip that more often makes another name, is
// declined. Run through the whole road of a question with no language model, over loaded files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "answer/engine/engine.h"
#include "answer/engine/names_typed_with_slips.h"
#include "engine_fixture.h"
#include "errcodes/error.h"
#include "store/users.h"

namespace ks::answer {
namespace {

// Stations, more than a sample holds, with Marden and Mardin one slip apart and a Cordoba.
std::string StationsCsv() {
  std::string csv = "Station,Zone,Opened\n";
  csv += "Bushey Heath,6,1913\nAprilia,4,1921\nMoiseev,3,1930\nHatfield,5,1902\n";
  csv += "Marden,2,1899\nMardin,7,1950\nCordoba,8,1960\n";
  for (int index = 8; index < 160; ++index) {
    const std::string name{static_cast<char>('Q' + index % 8), static_cast<char>('a' + index % 26),
                           static_cast<char>('a' + index / 26), 'x', 'z'};
    csv +=
        name + " Halt," + std::to_string(index % 9 + 1) + "," + std::to_string(1800 + index) + "\n";
  }
  return csv;
}

class SlippedNamesTest : public testing::LoadedFilesTest {
 protected:
  SlippedNamesTest()
      : user_(AddUser("ann", "user")),
        stations_(AddCsv(StationsCsv(), "stations.csv", "stations")) {}

  Card Asked(const std::string& question) {
    return engine_->Ask(
        Context(),
        {.user = user_, .session_key = "s1", .question = question, .source_id = stations_});
  }

  store::User user_;
  int64_t stations_ = 0;
};

TEST_F(SlippedNamesTest, ReadsTheOneCellANameTypedWithASlipIs) {
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds
    std::string note;
  } cases[] = {
      {"when did bushey health open?", "1913", "“bushey health” read as Bushey Heath"},
      {"what zone is aprilla in?", "4", "“aprilla” read as Aprilia"},
      {"when did moissev open?", "1930", "“moissev” read as Moiseev"},
      {"which opened first, aprilla or hatfield?", "Hatfield", "“aprilla” read as Aprilia"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Asked(c.question);
    ASSERT_EQ(card.status, "ok");
    EXPECT_NE(card.headline.find(c.answer), std::string::npos) << card.headline;
    EXPECT_NE(std::find(card.notes.begin(), card.notes.end(), c.note), card.notes.end());
  }
}

TEST_F(SlippedNamesTest, DeclinesANameNearTwoCellsOrChangedBySlip) {
  for (const std::string question : {
           "when did mardon open?",    // Marden and Mardin alike
           "when did matfield open?",  // the first letter
           "when did cordova open?",   // one consonant for another
           "when did aprilliano open?",
       }) {
    SCOPED_TRACE(question);
    try {
      EXPECT_NE(Asked(question).status, "ok");
    } catch (const Error&) {
    }
  }
}

TEST(TypedWithSlip, TakesOneSlipOrDoubledLetters) {
  const struct {
    std::string_view cell;
    std::string_view typed;
    bool slipped;
  } cases[] = {
      {"Bushey Heath", "bushey health", true},
      {"Aprilia", "aprilla", true},
      {"Moiseev", "moissev", true},
      {"Moiseev", "moisev", true},
      {"Harrison", "harisson", true},  // doubled letters undone alike
      {"Moiseev", "moiseev", false},   // the cell as typed
      {"Cordoba", "cordova", false},   // one consonant for another
      {"Hatfield", "matfield", false},
      {"Bushey Heath", "bushey death", false},  // a word's first letter
      {"Nornia", "narnia", false},              // its second
      {"Aprilia", "aprilio", false},            // its last
      {"Iraq", "iran", false},                  // too short to tell apart
      {"Aprilia", "aprilliano", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypedWithSlip(c.cell, c.typed), c.slipped) << c.cell << " / " << c.typed;
  }
}

}  // namespace
}  // namespace ks::answer
