// Release lines: which line a version names, and what a program of a line may install.
#include <absl/strings/str_format.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "release/version.h"

#ifndef KS_SOURCE_LINE
// The build may define this and KS_BUILD_LINE; each falls back to "intl" on its own.
#define KS_SOURCE_LINE "intl"
#endif
#ifndef KS_BUILD_LINE
#define KS_BUILD_LINE "intl"
#endif

namespace ks::release {
namespace {

constexpr std::string_view kLines[] = {"intl", "vllm", "suite"};

// Splits at ".", "-" and "+" alike and drops empty parts: "intl-rc.8" gives "intl", "rc" and "8".
std::vector<std::string> Parts(std::string_view text) {
  return absl::StrSplit(ToAbsl(text), absl::ByAnyChar(".-+"), absl::SkipEmpty());
}

[[noreturn]] void NotRelease(std::string_view version, std::string_view reason) {
  Errorf<InvalidArgument>(
      "%s is not a release version (like 3.0.0, 3.0.0-intl-rc.8, 3.0.0-vllm.5 or 3.0.0-rc.9): %s",
      Quote(version), reason);
}

}  // namespace

const BuildLines& ThisBuild() {
  static const BuildLines lines{KS_SOURCE_LINE, KS_BUILD_LINE};
  return lines;
}

// A line named outright wins, in any letter case: 3.0.0-intl-rc.8 is "intl". Otherwise the shape
// of the pre-release decides between "suite" and none.
std::string VersionLine(std::string_view version) {
  const size_t mark = version.find_first_of("-+");
  if (mark == std::string_view::npos) return "";
  std::string found;
  // Starts after the first "-" or "+", so build metadata can name a line too: 3.0.0+vllm is
  // "vllm".
  for (const std::string& part : Parts(AsciiLower(version.substr(mark + 1)))) {
    for (std::string_view line : kLines) {
      // The same line named twice is no conflict; a second, different one gives "?".
      if (part != line || found == line) continue;
      if (!found.empty()) return "?";
      found = line;
    }
  }
  if (!found.empty()) return found;
  if (version[mark] != '-') return "";
  std::string_view pre = version.substr(mark + 1);
  // Metadata is cut off so that its parts do not count below.
  pre = pre.substr(0, pre.find('+'));
  const std::vector<std::string> parts = Parts(pre);
  if (parts.empty()) return "";
  // Only exactly "patch.N" counts as a patch of a final version. "rc.9" is "suite", and so is
  // "rc.9.patch.1", which has four parts.
  return parts.size() == 2 && parts[0] == "patch" ? "" : "suite";
}

std::string ChannelFor(std::string_view version, const BuildLines& lines) {
  std::string line = VersionLine(version);
  // "?" is not empty, so it is returned as it is and does not fall back to the build settings.
  if (!line.empty()) return line;
  return lines.source.empty() ? lines.build : lines.source;
}

void CheckVersion(std::string_view version) {
  if (version.find('+') != std::string_view::npos) {
    NotRelease(version, "build metadata (+…) is not used");
  }
  const size_t dash = version.find('-');
  const std::string_view numbers = version.substr(0, dash);
  const std::vector<std::string> parts = absl::StrSplit(ToAbsl(numbers), '.');
  if (parts.size() != 3) NotRelease(version, "it needs three numbers");
  // Allows 0 to 999999 without leading zeros, so 3.00.0 is refused.
  static const RE2 kPlainNumber("0|[1-9][0-9]{0,5}");
  for (const std::string& part : parts) {
    if (!RE2::FullMatch(part, kPlainNumber)) {
      NotRelease(version, "its numbers are not plain numbers");
    }
  }
  static const RE2 kPublished(
      "(rc|intl-rc|vllm|patch|test|dev)\\.(0|[1-9][0-9]{0,5})(\\.patch\\.(0|[1-9][0-9]{0,5}))?");
  // A bare trailing "-" leaves an empty text, which the pattern refuses; "rc.9.patch.1" matches.
  if (dash != std::string_view::npos && !RE2::FullMatch(version.substr(dash + 1), kPublished)) {
    NotRelease(version,
               "its pre-release is not one of rc.N, intl-rc.N, vllm.N, patch.N (or test.N, "
               "dev.N), with an optional .patch.N");
  }
}

void CheckProgram(std::string_view version, const BuildLines& lines) {
  const std::string line = VersionLine(version);
  if (line == "?")
    Errorf<InvalidArgument>("its version %s names more than one release line", version);
  const std::string& source = lines.source.empty() ? lines.build : lines.source;
  // Only "intl" and "vllm" are tied to the source line; a "suite" or final version passes this
  // step.
  if ((line == "intl" || line == "vllm") && line != source) {
    Errorf<InvalidArgument>(
        "its version %s is the %s line's, but it was built from the %s line's source", version,
        line, source);
  }
  // With a source line set, the version's line must also be the build line: 3.0.0-rc.9 is "suite",
  // so a program built as "intl" is refused.
  if (!lines.source.empty()) {
    const std::string channel = ChannelFor(version, lines);
    if (channel != lines.build) {
      Errorf<InvalidArgument>("its version %s is the %s line's, but it was built as the %s line's",
                              version, channel, lines.build);
    }
  }
}

void Accepts(std::string_view program_line, std::string_view signed_line, std::string_view version,
             const BuildLines& lines) {
  CheckVersion(version);
  // A final version takes its line from `lines`, so the signed line must equal that fallback.
  const std::string package_line = ChannelFor(version, lines);
  if (signed_line.empty()) {
    throw InvalidArgument("it is signed as a package of a line from before 3.0.0 (it names none)");
  }
  if (signed_line != package_line) {
    Errorf<InvalidArgument>("it is signed as the %s line's, but its version %s is the %s line's",
                            signed_line, version, package_line);
  }
  // The second condition lets a final version cross lines. With source "intl" and build "suite", a
  // program at 3.0.0-rc.9 is "suite", yet it accepts 3.0.0 signed as "intl".
  if (package_line == program_line || VersionLine(version).empty()) return;
  Errorf<InvalidArgument>(
      "it is a package of another release line, the %s line (version %s), not the %s line's",
      package_line, version, program_line);
}

}  // namespace ks::release
