// A condition read from a sampled cell that an unsampled column also holds as a whole cell,
// asked through the whole road of a question with no language model: "what team is Lincoln on"
// where Lincoln is both a hometown and a player is declined rather than answered for the
// hometown's rows; a value no unsampled column holds, or a name the look-up finds alone, still
// reads.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// More players than a column's sample keeps, one of them called Lincoln, and a hometown of the
// same name that another player comes from.
std::string PlayersCsv() {
  static const char* const kTeams[] = {"Hawks", "Bears", "Otters", "Wolves"};
  std::string csv = "player,team,goals,hometown\n";
  for (int index = 0; index < 140; ++index) {
    csv += "Player " + std::to_string(index) + "," + kTeams[index % 4] + "," +
           std::to_string(index % 9) + ",Town " + std::to_string(index % 40) + "\n";
  }
  csv += "John Smith,Hawks,12,Lincoln\n";
  csv += "Lincoln,Bears,3,Smithville\n";
  return csv;
}

class SampledValueElsewhereTest : public testing::OneFileTest {
 protected:
  SampledValueElsewhereTest() : OneFileTest(PlayersCsv(), "squad") {}
};

TEST_F(SampledValueElsewhereTest, DeclinesAValueAnUnsampledColumnAlsoHolds) {
  for (const std::string question :
       {"what team is lincoln on?", "how many goals did lincoln score?"}) {
    SCOPED_TRACE(question);
    EXPECT_EQ(Headline(question), "declined");
  }
}

TEST_F(SampledValueElsewhereTest, StillReadsValuesHeldOnce) {
  ExpectHeadlinesHold({
      {"how many goals did john smith score?", "12"},
      {"what is the total goals of the otters?", "137"},
  });
}

// Hometowns written with a quote and with an accent, and values said together, beside players
// and coaches too many to sample: a cell is compared trimmed and lower-cased, however the value
// is written in the query, and the second column asked counts as much as the first.
std::string HometownsCsv() {
  static const char* const kTeams[] = {"Hawks", "Bears", "Otters", "Wolves"};
  std::string csv = "player,team,goals,hometown,coach\n";
  for (int index = 0; index < 140; ++index) {
    csv += "Player " + std::to_string(index) + "," + kTeams[index % 4] + "," +
           std::to_string(index % 9) + ",Town " + std::to_string(index % 40) + ",Coach " +
           std::to_string(index) + "\n";
  }
  csv += "Amy Doe,Otters,5,O'Hare,Coach A\n";
  csv += "O'Hare,Wolves,4,Town 1,Coach B\n";
  csv += "Bo Li,Hawks,7,Zoë,Coach C\n";
  csv += "Cy Ma,Bears,8,Town 2, zoë \n";
  csv += "Di No,Bears,2,Springfield,Coach D\n";
  csv += "Ed Fox,Hawks,3,Smithville,Coach E\n";
  csv += "Fay Orr,Otters,6,O'Neill,Coach F\n";
  csv += "Lincoln,Wolves,1,Town 3,Coach G\n";
  csv += "Gil Roe,Bears,9,Lincoln,Coach H\n";
  return csv;
}

class SampledValueFormsTest : public testing::OneFileTest {
 protected:
  SampledValueFormsTest() : OneFileTest(HometownsCsv(), "hometowns") {}
};

TEST_F(SampledValueFormsTest, ComparesCellsTrimmedAndLowerCased) {
  const struct {
    std::string question;
    std::string figure;  // "" where the question is declined
  } cases[] = {
      {"total goals of players from o'hare", ""},                 // a player O'Hare
      {"total goals of players from zoe", ""},                    // a coach " zoë " only
      {"total goals of players from smithville or lincoln", ""},  // a player Lincoln
      {"total goals of players from o'neill", "6"},
      {"total goals of players from springfield or smithville", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const std::string headline = Headline(c.question);
    if (c.figure.empty()) {
      EXPECT_EQ(headline, "declined");
    } else {
      EXPECT_NE(headline.find(c.figure), std::string::npos) << headline;
    }
  }
}

}  // namespace
}  // namespace ks::answer
