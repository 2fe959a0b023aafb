#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/words.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// The column terms visited for a question over one table of the given column names.
std::vector<std::string> VisitNamesColumnTerms(const std::vector<std::string>& names,
                                               const std::string& question) {
  nlohmann::json columns = nlohmann::json::array();
  for (const std::string& name : names) {
    columns.push_back({{"name", name}, {"kind", "number"}, {"role", "measure"}});
  }
  const Vocab vocab =
      reader::VocabFromJson(nlohmann::json{{"tables", {{{"ref", "stats"}, {"columns", columns}}}}});
  const QuestionText text(question);
  std::vector<std::string> got;
  VisitTerms(
      vocab, {},
      [&](Term& term) {
        if (term.col != nullptr) got.push_back(term.words + "@" + term.col->name);
      },
      &text);
  return got;
}

// A name's words said hyphened, and a short word of it written out in full: each only where the
// question says it so, and a written-out word only where no other column shares the short one.
TEST(VisitNames, HyphenedAndWrittenOutNamesFollowTheQuestion) {
  struct Case {
    std::vector<std::string> names;
    std::string question;
    std::string term;
    bool want;
  };
  const Case cases[] = {
      {{"year_round_share"}, "average year-round share", "year-round share@year_round_share", true},
      {{"long_term_care_cost"},
       "total long-term-care cost",
       "long-term-care cost@long_term_care_cost",
       true},
      {{"long_term_care_cost"},
       "total long-term care cost",
       "long-term care cost@long_term_care_cost",
       true},
      // The hyphen joins other words than the name's.
      {{"year_round_share"},
       "average year-long round share",
       "year-round share@year_round_share",
       false},
      {{"life_expect"}, "average life expectancy", "life expectancy@life_expect", true},
      // Another column's word begins with the short one: written out, it would name both.
      {{"life_expect", "expected_gain"},
       "average life expectancy",
       "life expectancy@life_expect",
       false},
      {{"life_expect"}, "average life expect", "life expectancy@life_expect", false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> got = VisitNamesColumnTerms(c.names, c.question);
    EXPECT_EQ(std::find(got.begin(), got.end(), c.term) != got.end(), c.want)
        << c.question << " -> " << c.term;
  }
}

}  // namespace
}  // namespace ks::answer
