// The noun a value of an attribute column describes, said right after the value: "large animals"
// over animal_size, "rural roads" over road_class. A column named "<thing> <attribute>" (size,
// type, class, ...) holds what kind of thing each row's thing is; the value already keeps the rows
// to that kind, and the thing's own noun after it says no more. Only where the noun is the column's
// thing, no other column's name holds it (it may then name that column), and the word is free.
#include <absl/strings/str_split.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The last words of a column name that say which kind of the thing before them a row holds.
bool AttributeWord(std::string_view word) {
  static constexpr std::string_view kWords[] = {"size",   "type",  "kind",     "class",
                                                "colour", "color", "category", "grade"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// The thing `column` holds an attribute of ("animal" of animal_size); empty when its name is not
// one thing word and one attribute word.
std::string ThingOf(const VColumn& column) {
  const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  if (words.size() != 2 || !AttributeWord(words[1]) || words[0].size() < 3) return "";
  return words[0];
}

// True when a column other than `own` has `word` among its name's words.
bool OtherColumnNames(const VTable& table, const VColumn& own, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (&column == &own || column.hidden) return false;
    const std::vector<std::string> words =
        absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
    return std::find(words.begin(), words.end(), word) != words.end();
  });
}

// True when the reading keeps the rows, or the part a share is of, to the value `hit` names.
bool ValueKept(const Road& road, const Hit& hit) {
  const auto keeps = [&](const Filter& filter) {
    return (filter.op == "=" || filter.op == "in") &&
           EqualFold(filter.column, hit.term->col->name) &&
           std::any_of(filter.values.begin(), filter.values.end(), [&](const nlohmann::json& v) {
             return v.is_string() && EqualFold(v.get<std::string>(), hit.term->value);
           });
  };
  const Choices& choices = road.out.choices;
  return std::any_of(choices.filters.begin(), choices.filters.end(), keeps) ||
         std::any_of(choices.share_of.begin(), choices.share_of.end(), keeps);
}

// True when the reading gives one figure over the rows kept: a noun that another column is named
// for cannot then ask for that column's values ("which large birds" would list bird_species).
bool OneFigureAsked(const Road& road) {
  const Choices& choices = road.out.choices;
  return !choices.measures.empty() && choices.groupings.empty() && !choices.top &&
         choices.columns.empty() && (choices.output == "number" || choices.output == "share");
}

// The bytes of the word that starts at the first letter after `at`; empty when none.
ByteSpan WordAfter(const Road& road, size_t at) {
  const std::string_view text = road.lowered;
  size_t start = at;
  while (start < text.size() && text[start] == ' ') ++start;
  size_t end = start;
  while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
  return {start, end};
}

}  // namespace

void PassOverNounOfValue(Road& road, const VTable* table, const std::vector<Hit>& values) {
  if (table == nullptr) return;
  for (const Hit& hit : values) {
    if (hit.term == nullptr || hit.term->col == nullptr || hit.b <= hit.a ||
        !ValueKept(road, hit)) {
      continue;
    }
    const VColumn& column = *hit.term->col;
    const std::string thing = ThingOf(column);
    if (thing.empty() || (OtherColumnNames(*table, column, thing) && !OneFigureAsked(road))) {
      continue;
    }
    const ByteSpan noun = WordAfter(road, hit.b);
    if (noun.start == hit.b || noun.end == noun.start || !road.Free(noun.start, noun.end)) continue;
    const std::string_view said =
        std::string_view(road.lowered).substr(noun.start, noun.end - noun.start);
    if (said != thing && Singular(said) != thing) continue;
    road.Take(noun.start, noun.end);
    road.out.hints.push_back(StrCat("“", road.question.substr(noun.start, noun.end - noun.start),
                                    "” is what ", column.name, " describes"));
  }
}

}  // namespace ks::answer::internal
