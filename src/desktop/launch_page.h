// File: desktop/launch_page.h
//
// The short-lived page through which a sign-in link reaches the browser, so that the link never
// stands on a command line another user could read. A page "open-<24 hex>.html" is created new
// in the data folder with owner-only rights; it sends the browser on at once and is deleted
// about 60 seconds after it was opened, by the scheduled deletion, by a sweep of the folder or
// at the next start.
//
// Thread-safe: LaunchPages guards its own list; the free functions keep no state.
//
// Example:
//   LaunchPages pages(data_dir, SystemClock());
//   pages.Open("http://127.0.0.1:8930/api/auth/link?code=...");   // throws when it cannot
#pragma once

#include <absl/time/time.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>

#include "base/clock.h"

namespace ks::desktop {

inline constexpr absl::Duration kLaunchPageLife = absl::Seconds(60);

// The page's four lines for `address`, the address and product name HTML-escaped.
std::string LaunchPageText(std::string_view address, std::string_view product);

// Creates a new launch page for `address` in `data_dir`; gives its path. Throws the creation's
// or write's error (a partly written page is deleted).
std::filesystem::path WriteLaunchFile(const std::filesystem::path& data_dir,
                                      std::string_view address);

// Deletes every "open-*.html" in `data_dir` changed at least `age` before `now`; entries that
// cannot be examined or deleted are skipped.
void SweepLaunchFiles(const std::filesystem::path& data_dir, absl::Duration age, absl::Time now);

// The pages this program opened and their deletion.
class LaunchPages {
 public:
  // How a page reaches the browser; OpenBrowser unless a test says otherwise.
  using Opener = std::function<void(const std::string& target)>;

  LaunchPages(std::filesystem::path data_dir, const Clock& clock, Opener opener = {});

  // Writes a page for `address` and opens it; the page is deleted when its life has passed.
  // Throws when the page cannot be written or the browser not started (the page is deleted).
  void Open(std::string_view address);

  // Deletes the pages whose life has passed, this program's and any left in the folder.
  void Sweep();

  // Sweeps every 15 seconds and whenever a page falls due, until `stop`.
  void RunSweeper(std::stop_token stop);

 private:
  const std::filesystem::path data_dir_;
  const Clock& clock_;
  const Opener opener_;
  std::mutex mu_;
  std::condition_variable_any changed_;
  std::multimap<absl::Time, std::filesystem::path> due_;  // guarded by mu_
};

// Opens `address` through a launch page unless `no_browser`; when that is off or fails, prints
// "Open this link in your browser (works once, for two minutes):" and the address on `out`.
void OpenOrPrint(LaunchPages& pages, std::string_view address, bool no_browser, std::ostream& out);

}  // namespace ks::desktop
