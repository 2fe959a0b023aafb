#include "answer/column_pairs.h"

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

// The column's name as words, with "runner up" written as one word as "runner-up" is.
std::string PairName(const VColumn& column) {
  std::string name = Words(column.name);
  for (const std::string_view runner : {"runner up", "runners up"}) {
    if (const size_t at = name.find(runner); at != std::string::npos) {
      name.erase(at + runner.size() - 3, 1);
    }
  }
  return name;
}

// SideOf for a column whose PairName is `name`. Most names hold no word of the pair: their
// words are weighed in place, and only a name that holds one is written out again.
std::optional<Side> SideOfName(std::string_view name, const PairWords& pair) {
  std::optional<Side> side;
  size_t side_start = 0;
  size_t side_end = 0;
  for (size_t start = 0; start < name.size();) {
    const size_t end = std::min(name.find(' ', start), name.size());
    const std::string_view word = name.substr(start, end - start);
    const bool first = In(pair.first, word);
    const bool second = In(pair.second, word);
    if (first || second) {
      if (side) return std::nullopt;  // both words in one name says neither side
      side = Side{.second = second};
      side_start = start;
      side_end = end;
    }
    start = end + 1;
  }
  if (!side) return side;
  // The words joined by one blank each, the pair word as "*".
  for (size_t start = 0; start < name.size();) {
    const size_t end = std::min(name.find(' ', start), name.size());
    if (end > start) {
      if (!side->rest.empty()) side->rest += ' ';
      if (start == side_start && end == side_end) {
        side->rest += '*';
      } else {
        side->rest.append(name.substr(start, end - start));
      }
    }
    start = end + 1;
  }
  return side;
}

std::optional<Side> SideOf(const VColumn& column, const PairWords& pair) {
  if (column.kind != "text" || column.hidden) return std::nullopt;
  return SideOfName(PairName(column), pair);
}

}  // namespace

std::optional<ColumnPair> PairOf(const VTable& table, const VColumn& column) {
  if (column.kind != "text" || column.hidden) return std::nullopt;
  const std::string name = PairName(column);
  for (const PairWords& pair : kPairs) {
    const std::optional<Side> own = SideOfName(name, pair);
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
