// File: files/quality/check_helpers.h
//
// What the file and date checks share beside the readers of
// checks_support.h: the number of rows a mask marks, and the first marked
// rows of a mask as example records.
//
// Pure functions; callable from any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "files/core/rows.h"
#include "files/quality/checks_support.h"
#include "files/quality/internals.h"
#include "files/quality/issue.h"

namespace ks::files::quality {

// The examples an issue quotes at most.
inline constexpr size_t kMaxIssueExamples = 5;

// How many rows the mask marks.
int64_t Marked(const Mask& mask);

// The first five marked rows as {"row": position from 1}; with `rows` given,
// also "value": the row's cell in `column`.
Json MaskRowExamples(const Mask& mask, const core::Rows* rows = nullptr,
                     std::string_view column = {});

}  // namespace ks::files::quality
