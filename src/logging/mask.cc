#include "logging/mask.h"

#include <re2/re2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "logging/html_unescape.h"
#include "logging/personal.h"
#include "logging/text_util.h"

namespace ks::logging {
namespace {

using internal::Groups;
using internal::HasAsciiDigit;
using internal::AsciiLower;
using internal::ContainsFolded;
using internal::HasNonAscii;
using internal::kMaskDot;
using internal::Lower;
using internal::kRedacted;
using internal::View;

template <size_t N>
using Words = std::array<std::string_view, N>;

template <size_t N>
bool In(const Words<N>& set, std::string_view word) {
  for (std::string_view w : set) {
    if (w == word) return true;
  }
  return false;
}

constexpr Words<4> kIdentityKeys = {"user", "actor", "by", "username"};
constexpr Words<5> kFreeTextKeys = {"question", "text", "q", "prompt", "questions"};

constexpr Words<20> kSecretWords = {
    "password", "passwd", "passwords", "pass",   "passcode", "passphrase", "pwd",
    "pw",       "pin",    "secret",    "token",  "credential", "credentials", "creds",
    "apikey",   "api_key", "api-key",  "ssn",    "otp",      "passkey"};
constexpr Words<11> kSecretPrefixes = {"api",      "private", "secret", "access",
                                       "auth",     "social",  "security", "secure",
                                       "signing",  "master",  "client"};
constexpr Words<8> kSecretSuffixes = {"key",    "keys",   "code",   "token",
                                      "security", "secret", "number", "pin"};
constexpr Words<24> kLinkWords = {
    "is",  "was", "are", "my", "the", "our", "of", "number", "no", "num", "nr", "key",
    "code", "security", "=", ":", "-", "->", "=>", "\xE2\x80\x93", "\xE2\x80\x94", "#", ":=", "=="};
constexpr Words<24> kNotSecretWords = {
    "not",     "wrong",  "incorrect", "required", "empty", "missing", "blank",   "too",
    "set",     "invalid", "expired",  "correct",  "needed", "stored", "kept",    "changed",
    "reset",   "the",    "a",         "an",       "no",    "being",   "still",   "now"};

// Substrings (lower case) of which at least one must occur for any
// credential rule to find something in ASCII text.
constexpr Words<17> kCredentialHints = {"pass",   "pw",     "pin",     "secret", "token",  "cred",
                                        "api",    "ssn",    "otp",     "private", "access", "auth",
                                        "social", "secur",  "signing", "master", "client"};

struct Patterns {
  RE2 intl_phone{R"(\+\d{1,3}(?:[\s.\-]?\(?\d{1,5}\)?){2,6})"};
  RE2 na_phone{R"((?:\([2-9]\d{2}\)\s?|\b[2-9]\d{2}[\s.\-])[2-9]\d{2}[\s.\-]\d{4}\b)"};
  RE2 zero_phone{R"(\b0\d{2,4}[\s\-]?\d{3,4}[\s\-]?\d{3,4}\b)"};
  RE2 grouped_324{R"(\b\d{3}[\s\-.]\d{2}[\s\-.]\d{4}\b)"};
  RE2 ssn_label{R"((?i)\b((?:ssn|social security(?:\s+(?:number|no\.?|#))?)\s*[:#=]?\s*)(\d{9})\b)"};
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
  RE2 key_value_token{R"((?i)^([A-Za-z_\-]+?)(?:\s*(?::=|==|=>|->|[:=#]|%3d|%3a)+)(.+)$)"};
  RE2 iso_date{R"(^\d{4}-\d{2}-\d{2}$)"};
};

const Patterns& P() {
  static const Patterns* patterns = new Patterns;
  return *patterns;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Whether any credential rule could find something. Non-ASCII text always
// may: case folding can turn other characters into the ASCII hint letters.
bool MayHoldCredential(std::string_view text) {
  if (HasNonAscii(text)) return true;
  for (std::string_view hint : kCredentialHints) {
    if (ContainsFolded(text, hint)) return true;
  }
  return false;
}

bool IsLetter(char32_t cp) {
  if (cp < 0x80) return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  return u_isalpha(static_cast<UChar32>(cp)) != 0;
}

// ASCII digits, and Unicode decimal digits above U+00FF.
bool IsDigitChar(char32_t cp) {
  if (cp < 0x100) return cp >= '0' && cp <= '9';
  return u_isdigit(static_cast<UChar32>(cp)) != 0;
}

std::string_view TrimChars(std::string_view s, std::string_view chars) {
  while (!s.empty() && chars.find(s.front()) != std::string_view::npos) s.remove_prefix(1);
  while (!s.empty() && chars.find(s.back()) != std::string_view::npos) s.remove_suffix(1);
  return s;
}

// Replaces each match that passes `test` by its partial mask.
template <class Test>
void MaskWhere(const RE2& re, std::string* text, Test test) {
  internal::ReplaceMatches(re, text, [&](const Groups& g, std::string& out) {
    const std::string_view m = View(g[0]);
    if (test(m)) {
      out.append(maskValue(m));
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

bool HasDisguisedAt(std::string_view text) {
  if (text.find('@') != std::string_view::npos || text.find("&#") != std::string_view::npos ||
      text.find("%40") != std::string_view::npos) {
    return true;
  }
  if (HasNonAscii(text)) return true;  // case folding may give other letters
  // "at" right after white space or an opening bracket (with spaces between).
  for (size_t pos = 0; pos + 1 < text.size(); ++pos) {
    if (AsciiLower(text[pos]) != 'a' || AsciiLower(text[pos + 1]) != 't') continue;
    size_t before = pos;
    while (before > 0 && IsSpace(text[before - 1])) --before;
    if (before < pos) return true;
    if (before > 0 && (text[before - 1] == '(' || text[before - 1] == '[' || text[before - 1] == '{')) {
      return true;
    }
  }
  return false;
}

struct Token {
  size_t start;
  size_t end;
};

std::vector<Token> SplitTokens(std::string_view text) {
  std::vector<Token> tokens;
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    if (pos >= text.size()) break;
    const size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos])) ++pos;
    tokens.push_back(Token{start, pos});
  }
  return tokens;
}

bool MayBeKeyValue(std::string_view token) {
  const auto first = static_cast<unsigned char>(token.front());
  const bool starts_right = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
                            first == '_' || first == '-' || first >= 0x80;
  return starts_right && token.find_first_of(":=#>%") != std::string_view::npos;
}

}  // namespace

bool isIdentityKey(std::string_view key) { return In(kIdentityKeys, key); }
bool isFreeTextKey(std::string_view key) { return In(kFreeTextKeys, key); }

std::string wordOf(std::string_view token) {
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

bool ibanValid(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    if (c != ' ') s.push_back((c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c);
  }
  if (s.size() < 15 || s.size() > 34) return false;
  std::rotate(s.begin(), s.begin() + 4, s.end());
  int rest = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      rest = (rest * 10 + (c - '0')) % 97;
    } else if (c >= 'A' && c <= 'Z') {
      rest = (rest * 100 + (c - 'A' + 10)) % 97;
    } else {
      return false;
    }
  }
  return rest == 1;
}

std::string credentialWords(std::string_view text) {
  const std::vector<Token> tokens = SplitTokens(text);
  if (tokens.empty()) return std::string(text);
  const Patterns& p = P();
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
    if (MayBeKeyValue(token) &&
        RE2::FullMatch(re2::StringPiece(token.data(), token.size()), p.key_value_token, &name,
                       &value)) {
      const std::string k = Lower(View(name));
      const bool names_credential =
          In(kSecretWords, k) ||
          (i > 0 && In(kSecretPrefixes, wordOf(token_at(i - 1))) && In(kSecretSuffixes, k));
      if (names_credential) {
        const std::string_view rest = TrimChars(View(value), "\"'.,;");
        if (!rest.empty() && !In(kNotSecretWords, Lower(rest))) {
          marks.emplace_back(i, static_cast<size_t>(value.data() - token.data()));
        }
        continue;
      }
    }
    // A credential word, or a prefix word followed by a suffix word.
    const std::string w = wordOf(token);
    if (In(kSecretWords, w)) {
      // the word itself
    } else if (In(kSecretPrefixes, w) && i + 1 < count && In(kSecretSuffixes, wordOf(token_at(i + 1)))) {
      ++i;
    } else {
      continue;
    }
    // The value after it.
    bool sep = token_at(i).find_first_of(":=#") != std::string_view::npos;
    int skipped = 0;
    for (size_t j = i + 1; j < count && skipped < 5; ++j) {
      const std::string_view next = token_at(j);
      const std::string next_word = wordOf(next);
      if (next_word.empty() || In(kLinkWords, next_word) || In(kLinkWords, next)) {
        if (next_word.empty() || next_word == "is" || next_word == "was" || next_word == "are" ||
            next_word == "-" || next.find_first_of(":=#>") != std::string_view::npos) {
          sep = true;
        }
        ++skipped;
        continue;
      }
      if (In(kNotSecretWords, TrimChars(next_word, "\"'.")) || In(kSecretWords, next_word)) break;
      if (sep || HasAsciiDigit(next)) {
        marks.emplace_back(j, 0);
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

std::string maskText(std::string_view text) {
  const Patterns& p = P();
  std::string t = MaskPersonal(text);
  // Masking and redaction only ever remove digits and the signs below, so
  // tests on the original text stay valid for every later step.
  const bool has_digit = HasAsciiDigit(text);
  if (has_digit) {
    if (text.find('+') != std::string_view::npos) MaskWhere(p.intl_phone, &t, DigitsBetween(8, 15));
    MaskWhere(p.na_phone, &t, Always);
    MaskWhere(p.zero_phone, &t, DigitsBetween(10, 11));
    MaskWhere(p.grouped_324, &t, Always);
    internal::ReplaceMatches(p.ssn_label, &t, [](const Groups& g, std::string& out) {
      out.append(View(g[1]));
      out.append(kRedacted);
    });
    MaskWhere(p.iban, &t, ibanValid);
  }
  if (text.find("%40") != std::string_view::npos) MaskWhere(p.pct_email, &t, Always);
  if (HasDisguisedAt(t)) MaskWhere(p.disguised_email, &t, Always);
  if (!MayHoldCredential(text)) return t;
  t = credentialWords(t);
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
    const std::string word = Lower(TrimChars(View(g[2]), "\"'."));
    if (In(kNotSecretWords, word)) {
      out.append(View(g[0]));
    } else {
      out.append(View(g[1]));
      out.append(kRedacted);
    }
  });
  return t;
}

bool keepWord(std::string_view word) {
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
      if (letters > 0) ++others;
    } else {
      ++others;
    }
  }
  if (others == 0) {
    if (digit_count == 0) return letters <= 30;
    if (letters == 0) {
      return digit_count <= 6 ||
             RE2::FullMatch(re2::StringPiece(word.data(), word.size()), P().iso_date);
    }
    return letters + digit_count <= 4;
  }
  static constexpr Words<15> kOperators = {"%", "&", "*", "+", "-",  "/",  "<",  "=",
                                           ">", "|", "!=", "->", "<=", "<>", ">="};
  return In(kOperators, word);
}

namespace {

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

std::string decodeText(std::string_view text) {
  std::string t(text);
  for (int round = 0; round < 2 && t.find('%') != std::string::npos; ++round) {
    std::optional<std::string> decoded = PathUnescape(t);
    if (!decoded || *decoded == t) break;
    t = std::move(*decoded);
  }
  if (t.find('&') != std::string::npos) t = internal::HtmlUnescape(t);
  return t;
}

std::string maskFreeText(std::string_view text) {
  const std::string t = maskText(decodeText(text));
  const std::vector<Token> tokens = SplitTokens(t);
  std::string out;
  out.reserve(t.size());
  size_t copied = 0;
  bool changed = false;
  for (const Token& tok : tokens) {
    const std::string_view token = std::string_view(t).substr(tok.start, tok.end - tok.start);
    if (token.find(kRedacted) != std::string_view::npos || token.find(kMaskDot) != std::string_view::npos) {
      continue;
    }
    const std::string_view core = TrimChars(token, ".,;:!?\"'()[]{}");
    if (keepWord(core)) continue;
    const size_t at = tok.start + token.find(core);
    out.append(std::string_view(t).substr(copied, at - copied));
    out.append("\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    copied = at + core.size();
    changed = true;
  }
  if (!changed) return t;
  out.append(std::string_view(t).substr(copied));
  return out;
}

std::string maskFor(std::string_view key, std::string_view text) {
  return isFreeTextKey(key) ? maskFreeText(text) : maskText(text);
}

}  // namespace ks::logging
