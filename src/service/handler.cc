// The service's main process under systemd: readiness, stopping, and who started it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stop_token>
#include <string_view>
#include <thread>

#include "brand/brand.h"
#include "service/service.h"

namespace ks::service {
namespace {

// Written by the signal handler; read by RunService's wait.
int stop_pipe[2] = {-1, -1};

// Runs inside a signal handler, where only async-signal-safe calls such as write are allowed. It
// restores errno because the interrupted code may be about to read it.
void OnStopSignal(int) {
  const char byte = 1;
  const int saved = errno;
  [[maybe_unused]] ssize_t n = ::write(stop_pipe[1], &byte, 1);
  errno = saved;
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool IsService() { return Set("NOTIFY_SOCKET") && Set("INVOCATION_ID"); }

bool IsAdmin() { return ::geteuid() == 0; }

std::string Manager() {
  if (IsService()) return "systemd";
  const char* named = std::getenv("KS_SERVICE");
  const std::string_view value = named == nullptr ? "" : named;
  return value == "launchd" || value == "systemd" ? std::string(value) : std::string();
}

int RunService(const std::function<void(const Context&)>& serve) {
  // Made once and kept for later calls. Non-blocking, so the handler cannot hang on a full pipe
  // and the drain below ends on an empty one.
  if (stop_pipe[0] < 0 && ::pipe2(stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw IoError(std::string("pipe: ") + std::strerror(errno));
  }
  int done[2] = {-1, -1};
  if (::pipe2(done, O_CLOEXEC) != 0) throw IoError(std::string("pipe: ") + std::strerror(errno));
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction old_term {};
  struct sigaction old_int {};
  ::sigaction(SIGTERM, &action, &old_term);
  ::sigaction(SIGINT, &action, &old_int);

  std::stop_source stop;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      serve(Context(stop.get_token()));
    } catch (...) {  // thread entry: the outcome is judged below
      // Written by the worker and read only after the join, so it needs no lock.
      failure = std::current_exception();
    }
    // Wakes the poll below when serve ends without a signal.
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(done[1], &byte, 1);
  });
  sd_notify(0, "READY=1");

  pollfd watched[2] = {{stop_pipe[0], POLLIN, 0}, {done[0], POLLIN, 0}};
  // A signal can interrupt the poll itself; the retry then finds the handler's byte in the pipe.
  while (::poll(watched, 2, -1) < 0 && errno == EINTR) {
  }
  const bool stop_asked = (watched[0].revents & POLLIN) != 0;
  if (stop_asked) sd_notify(0, "STOPPING=1");
  // Has to come before the join, which would otherwise wait for serve to end by itself.
  stop.request_stop();
  worker.join();
  ::close(done[0]);
  ::close(done[1]);
  ::sigaction(SIGTERM, &old_term, nullptr);
  ::sigaction(SIGINT, &old_int, nullptr);
  char drained = 0;
  // Leftover bytes from repeated signals would make a later RunService stop at once.
  while (::read(stop_pipe[0], &drained, 1) > 0) {
  }
  // A requested stop counts as success even if serve threw; serve returning unasked gives 1.
  if (stop_asked) return 0;
  if (failure == nullptr) return 1;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {  // the one place the service's end is judged
    // A requested restart is a normal end, so it exits with 0 and logs nothing.
    if (Is<RestartRequested>(e)) return 0;
    std::fprintf(stderr, "<3>%s stopped: %s\n", brand::Current().service.display_name.c_str(),
                 e.what());
    return 1;
  }
}

}  // namespace ks::service
