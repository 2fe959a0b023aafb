#include "manager/fake_app.h"

#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>

#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "llm/http_client.h"

extern char** environ;

namespace ks::manager::testing {

std::string FakeAppPath() { return KS_FAKEAPP_BINARY; }

Supervisor::Options FakeApp::Options(const slog::Logger& log, absl::Duration stop_timeout) {
  Supervisor::Options o;
  o.command = [this] { return Command(); };
  o.ready = [this](const Context& ctx) { Ready(ctx); };
  o.alive = [this](const Context& ctx) { Alive(ctx); };
  o.output = [this](std::string_view line) { Output(line); };
  o.log = log;
  o.tuning.backoff = {absl::Milliseconds(10), absl::Milliseconds(20), absl::Milliseconds(50),
                      absl::Milliseconds(100), absl::Milliseconds(300)};
  o.tuning.ready_poll = absl::Milliseconds(10);
  o.tuning.alive_poll = absl::Milliseconds(50);
  o.tuning.stop_timeout = stop_timeout;
  return o;
}

Prepared FakeApp::Command() {
  std::lock_guard lock(mu_);
  ++starts_;
  address_.clear();
  token_ = absl::StrCat("token-", starts_);
  Prepared prepared{FakeAppPath(), {}, {}};
  for (char** entry = environ; *entry != nullptr; ++entry) prepared.env.emplace_back(*entry);
  prepared.env.push_back("KS_LISTEN=127.0.0.1:0");
  prepared.env.push_back("FAKEAPP_MODE=" + modes_(starts_));
  prepared.env.push_back("KS_MANAGER_TOKEN=" + token_);
  return prepared;
}

void FakeApp::Ready(const Context& ctx) const {
  std::string address;
  {
    std::lock_guard lock(mu_);
    address = address_;
  }
  if (address.empty()) throw Unavailable("not listening yet");
  llm::HttpReply reply = llm::DefaultHttpClient().Send(
      ctx.WithTimeout(absl::Seconds(2)),
      {.method = "GET", .url = "http://" + address + "/api/health"}, 1 << 16);
  if (reply.status != 200) throw Unavailable("not ready");
}

void FakeApp::Alive(const Context& ctx) const {
  std::string address, token;
  {
    std::lock_guard lock(mu_);
    address = address_;
    token = token_;
  }
  llm::HttpReply reply =
      llm::DefaultHttpClient().Send(ctx.WithTimeout(absl::Milliseconds(300)),
                                    {.method = "GET",
                                     .url = "http://" + address + "/api/internal/status",
                                     .headers = {{"X-KS-Manager-Token", token}}},
                                    1 << 16);
  if (reply.status != 200) throw Unavailable("not answering");
}

void FakeApp::Output(std::string_view line) {
  std::lock_guard lock(mu_);
  lines_.emplace_back(line);
  nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
  if (entry.is_object() && entry.value("msg", "") == "listening")
    address_ = entry.value("addr", "");
}

int FakeApp::starts() const {
  std::lock_guard lock(mu_);
  return starts_;
}

std::vector<std::string> FakeApp::lines() const {
  std::lock_guard lock(mu_);
  return lines_;
}

bool FakeApp::Printed(std::string_view text) const {
  std::lock_guard lock(mu_);
  for (const std::string& line : lines_) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace ks::manager::testing
