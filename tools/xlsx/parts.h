// File: tools/xlsx/parts.h
//
// The "parts" form of a fuzz input: a workbook package written as its entries,
// each "name" 0x01 "content", entries joined by 0x02. The fuzz target packs
// them into a zip of stored (uncompressed) entries, so that mutations reach
// the XML instead of dying on deflate streams and checksums. Inputs that
// begin with "PK" are read as zip bytes as they stand.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ks::tools::xlsx {

inline constexpr char kNameEnd = '\x01';
inline constexpr char kEntryEnd = '\x02';

using PartList = std::vector<std::pair<std::string, std::string>>;

inline PartList SplitParts(std::string_view in) {
  PartList out;
  while (!in.empty()) {
    size_t end = in.find(kEntryEnd);
    std::string_view entry = in.substr(0, end);
    in = end == std::string_view::npos ? std::string_view() : in.substr(end + 1);
    const size_t sep = entry.find(kNameEnd);
    if (sep == std::string_view::npos || sep == 0) continue;
    out.emplace_back(std::string(entry.substr(0, sep)), std::string(entry.substr(sep + 1)));
  }
  return out;
}

inline std::string JoinParts(const PartList& parts) {
  std::string out;
  for (const auto& [name, content] : parts) {
    if (!out.empty()) out += kEntryEnd;
    out += name;
    out += kNameEnd;
    out += content;
  }
  return out;
}

}  // namespace ks::tools::xlsx
