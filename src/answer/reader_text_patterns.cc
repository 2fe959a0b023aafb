// A text said to open or stand inside the cells of a named text column: "postal codes starting
// with 75", "bank names that contain "MICROFINANCE BANK"", "languages with 'Sign Language' in
// their name". A quoted text is taken as typed, blanks included; an unquoted one only when it is
// a code ("75", "a zero", "the letter S"), since a plain word may be a value or a column instead.
// The SQL writer escapes the text for LIKE and passes it as a quoted literal.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The quoted text in any of the usual quote pairs; one group per pair.
constexpr std::string_view kQuoted = R"re((?:"([^"]+)"|'([^']+)'|“([^”]+)”|‘([^’]+)’))re";

// The one group of a match that took part, with its byte span in `road.lowered`.
struct Said {
  size_t start = 0;
  size_t end = 0;
  std::string text;
};

std::optional<Said> FirstMatched(const Road& road, const std::vector<re2::StringPiece>& groups) {
  for (const re2::StringPiece& group : groups) {
    if (group.data() == nullptr) continue;
    const size_t start = road.OffsetOf(group);
    return Said{start, start + group.size(), std::string(group.data(), group.size())};
  }
  return std::nullopt;
}

// The words of a column name, singular and sorted: "postal code" and codePostal say the same.
std::vector<std::string> WordSet(std::string_view words) {
  std::vector<std::string> set;
  for (std::string_view word : SplitWords(words, Marks(words.size(), 0))) {
    set.push_back(Singular(word));
  }
  std::sort(set.begin(), set.end());
  return set;
}

// The one visible text column that the words name, in either number and in any word order;
// null when none or several do.
const VColumn* TextColumnNamed(const VTable& table, std::string_view words) {
  const VColumn* named = ColumnNamedEitherNumber(table, words);
  if (named == nullptr) {
    const std::vector<std::string> said = WordSet(words);
    for (const VColumn& column : table.Columns()) {
      if (column.hidden || WordSet(column.words) != said) continue;
      if (named != nullptr) return nullptr;
      named = &column;
    }
  }
  return named != nullptr && named->kind == "text" ? named : nullptr;
}

// The column named by the last one to three words before `end` (a "that", "which" or "whose"
// between left out), the longest naming wins; null when none does. `start` is set to where its
// words begin.
const VColumn* ColumnEndingAt(const Road& road, const VTable& table, size_t end, size_t& start) {
  static const RE2 kPronoun(R"((\s+(?:that|which|whose|who)\s*)$)");
  static const RE2 kWords(R"(((?:[a-z0-9]+\s+){0,2}[a-z0-9]+)\s*$)");
  re2::StringPiece before(road.lowered.data(), end);
  re2::StringPiece pronoun;
  if (RE2::PartialMatch(before, kPronoun, &pronoun)) {
    before = re2::StringPiece(before.data(), road.OffsetOf(pronoun));
  }
  re2::StringPiece words;
  if (!RE2::PartialMatch(before, kWords, &words)) return nullptr;
  std::string_view run(words.data(), words.size());
  while (!run.empty()) {
    if (const VColumn* column = TextColumnNamed(table, run)) {
      start = road.OffsetOf(run);
      return column;
    }
    const size_t space = run.find(' ');
    run = space == std::string_view::npos ? std::string_view() : run.substr(space + 1);
    while (!run.empty() && run.front() == ' ') run.remove_prefix(1);
  }
  return nullptr;
}

// The text of an unquoted code after "with": digits and letters holding a digit, "a zero", or
// one letter said as such.
std::optional<std::string> CodeText(std::string_view said) {
  static const RE2 kZero(R"((?:an?\s+)?zero)");
  static const RE2 kLetter(R"(the\s+(?:letter|digit|character)\s+([a-z0-9]))");
  static const RE2 kCode(R"([a-z0-9\-]*[0-9][a-z0-9\-]*)");
  const re2::StringPiece piece(said.data(), said.size());
  if (RE2::FullMatch(piece, kZero)) return "0";
  std::string letter;
  if (RE2::FullMatch(piece, kLetter, &letter)) return letter;
  if (RE2::FullMatch(piece, kCode)) return std::string(said);
  return std::nullopt;
}

void KeepRowsMatching(Road& road, const VColumn& column, std::string_view op,
                      const std::string& text, std::string_view typed) {
  Choices& choices = road.out.choices;
  choices.filters.push_back(
      Filter{.column = column.name, .op = std::string(op), .values = {text}, .from = "user"});
  road.out.hints.push_back(StrCat("“", typed, "” keeps the rows whose ", column.name,
                                  op == "starts_with" ? " starts with it" : " holds it"));
  DropColumnSearched(choices, column.name);
}

// "<column> starting with <text>", "<column> that contain <quoted text>".
bool ReadPatternAfterColumn(Road& road, const VTable& table) {
  static const RE2 kPattern(StrCat(
      R"(\b(?:(starts?|starting|started|begins?|beginning|began)\s+with|(contains?|containing|includes?|including))\s+)",
      R"((?:the\s+(?:words?|text|phrase|prefix)\s+)?)", "(?:", kQuoted,
      R"(|((?:an?\s+)?zero|the\s+(?:letter|digit|character)\s+[a-z0-9]|[a-z0-9\-]+)))",
      R"(\s*[?.!]*\s*$)"));
  re2::StringPiece starts, contains;
  std::vector<re2::StringPiece> quoted(4);
  re2::StringPiece code;
  if (!RE2::PartialMatch(road.lowered, kPattern, &starts, &contains, &quoted[0], &quoted[1],
                         &quoted[2], &quoted[3], &code)) {
    return false;
  }
  const re2::StringPiece verb = starts.data() != nullptr ? starts : contains;
  const size_t verb_at = road.OffsetOf(verb);
  std::optional<Said> said = FirstMatched(road, quoted);
  const bool is_quoted = said.has_value();
  if (!is_quoted) {
    // A plain word after "contain" may name a value or a column: only a quoted text is read.
    if (contains.data() != nullptr || code.data() == nullptr) return false;
    const std::optional<std::string> text = CodeText({code.data(), code.size()});
    if (!text) return false;
    said = Said{road.OffsetOf(code), road.OffsetOf(code) + code.size(), *text};
  }
  if (!road.Free(verb_at, said->end)) return false;
  size_t column_at = 0;
  const VColumn* column = ColumnEndingAt(road, table, verb_at, column_at);
  if (column == nullptr) return false;
  road.Take(column_at, road.lowered.size());
  KeepRowsMatching(road, *column, starts.data() != nullptr ? "starts_with" : "contains", said->text,
                   road.question.substr(said->start, said->end - said->start));
  return true;
}

// "have 'Sign Language' in their name": a quoted text inside the cells of the column named after.
void ReadQuotedInNamedColumn(Road& road, const VTable& table) {
  static const RE2 kPattern(StrCat(
      R"(\b((?:have|has|having|with|contain|contains|containing|include|includes|including)\s+)",
      R"((?:the\s+(?:words?|text|phrase)\s+)?))", kQuoted,
      R"(\s+in\s+(?:their|its|the)\s+([a-z]+)\s*[?.!]*\s*$)"));
  re2::StringPiece lead;
  std::vector<re2::StringPiece> quoted(4);
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kPattern, &lead, &quoted[0], &quoted[1], &quoted[2],
                         &quoted[3], &noun)) {
    return;
  }
  const std::optional<Said> said = FirstMatched(road, quoted);
  const size_t start = road.OffsetOf(lead);
  if (!said || !road.Free(said->start, said->end)) return;
  const VColumn* column = TextColumnNamed(table, {noun.data(), noun.size()});
  if (column == nullptr) return;
  road.Take(start, road.lowered.size());
  KeepRowsMatching(road, *column, "contains", said->text,
                   road.question.substr(said->start, said->end - said->start));
}

}  // namespace

void ReadTextPatterns(Road& road, const VTable* table) {
  if (table == nullptr) return;
  if (!ReadPatternAfterColumn(road, *table)) ReadQuotedInNamedColumn(road, *table);
}

}  // namespace ks::answer::internal
