// "How many teams had a total attendance above 8000", "more than 5 total medals": over a column
// called Total, the noun said right after "total" says what the total counts, and a bound said
// beside the two is on the Total. The noun is read as part of the column's words where it names
// no column of the table (a "total gold" is of the Gold column), is not a figure of its own
// ("total average", "total share") and is a plural or a noun of an amount.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Nouns of an amount a total may count that are no plurals.
bool AmountNoun(std::string_view word) {
  static const RE2 kAmount(
      R"(attendance|time|score|distance|population|weight|length|tonnage|area|capacity|)"
      R"(enrollment|enrolment|revenue|income|spending|precipitation|rainfall|snowfall|money|)"
      R"(prize|mileage|output)");
  return RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kAmount);
}

// Nouns that make the total another figure or only say that it is one.
bool OtherFigureNoun(std::string_view word) {
  static const RE2 kOther(
      R"(numbers?|amounts?|counts?|tally|tallies|sums?|values?|figures?|averages?|means?|)"
      R"(medians?|shares?|percentages?|percents?|rates?|ratios?|margins?|changes?|growths?|)"
      R"(differences?|gaps?|ranks?|rankings?|places?|positions?|totals?|rows?|columns?)");
  return RE2::FullMatch(re2::StringPiece(word.data(), word.size()), kOther);
}

bool Plural(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss");
}

// True when a column of the table has the word, or its singular, among the words of its name.
bool NamesAColumn(const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  return std::ranges::any_of(table.Columns(), [&](const VColumn& column) {
    const std::vector<std::string> words = absl::StrSplit(Words(column.name), ' ');
    return std::ranges::any_of(words, [&](const std::string& name_word) {
      return name_word == word || Singular(name_word) == singular;
    });
  });
}

void WidenTotalHit(Road& road, const VTable& table, Hit& hit) {
  static const RE2 kNext(R"(^\s+([a-z]{3,})\b)");
  const VColumn* column = hit.term->col;
  if (column == nullptr || column->kind != "number" || Words(column->name) != "total" ||
      std::string_view(road.lowered).substr(hit.a, hit.b - hit.a) != "total") {
    return;
  }
  re2::StringPiece next;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(hit.b), kNext, &next)) return;
  const std::string_view word(next.data(), next.size());
  const size_t start = road.OffsetOf(next);
  const size_t end = start + word.size();
  if (!road.Free(start, end) || IsStopWord(word) || OtherFigureNoun(word) ||
      !(Plural(word) || AmountNoun(word)) || NamesAColumn(table, word)) {
    return;
  }
  road.Take(start, end);
  for (Road::Figure& figure : road.figures) {
    if (figure.start == hit.a && figure.end == hit.b) figure.end = end;
  }
  hit.b = end;
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, word.size()), "” is what the total counts"));
}

}  // namespace

void WidenTotalsOverWhatTheyCount(Road& road, const VTable* table, std::vector<Hit>& measures,
                                  std::vector<Hit>& columns) {
  if (table == nullptr) return;
  for (std::vector<Hit>* hits : {&measures, &columns}) {
    for (Hit& hit : *hits) WidenTotalHit(road, *table, hit);
  }
}

}  // namespace ks::answer::internal
