/*
 * Finds personal values, identity numbers and typed credentials in a text and replaces them.
 * MaskText first runs one combined pattern set, and its hits decide which of the costlier
 * replacements run at all. Personal kinds are masked first, then eight steps in fixed order, then
 * the credential rules. The compiled patterns are shared by all calls and only read.
 */
#include "logging/mask.h"

#include <re2/re2.h>

#include <array>
#include <string>
#include <vector>

#include "logging/personal.h"
#include "logging/personal_internal.h"
#include "logging/text_util.h"
#include "logging/word_sets.h"

namespace ks::logging {
namespace {

using internal::Groups;
using internal::HasAsciiDigit;
using internal::In;
using internal::kFreeTextKeys;
using internal::kIdentityKeys;
using internal::kNotSecretWords;
using internal::kRedacted;
using internal::Lower;
using internal::TrimChars;
using internal::View;

struct Patterns {
  RE2 intl_phone{R"(\+\d{1,3}(?:[\s.\-]?\(?\d{1,5}\)?){2,6})"};
  RE2 na_phone{R"((?:\([2-9]\d{2}\)\s?|\b[2-9]\d{2}[\s.\-])[2-9]\d{2}[\s.\-]\d{4}\b)"};
  // The shape allows 9 to 13 digits; MaskText narrows that to 10 or 11, so "020 7946 0958" with
  // its 11 digits is masked.
  RE2 zero_phone{R"(\b0\d{2,4}[\s\-]?\d{3,4}[\s\-]?\d{3,4}\b)"};
  RE2 grouped_324{R"(\b\d{3}[\s\-.]\d{2}[\s\-.]\d{4}\b)"};
  // Nine digits in a row are too common to mask alone, so a label must precede them; group 1 keeps
  // the label.
  RE2 ssn_label{
      R"((?i)\b((?:ssn|social security(?:\s+(?:number|no\.?|#))?)\s*[:#=]?\s*)(\d{9})\b)"};
  // Only a rough shape; IbanValid decides whether a match is masked.
  RE2 iban{R"((?i)\b[A-Z]{2}\d{2}(?:\s?[A-Z0-9]{4}){2,7}(?:\s?[A-Z0-9]{1,4})?\b)"};
  RE2 pct_email{R"((?i)[A-Za-z0-9._+\-]+%40[A-Za-z0-9.\-]+\.[A-Za-z]{2,})"};
  RE2 disguised_email{
      R"((?i)[A-Za-z0-9._+\-]+\s*(?:[(\[{]\s*at\s*[)\]}]|\sat\s|@|&#0*64;|&#x0*40;|%40)\s*[A-Za-z0-9\-]+)"
      R"((?:\s*(?:[(\[{]\s*dot\s*[)\]}]|\sdot\s|\.)\s*[A-Za-z0-9\-]+)*)"
      R"((?:\s*(?:[(\[{]\s*dot\s*[)\]}]|\sdot\s|\.)\s*[A-Za-z]{2,}))"};
  RE2 word_long_value{
      R"((?i)\b((?:password|passwd|passphrase|passcode|secret|token|api[_ -]?key|apikey)\s+)([^\s"',;:=]{8,}))"};
  RE2 word_is_value{
      R"((?i)\b((?:password|passwd|passphrase|passcode|pin|secret|token|api[_ -]?key)\s+(?:is|was)(?:\s*[:=]\s*|\s+))("[^"]*"|'[^']*'|[^\s"',;]+))"};
  // Words of which at least one occurs wherever a credential rule can find
  // something (the credential words and their prefixes, in any case).
  RE2 credential_hint{
      R"((?i)pass|pw|pin|secret|token|cred|api|ssn|otp|private|access|auth|social|secur|signing|master|client)"};

  // Steps 2 to 9 of MaskText, in order, for one first pass over a text.
  std::array<const RE2*, 8> steps = {&intl_phone, &na_phone, &zero_phone, &grouped_324,
                                     &ssn_label,  &iban,     &pct_email,  &disguised_email};
  // Both sets must stay below the steps and credential_hint: members are initialised in
  // declaration order, and StepPatterns reads them.
  internal::PatternSet step_set{StepPatterns(false)};
  // The personal kinds, the steps and the credential hint: the first pass
  // over a text, which for most texts is the only one.
  internal::PatternSet first_pass{StepPatterns(true)};

  // The output order fixes the hit indexes MaskText relies on: personal kinds, then the eight
  // steps, then the hint. Without `all`, the steps start at index 0.
  std::vector<std::string_view> StepPatterns(bool all) const {
    std::vector<std::string_view> out;
    if (all) {
      for (std::string_view kind : internal::PersonalPatterns()) out.push_back(kind);
    }
    for (const RE2* step : steps) out.emplace_back(step->pattern());
    if (all) out.emplace_back(credential_hint.pattern());
    return out;
  }
};

const Patterns& P() {
  // Built once, on the first call, and never destroyed, so logging during process exit can still
  // use it.
  static const Patterns* patterns = new Patterns;
  return *patterns;
}

// Replaces each match that passes `test` by its partial mask.
template <class Test>
bool MaskWhere(const RE2& re, std::string* text, Test test) {
  return internal::ReplaceMatches(re, text, [&](const Groups& g, std::string& out) {
    const std::string_view m = View(g[0]);
    if (test(m)) {
      out.append(MaskValue(m));
    } else {
      out.append(m);
    }
  });
}

auto DigitsBetween(size_t low, size_t high) {
  return [low, high](std::string_view m) {
    size_t n = 0;
    for (char c : m) n += (c >= '0' && c <= '9') ? 1 : 0;
    return n >= low && n <= high;
  };
}

bool Always(std::string_view) { return true; }

}  // namespace

bool IsIdentityKey(std::string_view key) { return In(kIdentityKeys, key); }
bool IsFreeTextKey(std::string_view key) { return In(kFreeTextKeys, key); }

bool IbanValid(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (c != ' ') s.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  // Besides the length rule, this guarantees the four characters that the rotation below moves to
  // the end.
  if (s.size() < 15 || s.size() > 34) return false;
  std::rotate(s.begin(), s.begin() + 4, s.end());
  int rest = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      rest = (rest * 10 + (c - '0')) % 97;
    } else if (c >= 'A' && c <= 'Z') {
      // A letter counts as two digits, A as 10 up to Z as 35, hence the factor 100. Keeping only
      // the remainder avoids overflow: with rest 5, a "G" (16) gives 516 % 97 = 31.
      rest = (rest * 100 + (c - 'A' + 10)) % 97;
    } else {
      return false;
    }
  }
  return rest == 1;
}

std::string MaskText(std::string_view text) {
  const Patterns& p = P();
  constexpr size_t kSteps = 8;
  std::vector<bool> hits;
  p.first_pass.Which(text, &hits);
  // Read from the hits on the original text, before any masking changes it.
  const bool credential_hint = hits[internal::kPersonalKinds + kSteps];
  const std::vector<Found> found = internal::DetectKinds(text, hits);
  std::string t = Mask(text, found);
  // Which of the steps 2 to 9 can find anything; after a step changed the
  // text the pass runs again, so later steps see what they would see when
  // run one after the other.
  std::vector<bool> step_hits(hits.begin() + internal::kPersonalKinds,
                              hits.begin() + internal::kPersonalKinds + kSteps);
  // Masking has changed the text, so the first hits no longer describe it; with nothing found they
  // still hold.
  if (!found.empty()) p.step_set.Which(t, &step_hits);
  for (size_t step = 0; step < kSteps; ++step) {
    if (!step_hits[step]) continue;
    const RE2& re = *p.steps[step];
    bool changed = false;
    switch (step) {
      case 0:
        changed = MaskWhere(re, &t, DigitsBetween(8, 15));
        break;
      case 2:
        changed = MaskWhere(re, &t, DigitsBetween(10, 11));
        break;
      case 4:
        // The match is replaced by its label and the redaction mark, with no trace of the digits'
        // shape.
        changed = internal::ReplaceMatches(re, &t, [](const Groups& g, std::string& out) {
          out.append(View(g[1]));
          out.append(kRedacted);
        });
        break;
      case 5:
        changed = MaskWhere(re, &t, IbanValid);
        break;
      default:
        changed = MaskWhere(re, &t, Always);
        break;
    }
    if (changed) p.step_set.Which(t, &step_hits);
  }
  if (!credential_hint) return t;
  t = CredentialWords(t);
  // This rule hides only values that contain a digit, so "password somewhere" stays as it is and a
  // text without digits can skip the search.
  if (HasAsciiDigit(t)) {
    internal::ReplaceMatches(p.word_long_value, &t, [](const Groups& g, std::string& out) {
      const std::string_view value = View(g[2]);
      if (!HasAsciiDigit(value) || value == kRedacted) {
        out.append(View(g[0]));
      } else {
        out.append(View(g[1]));
        out.append(kRedacted);
      }
    });
  }
  internal::ReplaceMatches(p.word_is_value, &t, [](const Groups& g, std::string& out) {
    // Quotes and full stops are trimmed and case is dropped before the lookup, so "Expired." is
    // compared as "expired".
    const std::string word = Lower(TrimChars(View(g[2]), "\"'."));
    if (In(kNotSecretWords, word)) {
      out.append(View(g[0]));
    } else {
      // Only the value goes: "pin is 4711" becomes "pin is [REDACTED]".
      out.append(View(g[1]));
      out.append(kRedacted);
    }
  });
  return t;
}

std::string MaskFor(std::string_view key, std::string_view text) {
  return IsFreeTextKey(key) ? MaskFreeText(text) : MaskText(text);
}

}  // namespace ks::logging
