// Riders too many to sample, whose names the file writes with accents and footnote marks that a
// question leaves out: "mika hakkinen" finds "Mika Häkkinen", "paul tracy" finds "Paul Tracy†".
// The answer's condition keeps the cell as stored. Where two cells are one name but for accents
// or marks, the one written as typed is meant, else which was meant is not known; a number at
// the end of a name is part of it. Run through the whole road of a question with no language
// model, over a loaded file on DuckDB.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// 120 made-up riders, then the ones asked about: points end in the rider's own figure.
std::string MarkedRidersCsv() {
  std::string csv = "rider,points\n";
  int points = 1000;
  for (const char* first : {"Ana", "Ben", "Cy", "Dee", "Eli", "Fay", "Gus", "Hal", "Ivo", "Jo"}) {
    for (const char* last : {"Marsh", "Stone", "Brook", "Field", "Wood", "Hill", "Lake", "Ford",
                             "Dale", "Moor", "Glen", "Vale"}) {
      csv += std::string(first) + " " + last + "," + std::to_string(points += 3) + "\n";
    }
  }
  csv +=
      "Mika Häkkinen,11001\n"
      "Kimi Räikkönen,11002\n"
      "Paul Tracy†,11003\n"
      "Jenson Button*,11004\n"
      "Juan Montoya [a],11005\n"
      "Zoe Brand[12]*,11006\n"
      "Jose Cruz,11007\n"
      "José Cruz,11008\n"
      "Lena Holt,11009\n"
      "Lena Holt*,11010\n"
      "Apollo 11,11011\n"
      "Rita Star*Bright,11012\n";
  return csv;
}

class UnsampledMarksTest : public testing::LoadedFilesTest {
 protected:
  UnsampledMarksTest()
      : user_(AddUser("ann", "user")),
        source_id_(AddCsv(MarkedRidersCsv(), "riders.csv", "riders")) {}

  std::string Ask(const std::string& question) {
    return AskedHeadline(question, source_id_, user_);
  }

  store::User user_;
  int64_t source_id_ = 0;
};

TEST_F(UnsampledMarksTest, FindsANameTypedWithoutItsAccentsOrMarks) {
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds, or "declined"
  } cases[] = {
      {"how many points does mika hakkinen have?", "11,001"},
      {"how many points does Kimi Raikkonen have?", "11,002"},
      {"how many points does Kimi Räikkönen have?", "11,002"},
      {"how many points does paul tracy have?", "11,003"},
      {"how many points does jenson button have?", "11,004"},
      {"how many points does juan montoya have?", "11,005"},
      {"how many points does zoe brand have?", "11,006"},
      // Typed plain, the cell written so; typed with accents, both cells are the name.
      {"how many points does jose cruz have?", "11,007"},
      {"how many points does josé cruz have?", "declined"},
      // One name written with a mark and without: which row was meant is not known.
      {"how many points does lena holt have?", "declined"},
      // A number ends the name; a mark inside a name is part of it.
      {"how many points does apollo have?", "declined"},
      {"how many points does rita star have?", "declined"},
  };
  for (const auto& [question, answer] : cases) {
    SCOPED_TRACE(question);
    testing::ExpectHeadlineHolds(Ask(question), answer);
  }
}

}  // namespace
}  // namespace ks::answer
