// File: api/id_list.h
//
// Comma-separated lists of ids as forms and settings carry them ("3, x,7"): group ids of an
// upload form, dataset ids of a files source.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace ks::api {

// The elements of `text` between commas that, trimmed of white space, read as decimal 64-bit
// whole numbers, in order; the other elements are skipped.
std::vector<int64_t> IdList(std::string_view text);

}  // namespace ks::api
