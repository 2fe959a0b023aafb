// Words that name a value in another form than its column holds it, read or doubted here:
// "outside X" says the rows are not at the value X, and a plural of a word that only qualifies a
// column's name ("challengers" of incumbent_challenger_status) names one of the column's values,
// not the column, so its different values are no answer to "how many challengers"; and "code"
// before a value written as a code ("the airport with code ORD") says only what the value is.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {

bool NegatedAsOutside(Road& road, size_t start) {
  static const RE2 kOutside(R"((?i)\b(outside)(?:\s+of)?(?:\s+the)?\s*$)");
  const re2::StringPiece before(road.question.data(), start);
  re2::StringPiece word;
  if (!RE2::PartialMatch(before, kOutside, &word)) return false;
  const size_t at = static_cast<size_t>(word.data() - road.question.data());
  road.Take(at, at + word.size());
  return true;
}

namespace {

// True when the column's name is a word or more that qualify a last word saying the cells sort
// the rows into kinds ("incumbent challenger status", "election type"), and `one` (a singular)
// is one of the qualifying words: it names one of the kinds.
bool QualifiesKindsOf(const VColumn& column, std::string_view one) {
  if (column.kind != "text") return false;
  const std::vector<std::string> name = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  static const absl::flat_hash_set<std::string_view> kKinds = {
      "status", "type", "kind", "category", "class", "level", "group", "flag", "mode"};
  if (name.size() < 2 || !kKinds.contains(name.back())) return false;
  return std::find(name.begin(), name.end() - 1, one) != name.end() - 1;
}

}  // namespace

bool CountsAQualifierOfItsColumn(const Road& road, const Hit& hit) {
  const std::string said = NormalPhrase(road.question.substr(hit.a, hit.b - hit.a));
  const std::string one = Singular(said);
  // Only a plural names the rows holding a kind ("challengers"); the singular names the column.
  if (said.find(' ') != std::string::npos || one == said) return false;
  return QualifiesKindsOf(*hit.term->col, one);
}

bool NamesAKindOfAColumn(const VTable& table, std::string_view plural) {
  const std::string one = Singular(plural);
  return std::any_of(table.Columns().begin(), table.Columns().end(),
                     [&](const VColumn& column) { return QualifiesKindsOf(column, one); });
}

namespace {

// A value written as a code: capitals and digits, no longer than a code runs.
bool WrittenAsCode(std::string_view value) {
  constexpr size_t kLongestCode = 8;
  return !value.empty() && value.size() <= kLongestCode &&
         std::all_of(value.begin(), value.end(), [](char c) {
           return absl::ascii_isupper(static_cast<unsigned char>(c)) ||
                  absl::ascii_isdigit(static_cast<unsigned char>(c));
         });
}

// "Apple's (AAPL)", "Microsoft Corp (MSFT)": the code in brackets right after a name of one to
// three words written with capitals, the last one possibly possessive, is the value; the name
// before it says only whose code it is, and is taken when no other reading took it.
void TakeNameBeforeBracketedCode(Road& road, const Hit& hit) {
  const std::string_view question = road.question;
  if (hit.a == 0 || question[hit.a - 1] != '(' || hit.b >= question.size() ||
      question[hit.b] != ')') {
    return;
  }
  static const RE2 kName(
      R"((\p{Lu}[\p{L}\p{N}&.\-]*(?:\s+\p{Lu}[\p{L}\p{N}&.\-]*){0,2}(?:'s|\x{2019}s)?)\s*$)");
  const re2::StringPiece before(question.data(), hit.a - 1);
  re2::StringPiece name;
  if (!RE2::PartialMatch(before, kName, &name)) return;
  const size_t at = static_cast<size_t>(name.data() - question.data());
  // The name opens a phrase: right at the start, or after a blank.
  if (at > 0 && !absl::ascii_isspace(static_cast<unsigned char>(question[at - 1]))) return;
  if (road.Free(at, at + name.size())) road.Take(at, at + name.size());
}

}  // namespace

void TakeCodeWordBefore(Road& road, const Hit& hit) {
  if (!WrittenAsCode(hit.term->value)) return;
  TakeNameBeforeBracketedCode(road, hit);
  static const RE2 kCodeWord(R"((?i)\b(code)\s*:?\s*$)");
  const re2::StringPiece before(road.question.data(), hit.a);
  re2::StringPiece word;
  if (!RE2::PartialMatch(before, kCodeWord, &word)) return;
  const size_t at = static_cast<size_t>(word.data() - road.question.data());
  if (road.Free(at, at + word.size())) road.Take(at, at + word.size());
}

const VColumn* FigureCalled(const VTable& table, std::string_view word) {
  const std::string one = Singular(word);
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.personal) continue;
    const std::string name = Words(column.name);
    if (name == word || name == one || EqualFold(column.chat, word)) return &column;
  }
  return nullptr;
}

}  // namespace ks::answer::internal
