// "Single" said of one row where groups are ranked by one figure: "which origin had the longest
// delay on a single flight", "which airline had the most expensive single strike", "the most home
// goals in a single game". The groups are then ranked by their one row at the extreme, which a
// reading of the largest (or smallest) figure already does, so the word is let go; a reading of
// a total is turned to that extreme where the noun after "single" is the rows' own ("the highest
// cost in a single strike"). A period after "single" ("in any single year") is left unread: its
// figure may add up several rows of the year.
//
// "Ever" or "at any time" after the highest or lowest of a figure ("which place had the highest
// magnitude ever recorded", "the lowest reading at any time") asks for that one row too.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Shortest noun taken as the rows' from the table's name alone.
constexpr size_t kShortestNameNoun = 4;

// True when `word` (in the singular) names one of the table's rows: a word of its name or the
// end of one ("strike" of birdstrikes), or "row", "record" or "entry".
bool NamesOneRow(const VTable& table, std::string_view word) {
  if (word == "row" || word == "record" || word == "entry") return true;
  if (word.size() < kShortestNameNoun || Singular(word) != word) return false;
  for (const std::string& name_word : TableNameWords(table)) {
    if (Singular(name_word).ends_with(word)) return true;
  }
  return false;
}

// The superlative right before `at`: whether the smallest is asked; nullopt when none.
std::optional<bool> SuperlativeBefore(std::string_view lowered, size_t at) {
  static const RE2 kHigh(R"(\b(?:highest|largest|biggest|greatest|strongest|deepest)\s+$)");
  static const RE2 kLow(R"(\b(?:lowest|smallest|weakest|shallowest)\s+$)");
  const re2::StringPiece before(lowered.data(), at);
  if (RE2::PartialMatch(before, kHigh)) return false;
  if (RE2::PartialMatch(before, kLow)) return true;
  return std::nullopt;
}

// Takes "ever" (with the participle after it) or "at any time" said right after the figure said
// at `at` over a reading of its total, and turns the total to the extreme; false when none was
// said there.
bool ReadEverAfterFigure(Road& road, Measure& measure, size_t at) {
  static const RE2 kEver(
      R"(^(?:[a-z]+\s+){1,3}?((?:ever(?:\s+(?:recorded|reported|measured|registered|logged|)"
      R"(observed|seen|reached))?)|at\s+any\s+(?:time|point)|of\s+all\s+time)\b)");
  const std::optional<bool> low = SuperlativeBefore(road.lowered, at);
  if (!low || at >= road.lowered.size()) return false;
  const re2::StringPiece after(road.lowered.data() + at, road.lowered.size() - at);
  re2::StringPiece words;
  if (!RE2::PartialMatch(after, kEver, &words)) return false;
  const size_t words_at = road.OffsetOf(words);
  // The words between the superlative and "ever" are the figure's, read already.
  if (road.Free(at, words_at)) return false;
  // Each word on its own: the participle may have been let go already.
  for (size_t word = words_at; word < words_at + words.size();) {
    const size_t space = road.lowered.find(' ', word);
    const size_t word_end = std::min(space, words_at + words.size());
    if (road.Free(word, word_end)) road.Take(word, word_end);
    word = word_end + 1;
  }
  measure.agg = *low ? "min" : "max";
  road.out.rank_asc = *low;
  road.superlative_of_row = true;
  road.out.hints.push_back(StrCat("“", road.question.substr(words_at, words.size()),
                                  "” asks for one row of the figure at its extreme"));
  return true;
}

}  // namespace

void ReadSingleRowOfRanking(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.output != "ranking" || !choices.top ||
      choices.groupings.size() != 1 || choices.measures.size() != 1 || choices.having) {
    return;
  }
  Measure& measure = choices.measures.front();
  const bool extreme = measure.agg == "max" || measure.agg == "min";
  if (!extreme && (measure.agg != "sum" || measure.column == "*")) return;
  if (!extreme) {
    for (const auto& [column, at] : road.measure_at) {
      if (column != measure.column) continue;
      if (ReadEverAfterFigure(road, measure, at)) {
        choices.top->asc = road.out.rank_asc;
        return;
      }
    }
  }
  // "in a single game", "on one single flight", "the most expensive single strike".
  static const RE2 kSingle(R"(\b(single)\s+([a-z]+)\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece single;
  re2::StringPiece noun;
  while (RE2::FindAndConsume(&rest, kSingle, &single, &noun)) {
    const size_t single_at = road.OffsetOf(single);
    const size_t noun_at = road.OffsetOf(noun);
    if (!road.Free(single_at, single_at + single.size())) continue;
    const std::string_view word(noun.data(), noun.size());
    const bool row = NamesOneRow(*table, word);
    // Over a reading of the extreme, a noun read already (an occasion, "game") is one row too.
    const bool taken = !road.Free(noun_at, noun_at + word.size());
    if (!row && !(extreme && taken && NamesOccasion(word))) continue;
    if (!extreme) {
      measure.agg = road.out.rank_asc ? "min" : "max";
      road.superlative_of_row = true;
    }
    road.Take(single_at, single_at + single.size());
    if (!taken) road.Take(noun_at, noun_at + word.size());
    road.out.hints.push_back(
        StrCat("“", road.question.substr(single_at, noun_at + word.size() - single_at),
               "” is one row of ", table->ref));
    return;
  }
}

}  // namespace ks::answer::internal
