/*
 * Text helpers for matching many patterns in one pass and for comparing text without regard to
 * case. ContainsFolded folds ASCII letters only, while Lower also maps other Unicode letters.
 */
#include "logging/text_util.h"

#include <unicode/uchar.h>

namespace ks::logging::internal {

namespace {

RE2::Options SetOptions() {
  RE2::Options options;
  options.set_max_mem(int64_t{64} << 20);
  options.set_log_errors(false);
  return options;
}

}  // namespace

PatternSet::PatternSet(const std::vector<std::string_view>& patterns)
    : set_(SetOptions(), RE2::UNANCHORED), size_(patterns.size()) {
  for (std::string_view p : patterns) {
    std::string error;
    set_.Add(re2::StringPiece(p.data(), p.size()), &error);
  }
  // RE2 requires Compile after the last Add and before the first Match.
  set_.Compile();
}

void PatternSet::Which(std::string_view text, std::vector<bool>* hits) const {
  hits->assign(size_, false);
  std::vector<int> matched;
  RE2::Set::ErrorInfo info{};
  // Match returns false both for no hit and for a failure such as running out of memory. On
  // failure every pattern is reported as a hit, so a caller cannot mistake it for a clean miss.
  if (!set_.Match(re2::StringPiece(text.data(), text.size()), &matched, &info) &&
      info.kind != RE2::Set::kNoError) {
    hits->assign(size_, true);
    return;
  }
  for (int idx : matched) (*hits)[static_cast<size_t>(idx)] = true;
}

// The needle must already be lower case; an empty one is found in any text.
bool ContainsFolded(std::string_view text, std::string_view lower_needle) {
  if (lower_needle.size() > text.size()) return false;
  for (size_t start = 0; start + lower_needle.size() <= text.size(); ++start) {
    size_t k = 0;
    while (k < lower_needle.size() && AsciiLower(text[start + k]) == lower_needle[k]) ++k;
    if (k == lower_needle.size()) return true;
  }
  return false;
}

std::string Lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t pos = 0; pos < s.size();) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      out.push_back(AsciiLower(static_cast<char>(b)));
      ++pos;
      continue;
    }
    const Rune r = DecodeRune(s, pos);
    // Width 1 marks an undecodable byte, copied unchanged; a genuine U+FFFD takes three bytes.
    if (r.cp == 0xFFFD && r.width == 1) {
      out.push_back(s[pos]);
    } else {
      // The length may change: the three-byte Kelvin sign becomes "k", so offsets into the result
      // need not fit the input.
      ks::AppendUtf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(r.cp))));
    }
    pos += static_cast<size_t>(r.width);
  }
  return out;
}

}  // namespace ks::logging::internal
