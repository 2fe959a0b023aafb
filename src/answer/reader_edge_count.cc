// "Who were the last two employees in Sales", "which three films came first": a count said
// with an edge word asks for that many rows at the edge, not the one row there. The count stands
// right after the edge word, or right after the opening "which"/"who"/"what" when the edge word
// closes the question, and is followed by the noun of the rows; a count of parts or stretches
// of time ("the first two rounds", "the last three years") says which rows in another way and is
// left as read.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <string_view>

#include "answer/number_words.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct EdgeCount {
  int n = 0;
  size_t start = 0;
  size_t end = 0;
};

int CountWord(std::string_view word) {
  constexpr int kLastCountWord = 20;
  if (const std::optional<int> n = CardinalWordValue(word); n && *n >= 2 && *n <= kLastCountWord) {
    return *n;
  }
  // Larger numbers are years or figures, not a number of rows.
  if (word.size() > 2 || word.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  const int n = std::stoi(std::string(word));
  return n >= 2 ? n : 0;
}

// Nouns after a count that name parts of an event or stretches of time, not the rows.
bool CountsNoRows(std::string_view noun) {
  static const RE2 kNoRows(
      R"(^(?:of|places?|positions?|times|rounds?|halves|half|quarters?|legs?|stages?|laps?|)"
      R"(hours?|days?|nights?|weeks?|weekends?|months?|years?|seasons?|decades?|digits?|)"
      R"(letters?|characters?|words?|names?)$)");
  return RE2::FullMatch(re2::StringPiece(noun.data(), noun.size()), kNoRows);
}

// The count said in `at` ("two employees ..."), when its noun may name the rows.
std::optional<EdgeCount> CountBeforeNoun(const Road& road, re2::StringPiece at) {
  static const RE2 kCount(R"(^\s*(\w+)\s+([a-z]+)\b)");
  re2::StringPiece count, noun;
  if (!RE2::PartialMatch(at, kCount, &count, &noun)) return std::nullopt;
  const int n = CountWord(std::string_view(count.data(), count.size()));
  const size_t start = road.OffsetOf(count);
  if (n == 0 || CountsNoRows(std::string_view(noun.data(), noun.size())) ||
      !road.Free(start, start + count.size())) {
    return std::nullopt;
  }
  return EdgeCount{.n = n, .start = start, .end = start + count.size()};
}

std::optional<EdgeCount> CountOfEdge(const Road& road, size_t edge_end) {
  const std::string& lowered = road.lowered;
  if (auto after_edge = CountBeforeNoun(
          road, re2::StringPiece(lowered.data() + edge_end, lowered.size() - edge_end))) {
    return after_edge;
  }
  // A count after "which" belongs to the edge only where the edge word closes the question
  // ("which two films came first"); "which two films ran in the first year" counts other rows.
  static const RE2 kOpening(R"(^\s*(?:which|who|what)\s+(?:were\s+|are\s+)?(?:the\s+)?)");
  static const RE2 kClosing(R"(^[\s?.!]*$)");
  re2::StringPiece rest(lowered);
  const re2::StringPiece after_edge(lowered.data() + edge_end, lowered.size() - edge_end);
  if (!RE2::FullMatch(after_edge, kClosing) || !RE2::Consume(&rest, kOpening) ||
      road.OffsetOf(rest) >= edge_end) {
    return std::nullopt;
  }
  return CountBeforeNoun(road, rest);
}

}  // namespace

bool CountSaidAtEdge(const Road& road, size_t edge_end) {
  return CountOfEdge(road, edge_end).has_value();
}

void TakeCountOfEdgeRows(Road& road, size_t edge_end) {
  Choices& choices = road.out.choices;
  const std::optional<EdgeCount> count = CountOfEdge(road, edge_end);
  if (!count || !choices.top) return;
  road.Take(count->start, count->end);
  choices.top->n = count->n;
  road.out.hints.push_back(StrCat("the ", count->n, " rows at that end are shown"));
}

}  // namespace ks::answer::internal
