#include "base/text.h"

#include <absl/strings/str_format.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

namespace ks {

namespace text_internal {

char32_t DecodeMultiByteRune(std::string_view s, size_t* size) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  *size = 1;
  const unsigned char b0 = p[0];
  size_t len;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return kReplacementChar;
  }
  if (n < len) return kReplacementChar;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return kReplacementChar;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacementChar;
  *size = len;
  return cp;
}

}  // namespace text_internal

char32_t DecodeLastRune(std::string_view s, size_t* size) {
  const size_t end = s.size();
  size_t start = end - 1;
  // Step back over at most three continuation bytes to a possible lead byte.
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
    --start;
  }
  const char32_t c = DecodeRune(s.substr(start), size);
  if (start + *size == end) return c;
  *size = 1;
  return kReplacementChar;
}

size_t CountRunes(std::string_view s) {
  size_t count = 0;
  for (size_t pos = 0; pos < s.size(); ++count) {
    size_t size;
    DecodeRune(s.substr(pos), &size);
    pos += size;
  }
  return count;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementChar;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

namespace {

// A decoded rune is "bad" when DecodeRune returned U+FFFD for a byte that is not literally
// the encoded U+FFFD.
bool IsBadRune(char32_t cp, size_t size) { return cp == kReplacementChar && size == 1; }

}  // namespace

bool IsValidUtf8(std::string_view s) {
  // Eight ASCII bytes at a time, which is most of most texts.
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  size_t i = 0;
  while (i < s.size()) {
    if (i + sizeof(uint64_t) <= s.size()) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, sizeof word);
      if ((word & kHighBits) == 0) {
        i += sizeof word;
        continue;
      }
    }
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t size;
    const char32_t cp = DecodeRune(s.substr(i), &size);
    if (IsBadRune(cp, size)) return false;
    i += size;
  }
  return true;
}

std::string ToValidUtf8(std::string_view s) {
  if (IsValidUtf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  size_t i = 0;
  while (i < s.size()) {
    size_t size;
    const char32_t cp = DecodeRune(s.substr(i), &size);
    if (IsBadRune(cp, size)) {
      AppendUtf8(out, kReplacementChar);
    } else {
      out.append(s.substr(i, size));
    }
    i += size;
  }
  return out;
}

std::string_view CutUtf8(std::string_view s, size_t max_bytes) {
  if (s.size() <= max_bytes) return s;
  // s[max_bytes] is the first byte left out. If it continues a character, that character
  // straddles the limit: back up to its lead byte (at most three steps) and drop it whole.
  size_t cut = max_bytes;
  for (int step = 0; step < 3 && cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80;
       ++step) {
    --cut;
  }
  return s.substr(0, cut);
}

std::string_view TrimAsciiSpace(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const size_t first = s.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

namespace {

// Go's unicode.IsSpace, which leaves out the information separators.
bool IsGoSpace(char32_t c) { return IsSpace(c) && !(c >= 0x1C && c <= 0x1F); }

}  // namespace

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty()) {
    size_t size;
    if (!IsGoSpace(DecodeRune(s, &size))) break;
    s.remove_prefix(size);
  }
  while (!s.empty()) {
    size_t size;
    if (!IsGoSpace(DecodeLastRune(s, &size))) break;
    s.remove_suffix(size);
  }
  return s;
}

namespace {

// Go's strconv.IsPrint: letters, marks, numbers, punctuation, symbols and the ASCII space.
bool IsPrint(char32_t cp) {
  if (cp == ' ') return true;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    size_t size;
    const char32_t cp = DecodeRune(s.substr(i), &size);
    if (IsBadRune(cp, size)) {
      absl::StrAppendFormat(&out, "\\x%02x", static_cast<unsigned char>(s[i]));
      i += 1;
      continue;
    }
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        if (cp < 0x80 && (cp < 0x20 || cp == 0x7F)) {
          absl::StrAppendFormat(&out, "\\x%02x", static_cast<unsigned>(cp));
        } else if (IsPrint(cp)) {
          out.append(s.substr(i, size));
        } else if (cp < 0x10000) {
          absl::StrAppendFormat(&out, "\\u%04x", static_cast<unsigned>(cp));
        } else {
          absl::StrAppendFormat(&out, "\\U%08x", static_cast<unsigned>(cp));
        }
    }
    i += size;
  }
  out.push_back('"');
  return out;
}

}  // namespace ks
