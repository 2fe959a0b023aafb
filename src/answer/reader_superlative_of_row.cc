// A superlative said of the rows' own noun ranks the rows, not the groups they fall in: "which
// place had the most significant quake" over a table of earthquakes is the place of the quake
// with the highest sig, and "which director made the film with the most imdb votes" the
// director of the one film with the most votes. Both name one row at its extreme, so each group
// is taken by its largest (or smallest) figure rather than by its total.
#include <re2/re2.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The superlative right before the figure (or before the noun): its words and whether the
// smallest is asked.
std::optional<bool> SuperlativeEndingAt(std::string_view before) {
  static const RE2 kHigh(R"(\b(?:most|highest|largest|biggest|greatest)\s+$)");
  static const RE2 kLow(R"(\b(?:fewest|lowest|smallest|least)\s+$)");
  const re2::StringPiece text(before.data(), before.size());
  if (RE2::PartialMatch(text, kHigh)) return false;
  if (RE2::PartialMatch(text, kLow)) return true;
  return std::nullopt;
}

// Shortest noun taken as the rows' from the table's name alone.
constexpr size_t kShortestNameNoun = 4;

// True when the word at [start, end) is a noun of one of the table's rows, in the singular: one
// read as theirs, or a word of the table's name or the end of one ("quake" of quake_log and of
// earthquakes). Takes it when it was still free. The plural ("the most significant quakes") may
// ask for all of a group's rows together.
bool TakeRowNounAt(Road& road, const VTable& table, size_t start, size_t end) {
  const std::string_view word = std::string_view(road.lowered).substr(start, end - start);
  if (Singular(word) != word) return false;
  for (const auto& [a, b] : road.row_nouns) {
    if (a == start && b == end) return true;
  }
  if (!road.Free(start, end) || end - start < kShortestNameNoun) return false;
  for (const std::string& name_word : TableNameWords(table)) {
    if (!Singular(name_word).ends_with(word)) continue;
    road.Take(start, end);
    return true;
  }
  return false;
}

// Where the one figure measured was said: {start, end}, or nullopt when it was not said once.
std::optional<std::pair<size_t, size_t>> FigureSaid(const Road& road, const std::string& column) {
  std::optional<std::pair<size_t, size_t>> found;
  for (const Road::Figure& figure : road.figures) {
    if (figure.column != column || figure.end > road.lowered.size()) continue;
    if (found && (found->first != figure.start || found->second != figure.end)) return std::nullopt;
    found = std::make_pair(figure.start, figure.end);
  }
  return found;
}

// The bytes of the word right after `at` (past spaces); {at, at} when none.
std::pair<size_t, size_t> WordAfter(std::string_view text, size_t at) {
  size_t start = at;
  while (start < text.size() && text[start] == ' ') ++start;
  size_t end = start;
  while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end])) != 0) ++end;
  return {start, end};
}

// The bytes of the word ending right before `at` (past spaces); {at, at} when none.
std::pair<size_t, size_t> WordBefore(std::string_view text, size_t at) {
  size_t end = at;
  while (end > 0 && text[end - 1] == ' ') --end;
  size_t start = end;
  while (start > 0 && std::isalpha(static_cast<unsigned char>(text[start - 1])) != 0) --start;
  return {start, end};
}

}  // namespace

void ReadSuperlativeOfRowNoun(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.output != "ranking" || !choices.top ||
      choices.groupings.size() != 1 || choices.measures.size() != 1 || choices.having) {
    return;
  }
  Measure& measure = choices.measures.front();
  if (measure.agg != "sum" || measure.column == "*") return;
  // A group of one row has its one figure for total and extreme alike: only where some group
  // holds several rows do they part ways.
  const VColumn* groups = table->Column(choices.groupings.front().column);
  if (groups == nullptr || groups->distinct <= 0 || groups->distinct >= groups->filled) return;
  const std::optional<std::pair<size_t, size_t>> figure = FigureSaid(road, measure.column);
  if (!figure) return;
  const std::string_view text = road.lowered;
  std::optional<bool> low;
  // "the most significant quake": the superlative, the figure, then the rows' noun.
  const auto [noun_start, noun_end] = WordAfter(text, figure->second);
  if (noun_end > noun_start) {
    low = SuperlativeEndingAt(text.substr(0, figure->first));
    if (low && !TakeRowNounAt(road, *table, noun_start, noun_end)) low.reset();
  }
  // "the film with the most imdb votes": the rows' noun, "with the", the superlative, the figure.
  if (!low) {
    static const RE2 kJoin(
        R"((\s(?:with|having|that\s+(?:had|has|got|drew)|which\s+(?:had|has))\s+the\s+)"
        R"((?:most|highest|largest|biggest|greatest|fewest|lowest|smallest|least)\s+)$)");
    const re2::StringPiece before(text.data(), figure->first);
    re2::StringPiece joined;
    if (RE2::PartialMatch(before, kJoin, &joined)) {
      const auto [start, end] = WordBefore(text, road.OffsetOf(joined));
      low = SuperlativeEndingAt(text.substr(0, figure->first));
      if (low && (end == start || !TakeRowNounAt(road, *table, start, end))) low.reset();
    }
  }
  if (!low) return;
  measure.agg = *low ? "min" : "max";
  road.out.rank_asc = *low;
  choices.top->asc = *low;
  road.superlative_of_row = true;
  road.out.hints.push_back(StrCat("the superlative is said of one row of ", table->ref, ": each ",
                                  choices.groupings.front().column, " is taken by its ",
                                  *low ? "smallest" : "largest", " ", measure.column));
}

}  // namespace ks::answer::internal
