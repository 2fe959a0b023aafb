/*
 * Text is first cleaned by whole characters, then escaped byte by byte. The second pass may work
 * on bytes because the characters it replaces are ASCII, and no byte of a longer UTF-8 sequence
 * has an ASCII value.
 */
#include "docs/xml_text.h"

#include "base/text.h"

namespace ks::docs {
namespace {

// Whether `text` needs no change: valid UTF-8 made only of characters XML allows.
bool AllXmlChars(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t size = 0;
    const char32_t c = DecodeRune(text.substr(at), &size);
    // A real U+FFFD is three bytes long; one byte means an invalid byte.
    if ((c == kReplacementChar && size == 1) || !IsXmlChar(c)) return false;
    at += size;
  }
  return true;
}

}  // namespace

std::string Clean(std::string_view text) {
  // Most of the work is skipped for text that is already valid: it is copied once and not rebuilt.
  if (AllXmlChars(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  bool in_invalid_run = false;
  for (size_t at = 0; at < text.size();) {
    size_t size = 0;
    const char32_t c = DecodeRune(text.substr(at), &size);
    const bool invalid = c == kReplacementChar && size == 1;
    if (invalid) {
      // Only the first byte of a run writes the mark: "a\xFF\xFE" gives "a" and one U+FFFD. A
      // valid character ends the run, even a forbidden one that is itself dropped.
      if (!in_invalid_run) AppendUtf8(out, kReplacementChar);
    } else if (IsXmlChar(c)) {
      out.append(text.substr(at, size));
    }
    in_invalid_run = invalid;
    at += size;
  }
  return out;
}

std::string Esc(std::string_view text) {
  const std::string clean = Clean(text);
  std::string out;
  out.reserve(clean.size() + clean.size() / 8);
  for (const char ch : clean) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
        out += "&#x9;";
        break;
      case '\n':
        out += "&#xA;";
        break;
      case '\r':
        out += "&#xD;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

}  // namespace ks::docs
