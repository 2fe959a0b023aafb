// File: release/version.h
//
// Versions and release lines. A version is three numbers, optionally "-" and a pre-release,
// optionally "+" and build metadata. The program is released on the lines "intl", "vllm" and
// "suite" at once; versions of different lines cannot be ordered against each other, so a
// package is installed only over a program of its own line (final versions and their patches
// belong to every line). Two build settings fix the program's own line: the line of the
// source it was built from (may be empty) and the line it was built as.
//
// Example:
//   Accepts(ChannelFor(kProgramVersion), manifest.channel, manifest.version);  // throws
//   if (CompareVersions("3.0.0-rc.9", "3.0.0") < 0) ...                       // older
//
// Thread-safe: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks::release {

struct BuildLines {
  std::string source;  // the release line of the source; may be empty
  std::string build;   // the release line the program was built as
};

// The lines this program was built with.
const BuildLines& ThisBuild();

// The release line the version's text names: "intl", "vllm" or "suite", empty when it names
// none (a final version or a patch of one), "?" when it names two different lines.
std::string VersionLine(std::string_view version);

// VersionLine of the version when not empty; else the source line when set; else the build line.
std::string ChannelFor(std::string_view version, const BuildLines& lines = ThisBuild());

// Throws InvalidArgument "<version> is not a release version (like ...): <reason>" unless the
// version is one the publisher may publish.
void CheckVersion(std::string_view version);

// Throws InvalidArgument "its version ... " when the program's own version disagrees with the
// lines it was built with; callers put it into "this program cannot tell its release line (...)".
void CheckProgram(std::string_view version, const BuildLines& lines = ThisBuild());

// Throws InvalidArgument unless a package signed as `signed_line` holding `version` may be
// installed over a program of `program_line` (ChannelFor of the running program's version).
void Accepts(std::string_view program_line, std::string_view signed_line, std::string_view version,
             const BuildLines& lines = ThisBuild());

// A version read for ordering.
struct ParsedVersion {
  int64_t numbers[3] = {0, 0, 0};
  std::vector<std::string> pre_release;  // parts between "."
  int64_t patch = 0;                     // the N of a trailing "patch.N"; 0 when none
};

// Throws InvalidArgument when the text is not three non-negative numbers with an optional
// pre-release (one leading "v" and build metadata are allowed), or its patch number is not 1
// or more.
ParsedVersion ParseVersion(std::string_view version);

// -1, 0 or 1 by the numbers and then the pre-release parts (a final version ranks above its
// pre-releases; numeric parts by value and below texts; texts byte by byte; longer lists higher).
int CompareBase(const ParsedVersion& a, const ParsedVersion& b);

// -1 when a is older than b, 0 when they rank the same, 1 when a is newer. Throws
// InvalidArgument (a's error first) when either does not parse.
int CompareVersions(std::string_view a, std::string_view b);

}  // namespace ks::release
