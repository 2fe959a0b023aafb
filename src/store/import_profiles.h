// File: store/import_profiles.h
//
// Remembered import choices in `import_profiles`: one row per header signature (the file's
// column names, normalised by the wizard), holding the column list and the decisions taken on
// the last file with that header as JSON that the store never reads. A row also names the person
// whose decisions it holds (`created_by`, rewritten by every save), so the wizard can tell a
// person's own choices from someone else's.
//
// Each operation is one statement on the store; failures throw the store's errors. Thread-safe.
//
// Example:
//   store::ImportProfile profile{.signature = "9f2c...", .columns = {"Date", "Amount"},
//                                .decisions = R"({"Amount.blanks":{"action":"keep"}})"};
//   store::SaveImportProfile(store, profile, /*user_id=*/7);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct ImportProfile {
  int64_t id = 0;
  std::string signature = {};
  std::vector<std::string> columns = {};
  std::string decisions = {};  // raw JSON object; empty is stored as "{}"
  int64_t source_id = 0;       // 0 when none is stored
  int64_t stored_by = 0;       // whose decisions these are; 0 when none (or the user is gone)
  int64_t use_count = 0;
  absl::Time updated_at = {};
  absl::Time last_used_at = {};  // the zero time (UnixEpoch) until first use
};

// The profile of `signature`. Throws NotFound.
ImportProfile ImportProfileFor(Store& store, const std::string& signature);

// Inserts the profile of its signature, or replaces columns, decisions, source_id, updated_at
// and the person (`user_id`, 0 for none) of the stored one, keeping its id, creation time and
// use figures.
void SaveImportProfile(Store& store, const ImportProfile& profile, int64_t user_id);

// Every profile, most recently used (else updated) first, then by id descending.
std::vector<ImportProfile> ImportProfiles(Store& store);

// Deletes the profile. Throws NotFound when none was deleted.
void DeleteImportProfile(Store& store, int64_t id);

// Adds one to use_count and stamps last_used_at; failures are ignored.
void UseImportProfile(Store& store, int64_t id) noexcept;

}  // namespace ks::store
