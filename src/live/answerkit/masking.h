// File: live/answerkit/masking.h
//
// Masking of personal columns in query results. Each result column gets a mode worked out from
// the query text alone: shown, hidden ("••••••") or partly shown (first and last character).
// The rules are conservative: a column that the query text does not trace back to a harmless
// source column is hidden; only a personal column selected bare, in a plain query, is partly
// shown.
//
// Example:
//   std::vector<MaskMode> modes = MaskModes(sql, "postgres", {"name", "email"},
//                                           {"sales.customers.email"}, &catalog, false);
//   nlohmann::json shown = Apply(modes[1], value);
//
// Pure functions over fixed word tables; safe from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ks::live::answerkit {

enum class MaskMode : uint8_t { kNone = 0, kHidden = 1, kPartial = 2 };

inline constexpr std::string_view kMask = "••••••";

// One table of the source's catalogue, as masking reads it.
struct CatalogTable {
  std::string schema;
  std::string name;
  std::vector<std::string> columns;
};

// Whether a column name looks like personal data ("Email Address", "mobile-no", "PAN").
bool LooksPersonal(std::string_view column_name);

// One mode per result column. `personal` holds "schema.table.column" keys (and "result.<name>"
// for result columns whose name looks personal); `catalog` may be null.
std::vector<MaskMode> MaskModes(std::string_view sql, std::string_view engine,
                                const std::vector<std::string>& columns,
                                const std::set<std::string>& personal,
                                const std::vector<CatalogTable>* catalog, bool show_personal);

// A null value passes; kNone returns the value; kPartial MaskValue's text; else kMask.
nlohmann::json Apply(MaskMode mode, const nlohmann::json& value);

// The value's text with only its first and last character shown (fewer than six characters:
// kMask). Characters are code points.
std::string MaskValue(const nlohmann::json& value);

// The samples the language model may see: without show_personal, marked keys and keys whose
// column (after the last ".") looks personal are left out.
std::map<std::string, std::vector<std::string>> VisibleSamples(
    const std::map<std::string, std::vector<std::string>>& samples,
    const std::set<std::string>& marked, bool show_personal);

}  // namespace ks::live::answerkit
