#include "answer/missing_apostrophes.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>

#include "answer/reader_slips.h"
#include "base/strings.h"

namespace ks::answer::internal {

using std::string_view_literals::operator""sv;

namespace {

// Each ends in "nt", where the apostrophe goes before the "t".
constexpr std::array kNegations = {
    "isnt"sv,  "arent"sv,  "wasnt"sv, "werent"sv,  "dont"sv,    "doesnt"sv,   "didnt"sv,
    "hasnt"sv, "havent"sv, "hadnt"sv, "couldnt"sv, "wouldnt"sv, "shouldnt"sv,
};

}  // namespace

bool RestoreApostrophes(const Vocab& vocab, std::string_view question, std::string& out) {
  std::string written;
  bool any = false;
  size_t at = 0;
  while (at < question.size()) {
    const auto letter = [&](size_t index) {
      return absl::ascii_isalpha(static_cast<unsigned char>(question[index]));
    };
    if (!letter(at)) {
      written += question[at++];
      continue;
    }
    size_t end = at;
    while (end < question.size() && letter(end)) ++end;
    const std::string_view typed = question.substr(at, end - at);
    const std::string lower = absl::AsciiStrToLower(ToAbsl(typed));
    const bool negation =
        std::find(kNegations.begin(), kNegations.end(), lower) != kNegations.end();
    if (negation && !VocabularyHolds(vocab, lower)) {
      written.append(typed.substr(0, typed.size() - 1))
          .append("'")
          .append(typed.substr(typed.size() - 1));
      any = true;
    } else {
      written.append(typed);
    }
    at = end;
  }
  if (any) out = std::move(written);
  return any;
}

}  // namespace ks::answer::internal
