// Questions about the order of a loaded file's rows ("which driver is listed first", "who
// finished right after X"), asked through the whole road of a question with no language model:
// the card names the row at that place in the file, says it went by the file's order, and a
// value standing on several rows is declined rather than answered with one of their neighbours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "engine_fixture.h"
#include "errcodes/error.h"
#include "store/sources.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::answer {
namespace {

// A race in finishing order; Lotus stands on two rows.
constexpr char kRaceCsv[] =
    "pos,driver,team\n"
    "1,Graham Hill,Lotus\n"
    "2,Chris Amon,Ferrari\n"
    "3,Jacques Laffite,Ligier\n"
    "4,Neel Jani,Lotus\n"
    "5,Robert Doornbos,Minardi\n";

class RowOrderTest : public testing::LoadedFilesTest {
 protected:
  RowOrderTest()
      : user_(AddUser("ann", "user")), source_id_(AddCsv(kRaceCsv, "race.csv", "race")) {}

  Card Ask(const std::string& question) {
    return engine_->Ask(
        Context(),
        {.user = user_, .session_key = "s1", .question = question, .source_id = source_id_});
  }

  store::User user_;
  int64_t source_id_ = 0;
};

TEST_F(RowOrderTest, NamesTheRowAtItsPlaceInTheFile) {
  const struct {
    std::string question;
    std::string row;
  } cases[] = {
      {"which driver is listed first", "Graham Hill"},
      {"which driver is listed last", "Robert Doornbos"},
      {"who finished right after Chris Amon", "Jacques Laffite"},
      {"who finished before Neel Jani", "Jacques Laffite"},
      {"which team finished directly behind Graham Hill", "Ferrari"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.question);
    const Card card = Ask(c.question);
    ASSERT_EQ(card.status, "ok") << card.headline;
    EXPECT_NE(card.headline.find(c.row), std::string::npos) << card.headline;
    EXPECT_NE(card.how.find("in the file's order"), std::string::npos) << card.how;
  }
}

TEST_F(RowOrderTest, DeclinesTheNeighbourOfAValueOnSeveralRows) {
  try {
    const Card card = Ask("which driver is listed after Lotus");
    EXPECT_EQ(card.status, "unanswerable") << card.headline;
  } catch (const Error& declined) {
    SUCCEED() << declined.detail();
  }
}

}  // namespace
}  // namespace ks::answer
