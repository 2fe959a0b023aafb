// A period's label inside a card's sentence reads as English: an ordinary opening word in lower
// case, a month or a named year as written.
#include <gtest/gtest.h>

#include <string>

#include "answer/shape.h"

namespace ks::answer {
namespace {

TEST(CardPeriodWords, OrdinaryOpeningWordsAreLowerInASentence) {
  const std::pair<std::string, std::string> cases[] = {
      {"The last 30 days (27 Feb 2019 \u2013 28 Mar 2019)",
       " in the last 30 days (27 Feb 2019 \u2013 28 Mar 2019)"},
      {"This FY so far (1 Apr 2025 to 10 Nov 2025)",
       " in this FY so far (1 Apr 2025 to 10 Nov 2025)"},
      {"Last quarter (Jan\u2013Mar 2025)", " in last quarter (Jan\u2013Mar 2025)"},
      {"Feb 2019", " in Feb 2019"},
      {"FY 2024-25", " in FY 2024-25"},
      {"Thursday 5 Mar 2025", " in Thursday 5 Mar 2025"},  // no ordinary word: as written
  };
  for (const auto& [label, want] : cases) {
    Choices choices;
    choices.period = Period{.label = label};
    EXPECT_EQ(InPeriod(choices), want) << label;
  }
}

}  // namespace
}  // namespace ks::answer
