#include "answer/column_pairs.h"

#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ks::answer {
namespace {

struct PairWords {
  std::array<std::string_view, 4> first;
  std::array<std::string_view, 4> second;
  bool journey = false;
  bool contest = false;
};

constexpr std::array kPairs = {
    PairWords{
        {"origin", "orig", "departure", "from"}, {"destination", "dest", "arrival", "to"}, true},
    PairWords{{"source", "src", "sender", ""}, {"target", "dst", "recipient", "receiver"}, true},
    PairWords{{"home", "", "", ""}, {"away", "visitor", "visiting", ""}, false},
    PairWords{{"winner", "winning", "champion", "champions"},
              {"loser", "losing", "runnerup", "runnersup"},
              false,
              true},
    PairWords{{"buyer", "purchaser", "", ""}, {"seller", "vendor", "", ""}, false},
};

bool In(const std::array<std::string_view, 4>& words, std::string_view word) {
  return !word.empty() && std::find(words.begin(), words.end(), word) != words.end();
}

// The column's name with its pair word put as "*" ("origin airport" is "* airport"), and which
// side of `pair` the word is; empty when its name holds no word of the pair.
struct Side {
  std::string rest;
  bool second = false;
};

std::optional<Side> SideOf(const VColumn& column, const PairWords& pair) {
  if (column.kind != "text" || column.hidden) return std::nullopt;
  // "runner up" is one word of a pair, as "runner-up" is written.
  std::string name = Words(column.name);
  for (const std::string_view runner : {"runner up", "runners up"}) {
    if (const size_t at = name.find(runner); at != std::string::npos)
      name.erase(at + runner.size() - 3, 1);
  }
  std::vector<std::string> words = absl::StrSplit(name, ' ', absl::SkipEmpty());
  std::optional<Side> side;
  for (std::string& word : words) {
    const bool first = In(pair.first, word);
    const bool second = In(pair.second, word);
    if (!first && !second) continue;
    if (side) return std::nullopt;  // both words in one name says neither side
    side = Side{.second = second};
    word = "*";
  }
  if (side) side->rest = absl::StrJoin(words, " ");
  return side;
}

}  // namespace

std::optional<ColumnPair> PairOf(const VTable& table, const VColumn& column) {
  for (const PairWords& pair : kPairs) {
    const std::optional<Side> own = SideOf(column, pair);
    if (!own) continue;
    const VColumn* other = nullptr;
    int same_side = 0;
    for (const VColumn& candidate : table.Columns()) {
      const std::optional<Side> side = SideOf(candidate, pair);
      if (!side || side->rest != own->rest) continue;
      if (side->second == own->second) {
        ++same_side;
      } else if (other != nullptr) {
        return std::nullopt;  // three columns of one pair: which two belong together is unsure
      } else {
        other = &candidate;
      }
    }
    if (other == nullptr || same_side != 1) return std::nullopt;
    return own->second ? ColumnPair{other, &column, pair.journey, pair.contest}
                       : ColumnPair{&column, other, pair.journey, pair.contest};
  }
  return std::nullopt;
}

}  // namespace ks::answer
