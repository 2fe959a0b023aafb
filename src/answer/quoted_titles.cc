/*
 * Strips the double quotes around a whole title by trimming inward from both ends, and returns the
 * input untouched as soon as a check fails. The result is a view into the caller's text and must
 * not outlive it. The regular expression states the same rule, so a change to the accepted quotes
 * has to be made in both.
 */
#include "answer/quoted_titles.h"

#include <array>

namespace ks::answer {
namespace {

constexpr std::array<std::string_view, 2> kOpening = {"\"", "\u201c"};
constexpr std::array<std::string_view, 2> kClosing = {"\"", "\u201d"};

// The length of the quote `text` opens (`opening`) or closes with; 0 when none.
size_t QuoteAt(std::string_view text, bool opening) {
  for (std::string_view quote : opening ? kOpening : kClosing) {
    if (opening ? text.starts_with(quote) : text.ends_with(quote)) return quote.size();
  }
  return 0;
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view WithoutTitleQuotes(std::string_view text) {
  std::string_view quoted = text;
  while (!quoted.empty() && Blank(quoted.front())) quoted.remove_prefix(1);
  while (!quoted.empty() && Blank(quoted.back())) quoted.remove_suffix(1);
  const size_t open = QuoteAt(quoted, true);
  if (open == 0 || quoted.size() <= open) return text;
  std::string_view inner = quoted.substr(open);
  // Searched only after the opening quote is gone, so a single mark cannot serve as both ends.
  const size_t close = QuoteAt(inner, false);
  if (close == 0) return text;
  inner.remove_suffix(close);
  while (!inner.empty() && Blank(inner.front())) inner.remove_prefix(1);
  while (!inner.empty() && Blank(inner.back())) inner.remove_suffix(1);
  if (inner.empty()) return text;
  for (std::string_view quote : {"\"", "\u201c", "\u201d"}) {
    if (inner.find(quote) != std::string_view::npos) return text;
  }
  return inner;
}

std::string_view TitleQuotesPattern() {
  // The lazy +? leaves trailing blanks to the \s* after it, outside the captured group.
  return "^[\"\u201c]\\s*([^\"\u201c\u201d]+?)\\s*[\"\u201d]$";
}

std::string_view TitleQuotesRewrite() { return "\\1"; }

}  // namespace ks::answer
