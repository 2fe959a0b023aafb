// File: cli/cli_fixture.h
//
// Small helpers for the command tests: writing a
// file (its folders made first), reading one back, and listing a tree so a test can tell that
// nothing was added, removed or changed.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "cli/recording_console.h"

namespace ks::testing {

inline void Put(const std::filesystem::path& path, std::string_view text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below `dir` (links not followed) with its size; 0 for folders and links.
inline std::map<std::string, uintmax_t> Tree(const std::filesystem::path& dir) {
  std::map<std::string, uintmax_t> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    out[std::filesystem::relative(entry.path(), dir).string()] =
        entry.is_regular_file() && !entry.is_symlink() ? entry.file_size() : 0;
  }
  return out;
}

}  // namespace ks::testing
