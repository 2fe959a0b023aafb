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
  pattern += R"(|between\s+)";
  pattern += a;
  pattern += R"(\s+and\s+)";
  pattern += b;
  pattern += ")";
  pattern += kEdgeAfter;
  const RE2 joined(pattern);
  return joined.ok() && RE2::PartialMatch(lowered, joined);
}

}  // namespace

bool OfferedTogether(std::string_view question, std::string_view first, std::string_view second) {
  if (first.empty() || second.empty() || first == second) return false;
  const std::string lowered = NormalPhraseKeepingAccents(question);
  return JoinedInOrder(lowered, first, second) || JoinedInOrder(lowered, second, first);
}

}  // namespace ks::answer
