// The word after a verb of several figures that says which of them it means: "which grossed
// more worldwide" over a US gross and a worldwide gross, "which grossed the most in the US".
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

bool NameHoldsWord(const VColumn& column, std::string_view word) {
  const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

const VColumn* FigureQualifiedAfter(const Road& road, const std::vector<const VColumn*>& figures,
                                    size_t verb_start, size_t verb_end,
                                    std::pair<size_t, size_t>& said) {
  // A place as short as "US" is read only after "in the", where it can be no pronoun; a bare
  // word must be long enough to single a figure out.
  static const RE2 kQualifier(R"(^\s+(?:(?:the\s+)?(?:most|least|more|less)\s+(?:money\s+)?)?)"
                              R"((?:(in\s+the\s+([a-z]{2,}))|([a-z]{3,}))\b)");
  const std::string_view after = std::string_view(road.lowered).substr(verb_end);
  re2::StringPiece in_place, place, word;
  if (!RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kQualifier, &in_place,
                         &place, &word)) {
    return nullptr;
  }
  // Only what grossed stands with the place it grossed in: a film "made in the US" may have
  // been shot there.
  static const RE2 kGrossVerb(R"(^gross(?:ed|es)?$)");
  const std::string_view verb =
      std::string_view(road.lowered).substr(verb_start, verb_end - verb_start);
  if (!place.empty() && !RE2::FullMatch(re2::StringPiece(verb.data(), verb.size()), kGrossVerb)) {
    return nullptr;
  }
  const re2::StringPiece named = place.empty() ? word : place;
  const std::string_view text(named.data(), named.size());
  const VColumn* picked = nullptr;
  for (const VColumn* figure : figures) {
    if (!NameHoldsWord(*figure, text)) continue;
    if (picked != nullptr) return nullptr;
    picked = figure;
  }
  if (picked == nullptr) return nullptr;
  // "in the US" is taken whole; a bare word alone.
  const size_t end = road.OffsetOf(named) + named.size();
  const size_t start = place.empty() ? road.OffsetOf(named) : road.OffsetOf(in_place);
  if (!road.Free(start, end)) return nullptr;
  said = {start, end};
  return picked;
}

}  // namespace ks::answer::internal
