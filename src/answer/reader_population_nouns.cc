// One figure asked of rows, not of groups. "What is the average percent vaccinated of Florida
// counties?": a plural noun of a text column after "of", "among" or "across" names the rows
// that figure is taken over. Read as a grouping it would rank the counties one by one and answer
// with the first of them, which is not what was asked; where nothing else says the figure is
// asked per group, such a reading is given up.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr std::array<std::string_view, 6> kArticles = {"the",   "all",   "its",
                                                       "their", "these", "those"};
constexpr std::array<std::string_view, 4> kOverWords = {"of", "among", "amongst", "across"};
constexpr std::array<std::string_view, 5> kOneFigureAggs = {"avg", "min", "max", "median", "sum"};

template <size_t N>
bool OneOf(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Words a condition between "of" and the rows' noun may take: "of Florida counties", "of all
// large red counties". Fewer than this many words stand there.
constexpr int kMostWordsBetween = 4;

// True when "of", "among" or "across" stands before `at`, with nothing between but articles and
// up to a few other words of a condition ("Florida"); "by", "per", "each" or a verb between
// say otherwise.
bool OverWordBefore(const Road& road, size_t at) {
  static const RE2 kWord(R"(^[a-z0-9][a-z0-9\-']*$)");
  const std::string_view text(road.lowered);
  for (int words = 0; at > 0 && words <= kMostWordsBetween;) {
    const size_t end = text.find_last_not_of(' ', at - 1);
    if (end == std::string_view::npos) return false;
    const size_t space = text.find_last_of(' ', end);
    const size_t start = space == std::string_view::npos ? 0 : space + 1;
    const std::string_view word = text.substr(start, end + 1 - start);
    if (OneOf(kOverWords, word)) return true;
    if (!RE2::FullMatch(word, kWord) || IsStopWord(word)) {
      if (!OneOf(kArticles, word)) return false;
    } else {
      ++words;
    }
    at = start;
  }
  return false;
}

// True when the question opens asking for one figure: "what is the ...", "what was the ...".
bool AsksOneFigure(const Road& road) {
  // The rows may be said first, set apart by a comma: "Across states, what was the average ...".
  static const RE2 kOneFigureAsked(R"(^\s*(?:(?:across|among|amongst)\s+[^,]{1,40},\s*)?)"
                                   R"((?:what\s+(?:is|was)|what's|whats)\s+the\b)");
  return RE2::PartialMatch(road.lowered, kOneFigureAsked);
}

// True for a plural that keeps no "s" of its own ("bacteria", "people"), which the plain rule
// of the singular leaves as it is.
bool PluralWithoutS(std::string_view word) {
  static constexpr std::array<std::string_view, 14> kPlurals = {
      "bacteria", "criteria", "phenomena", "people", "children", "men",  "women",
      "fungi",    "cacti",    "alumni",    "nuclei", "geese",    "mice", "teeth"};
  return OneOf(kPlurals, word);
}

}  // namespace

bool NamesRowsOfFigure(const Road& road, const Hit& hit) {
  const Choices& choices = road.out.choices;
  // "the lowest rate of Florida counties": the extreme word is the figure's own aggregate.
  const bool extreme = choices.measures.size() == 1 && (choices.measures.front().agg == "min" ||
                                                        choices.measures.front().agg == "max");
  if (hit.term->col == nullptr || hit.term->col->kind != "text" || choices.top ||
      (road.out.wants_rank && !extreme) || !choices.groupings.empty() ||
      choices.measures.size() != 1 || !OneOf(kOneFigureAggs, choices.measures.front().agg) ||
      !AsksOneFigure(road)) {
    return false;
  }
  const std::string said = Lower(TextOf(road, hit));
  return (Singular(said) != said || PluralWithoutS(said)) && OverWordBefore(road, hit.a);
}

bool OneFigureAskedByGroups(const Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.top || choices.groupings.empty() ||
      choices.measures.size() != 1 || !OneOf(kOneFigureAggs, choices.measures.front().agg) ||
      !AsksOneFigure(road)) {
    return false;
  }
  static const RE2 kGroupedBy(R"((?:\bby|\bper|\beach|\bevery)\s+(?:the\s+)?$)");
  return std::any_of(choices.groupings.begin(), choices.groupings.end(), [&](const Grouping& g) {
    const VColumn* column = table->Column(g.column);
    const auto at = road.out.group_at.find(g.column);
    if (!g.grain.empty() || column == nullptr || column->kind != "text" ||
        at == road.out.group_at.end()) {
      return false;
    }
    return !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at->second), kGroupedBy);
  });
}

}  // namespace ks::answer::internal
