#include "answer/footnote_marks.h"

#include <absl/strings/ascii.h>

#include <array>

namespace ks::answer {
namespace {

// The signs that mark a footnote: star, dagger, double dagger, section. A hash is not one: "C#"
// and "F#" are names.
constexpr std::array<std::string_view, 4> kSigns = {"*", "\u2020", "\u2021", "\u00a7"};
// A note in brackets is a letter or a number of a few characters ("[a]", "[12]"); a longer one
// is words the cell says ("[citation needed]" is rare, "[in progress]" is content).
constexpr size_t kLongestNote = 3;

// The size of the mark `text` ends with (a sign, or a bracketed note); 0 when none.
size_t EndMarkSize(std::string_view text) {
  for (std::string_view sign : kSigns) {
    if (text.ends_with(sign)) return sign.size();
  }
  if (!text.ends_with(']')) return 0;
  const size_t open = text.rfind('[');
  if (open == std::string_view::npos) return 0;
  const size_t inside = text.size() - open - 2;
  if (inside == 0 || inside > kLongestNote) return 0;
  for (size_t at = open + 1; at + 1 < text.size(); ++at) {
    if (!absl::ascii_isalnum(static_cast<unsigned char>(text[at]))) return 0;
  }
  return text.size() - open;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string_view WithoutFootnoteMarks(std::string_view text) {
  std::string_view rest = text;
  while (!rest.empty() && Blank(rest.back())) rest.remove_suffix(1);
  bool marked = false;
  for (size_t mark = EndMarkSize(rest); mark > 0; mark = EndMarkSize(rest)) {
    rest.remove_suffix(mark);
    while (!rest.empty() && Blank(rest.back())) rest.remove_suffix(1);
    marked = true;
  }
  return !marked || rest.empty() ? text : rest;
}

std::string_view FootnoteMarksPattern() {
  // Anchored at the end: the source replaces the one match, every mark of the run at once.
  return "(?:\\s*(?:[*\u2020\u2021\u00a7]|\\[[0-9a-z]{1,3}\\]))+\\s*$";
}

std::string_view WithoutFootnoteNumber(std::string_view text) {
  if (text.size() < 3 || text.find(' ') == std::string_view::npos) return text;
  const auto byte = [&](size_t from_end) {
    return static_cast<unsigned char>(text[text.size() - 1 - from_end]);
  };
  if (byte(0) < '1' || byte(0) > '9') return text;
  // Glued to a small letter (a byte of one outside ASCII counts) or to a closing bracket.
  const unsigned char before = byte(1);
  if (!(absl::ascii_islower(before) || before >= 0x80 || before == ')')) return text;
  return text.substr(0, text.size() - 1);
}

std::string_view FootnoteNumberPattern() {
  // Over a lower-cased text a capital is never seen, so a capital's place is kept by the bytes
  // the reader allows: a letter outside ASCII, a small letter or a closing bracket.
  return "^(.*\\s.*[\\pL)])[1-9]$";
}

std::string_view FootnoteNumberRewrite() { return "\\1"; }

}  // namespace ks::answer
