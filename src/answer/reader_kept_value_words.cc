// Words said of a value the reading keeps that only say the rows are where the value is. "How
// many times has this team been a part of the Kolmonen division": being part of a thing is being
// in it. "The number of times an Engelmann Spruce was used": over rows counted, each row holding
// the value is one use of it. Each is let go only beside a value read as a condition, never
// beside words left unread or the rows' own noun ("how many players were used" may count some
// of them), and not where a column is named for the word ("Part", "Used"), whose cells it may
// name.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include <string_view>

#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when a visible column's name has one of `words`.
bool ColumnNamedBy(const VTable& table, std::initializer_list<std::string_view> words) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    for (const absl::string_view part : absl::StrSplit(column.words, ' ', absl::SkipEmpty())) {
      if (std::find(words.begin(), words.end(), std::string_view(part.data(), part.size())) !=
          words.end()) {
        return true;
      }
    }
    return false;
  });
}

// Letters, digits and the bytes of letters beyond ASCII ("ö").
bool WordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return std::isalnum(byte) != 0 || byte >= 0x80;
}

// True when the word of `lowered` standing on byte `at` is read and is held by a text value the
// reading keeps ("kolmonen" of "Kolmonen (Fourth Division)"), outside the rows' noun.
bool KeptValueWordAt(const Road& road, size_t at) {
  const std::string& text = road.lowered;
  if (at >= text.size() || !WordByte(text[at]) || road.Free(at, at + 1)) return false;
  size_t start = at;
  while (start > 0 && WordByte(text[start - 1])) --start;
  size_t end = at;
  while (end < text.size() && WordByte(text[end])) ++end;
  const bool row_noun =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const auto& span) { return span.first <= start && end <= span.second; });
  if (row_noun) return false;
  const std::string_view word = std::string_view(text).substr(start, end - start);
  return std::any_of(
      road.out.choices.filters.begin(), road.out.choices.filters.end(), [&](const Filter& filter) {
        return std::any_of(
            filter.values.begin(), filter.values.end(), [&](const nlohmann::json& value) {
              return value.is_string() &&
                     Lower(FoldAccents(value.get<std::string>())).find(Lower(FoldAccents(word))) !=
                         std::string::npos;
            });
      });
}

void TakeWord(Road& road, size_t start, size_t end, std::string_view says) {
  road.Take(start, end);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” ", says));
}

// "been a part of the Kolmonen division", "was the team part of the Ykkönen".
void TakePartOf(Road& road, const VTable& table) {
  if (ColumnNamedBy(table, {"part", "parts"})) return;
  // Group 1: "part"; 2: the first letter of what it is part of. A question may put the subject
  // between the verb and "part".
  static const RE2 kPartOf(
      R"(\b(?:is|are|was|were|be|been|being)\s+(?:[a-z]+\s+){0,3}?(?:a\s+)?(part)\s+of\s+)"
      R"((?:the\s+)?([a-z0-9]))");
  re2::StringPiece rest(road.lowered), part, whole;
  while (RE2::FindAndConsume(&rest, kPartOf, &part, &whole)) {
    const size_t start = road.OffsetOf(part);
    if (!road.Free(start, start + part.size()) || !KeptValueWordAt(road, road.OffsetOf(whole))) {
      continue;
    }
    TakeWord(road, start, start + part.size(), "says the rows are in the value after “of”");
  }
}

// True when the question closes at `end`, or goes on only with words already read.
bool ClosesOrReadAfter(const Road& road, size_t end) {
  const size_t next = road.lowered.find_first_not_of(" \t", end);
  if (next == std::string::npos) return true;
  const char c = road.lowered[next];
  return c == '?' || c == '.' || c == '!' || !road.Free(next, next + 1);
}

// "the number of times that an Engelmann Spruce was used", "how many times was a Blue Spruce
// used", over the rows counted.
void TakeUsedOfValue(Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.measures.front().agg != "count" ||
      choices.measures.front().column != "*" || ColumnNamedBy(table, {"use", "used", "usage"})) {
    return;
  }
  static const RE2 kUsed(R"(\b(used)\b)");
  // A form of "be" closing the words before "used" ("spruce was used"), or opening the question
  // before its subject ("was a blue spruce used").
  static const RE2 kBeClosing(R"(\b((?:was|were|is|are|(?:(?:has|have|had)\s+)?been)\s*)$)");
  static const RE2 kBeOpening(R"(\b(?:was|were|is|are|has|have|had)\b)");
  re2::StringPiece rest(road.lowered), used;
  while (RE2::FindAndConsume(&rest, kUsed, &used)) {
    const size_t start = road.OffsetOf(used);
    const size_t end = start + used.size();
    if (start == 0 || !road.Free(start, end) || !ClosesOrReadAfter(road, end)) continue;
    re2::StringPiece before(road.lowered.data(), start);
    re2::StringPiece be;
    size_t subject_end = start;
    if (RE2::PartialMatch(before, kBeClosing, &be)) {
      subject_end = road.OffsetOf(be);
    } else if (!RE2::PartialMatch(before, kBeOpening)) {
      continue;
    }
    if (subject_end == 0) continue;
    const size_t subject = road.lowered.find_last_not_of(" \t", subject_end - 1);
    if (subject == std::string::npos || !KeptValueWordAt(road, subject)) continue;
    TakeWord(road, start, end, "says each row holding the value is one use of it");
  }
}

}  // namespace

void TakeWordsOfKeptValue(Road& road, const VTable* table) {
  if (table == nullptr || road.out.choices.filters.empty()) return;
  TakePartOf(road, *table);
  TakeUsedOfValue(road, *table);
}

}  // namespace ks::answer::internal
