// The Manager's console: the middleware every request passes, the route table with the
// sign-in gate, the answers outside the API, and the operations the routes share.
#include "manager/console.h"

#include <absl/strings/match.h>

#include <chrono>

#include "api/reply.h"
#include "api/router.h"
#include "base/strings.h"
#include "manager/backups_page.h"
#include "manager/cert_routes.h"
#include "manager/components.h"
#include "manager/console_internal.h"
#include "manager/console_settings.h"
#include "manager/upgrader.h"
#include "manager/upload.h"
#include "store/random.h"

namespace ks::manager {
namespace {

// The trailing slash counts: "/manager/health" and a bare "/manager/api" do not get the API
// treatment in the middleware.
constexpr std::string_view kApi = "/manager/api/";

using Signed = std::function<void(Console&, api::Call&, const Account&)>;

// The sign-in gate: a valid session, and no password change due unless the route is
// reachable while one is.
api::Handler Gate(Console& c, bool pending, Signed route) {
  // Holds the console by reference; the middleware's shared pointer is what keeps it alive while
  // requests are served.
  return [&c, pending, route = std::move(route)](api::Call& call) {
    const std::string token = call.Cookie(kCookie);
    std::optional<Account> who;
    if (!token.empty()) who = c.store().SessionAccount(token);
    // The session is judged before the password state, so a caller without a session gets KS3-1001
    // and learns nothing about a pending password change.
    if (!who) return c.WriteError(call, Fail("KS3-1001"));
    if (who->must_change_password && !pending) return c.WriteError(call, Fail("KS3-1004"));
    // Set only after both checks, so a gated route can rely on `call.token` naming a valid
    // session.
    call.token = token;
    route(c, call, *who);
  };
}

// Builds the table once at start. `open` and `closed` differ only in whether an account that still
// has to change its password may pass. Both capture the local router by reference, so the
// functions that receive `closed` may call it but must not keep it.
api::Router Routes(Console& c) {
  api::Router r;
  auto open = [&](std::string_view method, std::string_view path, Signed route) {
    r.Add(method, path, Gate(c, /*pending=*/true, std::move(route)));
  };
  auto closed = [&](std::string_view method, std::string_view path, Signed route) {
    r.Add(method, path, Gate(c, /*pending=*/false, std::move(route)));
  };
  // Sign-in cannot stand behind the gate, since the caller has no session yet.
  r.Add("POST", "/manager/api/login", [&c](api::Call& call) { c.Login(call); });
  // These three stay reachable while a password change is due; otherwise such an account could
  // neither change its password nor sign out.
  open("POST", "/manager/api/logout", &Console::Logout);
  open("POST", "/manager/api/password", &Console::ChangePassword);
  open("GET", "/manager/api/me", &Console::Me);
  closed("GET", "/manager/api/overview",
         [](Console& c, api::Call& call, const Account&) { c.Overview(call); });
  const std::pair<std::string_view, Console::Action> actions[] = {
      {"/manager/api/app/start", Console::Action::kStart},
      {"/manager/api/app/stop", Console::Action::kStop},
      {"/manager/api/app/restart", Console::Action::kRestart}};
  for (const auto& [path, action] : actions) {
    // `action` is captured by value because the array it comes from is gone once this function
    // returns.
    closed("POST", path, [action](Console& c, api::Call& call, const Account& who) {
      c.Control(call, who, action);
    });
  }
  closed("POST", "/manager/api/app/reset-admin", &Console::ResetAdmin);
  closed("GET", "/manager/api/logs",
         [](Console& c, api::Call& call, const Account&) { c.Logs(call); });
  closed("GET", "/manager/api/logs/download", &Console::LogsDownload);
  closed("GET", "/manager/api/audit",
         [](Console& c, api::Call& call, const Account&) { c.AuditPage(call); });
  closed("GET", "/manager/api/audit/download", &Console::AuditDownload);
  // Needs no session and lies outside the API prefix, so it gets neither the no-store header nor
  // an "http" log line.
  r.Add("GET", "/manager/health", [&c](api::Call& call) { c.Health(call); });
  closed("GET", "/manager/api/host",
         [](Console& c, api::Call& call, const Account&) { c.Host(call); });
  closed("POST", "/manager/api/syslog/test", &Console::SyslogTest);
  closed("GET", "/manager/api/diagnostics", &Console::Diagnostics);
  closed("GET", "/manager/api/network",
         [](Console& c, api::Call& call, const Account&) { c.Network(call); });
  closed("POST", "/manager/api/network/check", &Console::NetworkCheck);
  AddComponentRoutes(r, c, closed);
  AddCertificateRoutes(closed);
  AddBackupRoutes(closed);
  closed("GET", "/manager/api/settings", SettingsGet);
  closed("PUT", "/manager/api/settings", SettingsPut);
  closed("POST", "/manager/api/manager/restart", ManagerRestartRoute());
  closed("GET", "/manager/api/upgrade", UpgradeStatus);
  closed("POST", "/manager/api/upgrade/package", UploadPackage);
  closed("DELETE", "/manager/api/upgrade/package", DeletePackage);
  closed("POST", "/manager/api/upgrade/schedule", Schedule);
  closed("DELETE", "/manager/api/upgrade/schedule", CancelSchedule);
  closed("POST", "/manager/api/upgrade/back", GoBack);
  closed("DELETE", "/manager/api/upgrade/previous", RemovePrevious);
  return r;
}

// The request id, the security headers, the state-change header, the crash answer and the
// "http" line, around whatever answers the request.
struct Middleware {
  // Shares ownership of the console, because `inner` and the routes below it hold bare references
  // to it.
  std::shared_ptr<Console> console;
  api::Handler inner;

  void operator()(api::Call& call) const {
    // A steady clock, so that setting the computer's time does not distort the measured duration.
    const auto start = std::chrono::steady_clock::now();
    const Console& c = *console;
    // Id and client address are set before anything can fail, so error answers and log lines can
    // carry them. Eight random bytes give 16 hex digits.
    call.request_id = store::HexLower(store::RandomBytes(8));
    call.client_ip = ClientIP(call);
    call.response.set("X-Request-Id", call.request_id);
    api::SecurityHeaders(call.response);
    // Sent only over TLS; 31536000 seconds are 365 days in which the browser insists on HTTPS for
    // this host.
    if (c.manager().tls()) call.response.set("Strict-Transport-Security", "max-age=31536000");
    const bool api_path = call.path().starts_with(kApi);
    const bool reads = call.method() == "GET" || call.method() == "HEAD";
    if (api_path) {
      call.response.set("Cache-Control", "no-store");
      // A page of another site cannot add a custom header to a plain form post, and a script there
      // needs a CORS preflight first, so the session cookie alone does not suffice to change
      // state. Sign-in needs the header too.
      if (!reads && call.Header("X-KS-Manager") != "1") {
        return c.WriteError(call, Fail("KS3-5002", "missing X-KS-Manager header"));
      }
    }
    try {
      inner(call);
    } catch (const std::exception& e) {  // a handler's unexpected failure: answered, logged
      Crashed(call, e.what());
    } catch (...) {  // the same, for a throw of no standard kind
      Crashed(call, "unknown exception");
    }
    // Runs after a crash as well, so the line shows the status of the error answer. HEAD is
    // logged, GET is not.
    if (api_path && call.method() != "GET") {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count();
      c.manager().log().Info("http",
                             {slog::String("request_id", call.request_id),
                              slog::String("method", std::string(call.method())),
                              slog::String("path", call.path()), slog::Int("status", call.status()),
                              slog::Int("ms", ms), slog::String("ip", call.client_ip)});
    }
  }

  void Crashed(api::Call& call, std::string_view what) const {
    console->manager().log().Error("panic", {slog::String("request_id", call.request_id),
                                             slog::String("panic", std::string(what))});
    // Drops whatever the handler had already put into the answer. This also wipes the headers set
    // earlier, which is why the security headers and the request id are set again.
    call.response = {};
    api::SecurityHeaders(call.response);
    call.response.set("X-Request-Id", call.request_id);
    // A producer left by the failed handler must not supply the body in place of the error.
    call.body_producer = nullptr;
    api::WriteError(console->manager().log(), call, Internal(std::string(what)));
  }
};

}  // namespace

std::unique_ptr<AccountStore> OpenAccountStore(const std::string& db_path) {
  return Store::Open(db_path);
}

api::Handler ConsoleHandler(Manager& m) {
  // Null both when there is no store and when it is of another kind; in either case each request
  // is answered with the error below, which needs the manager to outlive the handler.
  auto* store = dynamic_cast<Store*>(m.accounts());
  if (store == nullptr) {
    return [&m](api::Call& call) {
      api::WriteError(m.log(), call, Unavailable("the Manager has no account store"));
    };
  }
  auto console = std::make_shared<Console>(m, *store);
  auto router = std::make_shared<const api::Router>(Routes(*console));
  // A route's path with another method is no route: it goes where unknown paths go.
  api::Handler dispatch = [router, &c = *console](api::Call& call) {
    if (router->Serves(call.method(), call.path())) return router->Serve(call);
    ServePage(c, call);
  };
  // Moving the pointer does not move the console: the references held by the routes and by
  // `dispatch` stay valid.
  return ConsoleMiddleware(std::move(console), std::move(dispatch));
}

api::Handler ConsoleMiddleware(std::shared_ptr<Console> console, api::Handler inner) {
  return Middleware{std::move(console), std::move(inner)};
}

void Console::WriteError(api::Call& call, const std::exception& error) const {
  api::WriteError(m_.log(), call, error);
}

void Console::Record(api::Call& call, std::string_view actor, std::string_view action,
                     std::string_view target, const nlohmann::json& detail) const {
  try {
    // An empty actor is stored as "?", so the row still shows that nobody was known.
    store_.Audit(actor.empty() ? "?" : actor, action, target, detail, ClientIP(call));
  } catch (const std::exception& e) {  // the request stands; the trail lacks its row
    m_.log().Error("audit write failed",
                   {slog::String("action", std::string(action)), slog::String("err", e.what())});
  }
}

nlohmann::json DecodeBody(const api::Call& call, std::initializer_list<std::string_view> known) {
  // A body of exactly 65,536 bytes is decoded as it is; of one with 70,000 only the first 65,536
  // are read.
  if (call.request().body().size() <= kMaxBodyBytes) return api::Decode(call, known);
  // Past the limit the body is read as cut off there, as a reader bounded to it would.
  api::HttpRequest head = call.request();
  // Cuts a copy, so the caller's request keeps its full body.
  head.body().resize(kMaxBodyBytes);
  return api::Decode(api::Call(head, call.peer()), known);
}

// Behind a reverse proxy this is the proxy's address, in audit rows and log lines alike.
std::string ClientIP(const api::Call& call) { return call.peer().host; }

int64_t PageLimit(const api::Call& call) {
  const int64_t limit = api::QueryInt(call, "limit");
  // Out of range means the default, not the nearest bound: 1000 gives 1000, but 1001 gives 200.
  return limit >= 1 && limit <= 1000 ? limit : 200;
}

}  // namespace ks::manager
