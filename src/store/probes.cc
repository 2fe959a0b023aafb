// The read-only probes the application runs on app.db before the vault key is
// read and before the store is opened.

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "store/migrations.h"
#include "store/sqlite.h"
#include "store/store.h"

namespace ks::store {
namespace {

bool FileMissing(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool NoSuchTable(const std::exception& e) {
  return std::string_view(e.what()).find("no such table") != std::string_view::npos;
}

// A short-lived read-only handle with only the busy timeout set.
Conn OpenReadOnly(const std::filesystem::path& path) {
  Conn conn = Conn::Open(FileUri(path.string()) + "?mode=ro", Conn::Mode::kReadOnly);
  conn.SetBusyTimeout(kBusyTimeoutMillis);
  return conn;
}

// The count of `sql`, or 0 when its table does not exist (an older file).
int64_t CountOrNoTable(Conn& conn, std::string_view sql) {
  try {
    return conn.QueryInt(sql).value_or(0);
  } catch (const std::exception& e) {  // only a missing table is answered; others travel on
    if (NoSuchTable(e)) return 0;
    throw;
  }
}

}  // namespace

bool UpgradePending(const std::filesystem::path& path) {
  if (FileMissing(path)) return false;
  Conn conn = OpenReadOnly(path);
  int64_t version = 0;
  try {
    version = conn.QueryInt("SELECT MAX(version) FROM schema_version").value_or(0);
  } catch (const std::exception& e) {  // only a missing table is answered; others travel on
    if (NoSuchTable(e)) return false;
    throw;
  }
  return version >= 1 && version < SchemaVersionOfProgram();
}

int64_t SealedSecrets(const std::filesystem::path& path) {
  if (FileMissing(path)) return 0;
  Conn conn = OpenReadOnly(path);
  // Everything sealed with the vault key counts: a missing key file must be
  // refused whenever any of these exist, not silently replaced.
  int64_t count = 0;
  count +=
      CountOrNoTable(conn, "SELECT COUNT(*) FROM sources WHERE secrets <> '' AND secrets <> '{}'");
  count += CountOrNoTable(
      conn, "SELECT COUNT(*) FROM api_keys WHERE key_sealed <> '' AND revoked_at IS NULL");
  try {
    count += conn.QueryInt("SELECT COUNT(*) FROM users WHERE mfa_secret <> ''").value_or(0);
  } catch (const std::exception& e) {
    // Files older than two-step sign-in have no such table or column.
    if (!NoSuchTable(e) &&
        std::string_view(e.what()).find("no such column") == std::string_view::npos) {
      throw;
    }
  }
  count += CountOrNoTable(
      conn, "SELECT COUNT(*) FROM settings WHERE key = 'activity.signing_key' AND value <> ''");
  return count;
}

}  // namespace ks::store
