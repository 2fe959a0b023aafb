// A negation said once before a list of values is said of each of them: "the country was not
// Belgium, Germany, or the Netherlands" keeps the rows of none of the three. A value joined to a
// negated value of the same column by a comma, "or", "and" or "nor" alone is negated too; any
// other word between them ends the list ("not in London, but in Sales").
#include <re2/re2.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"

namespace ks::answer::internal {

bool NegatedAsListGoesOn(const Road& road, const std::vector<Hit>& negated, const Hit& hit) {
  static const RE2 kJoiner(
      R"(^\s*(?:,\s*(?:(?:or|and|nor)\s+)?|(?:or|and|nor)\s+)(?:the\s+)?["“'‘]?$)");
  return std::any_of(negated.begin(), negated.end(), [&](const Hit& before) {
    if (before.term->col != hit.term->col || before.b > hit.a) return false;
    // The closing quote of the value before belongs to it.
    size_t from = before.b;
    while (from < hit.a && (road.lowered[from] == '"' || road.lowered[from] == '\'')) ++from;
    return RE2::FullMatch(std::string_view(road.lowered).substr(from, hit.a - from), kJoiner);
  });
}

}  // namespace ks::answer::internal
