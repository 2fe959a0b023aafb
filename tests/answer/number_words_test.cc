#include "answer/number_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace ks::answer {
namespace {

struct NumberWordCase {
  std::string_view word;
  std::optional<int> cardinal;
  std::optional<int> ordinal;
};

TEST(NumberWords, ReadWholeLowerCaseWordsOnly) {
  const NumberWordCase cases[] = {
      {"zero", 0, std::nullopt},
      {"one", 1, std::nullopt},
      {"twelve", 12, std::nullopt},
      {"nineteen", 19, std::nullopt},
      {"twenty", 20, std::nullopt},
      {"forty", 40, std::nullopt},
      {"hundred", 100, std::nullopt},
      {"first", std::nullopt, 1},
      {"second", std::nullopt, 2},
      {"twelfth", std::nullopt, 12},
      {"twentieth", std::nullopt, 20},
      // Digits, joined forms, plurals, misspellings, capitals and parts of words are no number
      // words: their readers take digits and endings themselves.
      {"12", std::nullopt, std::nullopt},
      {"2nd", std::nullopt, std::nullopt},
      {"twenty-one", std::nullopt, std::nullopt},
      {"twentyone", std::nullopt, std::nullopt},
      {"seconds", std::nullopt, std::nullopt},
      {"fourty", std::nullopt, std::nullopt},
      {"Three", std::nullopt, std::nullopt},
      {"thir", std::nullopt, std::nullopt},
      {"million", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const NumberWordCase& one : cases) {
    EXPECT_EQ(CardinalWordValue(one.word), one.cardinal) << one.word;
    EXPECT_EQ(OrdinalWordValue(one.word), one.ordinal) << one.word;
  }
}

// Each word written for a value reads back as that value, and a value with no word gets "".
TEST(NumberWords, WordForAValueReadsBack) {
  for (int value = -1; value <= 101; ++value) {
    const std::string_view cardinal = CardinalWord(value);
    const bool has_word = (value >= 0 && value <= 20) || (value % 10 == 0 && value >= 30);
    EXPECT_EQ(!cardinal.empty(), has_word) << value;
    if (has_word) {
      EXPECT_EQ(CardinalWordValue(cardinal), value) << value;
    }
    const std::string_view ordinal = OrdinalWord(value);
    EXPECT_EQ(!ordinal.empty(), value >= 1 && value <= 20) << value;
    if (!ordinal.empty()) {
      EXPECT_EQ(OrdinalWordValue(ordinal), value) << value;
    }
  }
}

}  // namespace
}  // namespace ks::answer
