#include "answer/gap_word_slips.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>

#include "answer/ascii.h"
#include "answer/reader_slips.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr std::string_view kGapWord = "difference";

// "Different" stands for the noun only where what the gap is of follows it and the two sides
// are named after: "the different in total between A and B". "How many different teams" and
// "a different name" keep the adjective.
bool AdjectiveForNoun(std::string_view lowered, size_t end) {
  static const RE2 kOfWhat(R"(^\s+(?:in|of)\s+\S.*\b(?:between\s+.+\s+and|from\s+.+\s+to)\s+\S)");
  return RE2::PartialMatch(re2::StringPiece(lowered.data() + end, lowered.size() - end), kOfWhat);
}

// The gap word as typed: its first letter's case kept.
std::string AsTyped(std::string_view typed) {
  std::string meant(kGapWord);
  if (absl::ascii_isupper(static_cast<unsigned char>(typed.front()))) meant[0] = 'D';
  return meant;
}

}  // namespace

bool MendGapWord(std::string_view question, const std::vector<std::string>& leftover,
                 std::string& fixed, std::vector<std::string>& notes) {
  // Cheap test first: every gap word meant here starts so.
  const std::string lowered = AsciiLower(question);
  if (lowered.find("dif") == std::string::npos) return false;
  const auto unread = [&](std::string_view word) {
    return std::any_of(leftover.begin(), leftover.end(),
                       [&](const std::string& left) { return AsciiLower(left) == word; });
  };
  size_t at = 0;
  while (at < lowered.size()) {
    if (!absl::ascii_isalpha(static_cast<unsigned char>(lowered[at]))) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < lowered.size() && absl::ascii_isalpha(static_cast<unsigned char>(lowered[end]))) {
      ++end;
    }
    const std::string_view word = std::string_view(lowered).substr(at, end - at);
    const bool slip = word != kGapWord && OneSlipApart(word, kGapWord);
    const bool adjective = word == "different" && AdjectiveForNoun(lowered, end);
    if ((slip || adjective) && unread(word)) {
      const std::string_view typed = question.substr(at, end - at);
      const std::string meant = AsTyped(typed);
      fixed = StrCat(question.substr(0, at), meant, question.substr(end));
      notes.push_back(StrCat("“", typed, "” read as “", meant, "”"));
      return true;
    }
    at = end;
  }
  return false;
}

}  // namespace ks::answer::internal
