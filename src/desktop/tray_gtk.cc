// The tray on a Linux desktop: an indicator of the desktop's indicator library with a GTK menu.
// Both libraries are loaded when the tray starts, never linked, so that the program starts on
// machines without them (servers); when they cannot be loaded the tray never shows and the
// program runs on without it.
#include <dlfcn.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/files.h"
#include "desktop/system.h"
#include "desktop/tray.h"

namespace ks::desktop {
namespace {

// The few C entry points used, declared by their documented signatures.
using Pointer = void*;
using Callback = void (*)();
using SourceFunc = int (*)(Pointer);
struct Entry {
  int (*gtk_init_check)(int*, char***);
  Pointer (*gtk_menu_new)();
  Pointer (*gtk_menu_item_new_with_label)(const char*);
  Pointer (*gtk_separator_menu_item_new)();
  void (*gtk_menu_shell_append)(Pointer, Pointer);
  void (*gtk_widget_set_sensitive)(Pointer, int);
  void (*gtk_widget_set_tooltip_text)(Pointer, const char*);
  void (*gtk_widget_show_all)(Pointer);
  void (*gtk_main)();
  void (*gtk_main_quit)();
  unsigned long (*g_signal_connect_data)(Pointer, const char*, Callback, Pointer, Pointer, int);
  unsigned (*g_idle_add)(SourceFunc, Pointer);
  Pointer (*app_indicator_new)(const char*, const char*, int);
  void (*app_indicator_set_status)(Pointer, int);
  void (*app_indicator_set_menu)(Pointer, Pointer);
  void (*app_indicator_set_icon_full)(Pointer, const char*, const char*);
  void (*app_indicator_set_title)(Pointer, const char*);
};

constexpr int kCategoryApplicationStatus = 0;
constexpr int kStatusActive = 1;

template <class F>
bool Find(void* library, const char* name, F& into) {
  into = reinterpret_cast<F>(::dlsym(library, name));
  return into != nullptr;
}

// The libraries' entry points, or nothing when either library is missing.
std::optional<Entry> Load() {
  void* gtk = ::dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_GLOBAL);
  void* indicator =
      gtk ? ::dlopen("libayatana-appindicator3.so.1", RTLD_NOW | RTLD_GLOBAL) : nullptr;
  if (indicator == nullptr) return std::nullopt;  // kept loaded for the process's life
  Entry e{};
  bool all = Find(gtk, "gtk_init_check", e.gtk_init_check) &&
             Find(gtk, "gtk_menu_new", e.gtk_menu_new) &&
             Find(gtk, "gtk_menu_item_new_with_label", e.gtk_menu_item_new_with_label) &&
             Find(gtk, "gtk_separator_menu_item_new", e.gtk_separator_menu_item_new) &&
             Find(gtk, "gtk_menu_shell_append", e.gtk_menu_shell_append) &&
             Find(gtk, "gtk_widget_set_sensitive", e.gtk_widget_set_sensitive) &&
             Find(gtk, "gtk_widget_set_tooltip_text", e.gtk_widget_set_tooltip_text) &&
             Find(gtk, "gtk_widget_show_all", e.gtk_widget_show_all) &&
             Find(gtk, "gtk_main", e.gtk_main) && Find(gtk, "gtk_main_quit", e.gtk_main_quit) &&
             Find(gtk, "g_signal_connect_data", e.g_signal_connect_data) &&
             Find(gtk, "g_idle_add", e.g_idle_add) &&
             Find(indicator, "app_indicator_new", e.app_indicator_new) &&
             Find(indicator, "app_indicator_set_status", e.app_indicator_set_status) &&
             Find(indicator, "app_indicator_set_menu", e.app_indicator_set_menu) &&
             Find(indicator, "app_indicator_set_icon_full", e.app_indicator_set_icon_full) &&
             Find(indicator, "app_indicator_set_title", e.app_indicator_set_title);
  if (!all) return std::nullopt;
  return e;
}

class IndicatorTray : public TrayBackend {
 public:
  explicit IndicatorTray(Entry entry) : gtk_(entry) {}

  void Run(std::function<void()> ready, std::function<void()> ended,
           std::function<void(int)> clicked) override {
    ready_ = std::move(ready);
    clicked_ = std::move(clicked);
    if (!gtk_.gtk_init_check(nullptr, nullptr)) {
      // No display after all: the tray never shows; it ends when asked to.
      WaitForQuit();
      ended();
      return;
    }
    menu_ = gtk_.gtk_menu_new();
    indicator_ = gtk_.app_indicator_new("kestrane-tray", "", kCategoryApplicationStatus);
    gtk_.app_indicator_set_menu(indicator_, menu_);
    gtk_.app_indicator_set_status(indicator_, kStatusActive);
    gtk_.g_signal_connect_data(indicator_, "connection-changed",
                               reinterpret_cast<Callback>(&IndicatorTray::OnConnection), this,
                               nullptr, 0);
    {
      std::lock_guard lock(mu_);
      running_ = true;
      if (quit_asked_) gtk_.g_idle_add(&IndicatorTray::OnQuit, this);
    }
    gtk_.gtk_main();
    ended();
  }
  void SetIcon(std::string_view bytes) override {
    const bool png = bytes.size() > 4 && bytes.substr(1, 3) == "PNG";
    // A fresh file of our own: never one another user placed under a name we would guess.
    std::string name = (std::filesystem::temp_directory_path() / "ks-tray-XXXXXX").string() +
                       (png ? ".png" : ".ico");
    UniqueFd fd(::mkstemps(name.data(), 4));
    if (!fd.valid()) return;  // the tray shows without an icon of its own
    try {
      WriteAll(fd.get(), bytes);
    } catch (const std::exception&) {  // the same: an icon is not worth failing the tray for
      return;
    }
    icon_file_ = name;
    gtk_.app_indicator_set_icon_full(indicator_, icon_file_.c_str(), "");
  }
  void SetTooltip(std::string_view text) override {
    gtk_.app_indicator_set_title(indicator_, std::string(text).c_str());
  }
  int AddItem(std::string_view title, std::string_view tooltip) override {
    Pointer item = gtk_.gtk_menu_item_new_with_label(std::string(title).c_str());
    if (!tooltip.empty()) gtk_.gtk_widget_set_tooltip_text(item, std::string(tooltip).c_str());
    const int id = static_cast<int>(items_.size());
    items_.push_back({this, id, item});
    gtk_.gtk_menu_shell_append(menu_, item);
    gtk_.gtk_widget_show_all(menu_);
    return id;
  }
  void DisableItem(int item) override { gtk_.gtk_widget_set_sensitive(items_.at(item).widget, 0); }
  void AddSeparator() override {
    gtk_.gtk_menu_shell_append(menu_, gtk_.gtk_separator_menu_item_new());
    gtk_.gtk_widget_show_all(menu_);
  }
  void Quit() override {
    std::lock_guard lock(mu_);
    quit_asked_ = true;
    quit_.request_stop();
    if (running_) gtk_.g_idle_add(&IndicatorTray::OnQuit, this);
  }

  ~IndicatorTray() override {
    std::error_code ignored;  // a temporary icon file; nothing to do when it is gone
    if (!icon_file_.empty()) std::filesystem::remove(icon_file_, ignored);
  }

 private:
  struct Item {
    IndicatorTray* tray;
    int id;
    Pointer widget;
  };

  void WaitForQuit() {
    std::mutex mu;
    std::condition_variable_any cv;
    std::unique_lock lock(mu);
    cv.wait(lock, quit_.get_token(), [] { return false; });
  }

  // C callbacks of the GTK main loop: nothing may throw through them.
  static void OnConnection(Pointer, int connected, Pointer self) {
    auto* tray = static_cast<IndicatorTray*>(self);
    if (!connected || tray->shown_) return;
    tray->shown_ = true;
    try {
      tray->ready_();
      for (Item& item : tray->items_) {
        tray->gtk_.g_signal_connect_data(item.widget, "activate",
                                         reinterpret_cast<Callback>(&IndicatorTray::OnActivate),
                                         &item, nullptr, 0);
      }
    } catch (const std::exception&) {  // a C callback: the tray shows without its menu
    }
  }
  static void OnActivate(Pointer, Pointer data) {
    auto* item = static_cast<Item*>(data);
    try {
      item->tray->clicked_(item->id);
    } catch (const std::exception&) {  // a C callback: a click that fails does nothing
    }
  }
  static int OnQuit(Pointer self) {
    static_cast<IndicatorTray*>(self)->gtk_.gtk_main_quit();
    return 0;  // once
  }

  const Entry gtk_;
  std::function<void()> ready_;
  std::function<void(int)> clicked_;
  Pointer menu_ = nullptr;
  Pointer indicator_ = nullptr;
  std::vector<Item> items_;  // the GTK thread's; fixed once the menu is built
  bool shown_ = false;       // the GTK thread's
  std::filesystem::path icon_file_;
  std::mutex mu_;
  bool running_ = false;     // guarded by mu_
  bool quit_asked_ = false;  // guarded by mu_
  std::stop_source quit_;
};

}  // namespace

std::unique_ptr<TrayBackend> SessionTray() {
  if (!HasDisplay()) return HeadlessTray();
  std::optional<Entry> entry = Load();
  if (!entry) return HeadlessTray();
  return std::make_unique<IndicatorTray>(*entry);
}

}  // namespace ks::desktop
