// File: desktop/tray.h
//
// The tray icon of the desktop edition: an icon with a short menu (open signed in, copy a
// sign-in link, show the data folder, the version, quit) drawn by a TrayBackend. The tray owns
// the calling task while it runs; any stop of the program ends it and shuts the program down
// once. When no icon shows up within the time limit the program runs on without it and still
// stops by itself, by a signal or by the idle stop.
//
// Thread-safe: a backend's methods other than Run may be called from any task.
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ks::desktop {

class DesktopApp;

// A system-tray library as the tray uses it.
class TrayBackend {
 public:
  virtual ~TrayBackend() = default;
  // Runs the tray on the calling task: calls `ready` once the icon can be shown and `ended`
  // when the tray has ended, then returns. `clicked` gets the id of each item clicked.
  virtual void Run(std::function<void()> ready, std::function<void()> ended,
                   std::function<void(int item)> clicked) = 0;
  virtual void SetIcon(std::string_view icon_bytes) = 0;
  virtual void SetTooltip(std::string_view text) = 0;
  // Adds a menu item; gives its id.
  virtual int AddItem(std::string_view title, std::string_view tooltip) = 0;
  virtual void DisableItem(int item) = 0;
  virtual void AddSeparator() = 0;
  // Ends Run; from any task.
  virtual void Quit() = 0;
};

// The backend for this session: the desktop's indicator library when a display is there and
// the library loads, else one that never shows an icon and ends on Quit.
std::unique_ptr<TrayBackend> SessionTray();

// A backend that never shows an icon: Run waits for Quit.
std::unique_ptr<TrayBackend> HeadlessTray();

struct TrayOptions {
  absl::Duration show_limit = absl::Seconds(15);  // after this the program runs without icon
  std::function<void(const std::string& folder)> open_folder;  // absent: OpenFolder
};

// Shows the tray for `desk` until it ends; returns after the program has shut down.
void RunTray(DesktopApp& desk, TrayBackend& backend, TrayOptions options = {});

}  // namespace ks::desktop
