#include "answer/place_kind_names.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "answer/place_names.h"

namespace ks::answer {
namespace {

// Fewer samples than this say too little of what the column holds.
constexpr size_t kFewestSamples = 3;

// The place a cell names where a table writes it with its code in brackets and a mark after
// ("China (CHN)", "Great Britain (GBR)*", as medal tables do): the name before the code. The
// cell as it is otherwise.
std::string_view WithoutCode(std::string_view cell) {
  // Read by hand: this runs on every sample of every column whenever a table's terms are worked
  // out, and most cells end in no bracket at all.
  size_t end = cell.size();
  while (end > 0 && cell[end - 1] == ' ') --end;
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (std::string_view mark : {"*", "^", "\u2020", "\u2021"}) {
      if (!cell.substr(0, end).ends_with(mark)) continue;
      end -= mark.size();
      stripped = true;
    }
  }
  if (end < 5 || cell[end - 1] != ')') return cell;
  const size_t open = cell.rfind('(', end - 1);
  if (open == std::string_view::npos || open == 0) return cell;
  const std::string_view code = cell.substr(open + 1, end - open - 2);
  if (code.size() < 2 || code.size() > 3 ||
      !std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
    return cell;
  }
  size_t name_end = open;
  while (name_end > 0 && (cell[name_end - 1] == ' ' || cell[name_end - 1] == '\t')) --name_end;
  return name_end == 0 ? cell : cell.substr(0, name_end);
}

// True when at least nine in ten samples are places of `kind`. Every text column of a table
// is asked this when its terms are worked out: the count stops once too many cells are not.
bool NearlyAllOfKind(const VColumn& column, PlaceKind kind) {
  const size_t samples = column.samples.size();
  size_t others = 0;
  for (const std::string& sample : column.samples) {
    if (!PlaceCodesOf(kind, WithoutCode(sample)).empty()) continue;
    // named * 10 >= samples * 9 holds only while others * 10 <= samples.
    if (++others * 10 > samples) return false;
  }
  return true;
}

}  // namespace

std::string_view PlaceKindNoun(const VColumn& column) {
  if (column.kind != "text" || column.hidden || column.samples.size() < kFewestSamples) return {};
  if (NearlyAllOfKind(column, PlaceKind::kUsState)) return "state";
  if (NearlyAllOfKind(column, PlaceKind::kCountry)) return "country";
  return {};
}

}  // namespace ks::answer
