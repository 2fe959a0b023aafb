#include "answer/place_kind_names.h"

#include <re2/re2.h>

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
  static const RE2 kCoded(R"((.*?\S)\s*\([A-Z]{2,3}\)[*†‡^]*\s*)");
  re2::StringPiece name;
  if (!RE2::FullMatch(re2::StringPiece(cell.data(), cell.size()), kCoded, &name)) return cell;
  return {name.data(), name.size()};
}

// True when at least nine in ten samples are places of `kind`.
bool NearlyAllOfKind(const VColumn& column, PlaceKind kind) {
  const auto named = static_cast<size_t>(std::count_if(
      column.samples.begin(), column.samples.end(),
      [&](const std::string& sample) { return !PlaceCodesOf(kind, WithoutCode(sample)).empty(); }));
  return named * 10 >= column.samples.size() * 9;
}

}  // namespace

std::string_view PlaceKindNoun(const VColumn& column) {
  if (column.kind != "text" || column.hidden || column.samples.size() < kFewestSamples) return {};
  if (NearlyAllOfKind(column, PlaceKind::kUsState)) return "state";
  if (NearlyAllOfKind(column, PlaceKind::kCountry)) return "country";
  return {};
}

}  // namespace ks::answer
