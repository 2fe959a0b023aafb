#include "logging/text_util.h"

#include <unicode/uchar.h>

namespace ks::logging::internal {

Rune DecodeRune(std::string_view s, size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1};
  int need;
  char32_t cp;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  for (int k = 1; k <= need; ++k) {
    if (pos + static_cast<size_t>(k) >= s.size()) return {0xFFFD, 1};
    const auto b = static_cast<unsigned char>(s[pos + k]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
  return {cp, need + 1};
}

size_t CountRunes(std::string_view s) {
  size_t n = 0;
  for (size_t pos = 0; pos < s.size(); ++n) {
    const auto b = static_cast<unsigned char>(s[pos]);
    pos += b < 0x80 ? 1 : static_cast<size_t>(DecodeRune(s, pos).width);
  }
  return n;
}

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
  set_.Compile();
}

void PatternSet::Which(std::string_view text, std::vector<bool>* hits) const {
  hits->assign(size_, false);
  std::vector<int> matched;
  RE2::Set::ErrorInfo info{};
  if (!set_.Match(re2::StringPiece(text.data(), text.size()), &matched, &info) &&
      info.kind != RE2::Set::kNoError) {
    hits->assign(size_, true);
    return;
  }
  for (int idx : matched) (*hits)[static_cast<size_t>(idx)] = true;
}

bool ContainsFolded(std::string_view text, std::string_view lower_needle) {
  if (lower_needle.size() > text.size()) return false;
  for (size_t start = 0; start + lower_needle.size() <= text.size(); ++start) {
    size_t k = 0;
    while (k < lower_needle.size() && AsciiLower(text[start + k]) == lower_needle[k]) ++k;
    if (k == lower_needle.size()) return true;
  }
  return false;
}

void AppendRune(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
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
    if (r.cp == 0xFFFD && r.width == 1) {
      out.push_back(s[pos]);
    } else {
      AppendRune(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(r.cp))));
    }
    pos += static_cast<size_t>(r.width);
  }
  return out;
}

}  // namespace ks::logging::internal
