/*
 * Runs the desktop program from start to end. RunDesktop settles the data folder, then lets
 * HandOver pass the start to a copy that is already running; only when there is none does it start
 * a DesktopApp. It then waits either in the tray or, without one, on the console, where ReadLines
 * opens the program again for each line entered. Both ways end in Shutdown.
 */
#include "desktop/run.h"

#include <absl/strings/str_format.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ostream>
#include <thread>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "desktop/desktop_app.h"
#include "desktop/instance.h"
#include "desktop/launch_page.h"
#include "desktop/system.h"
#include "desktop/tray.h"
#include "settings/settings.h"

namespace ks::desktop {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxLine = 64 << 10;
constexpr int kPollMillis = 200;

// Calls `on_line` for every line on standard input until it ends, a line is longer than
// 64 KiB, or `stop`.
void ReadLines(std::stop_token stop, const std::function<void()>& on_line) {
  size_t pending = 0;
  char chunk[4096];
  while (!stop.stop_requested()) {
    // Waits at most 200 ms at a time, so that a stop is noticed even when nothing is typed.
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&fd, 1, kPollMillis);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) continue;
    const ssize_t n = ready < 0 ? -1 : ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) return;  // the input ended
    for (ssize_t at = 0; at < n; ++at) {
      if (chunk[at] != '\n') {
        // The count runs on across reads, since a line can be longer than one 4096-byte chunk.
        if (++pending > kMaxLine) return;
        continue;
      }
      pending = 0;
      on_line();
    }
  }
}

std::string NoDisplayText() {
  const brand::Brand& b = brand::Current();
  return StrCat(
      "No display was found, so no browser or tray icon is opened here. The link below works "
      "on this computer only (for example through an SSH tunnel); to serve others, use \"",
      b.executable, " serve\", the server edition.\n\n");
}

}  // namespace

fs::path DesktopDataFolder() {
  const char* set = std::getenv("KS_DATA_DIR");
  // A variable that is set but empty counts as unset.
  const fs::path dir =
      set != nullptr && *set != '\0' ? fs::path(set) : fs::path(settings::DesktopDataDir());
  try {
    MakeOwnerOnlyDirs(dir);
  } catch (const std::exception&) {  // rethrown, naming the folder
    Wrap(absl::StrFormat("data folder %s", dir.string()));
  }
  return dir;
}

bool HandOver(const fs::path& data_dir, bool no_browser, std::ostream& out) {
  std::optional<Instance> running = RunningInstance(data_dir);
  if (!running) return false;
  std::string link;
  try {
    link = NewLink(*running);
  } catch (const std::exception&) {  // that copy cannot be reached: this start serves instead
    // Deletes the record only if it still holds this secret, so a copy that started meanwhile
    // keeps its own.
    RemoveInstance(*running, data_dir);
    return false;
  }
  const std::string base = running->Base();
  out << absl::StrFormat("%s is already running at %s — opening it.\n", brand::Current().product,
                         base);
  // No sweeper runs for this list, as this process is about to end; the page is left to a sweep of
  // the folder by another copy.
  LaunchPages pages(data_dir, SystemClock());
  OpenOrPrint(pages, StrCat(base.substr(0, base.size() - 1), link), no_browser, out);
  return true;
}

void RunDesktop(RunFlags flags, std::ostream& out, std::ostream& err, const Context& stop) {
  const fs::path data_dir = DesktopDataFolder();
  const bool display = HasDisplay();
  if (!display) flags.no_browser = flags.no_tray = true;
  // Must come before Start, so that a second copy does not open the same data folder.
  if (HandOver(data_dir, flags.no_browser, out)) return;

  std::unique_ptr<DesktopApp> desk = DesktopApp::Start({.data_dir = data_dir,
                                                        .no_browser = flags.no_browser,
                                                        .version = flags.version,
                                                        .release_key = flags.release_key,
                                                        .out = &out,
                                                        .err = &err});
  // Declared after `desk`, so it is destroyed first and cannot call into a program object that is
  // gone. If the stop was already requested, it runs right here.
  std::stop_callback on_signal(stop.stop_token(), [&desk] { desk->Stop("signal"); });
  if (flags.no_tray) {
    desk->PrintWelcome(/*console_hints=*/true);
    if (!display) {
      out << NoDisplayText();
      out.flush();
    }
    desk->Open();
    // Leaving this block asks the thread to stop and joins it, so no line can call Open once
    // Shutdown begins.
    std::jthread lines(
        [&desk](std::stop_token lines_stop) { ReadLines(lines_stop, [&desk] { desk->Open(); }); });
    desk->Wait();
  } else {
    desk->PrintWelcome(/*console_hints=*/false);
    std::unique_ptr<TrayBackend> tray = SessionTray();
    RunTray(*desk, *tray);
  }
  desk->Shutdown();
}

}  // namespace ks::desktop
