// A participle of showing said of what the reading took: "the largest score listed", "which
// city had the most sites listed", "the coldest temperature ever recorded in Seattle", "how many
// athletes included in the rankings". The table is the list, so the word says only that the rows
// are in it and the question is read as if it were not there. It keeps its meaning, and is left
// as read, where the question places a row in the file's order ("listed first", "the next one
// listed"), negates ("no producer listed"), names a column or a side after it ("listed as the
// winner", "listed under skip", "recorded by"), or where a column of the table is named by it.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "is", "were", "ever", "explicitly" between what the reading took and the participle.
bool PassedBeforeParticiple(std::string_view word) {
  static constexpr std::string_view kWords[] = {"is",   "are",  "was",  "were", "be",
                                                "been", "ever", "also", "all",  "explicitly"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// True when the word before the participle at `at`, past the words PassedBeforeParticiple lets
// by, is one the reading took: the rows' noun, a figure, a value.
bool TakenWordBefore(const Road& road, size_t at) {
  size_t end = at;
  while (true) {
    while (end > 0 && road.lowered[end - 1] == ' ') --end;
    size_t start = end;
    while (start > 0 && road.lowered[start - 1] != ' ') --start;
    if (start == end) return false;
    const std::string_view word = std::string_view(road.lowered).substr(start, end - start);
    if (!road.Free(start, end)) return true;
    if (!PassedBeforeParticiple(word)) return false;
    end = start;
  }
}

// True when a column's name holds the participle ("Listed", "Recorded by") or, where a condition
// follows that may be on the column, its stem ("Listing date" of "sites listed in 1977").
bool ColumnNamedByParticiple(const VTable& table, std::string_view participle, bool condition) {
  static constexpr std::pair<std::string_view, std::string_view> kStems[] = {
      {"listed", "list"},     {"shown", "show"},      {"mentioned", "mention"},
      {"recorded", "record"}, {"included", "includ"}, {"given", "given"}};
  std::string_view stem = participle;
  for (const auto& [word, its_stem] : kStems) {
    if (word == participle && condition) stem = its_stem;
  }
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return column.words.find(stem) != std::string::npos;
  });
}

}  // namespace

const std::string& ClosingShownPattern() {
  static const std::string kPattern =
      R"(\s+(?:listed|shown|mentioned|recorded|included)(?:\s+(?:here|(?:in|on)\s+)"
      R"((?:the|this)\s+(?:table|list|chart|page)))?\s*[?.!]?\s*)";
  return kPattern;
}

void ReadShownRows(Road& road, const VTable* table) {
  static const RE2 kShown(
      R"(\b((?:explicitly\s+)?(listed|shown|mentioned|recorded|included|given))\b)");
  // A place among the rows or an order: the participle may say where a row stands.
  static const RE2 kOrder(
      R"(\b(?:first|last|top|bottom|next|previous|before|after|above|below|preceding|)"
      R"(following|prior|earlier|later|order|second|third|fourth|fifth)\b)");
  static const RE2 kNegation(R"(\b(?:no|not|never|without|none|neither|nor)\b|n['’]t\b)");
  static const RE2 kListWords(
      R"(^(\s+(?:here|(?:in|on)\s+(?:the|this)\s+(?:table|list|chart|page)))\b)");
  static const RE2 kClose(R"(^\s*[?.!]?\s*$)");
  // A condition the rest of the reading reads follows: "recorded in Seattle", "listed for X".
  static const RE2 kCondition(
      R"(^\s*(?:,|(?:in|on|at|for|from|during|with|within|that|which|who|whose|where|and|)"
      R"(since|between|among|while|when|across|throughout)\b))");
  if (table == nullptr || road.row_order_asked || road.out.choices.row_place ||
      !RE2::PartialMatch(road.lowered, kShown) || RE2::PartialMatch(road.lowered, kOrder)) {
    return;
  }
  const Choices& choices = road.out.choices;
  if (choices.measures.empty() && choices.filters.empty() && choices.groupings.empty() &&
      !choices.top) {
    return;
  }
  const std::string_view lowered(road.lowered);
  re2::StringPiece rest(road.lowered), said, participle;
  while (RE2::FindAndConsume(&rest, kShown, &said, &participle)) {
    const size_t start = road.OffsetOf(said);
    const size_t end = start + said.size();
    const std::string_view word(participle.data(), participle.size());
    if (!road.Free(start, end) ||
        RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kNegation) ||
        !TakenWordBefore(road, start)) {
      continue;
    }
    size_t after = end;
    re2::StringPiece list_words;
    if (RE2::PartialMatch(lowered.substr(end), kListWords, &list_words)) {
      after = road.OffsetOf(list_words) + list_words.size();
    }
    const std::string_view tail = lowered.substr(after);
    const bool closes = RE2::PartialMatch(tail, kClose);
    if ((!closes && !RE2::PartialMatch(tail, kCondition)) ||
        ColumnNamedByParticiple(*table, word, !closes)) {
      continue;
    }
    road.Take(start, end);
    if (after > end && road.Free(end, after)) road.Take(end, after);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                    "” says only that the rows are in the table"));
  }
}

}  // namespace ks::answer::internal
