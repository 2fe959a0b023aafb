// The words of "the same X as Y" that a reading set against the named row (ReadThanNamedRow)
// holds already without taking them: the verb that says the rows have the figure ("averaged
// the same points", "received the same rank", "plays the same position"), the words of the
// figure's own name around the term that named it ("the same number of seats in their assembly"
// of Total seats in assembly), and a noun that stands for any row ("which entry has the same
// comment as ...").
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// Verbs that only say a row has its figure or cell; said right before "the same" they add
// nothing to the condition.
constexpr std::array<std::string_view, 33> kHavingVerbs = {
    "averaged",  "averages", "average",  "received", "receives", "receive",  "earned",
    "earns",     "earn",     "scored",   "scores",   "score",    "recorded", "records",
    "record",    "achieved", "achieves", "achieve",  "reached",  "reaches",  "reach",
    "shared",    "shares",   "share",    "played",   "plays",    "play",     "obtained",
    "collected", "gained",   "hold",     "holds",    "held"};

// Words that say whose figure it is ("in their assembly").
constexpr std::array<std::string_view, 5> kPossessives = {"their", "its", "his", "her", "the"};

// The column the rows were set against, from the condition whose value is the named row.
const VColumn* FigureSetAgainst(const Road& road, const VTable& table) {
  for (const Filter& filter : road.out.choices.filters) {
    if (filter.op != "=" || filter.values.size() != 1) continue;
    if (AsRowReference(filter.values.front())) return table.Column(filter.column);
  }
  return nullptr;
}

// True when `word` is a word of `name_words` or its singular or plural.
bool WordOfName(const std::vector<std::string_view>& name_words, std::string_view word) {
  return std::any_of(name_words.begin(), name_words.end(), [&](std::string_view part) {
    if (part == word) return true;
    if (word.size() == part.size() + 1 && word.ends_with('s') && word.starts_with(part)) {
      return true;
    }
    return part.size() == word.size() + 1 && part.ends_with('s') && part.starts_with(word);
  });
}

}  // namespace

void TakeWordsOfSameAs(Road& road, const VTable* table) {
  if (table == nullptr || !road.set_against_named_row) return;
  const VColumn* figure = FigureSetAgainst(road, *table);
  if (figure == nullptr) return;
  static const RE2 kSameAs(R"(\bthe\s+same\b(.*?)\sas\s)");
  re2::StringPiece between;
  if (!RE2::PartialMatch(road.lowered, kSameAs, &between)) return;

  const std::string name = Words(figure->name);
  std::vector<std::string_view> name_words;
  for (const absl::string_view part : absl::StrSplit(name, ' ', absl::SkipEmpty())) {
    name_words.emplace_back(part.data(), part.size());
  }
  static const RE2 kWord(R"(([a-z]+))");
  re2::StringPiece rest = between, word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const std::string_view said(word.data(), word.size());
    const bool possessive =
        std::find(kPossessives.begin(), kPossessives.end(), said) != kPossessives.end();
    if (possessive || WordOfName(name_words, said)) road.TakeIfFree(word);
  }

  static const RE2 kVerbBefore(R"(\b([a-z]+)\s+(?:(?:in|from|at|on|to)\s+)?the\s+same\b)");
  re2::StringPiece verb;
  if (RE2::PartialMatch(road.lowered, kVerbBefore, &verb) &&
      std::find(kHavingVerbs.begin(), kHavingVerbs.end(),
                std::string_view(verb.data(), verb.size())) != kHavingVerbs.end()) {
    road.TakeIfFree(verb);
  }

  if (road.out.choices.output != "list") return;
  static const RE2 kAnyRow(
      R"(^\s*(?:which|what)\s+(?:other\s+)?(entry|entries|item|items|row|rows|record|records|one|ones)\b)");
  re2::StringPiece noun;
  if (RE2::PartialMatch(road.lowered, kAnyRow, &noun)) road.TakeIfFree(noun);
}

}  // namespace ks::answer::internal
