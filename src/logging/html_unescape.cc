#include "logging/html_unescape.h"

#include <algorithm>
#include <iterator>

#include "logging/text_util.h"

namespace ks::logging::internal {
namespace {

struct Entity {
  std::string_view name;
  std::string_view text;
};

constexpr Entity kEntities[] = {
#include "logging/html_entities.inc"
};

// The longest reference name that may appear without its semicolon.
constexpr size_t kLongestWithoutSemicolon = 6;

// Numeric references 0x80 to 0x9F name Windows-1252 characters.
constexpr char32_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const Entity* Lookup(std::string_view name) {
  const auto* end = std::end(kEntities);
  const auto* it = std::lower_bound(std::begin(kEntities), end, name,
                                    [](const Entity& e, std::string_view n) { return e.name < n; });
  return (it != end && it->name == name) ? it : nullptr;
}

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Decodes the reference at the start of `s` (s[0] == '&') into `out` and
// returns how many bytes of `s` it used.
size_t DecodeReference(std::string_view s, std::string& out) {
  if (s.size() <= 1) {
    out.push_back('&');
    return 1;
  }
  size_t i = 1;
  if (s[i] == '#') {
    if (s.size() <= 3) {  // at least "&#" and one more character
      out.push_back('&');
      return 1;
    }
    ++i;
    bool hex = false;
    if (s[i] == 'x' || s[i] == 'X') {
      hex = true;
      ++i;
    }
    char32_t value = 0;
    const size_t first_digit = i;
    while (i < s.size()) {
      const char c = s[i];
      int d = -1;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      }
      if (d < 0) break;
      if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
      ++i;
    }
    if (i == first_digit) {  // no digits: not a reference
      out.push_back('&');
      return 1;
    }
    if (i < s.size() && s[i] == ';') ++i;
    if (value >= 0x80 && value <= 0x9F) {
      value = kWindows1252[value - 0x80];
    } else if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
      value = 0xFFFD;
    }
    ks::AppendUtf8(out, value);
    return i;
  }
  while (i < s.size() && IsAlnum(s[i])) ++i;
  if (i < s.size() && s[i] == ';') ++i;
  const std::string_view name = s.substr(1, i - 1);
  if (!name.empty()) {
    if (const Entity* e = Lookup(name)) {
      out.append(e->text);
      return i;
    }
    // Legacy references may stand without their semicolon, followed by
    // other letters ("&ampx"): take the longest known prefix.
    const size_t longest = std::min(name.size() - 1, kLongestWithoutSemicolon);
    for (size_t len = longest; len > 1; --len) {
      if (const Entity* e = Lookup(name.substr(0, len))) {
        out.append(e->text);
        return len + 1;
      }
    }
  }
  out.append(s.substr(0, i));
  return i;
}

}  // namespace

std::string HtmlUnescape(std::string_view text) {
  size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (amp != std::string_view::npos) {
    out.append(text.substr(pos, amp - pos));
    pos = amp + DecodeReference(text.substr(amp), out);
    amp = text.find('&', pos);
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace ks::logging::internal
