/*
 * Applies a source's new settings, dictionary moves and personal marks in one write transaction,
 * and hands out the per-source locks that callers hold around such changes. ApplySourceChange does
 * not take the lock itself, so a caller that read the settings first must already hold it.
 */
#include "imports/source_writes.h"

#include <nlohmann/json.hpp>

#include "app/app.h"

namespace ks::imports {
namespace {

std::string EncodeSettings(const store::SourceSettings& settings) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : settings) object[name] = value;
  return object.dump();
}

void MoveEntries(store::Conn& conn, int64_t source_id, const std::string& from,
                 const std::string& to) {
  // With equal names the DELETE below would match the table's own rows and remove them.
  if (from == to) return;
  for (const char* table : {"dictionary", "column_semantics"}) {
    const std::string name = table;
    // Clears the target entries whose column also exists under the old name, so the UPDATE cannot
    // collide with them. Target entries for other columns stay.
    conn.Run("DELETE FROM " + name +
                 " WHERE source_id = ? AND table_ref = ? AND column_name IN "
                 "(SELECT column_name FROM " +
                 name + " WHERE source_id = ? AND table_ref = ?)",
             source_id, to, source_id, from);
    conn.Run("UPDATE " + name + " SET table_ref = ? WHERE source_id = ? AND table_ref = ?", to,
             source_id, from);
  }
}

}  // namespace

void ApplySourceChange(store::Store& store, int64_t source_id, const SourceChange& change) {
  store.Write([&](store::Conn& conn) {
    const std::string now = store.Now();
    if (change.settings) {
      conn.Run("UPDATE sources SET settings = ?, updated_at = ? WHERE id = ?",
               EncodeSettings(*change.settings), now, source_id);
    }
    // Moves run before the marks: a move after them could delete a mark just set under the new
    // table name.
    for (const auto& [from, to] : change.moves) MoveEntries(conn, source_id, from, to);
    for (const auto& [table, column] : change.personal) {
      // An entry that exists keeps its other fields, published_at included.
      conn.Run(
          "INSERT INTO dictionary (source_id, table_ref, column_name, personal, updated_at, "
          "published_at) VALUES (?, ?, ?, 1, ?, ?) "
          "ON CONFLICT (source_id, table_ref, column_name) DO UPDATE SET personal = 1, "
          "updated_at = excluded.updated_at",
          source_id, table, column, now, now);
    }
  });
}

SourceLocks& SourceLocks::Of(app::App& app) {
  // Serialised, so that two first users share one registry.
  static std::mutex make_mu;
  std::lock_guard lock(make_mu);
  std::shared_ptr<SourceLocks> locks = app.Service<SourceLocks>();
  if (locks == nullptr) {
    locks = std::make_shared<SourceLocks>();
    app.SetService(locks);
  }
  return *locks;
}

std::unique_lock<std::mutex> SourceLocks::Hold(int64_t source_id) {
  std::mutex* source_mu = nullptr;
  {
    std::lock_guard lock(mu_);
    std::unique_ptr<std::mutex>& slot = locks_[source_id];
    if (slot == nullptr) slot = std::make_unique<std::mutex>();
    // The pointer stays valid after mu_ is released, because the map owns each mutex through a
    // pointer and no entry is erased. Waiting happens outside mu_, so one busy source does not
    // block the others.
    source_mu = slot.get();
  }
  return std::unique_lock(*source_mu);
}

}  // namespace ks::imports
