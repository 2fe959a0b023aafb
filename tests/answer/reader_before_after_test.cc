// A figure measured before and after something and kept as "pre" and "post" columns, said by
// the figure's word and "before" or "after" ("the weight before the study"), or with "pre" and
// "post" written apart ("the pre-treatment weight").
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

using testing::FilterTexts;
using testing::MeasureTexts;

// Pupils tested and weighed before and after a sports course: pre_score and post_score are
// their scores, pre_wt and post_wt their weights.
constexpr std::string_view kReadingCourse = R"({"ref": "sports_course", "rows": 40, "columns": [
    {"name": "pupil", "kind": "number", "role": "id"},
    {"name": "school", "kind": "text", "distinct": 2, "filled": 40, "samples": ["Elm", "Oak"]},
    {"name": "pre_score", "kind": "number"},
    {"name": "post_score", "kind": "number"},
    {"name": "pre_wt", "kind": "number"},
    {"name": "post_wt", "kind": "number"}]})";

Parsed ReadBeforeAfter(std::string_view question) {
  static const Vocab kVocab = testing::FileVocab(kReadingCourse, 8);
  return Parse(kVocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

TEST(BeforeAfterNames, FigureSaidBeforeOrAfterReadsItsColumn) {
  struct Case {
    std::string_view question;
    std::string measure;
    std::vector<std::string> filters;
  };
  const Case cases[] = {
      {"what was the average score before the course?", "avg(pre_score)", {}},
      {"what was the highest score after the course", "max(post_score)", {}},
      {"average score after the test at Elm school", "avg(post_score)", {"school = Elm"}},
      {"what was the average weight before the course", "avg(pre_wt)", {}},
      {"what was the average pre-course weight", "avg(pre_wt)", {}},
      {"average post-test weight", "avg(post_wt)", {}},
      {"average weight after", "avg(post_wt)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    const Parsed parsed = ReadBeforeAfter(c.question);
    EXPECT_TRUE(parsed.complete);
    EXPECT_EQ(MeasureTexts(parsed.choices), std::vector<std::string>{c.measure});
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters);
  }
}

TEST(BeforeAfterNames, WordsThatNameNeitherColumnAreNotRead) {
  // "marks" says no part of either name; "before the holidays" is no study or treatment.
  for (const std::string_view question :
       {"what was the average marks before the course", "average score before the holidays"}) {
    SCOPED_TRACE(question);
    EXPECT_FALSE(ReadBeforeAfter(question).complete);
  }
}

}  // namespace
}  // namespace ks::answer
