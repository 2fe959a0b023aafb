// The word-level part of log masking: credential words and the values after
// them, free text, and the decoding of percent and HTML escapes.
#include <re2/re2.h>

#include <optional>
#include <string>
#include <vector>

#include "logging/html_unescape.h"
#include "logging/mask.h"
#include "logging/redact.h"
#include "logging/text_util.h"
#include "logging/word_sets.h"

namespace ks::logging {
namespace {

using internal::HasAsciiDigit;
using internal::In;
using internal::IsDigitChar;
using internal::IsLetter;
using internal::kLinkWords;
using internal::kMaskDot;
using internal::kNotSecretWords;
using internal::kRedacted;
using internal::kSecretPrefixes;
using internal::kSecretSuffixes;
using internal::kSecretWords;
using internal::Lower;
using internal::SplitTokens;
using internal::Token;
using internal::TrimChars;
using internal::View;
using internal::Words;

// Group 1 is the name and group 2 the value: "password=abc" gives "password" and "abc". The value
// needs at least one character, so "password=" alone does not match and CredentialWords looks for
// its value in the tokens that follow.
const RE2& KeyValueToken() {
  static const RE2* re =
      new RE2(R"((?i)^([A-Za-z_\-]+?)(?:\s*(?::=|==|=>|->|[:=#]|%3d|%3a)+)(.+)$)");
  return *re;
}

// Checks the shape only; KeepWord needs it because a date has eight digits, above its limit of
// six.
const RE2& IsoDate() {
  static const RE2* re = new RE2(R"(^\d{4}-\d{2}-\d{2}$)");
  return *re;
}

// Cheap test that spares most tokens the regular expression. The token must not be empty. Each
// separator of KeyValueToken holds one of the characters searched for, so a new separator needs
// its character here too. Bytes from 0x80 pass because (?i) lets "s" and "k" match U+017F and
// U+212A.
bool MayBeKeyValue(std::string_view token) {
  const auto first = static_cast<unsigned char>(token.front());
  const bool starts_right = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
                            first == '_' || first == '-' || first >= 0x80;
  return starts_right && token.find_first_of(":=#>%") != std::string_view::npos;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoding of a path: "+" stays; a malformed escape fails.
std::optional<std::string> PathUnescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size(); ++pos) {
    if (s[pos] != '%') {
      out.push_back(s[pos]);
      continue;
    }
    // Both hex digits must lie inside `s`: for "a%4" the escape is at 1, 1 + 2 reaches the size 3,
    // and the whole decoding fails.
    if (pos + 2 >= s.size()) return std::nullopt;
    const int hi = HexValue(s[pos + 1]);
    const int lo = HexValue(s[pos + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    pos += 2;
  }
  return out;
}

}  // namespace

namespace internal {

std::vector<Token> SplitTokens(std::string_view text) {
  std::vector<Token> tokens;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    // Trailing white space must not yield an empty token, since MayBeKeyValue reads the first
    // character unchecked.
    if (pos >= text.size()) break;
    const size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
    tokens.push_back(Token{start, pos});
  }
  return tokens;
}

}  // namespace internal

// Cuts from the first to the last letter, digit, "_" or "-" and lower-cases the result. Characters
// between them stay whatever they are: "(Password):" gives "password", but "key=x1" stays
// "key=x1". A token of other symbols gives the empty string.
std::string WordOf(std::string_view token) {
  size_t begin = token.size();
  size_t end = 0;
  for (size_t pos = 0; pos < token.size();) {
    const internal::Rune r = internal::DecodeRune(token, pos);
    const bool kept = r.cp == '_' || r.cp == '-' || IsLetter(r.cp) || IsDigitChar(r.cp);
    if (kept) {
      if (begin == token.size()) begin = pos;
      end = pos + static_cast<size_t>(r.width);
    }
    pos += static_cast<size_t>(r.width);
  }
  if (begin >= end) return std::string();
  return Lower(token.substr(begin, end - begin));
}

// Gathers marks in one pass over the tokens, then rebuilds the text once, keeping the white space.
// In "pin = 1234" the first token is a credential word, "=" counts as a separator, and the third
// token is marked, giving "pin = [REDACTED]".
std::string CredentialWords(std::string_view text) {
  const std::vector<Token> tokens = SplitTokens(text);
  if (tokens.empty()) return std::string(text);
  // Each mark: the token's index and how many of its bytes stay before
  // "[REDACTED]".
  std::vector<std::pair<size_t, size_t>> marks;
  const size_t count = tokens.size();
  auto token_at = [&](size_t idx) {
    return text.substr(tokens[idx].start, tokens[idx].end - tokens[idx].start);
  };
  for (size_t i = 0; i < count; ++i) {
    const std::string_view token = token_at(i);
    // Inline form: name, separator and value in one token.
    re2::StringPiece name;
    re2::StringPiece value;
    if (MayBeKeyValue(token) && RE2::FullMatch(re2::StringPiece(token.data(), token.size()),
                                               KeyValueToken(), &name, &value)) {
      const std::string k = Lower(View(name));
      // The look back covers "api key=x1": "api" did not pair with the next token, whose WordOf is
      // "key=x1", so the pair is recognized here.
      const bool names_credential =
          In(kSecretWords, k) ||
          (i > 0 && In(kSecretPrefixes, WordOf(token_at(i - 1))) && In(kSecretSuffixes, k));
      if (names_credential) {
        // The trimmed text only decides; the whole value is replaced, quotes and punctuation
        // included. For "password=abc" the mark keeps 9 bytes, "password=".
        const std::string_view rest = TrimChars(View(value), "\"'.,;");
        if (!rest.empty() && !In(kNotSecretWords, Lower(rest))) {
          marks.emplace_back(i, static_cast<size_t>(value.data() - token.data()));
        }
        // The value was in this token even when it is harmless, so the following word must not be
        // taken for it.
        continue;
      }
    }
    // A credential word, or a prefix word followed by a suffix word.
    const std::string w = WordOf(token);
    if (In(kSecretWords, w)) {
      // the word itself
    } else if (In(kSecretPrefixes, w) && i + 1 < count &&
               In(kSecretSuffixes, WordOf(token_at(i + 1)))) {
      // Step onto the suffix word so that the search for a value starts after the pair.
      ++i;
    } else {
      continue;
    }
    // The value after it.
    bool sep = token_at(i).find_first_of(":=#") != std::string_view::npos;
    int skipped = 0;
    // Passes over at most five link tokens. "is", "are" or a sign makes the next plain word a
    // value; "my" or "of" does not.
    for (size_t j = i + 1; j < count && skipped < 5; ++j) {
      const std::string_view next = token_at(j);
      const std::string next_word = WordOf(next);
      if (next_word.empty() || In(kLinkWords, next_word) || In(kLinkWords, next)) {
        if (next_word.empty() || next_word == "is" || next_word == "was" || next_word == "are" ||
            next_word == "-" || next.find_first_of(":=#>") != std::string_view::npos) {
          sep = true;
        }
        ++skipped;
        continue;
      }
      // `i` stays put here, so a second credential word gets its own turn in the outer loop.
      if (In(kNotSecretWords, TrimChars(next_word, "\"'.")) || In(kSecretWords, next_word)) break;
      // Without a separator only a token with an ASCII digit counts: "password hunter2" is marked,
      // "password policy" is not.
      if (sep || HasAsciiDigit(next)) {
        marks.emplace_back(j, 0);
        // Moving on past the value keeps the marks ascending and one per token; the rebuild below
        // subtracts offsets and relies on that.
        i = j;
      }
      break;
    }
  }
  if (marks.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size() + marks.size() * kRedacted.size());
  size_t copied = 0;
  for (const auto& [idx, keep] : marks) {
    const size_t cut = tokens[idx].start + keep;
    out.append(text.substr(copied, cut - copied));
    out.append(kRedacted);
    copied = tokens[idx].end;
  }
  out.append(text.substr(copied));
  return out;
}

// Tells whether free text may show the word. Lengths count characters, not bytes: "ab12" is kept,
// "abc12" is not, and six digits are kept where seven are not unless they form a date.
bool KeepWord(std::string_view word) {
  if (word.empty()) return true;
  size_t letters = 0;
  size_t digit_count = 0;
  size_t others = 0;
  for (size_t pos = 0; pos < word.size();) {
    const internal::Rune r = internal::DecodeRune(word, pos);
    pos += static_cast<size_t>(r.width);
    if (IsLetter(r.cp)) {
      ++letters;
    } else if (IsDigitChar(r.cp)) {
      ++digit_count;
    } else if (r.cp == '\'' || r.cp == '-' || r.cp == '_') {
      // counts as nothing
    } else if (r.cp == '.' || r.cp == ',') {
      // A point or comma before the first letter is free, so "3.14" is kept while "a.b" is masked.
      if (letters > 0) ++others;
    } else {
      ++others;
    }
  }
  if (others == 0) {
    if (digit_count == 0) return letters <= 30;
    if (letters == 0) {
      return digit_count <= 6 ||
             RE2::FullMatch(re2::StringPiece(word.data(), word.size()), IsoDate());
    }
    return letters + digit_count <= 4;
  }
  static constexpr Words<15> kOperators = {"%", "&", "*",  "+",  "-",  "/",  "<", "=",
                                           ">", "|", "!=", "->", "<=", "<>", ">="};
  return In(kOperators, word);
}

std::string DecodeText(std::string_view text) {
  std::string t(text);
  // Two rounds undo double escaping: "%2540" becomes "%40", then "@". One malformed escape stops
  // the loop and leaves the text of the round before.
  for (int round = 0; round < 2 && t.find('%') != std::string::npos; ++round) {
    std::optional<std::string> decoded = PathUnescape(t);
    if (!decoded || *decoded == t) break;
    t = std::move(*decoded);
  }
  // Runs after the percent rounds so that an entity whose "&" was written as "%26" is seen as
  // well.
  if (t.find('&') != std::string::npos) t = internal::HtmlUnescape(t);
  return t;
}

std::string MaskFreeText(std::string_view text) {
  // Decoding can bring out a secret that was escaped: redact it before masking.
  const std::string t = MaskText(RedactText(DecodeText(text)));
  const std::vector<Token> tokens = SplitTokens(t);
  std::string out;
  out.reserve(t.size());
  size_t copied = 0;
  bool changed = false;
  for (const Token& tok : tokens) {
    const std::string_view token = std::string_view(t).substr(tok.start, tok.end - tok.start);
    // A token already marked by redaction or masking stays whole, so the marks are not masked
    // again.
    if (token.find(kRedacted) != std::string_view::npos ||
        token.find(kMaskDot) != std::string_view::npos) {
      continue;
    }
    const std::string_view core = TrimChars(token, ".,;:!?\"'()[]{}");
    if (KeepWord(core)) continue;
    // `core` is not empty here, because KeepWord keeps the empty word, and it starts with a
    // character that is not trimmed, so the first find is its true place. "(ab/cd)," becomes three
    // dots with the brackets and comma kept.
    const size_t at = tok.start + token.find(core);
    out.append(std::string_view(t).substr(copied, at - copied));
    // Three dots whatever the length, so the mask does not tell how long the word was.
    out.append("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    copied = at + core.size();
    changed = true;
  }
  if (!changed) return t;
  out.append(std::string_view(t).substr(copied));
  return out;
}

}  // namespace ks::logging
