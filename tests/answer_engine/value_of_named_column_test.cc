// Look-ups that name two columns, one of them for a value it holds, asked through the whole road
// of a question with no language model: "which state has Phoenix as its capital" over a file
// named for states and capitals shows the state, whose cell the question asks for.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kStateCapitalsCsv[] =
    "State,Capital,Latitude\n"
    "Alabama,Montgomery,32.38\n"
    "Alaska,Juneau,58.30\n"
    "Arizona,Phoenix,33.45\n"
    "Arkansas,Little Rock,34.75\n";

class StateCapitalsTest : public testing::OneFileTest {
 protected:
  StateCapitalsTest() : OneFileTest(kStateCapitalsCsv, "state_capitals") {}
};

TEST_F(StateCapitalsTest, ShowsTheColumnNotPickedByTheValue) {
  ExpectHeadlinesHold({
      {"which state has phoenix as its capital?", "Arizona"},
      {"which state has the capital juneau?", "Alaska"},
      {"what is the capital of arkansas?", "Little Rock"},
  });
}

}  // namespace
}  // namespace ks::answer
