// Riders too many to sample, some with a footnote number the page left glued to the end of the
// name ("Oriol Servià1"): a question that leaves it out still finds the rider. A number that is
// part of a name, or one name written both with and without the number, is not looked past.
// Run through the whole road of a question with no language model, over a loaded file on DuckDB.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// 120 made-up riders, then the ones asked about: points end in the rider's own figure.
std::string NumberedRidersCsv() {
  std::string csv = "rider,points\n";
  int points = 1000;
  for (const char* first : {"Ana", "Ben", "Cy", "Dee", "Eli", "Fay", "Gus", "Hal", "Ivo", "Jo"}) {
    for (const char* last : {"Marsh", "Stone", "Brook", "Field", "Wood", "Hill", "Lake", "Ford",
                             "Dale", "Moor", "Glen", "Vale"}) {
      csv += std::string(first) + " " + last + "," + std::to_string(points += 3) + "\n";
    }
  }
  csv +=
      "Oriol Servià1,11001\n"
      "Rui Costa2*,11002\n"
      "Lena Holt,11003\n"
      "Lena Holt3,11004\n"
      "Formula1,11005\n"
      "Kai Brand S5,11006\n";
  return csv;
}

class UnsampledFootnoteNumbersTest : public testing::LoadedFilesTest {
 protected:
  UnsampledFootnoteNumbersTest()
      : user_(AddUser("ann", "user")),
        source_id_(AddCsv(NumberedRidersCsv(), "riders.csv", "riders")) {}

  store::User user_;
  int64_t source_id_ = 0;
};

TEST_F(UnsampledFootnoteNumbersTest, FindsANameTypedWithoutItsFootnoteNumber) {
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds, or "declined"
  } cases[] = {
      {"how many points does oriol servia have?", "11,001"},
      {"how many points does Oriol Servià have?", "11,001"},
      {"how many points does rui costa have?", "11,002"},
      // Written both ways: which row was meant is not known.
      {"how many points does lena holt have?", "declined"},
      // The number belongs to the name.
      {"how many points does formula have?", "declined"},
      {"how many points does kai brand s have?", "declined"},
  };
  for (const auto& [question, answer] : cases) {
    SCOPED_TRACE(question);
    testing::ExpectHeadlineHolds(AskedHeadline(question, source_id_, user_), answer);
  }
}

}  // namespace
}  // namespace ks::answer
