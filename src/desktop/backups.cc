#include "desktop/backups.h"

#include <absl/cleanup/cleanup.h>
#include <absl/time/clock.h>

#include <mutex>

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
    // A restore names the copy of what it moves aside after the second it starts in: a second
    // restore in that same second (the put-back after restored data that does not open) would
    // find the first one's copy in its way. Each starts in a second of its own.
    std::lock_guard lock(mu_);
    const int64_t previous = last_second_;
    while (absl::ToUnixSeconds(absl::Now()) <= previous) {
      absl::SleepFor(absl::Milliseconds(20));
    }
    // Its copy's name is of a second between its start and its end.
    const absl::Cleanup ended = [this] { last_second_ = absl::ToUnixSeconds(absl::Now()); };
    return backup::Restore(data_dir, backup);
  }

 private:
  std::mutex mu_;
  int64_t last_second_ = 0;  // guarded by mu_: the second the last restore ended in
};

}  // namespace

std::unique_ptr<Backups> RealBackups() { return std::make_unique<SubsystemBackups>(); }

}  // namespace ks::desktop
