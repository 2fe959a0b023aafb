/*
 * Checks that repeated suggested names are made distinct in place while the other fields of each
 * guess stay as they were. Uniqued wraps plain strings in guesses and reads them back, which lets
 * the cases be written as lists of names.
 */
#include "files/core/column_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::files::core {
namespace {

std::vector<std::string> Uniqued(const std::vector<std::string>& suggested) {
  std::vector<ColumnGuess> guesses;
  for (const std::string& name : suggested) guesses.push_back({.suggested_name = name});
  KeepSuggestedNamesUnique(guesses);
  std::vector<std::string> out;
  for (const ColumnGuess& guess : guesses) out.push_back(guess.suggested_name);
  return out;
}

// A suffix must be free in the whole list, later entries included. For amount, amount, amount_2
// the second entry cannot take _2, which the third already has, so it becomes amount_3. Names are
// compared without letter case, but a renamed one keeps its own: Col, col gives col_2.
TEST(KeepSuggestedNamesUnique, LaterDuplicatesTakeTheNextFreeSuffix) {
  struct Case {
    const char* what;
    std::vector<std::string> in;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"distinct names stay", {"date", "amount", "region"}, {"date", "amount", "region"}},
      {"three folded together",
       {"amount_usd", "amount_usd", "amount_usd", "region"},
       {"amount_usd", "amount_usd_2", "amount_usd_3", "region"}},
      {"a name that already reads like a suffix keeps it",
       {"amount", "amount", "amount_2"},
       {"amount", "amount_3", "amount_2"}},
      {"suffixed name first", {"amount_2", "amount", "amount"}, {"amount_2", "amount", "amount_3"}},
      {"letter case does not make names different", {"Col", "col"}, {"Col", "col_2"}},
      {"fallback names too", {"column", "column"}, {"column", "column_2"}},
      {"nothing to do", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Uniqued(c.in), c.want) << c.what;
}

TEST(KeepSuggestedNamesUnique, LeavesTheRestOfTheGuessAlone) {
  std::vector<ColumnGuess> guesses = {
      {"Amount (USD)", "amount_usd", "DOUBLE", "decimal", false, ""},
      {"Amount USD", "amount_usd", "BIGINT", "integer", true, "note"},
  };
  KeepSuggestedNamesUnique(guesses);
  // Comparing the whole struct makes a change to any of the other fields fail the test too.
  EXPECT_EQ(guesses[1],
            (ColumnGuess{"Amount USD", "amount_usd_2", "BIGINT", "integer", true, "note"}));
}

}  // namespace
}  // namespace ks::files::core
