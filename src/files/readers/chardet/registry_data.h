// Internal to the chardet area: the raw tables behind registry.h.

#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/readers/chardet/registry.h"

namespace ks::chardet {

// The codec alias table: normalised alias -> codec key (341 rows).
const std::vector<std::pair<std::string_view, std::string_view>>& AliasRows();

struct CodecNameRow {
  std::string name;
  bool text_codec = true;
};

// The codec-name table: codec key -> codec name and text-codec flag.
const std::map<std::string, CodecNameRow, std::less<>>& CodecNames();

}  // namespace ks::chardet
