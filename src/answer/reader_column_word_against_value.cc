// "how many days was the weather snow" over seattle-weather.csv, whose column weather holds
// sun, rain and snow: the word names both the file and a column, and said against one of that
// column's values it is the column, the value a condition on it. It then names no rows to count:
// the rows counted are those the condition keeps, and the noun is left out of the nouns the
// count reads. Said alone ("how many weather records") it still names the file's rows.
#include <re2/re2.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The text column that the words of `noun` name as a column too, or null.
const VColumn* ColumnNamedAlike(const Hit& noun, const std::vector<Hit>& hits) {
  for (const Hit& hit : hits) {
    const VColumn* column = hit.term->col;
    if (hit.term->kind == "column" && hit.term->table == noun.term->table && column != nullptr &&
        column->kind == "text" && hit.a == noun.a && hit.b == noun.b) {
      return column;
    }
  }
  return nullptr;
}

// True when the words from `from` to `to` set a column against its value: nothing, or a verb
// of being or a sign of equality ("weather is snow", "weather = rain", "the weather was sun").
bool SetsColumnAgainst(const Road& road, size_t from, size_t to) {
  static const RE2 kLink(R"(\s*(?:(?:is|was|were|are|equals|=|:)\s*)?)");
  return from <= to &&
         RE2::FullMatch(std::string_view(road.lowered).substr(from, to - from), kLink);
}

// True when only blanks stand between a value and the column after it ("snow weather").
bool BlankBetween(const Road& road, size_t from, size_t to) {
  static const RE2 kBlank(R"(\s+)");
  return from <= to &&
         RE2::FullMatch(std::string_view(road.lowered).substr(from, to - from), kBlank);
}

// True when the reading keeps a condition on `column` and one of `values`, a value of that
// column, stands against the noun.
bool SetAgainstItsValue(const Road& road, const Hit& noun, const VColumn& column,
                        const std::vector<Hit>& values) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  if (std::none_of(filters.begin(), filters.end(),
                   [&](const Filter& filter) { return filter.column == column.name; })) {
    return false;
  }
  return std::any_of(values.begin(), values.end(), [&](const Hit& value) {
    return value.term->col == &column &&
           (SetsColumnAgainst(road, noun.b, value.a) || BlankBetween(road, value.b, noun.a));
  });
}

}  // namespace

void DropRowNounsSetAgainstValues(Road& road, const VTable* table, const std::vector<Hit>& values,
                                  const std::vector<Hit>& hits, std::vector<Hit>& nouns) {
  if (table == nullptr) return;
  std::erase_if(nouns, [&](const Hit& noun) {
    const VColumn* column = noun.term->table == table ? ColumnNamedAlike(noun, hits) : nullptr;
    if (column == nullptr || !SetAgainstItsValue(road, noun, *column, values)) return false;
    road.out.hints.push_back(StrCat("“", TextOf(road, noun), "” is the column ", column->name,
                                    ", set against its value"));
    return true;
  });
}

}  // namespace ks::answer::internal
