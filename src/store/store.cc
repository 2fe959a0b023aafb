#include "store/store.h"

#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "base/clock.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "base/time.h"
#include "brand/brand.h"
#include "logging/slog/slog.h"
#include "store/disk_reserve.h"
#include "store/migrations.h"
#include "store/setting_rows.h"

namespace ks::store {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBeforeUpgradeMark = "-before-upgrade-";

// The newest copy taken before an upgrade in the "backups" folder beside the
// database, or an empty path when there is none (or the folder is unreadable).
fs::path NewestBeforeUpgrade(const fs::path& db_path) {
  fs::path dir = db_path.parent_path() / "backups";
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.find(kBeforeUpgradeMark) != std::string::npos) names.push_back(std::move(name));
  }
  if (names.empty()) return {};
  std::sort(names.begin(), names.end());
  return dir / names.back();
}

// Narrows `path` to `allowed`, saying so in the log: an older program, a restore or a hand may
// have left it open to others, and it holds (or will hold) password hashes and sealed secrets.
void NarrowToOwner(const fs::path& path, fs::perms allowed, const slog::Logger& log) {
  if (const std::optional<fs::perms> had = NarrowMode(path, allowed)) {
    log.Warn("store: rights narrowed to the owner only",
             {slog::String("path", path.string()), slog::String("was", ModeText(*had)),
              slog::String("now", ModeText(*had & allowed))});
  }
}

int ReadVersion(Conn& conn) {
  return static_cast<int>(conn.QueryInt("SELECT MAX(version) FROM schema_version").value_or(0));
}

}  // namespace

Store::Store(fs::path path, const vault::Vault* vault, const OpenOptions& options)
    : path_(std::move(path)),
      vault_(vault),
      executable_(options.executable.empty() ? brand::Current().executable : options.executable),
      clock_(options.clock != nullptr ? options.clock : &SystemClock()),
      password_cost_(options.password_cost),
      pool_(std::make_unique<Pool>(FileUri(path_.string()), kMaxOpenConns)) {}

Store::~Store() { Close(); }

void Store::Close() {
  if (pool_) pool_->Close();
}

std::unique_ptr<Store> Store::Open(const fs::path& path, const vault::Vault* vault,
                                   const OpenOptions& options) {
  MakeOwnerOnlyDirs(path.parent_path());
  NarrowToOwner(path.parent_path(), kOwnerAll, options.log);
  // Created, or an existing file narrowed, owner-only before SQLite sees it, so
  // its journal files, which take the database file's rights, are owner-only
  // from the start; journal files left by an earlier run keep their own rights,
  // so they are narrowed too.
  NarrowToOwner(path, kOwnerReadWrite, options.log);
  for (const char* journal : {"-wal", "-shm"}) {
    NarrowToOwner(fs::path(path.string() + journal), kOwnerReadWrite, options.log);
  }
  if (UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)); fd.valid()) {
    ::fchmod(fd.get(), 0600);  // best effort, as below
  }
  std::unique_ptr<Store> store(new Store(path, vault, options));
  try {
    store->Migrate();
  } catch (...) {  // adds the file's name; the failure travels on
    Wrap(absl::StrFormat("upgrading %s", path.string()));
  }
  try {
    store->BindSecrets();
  } catch (...) {  // adds the file's name; the failure travels on
    Wrap(absl::StrFormat("upgrading %s: binding the stored passwords to their sources",
                         path.string()));
  }
  ::chmod(path.c_str(), 0600);  // best effort: the folder is owner-only already
  KeepDiskReserve(path);
  return store;
}

void Store::Migrate() {
  Pool::Lease conn = pool_->Acquire();
  conn->Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  const int newest = SchemaVersionOfProgram();
  // A file written by a newer program is refused untouched.
  auto refuse_newer = [&](int applied) {
    if (applied <= newest) return;
    fs::path copy = NewestBeforeUpgrade(path_);
    if (!copy.empty()) {
      throw NewerDataError(absl::StrFormat(
          "this data was upgraded by a newer version (data version %d, this program %d). "
          "Run the newer version, or go back to the data as it was before that upgrade: "
          "%s restore %s (Administration Guide, Backups)",
          applied, newest, executable_, Quote(copy.string())));
    }
    throw NewerDataError(absl::StrFormat(
        "the database is version %d, newer than this program (%d): run the newer version or "
        "restore a backup",
        applied, newest));
  };
  const int applied = ReadVersion(*conn);
  refuse_newer(applied);
  auto migrations = Migrations();
  for (int version = applied + 1; version <= newest; ++version) {
    conn->Exec("BEGIN IMMEDIATE");
    // Another process starting on the same file may have applied it since the
    // version was read; the write lock now held makes this answer final.
    if (const int now_applied = ReadVersion(*conn); now_applied >= version) {
      refuse_newer(now_applied);  // the lease rolls back
      conn->Exec("COMMIT");
      version = now_applied;
      continue;
    }
    try {
      conn->Exec(migrations[version - 1]);
    } catch (...) {
      // Some failures (a full disk, an I/O error, a trigger's RAISE(ROLLBACK))
      // end the transaction themselves; a second rollback would hide them.
      if (!conn->AutoCommit()) conn->Exec("ROLLBACK");
      Wrap(absl::StrFormat("migration %d", version));
    }
    try {
      conn->Run("INSERT INTO schema_version (version) VALUES (?)", version);
      conn->Exec("COMMIT");
    } catch (...) {  // rolls back, then the failure travels on
      if (!conn->AutoCommit()) conn->Exec("ROLLBACK");
      throw;
    }
  }
}

std::string Store::Now() const { return FormatStoredTime(clock_->Now()); }

int Store::SchemaVersion() {
  try {
    return Read([](Conn& conn) { return ReadVersion(conn); });
  } catch (const std::exception&) {
    return 0;  // a version that cannot be read is reported as none, as on a fresh file
  }
}

std::optional<std::string> SettingOn(Conn& conn, std::string_view key) {
  return conn.QueryText("SELECT value FROM settings WHERE key = ?", key);
}

std::map<std::string, std::string> SettingsOn(Conn& conn) {
  std::map<std::string, std::string> out;
  Stmt stmt = conn.Prepare("SELECT key, value FROM settings");
  while (stmt.Step()) out[stmt.Text(0)] = stmt.Text(1);
  return out;
}

std::string Store::Setting(std::string_view key, std::string_view fallback) {
  try {
    std::optional<std::string> value = Read([&](Conn& conn) { return SettingOn(conn, key); });
    if (value) return *value;
  } catch (const std::exception&) {
    // a failed read gives the default, as an absent key does
  }
  return std::string(fallback);
}

std::map<std::string, std::string> Store::Settings() { return Read(SettingsOn); }

void Store::SetSetting(std::string_view key, std::string_view value, std::string_view by) {
  const std::string now = Now();
  Read([&](Conn& conn) { SetSettingOn(conn, key, value, by, now); });
}

void Store::DeleteSetting(std::string_view key) {
  Read([&](Conn& conn) { conn.Run("DELETE FROM settings WHERE key = ?", key); });
}

void Store::Backup(const fs::path& target) {
  // The copy holds password hashes and sealed secrets: create it owner-only, and exclusively so
  // that nothing already there is overwritten. VACUUM INTO accepts an existing empty file.
  UniqueFd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    if (errno == EEXIST)
      throw ks::AlreadyExists(absl::StrFormat("%s already exists", target.string()));
    throw std::system_error(errno, std::generic_category(), "create " + target.string());
  }
  fd.Close();
  try {
    Read([&](Conn& conn) { conn.Run("VACUUM INTO ?", target.string()); });
  } catch (...) {  // no half-written copy is left; the failure travels on
    ::unlink(target.c_str());
    throw;
  }
}

std::string FormatStoredTime(absl::Time t) { return FormatStamp(t); }

std::optional<absl::Time> ParseStoredTime(std::string_view text) { return ParseRFC3339(text); }

[[noreturn]] void ThrowNotFound() { throw NotFound("not found"); }
[[noreturn]] void ThrowAlreadyExists() { throw AlreadyExists("already exists"); }

}  // namespace ks::store
