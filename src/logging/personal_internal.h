// File: logging/personal_internal.h
//
// Pieces of personal-value detection that the log masking reuses to test all
// of its patterns in one pass. Internal to the logging area.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "logging/personal.h"

namespace ks::logging::internal {

inline constexpr size_t kPersonalKinds = 6;

// The patterns of the six kinds, in their search order.
const std::array<std::string_view, kPersonalKinds>& PersonalPatterns();

// Detect, searching only the kinds whose entry of `kind_hits` is set (the
// others are known to match nowhere in `text`).
// REQUIRES: kind_hits.size() >= kPersonalKinds.
std::vector<Found> DetectKinds(std::string_view text, const std::vector<bool>& kind_hits);

}  // namespace ks::logging::internal
