// The automatic schedule: a first look shortly after start, then a look every ten minutes;
// each look takes a backup only when one is due, so the interval itself lives in Due().
#include <condition_variable>
#include <mutex>

#include "backup/manager.h"

namespace ks::backup {
namespace {

constexpr absl::Duration kFirstLook = absl::Minutes(2);
constexpr absl::Duration kLookEvery = absl::Minutes(10);

}  // namespace

bool WaitOrStop(const Context& ctx, absl::Duration how_long) {
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  std::stop_token stop = ctx.stop_token();
  cv.wait_for(lock, stop, absl::ToChronoMilliseconds(how_long), [] { return false; });
  return !stop.stop_requested();
}

void RunSchedule(Manager& manager, const Context& ctx, const Waiter& wait) {
  if (manager.Every() <= absl::ZeroDuration()) {
    manager.log().Info("automatic backups are off (KS_BACKUP_HOURS=0), until they are switched on");
  }
  absl::Duration next = kFirstLook;
  while (wait(ctx, next)) {
    next = kLookEvery;
    if (!manager.Due()) continue;
    try {
      manager.Take(ctx, "schedule");
    } catch (const std::exception&) {  // logged and kept as the last error by Take
    }
  }
}

}  // namespace ks::backup
