/*
 * Builds the backup manager for an open App and, on the desktop, takes a backup of the stopped
 * data folder when a data upgrade is pending. MakeBackupManager first configures the manager from
 * the settings file, then lets a schedule stored in the database override it. The manager works
 * through callbacks that refer to the App's store, so it must not run them once that store is
 * gone.
 */
#include "app/backups.h"

#include <absl/strings/numbers.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "backup/files_source.h"
#include "backup/naming.h"
#include "backup/stopped.h"
#include "store/audit.h"
#include "store/store.h"

namespace ks::app {
namespace {

namespace fs = std::filesystem;

constexpr char kBackupsDir[] = "backups";

}  // namespace

// Text that does not parse, the empty string included, or a negative number of hours gives no
// schedule at all, whereas a bad count only falls back. With a fallback of 7, "24" and "x" give 24
// hours and 7, while "" and "3" give nothing.
std::optional<StoredSchedule> ReadStoredSchedule(std::string_view hours, std::string_view keep,
                                                 int keep_fallback) {
  int64_t stored_hours = 0;
  if (!absl::SimpleAtoi(std::string(hours), &stored_hours) || stored_hours < 0) return std::nullopt;
  int stored_keep = keep_fallback;
  // Parses into a separate variable because SimpleAtoi leaves its output unspecified on failure,
  // which would spoil the fallback.
  if (int parsed = 0; absl::SimpleAtoi(std::string(keep), &parsed)) stored_keep = parsed;
  return StoredSchedule{absl::Hours(stored_hours), stored_keep};
}

std::shared_ptr<backup::Manager> MakeBackupManager(App& app) {
  const settings::Settings& cfg = app.settings();
  const fs::path data_dir = cfg.data_dir;
  store::Store& store = app.store();
  slog::Logger log = app.log().With({slog::String("component", "backup")});
  auto manager = std::make_shared<backup::Manager>(backup::ManagerOptions{
      .dir = data_dir / kBackupsDir,
      .data_dir = data_dir,
      .every = cfg.backup_every,
      .keep = static_cast<int>(cfg.backup_keep),
      .version = app.version(),
      .copy_app_db = [&store](const fs::path& target) { store.Backup(target); },
      .files_db = std::make_shared<backup::EngineFiles>(app.files()),
      .vault_key = cfg.VaultKeyPath(),
      .log = log,
      .audit =
          [&store, log](const Context&, std::string_view action, std::string_view target,
                        const nlohmann::ordered_json& detail) {
            // An exception from the audit write is caught here, so it does not reach the manager
            // through this callback.
            try {
              store::Audit(store, "system", action, target, detail, "");
            } catch (const std::exception& e) {  // the backup stands; only its record is missing
              log.Warn("could not record the backup in the audit trail", {slog::Err("err", e)});
            }
          },
  });
  // "backup.keep" counts only together with a valid "backup.hours"; alone it changes nothing.
  if (const auto stored =
          ReadStoredSchedule(store.Setting("backup.hours", ""), store.Setting("backup.keep", ""),
                             static_cast<int>(cfg.backup_keep))) {
    manager->SetSchedule(stored->every, stored->keep);
  }
  return manager;
}

void BackUpBeforeUpgrade(const settings::Settings& cfg, std::string_view version, bool desktop) {
  if (!desktop || !store::UpgradePending(cfg.DbPath())) return;
  try {
    backup::BackUpStopped(Context(), cfg, version, "upgrade",
                          std::string(backup::kBeforeUpgrade) + std::string(version));
  } catch (const std::exception&) {
    Wrap("the backup before upgrading the data failed, so nothing was changed");
  }
}

}  // namespace ks::app
