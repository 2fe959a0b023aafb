// File: store/saved_views.h
//
// Saved views: named SELECT queries an administrator published for a data
// source, which questions on the source may use like tables. A view's
// reference is unique among the published views of its source (the database
// keeps it so); retired views may share it. Views are never deleted here:
// they go with their source.
// Thread-safe; each operation is one statement.
//
// Example:
//   for (const SavedView& view : SavedViews(store, source_id, /*published_only=*/true)) ...
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct ViewColumn {
  std::string name;
  std::string kind;
  std::string db_type;
};

struct SavedView {
  int64_t id = 0;
  int64_t source_id = 0;
  std::string name;  // the chat name
  std::string ref;   // how choices name it
  std::string sql;
  std::vector<ViewColumn> columns;
  std::map<std::string, std::vector<std::string>> samples;
  std::string description;
  std::vector<std::string> synonyms;
  std::string status;                         // "published" or "retired"
  std::string attention;                      // why the last check failed; empty when fine
  absl::Time checked_at = absl::UnixEpoch();  // the epoch when never checked
  int64_t created_by = 0;
  std::string created_by_name;
  absl::Time created_at = absl::UnixEpoch();
  int64_t from_review_id = 0;

  // The browser's form; "samples" is left out when empty.
  nlohmann::ordered_json ToJson() const;
};

// Publishes `view` (name cut to 200 bytes, description to 2000, synonyms
// trimmed, blank ones dropped) and sets its id, status and times.
// AlreadyExists when a published view of the source has its reference.
void AddSavedView(Store& store, SavedView& view);
// The same inside a transaction the caller holds on `conn`; `now` as Store::Now writes it.
// A failure leaves `view` as it was, its transaction to be rolled back by the caller.
void AddSavedViewOn(Conn& conn, std::string_view now, SavedView& view);

// The views of one source (0: every source) by id; with `published_only`
// only the published ones.
std::vector<SavedView> SavedViews(Store& store, int64_t source_id, bool published_only);

// NotFound when there is no such view.
SavedView SavedViewById(Store& store, int64_t id);

// Records one check: with a column list (possibly empty) the columns, samples
// and attention are replaced; without one only the attention. The check time
// moves either way; attention is cut to 1000 bytes.
void SetViewCheck(Store& store, int64_t id, const std::optional<std::vector<ViewColumn>>& columns,
                  const std::map<std::string, std::vector<std::string>>& samples,
                  std::string_view attention);

// NotFound unless a published (retire) or retired (restore) view has that id.
// Restoring a view whose reference another published view took fails with
// the database's error and leaves it retired.
void RetireSavedView(Store& store, int64_t id);
void RestoreSavedView(Store& store, int64_t id);

}  // namespace ks::store
