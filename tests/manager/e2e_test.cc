// The Manager supervising the real `serve` on a temporary data folder, and `serve`'s side of
// the link: the tokens its internal routes take and the lines on its standard input that end it.
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <thread>

#include "base/files.h"
#include "llm/http_client.h"
#include "manager/manager.h"
#include "manager/process.h"
#include "manager/run_support.h"
#include "support/eventually.h"
#include "support/own_address.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

// Runs the real serve binary in two ways: under a full Manager, to check tokens, restart and
// shutdown order, and as a bare child process, to check which input ends it. ServeOptions prepares
// the Manager's settings, while ManagedServe plays the Manager's part with a fixed token and two
// threads that drain output and await the exit. Both use StatusOf to probe serve over HTTP, and
// wait for it to be up before they test anything.
extern char** environ;

namespace ks::manager {
namespace {

using ks::testing::Eventually;
using testing::FreePort;
using testing::RunningManager;

// Bounds the waits for serve to end as well as those for it to start.
constexpr absl::Duration kServeStart = absl::Minutes(2);

// An empty token sends no token header at all. The call gives up after 10 seconds and takes a body
// of at most 1 << 20 bytes, 1 MiB.
int StatusOf(const std::string& url, const std::string& token) {
  llm::HttpRequestSpec request{.method = "GET", .url = url};
  if (!token.empty()) request.headers.emplace_back("X-KS-Manager-Token", token);
  return llm::DefaultHttpClient()
      .Send(Context().WithTimeout(absl::Seconds(10)), request, 1 << 20)
      .status;
}

// The caller chooses the listen address, so it can reach serve directly. Unlike the console tests'
// options, these leave the tuning at its defaults.
Options ServeOptions(const ks::testing::TempDir& dir, const std::string& listen) {
  const std::string file = (dir / "kestrane.env").string();
  WriteFileAtomic(file, "KS_DATA_DIR=" + (dir / "data").string() + "\nKS_LISTEN=" + listen +
                            "\nKS_MANAGER_LISTEN=127.0.0.1:0\n");
  Options o;
  o.settings = settings::Load(file, {});
  o.config_file = file;
  o.program = KS_BINARY;
  o.version = "test";
  return o;
}

TEST(ManagerWithServe, EachStartHasItsOwnTokenAndTheAppStopsFirst) {
  // A token the Manager itself inherited never reaches the application.
  ks::testing::ScopedEnv inherited("KS_MANAGER_TOKEN", "inherited-token");
  ks::testing::ScopedEnv managed("KS_MANAGED", "1");
  ks::testing::TempDir dir;
  const std::string listen = "127.0.0.1:" + std::to_string(FreePort());
  RunningManager run(ServeOptions(dir, listen));
  ASSERT_FALSE(run.Url().empty()) << run.console();
  ASSERT_TRUE(run.AppRunning()) << run.console();
  Manager& m = run.manager();
  const std::string status_url = "http://" + listen + "/api/internal/status";
  const std::string first = m.CurrentToken();
  EXPECT_EQ(StatusOf(status_url, first), 200);
  // A wrong token gets a 404, the answer for a path that does not exist.
  EXPECT_EQ(StatusOf(status_url, "inherited-token"), 404);
  auto status = m.ToApp({}, {.path = "/api/internal/status"});
  EXPECT_TRUE(status->contains("version"));

  const pid_t first_pid = m.supervisor().Status().pid;
  m.supervisor().Restart();
  ASSERT_TRUE(Eventually(
      [&] {
        // The state alone is not enough: right after Restart the old process may still be reported
        // as running. Only a new pid proves that the second start happened.
        Status st = m.supervisor().Status();
        return st.state == kRunning && st.pid != first_pid;
      },
      kServeStart))
      << run.console();
  EXPECT_NE(m.CurrentToken(), first);
  EXPECT_EQ(StatusOf(status_url, first), 404);
  EXPECT_EQ(StatusOf(status_url, m.CurrentToken()), 200);

  run.Stop();
  EXPECT_EQ(run.error(), nullptr);
  const std::string log = ReadFile(dir / "data" / "manager" / "kestrane.jsonl");
  // The restart above stopped the app once already, so its messages stand earlier in the log.
  // Searching from the end finds those of the final shutdown.
  size_t asked = log.rfind("asking the app to stop");
  size_t stopped = log.rfind("\"app stopped\"");
  size_t manager_stopped = log.rfind("\"manager stopped\"");
  ASSERT_NE(asked, std::string::npos);
  // If "app stopped" were absent, stopped would be npos and this check would pass, but the next
  // would fail, since nothing is greater than npos.
  EXPECT_LT(asked, stopped);
  EXPECT_LT(stopped, manager_stopped);
  EXPECT_TRUE(absl::StrContains(run.console(), "shutting down")) << run.console();
}

TEST(ManagerWithServe, InternalCallsReachAnAppOnThisMachinesNetworkAddress) {
  const std::string own = ks::testing::OwnNetworkAddress();
  ASSERT_FALSE(own.empty()) << "this machine has no network address to test with";
  ks::testing::TempDir dir;
  RunningManager run(ServeOptions(dir, own + ":" + std::to_string(FreePort())));
  ASSERT_FALSE(run.Url().empty()) << run.console();
  ASSERT_TRUE(run.AppRunning()) << run.console();
  auto status = run.manager().ToApp({}, {.path = "/api/internal/status"});
  EXPECT_TRUE(status->contains("version"));
}

// `serve` as the Manager's child, on its own data folder, with its output kept.
struct ManagedServe {
  explicit ManagedServe(const ks::testing::TempDir& dir)
      : listen("127.0.0.1:" + std::to_string(FreePort())) {
    Prepared p{KS_BINARY, {"serve"}, {}};
    // Starts from this process's whole environment and then appends the settings that make serve
    // act as a managed child.
    for (char** entry = environ; *entry != nullptr; ++entry) p.env.emplace_back(*entry);
    p.env.push_back("KS_DATA_DIR=" + (dir / "data").string());
    p.env.push_back("KS_LISTEN=" + listen);
    p.env.push_back("KS_MANAGED=1");
    p.env.push_back("KS_MANAGER_TOKEN=t");
    // Has to come before the two threads, which use child as soon as they run.
    child = ChildProcess::Start(p);
    // The lines are thrown away, but they must be read: a full pipe would block serve in the
    // middle of a write.
    reader = std::jthread([this] { ReadLines(child->output(), 1 << 20, [](std::string_view) {}); });
    waiter = std::jthread([this] {
      // Waits without the lock, so that Ended can answer while serve is still running; the lock
      // covers only the store.
      ExitStatus status = child->WaitExit();
      std::lock_guard lock(mu);
      exit = status;
    });
  }
  // Kill comes first because waiter returns only once the process has exited. Joining a serve that
  // is still running, as after a failed assertion, would hang the test.
  ~ManagedServe() {
    child->Kill();
    waiter.join();
    reader.join();
  }
  bool Answers() { return StatusOf("http://" + listen + "/api/health", "") == 200; }
  bool Ended() {
    std::lock_guard lock(mu);
    return exit.has_value();
  }
  std::string listen;
  std::unique_ptr<ChildProcess> child;
  std::mutex mu;
  std::optional<ExitStatus> exit;  // guarded by mu
  std::jthread reader;
  std::jthread waiter;
};

TEST(ServeUnderTheManager, WhatOnItsInputEndsIt) {
  struct Case {
    const char* name;
    std::string input;
    bool ends;
  };
  // 70 << 10 is 71,680 bytes. With or without a line end, that much input ends serve, while a
  // short line that is not exactly the lower-case word is ignored.
  const Case cases[] = {
      {"stop with blanks around it", "  stop \t\n", true},
      {"a 70 KiB line", std::string(70 << 10, 'x') + "\n", true},
      {"70 KiB without a line end", std::string(70 << 10, 'x'), true},
      {"the word in capitals", "STOP\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ks::testing::TempDir dir;
    ManagedServe serve(dir);
    // Also stops waiting if serve exits early, so a failed start shows at once in the next check
    // and not after two minutes.
    ASSERT_TRUE(Eventually([&] { return serve.Answers() || serve.Ended(); }, kServeStart));
    ASSERT_FALSE(serve.Ended());
    serve.child->WriteInput(c.input);
    if (c.ends) {
      ASSERT_TRUE(Eventually([&] { return serve.Ended(); }, kServeStart));
      // The waiter thread writes exit under this lock, so it is read under it too.
      std::lock_guard lock(serve.mu);
      // Code 0 is expected for the oversized input too: it leads to an orderly exit, not a crash.
      EXPECT_EQ(serve.exit->code, 0) << serve.exit->message;
      continue;
    }
    // Still serving after a few answers; the end of its input then ends it.
    for (int probe = 0; probe < 5; ++probe) {
      // Five probes 100 ms apart give serve about half a second in which a wrongly accepted word
      // would show.
      EXPECT_TRUE(serve.Answers());
      absl::SleepFor(absl::Milliseconds(100));
    }
    EXPECT_FALSE(serve.Ended());
    serve.child->CloseInput();
    ASSERT_TRUE(Eventually([&] { return serve.Ended(); }, kServeStart));
  }
}

}  // namespace
}  // namespace ks::manager
