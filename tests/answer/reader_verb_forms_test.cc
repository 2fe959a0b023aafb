// A text column named by a verb said in its irregular past form before one of its cells: "fed
// soybean" says the feed column and its cell; "fed" elsewhere is no column.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using testing::ExpectReadings;

const Vocab& PigletTrial() {
  static const Vocab kPiglets = reader::VocabFromJson(nlohmann::json::parse(
      R"({"source_id": 4, "tables": [{"ref": "piglets", "rows": 48, "columns": [
      {"name": "gain", "kind": "number", "db_type": "DOUBLE"},
      {"name": "feed", "kind": "text", "samples": ["barley", "maize", "oats"]},
      {"name": "pen", "kind": "text", "samples": ["north", "south"]}]}]})"));
  return kPiglets;
}

TEST(VerbFormsOfColumns, PastFormBeforeACellSaysItsColumn) {
  ExpectReadings(
      PigletTrial(),
      {
          {"how many piglets were fed maize?", "piglets", {"count(*)"}, {}, {"feed = maize"}, true},
          {"what is the average gain of piglets fed oats?",
           "piglets",
           {"avg(gain)"},
           {},
           {"feed = oats"},
           true},
      });
}

TEST(VerbFormsOfColumns, PastFormWithNoCellAfterItIsNoColumn) {
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  // Nothing the feed column holds follows "fed": the question does not say which feed.
  for (const std::string_view question :
       {"how many piglets were fed?", "how many piglets were fed in the north pen?"}) {
    EXPECT_FALSE(Parse(PigletTrial(), question, calendar).complete) << question;
  }
}

}  // namespace
}  // namespace ks::answer
