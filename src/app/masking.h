// File: app/masking.h
//
// Which result columns a person sees masked. Administrators see everything. For everyone
// else a column is masked when it is personal in the source's catalogue or its dictionary,
// when its name looks personal, or when the query reads a personal column and the result
// column is not plainly one of the source's other columns (an alias or an expression that may
// carry the personal value). When the personal columns cannot be known (the dictionary or the
// catalogue cannot be read) every column that is not a number, a date or a flag is masked:
// masking fails closed.
//
// Thread-safe: pure apart from the two reads.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/plugin.h"
#include "store/store.h"
#include "store/users.h"

namespace ks::app {

enum class MaskMode { kNone, kFull };

// The fixed mask of a hidden value.
inline constexpr std::string_view kMaskText = "••••••";

// Whether a column name looks like that of a personal field (e-mail, phone, national ids).
bool LooksPersonal(std::string_view column_name);

// One mode per column of `result`.
std::vector<MaskMode> MaskedColumns(store::Store& store, const store::User* user,
                                    const plugin::Source& source, int64_t source_id,
                                    const std::string& sql, const plugin::Result& result);

// A null value, or mode none, leaves the value; the full mode gives kMaskText.
nlohmann::json ApplyMask(MaskMode mode, const nlohmann::json& value);

}  // namespace ks::app
