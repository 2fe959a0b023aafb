// File: manager/console_internal.h
//
// What the console's route files share: the `Console` over the record and the store, the
// operations every route uses to read a request, answer, fail and write audit rows, and the
// routes themselves (sign-in in console_signin.cc, the application in console_app.cc, logs and
// audit in console_logs.cc, the host page and syslog test in host*.cc, health in health.cc,
// diagnostics in report.cc, the network page in network.cc).
//
// Thread safety: one Console serves every request at once; it adds no lock of its own (the
// store serialises through its database, the throttle holds its own lock).
#pragma once

#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "api/call.h"
#include "auth/signin_state.h"
#include "manager/manager.h"
#include "manager/store.h"

namespace ks::manager {

inline constexpr std::string_view kCookie = "ks3_manager";
inline constexpr size_t kMaxBodyBytes = 64 << 10;

class Console {
 public:
  Console(Manager& m, Store& store, const Clock& clock = SystemClock())
      : m_(m), store_(store), throttle_(clock) {}

  Manager& manager() const { return m_; }
  Store& store() const { return store_; }

  // Every failure reaches the browser as the coded error body; an uncoded one as KS3-5001,
  // its text in the log with the request id.
  void WriteError(api::Call& call, const std::exception& error) const;
  // Writes an audit row as `actor`; a failure is logged and the request goes on.
  void Record(api::Call& call, std::string_view actor, std::string_view action,
              std::string_view target = {}, const nlohmann::json& detail = nullptr) const;

  // The sign-in routes.
  void Login(api::Call& call);
  void Logout(api::Call& call, const Account& who) const;
  void ChangePassword(api::Call& call, const Account& who) const;
  void Me(api::Call& call, const Account& who) const;

  // The application routes.
  void Overview(api::Call& call) const;
  enum class Action { kStart, kStop, kRestart };
  void Control(api::Call& call, const Account& who, Action action) const;
  void ResetAdmin(api::Call& call, const Account& who) const;

  // The log and audit routes.
  void Logs(api::Call& call) const;
  void LogsDownload(api::Call& call, const Account& who) const;
  void AuditPage(api::Call& call) const;
  void AuditDownload(api::Call& call, const Account& who) const;

  // The host, health, diagnostics and network routes.
  void Host(api::Call& call) const;
  void SyslogTest(api::Call& call, const Account& who) const;
  void Health(api::Call& call) const;
  void Diagnostics(api::Call& call, const Account& who) const;
  void Network(api::Call& call) const;
  void NetworkCheck(api::Call& call, const Account& who) const;

  // The sign-in cookie holding `token`; empty and already expired when `token` is empty.
  void SetCookie(api::Call& call, std::string_view token) const;

 private:
  Manager& m_;
  Store& store_;
  auth::Throttle throttle_;
};

// `inner` behind the console's middleware: request id, security headers, the state-change
// header under the API, a crash answered KS3-5001 and logged as "panic", and the "http" line of
// every request under the API other than GET.
api::Handler ConsoleMiddleware(std::shared_ptr<Console> console, api::Handler inner);

// Answers a request no route takes: KS3-5004 under the API paths, 405 for a method other
// than GET and HEAD, the console page (branded) for any path whose last segment has no
// extension, a file of the page's tree under "assets/", and 404 for anything else.
void ServePage(const Console& c, api::Call& call);

// The body as one JSON object of `known` members, read from at most its first 64 KiB; throws
// KS3-5002 with the decoder's reason.
nlohmann::json DecodeBody(const api::Call& call, std::initializer_list<std::string_view> known);

// The client's address: the connection's remote host. No forwarding header is believed.
std::string ClientIP(const api::Call& call);

// A query number from 1 to 1000 as given; anything else is 200.
int64_t PageLimit(const api::Call& call);

// One cell of the audit CSV: a leading "=", "+", "-", "@", tab or carriage return gets "'" in
// front (numbers too), then the cell is quoted where CSV needs it.
std::string AuditCsvCell(std::string_view cell);
// One record of the audit CSV, line feed included.
std::string AuditCsvRow(const AuditEntry& e);

}  // namespace ks::manager
