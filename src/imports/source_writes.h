// File: imports/source_writes.h
//
// The application-database side of adding and undoing loads of a files source, each in one
// transaction: the new settings, the personal marks of the columns of the table the source is
// about to read, and the moves of dictionary entries from one table name to another. Marks and
// settings land together, so no question ever reaches a table whose personal columns are not yet
// marked.
//
// `SourceLocks` serialises every read-modify-write of one source's settings (adds and undos of
// the same source); different sources proceed side by side. One per application object.
//
// Example:
//   auto held = SourceLocks::Of(app).Hold(source_id);
//   ApplySourceChange(app.store(), source_id, {.settings = after, .personal = {{table, "Email"}}});
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "store/source_binding.h"
#include "store/store.h"

namespace ks::app {
class App;
}

namespace ks::imports {

// A column of a table: (table name, column name).
using TableColumn = std::pair<std::string, std::string>;

struct SourceChange {
  std::optional<store::SourceSettings> settings = {};  // none: left as they are
  // Dictionary entries moved from the first table name to the second, an entry already under
  // the second name being replaced; column semantics move the same way. Applied first.
  std::vector<std::pair<std::string, std::string>> moves = {};
  std::vector<TableColumn> personal = {};  // marked personal data
};

// Writes the change in one transaction. REQUIRES: the source is a files source (it keeps no
// sealed secrets, so its settings are written as they are).
void ApplySourceChange(store::Store& store, int64_t source_id, const SourceChange& change);

class SourceLocks {
 public:
  // The application's registry, made on first use.
  static SourceLocks& Of(app::App& app);

  // The lock of `source_id`, held until the returned lock is destroyed.
  [[nodiscard]] std::unique_lock<std::mutex> Hold(int64_t source_id);

 private:
  std::mutex mu_;
  std::map<int64_t, std::unique_ptr<std::mutex>> locks_;  // guarded by mu_
};

}  // namespace ks::imports
