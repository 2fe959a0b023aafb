// The console's computer side of an upgrade: the installed service through the one service
// layer, programs started here, and the application's health endpoint and log.
#include <fcntl.h>

#include <filesystem>

#include "backup/restore.h"
#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "upgrade/process.h"
#include "upgrade/system.h"

namespace ks::upgrade {
namespace {

constexpr absl::Duration kInUseHealthLimit = absl::Seconds(3);

class OsSystem : public System {
 public:
  explicit OsSystem(service::ServiceManager& services) : services_(services) {}

  bool Admin() override { return service::IsAdmin(); }

  std::string Check(const Context& ctx, const settings::Settings& cfg, absl::Time since) override {
    Healthy(ctx, cfg);
    const std::string log =
        (std::filesystem::path(cfg.log_dir) / brand::Current().LogFile()).string();
    if (std::optional<std::string> version = StartedVersion(log, since)) return *version;
    throw Unavailable("it answers, but its log has no start since the upgrade began");
  }

  bool InUse(const settings::Settings& cfg) override {
    try {
      if (backup::InUse(cfg.data_dir)) return true;
    } catch (const std::exception& e) {  // only a lock counts; any other failure is "not in use"
      if (backup::IsLock(e)) return true;
    }
    try {
      Healthy(Context().WithTimeout(kInUseHealthLimit), cfg);
      return true;
    } catch (const Unavailable&) {
      return false;
    }
  }

  std::optional<service::Installed> Service() override { return services_.Find(); }

  std::unique_ptr<Running> StartProgram(
      const std::string& program, const std::string& settings_file, const std::string& output_file,
      const std::string& /*data_dir: the settings name it*/) override {
    UniqueFd output = OpenInLogDir(output_file, O_WRONLY | O_CREAT | O_TRUNC);
    return StartWithOutput({program, "serve", "-config", settings_file}, std::move(output));
  }

  void StartService() override { services_.Start(); }
  void StopService() override { services_.Stop(); }

  std::string Version(const Context& ctx, const std::string& program) override {
    return RunCollecting(ctx, {program, "version"});
  }

 private:
  service::ServiceManager& services_;
};

}  // namespace

std::unique_ptr<System> NewOsSystem(service::ServiceManager& services) {
  return std::make_unique<OsSystem>(services);
}

}  // namespace ks::upgrade
