// File: manager/signed_in_manager.h (tests)
//
// A Manager over a temporary install: a settings file of the test's own lines (the data folder,
// a free application port and a free Manager port are added), the fake application supervised,
// and a console client signed in with the first account whose password was changed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/files.h"
#include "base/text.h"
#include "manager/console.h"
#include "manager/console_client.h"
#include "manager/fake_app.h"
#include "manager/run_support.h"
#include "manager/store.h"
#include "support/temp_dir.h"

namespace ks::manager::testing {

class SignedInManager {
 public:
  // `lines` are more KEY=value lines (and comments) of the settings file.
  explicit SignedInManager(const std::string& lines = "", Options options = {}) {
    file_ = (dir_.path() / "kestrane.env").string();
    if (options.program.empty()) options.program = FakeAppPath();
    if (options.version.empty()) options.version = "3.0.0-test";
    options.tuning.ready_poll = absl::Milliseconds(20);
    options.tuning.stop_timeout = absl::Seconds(3);
    options.open_store = OpenAccountStore;
    options.handler = ConsoleHandler;
    // A free port may be taken by another test between being found and being bound: such a
    // run ends before it listens, and is tried again on other ports.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts && url_.empty(); ++attempt) {
      app_port_ = FreePort();
      WriteFileAtomic(file_, "# the data folder\nKS_DATA_DIR=" + (dir_.path() / "data").string() +
                                 "\nKS_LISTEN=127.0.0.1:" + std::to_string(app_port_) +
                                 "\nKS_MANAGER_LISTEN=127.0.0.1:" + std::to_string(FreePort()) +
                                 "\n" + lines);
      Options attempt_options = options;
      attempt_options.settings = settings::Load(file_, {});
      attempt_options.config_file = file_;
      run_.reset();
      run_ = std::make_unique<RunningManager>(std::move(attempt_options));
      url_ = run_->Url();
    }
    if (url_.empty()) return;
    ConsoleClient c(url_);
    const std::string first(TrimSpace(ReadFile(PasswordFile(run_->manager().cfg()))));
    c.Post("/manager/api/login", {{"username", "manager"}, {"password", first}});
    c.Post("/manager/api/password", {{"current", first}, {"new", "Tall-Harbour-Lamp-42"}});
    cookie_ = c.cookie;
  }

  bool Listening() const { return !url_.empty() && !cookie_.empty(); }
  // A new signed-in client; each may be used from its own thread.
  ConsoleClient Client() const {
    ConsoleClient c(url_);
    c.cookie = cookie_;
    return c;
  }
  const std::string& url() const { return url_; }
  Manager& manager() { return run_->manager(); }
  Store& store() { return *dynamic_cast<Store*>(run_->manager().accounts()); }
  RunningManager& run() { return *run_; }
  const std::string& file() const { return file_; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  int app_port() const { return app_port_; }

 private:
  ks::testing::TempDir dir_;
  int app_port_ = 0;
  std::string file_;
  std::unique_ptr<RunningManager> run_;
  std::string url_;
  std::string cookie_;
};

}  // namespace ks::manager::testing
