// A stand-in for the application under the Manager: it listens on KS_LISTEN from the
// environment or else from the settings file after "-config" (none: any port on loopback),
// answers GET /api/health and, with the token from KS_MANAGER_TOKEN, GET /api/internal/*,
// prints the application's "listening" log line, and ends on a "stop" line or the end of its
// standard input. FAKEAPP_MODE makes it misbehave:
//   crash        prints "fatal: crashing as asked" and exits with status 3 at once
//   hang         answers /api/health, but its internal routes never answer
//   ignore-stop  ignores "stop" and the end of its input (only a kill ends it)
//   noisy        prints 50 numbered lines, some holding "Password", and a 700-byte line of "é"
// The internal network routes answer a small map (its "ntp" flow naming "ntp.app.example") and
// one failed check; the other internal routes answer {"version": "fake", "token_seen": true}.
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "api/listener.h"
#include "api/reply.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

void Noise() {
  for (int line = 1; line <= 50; ++line) {
    if (line % 10 == 0) {
      std::cout << "line " << line << ": the PassWord is hunter2\n";
    } else {
      std::cout << "line " << line << "\n";
    }
  }
  std::string long_line;
  for (int i = 0; i < 350; ++i) long_line += "é";
  std::cout << long_line << "\n";
}

// KS_LISTEN from the environment, else from the KEY=value lines of the settings file.
std::string ListenAddress(int argc, char** argv) {
  if (!Env("KS_LISTEN").empty()) return Env("KS_LISTEN");
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) != "-config") continue;
    std::ifstream file(argv[i + 1]);
    for (std::string line; std::getline(file, line);) {
      if (line.starts_with("KS_LISTEN=")) return line.substr(10);
    }
  }
  return "127.0.0.1:0";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = Env("FAKEAPP_MODE");
  const std::string token = Env("KS_MANAGER_TOKEN");
  if (mode == "crash") {
    std::cout << "fatal: crashing as asked" << std::endl;
    return 3;
  }
  std::mutex hang_mu;
  std::condition_variable_any hang_cv;
  ks::api::HttpServer http(ListenAddress(argc, argv), [&](ks::api::Call& call) {
    if (call.path() == "/api/health") {
      return ks::api::WriteJson(call, 200, {{"ok", true}});
    }
    if (call.path().starts_with("/api/internal/") && !token.empty() &&
        call.Header("X-KS-Manager-Token") == token) {
      if (mode == "hang") {
        std::unique_lock lock(hang_mu);
        hang_cv.wait(lock, call.context.stop_token(), [] { return false; });
        return;
      }
      const nlohmann::ordered_json map = {
          {"edition", "server"},
          {"flows",
           {{{"id", "dns"}, {"direction", "outbound"}, {"port", 53}, {"proto", "tcp+udp"}},
            {{"id", "ntp"}, {"direction", "outbound"}, {"host", "ntp.app.example"}}}}};
      if (call.path() == "/api/internal/network") return ks::api::WriteJson(call, 200, map);
      if (call.path() == "/api/internal/network/check") {
        return ks::api::WriteJson(
            call, 200,
            {{"map", map},
             {"results", {{{"id", "syslog"}, {"ok", false}, {"detail", "refused"}}}}});
      }
      return ks::api::WriteJson(call, 200, {{"version", "fake"}, {"token_seen", true}});
    }
    ks::api::WriteJson(call, 404,
                       {{"error", {{"code", "KS3-5004"}, {"message", "no such page or item"}}}});
  });
  http.Start();
  if (mode == "noisy") Noise();
  std::cout << R"({"level":"INFO","msg":"listening","addr":")" << http.LocalAddress() << "\"}"
            << std::endl;
  std::string line;
  for (;;) {
    if (!std::getline(std::cin, line)) {
      if (mode != "ignore-stop") break;
      ::pause();
    }
    if (absl::StripAsciiWhitespace(line) == "stop" && mode != "ignore-stop") break;
  }
  std::cout << "fake app stopping" << std::endl;
  http.Shutdown(absl::Seconds(2));
  return 0;
}
