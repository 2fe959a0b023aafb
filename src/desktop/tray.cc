/*
 * Runs the backend's tray on the calling task and keeps the slow work off it: clicks are queued
 * for a click task, and the first browser opening gets a task of its own. A fallback task waits
 * beside them for an icon that may never come. They share the stop sources and the click queue,
 * and each waits in a way that the desk's stop ends. The helper tasks are joined when RunTray
 * returns.
 */
#include "desktop/tray.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "base/strings.h"
#include "brand/brand.h"
#include "desktop/desktop_app.h"
#include "desktop/system.h"

namespace ks::desktop {
namespace {

// Waits until `limit` has passed or either token is stopped.
void WaitForEither(absl::Duration limit, const std::stop_token& a, const std::stop_token& b) {
  // Merges both tokens into one, since a wait takes a single token. A token already stopped runs
  // its callback inside the constructor, so the wait below returns at once.
  std::stop_source any;
  auto wake = [&any] { any.request_stop(); };
  std::stop_callback on_a(a, wake);
  std::stop_callback on_b(b, wake);
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  cv.wait_for(lock, any.get_token(), absl::ToChronoNanoseconds(limit), [] { return false; });
}

// The clicks of the menu, taken by the click task in order.
class Clicks {
 public:
  void Push(int item) {
    {
      std::lock_guard lock(mu_);
      items_.push_back(item);
    }
    cv_.notify_all();
  }
  // The next click, or nothing once `stop` is stopped.
  std::optional<int> Next(const std::stop_token& stop) {
    std::unique_lock lock(mu_);
    // The wait gives the predicate's last result, so clicks still queued when `stop` comes are
    // handed out first; nothing is returned only once the queue is empty.
    if (!cv_.wait(lock, stop, [this] { return !items_.empty(); })) return std::nullopt;
    int item = items_.front();
    items_.pop_front();
    return item;
  }

 private:
  std::mutex mu_;
  std::condition_variable_any cv_;
  std::deque<int> items_;  // guarded by mu_
};

class Headless : public TrayBackend {
 public:
  // Never calls `ready`, so RunTray's fallback takes over. A Quit that came before Run is
  // remembered by the stop source and ends the wait at once.
  void Run(std::function<void()>, std::function<void()> ended, std::function<void(int)>) override {
    std::mutex mu;
    std::condition_variable_any cv;
    std::unique_lock lock(mu);
    cv.wait(lock, quit_.get_token(), [] { return false; });
    ended();
  }
  void SetIcon(std::string_view) override {}
  void SetTooltip(std::string_view) override {}
  int AddItem(std::string_view, std::string_view) override { return 0; }
  void DisableItem(int) override {}
  void AddSeparator() override {}
  void Quit() override { quit_.request_stop(); }

 private:
  std::stop_source quit_;
};

}  // namespace

std::unique_ptr<TrayBackend> HeadlessTray() { return std::make_unique<Headless>(); }

void RunTray(DesktopApp& desk, TrayBackend& backend, TrayOptions options) {
  if (!options.open_folder) options.open_folder = OpenFolder;
  const brand::Brand& b = brand::Current();
  std::stop_source ready;
  std::once_flag quit_once;
  // Both the fallback and the click task may get here when an icon comes up late; the flag lets
  // one Quit through.
  auto quit = [&] { std::call_once(quit_once, [&] { backend.Quit(); }); };

  // Without an icon in time the program runs on without one; a tray that never came up is
  // ended here once the program stops.
  std::jthread fallback([&] {
    WaitForEither(options.show_limit, desk.stopped(), ready.get_token());
    if (ready.stop_requested()) return;
    if (!desk.stopped().stop_requested()) {
      desk.log().logger.Warn(
          "the tray icon could not be shown; running without it (auto-stop still applies)");
      desk.Open();
      desk.Wait();
    }
    // The icon may have come up after the limit, while this task was in Open or Wait; from then on
    // the click task ends the backend.
    if (ready.stop_requested()) return;
    desk.Shutdown();
    quit();
  });

  // Declared before `click_task`, so the queue outlives the task that reads it.
  Clicks clicks;
  std::jthread opener;
  std::jthread click_task;
  int open_item = -1, copy_item = -1, folder_item = -1, quit_item = -1;
  auto on_ready = [&] {
    ready.request_stop();
    backend.SetIcon(brand::Asset("tray.ico"));
    backend.SetTooltip(b.short_name);
    opener = std::jthread([&desk] { desk.Open(); });
    open_item = backend.AddItem(StrCat("Open ", b.product),
                                StrCat("Open ", b.product, " in your browser, signed in"));
    copy_item = backend.AddItem("Copy sign-in link",
                                "If the browser did not open: paste this link into any browser on "
                                "this computer (it works once, for a few minutes)");
    folder_item =
        backend.AddItem("Show data folder", "Where your connections, files and logs are kept");
    backend.AddSeparator();
    backend.DisableItem(backend.AddItem(StrCat(b.product, " ", desk.version()), ""));
    backend.AddSeparator();
    quit_item = backend.AddItem(StrCat("Quit ", b.product), StrCat("Stop ", b.product));
    // Started last, so the ids set above are in place before the task reads them. With the GTK
    // backend they are 0, 1, 2 and 4; the version line takes 3 and separators take none.
    click_task = std::jthread([&] {
      while (std::optional<int> item = clicks.Next(desk.stopped())) {
        if (*item == open_item) desk.Open();
        if (*item == copy_item) desk.CopySignInLink();
        if (*item == folder_item) options.open_folder(desk.data_dir().string());
        if (*item == quit_item) desk.Stop("quit");
      }
      quit();
    });
  };
  auto on_ended = [&] {
    desk.Stop("quit");
    desk.Shutdown();
  };
  backend.Run(on_ready, on_ended, [&clicks](int item) { clicks.Push(item); });
  // The helper tasks are joined on leaving, in reverse order of declaration, and wait on the
  // desk's stop; without this, a backend that ended by itself without calling `ended` could leave
  // them waiting.
  desk.Stop("quit");
}

}  // namespace ks::desktop
