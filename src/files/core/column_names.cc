#include "files/core/column_names.h"

#include <absl/strings/str_cat.h>

#include <set>
#include <string>

#include "files/core/text_forms.h"

namespace ks::files::core {

void KeepSuggestedNamesUnique(std::vector<ColumnGuess>& columns) {
  // Every plain name is reserved first, so that a header which already reads
  // amount_2 keeps it and the renamed duplicate moves on to amount_3.
  std::set<std::string> taken;
  for (const ColumnGuess& guess : columns) taken.insert(LowerText(guess.suggested_name));
  std::set<std::string> seen;
  for (ColumnGuess& guess : columns) {
    const std::string plain = LowerText(guess.suggested_name);
    if (seen.insert(plain).second) continue;
    std::string candidate;
    for (int suffix = 2;; ++suffix) {
      candidate = absl::StrCat(guess.suggested_name, "_", suffix);
      if (taken.insert(LowerText(candidate)).second) break;
    }
    guess.suggested_name = candidate;
  }
}

}  // namespace ks::files::core
