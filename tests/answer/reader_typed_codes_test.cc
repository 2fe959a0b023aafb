// Codes typed in lower case and rows named by their number: "with oj" over a column of OJ and
// VC, "did wool a have" right after the column's word, and "respondent 1001" over the table's
// one identifier column.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;

Vocab TypedCodesFile(std::string_view table) { return testing::FileVocab(table, 5); }

std::vector<std::string> TypedCodeFilters(std::string_view table, std::string_view question) {
  const Parsed parsed =
      Parse(TypedCodesFile(table), question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
  return FilterTexts(parsed.choices);
}

// Looms tested by their yarn's code and the load set on them; `more` adds columns.
std::string LoomTrials(std::string_view yarn, std::string_view more = "") {
  return StrCat(R"({"ref": "loom_trials", "rows": 60, "columns": [
      {"name": "snaps", "kind": "number", "role": "measure"},
      {"name": "yarn", "kind": "text", "role": "grouping", )",
                yarn, R"(},
      {"name": "load", "kind": "text", "role": "grouping", "distinct": 3,
       "samples": ["L", "M", "H"]})",
                more, R"(]})");
}

TEST(TypedCodes, AOneLetterCodeRightAfterItsColumnBeforeAVerbPrepositionOrPlural) {
  const std::string yarn = R"("distinct": 2, "samples": ["A", "B"])";
  struct Case {
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"how many snaps did yarn a have?", {"yarn = A"}},
      {"what was the total of snaps for yarn a in the trials?", {"yarn = A"}},
      {"did yarn b get more snaps at load h?", {"load = H", "yarn = B"}},
      // No article stands before a plural: "yarn a looms" are the looms of yarn A.
      {"what is the average of snaps of yarn a looms?", {"yarn = A"}},
      // "a" before a noun is the article, before a plural one too when it is one thing.
      {"how many snaps does yarn a loom take?", {}},
      {"how many snaps does yarn a series take?", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedCodeFilters(LoomTrials(yarn), c.question), c.filters) << c.question;
  }
}

// Samples grown with one of two feeds, each at a few doses; `feed` the feed column's fields.
std::string FeedTrials(std::string_view feed, std::string_view more = "") {
  return StrCat(R"({"ref": "feed_trials", "rows": 60, "columns": [
      {"name": "growth", "kind": "number", "role": "measure"},
      {"name": "feed", "kind": "text", "role": "grouping", )",
                feed, R"(},
      {"name": "dose", "kind": "number", "distinct": 3})",
                more, R"(]})");
}

TEST(TypedCodes, AShortCodeThatIsNoWordIsReadAloneInLowerCase) {
  const std::string feeds = R"("distinct": 2, "samples": ["PJ", "XVC"])";
  struct Case {
    std::string table;
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {FeedTrials(feeds), "what was the average growth with pj?", {"feed = PJ"}},
      {FeedTrials(feeds), "how many samples were given xvc?", {"feed = XVC"}},
      // Among other cells that are no codes.
      {FeedTrials(R"("distinct": 3, "samples": ["PJ", "XVC", "Other"])"),
       "what was the average growth with xvc?",
       {"feed = XVC"}},
      // A code spelled as an English word is read only as written ("ME" of a state).
      {FeedTrials(R"("distinct": 2, "samples": ["ME", "NH"])"), "show me the average growth", {}},
      {FeedTrials(R"("distinct": 2, "samples": ["CAN", "MEX"])"),
       "what can the average growth be?",
       {}},
      // Two columns hold it: which one is meant is not known.
      {FeedTrials(feeds,
                  R"(, {"name": "batch", "kind": "text", "distinct": 2, "samples": ["PJ", "QR"]})"),
       "what was the average growth with pj?",
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedCodeFilters(c.table, c.question), c.filters) << c.question;
  }
}

// Answers of a diet survey, one row per person; `id` the identifier column's fields, `more`
// adds columns.
std::string DietSurvey(std::string_view id, std::string_view more = "") {
  return StrCat(R"({"ref": "diet_survey", "rows": 400, "columns": [
      {"name": "id", "kind": "number", )",
                id, R"(},
      {"name": "kcal", "kind": "number", "role": "measure"},
      {"name": "age", "kind": "number", "role": "measure"})",
                more, R"(]})");
}

// Weights of birds taken on a few days; `bird` the bird column's fields.
std::string BirdWeights(std::string_view bird) {
  return StrCat(R"({"ref": "bird_weights", "rows": 120, "columns": [
      {"name": "mass", "kind": "number", "role": "measure"},
      {"name": "bird", )",
                bird, R"(},
      {"name": "ration", "kind": "text", "distinct": 3, "samples": ["1", "2", "3"]}]})");
}

TEST(TypedCodes, ANumberAfterTheRowsNounIsTheRowsIdentifier) {
  const std::string one_each = R"("role": "id", "distinct": 400)";
  const std::string birds = R"("kind": "text", "distinct": 12,
      "samples": ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"])";
  struct Case {
    std::string table;
    const char* question;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {DietSurvey(one_each), "what was the kcal of respondent 1001?", {"id = 1001"}},
      {DietSurvey(one_each), "how old is patient 17?", {"id = 17"}},
      // A number after a word that names no record is no identifier.
      {DietSurvey(one_each), "what was the kcal on page 3?", {}},
      {DietSurvey(one_each), "what was the kcal in row 3?", {}},
      // Nor where a column names the noun.
      {DietSurvey(one_each,
                  R"(, {"name": "respondent group", "kind": "text", "distinct": 3,
                       "samples": ["X", "Y", "Z"]})"),
       "what was the kcal of respondent 1001?",
       {}},
      // Nor over an "id" that repeats across rows.
      {DietSurvey(R"("role": "id", "distinct": 20)"), "what was the kcal of respondent 7?", {}},
      // A column of numbers kept as text named as the noun: compared as the text.
      {BirdWeights(birds), "what did bird 10 weigh?", {"bird = 10"}},
      // A number it cannot hold.
      {BirdWeights(birds), "what did bird 250 weigh?", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypedCodeFilters(c.table, c.question), c.filters) << c.question;
  }
}

}  // namespace
}  // namespace ks::answer
