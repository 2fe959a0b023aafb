/*
 * Writes a setting with one upsert, so no lookup comes first: when the key exists, `excluded`
 * names the values that were just offered.
 */
#include "store/setting_rows.h"

namespace ks::store {

void SetSettingOn(Conn& conn, std::string_view key, std::string_view value, std::string_view by,
                  std::string_view now) {
  conn.Run(
      "INSERT INTO settings (key, value, updated_by, updated_at) VALUES (?, ?, ?, ?) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
      "updated_by = excluded.updated_by, updated_at = excluded.updated_at",
      key, value, by, now);
}

}  // namespace ks::store
