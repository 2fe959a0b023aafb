#include "answer/reader_difference_names.h"

#include "answer/everyday_column_names.h"
#include "base/strings.h"

namespace ks::answer {

void AddDifferentialNames(const VTable& table, const VColumn& column, std::string_view words,
                          std::vector<std::string>& names) {
  constexpr std::string_view kWritten = "difference";
  if (column.kind != "number" || !words.ends_with(kWritten)) return;
  const std::string_view before = words.substr(0, words.size() - kWritten.size());
  // Only a difference of something ("goal difference"): a Difference alone is as often a gap
  // behind the winner, and the word is not the end of another ("nondifference").
  if (before.size() < 2 || before.back() != ' ') return;
  if (AnyColumnHoldsWord(table, "differential")) return;
  names.push_back(StrCat(before, "differential"));
}

}  // namespace ks::answer
