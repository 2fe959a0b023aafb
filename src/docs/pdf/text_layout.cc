/*
 * Measures text in the embedded faces and shortens or breaks it to a given width. Fit and Wrap
 * both decide by TextWidth and step through the text by decoded character, so a cut does not fall
 * inside a multi-byte one. Wrap uses Fit for its last allowed line alone.
 */
#include "docs/pdf/text_layout.h"

#include "base/text.h"
#include "docs/pdf/font.h"

namespace ks::docs::pdf {
namespace {

constexpr std::string_view kEllipsis = "\u2026";

// Byte offsets at which each character of `s` starts, and s.size() at the end.
std::vector<size_t> CharacterStarts(std::string_view s) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < s.size();) {
    starts.push_back(at);
    size_t size = 0;
    DecodeRune(s.substr(at), &size);
    at += size;
  }
  // The extra entry makes starts[n] the end of the first n characters for every n: "a–b" gives 0,
  // 1, 4, 5.
  starts.push_back(s.size());
  return starts;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t word_start = std::string_view::npos;
  for (size_t at = 0; at < s.size();) {
    size_t size = 0;
    const bool space = IsSpace(DecodeRune(s.substr(at), &size));
    if (space && word_start != std::string_view::npos) {
      words.push_back(s.substr(word_start, at - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = at;
    }
    at += size;
  }
  if (word_start != std::string_view::npos) words.push_back(s.substr(word_start));
  return words;
}

}  // namespace

double TextWidth(std::string_view s, bool bold, double size) {
  return (bold ? Fonts().bold : Fonts().regular).Width(s, size);
}

std::string Fit(std::string_view s, bool bold, double size, double limit) {
  if (TextWidth(s, bold, size) <= limit) return std::string(s);
  const std::vector<size_t> starts = CharacterStarts(s);
  size_t n = starts.size() - 1;
  auto with_ellipsis = [&](size_t count) {
    return std::string(s.substr(0, starts[count])) + std::string(kEllipsis);
  };
  while (n > 1 && TextWidth(with_ellipsis(n), bold, size) > limit) --n;
  // Trimmed after measuring, which can only make the result narrower.
  return std::string(TrimSpace(s.substr(0, starts[n]))) + std::string(kEllipsis);
}

std::vector<std::string> Wrap(std::string_view s, int max_lines, double size, double limit) {
  const auto line_limit = static_cast<size_t>(max_lines);
  std::vector<std::string> lines;
  std::string current;
  for (std::string_view word : Words(s)) {
    std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
    // A word too wide by itself still starts a line, since an empty `current` is never pushed.
    if (TextWidth(candidate, false, size) > limit && !current.empty()) {
      lines.push_back(std::move(current));
      if (lines.size() == line_limit) break;
      current = std::string(word);
    } else {
      current = std::move(candidate);
    }
  }
  // After the break `current` has been moved from; the line count is tested first, so it is not
  // read.
  if (lines.size() < line_limit && !current.empty()) lines.push_back(std::move(current));
  // Reads the last line, hence the need for max_lines of at least 1. Only a single over-wide word
  // is shortened here, as joined words were measured to fit.
  if (lines.size() == line_limit) lines.back() = Fit(lines.back(), false, size, limit);
  return lines;
}

}  // namespace ks::docs::pdf
