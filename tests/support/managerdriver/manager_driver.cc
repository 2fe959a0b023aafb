// The Manager as the browser tests drive it: `manager::Run` over the settings file given as the
// only argument, serving the console page built into the program and supervising the fake
// application (tests/support/fakeapp, whose FAKEAPP_MODE it passes on). Restarts after a
// failure come within milliseconds, so that a crash loop is reached at once. Prints
// "manager listening on URL" once it listens; SIGINT or SIGTERM ends it.
#include <signal.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <stop_token>
#include <thread>

#include "api/server.h"
#include "manager/console.h"
#include "manager/manager.h"
#include "settings/settings.h"

namespace {

// Ends `stop` on the first SIGINT or SIGTERM. REQUIRES: both are blocked in every thread.
std::jthread StopOnSignal(std::shared_ptr<std::stop_source> stop) {
  return std::jthread([stop] {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    int received = 0;
    sigwait(&signals, &received);
    stop->request_stop();
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ks_manager_driver SETTINGS_FILE\n";
    return 2;
  }
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  namespace manager = ks::manager;
  manager::Options o;
  o.config_file = argv[1];
  o.settings = ks::settings::Load(o.config_file, {});
  o.program = KS_FAKEAPP_BINARY;
  o.version = "3.0.0-test";
  o.out = &std::cout;
  o.ready = [](const std::string& url) {
    std::cout << "manager listening on " << url << std::endl;
  };
  o.tuning.backoff = {absl::Milliseconds(20)};
  o.tuning.ready_poll = absl::Milliseconds(50);
  o.tuning.stop_timeout = absl::Seconds(5);
  o.open_store = manager::OpenAccountStore;
  o.handler = manager::ConsoleHandler;
  o.web = ks::api::EmbeddedTree("manager/");

  auto stop = std::make_shared<std::stop_source>();
  std::jthread watcher = StopOnSignal(stop);
  try {
    manager::Run(ks::Context(stop->get_token()), std::move(o));
  } catch (const std::exception& e) {  // the test prints the driver's output
    std::cerr << "the Manager ended: " << e.what() << "\n";
    ::kill(::getpid(), SIGTERM);  // lets the watcher end
    return 1;
  }
  ::kill(::getpid(), SIGTERM);
  return 0;
}
