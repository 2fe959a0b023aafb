#include "desktop/backups.h"

#include "app/app.h"
#include "backup/manager.h"
#include "backup/restore.h"
#include "base/errors.h"

namespace ks::desktop {
namespace {

class SubsystemBackups : public Backups {
 public:
  backup::Info BackUpBeforeRestore(app::App& app, std::string_view restoring) override {
    std::shared_ptr<backup::Manager> manager = app.Service<backup::Manager>();
    if (!manager) throw FailedPrecondition("backups are not available");
    return manager->BackUpBeforeRestore(Context(), restoring);
  }
  bool InUse(const std::filesystem::path& data_dir) override { return backup::InUse(data_dir); }
  std::string Restore(const std::filesystem::path& data_dir,
                      const std::filesystem::path& backup) override {
    return backup::Restore(data_dir, backup);
  }
};

}  // namespace

std::unique_ptr<Backups> RealBackups() { return std::make_unique<SubsystemBackups>(); }

}  // namespace ks::desktop
