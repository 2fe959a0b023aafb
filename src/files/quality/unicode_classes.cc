/*
 * Maps text to upper or folded case, answers letter, digit and word-edge questions, and rewrites a
 * user's pattern so that RE2 reads its shorthands as Unicode classes. Both case functions use a
 * byte loop for ASCII text and otherwise go through MapText, which tries an expansion table before
 * the one-to-one ICU mapping. CompilePattern runs TranslateClasses first, so RE2's verdict and
 * message concern the rewritten pattern. No call leaves state behind for the next.
 */
#include "files/quality/unicode_classes.h"

#include <unicode/uchar.h>

#include <span>

#include "files/core/unicode.h"

namespace ks::files::quality {
namespace {

struct Expansion {
  char32_t from;
  std::u32string_view to;
};

constexpr Expansion kUpperExpansions[] = {
    {0xDF, U"SS"},
    {0x149, U"\u02BCN"},
    {0xFB00, U"FF"},
    {0xFB01, U"FI"},
    {0xFB02, U"FL"},
    {0xFB03, U"FFI"},
    {0xFB04, U"FFL"},
    {0xFB05, U"ST"},
    {0xFB06, U"ST"},
    {0x1F0, U"J\u030C"},
    {0x390, U"\u03AA\u0301"},
    {0x3B0, U"\u03AB\u0301"},
    {0x587, U"\u0535\u0552"},
};

// U+0130 is listed because simple lower-casing would give a bare "i" and lose the dot. U+FB05 and
// U+FB06 share "st", so the two compare equal once folded.
constexpr Expansion kFoldExpansions[] = {
    {0xDF, U"ss"},      {0x1E9E, U"ss"},    {0x149, U"\u02BCn"},      {0xFB00, U"ff"},
    {0xFB01, U"fi"},    {0xFB02, U"fl"},    {0xFB03, U"ffi"},         {0xFB04, U"ffl"},
    {0xFB05, U"st"},    {0xFB06, U"st"},    {0x130, U"i\u0307"},      {0x1F0, U"\u01F0"},
    {0x390, U"\u0390"}, {0x3B0, U"\u03B0"}, {0x587, U"\u0565\u0582"},
};

// Kept without brackets so that one list can be spliced into a user's class or wrapped as [...] or
// [^...]. The string is raw: RE2, not the compiler, reads the escapes.
constexpr std::string_view kSpaceClassBody =
    R"(\t\n\x{0b}\f\r \x{85}\x{a0}\x{1680}\x{2000}-\x{200a}\x{2028}\x{2029}\x{202f}\x{205f}\x{3000})";
constexpr std::string_view kWordClassBody = R"(\p{L}\p{Nl}\p{M}\p{Nd}\p{Pc}\x{200c}\x{200d})";

bool IsAscii(std::string_view text) {
  for (char c : text) {
    // Where char is signed, a byte such as 0xC3 is negative, and without the cast it would never
    // compare as 0x80 or more.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

const Expansion* Find(std::span<const Expansion> table, char32_t c) {
  for (const Expansion& e : table) {
    if (e.from == c) return &e;
  }
  return nullptr;
}

// The table goes first because map_char returns a single character and could not turn U+00DF into
// "SS". The reserve is only an estimate: U+0390 takes 2 bytes, its upper-case expansion 4.
template <class MapChar>
std::string MapText(std::string_view text, std::span<const Expansion> table, MapChar map_char) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    pos += d.len;
    if (const Expansion* e = Find(table, d.ch)) {
      for (char32_t c : e->to) ks::AppendUtf8(out, c);
    } else {
      ks::AppendUtf8(out, map_char(d.ch));
    }
  }
  return out;
}

// Not the set that \w stands for in patterns: this one takes U+00B2 but no combining marks, and of
// the connectors only "_".
bool IsWordChar(char32_t c) { return c == '_' || IsAlnum(c); }

}  // namespace

bool IsAlnum(char32_t c) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// Both ends of the text count as non-word, so "a" has boundaries at 0 and 1 and empty text has
// none.
bool WordBoundary(std::u32string_view chars, size_t pos) {
  const bool before = pos > 0 && IsWordChar(chars[pos - 1]);
  const bool at = pos < chars.size() && IsWordChar(chars[pos]);
  return before != at;
}

std::string UpperCase(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
  }
  return MapText(text, kUpperExpansions, [](char32_t c) {
    return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c)));
  });
}

std::string FoldCase(std::string_view text) {
  if (IsAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return out;
  }
  // Going up before down merges letters that share a capital: final sigma U+03C2 and U+03C3 both
  // go to U+03A3 and come back as U+03C3.
  return MapText(text, kFoldExpansions, [](char32_t c) {
    return static_cast<char32_t>(u_tolower(u_toupper(static_cast<UChar32>(c))));
  });
}

std::string TranslateClasses(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size() * 2);
  bool in_class = false;
  size_t pos = 0;
  while (pos < pattern.size()) {
    const char c = pattern[pos];
    if (c == '\\') {
      // A lone backslash at the end is passed on, leaving it to RE2 to judge.
      if (pos + 1 >= pattern.size()) {
        out += c;
        ++pos;
        continue;
      }
      const char next = pattern[pos + 1];
      pos += 2;
      switch (next) {
        case 'd':
          out += R"(\p{Nd})";
          break;
        case 'D':
          out += R"(\P{Nd})";
          break;
        case 's':
          if (in_class)
            out += kSpaceClassBody;
          else
            out.append("[").append(kSpaceClassBody).append("]");
          break;
        case 'S':
          if (in_class)
            out += R"(\S)";
          else
            out.append("[^").append(kSpaceClassBody).append("]");
          break;
        case 'w':
          if (in_class)
            out += kWordClassBody;
          else
            out.append("[").append(kWordClassBody).append("]");
          break;
        case 'W':
          if (in_class)
            out += R"(\W)";
          else
            out.append("[^").append(kWordClassBody).append("]");
          break;
        case 'u':
        case 'U': {
          const size_t width = next == 'u' ? 4 : 8;
          if (pos < pattern.size() && pattern[pos] != '{' && pattern.size() - pos >= width) {
            out.append(R"(\x{)").append(pattern.substr(pos, width)).append("}");
            pos += width;
          } else {
            out += '\\';
            out += next;
          }
          break;
        }
        // The pair is copied together, so an escaped bracket such as \[ or \] never reaches the
        // tests below and cannot change in_class.
        default:
          out += '\\';
          out += next;
      }
      continue;
    }
    if (c == '[' && !in_class) {
      out += c;
      ++pos;
      if (pos < pattern.size() && pattern[pos] == '^') out += pattern[pos++];
      // "[]a]" becomes "[\]a]": a bracket in first place is a member and must not close the class.
      if (pos < pattern.size() && pattern[pos] == ']') {
        out += R"(\])";
        ++pos;
      }
      in_class = true;
      continue;
    }
    // A named class such as [:alpha:] is copied whole, since its own "]" would otherwise clear
    // in_class too early.
    if (c == '[' && in_class && pos + 1 < pattern.size() && pattern[pos + 1] == ':') {
      const size_t close = pattern.find(":]", pos + 2);
      if (close != std::string_view::npos) {
        out.append(pattern.substr(pos, close + 2 - pos));
        pos = close + 2;
        continue;
      }
    }
    if (c == ']') in_class = false;
    out += c;
    ++pos;
  }
  return out;
}

std::unique_ptr<const RE2> CompilePattern(std::string_view pattern, std::string* error) {
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_unique<const RE2>(TranslateClasses(pattern), options);
  if (!re->ok()) {
    if (error != nullptr) *error = re->error();
    return nullptr;
  }
  return re;
}

}  // namespace ks::files::quality
