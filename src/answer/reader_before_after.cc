// A figure measured twice, before and after something, kept in two columns whose names open
// with "pre" and "post" (Prewt and Postwt, pre_score and post_score, PreTest): a question says
// "the weight before the study", "the score after treatment", "the pre-treatment weight". The
// figure's word is the rest of the name, as written or in full ("weight" of wt); the thing it was
// measured around is one of a few nouns of studies and treatments, which the column's name never
// holds, so it is read as part of the name.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/abbreviated_names.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// What a figure may be measured before or after.
constexpr std::string_view kEvents =
    "study|treatment|trial|programme|program|intervention|therapy|experiment|course|test";

// The letters of a column's name after its opening "pre" (`before`) or "post", lower case; empty
// when the name opens with neither, or too little stands after it to name a figure.
std::string RestAfterPrefix(std::string_view name, bool before) {
  std::string letters;
  for (const char c : name) {
    if (absl::ascii_isalpha(static_cast<unsigned char>(c))) {
      letters.push_back(absl::ascii_tolower(static_cast<unsigned char>(c)));
    } else if (c != '_' && c != '-' && c != ' ' && c != '.') {
      return {};  // digits or other marks: no plain name of a figure
    }
  }
  const std::string_view prefix = before ? "pre" : "post";
  constexpr size_t kShortestRest = 2;
  if (!letters.starts_with(prefix) || letters.size() < prefix.size() + kShortestRest) return {};
  return letters.substr(prefix.size());
}

// True when the question's word says `rest`: as written, in the singular, or in full.
bool WordSays(std::string_view word, std::string_view rest) {
  const std::string singular = Singular(word);
  if (word == rest || singular == rest) return true;
  return SaysAbbreviated({std::string(rest)}, {SaidWord{.text = word, .singular = singular}});
}

// The one figure column of the vocabulary whose name is "pre" or "post" and then what `word`
// says; null when none or several.
const VColumn* OnlyColumnSaid(const Vocab& vocab, std::string_view word, bool before,
                              const VTable** table) {
  const VColumn* found = nullptr;
  for (const VTable& candidate : vocab.Tables()) {
    for (const VColumn& column : candidate.Columns()) {
      if (column.hidden || column.kind != "number") continue;
      const std::string rest = RestAfterPrefix(column.name, before);
      if (rest.empty() || !WordSays(word, rest)) continue;
      if (found != nullptr) return nullptr;
      found = &column;
      *table = &candidate;
    }
  }
  return found;
}

Term TermOf(const Road& road, const VTable& table, const VColumn& column, size_t start,
            size_t end) {
  return Term{.words = std::string(road.lowered.substr(start, end - start)),
              .kind = column.role == "measure" ? "measure" : "column",
              .table = &table,
              .col = &column,
              .from = column.from_dict ? "dictionary" : "user"};
}

}  // namespace

std::vector<Term> BeforeAfterTerms(const Road& road) {
  std::vector<Term> terms;
  // Most questions say none of these words.
  if (WordIndex(road.lowered, "before").empty() && WordIndex(road.lowered, "after").empty() &&
      road.lowered.find("pre") == std::string::npos &&
      road.lowered.find("post") == std::string::npos) {
    return terms;
  }
  // "weight before the study", "score after treatment"; "pre-treatment weight", "post-test
  // score", "pre weight".
  static const RE2 kFigureThenWhen(
      StrCat(R"(\b([a-z]{2,})\s+(before|after)(?:\s+(?:the\s+|a\s+)?(?:)", kEvents, R"())?\b)"));
  static const RE2 kWhenThenFigure(
      StrCat(R"(\b(pre|post)(?:-|\s)(?:(?:)", kEvents, R"()\s+)?([a-z]{2,})\b)"));
  re2::StringPiece rest(road.lowered), word, when;
  const auto add = [&](re2::StringPiece figure_word, bool before, size_t start, size_t end) {
    const VTable* table = nullptr;
    const std::string_view said(figure_word.data(), figure_word.size());
    if (IsStopWord(said)) return;
    if (const VColumn* column = OnlyColumnSaid(road.vocab, said, before, &table)) {
      terms.push_back(TermOf(road, *table, *column, start, end));
    }
  };
  while (RE2::FindAndConsume(&rest, kFigureThenWhen, &word, &when)) {
    const size_t start = road.OffsetOf(word);
    add(word, when == "before", start, road.OffsetOf(rest));
  }
  rest = re2::StringPiece(road.lowered);
  while (RE2::FindAndConsume(&rest, kWhenThenFigure, &when, &word)) {
    const size_t start = road.OffsetOf(when);
    add(word, when == "pre", start, road.OffsetOf(rest));
  }
  return terms;
}

}  // namespace ks::answer::internal
