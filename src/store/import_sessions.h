// File: store/import_sessions.h
//
// The import wizard's sessions in `import_sessions`: one row per person's upload in progress,
// with the wizard's state kept as JSON text that the store never reads. The wizard creates,
// reads, saves, lists and sweeps them; deleting a user removes that user's rows.
//
// Each operation is one statement on the store; failures throw the store's errors. Thread-safe.
//
// Example:
//   store::ImportSession row{.id = store::NewImportId(), .user_id = 7,
//                            .expires_at = absl::Now() + absl::Hours(24)};
//   store::CreateImportSession(store, row);  // row.status is "open"
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "store/store.h"

namespace ks::store {

// Open sessions listed per person, most recently updated first.
inline constexpr int kMaxListedImportSessions = 20;

struct ImportSession {
  std::string id = {};  // 32 lower-case hexadecimal digits
  int64_t user_id = 0;
  std::string status = {};  // "open", "added" or "cancelled"
  std::string state = {};   // raw JSON; empty is stored as "{}"
  absl::Time created_at = {};
  absl::Time updated_at = {};
  absl::Time expires_at = {};
};

// 16 random bytes as 32 lower-case hexadecimal digits.
std::string NewImportId();

// Sets the record's created_at and updated_at to now and its status to "open", then inserts it.
void CreateImportSession(Store& store, ImportSession& session);

// The row `id`, whatever its status. Throws NotFound.
ImportSession GetImportSession(Store& store, const std::string& id);

// The open sessions of `user_id`, most recently updated first, at most 20.
std::vector<ImportSession> ImportSessions(Store& store, int64_t user_id);

// Sets updated_at to now and writes status, state and expires_at; an unknown id changes nothing.
void SaveImportSession(Store& store, ImportSession& session);

// Deletes the row; an unknown id is no error.
void DeleteImportSession(Store& store, const std::string& id);

// The ids of every session, whatever its status, whose expiry lies before `cutoff`.
std::vector<std::string> ExpiredImportSessions(Store& store, absl::Time cutoff);

// The ids of every stored session.
std::set<std::string> AllImportSessionIds(Store& store);

}  // namespace ks::store
