// File: desktop/desktop_app.h
//
// `DesktopApp` is the running desktop edition: one application object served on a loopback
// port through a request handler that can be swapped whole (the API, or the "restoring" answer
// while a backup is put back inside the program), the record in "running.json", the launch
// pages, the optional page heartbeat and the restore. Start brings it up in a fixed order and
// gives it back serving; Stop (any task, any number of times) ends the wait; Shutdown (the
// same) stops serving, waits up to 10 seconds for running requests, ends the background work
// and joins it, removes the record, ends every session and lets the application object go,
// which closes it once the last request holding it has let go.
//
// Requests hold what serves them (the handler, its API server and application object) by
// shared ownership, so a swap or a shutdown never frees what a running request uses.
//
// Thread-safe: every public method may be called from any task.
//
// Example:
//   std::unique_ptr<DesktopApp> desk = DesktopApp::Start({.data_dir = dir, .out = &std::cout});
//   desk->PrintWelcome(true);
//   desk->Open();
//   desk->Wait();
//   desk->Shutdown();
#pragma once

#include <absl/time/time.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "api/call.h"
#include "app/app.h"
#include "backup/listing.h"
#include "backup/lock.h"
#include "base/clock.h"
#include "desktop/alive.h"
#include "desktop/backups.h"
#include "desktop/instance.h"
#include "desktop/launch_page.h"
#include "logging/logging.h"
#include "settings/settings.h"

namespace ks::api {
class HttpServer;
class Router;
class Server;
}  // namespace ks::api

namespace ks::desktop {

// How long a restore waits at each of its steps; tests shorten them.
struct RestoreTiming {
  absl::Duration pause = absl::Milliseconds(300);     // before it begins
  absl::Duration requests_limit = absl::Seconds(15);  // for running requests
  absl::Duration requests_poll = absl::Milliseconds(50);
  absl::Duration held_poll = absl::Milliseconds(100);  // for the files to be let go
  int held_checks = 300;
};

struct DesktopOptions {
  std::filesystem::path data_dir;
  bool no_browser = false;
  std::string version;
  std::string release_key;      // the built-in release key text; empty: none
  std::ostream* out = nullptr;  // required: the console's output
  std::ostream* err = nullptr;  // required: the console's error output
  const Clock* clock = &SystemClock();
  std::shared_ptr<Backups> backups = {};  // absent: the backup subsystem's
  LaunchPages::Opener opener = {};        // absent: xdg-open
  RestoreTiming timing = {};
};

// The state of the last restore started inside the program.
struct RestoreState {
  std::string token;
  std::string backup;
  std::string by;
  bool done = false;
  std::string before;
  std::string failure;
  absl::Time until;
};

class DesktopApp {
 public:
  // Starts serving the data folder (see the header comment); throws what stopped the start,
  // with nothing left open.
  static std::unique_ptr<DesktopApp> Start(DesktopOptions options);
  ~DesktopApp();  // shuts down when that has not happened
  DesktopApp(const DesktopApp&) = delete;
  DesktopApp& operator=(const DesktopApp&) = delete;

  // The current application object, shared with whatever else holds it; null while a restore
  // has it closed.
  std::shared_ptr<app::App> CurrentApp() const;

  // Serves one request on the current handler.
  void Serve(api::Call& call);
  // A one-time sign-in link path for the first administrator. Throws NotFound "no
  // administrator to sign in as", or Unavailable while no application object is open.
  std::string Link();
  // Opens the browser signed in, or prints the link (see OpenOrPrint).
  void Open();
  // Puts the loopback address and a fresh sign-in path on the clipboard.
  void CopySignInLink();
  void Stop(std::string_view reason);
  // Returns once Stop has been called.
  void Wait();
  std::stop_token stopped() const { return stopped_.get_token(); }
  // Stops and shuts down once; later calls do nothing.
  void Shutdown();
  void PrintWelcome(bool console_hints);

  // Starts restoring `backup` in its own task for `by`; gives the resume token. Throws
  // FailedPrecondition "a restore is already running".
  std::string RestoreInApp(const backup::Info& backup, std::string_view by);
  // A copy of the last restore's state, if any.
  std::optional<RestoreState> LastRestore() const;

  int port() const { return port_; }
  const std::string& version() const { return options_.version; }
  const std::string& base() const { return base_; }
  const std::filesystem::path& data_dir() const { return options_.data_dir; }
  const Instance& instance() const { return inst_; }
  const logging::Log& log() const { return log_; }

 private:
  struct Opened;
  struct Serving;

  explicit DesktopApp(DesktopOptions options);
  void Begin();
  std::shared_ptr<Opened> OpenData();
  // Binds the HTTP server on 127.0.0.1 at `port` (another free one when it was taken
  // meanwhile) and sets port_; it serves once started.
  void Bind(int port);
  // Ends every session, builds the API over `opened`, swaps it in and starts its work.
  void Install(std::shared_ptr<Opened> opened);
  // Makes `opened` the current object, `serving` the handler, and starts its work.
  void StartRun(std::shared_ptr<Opened> opened, std::shared_ptr<const Serving> serving);
  // Cancels the background work and waits for it to end.
  void EndBackground();
  std::shared_ptr<const Serving> ApiFor(const std::shared_ptr<Opened>& opened);
  std::shared_ptr<const Serving> Restoring();
  void AddRoutes(api::Router& router, api::Server& server);
  void Print(std::string_view text, bool to_err = false);

  // The restore's steps (restore.cc).
  void RunRestore(RestoreState state, backup::Info backup);
  // What putting a backup in place left: the object to serve (none when nothing opens or the
  // old one serves on), the failure text, the aside folder and the put-back's own error.
  struct Swapped {
    std::shared_ptr<Opened> next;
    std::string failure;
    std::string aside;
    std::string put_back_error;
  };
  // Waits for the old object's holders and files, then restores `backup`, putting `safety`
  // back when the result does not open.
  Swapped PutInPlace(std::shared_ptr<const Serving> previous, const backup::Info& backup,
                     const backup::Info& safety);
  std::shared_ptr<Opened> PutBack(const backup::Info& safety, std::string& error);
  // Opens the data again; null with `error` set when it fails.
  std::shared_ptr<Opened> OpenAgain(std::string& error);
  // Serves the API that was there before the restore began, on the same object.
  void Resume(const std::shared_ptr<const Serving>& serving);
  // Takes the data folder's lock again unless it is held; a failure is only logged.
  void Relock();
  void WaitForRequests();
  void Audit(app::App& app, const RestoreState& state, std::string_view action,
             const nlohmann::ordered_json& detail);
  // Checks `done` every poll while `checks` last, counting them down; gives its last answer.
  bool WaitUntil(const std::function<bool()>& done, int& checks);
  void FinishRestore(const RestoreState& state, std::string before, std::string failure);
  void ServeRestoring(api::Call& call);
  void ServeResume(api::Call& call);

  const DesktopOptions options_;
  std::shared_ptr<Backups> backups_;
  int port_ = 0;
  std::string base_;
  bool port_busy_ = false;  // 8930 was wanted by default and taken
  bool serving_ = false;    // the start went through
  std::unique_ptr<settings::Settings> settings_;
  logging::Log log_;
  app::Options app_options_;
  Instance inst_;
  LaunchPages pages_;
  std::unique_ptr<Alive> alive_;

  std::stop_source stopped_;
  std::once_flag stop_once_;
  std::once_flag down_once_;
  std::string reason_;  // written once, by the first Stop

  mutable std::mutex mu_;
  std::shared_ptr<Opened> a_;                   // guarded by mu_
  std::stop_source cancel_run_;                 // guarded by mu_
  std::jthread run_;                            // guarded by mu_
  std::optional<RestoreState> restore_;         // guarded by mu_
  std::optional<backup::DataFolderLock> lock_;  // guarded by mu_
  std::jthread restore_task_;                   // guarded by mu_

  std::atomic<std::shared_ptr<const Serving>> handler_;
  std::atomic<int64_t> inflight_{0};
  std::unique_ptr<api::HttpServer> http_;

  std::mutex print_mu_;
  std::jthread sweeper_;
  std::jthread watch_;
};

}  // namespace ks::desktop
