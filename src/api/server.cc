#include "api/server.h"

#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>

#include <atomic>
#include <chrono>

#include "api/client.h"
#include "api/reply.h"
#include "api/routes.h"
#include "api/spooled_body.h"
#include "api/uploads.h"
#include "app/app.h"
#include "base/embedded.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "errcodes/error.h"
#include "store/audit.h"
#include "store/random.h"
#include "store/roles.h"

namespace ks::api {
namespace {

constexpr std::string_view kSessionCookie = "ks3_session";
// A sign-in body is a name, a password or a code: it is read before anyone is known, so it is
// held to far less than the standard body.
constexpr size_t kSignInBodyBytes = 8 << 10;

// 8 random bytes as 16 lowercase hexadecimal digits.
std::string NewRequestId() { return store::HexLower(store::RandomBytes(8)); }

// The headers every reply carries, also one rebuilt after a failure.
void CommonHeaders(Call& call) {
  call.response.set("X-Request-Id", call.request_id);
  SecurityHeaders(call.response);
  if (call.secure) call.response.set(http::field::strict_transport_security, "max-age=31536000");
}

bool StateChanging(std::string_view method) { return method != "GET" && method != "HEAD"; }

// The routes of the table that need a session, each with a handler that does nothing: only
// which requests they match counts.
Router SignedInRoutes() {
  Router router;
  for (const Route& route : Routes()) {
    if (!route.role.empty()) router.Add(route.method, route.path, [](Call&) {});
  }
  return router;
}

// Whether `route` takes files (its body limit is the upload limit's, not the standard's).
bool TakesFiles(const Route& route) {
  return UploadBodyLimit(route.method, route.path, /*max_upload=*/1, /*standard=*/0) > 0;
}

}  // namespace

uint64_t NextGeneration() {
  static std::atomic<uint64_t> next{0};
  return ++next;
}

FileTree EmbeddedTree(std::string prefix) {
  return [prefix = std::move(prefix)](std::string_view name) {
    return Embedded(StrCat(prefix, name));
  };
}

Server::Server(ServerOptions options)
    : options_(std::move(options)), signed_in_routes_(SignedInRoutes()) {}

Handler Server::BuildHandler() {
  auto router = std::make_shared<Router>();
  // The answer engine exists before the first request, so every handler shares it.
  if (options_.answers != nullptr || options_.app.app != nullptr) Answers();
  RegisterRoutes(*router);
  RegisterManagerRoutes(*router);
  RegisterLegalPages(*router);
  if (options_.extra) options_.extra(*router);
  if (options_.web) {
    RegisterBrandFiles(*router);
    router->SetFallback([this](Call& call) { Pages(call); });
  }
  router_ = router;
  return [this, router](Call& call) { Middleware(*router, call); };
}

size_t Server::BodyLimit(std::string_view method, std::string_view target, size_t standard) const {
  const std::string_view path = target.substr(0, target.find('?'));
  if (!StateChanging(method) || router_ == nullptr || !router_->Serves(method, path)) return 0;
  if (method == "POST" && (path == "/api/auth/login" || path == "/api/auth/mfa")) {
    return kSignInBodyBytes;
  }
  // The zip sent to the activity check is kept on disk, not in memory (api/spooled_body.h);
  // one byte over its limit still reaches the admission, which refuses it by name.
  if (method == "POST" && path == "/api/activity/verify") return kMaxSpooledBytes + 1;
  if (options_.app.app == nullptr) return standard;
  return UploadBodyLimit(method, target, options_.app.app->MaxUpload(), standard);
}

bool Server::AdmitsFirst(std::string_view method, std::string_view target) const {
  return signed_in_routes_.Serves(method, target.substr(0, target.find('?')));
}

bool Server::RunsInline(std::string_view method, std::string_view target) {
  return (method == "GET" || method == "HEAD") &&
         target.substr(0, target.find('?')) == "/api/health";
}

void Server::Middleware(const Router& router, Call& call) {
  auto start = call.admission ? call.admission->start : std::chrono::steady_clock::now();
  if (!Front(call)) return;
  // A path no route serves reads no body at all, so its body always counts as too large; the
  // caller is told the route is unknown instead, which is the mistake to mend.
  if (call.body_too_large && router.Serves(call.method(), call.path())) {
    if (options_.app.app != nullptr &&
        (call.path() == "/api/files" || call.path() == "/api/files/preview")) {
      // The direct file routes accept bodies up to the upload limit: past it, the file is.
      WriteError(log(), call, "KS3-3010",
                 StrCat("the limit is ", options_.app.app->MaxUpload() / (1 << 20), " MB"));
      return;
    }
    if (call.path() == "/api/activity/verify") {
      WriteError(log(), call, "KS3-5002", "the zip is larger than 4 GB");
      return;
    }
    WriteError(log(), call, "KS3-5002", "the request body is larger than this server accepts");
    return;
  }
  Dispatch(router, call);
  LogRequest(call, start);
}

Admit Server::BuildAdmission() {
  auto router = std::make_shared<Router>();
  for (const Route& route : Routes()) {
    router->Add(route.method, route.path, [this, route, files = TakesFiles(route)](Call& call) {
      if (!route.role.empty()) {
        Guard(route, call);
        if (route.handler == "ActivityVerify") {
          AdmitSpooled(call, SpoolFolder());
        } else if (files) {
          call.admission->upload_slot = UploadSlot(call);
        }
      }
      call.admission->admitted = true;
    });
  }
  return [this, router](Call& call) {
    call.admission =
        Admission{.request_id = NewRequestId(), .start = std::chrono::steady_clock::now()};
    if (!Front(call)) return false;
    Dispatch(*router, call);
    if (call.admission->admitted) return true;
    LogRequest(call, call.admission->start);
    return false;
  };
}

bool Server::Front(Call& call) {
  call.request_id = call.admission ? call.admission->request_id : NewRequestId();
  Client client = ClientOf(call,
                           options_.app.settings ? options_.app.settings->trusted_proxies
                                                 : std::vector<settings::Prefix>{},
                           options_.tls);
  call.client_ip = client.ip;
  call.secure = client.secure;
  CommonHeaders(call);

  if (options_.app.desktop && !LoopbackHost(call.Header("Host"))) {
    WriteError(log(), call, "KS3-5002", "this program answers only at 127.0.0.1 or localhost");
    return false;
  }
  if (call.bad_target()) {
    WriteError(log(), call, "KS3-5002", "the request target is not a valid path");
    return false;
  }
  if (call.path().starts_with("/api/") && StateChanging(call.method()) &&
      call.Header("X-KS") != "1" && call.path() != "/api/desktop/alive") {
    WriteError(log(), call, "KS3-5002", "missing X-KS header");
    return false;
  }
  return true;
}

void Server::Dispatch(const Router& router, Call& call) {
  try {
    router.Serve(call);
  } catch (const std::exception& e) {
    // The one place a handler's failure becomes its reply. Once the server stops, a request
    // whose context has ended was cut short by the stop, whatever its work then failed with,
    // and the person may simply send it again.
    if (stopping_ && call.context.Canceled()) {
      log().Info("request cut short by the server stopping",
                 {slog::String("request_id", call.request_id), slog::String("err", e.what())});
      WriteErrorTo(call, ks::Fail("KS3-5022"));
      return;
    }
    WriteErrorTo(call, e);
  } catch (...) {
    // Even a thrown value that is not an exception gets a reply.
    WriteErrorTo(call, Unavailable("a handler failed with a value that is not an error"));
  }
}

void Server::LogRequest(const Call& call, std::chrono::steady_clock::time_point start) {
  bool internal_ok = call.path().starts_with("/api/internal/") && call.status() == 200;
  if (!call.path().starts_with("/api/") || call.path() == "/api/health" || internal_ok) return;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  start)
                .count();
  log().Info("http",
             {slog::String("request_id", call.request_id),
              slog::String("method", std::string(call.method())),
              slog::String("path", LogPath(call.path())), slog::Int("status", call.status()),
              slog::Int("ms", ms), slog::String("ip", call.client_ip)});
}

void Server::WriteErrorTo(Call& call, const std::exception& error) {
  // A failing handler may have set headers (a cookie) already: start the reply afresh.
  call.response = HttpResponse(http::status::ok, call.request().version());
  CommonHeaders(call);
  WriteError(log(), call, error);
}

void Server::Audit(const Call& call, std::string_view action, std::string_view target,
                   nlohmann::ordered_json detail) {
  std::string actor = call.user ? call.user->username : "?";
  try {
    store::Audit(*app().store, actor, action, target, detail, call.client_ip);
  } catch (const std::exception& e) {
    // The change is already stored: a failed audit line is logged, not answered.
    log().Error("audit write failed",
                {slog::String("action", std::string(action)), slog::Err("err", e)});
  }
}

void Server::AuditAs(const Call& call, std::string_view actor, std::string_view action,
                     nlohmann::ordered_json detail) {
  try {
    store::Audit(*app().store, actor, action, "", detail, call.client_ip);
  } catch (const std::exception& e) {
    // The change is already stored: a failed audit line is logged, not answered.
    log().Error("audit write failed",
                {slog::String("action", std::string(action)), slog::Err("err", e)});
  }
}

void Server::SetSessionCookie(Call& call, std::string_view token, int64_t max_age_seconds) {
  std::string cookie = StrCat(kSessionCookie, "=", token, "; Path=/");
  if (max_age_seconds < 0) {
    cookie += "; Max-Age=0";
  } else if (max_age_seconds > 0 && !app().desktop) {
    StrAppend(&cookie, "; Max-Age=", max_age_seconds);
  }
  cookie += "; HttpOnly";
  if (call.secure) cookie += "; Secure";
  cookie += "; SameSite=Strict";
  call.response.insert(http::field::set_cookie, cookie);
}

std::string Server::BindTab(Call& call, std::string_view token, std::string_view key) {
  if (!app().desktop || app().tab_keys == nullptr) return {};
  std::string bound = app().tab_keys->Bind(token, key);
  call.response.set("X-KS-Tab", bound);
  return bound;
}

std::string Server::TabValue(const Call& call, bool allow_url_key) const {
  std::string value = call.Header("X-KS-Tab");
  if (value.empty() && allow_url_key) value = call.Query("kst");
  return value;
}

absl::Duration Server::SessionTtl() {
  std::string hours = app().store->Setting("session.hours", "");
  int64_t n = 0;
  if (absl::SimpleAtoi(hours, &n) && n >= 1 && n <= 720) return absl::Hours(n);
  return app().settings ? app().settings->session_ttl : absl::Hours(12);
}

nlohmann::ordered_json Server::UserJson(const store::User& user) const {
  nlohmann::ordered_json out = {
      {"id", user.id},
      {"username", user.username},
      {"display_name", user.display_name},
      {"email", user.email},
      {"role", user.role},
      {"role_label", store::RoleLabel(user.role)},
      {"disabled", user.disabled},
      {"must_change_password", user.must_change_password},
      {"groups", nlohmann::ordered_json::array()},
      {"audit_access", user.audit_access},
      {"created_at", FormatRFC3339Nano(user.created_at)},
      {"last_login_at", nullptr},
  };
  for (int64_t group : user.groups) out["groups"].push_back(group);
  if (user.last_login_at) out["last_login_at"] = FormatRFC3339Nano(*user.last_login_at);
  return out;
}

}  // namespace ks::api
