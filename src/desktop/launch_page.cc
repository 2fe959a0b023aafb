/*
 * Passes a sign-in address to the browser through a small HTML page in the data folder.
 * LaunchPages::Open writes the page, starts the browser on it and notes in due_ when it must go;
 * Sweep, which RunSweeper repeats, deletes the noted pages that are due and then old ones found in
 * the folder by name and age. That second pass also catches pages written by another process,
 * which due_ does not know. mu_ guards due_ and is not held while the browser starts.
 */
#include "desktop/launch_page.h"

#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <system_error>

#include "api/html.h"
#include "base/files.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "desktop/system.h"
#include "store/random.h"

namespace ks::desktop {
namespace {

namespace fs = std::filesystem;

constexpr absl::Duration kSweepEvery = absl::Seconds(15);
constexpr size_t kNameBytes = 12;

bool IsLaunchPageName(const std::string& name) {
  return name.starts_with("open-") && name.ends_with(".html");
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ignored;  // a page already gone (the sweeper and the timer race) is fine
  fs::remove(path, ignored);
}

}  // namespace

// The address goes into double-quoted attributes, so it is escaped first: "&" becomes "&amp;",
// which the browser turns back. The refresh goes on after 0 seconds; the link in the body serves a
// browser that does not follow it.
std::string LaunchPageText(std::string_view address, std::string_view product) {
  const std::string to = api::EscapeHtml(address);
  const std::string name = api::EscapeHtml(product);
  return StrCat(
      "<!DOCTYPE html>\n",
      "<html><head><meta charset=\"utf-8\"><meta name=\"referrer\" content=\"no-referrer\">\n",
      "<meta http-equiv=\"refresh\" content=\"0;url=", to, "\"><title>", name, "</title></head>\n",
      "<body><p><a href=\"", to, "\">Open ", name, "</a></p></body></html>\n");
}

fs::path WriteLaunchFile(const fs::path& data_dir, std::string_view address) {
  const fs::path page =
      data_dir / StrCat("open-", store::HexLower(store::RandomBytes(kNameBytes)), ".html");
  // O_EXCL makes an existing name an error instead of writing into a file that is already there,
  // and mode 0600 keeps the address from other users. O_CLOEXEC keeps the descriptor out of
  // programs started meanwhile.
  UniqueFd fd(::open(page.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid()) throw std::system_error(errno, std::generic_category(), page.string());
  try {
    WriteAll(fd.get(), LaunchPageText(address, brand::Current().product));
  } catch (const std::exception&) {  // no half page is left; the failure travels on
    fd.Close();
    RemoveQuietly(page);
    throw;
  }
  if (fd.Close() != 0) {
    // Kept before the deletion, which can overwrite errno.
    const int error = errno;
    RemoveQuietly(page);
    throw std::system_error(error, std::generic_category(), page.string());
  }
  return page;
}

void SweepLaunchFiles(const fs::path& data_dir, absl::Duration age, absl::Time now) {
  std::error_code ec;
  for (fs::directory_iterator it(data_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!IsLaunchPageName(it->path().filename().string())) continue;
    std::error_code stat_error;
    const fs::file_time_type changed = fs::last_write_time(it->path(), stat_error);
    if (stat_error) continue;
    // The file clock may count from another epoch than 1970, so the time is converted before it is
    // compared with `now`.
    const auto since_epoch = std::chrono::file_clock::to_sys(changed).time_since_epoch();
    const absl::Time changed_at = absl::FromUnixNanos(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
    if (now - changed_at >= age) RemoveQuietly(it->path());
  }
}

LaunchPages::LaunchPages(fs::path data_dir, const Clock& clock, Opener opener)
    : data_dir_(std::move(data_dir)),
      clock_(clock),
      opener_(opener ? std::move(opener) : Opener(OpenBrowser)) {}

void LaunchPages::Open(std::string_view address) {
  const fs::path page = WriteLaunchFile(data_dir_, address);
  try {
    opener_(page.string());
  } catch (const std::exception&) {  // the page is useless without a browser; the caller prints
    RemoveQuietly(page);
    throw;
  }
  {
    std::lock_guard lock(mu_);
    due_.emplace(clock_.Now() + kLaunchPageLife, page);
  }
  changed_.notify_all();
}

void LaunchPages::Sweep() {
  const absl::Time now = clock_.Now();
  {
    std::lock_guard lock(mu_);
    // The map is ordered by due time, so the first page still in the future ends the loop.
    while (!due_.empty() && due_.begin()->first <= now) {
      RemoveQuietly(due_.begin()->second);
      due_.erase(due_.begin());
    }
  }
  SweepLaunchFiles(data_dir_, kLaunchPageLife, now);
}

void LaunchPages::RunSweeper(std::stop_token stop) {
  std::unique_lock lock(mu_);
  while (!stop.stop_requested()) {
    absl::Time wake = clock_.Now() + kSweepEvery;
    // A page due in 5 seconds shortens the 15-second wait to 5.
    if (!due_.empty()) wake = std::min(wake, due_.begin()->first);
    const absl::Duration wait = std::max(wake - clock_.Now(), absl::ZeroDuration());
    changed_.wait_for(lock, stop, absl::ToChronoNanoseconds(wait), [] { return false; });
    if (stop.stop_requested()) break;
    // Sweep locks mu_ itself, and one thread must not lock a std::mutex twice.
    lock.unlock();
    Sweep();
    lock.lock();
  }
}

void OpenOrPrint(LaunchPages& pages, std::string_view address, bool no_browser, std::ostream& out) {
  if (!no_browser) {
    try {
      pages.Open(address);
      return;
    } catch (const std::exception&) {  // any reason it did not open: the address is printed
    }
  }
  out << "Open this link in your browser (works once, for two minutes):\n  " << address << "\n";
  out.flush();
}

}  // namespace ks::desktop
