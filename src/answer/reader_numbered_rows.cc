// One row named by its number: "order 10250" over a table named Order whose Id holds one row
// each keeps that row, and "when was order 10250 placed" asks for its date. The number must
// follow the table's own noun and the Id must be a whole-number identifier of one row each, or
// the question names something else.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The most digits a row's number is read with.
constexpr size_t kMostDigits = 15;

// The table's whole-number Id of one row each, named for its noun; null when there is none.
const VColumn* OwnIdColumn(const VTable& table, std::string_view noun) {
  const VColumn* id = IdColumnOf(table, noun, /*table_noun=*/true);
  if (id == nullptr || id->kind != "number" || id->role != "id" ||
      (id->distinct >= 0 && id->distinct < table.rows)) {
    return nullptr;
  }
  return id;
}

// Verbs that say an order or a booking was made: its own date ("order date") tells when.
bool MakingVerb(std::string_view verb) {
  static constexpr std::string_view kMaking[] = {"placed",  "made",   "created", "made",
                                                 "entered", "booked", "opened",  "submitted"};
  return std::find(std::begin(kMaking), std::end(kMaking), verb) != std::end(kMaking);
}

// The date column that says when the row's thing happened: the one whose name holds the verb
// ("shipped" of shipped_date), else for a verb of making or none the one named for the noun
// ("order date"), else without a verb the only date column; null when unsure.
const VColumn* DateOfRow(const VTable& table, std::string_view noun, std::string_view verb) {
  const std::vector<const VColumn*> dates = table.DateColumns();
  const auto named = [&](std::string_view word) -> const VColumn* {
    const VColumn* found = nullptr;
    for (const VColumn* column : dates) {
      const std::string words = StrCat(" ", Words(column->name), " ");
      if (!Contains(words, StrCat(" ", word, " "))) continue;
      if (found != nullptr) return nullptr;
      found = column;
    }
    return found;
  };
  if (!verb.empty()) {
    if (const VColumn* column = named(verb)) return column;
    if (!MakingVerb(verb)) return nullptr;
  }
  if (const VColumn* column = named(noun)) return column;
  return verb.empty() && dates.size() == 1 ? dates.front() : nullptr;
}

}  // namespace

void ReadNumberedRow(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const std::string noun = TableNoun(*table);
  if (noun.size() < 3 || !Contains(road.lowered, noun)) return;
  const VColumn* id = OwnIdColumn(*table, noun);
  if (id == nullptr) return;
  const RE2 numbered(
      StrCat(R"(\b()", RE2::QuoteMeta(noun), R"()\s+(?:(?:no\.?|number|#)\s*)?(\d+)\b)"));
  re2::StringPiece said, digits;
  if (!RE2::PartialMatch(road.lowered, numbered, &said, &digits)) return;
  const size_t start = road.OffsetOf(said);
  const size_t end = road.OffsetOf(digits) + digits.size();
  int64_t number = 0;
  if (digits.size() > kMostDigits || !road.Free(road.OffsetOf(digits), end) ||
      !absl::SimpleAtoi(absl::string_view(digits.data(), digits.size()), &number)) {
    return;
  }
  road.Take(start, end);
  road.out.choices.filters.push_back(
      Filter{.column = id->name, .op = "=", .values = {number}, .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” is the row of ",
                                  id->name, " ", number));
}

void ReadWhenOfNumberedRow(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const std::string noun = TableNoun(*table);
  const VColumn* id = noun.empty() ? nullptr : OwnIdColumn(*table, noun);
  Choices& choices = road.out.choices;
  if (id == nullptr || choices.filters.size() != 1 || choices.filters.front().column != id->name ||
      !choices.groupings.empty() || !choices.measures.empty() || choices.period || choices.top ||
      choices.compare || !road.out.shortcut.empty()) {
    return;
  }
  // "when was order 10250 placed?": the verb, if any, ends the question.
  const RE2 when(StrCat(R"(^\s*(when)\s+(?:was|were|is|did)\s+(?:the\s+)?)", RE2::QuoteMeta(noun),
                        R"(\s+(?:(?:no\.?|number|#)\s*)?\d+\s*([a-z]*)\s*[?.!]?\s*$)"));
  re2::StringPiece word, verb;
  if (!RE2::PartialMatch(road.lowered, when, &word, &verb)) return;
  const VColumn* date = DateOfRow(*table, noun, std::string_view(verb.data(), verb.size()));
  if (date == nullptr) return;
  road.Take(word);
  if (!verb.empty()) road.Take(verb);
  choices.columns = {date->name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat("“when” asks for the ", date->name, " of that row"));
}

}  // namespace ks::answer::internal
