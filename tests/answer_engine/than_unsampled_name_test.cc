// Rows whose figure beats the figure of a row named by a person's name, which no sample holds
// (names of people are never sampled), asked through the whole road of a question with no
// language model: the name is looked up in the file, and the rows set against its row's own
// figure. A name on two rows of different times names no one figure, and is declined.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kSwimFinalCsv[] =
    "Rank,Lane,Name,Nationality,Time\n"
    "1,5,Ryan Lochte,United States,1:53.94\n"
    "2,4,Aaron Peirsol,United States,1:54.33\n"
    "3,8,Arkady Vyatchanin,Russia,1:54.93\n"
    "4,3,Markus Rogan,Austria,1:55.49\n"
    "5,6,Ryosuke Irie,Japan,1:55.72\n";

// Markus Rogan swam the heats and the final.
constexpr char kSwimRoundsCsv[] =
    "Round,Name,Nationality,Time\n"
    "Heat,Markus Rogan,Austria,1:56.10\n"
    "Heat,Ryan Lochte,United States,1:55.00\n"
    "Final,Markus Rogan,Austria,1:55.49\n"
    "Final,Ryosuke Irie,Japan,1:55.72\n";

class ThanUnsampledNameTest : public testing::LoadedFilesTest {
 protected:
  ThanUnsampledNameTest() : admin_(AddUser("ada", "admin")) {}

  store::User admin_;
};

TEST_F(ThanUnsampledNameTest, SetsRowsAgainstTheNamedRowFoundInTheFile) {
  ExpectHeadlinesHold(
      admin_,
      {
          {kSwimFinalCsv, "name the swimmers who were faster than arkady vyatchanin.", "2 rows"},
          {kSwimFinalCsv, "how many swimmers were slower than aaron peirsol?", "was 3"},
          {kSwimRoundsCsv, "how many swimmers were faster than markus rogan?", ""},
      });
}

}  // namespace
}  // namespace ks::answer
