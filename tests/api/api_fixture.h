// An API server over a fresh store, driven without sockets: each Send builds one request,
// runs it through the whole handler (middleware, router, guards) and returns the reply. The
// log is captured so tests can check what reached it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "api/server.h"
#include "auth/signin_state.h"
#include "settings/settings.h"
#include "store/store_fixture.h"

namespace ks::api::testing {

// Log records as "message key=value ..." lines.
class CaptureLog : public slog::Handler {
 public:
  struct Lines {
    std::mutex mu;
    std::vector<std::string> lines;  // guarded by mu
  };
  explicit CaptureLog(std::shared_ptr<Lines> lines, std::vector<slog::Attr> attrs = {})
      : lines_(std::move(lines)), attrs_(std::move(attrs)) {}
  bool Enabled(slog::Level) const override { return true; }
  std::error_code Handle(const slog::Record& record) const override;
  slog::HandlerPtr WithAttrs(std::vector<slog::Attr> attrs) const override;
  slog::HandlerPtr WithGroup(std::string_view) const override {
    return std::make_shared<CaptureLog>(lines_, attrs_);
  }

 private:
  std::shared_ptr<Lines> lines_;
  std::vector<slog::Attr> attrs_;
};

struct Reply {
  int status = 0;
  std::string body;
  HttpResponse response;
  // A streamed reply was cut after its head: its producer failed.
  bool aborted = false;

  nlohmann::json Json() const { return nlohmann::json::parse(body); }
  // The error code of an error body, or "".
  std::string Code() const;
  std::string Header(std::string_view name) const { return std::string(response[name]); }
  // The session token set by the reply, or "".
  std::string SessionCookie() const;
};

struct SendOptions {
  std::vector<std::pair<std::string, std::string>> headers = {};
  std::string cookie = {};         // the session token to present
  std::string peer = "127.0.0.1";  // the connection's remote address
  std::string host = "127.0.0.1:8930";
  bool body_too_large = false;
  std::stop_token stop = {};  // ends the request's context (the server stopping)
  // Sees each chunk of a streamed reply as it is sent (to act while the reply streams).
  std::function<void(std::string_view chunk)> on_chunk = {};
};

class ApiTest : public store::testing::StoreTest {
 protected:
  struct Build {
    bool desktop = false;
    std::string manager_token = {};
    std::string trusted_proxies = {};
    FileTree web = {};
    FileTree help = {};
    backup::Manager* backups = nullptr;
    std::function<std::string(const backup::Info&, std::string_view user)> restore_in_app = {};
  };
  ApiTest();
  ~ApiTest() override;

  // (Re)builds the server; the default is the server edition without a Manager.
  void Rebuild(Build build);
  Reply Send(std::string_view method, std::string_view target, std::string body = {},
             SendOptions options = {});
  // A POST with the state-change header.
  Reply Post(std::string_view target, const nlohmann::json& body, SendOptions options = {});

  // A user with the password "password-1" who has accepted the current terms.
  store::User AddReadyUser(std::string name, std::string role = "user");
  void AcceptTerms(const store::User& user);
  // Signs in and returns the session token.
  std::string SignIn(std::string_view name, std::string_view password = "password-1",
                     std::string peer = "127.0.0.1");

  std::vector<std::string> LogLines();
  bool Logged(std::string_view fragment);

  std::shared_ptr<CaptureLog::Lines> log_lines_ = std::make_shared<CaptureLog::Lines>();
  settings::Settings settings_;
  auth::SignInCodes codes_{absl::Minutes(2), clock_};
  auth::TabKeys tabs_;
  auth::Throttle throttle_{clock_};
  auth::MfaSteps steps_{clock_};
  std::unique_ptr<Server> server_;
  Handler handler_;
};

}  // namespace ks::api::testing
