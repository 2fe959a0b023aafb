/*
 * Builds SQLite files at a chosen schema version by replaying the migration list, and reads back
 * the versions recorded in them, both over one kind of plain connection.
 */
#include "store/test_db.h"

#include "store/migrations.h"

namespace ks::store::testing {

Conn OpenPlain(const std::filesystem::path& path) {
  Conn conn = Conn::Open(FileUri(path.string()), Conn::Mode::kReadWriteCreate);
  conn.Exec("PRAGMA foreign_keys=ON");
  return conn;
}

void MakeDatabaseAt(const std::filesystem::path& path, int version) {
  Conn conn = OpenPlain(path);
  conn.Exec("PRAGMA journal_mode=WAL");  // as the program leaves its files
  conn.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  for (int i = 1; i <= version; ++i) {
    // The list is zero-based while versions start at 1, so version 3 runs entries 0, 1 and 2 and
    // records 1, 2, 3.
    conn.Exec(Migrations()[i - 1]);
    conn.Run("INSERT INTO schema_version (version) VALUES (?)", i);
  }
}

std::string RecordedVersions(const std::filesystem::path& path) {
  Conn conn = OpenPlain(path);
  Stmt stmt = conn.Prepare("SELECT version FROM schema_version ORDER BY rowid");
  std::string out;
  while (stmt.Step()) {
    if (!out.empty()) out += ",";
    out += std::to_string(stmt.Int(0));
  }
  return out;
}

}  // namespace ks::store::testing
