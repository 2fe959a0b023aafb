// File: files/quality/check_helpers.h
//
// Small readers the file and date checks share: a key of a loosely typed
// record (null when the record lacks it or is not a record), a count read
// from one, the number of rows a mask marks, and the first marked rows of a
// mask as example records.
//
// Pure functions; callable from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/core/rows.h"
#include "files/quality/internals.h"
#include "files/quality/issue.h"

namespace ks::files::quality {

// The examples an issue quotes at most.
inline constexpr size_t kMaxIssueExamples = 5;

// record[key], or null.
const Json& Field(const Json& record, std::string_view key);

// record[key] read as a number and cut to a whole number.
int64_t CountOf(const Json& record, std::string_view key);

// How many rows the mask marks.
int64_t Marked(const Mask& mask);

// The first five marked rows as {"row": position from 1}, with "value": the
// row's cell in `column` when `column` is given.
Json MaskRowExamples(const Mask& mask, const core::Rows* rows = nullptr,
                     std::string_view column = {});

}  // namespace ks::files::quality
