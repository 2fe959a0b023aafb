// "Which rivers are not navigable?", "which film earned less than $5 million?", "name a ship
// that was launched in 1960": a noun of the rows' kind that no column is called, said
// as what is asked, before conditions the reading has already kept. The rows those conditions
// pick are listed by the column that names them ("Name", "Title"), as a row noun of the table's
// own would list them.
//
// The noun is taken only where RowsNamedByNoun takes it for the rows: a word the table says
// nowhere, beside a column headed as the rows' names. A singular noun ("which film", "name a
// ship") or a claim of one ("the only film") asks for one row, so the list answers only when
// the conditions pick exactly one.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "answer/reader_road.h"
#include "answer/road_asked.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The noun said as what is asked at the opening: "which|what <noun>", "name|list (a|an|one|
// the|all the) <noun>". Its bytes, or nothing where the question opens otherwise.
std::optional<std::pair<size_t, size_t>> AskedNoun(const Road& road) {
  static const RE2 kOpening(
      R"(^\s*(?:(?:which|what)|(?:name|list)(?:\s+(?:a|an|one|the|all(?:\s+the)?))?)\s+)"
      R"(([a-z]{3,})\b)");
  // Words that stand for a thing said before ("what else", "which other", "which ones").
  static const RE2 kStandIn(R"(^(?:else|other|others|one|ones|another)$)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kOpening, &noun) || RE2::FullMatch(noun, kStandIn)) {
    return std::nullopt;
  }
  const size_t start = road.OffsetOf(noun);
  return std::pair{start, start + noun.size()};
}

// True when the noun at [start, end) is asked of something else said after it ("what rating
// did the film get", "what genre is the film by Fox"): an attribute of that thing, not the
// rows' kind.
bool AskedOfAnotherSubject(const Road& road, size_t end) {
  static const RE2 kOtherSubject(
      R"(^\s+(?:is|was|are|were|did|does|do|has|have|had|will|would|can|could)\s+)"
      R"((?:the|a|an|this|that|these|those|his|her|their|its|my|our|your)\b)");
  return RE2::PartialMatch(std::string_view(road.lowered).substr(end), kOtherSubject);
}

// Nouns of what a row has or is sorted by rather than of what it is ("which genre", "what
// score"): no table's rows are such things, and a column for them may be missing.
bool AttributeNoun(std::string_view singular) {
  static constexpr std::array<std::string_view, 40> kAttributes = {
      "genre",  "rating", "score",    "result",  "rank",   "time",     "date",   "position",
      "number", "amount", "total",    "value",   "price",  "cost",     "length", "height",
      "weight", "age",    "size",     "colour",  "color",  "grade",    "level",  "status",
      "role",   "format", "language", "label",   "record", "award",    "prize",  "nationality",
      "origin", "style",  "model",    "version", "term",   "distance", "speed",  "percentage"};
  return std::find(kAttributes.begin(), kAttributes.end(), singular) != kAttributes.end();
}

// True when the reading has asked for nothing yet beyond the rows its conditions keep.
bool AsksOnlyForRows(const Road& road) {
  const Choices& choices = road.out.choices;
  return AsksForNothingYet(road) && !choices.sort &&
         (choices.output.empty() || choices.output == "number") && !AsksForCount(road);
}

// True when a condition of the user's keeps some rows and none keeps `label` to values said,
// whose list would only echo them.
bool ConditionsPickRowsBesides(const Choices& choices, const VColumn& label) {
  bool picks = choices.period.has_value();
  for (const Filter& filter : choices.filters) {
    if (filter.from != "user") continue;
    if (EqualFold(filter.column, label.name)) return false;
    picks = true;
  }
  return picks;
}

// True when a text column besides `names` is headed as names too ("Runner-up name" beside
// "Winner name"): which of them the noun asks for is unsure.
bool OtherNamesBeside(const VTable& table, const VColumn& names) {
  static const RE2 kNamed(R"((?:^|\s)names?$)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return &column != &names && column.kind == "text" && !column.hidden &&
           RE2::PartialMatch(Words(column.name), kNamed);
  });
}

}  // namespace

void ReadWhichThingsAsList(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  if (table == nullptr || !AsksOnlyForRows(road) || road.out.asserts_one_row ||
      road.out.rows_claimed != 0) {
    return;
  }
  const std::optional<std::pair<size_t, size_t>> noun = AskedNoun(road);
  if (!noun || !road.Free(noun->first, noun->second)) return;
  const auto [start, end] = *noun;
  // Only a column headed as the rows' names lists them: the first text column that merely
  // differs on every row may be one of two columns of people ("Winner", "Runner-up"). Checked
  // before the noun is taken, as are a second column of names and a reading that keeps no rows.
  const VColumn* names = RowLabelColumn(*table);
  if (names == nullptr || names->personal || names->kind != "text" ||
      OtherNamesBeside(*table, *names) || !ConditionsPickRowsBesides(road.out.choices, *names)) {
    return;
  }
  // "name a director other than X" over "Directed by": the noun names whoever that column
  // holds, not the rows.
  const std::string word = Lower(road.question.substr(start, end - start));
  const bool singular = Singular(word) == word;
  if (ColumnSaysStemOf(*table, singular ? Plural(word) : word) || AttributeNoun(Singular(word)) ||
      AskedOfAnotherSubject(road, end)) {
    return;
  }
  if (RowsNamedByNoun(road, *table, nouns, start, end) != names) return;
  if (road.Free(start, end)) road.Take(start, end);
  Choices& choices = road.out.choices;
  choices.columns.push_back(names->name);
  choices.output = "list";
  choices.output_from = "user";
  if (road.one_claimed || singular) road.out.asserts_one_row = true;
  road.out.hints.push_back(StrCat("the rows the conditions keep are listed by ", names->name));
}

}  // namespace ks::answer::internal
