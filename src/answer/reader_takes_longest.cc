// "Which move takes the longest to perform", "which task took the shortest time to finish",
// "which film runs the longest": the verb of taking or lasting time and what is done in it
// restate the superlative read over a duration. The words are taken only when the figure ranked
// is a duration by its name or its unit, and the verb after "to" names no column (it may say
// which of two times is meant).
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/quantity_names.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when `word` is one of the words of a column name of `table`.
bool WordOfAColumnName(const VTable& table, std::string_view word) {
  for (const VColumn& column : table.Columns()) {
    for (const absl::string_view part : absl::StrSplit(Words(column.name), ' ')) {
      if (std::string_view(part.data(), part.size()) == word) return true;
    }
  }
  return false;
}

void TakeIfFree(Road& road, const re2::StringPiece& piece) {
  if (piece.empty()) return;
  road.TakeIfFree(piece);
}

}  // namespace

bool DurationColumn(const VColumn& column) {
  static const RE2 kDurationName(R"(\b(?:duration|durations|runtime|elapsed)\b)");
  const std::string words = Words(column.name);
  if (RE2::PartialMatch(words, kDurationName)) return true;
  const size_t space = words.rfind(' ');
  const std::string_view last = space == std::string::npos
                                    ? std::string_view(words)
                                    : std::string_view(words).substr(space + 1);
  return QuantityOfUnit(last) == "duration";
}

void TakeTimeTakenWords(Road& road, const VTable* table) {
  static const RE2 kTakes(
      R"(\b(takes|took|take|taking|runs|ran|run|lasts|lasted|last)\s+(?:the\s+)?(longest|shortest)\b)"
      R"((\s+time)?(\s+to\s+([a-z]+))?)");
  const Choices& choices = road.out.choices;
  if (table == nullptr || choices.measures.size() != 1) return;
  const Measure& measure = choices.measures.front();
  const VColumn* column = table->Column(measure.column);
  if ((measure.agg != "min" && measure.agg != "max") || column == nullptr ||
      column->kind != "number" || !(DurationColumn(*column) || SpanOfTimeColumn(*column))) {
    return;
  }
  re2::StringPiece verb, superlative, time, to_phrase, done;
  if (!RE2::PartialMatch(road.lowered, kTakes, &verb, &superlative, &time, &to_phrase, &done)) {
    return;
  }
  const size_t superlative_at = road.OffsetOf(superlative);
  const bool shortest = superlative == "shortest";
  // The superlative must have been read, and as the end asked for.
  if (road.Free(superlative_at, superlative_at + superlative.size()) ||
      shortest != (measure.agg == "min")) {
    return;
  }
  const std::string_view done_word(done.data(), done.size());
  if (!done.empty()) {
    const size_t done_at = road.OffsetOf(done);
    if (!road.Free(done_at, done_at + done.size()) || IsStopWord(done_word) ||
        WordOfAColumnName(*table, done_word)) {
      return;
    }
  }
  TakeIfFree(road, verb);
  TakeIfFree(road, time);
  TakeIfFree(road, to_phrase);
  road.out.hints.push_back(StrCat("“", road.question.substr(road.OffsetOf(verb), verb.size()),
                                  " the ", shortest ? "shortest" : "longest", "” ranks by ",
                                  column->name));
}

}  // namespace ks::answer::internal
