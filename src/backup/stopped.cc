/*
 * Backs up a data folder or resets its administrator while no program runs on it, and passes
 * restores on to Restore. BackUpStopped and ResetAdminStopped keep one order: find the database,
 * take the folder's lock, check that the entries are plain, and only then open anything. The lock
 * is a local declared ahead of the manager and the store, so it is released after both are gone.
 */
#include "backup/stopped.h"

#include <absl/strings/str_format.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include "auth/first_admin.h"
#include "backup/files_source.h"
#include "backup/lock.h"
#include "backup/manager.h"
#include "backup/naming.h"
#include "backup/restore.h"
#include "backup/safe.h"
#include "store/sqlite.h"
#include "store/store.h"
#include "vault/vault.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void NoDataYet(const fs::path& data_dir) {
  throw NotFound(absl::StrFormat("no data yet: %s has no %s", data_dir.string(), kAppDb));
}

// The data folder's lock, or InUseError when a running program holds it.
DataFolderLock LockOrRefuse(const fs::path& data_dir) {
  std::optional<DataFolderLock> lock = LockDataFolder(data_dir);
  if (!lock) throw InUseError();
  return std::move(*lock);
}

}  // namespace

Info BackUpStopped(const Context& ctx, const settings::Settings& cfg, std::string_view version,
                   std::string_view reason, std::string_view name) {
  const fs::path data_dir = cfg.data_dir;
  const fs::path app_db = cfg.DbPath();
  std::error_code error;
  // Comes before the lock, so a folder without a database is left as it was. A link to a regular
  // file passes here and is refused by CheckDataFolder below.
  if (!fs::is_regular_file(app_db, error)) NoDataYet(data_dir);

  const DataFolderLock lock = LockOrRefuse(data_dir);
  CheckDataFolder(data_dir);
  // The copy function holds `app_db` by reference. That is sound because the manager that calls it
  // is a local of this function too and Take runs before the return.
  ManagerOptions options{
      .dir = data_dir / "backups",
      .keep = static_cast<int>(cfg.backup_keep),
      .version = std::string(version),
      .copy_app_db =
          [&app_db](const fs::path& target) {
            // The plain file, opened with the driver's defaults: no program has it open.
            store::Conn db = store::Conn::Open(store::FileUri(app_db.string()),
                                               store::Conn::Mode::kReadWriteCreate);
            // VACUUM INTO accepts a target that is missing or empty. Creating it exclusively makes
            // sure nothing was there, and lets the permissions be narrowed to the owner before any
            // data goes in.
            std::unique_ptr<FILE, int (*)(FILE*)> created(
                ::fopen(target.c_str(), "wx"), &::fclose);  // exclusive, as the store's copy
            if (!created) throw std::system_error(errno, std::generic_category(), target.string());
            fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
            db.Run("VACUUM INTO ?", target.string());
          },
      .vault_key = cfg.VaultKeyPath(),
  };
  const fs::path files_db = fs::path(cfg.FilesDir()) / kFilesDb;
  // Without a files database `files_db` stays unset, and the backup is taken all the same.
  if (fs::is_regular_file(files_db, error)) {
    options.files_db = std::make_shared<StoppedFiles>(files_db);
  }
  Manager manager(std::move(options));
  return manager.Take(ctx, reason, name);
}

std::string RestoreStopped(const fs::path& data_dir, const fs::path& backup) {
  // Restore takes the data folder's lock itself for the whole swap and refuses a folder a
  // program holds.
  return Restore(data_dir, backup);
}

AdminReset ResetAdminStopped(const Context& /*ctx*/, const settings::Settings& cfg) {
  const fs::path data_dir = cfg.data_dir;
  const fs::path app_db = cfg.DbPath();
  const fs::path key = cfg.VaultKeyPath();
  std::error_code error;
  // symlink_status does not follow links, so even a dangling link counts as present and reaches
  // CheckDataFolder, which refuses it with a clearer message.
  if (!fs::exists(fs::symlink_status(app_db, error))) NoDataYet(data_dir);

  const DataFolderLock lock = LockOrRefuse(data_dir);
  CheckDataFolder(data_dir);
  // Must come before vault::Open, which makes a missing key anew. With no key and 3 sealed values
  // the reset stops here; with none it goes on.
  if (!fs::exists(fs::symlink_status(key, error))) {
    // A new key would leave every value sealed with the lost one unreadable.
    if (const int64_t sealed = store::SealedSecrets(app_db); sealed > 0) {
      throw FailedPrecondition(absl::StrFormat(
          "the vault key is missing, but the database holds %d secret(s) sealed with it (data "
          "source passwords, API keys). Restore vault.key from the backup that matches this "
          "database before resetting the administrator",
          sealed));
    }
  }
  // The store is given a pointer to the vault, so the vault is declared first and outlives it.
  const vault::Vault vault = vault::Open(key);
  std::unique_ptr<store::Store> store = store::Store::Open(app_db, &vault);
  const auth::ResetResult reset = auth::ResetAdmin(*store, "manager");
  store->Close();
  return {reset.username, reset.password};
}

}  // namespace ks::backup
