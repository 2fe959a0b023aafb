#include "answer/place_kind_names.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "answer/place_names.h"

namespace ks::answer {
namespace {

// Fewer samples than this say too little of what the column holds.
constexpr size_t kFewestSamples = 3;

// True when at least nine in ten samples are places of `kind`.
bool NearlyAllOfKind(const VColumn& column, PlaceKind kind) {
  const auto named = static_cast<size_t>(std::count_if(
      column.samples.begin(), column.samples.end(),
      [&](const std::string& sample) { return !PlaceCodesOf(kind, sample).empty(); }));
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
