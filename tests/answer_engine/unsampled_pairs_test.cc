// Two names offered as the options of one choice where no sample holds either (more titles
// than a sample keeps), asked through the whole road of a question with no language model: a
// name that is also a cell of another column is read as a cell of the column holding the other
// option, while said alone it stays unsure.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/options_offered.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

TEST(OptionsOffered, JoinsTwoPhrasesAsOptions) {
  struct Case {
    const char* question;
    const char* first;
    const char* second;
    bool offered;
  };
  for (const Case& c : {
           Case{"did Avatar or Titanic gross more?", "avatar", "titanic", true},
           Case{"which grossed more, titanic, or avatar?", "avatar", "titanic", true},
           Case{"Avatar vs. Titanic worldwide gross", "avatar", "titanic", true},
           Case{"the gap between avatar and titanic", "titanic", "avatar", true},
           Case{"did the big avatar or titanic gross more", "big avatar", "titanic", true},
           Case{"the budgets of titanic and avatar", "titanic", "avatar", true},
           Case{"did avatar gross more than titanic", "avatar", "titanic", true},
           Case{"is titanic's budget higher than avatar's?", "titanic", "avatar", true},
           // Joined by "and" alone, or neither right after "than", they are no pair.
           Case{"avatar and titanic grossed how much", "avatar", "titanic", false},
           Case{"did avatar gross more than the big titanic", "avatar", "titanic", false},
           Case{"did avatar gross more than titanic than ever", "avatar", "titanic", false},
           // A phrase within a longer word is not said.
           Case{"did avatars or titanic gross more", "avatar", "titanic", false},
       }) {
    SCOPED_TRACE(c.question);
    EXPECT_EQ(OfferedTogether(c.question, c.first, c.second), c.offered);
  }
}

// More films and studios than a sample holds, each named by one made-up word, beside Avatar (the
// higher gross) and Titanic; a small studio is also called Avatar, and Kelvak is a studio as well
// as a film.
std::string FilmsCsv() {
  static constexpr const char* kFirst[] = {"Bra", "Cle", "Dro", "Fen", "Glo", "Hur", "Jas",
                                           "Kel", "Lum", "Mor", "Nix", "Pol", "Quo", "Ros"};
  static constexpr const char* kSecond[] = {"vak", "tine", "mond", "zel",  "pith",
                                            "rux", "dane", "quor", "lisk", "bown"};
  std::string csv = "Title,Worldwide Gross,Distributor\n";
  int gross = 1000;
  for (const char* first : kFirst) {
    for (const char* second : kSecond) {
      ++gross;
      csv += std::string(first) + second + "," + std::to_string(gross) + ",Studio " +
             std::to_string(gross) + "\n";
    }
  }
  return csv +
         "Avatar,2767891499,Fox\nTitanic,1842879955,Paramount\nKeeping Real,1358,Avatar\n"
         "Small Steps,2000,Kelvak\n";
}

class UnsampledPairsTest : public testing::OneFileTest {
 protected:
  UnsampledPairsTest() : OneFileTest(FilmsCsv(), "films") {}
};

TEST_F(UnsampledPairsTest, AnOptionBesideACellOfOneColumnIsACellOfThatColumn) {
  ExpectHeadlinesHold({
      {"did avatar or titanic have the higher worldwide gross", "Avatar"},
      {"which had the higher worldwide gross, titanic or avatar?", "Avatar"},
      {"what is the difference in worldwide gross between avatar and titanic?", "Avatar"},
      {"is titanic's worldwide gross higher than avatar's?", "No"},
      {"how much more did avatar gross worldwide than titanic?", "Avatar"},
  });
}

TEST_F(UnsampledPairsTest, ANameOfTwoColumnsSaidAloneOrBesideAnotherSuchStaysUnsure) {
  for (const char* question : {
           "what was the worldwide gross of avatar",
           // Both options are a film and a studio.
           "did avatar or kelvak have the higher worldwide gross",
       }) {
    ExpectDeclined(question);
  }
}

}  // namespace
}  // namespace ks::answer
