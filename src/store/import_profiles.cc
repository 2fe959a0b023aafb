/*
 * Remembers the choices made for an import under the signature of the file's header, so that a
 * later file with the same header can find them. SaveImportProfile creates or overwrites the row
 * for a signature, ImportProfileFor looks it up, and UseImportProfile separately counts uses by
 * row id. Rows become records in ReadProfile, which turns NULL links into 0 and unreadable times
 * into the Unix epoch.
 */
#include "store/import_profiles.h"

#include <nlohmann/json.hpp>

#include "base/clock.h"
#include "base/strings.h"

namespace ks::store {
namespace {

constexpr std::string_view kColumns =
    "id, signature, columns, decisions, source_id, created_by, use_count, updated_at, "
    "last_used_at";

// Tolerates damaged data: text that is not a JSON array gives an empty list, and entries that are
// not strings are skipped, so ["Date", 3, "Amount"] yields Date and Amount.
std::vector<std::string> ColumnList(std::string_view text) {
  auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  std::vector<std::string> out;
  if (!json.is_array()) return out;
  for (const auto& name : json) {
    if (name.is_string()) out.push_back(name.get<std::string>());
  }
  return out;
}

ImportProfile ReadProfile(const Stmt& stmt) {
  return ImportProfile{
      .id = stmt.Int(0),
      .signature = stmt.Text(1),
      .columns = ColumnList(stmt.Text(2)),
      .decisions = stmt.Text(3),
      .source_id = stmt.IsNull(4) ? 0 : stmt.Int(4),
      .stored_by = stmt.IsNull(5) ? 0 : stmt.Int(5),
      .use_count = stmt.Int(6),
      .updated_at = ParseStoredTime(stmt.Text(7)).value_or(absl::UnixEpoch()),
      .last_used_at = ParseStoredTime(stmt.Text(8)).value_or(absl::UnixEpoch()),
  };
}

}  // namespace

ImportProfile ImportProfileFor(Store& store, const std::string& signature) {
  return store.Read([&](Conn& conn) {
    Stmt stmt =
        conn.Prepare(StrCat("SELECT ", kColumns, " FROM import_profiles WHERE signature = ?"));
    stmt.Bind(1, signature);
    if (!stmt.Step()) ThrowNotFound();
    return ReadProfile(stmt);
  });
}

// The person comes from user_id alone; the profile's own stored_by, id, use_count and times are
// not written.
void SaveImportProfile(Store& store, const ImportProfile& profile, int64_t user_id) {
  // Built before the write starts. dump() throws on a name that is not valid UTF-8, and then no
  // row has been touched.
  const std::string columns = nlohmann::json(profile.columns).dump();
  const std::string decisions = profile.decisions.empty() ? "{}" : profile.decisions;
  const std::string now = store.Now();
  store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO import_profiles (signature, columns, decisions, source_id, created_by, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT(signature) DO UPDATE SET columns = excluded.columns, "
        "decisions = excluded.decisions, source_id = excluded.source_id, "
        "created_by = excluded.created_by, updated_at = excluded.updated_at",
        profile.signature, columns, decisions, NullIfZero(profile.source_id), NullIfZero(user_id),
        now, now);
  });
}

std::vector<ImportProfile> ImportProfiles(Store& store) {
  return store.Read([&](Conn& conn) {
    // COALESCE works on the stored NULL, so a profile never used sorts by its last update rather
    // than by the epoch that ReadProfile reports.
    Stmt stmt = conn.Prepare(StrCat("SELECT ", kColumns,
                                    " FROM import_profiles "
                                    "ORDER BY COALESCE(last_used_at, updated_at) DESC, id DESC"));
    std::vector<ImportProfile> out;
    while (stmt.Step()) out.push_back(ReadProfile(stmt));
    return out;
  });
}

void DeleteImportProfile(Store& store, int64_t id) {
  const int64_t gone = store.Write(
      [&](Conn& conn) { return conn.Run("DELETE FROM import_profiles WHERE id = ?", id); });
  if (gone == 0) ThrowNotFound();
}

void UseImportProfile(Store& store, int64_t id) noexcept {
  try {
    const std::string now = store.Now();
    // The sum is done inside the statement, so no count read earlier can overwrite another use. An
    // unknown id updates no row.
    store.Write([&](Conn& conn) {
      conn.Run(
          "UPDATE import_profiles SET use_count = use_count + 1, last_used_at = ? WHERE id = ?",
          now, id);
    });
  } catch (...) {
    // Counting a use never makes an import fail.
  }
}

}  // namespace ks::store
