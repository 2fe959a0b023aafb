// The match tokens of a question: what the similarity by words compares.
#include <algorithm>

#include "answer/period_phrases.h"
#include "answer/question_compare.h"
#include "answer/question_words.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// A term's token with the half-open byte range [a, b) it covers in the lowered question.
struct TokenHit {
  std::string token;
  size_t a = 0;
  size_t b = 0;
};

// A non-zero measure id wins over the kind of term. Otherwise a value Paid of column Status gives
// "v:status=paid", and a term of another kind gives "c:status".
std::string TermToken(const Term& term) {
  if (term.meas_id != 0) return StrCat("m:", term.meas_id);
  const std::string column = term.col != nullptr ? term.col->name : std::string();
  if (term.kind == "value") return LowerKeepOffsets(StrCat("v:", column, "=", term.value));
  return LowerKeepOffsets(StrCat("c:", column));
}

// Needs a <= b <= taken.size(), since the iterators are not checked.
bool AnyTaken(const Marks& taken, size_t a, size_t b) {
  return std::any_of(taken.begin() + a, taken.begin() + b, [](char mark) { return mark != 0; });
}

void Take(Marks& taken, size_t a, size_t b) { std::fill(taken.begin() + a, taken.begin() + b, 1); }

// Vocabulary terms, longest place first, each on bytes no earlier token took.
void AddTermTokens(const Vocab& vocab, std::string_view lowered, Marks& taken,
                   std::vector<std::string>& out) {
  // All hits are gathered before any is placed, because the longest can turn up last.
  std::vector<TokenHit> hits;
  const QuestionText text(lowered);
  VisitTerms(
      vocab, {},
      [&](Term& term) {
        for (auto [a, b] : WordIndex(lowered, term.words)) {
          hits.push_back({TermToken(term), a, b});
        }
      },
      &text);
  // "order value" (11 bytes) goes ahead of "order" (5 bytes); the stable sort leaves hits of equal
  // length in the order they were visited.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const TokenHit& x, const TokenHit& y) { return x.b - x.a > y.b - y.a; });
  for (TokenHit& hit : hits) {
    // A hit that overlaps taken bytes even in part is dropped whole, and its free bytes remain for
    // later hits or the word pass.
    if (AnyTaken(taken, hit.a, hit.b)) continue;
    Take(taken, hit.a, hit.b);
    out.push_back(std::move(hit.token));
  }
}

}  // namespace

// Three passes share `taken`: periods first, then vocabulary terms, then the words left over.
// Their order sets precedence, and repeated tokens are kept.
std::vector<std::string> MatchTokens(const Vocab* vocab, std::string_view question,
                                     const Calendar& calendar) {
  const std::string lowered = LowerKeepOffsets(question);
  Marks taken(lowered.size(), 0);
  std::vector<std::string> out;
  for (const Found& found : FindPeriods(calendar, question)) {
    if (!found.marker.empty()) {
      out.push_back("p:" + found.marker);
    } else if (!found.period) {
      // Skipping Take leaves the words of a date that was not read available to the later passes.
      continue;
    } else if (found.period->kind == "all") {
      out.push_back("p:all");
    } else {
      out.push_back("p:" + found.period->start + ".." + found.period->end);
    }
    // Offsets found in the question as typed mark bytes of the lowered copy, so lowering must not
    // shift positions; the clamps keep the range within `taken`.
    Take(taken, std::min(found.at, taken.size()), std::min(found.end, taken.size()));
  }
  if (vocab != nullptr) AddTermTokens(*vocab, lowered, taken, out);
  for (const std::string& word : SplitWords(lowered, taken)) {
    std::string_view trimmed = word;
    while (trimmed.starts_with('\'')) trimmed.remove_prefix(1);
    while (trimmed.ends_with('\'')) trimmed.remove_suffix(1);
    if (trimmed.size() <= 1 || IsMatchStopWord(trimmed)) continue;
    // A number word and its figure thus share a token: "twelve" gives "12", which Stem leaves
    // alone.
    const std::string_view digits = NumberWord(trimmed);
    out.push_back(Stem(digits.empty() ? trimmed : digits));
  }
  return out;
}

}  // namespace ks::answer
