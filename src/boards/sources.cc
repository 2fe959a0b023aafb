#include "boards/sources.h"

#include "access/visibility.h"
#include "base/errors.h"

namespace ks::boards {

const store::Source* SourceTable::Find(int64_t source_id) {
  auto it = found_.find(source_id);
  if (it == found_.end()) {
    std::optional<store::Source> source;
    if (source_id != 0) {
      try {
        source = store::FindSource(store_, source_id, /*open_secrets=*/false);
      } catch (const NotFound&) {
        // A deleted source: its items are hidden, not refused.
      } catch (const IoError&) {
        // A source that cannot be read counts as missing: its items are hidden, not refused.
      }
    }
    it = found_.emplace(source_id, std::move(source)).first;
  }
  return it->second ? &*it->second : nullptr;
}

std::optional<store::Source> UsableSource(store::Store& store, const store::User& user,
                                          int64_t source_id) {
  SourceTable table(store);
  const store::Source* source = table.Find(source_id);
  if (!access::CanSee(&user, source)) return std::nullopt;
  return *source;
}

}  // namespace ks::boards
