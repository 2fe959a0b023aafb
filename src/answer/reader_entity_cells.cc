// One thing's cell asked in everyday words: "how many decimals does the Kuwaiti dinar have" asks
// for the dinar's cell of decimals, never for the count of different decimals among its rows.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

namespace {

// True for a column of figures that are not added up: numbers guessed to be attributes, or
// texts most of which are figures alone ("2", "0.7", with "." for none), whose different values
// a thing's own count never is. "2003 Cup" names a thing.
bool HoldsFigures(const VColumn& column) {
  if (column.kind == "number") return column.role == "attribute";
  if (column.kind != "text" || column.samples.empty()) return false;
  const auto figures =
      std::count_if(column.samples.begin(), column.samples.end(), [](const std::string& sample) {
        return !sample.empty() && absl::ascii_isdigit(static_cast<unsigned char>(sample.front())) &&
               sample.find_first_not_of("0123456789.,[]") == std::string::npos;
      });
  return static_cast<size_t>(figures) * 2 > column.samples.size();
}

}  // namespace

bool ReadCellAsked(Road& road, const Hit& hit, const std::optional<CountWords>& count) {
  const VColumn& column = *hit.term->col;
  // A measure is added up as read; an identifier counts things ("how many tournaments did she
  // have"); a figure that is neither is the cell of the thing named.
  if (!count || !HoldsFigures(column) || column.role == "id" ||
      !road.out.choices.measures.empty() || hit.b > road.lowered.size()) {
    return false;
  }
  static const RE2 kDoesHave(R"(^\s+(?:does|do|did)\s+\S.*\s(?:have|has|hold|use|carry)\b)");
  if (!RE2::PartialMatch(std::string_view(road.lowered).substr(hit.b), kDoesHave)) return false;
  road.Take(count->start, count->end);
  road.identifiers_named.push_back(&column);
  road.cell_asked = true;
  road.out.hints.push_back(
      StrCat("“", TextOf(road, hit), "” is the column ", column.name, " of the row asked"));
  return true;
}

bool CellAskedUnshown(const Road& road) {
  const Choices& choices = road.out.choices;
  if (road.cell_asked && choices.columns.size() != 1) return true;
  // "how tall is Will" asks one thing's figure: with no rows picked (a name not read), the
  // figure of every row is no answer.
  static const RE2 kHowAdjective(
      R"(^\s*how\s+(?:old|tall|big|large|heavy|deep|wide|far)\s+(?:is|was|are|were)\b)");
  // "How tall is the tallest" asks the extreme of them all, which a superlative read.
  const bool extreme = std::any_of(
      choices.measures.begin(), choices.measures.end(),
      [](const Measure& measure) { return measure.agg == "min" || measure.agg == "max"; });
  return !choices.measures.empty() && choices.filters.empty() && choices.groupings.empty() &&
         !choices.top && !road.out.wants_rank && !extreme &&
         RE2::PartialMatch(road.lowered, kHowAdjective);
}

void TakeVerbOfLookUp(Road& road) {
  // "what currency does India use", "which languages does Peru speak", "which district does
  // pincode 744302 belong to": once the rows and the column are read, the closing verb only
  // says that the row holds the cell.
  static const RE2 kVerbAtEnd(
      R"(^\s*(?:what|which)\s.+\s(?:does|do|did)\s.+\s(use|have|speak|hold|belong\s+to)\s*[?.!]*\s*$)");
  re2::StringPiece verb;
  if (!RE2::FullMatch(road.lowered, kVerbAtEnd, &verb)) return;
  road.TakeIfFree(verb);
}

}  // namespace ks::answer::internal
