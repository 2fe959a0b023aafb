#include "answer/character_references.h"

#include <absl/strings/ascii.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The longest reference read: "&#x10FFFF;" and "&#1114111;" fit, a run of digits past it is
// no reference a page writes.
constexpr size_t kLongestReference = 12;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

// The few named references a page writes in running text; the rest stay as typed.
constexpr std::array<std::pair<std::string_view, uint32_t>, 6> kNamed = {{
    {"amp", '&'},
    {"quot", '"'},
    {"apos", '\''},
    {"lt", '<'},
    {"gt", '>'},
    {"nbsp", ' '},
}};

// The code point of a numeric reference's body ("931", "x3A3"); nullopt when it is no
// character: empty, not all digits, beyond Unicode, a surrogate or NUL.
std::optional<uint32_t> NumericCode(std::string_view body) {
  uint32_t base = 10;
  if (!body.empty() && (body.front() == 'x' || body.front() == 'X')) {
    base = 16;
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  uint32_t code = 0;
  for (const char c : body) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (const char lower = absl::ascii_tolower(static_cast<unsigned char>(c));
               base == 16 && lower >= 'a' && lower <= 'f') {
      digit = static_cast<uint32_t>(lower - 'a' + 10);
    } else {
      return std::nullopt;
    }
    code = code * base + digit;
    if (code > kLastCodePoint) return std::nullopt;
  }
  if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return code;
}

// The character of the reference whose body (between "&" and ";") is `body`.
std::optional<uint32_t> CodeOf(std::string_view body) {
  if (!body.empty() && body.front() == '#') return NumericCode(body.substr(1));
  for (const auto& [name, code] : kNamed) {
    if (body == name) return code;
  }
  return std::nullopt;
}

}  // namespace

bool DecodeCharacterReferences(std::string_view text, std::string& out) {
  std::string decoded;
  bool any = false;
  size_t copied = 0;
  for (size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    const size_t close = text.find(';', at + 1);
    if (close == std::string_view::npos || close - at > kLongestReference) continue;
    const std::optional<uint32_t> code = CodeOf(text.substr(at + 1, close - at - 1));
    if (!code) continue;
    decoded.append(text.substr(copied, at - copied));
    AppendUtf8(decoded, static_cast<char32_t>(*code));
    copied = close + 1;
    at = close;
    any = true;
  }
  if (!any) return false;
  decoded.append(text.substr(copied));
  out = std::move(decoded);
  return true;
}

}  // namespace ks::answer::internal
