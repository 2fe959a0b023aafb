// One column asked of the rows a value picks, where that value stands on many rows: "what is
// the scientific name of the American Bullfrog" over a table with a row per species and county.
// The reader cannot know that the column takes one value over those rows, so it lists the
// column's different values and the engine answers only when there is exactly one, unless the
// question asks for them in the plural. Also "the species code" for gap_species_code: a code
// named by the noun just before it, where one column alone ends in those words. And a count of
// different things named by a column's name without its identifier ending ("how many different
// counties" over county_id).
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The endings of an identifier column's name that leave what it identifies ("county id").
constexpr std::string_view kIdentifierEndings[] = {" id", " code", " no", " number", " key"};

bool Visible(const VColumn& column) { return !column.hidden && !column.personal; }

// True when every filter keeps one value, none on `asked`: a text that stands in one column
// alone, or an exact figure of a number column ("a position of 11"), beside at least one such
// text. A figure alone may be any number of rows' figure, and says nothing of which of them.
bool PicksByOneValueEach(const VTable& table, const std::vector<Filter>& filters,
                         const VColumn& asked) {
  bool text_said = false;
  for (const Filter& filter : filters) {
    const VColumn* column = table.Column(filter.column);
    if (filter.from != "user" || column == nullptr || filter.op != "=" ||
        filter.values.size() != 1 || column == &asked) {
      return false;
    }
    const nlohmann::json& value = filter.values.front();
    if (column->kind == "number" && value.is_number()) continue;
    if (column->kind != "text" || !value.is_string() ||
        ColumnsHolding(table, value.get<std::string>()) != 1) {
      return false;
    }
    text_said = true;
  }
  return text_said;
}

}  // namespace

bool NounFreeForColumn(const Road& road, const std::vector<Hit>& accepted, size_t start, size_t end,
                       const VColumn* column) {
  bool read_as_rows = false;
  for (const Hit& hit : accepted) {
    if (hit.term == nullptr || hit.a >= end || hit.b <= start) continue;
    const bool exact = hit.a == start && hit.b == end;
    if (!exact || (hit.term->kind != kRowNoun && (column == nullptr || hit.term->col != column))) {
      return false;
    }
    read_as_rows = true;
  }
  return read_as_rows || road.Free(start, end);
}

const VColumn* ColumnOfPluralNoun(const VTable& table, std::string_view phrase) {
  const std::string said = Lower(TrimSpace(phrase));
  const std::string singular = Singular(said);
  const VColumn* found = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (!Visible(column)) continue;
    const std::string words = Words(column.name);
    bool named = words == said || words == singular;
    for (std::string_view ending : kIdentifierEndings) {
      if (named || !words.ends_with(ending) || words.size() == ending.size()) continue;
      const std::string_view stem = std::string_view(words).substr(0, words.size() - ending.size());
      named = stem == said || stem == singular;
    }
    if (!named) continue;
    if (found != nullptr) return nullptr;
    found = &column;
  }
  return found;
}

void ReadCodeOfNoun(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  if (table == nullptr || !Contains(road.lowered, " code")) return;
  // "the species code of the White-tailed Deer": the one column whose name ends in "species
  // code" ("gap_species_code"), when the noun is free or only the rows' noun.
  static const RE2 kCode(R"(\b([a-z]+)\s+(codes?)\b)");
  re2::StringPiece rest(road.lowered), noun, code;
  while (RE2::FindAndConsume(&rest, kCode, &noun, &code)) {
    const size_t noun_at = road.OffsetOf(noun);
    const size_t code_at = road.OffsetOf(code);
    // "stations that have an airport code" keeps those whose code is filled in, which
    // ReadEmptyCells reads; no code is asked for there.
    static const RE2 kHad(R"(\b(?:have|has|had|with|without)\s+(?:an?\s+|no\s+)?$)");
    if (!road.Free(code_at, code_at + code.size()) ||
        IsStopWord(std::string_view(noun.data(), noun.size())) ||
        RE2::PartialMatch(re2::StringPiece(road.lowered.data(), noun_at), kHad)) {
      continue;
    }
    // "species code" and "county codes" alike: the noun as said, or its singular.
    const std::string said(noun.data(), noun.size());
    const std::string as_said = StrCat(" ", said, " code");
    const std::string singular = StrCat(" ", Singular(said), " code");
    const VColumn* found = nullptr;
    for (const VColumn& column : table->Columns()) {
      const std::string words = StrCat(" ", Words(column.name));
      if (!Visible(column) || !(words.ends_with(as_said) || words.ends_with(singular))) continue;
      if (found != nullptr) return;
      found = &column;
    }
    if (found == nullptr) continue;
    // The noun may be read already, as the rows' noun or as a name of that same column.
    if (!NounFreeForColumn(road, accepted, noun_at, noun_at + noun.size(), found)) continue;
    road.Take(noun_at, code_at + code.size());
    // Read as a name of the column, the noun grouped by it; the pair asks for its value instead.
    if (const auto grouped = road.out.group_at.find(found->name);
        grouped != road.out.group_at.end() && grouped->second == noun_at) {
      road.out.group_at.erase(grouped);
      std::erase_if(road.out.choices.groupings,
                    [&](const Grouping& grouping) { return grouping.column == found->name; });
    }
    if (std::find(road.noun_columns.begin(), road.noun_columns.end(), found) ==
        road.noun_columns.end()) {
      road.noun_columns.push_back(found);
    }
    road.out.hints.push_back(StrCat(
        "“", road.question.substr(noun_at, code_at + code.size() - noun_at), "” is ", found->name));
    return;
  }
}

bool OneValueOfRows(Road& road, const VTable& table, const VColumn& asked) {
  // A column of text asked of rows picked by text values, and exact figures beside them: the
  // rows may be many, and the engine answers only when the column holds one value over all of
  // them.
  if (asked.kind != "text" || !Visible(asked) ||
      !PicksByOneValueEach(table, road.out.choices.filters, asked)) {
    return false;
  }
  // "what are the symbols of the groups of kind DNA" asks for all of them, however many.
  static const RE2 kManyAsked(R"(^\s*(?:what|which)\s+(?:are|were)\s+the\b)");
  road.out.one_value_asked = !RE2::PartialMatch(road.lowered, kManyAsked);
  return true;
}

}  // namespace ks::answer::internal
