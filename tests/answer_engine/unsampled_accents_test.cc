// Towns too many to sample, some written with accents and some without: the look-up of a town a
// question types with accents finds its cell whether the file writes the accents or leaves them
// out, and the answer's condition keeps the cell as the file stores it. A town typed plain is
// looked up as typed. Run through the whole road of a
// question with no language model, over a loaded file on DuckDB.
#include <gtest/gtest.h>

#include <string>

#include "engine_fixture.h"

namespace ks::answer {
namespace {

// 120 made-up towns, then a few real ones: "Besançon" and "Saint-Étienne" stored with their
// accents, "Orleans" stored without, and "Sete" beside "Sète", two cells the folding makes one.
std::string ManyTownsCsv() {
  std::string csv = "town,inhabitants\n";
  int inhabitants = 1000;
  for (const char* head : {"Bel", "Cor", "Dam", "Fal", "Gor", "Mor", "Pel", "Ros", "Tal", "Vor"}) {
    for (const char* tail : {"ville", "mont", "bourg", "lac", "val", "pont", "champ", "font", "roc",
                             "bois", "say", "vic"}) {
      csv += std::string(head) + tail + "," + std::to_string(inhabitants += 3) + "\n";
    }
  }
  csv += "Besançon,116000\nSaint-Étienne,171000\nOrleans,116500\nSete,43000\nSète,44000\n";
  return csv;
}

class UnsampledAccentsTest : public testing::LoadedFilesTest {
 protected:
  UnsampledAccentsTest()
      : user_(AddUser("ann", "user")), source_id_(AddCsv(ManyTownsCsv(), "towns.csv", "towns")) {}

  std::string Ask(const std::string& question) {
    return AskedHeadline(question, source_id_, user_);
  }

  store::User user_;
  int64_t source_id_ = 0;
};

TEST_F(UnsampledAccentsTest, FindsATownWithOrWithoutItsAccents) {
  const struct {
    std::string question;
    std::string answer;  // a text the headline holds, or "declined"
  } cases[] = {
      {"how many inhabitants does Besançon have?", "16,000"},
      {"how many inhabitants does Saint-Étienne have?", "71,000"},
      {"how many inhabitants does Orléans have?", "16,500"},
      // Folded, two cells are one name: which was meant is not known.
      {"how many inhabitants does Sète have?", "declined"},
      // Typed plain, the cell written so.
      {"how many inhabitants does Sete have?", "43,000"},
      // Part of a cell only names none.
      {"how many inhabitants does Besan have?", "declined"},
  };
  for (const auto& [question, answer] : cases) {
    SCOPED_TRACE(question);
    testing::ExpectHeadlineHolds(Ask(question), answer);
  }
}

}  // namespace
}  // namespace ks::answer
