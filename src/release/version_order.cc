// Ordering versions within one release line.
#include <absl/strings/str_format.h>
#include <absl/strings/str_split.h>

#include <charconv>
#include <optional>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "release/version.h"

namespace ks::release {
namespace {

// An integer as the ordering reads one: an optional sign, then decimal digits, within the
// 64-bit signed range.
std::optional<int64_t> ReadInteger(std::string_view text) {
  // std::from_chars takes a leading minus but no plus, so the plus is removed by hand. Without the
  // second check "+-5" would read as -5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;  // one sign at most
  }
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so "5a" is caught by ptr != end. A
  // number beyond 64 bits sets the error code and is no integer here either, which makes
  // CompareBase treat it as text.
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

int Sign(int64_t a, int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

ParsedVersion ParseVersion(std::string_view version) {
  std::string_view text = version;
  if (text.starts_with('v')) text.remove_prefix(1);
  const size_t dash = text.find('-');
  std::string_view numbers = text.substr(0, dash);
  numbers = numbers.substr(0, numbers.find('+'));
  const std::vector<std::string> parts = absl::StrSplit(ToAbsl(numbers), '.');
  ParsedVersion parsed;
  // The count is checked before the loop, so numbers[i] is written for i from 0 to 2 only.
  bool plain = parts.size() == 3;
  for (size_t i = 0; plain && i < parts.size(); ++i) {
    const auto value = ReadInteger(parts[i]);
    plain = value && *value >= 0;
    if (plain) parsed.numbers[i] = *value;
  }
  if (!plain) {
    Errorf<InvalidArgument>("%s is not a release version (like 3.0.0 or 3.0.0-rc.5)",
                            Quote(version));
  }
  if (dash == std::string_view::npos) return parsed;
  std::string_view pre = text.substr(dash + 1);
  pre = pre.substr(0, pre.find('+'));
  parsed.pre_release = absl::StrSplit(ToAbsl(pre), '.');
  auto& list = parsed.pre_release;
  // Takes a closing "patch.N" off the list: "3.0.0-rc.5.patch.2" leaves {"rc", "5"} with patch 2,
  // so CompareBase sees the same base as for "3.0.0-rc.5". "patch" in any other place stays an
  // ordinary text.
  if (list.size() >= 2 && list[list.size() - 2] == "patch") {
    const auto number = ReadInteger(list.back());
    if (!number || *number < 1) {
      Errorf<InvalidArgument>(
          "%s is not a release version: a patch release is numbered from 1 (3.0.1-patch.1)",
          Quote(version));
    }
    parsed.patch = *number;
    list.resize(list.size() - 2);
  }
  return parsed;
}

int CompareBase(const ParsedVersion& a, const ParsedVersion& b) {
  for (int i = 0; i < 3; ++i) {
    if (a.numbers[i] != b.numbers[i]) return Sign(a.numbers[i], b.numbers[i]);
  }
  // With equal numbers, a version without a pre-release list ranks higher: 3.0.0-rc.5 comes before
  // 3.0.0.
  if (a.pre_release.empty()) return b.pre_release.empty() ? 0 : 1;
  if (b.pre_release.empty()) return -1;
  const size_t common = std::min(a.pre_release.size(), b.pre_release.size());
  for (size_t i = 0; i < common; ++i) {
    const std::string& x = a.pre_release[i];
    const std::string& y = b.pre_release[i];
    const auto nx = ReadInteger(x);
    const auto ny = ReadInteger(y);
    if (nx && ny) {
      // Compared as integers, so rc.9 comes before rc.10. Equal values spelled differently, such
      // as "01" and "1", count as a tie and the next part decides.
      if (*nx != *ny) return Sign(*nx, *ny);
    } else if (nx) {
      return -1;  // a number ranks below a text
    } else if (ny) {
      return 1;
    } else if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  // All shared parts tie, so the longer list ranks higher: "rc" comes before "rc.1".
  return Sign(static_cast<int64_t>(a.pre_release.size()),
              static_cast<int64_t>(b.pre_release.size()));
}

int CompareVersions(std::string_view a, std::string_view b) {
  const ParsedVersion pa = ParseVersion(a);
  const ParsedVersion pb = ParseVersion(b);
  const int base = CompareBase(pa, pb);
  // The patch number decides only between equal bases: 3.0.1-patch.9 still ranks below 3.0.2.
  return base != 0 ? base : Sign(pa.patch, pb.patch);
}

}  // namespace ks::release
