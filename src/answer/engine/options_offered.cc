#include "answer/engine/options_offered.h"

#include <re2/re2.h>

#include <string>

#include "answer/words.h"

namespace ks::answer {
namespace {

// No letter or digit on that side of a phrase: it stands as whole words.
constexpr std::string_view kEdgeBefore = R"((?:^|[^\pL\pN]))";
constexpr std::string_view kEdgeAfter = R"((?:$|[^\pL\pN]))";

bool JoinedInOrder(const std::string& lowered, std::string_view first, std::string_view second) {
  const std::string a = RE2::QuoteMeta(first);
  const std::string b = RE2::QuoteMeta(second);
  std::string pattern(kEdgeBefore);
  pattern += "(?:";
  pattern += a;
  pattern += R"(,?\s+(?:or|vs\.?|versus)\s+)";
  pattern += b;
  pattern += R"(|(?:between|of|for)\s+)";
  pattern += a;
  pattern += R"(\s+and\s+)";
  pattern += b;
  pattern += ")";
  pattern += kEdgeAfter;
  const RE2 joined(pattern);
  if (joined.ok() && RE2::PartialMatch(lowered, joined)) return true;
  // "did A have a higher rating than B": the one said right after the question's only "than"
  // is set against one said before it.
  static const RE2 kThan(R"(\bthan\b)");
  re2::StringPiece rest(lowered);
  int thans = 0;
  while (RE2::FindAndConsume(&rest, kThan)) ++thans;
  if (thans != 1) return false;
  std::string against(kEdgeBefore);
  against += a;
  against += R"(\b.*\bthan\s+(?:the\s+)?)";
  against += b;
  against += R"((?:['’]s)?)";
  against += kEdgeAfter;
  const RE2 set_against(against);
  return set_against.ok() && RE2::PartialMatch(lowered, set_against);
}

}  // namespace

bool OfferedTogether(std::string_view question, std::string_view first, std::string_view second) {
  if (first.empty() || second.empty() || first == second) return false;
  const std::string lowered = NormalPhraseKeepingAccents(question);
  return JoinedInOrder(lowered, first, second) || JoinedInOrder(lowered, second, first);
}

}  // namespace ks::answer
