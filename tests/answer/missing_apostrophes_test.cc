// A negation typed without its apostrophe ("werent") is read as the negation; words that are
// other English words ("wont", "cant") and words the data holds are left as typed.
#include "answer/missing_apostrophes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// Builds the claims table both parsers read. The status_samples text is spliced into the JSON
// unquoted, so it must itself be a JSON array; the column's distinct count is fixed at 2, so
// callers pass two values to match.
Vocab ApprovalsVocab(std::string_view status_samples) {
  return reader::VocabFromJson(nlohmann::json::parse(
      std::string(R"({"source_id": 4, "tables": [{"ref": "claims", "rows": 9, "columns": [
      {"name": "Employee", "kind": "text", "distinct": 2, "samples": ["Ann Lee", "Bo Chan"]},
      {"name": "Status", "kind": "text", "distinct": 2, "samples": )") +
      std::string(status_samples) + R"(},
      {"name": "Amount", "kind": "number", "samples": ["10", "20"], "distinct": 2}]}]})"));
}

TEST(RestoreApostrophes, WritesBackTheApostropheOfANegation) {
  const Vocab vocab = ApprovalsVocab(R"(["Approved", "Rejected"])");
  struct Case {
    const char* question;
    const char* restored;  // null: left as typed
  };
  // Beyond the plain case, these check that a capital is kept ("Didnt" gives "Didn't") and that
  // two negations in one question are both written back.
  const Case cases[] = {
      {"how many claims werent approved", "how many claims weren't approved"},
      {"Which claims Didnt get paid?", "Which claims Didn't get paid?"},
      {"claims that arent approved and dont have a note",
       "claims that aren't approved and don't have a note"},
      // Other English words, and the apostrophe already typed.
      {"claims we wont pay", nullptr},
      {"claims we cant pay", nullptr},
      {"claims that weren't approved", nullptr},
      // Part of a longer word.
      {"claims by dontlee", nullptr},
  };
  for (const Case& c : cases) {
    // The marker shows whether the call wrote to out: when it returns false, "untouched" must
    // still be there.
    std::string out = "untouched";
    const bool restored = internal::RestoreApostrophes(vocab, c.question, out);
    EXPECT_EQ(restored, c.restored != nullptr) << c.question;
    EXPECT_EQ(out, c.restored != nullptr ? c.restored : "untouched") << c.question;
  }
}

TEST(RestoreApostrophes, LeavesAWordTheDataHolds) {
  // The cell is "Isnt" while the question types "isnt", so the data's word has to be recognised
  // whatever its case.
  const Vocab vocab = ApprovalsVocab(R"(["Isnt", "Approved"])");
  std::string out;
  EXPECT_FALSE(internal::RestoreApostrophes(vocab, "how many claims are isnt", out));
}

TEST(RestoreApostrophes, ANegationWithoutItsApostropheReadsAsWithIt) {
  const Vocab vocab = ApprovalsVocab(R"(["Approved", "Rejected"])");
  // Both parses share one fixed day, so only the question's spelling differs between them.
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  const Parsed typed = Parse(vocab, "how many claims werent approved", calendar);
  const Parsed written = Parse(vocab, "how many claims weren't approved", calendar);
  // Completeness is checked as well because two failed readings could have equal, empty filters
  // and measures, and the comparisons below would then pass.
  EXPECT_TRUE(typed.complete);
  EXPECT_TRUE(written.complete);
  EXPECT_EQ(testing::FilterTexts(typed.choices), testing::FilterTexts(written.choices));
  EXPECT_EQ(testing::MeasureTexts(typed.choices), testing::MeasureTexts(written.choices));
}

}  // namespace
}  // namespace ks::answer
