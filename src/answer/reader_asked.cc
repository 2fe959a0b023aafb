// The column a question about one row asks for in everyday words that name no column: "what
// did X cost" asks for the price, "where is X" for the place, "when was X born|founded|released"
// for the date or year of it, "who directed X" for the director. The words only say which
// column is shown; the look-up that follows decides, with all its doubts, whether the rows
// picked are certain.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct AskedBy {
  std::string_view pattern;  // the question's words; the first group is the word taken
  std::string_view columns;  // the words of the column names that answer it
  bool in_time = false;      // the answer is a date or a year
  bool in_order = false;     // the answer is a place in the order of finishing
};

// Each pattern holds one group: the word that names what is asked.
constexpr std::array<AskedBy, 19> kAskedBy = {{
    {R"(\b(?:what|how\s+much)\s+(?:did|does|do|will|would)\b.*\b(cost)\b)",
     R"(price|cost|fee|fare)"},
    {R"(^\s*what(?:'s|\s+is|\s+was)\s+the\s+(cost)\s+of\b)", R"(price|cost|fee|fare)"},
    // "Where did X finish" asks for the place in the order of finishing, not for a location;
    // "where was X placed" may ask for either.
    {R"(^\s*(where)\s+(?:did|does|do|has|have|had)\b.*\b(?:finish|finished|placed|came\s+in|come\s+in)\b)",
     R"(position|pos|place|placing|rank|finish|finished|result)", false, true},
    {R"(^\s*(where)\s+(?:is|was|are|were)\b)", R"(location|city|venue|place|town|site)"},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:was|were|is|did)\b.*\b(born)\b)",
     R"(born|birth|birthdate|dob)", true},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:did)\b.*\b(die)\b)", R"(death|died|dod)",
     true},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:was|were|is|did)\b.*\b(founded|established|formed)\b)",
     R"(founded|established|formed|foundation)", true},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:was|were|is|did)\b.*\b(released|published|launched|issued)\b)",
     R"(release|released|published|publication|launch|launched|issued)", true},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:was|were|is|did)\b.*\b(built|opened|completed)\b)",
     R"(built|opened|opening|completed|constructed)", true},
    // A term or a membership begins and ends: "when did X start", "what year did X's term end".
    // "From" and "To" are such columns only as the whole name.
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:did)\b.*\b(start|begin)\s*\??\s*$)",
     R"(start|started|began|beginning|^from$)", true},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:did)\b.*\b(end)\s*\??\s*$)",
     R"(end|ended|until|^to$)", true},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:did)\b.*\b(join)\s*\??\s*$)",
     R"(joined|join)", true},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:did)\b.*\b(leave)\s*\??\s*$)",
     R"(left|leave)", true},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:did)\b.*\b(take\s+office|enter\s+office|assume\s+office)\b)",
     R"(took office|entered office|assumed office)", true},
    {R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:did)\b.*\b(leave\s+office)\b)",
     R"(left office)", true},
    {R"(^\s*(?:who|which\s+\w+)\s+(directed)\b)", R"(director|directed)"},
    {R"(^\s*(?:who|which\s+\w+)\s+(wrote)\b)", R"(writer|author|written)"},
    {R"(^\s*(?:who|which\s+\w+)\s+(composed)\b)", R"(composer|composed)"},
    {R"(^\s*(?:who|which\s+\w+)\s+(distributed)\b)", R"(distributor|distributed)"},
}};

// The patterns of kAskedBy, compiled once: the question's words and the column names.
struct Compiled {
  std::unique_ptr<RE2> question;
  std::unique_ptr<RE2> columns;
};

const std::array<Compiled, kAskedBy.size()>& CompiledAskedBy() {
  static const std::array<Compiled, kAskedBy.size()> kCompiled = [] {
    std::array<Compiled, kAskedBy.size()> compiled;
    for (size_t index = 0; index < kAskedBy.size(); ++index) {
      compiled[index].question = std::make_unique<RE2>(kAskedBy[index].pattern);
      compiled[index].columns =
          std::make_unique<RE2>(StrCat(R"((?i)\b()", kAskedBy[index].columns, R"()\b)"));
    }
    return compiled;
  }();
  return kCompiled;
}

// True for a column that can say when: a date, a year number, or years kept as text.
bool SaysWhen(const VColumn& column) {
  return column.kind == "date" || YearNumber(column) ||
         (column.kind == "number" && column.role != "measure");
}

// True when a column may hold places in an order of finishing: numbers, or text with a place
// among its samples ("1st", "12", "T3"). A roster's "Position" (Guard, Forward, 1B) holds none.
bool HoldsPlacesInOrder(const VColumn& column) {
  static const RE2 kPlace(R"(\s*[T=]?\d{1,3}(?:st|nd|rd|th)?(?:[^A-Za-z0-9].*)?)");
  if (column.kind == "number") return true;
  return std::any_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& cell) { return RE2::FullMatch(cell, kPlace); });
}

// The one column of the table whose name holds one of `words`, of the kind asked; null when
// none or several do.
const VColumn* OneColumnNamed(const VTable& table, const AskedBy& asked, const RE2& names) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || !RE2::PartialMatch(Words(column.name), names)) {
      return false;
    }
    if (asked.in_time ? !SaysWhen(column) : column.kind != "text" && column.kind != "number") {
      return false;
    }
    return !asked.in_order || HoldsPlacesInOrder(column);
  });
}

// True when the reading's one grouping is the year the opening "what year" asks for ("what
// year did X join" over a table with a year column), not a breakdown said elsewhere.
bool GroupedOnlyByOpening(const Road& road, re2::StringPiece opening) {
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (groupings.size() != 1) return false;
  const auto at = road.out.group_at.find(groupings.front().column);
  const size_t start = road.OffsetOf(opening);
  return at != road.out.group_at.end() && at->second >= start &&
         at->second < start + opening.size();
}

// The year asked for is the cell of the rows named: no breakdown by years, no trend.
void DropGrainOfOpening(Road& road) {
  road.out.group_at.erase(road.out.choices.groupings.front().column);
  road.out.choices.groupings.clear();
  road.out.wants_trend = false;
  road.grain.clear();
}

}  // namespace

void ReadAskedInWords(Road& road, const VTable* table) {
  if (table == nullptr) return;
  for (size_t index = 0; index < kAskedBy.size(); ++index) {
    const Compiled& compiled = CompiledAskedBy()[index];
    re2::StringPiece word;
    if (!RE2::PartialMatch(road.lowered, *compiled.question, &word)) continue;
    const size_t start = road.OffsetOf(word);
    const bool in_time = kAskedBy[index].in_time;
    // The opening "when" or "in what year" says the asked column is a time ("when were Rovers
    // founded").
    static const RE2 kWhen(R"(^\s*(when|(?:in\s+)?(?:what|which)\s+year)\b)");
    re2::StringPiece opening;
    const bool when = in_time && RE2::PartialMatch(road.lowered, kWhen, &opening);
    const auto take_when = [&] {
      if (!when) return;
      const size_t at = road.OffsetOf(opening);
      road.Take(at, at + opening.size());
      // "in what year was X born" asks for X's year, not for a breakdown by years the table
      // has no date for.
      if (road.period_unplaced && road.grain_at >= at && road.grain_end <= at + opening.size()) {
        road.period_unplaced = false;
        std::erase_if(road.out.hints, [](const std::string& hint) {
          return hint.find("” is a time grain, but ") != std::string::npos;
        });
      }
    };
    if (!road.Free(start, start + word.size())) {
      // The word names a column itself ("founded" for Founded).
      const VColumn* asked = in_time ? AskedColumn(road, *table) : nullptr;
      if (asked != nullptr && SaysWhen(*asked)) take_when();
      return;
    }
    const bool grain_of_opening = when && GroupedOnlyByOpening(road, opening);
    if ((!road.out.choices.groupings.empty() && !grain_of_opening) ||
        !road.identifiers_named.empty() || !road.noun_columns.empty()) {
      return;
    }
    const VColumn* column = OneColumnNamed(*table, kAskedBy[index], *compiled.columns);
    if (column == nullptr) return;
    if (grain_of_opening) DropGrainOfOpening(road);
    road.Take(start, start + word.size());
    take_when();
    road.noun_columns.push_back(column);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, word.size()),
                                    "” asks for the ", column->name, " of the rows"));
    return;
  }
}

}  // namespace ks::answer::internal
