// File: release/paths.h
//
// The lexical cleaning of "/"-separated paths that both the signed list and the zip's entry
// names are held to: "." parts and doubled or trailing "/" removed, ".." resolved against the
// part before it (kept at the front of a relative path, dropped at the root); "." for nothing.
#pragma once

#include <string>
#include <string_view>

namespace ks::release {

std::string CleanLexically(std::string_view path);

}  // namespace ks::release
