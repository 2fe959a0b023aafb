// File: store/setting_rows.h
//
// Writing one row of `settings` inside a transaction the caller already holds, for writes that
// must stand or fall together with others (an industry pack's record with its measures).
//
// Example:
//   store.Write([&](Conn& conn) { SetSettingOn(conn, "packs.auto", "off", "admin", store.Now());
//   });
#pragma once

#include <string_view>

#include "store/sqlite.h"

namespace ks::store {

// As Store::SetSetting: a new row, or the new value with `updated_by` = by and `updated_at` = now.
void SetSettingOn(Conn& conn, std::string_view key, std::string_view value, std::string_view by,
                  std::string_view now);

}  // namespace ks::store
