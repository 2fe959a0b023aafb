// File: manager/console_start.h (tests)
//
// What console tests share to start the Manager: its options over a fresh data folder,
// supervising the fake application, and a browser signed in with the first one-time password
// that it then changed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/files.h"
#include "base/text.h"
#include "manager/console.h"
#include "manager/console_client.h"
#include "manager/fake_app.h"
#include "manager/run_support.h"

namespace ks::manager::testing {

// The Manager's options for a settings file in `dir` naming its data folder there, a free
// loopback port for the application and any port for the console; `extra` lines are added.
inline Options ConsoleOptions(const std::filesystem::path& dir, const std::string& extra = "") {
  const std::string file = (dir / "kestrane.env").string();
  WriteFileAtomic(file, "KS_DATA_DIR=" + (dir / "data").string() +
                            "\nKS_LISTEN=127.0.0.1:" + std::to_string(FreePort()) +
                            "\nKS_MANAGER_LISTEN=127.0.0.1:0\n" + extra);
  Options o;
  o.settings = settings::Load(file, {});
  o.config_file = file;
  o.program = FakeAppPath();
  o.version = "3.0.0-test";
  o.tuning.ready_poll = absl::Milliseconds(20);
  o.tuning.stop_timeout = absl::Seconds(3);
  o.open_store = OpenAccountStore;
  o.handler = ConsoleHandler;
  return o;
}

// A browser at `url` signed in as the first account with its one-time password, which it
// then changed to `new_password`.
inline ConsoleClient SignedInClient(const std::string& url, Manager& m,
                                    std::string_view new_password) {
  ConsoleClient c(url);
  const std::string first(TrimSpace(ReadFile(PasswordFile(m.cfg()))));
  EXPECT_EQ(c.Post("/manager/api/login", {{"username", "manager"}, {"password", first}}).status,
            200);
  EXPECT_EQ(c.Post("/manager/api/password", {{"current", first}, {"new", new_password}}).status,
            200);
  return c;
}

}  // namespace ks::manager::testing
