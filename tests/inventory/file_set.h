// File: inventory/file_set.h
//
// A file set over a map of path to content, standing in for the files built into the program.
#pragma once

#include <map>
#include <string>

#include "inventory/runtime.h"

namespace ks::inventory::testing {

using Files = std::map<std::string, std::string>;

// REQUIRES: `files` outlives the file set.
inline FileSet Over(const Files& files) {
  return [&files](std::string_view path) -> std::optional<std::string_view> {
    const auto it = files.find(std::string(path));
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace ks::inventory::testing
