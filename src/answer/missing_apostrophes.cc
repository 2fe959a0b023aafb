/*
 * Puts the apostrophe back into negations typed without one, by giving RewriteLetterRuns a
 * callback that tests each run of letters against a fixed list and the vocabulary.
 */
#include "answer/missing_apostrophes.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <array>
#include <optional>

#include "answer/letter_runs.h"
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
  return RewriteLetterRuns(
      question,
      [&](size_t start, size_t end) -> std::optional<std::string> {
        const std::string_view typed = question.substr(start, end - start);
        const std::string lower = absl::AsciiStrToLower(ToAbsl(typed));
        // The whole run must match, so "don't" is left alone: it splits into "don" and "t",
        // neither listed.
        const bool negation =
            std::find(kNegations.begin(), kNegations.end(), lower) != kNegations.end();
        if (!negation || VocabularyHolds(vocab, lower)) return std::nullopt;
        // Cutting the typed text, not its lower-case copy, keeps the case: "DONT" becomes "DON",
        // "'" and "T".
        return StrCat(typed.substr(0, typed.size() - 1), "'", typed.substr(typed.size() - 1));
      },
      out);
}

}  // namespace ks::answer::internal
