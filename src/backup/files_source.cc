#include "backup/files_source.h"

#include <string>

#include "files/duck/duck.h"

namespace ks::backup {

void EngineFiles::CopyTo(const std::filesystem::path& target) {
  // The engine's load lock first, then the store's write lock: the order every writer uses.
  const std::unique_lock load = engine_.LoadLock();
  const std::unique_lock write = engine_.St().Lock();
  engine_.St().Checkpoint();
  CopyCheckpointed(engine_.St().path(), target);
}

void StoppedFiles::CopyTo(const std::filesystem::path& target) {
  {
    const files::duck::Database db(path_.string());
    const files::duck::Connection conn(db);
    files::duck::Exec(conn.get(), "CHECKPOINT");
  }
  CopyCheckpointed(path_, target);
}

}  // namespace ks::backup
