// File: files/quality/checks_support.h
//
// Loose readers the column checks share over a column profile: a key's value
// (null when absent), a count cut to a whole number, an example list, the
// first example's value and a column's mask in the evidence. A profile that
// lacks what a check reads gives zero, an empty list or no mask, so the check
// simply finds nothing.
//
// Pure functions; callable from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "files/quality/internals.h"
#include "files/quality/issue.h"

namespace ks::files::quality {

// The value under `key`, or null when `record` is not an object or lacks it.
const Json& Field(const Json& record, std::string_view key);

// The value under `key` read by Num and cut toward zero; 0 when it is not a
// finite number.
int64_t Count(const Json& record, std::string_view key);

// The list under `key`, or an empty list when it is absent or not a list.
Json ListOf(const Json& record, std::string_view key);

// The display text of the first example's "value"; empty when there is none.
std::string FirstExampleValue(const Json& examples);

// The mask kept for `column`, or null when the evidence has none.
const Mask* MaskOf(const std::map<std::string, Mask>& masks, const std::string& column);

}  // namespace ks::files::quality
