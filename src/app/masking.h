// File: app/masking.h
//
// Which result columns a person sees masked. Administrators see everything. For everyone
// else the personal columns (marked in the source's catalogue or its dictionary, or with a
// name that looks personal) are traced through the query text: a result column that may carry
// a personal value is hidden, or partly shown when it is a personal column selected bare in a
// plain query. When the personal columns cannot be known (the dictionary or the catalogue
// cannot be read) every column that is not a number, a date or a flag is hidden: masking
// fails closed.
//
// Thread-safe: pure apart from the two reads.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "live/answerkit/masking.h"
#include "plugin/plugin.h"
#include "store/store.h"
#include "store/users.h"

namespace ks::app {

// None, hidden ("••••••") or partly shown (first and last character).
using MaskMode = live::answerkit::MaskMode;

// The fixed mask of a hidden value.
inline constexpr std::string_view kMaskText = live::answerkit::kMask;

// One mode per column of `result`.
std::vector<MaskMode> MaskedColumns(store::Store& store, const store::User* user,
                                    const plugin::Source& source, int64_t source_id,
                                    const std::string& sql, const plugin::Result& result);

// A null value, or mode none, leaves the value; hidden gives kMaskText, partly shown the
// first and last character around mask dots.
nlohmann::json ApplyMask(MaskMode mode, const nlohmann::json& value);

}  // namespace ks::app
