// The maintenance notice for the web client and the Manager's internal routes: status,
// environment report, notice, drain and the administrator reset.
#include <absl/time/civil_time.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>

#include "api/client.h"
#include "api/reply.h"
#include "api/server.h"
#include "auth/first_admin.h"
#include "base/strings.h"
#include "base/time.h"
#include "store/random.h"
#include "store/sources.h"
#include "store/users.h"
#include "syslogfwd/forwarder.h"

namespace ks::api {
namespace {

// One public handler shows the maintenance notice, and a group of internal routes lets the Manager
// steer the running server. RegisterManagerRoutes wraps every internal handler so that FromManager
// has passed before it runs; the handlers do not repeat that check and must not be registered
// without the wrapper. The notice and the drain are shared state in maint_: InternalNotice and
// InternalDrain change it and Notice reads it. Taking the notice away also ends a drain.
constexpr int64_t kMaxDrainSeconds = 120;

// Null gives no notice, which InternalNotice takes as a request to clear it. An empty object is
// still a notice, with an empty kind that the caller fills in.
std::optional<Notice> NoticeFrom(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) throw BadBody("json: \"notice\" must be an object or null");
  for (const auto& [key, member] : value.items()) {
    if (key != "kind" && key != "at" && key != "version" && key != "draining") {
      throw BadBody(StrCat("json: unknown field \"", key, "\""));
    }
  }
  Notice notice;
  notice.kind = TextField(value, "kind");
  std::string at = TextField(value, "at");
  if (!at.empty()) {
    std::optional<absl::Time> parsed = ParseRFC3339(at);
    if (!parsed) throw BadBody(StrCat("parsing time \"", at, "\" as RFC 3339 failed"));
    notice.at = *parsed;
  } else {
    // Without a time, `at` is set to the first moment of year 1 in UTC, so code that reads it has
    // to take that value as "no time given".
    notice.at = absl::FromCivil(absl::CivilSecond(1, 1, 1, 0, 0, 0), absl::UTCTimeZone());
  }
  notice.version = TextField(value, "version");
  notice.draining = BoolField(value, "draining");
  return notice;
}

// Whether `host` (an IP address without port) is one of this computer's own addresses. The
// Manager dials KS_LISTEN as written, so a network address there brings its calls from that
// address rather than from loopback; the token stays the guard.
bool OwnAddress(const std::string& host) {
  in6_addr v6{};
  in_addr v4{};
  const bool is_v4 = ::inet_pton(AF_INET, host.c_str(), &v4) == 1;
  if (!is_v4 && ::inet_pton(AF_INET6, host.c_str(), &v6) != 1) return false;
  ifaddrs* list = nullptr;
  // When the interfaces cannot be listed the answer is no, so FromManager refuses rather than
  // guesses.
  if (::getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* it = list; it != nullptr && !found; it = it->ifa_next) {
    // getifaddrs also lists interfaces that have no address; their pointer is null and must not be
    // followed.
    if (it->ifa_addr == nullptr) continue;
    if (is_v4 && it->ifa_addr->sa_family == AF_INET) {
      // Both sides are in network byte order, so they compare without conversion.
      found = reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr == v4.s_addr;
    } else if (!is_v4 && it->ifa_addr->sa_family == AF_INET6) {
      const in6_addr& own = reinterpret_cast<const sockaddr_in6*>(it->ifa_addr)->sin6_addr;
      found = std::equal(std::begin(own.s6_addr), std::end(own.s6_addr), std::begin(v6.s6_addr));
    }
  }
  ::freeifaddrs(list);
  return found;
}

// Uses the steady clock, so a change of the system time cannot bend the result. Part milliseconds
// are dropped: 1.9 ms gives 1.
int64_t MillisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

}  // namespace

void Server::Notice(Call& call) {
  // Inside Server the name Notice means this method, so the type has to be written api::Notice.
  std::optional<api::Notice> notice = maint_.CurrentNotice();
  WriteJson(call, 200,
            {{"notice", notice ? notice->ToJson() : nlohmann::ordered_json(nullptr)},
             {"version", app().version}});
}

bool Server::FromManager(const Call& call) const {
  // Address and token must both be right. The interface list is read only for a peer that is not
  // loopback, and a foreign address is refused before the token is compared.
  if (!LoopbackPeer(call) && !OwnAddress(call.peer().host)) return false;
  // The comparison takes constant time, so the time to answer does not tell how much of a guessed
  // token was right.
  return store::ConstantTimeEqual(call.Header("X-KS-Manager-Token"), options_.manager_token);
}

void Server::RegisterManagerRoutes(Router& router) {
  // With no token set the routes do not exist at all. Registering them anyway would let a request
  // with an empty token header match the empty setting.
  if (options_.manager_token.empty()) return;
  auto gated = [this](Method method) {
    // The handler keeps `this` and a copy of the method pointer, so the Server must outlive the
    // router's use of it.
    return [this, method](Call& call) {
      if (!FromManager(call)) throw ks::Fail("KS3-5004");
      (this->*method)(call);
    };
  };
  router.Add("GET", "/api/internal/status", gated(&Server::InternalStatus));
  router.Add("GET", "/api/internal/environment-report", gated(&Server::InternalEnvironment));
  router.Add("POST", "/api/internal/notice", gated(&Server::InternalNotice));
  router.Add("POST", "/api/internal/drain", gated(&Server::InternalDrain));
  router.Add("POST", "/api/internal/backup", gated(&Server::InternalBackup));
  router.Add("GET", "/api/internal/network", gated(&Server::NetworkMap));
  router.Add("POST", "/api/internal/network/check", gated(&Server::NetworkCheck));
  router.Add("POST", "/api/internal/reset-admin", gated(&Server::InternalResetAdmin));
}

void Server::InternalStatus(Call& call) {
  nlohmann::ordered_json sources = nlohmann::ordered_json::array();
  for (const store::Source& source : store::Sources(*app().store)) {
    sources.push_back({{"id", source.id},
                       {"name", source.name},
                       {"plugin", source.plugin},
                       {"enabled", source.enabled},
                       {"status", source.status},
                       {"checked_at", store::JsonTime(source.checked_at)}});
  }
  store::ActiveCounts counts;
  try {
    counts = store::CountActive(*app().store);
  } catch (const std::exception&) {
    // Best effort: the health answer reports zero counts rather than failing.
    counts = {};
  }
  // Counted with the application's clock in whole seconds: 90.7 seconds are reported as 90.
  int64_t uptime = absl::ToInt64Seconds(app().clock->Now() - app().opened_at);
  WriteJson(call, 200,
            {{"version", app().version},
             {"uptime_seconds", uptime},
             {"sources", sources},
             {"people", counts.users},
             {"admins", counts.admins},
             {"syslog", syslogfwd::Status().ToJson()}});
}

void Server::InternalEnvironment(Call& call) {
  // The report function is optional, so it is tested before it is called.
  if (!app().environment_report) {
    throw ks::Fail("KS3-5004", "this part of the app is not available in this build");
  }
  WriteJson(call, 200, app().environment_report(call.context, call.Query("by")));
}

void Server::InternalNotice(Call& call) {
  nlohmann::json body = Decode(call, {"notice"});
  // A missing "notice" is read as null, so {} and {"notice": null} both clear it.
  std::optional<api::Notice> notice = NoticeFrom(body.value("notice", nlohmann::json(nullptr)));
  if (notice && notice->kind.empty()) notice->kind = "upgrade";
  maint_.SetNotice(notice);
  // Without this, clearing the notice would leave a drain in force.
  if (!notice) maint_.Drain(call.context, false, absl::ZeroDuration());
  // Read back after both changes, so the reply shows what maint_ now holds rather than what was
  // sent.
  std::optional<api::Notice> now = maint_.CurrentNotice();
  WriteJson(call, 200, {{"notice", now ? now->ToJson() : nlohmann::ordered_json(nullptr)}});
}

void Server::InternalDrain(Call& call) {
  nlohmann::json body = Decode(call, {"on", "seconds"});
  bool on = BoolField(body, "on");
  // Keeps the wait within 0 to kMaxDrainSeconds: -5 becomes 0, 30 stays 30 and 600 becomes 120.
  int64_t seconds = std::clamp<int64_t>(IntField(body, "seconds"), 0, kMaxDrainSeconds);
  auto start = std::chrono::steady_clock::now();
  int64_t left = maint_.Drain(call.context, on, absl::Seconds(seconds));
  if (on) {
    log().Info("draining for an upgrade",
               {slog::Int("in_flight_left", left), slog::Int("waited_ms", MillisSince(start)),
                slog::String("action", "drain")});
  }
  WriteJson(call, 200, {{"draining", on}, {"in_flight", left}, {"waited_ms", MillisSince(start)}});
}

void Server::InternalResetAdmin(Call& call) {
  // No body is read: passing the gate is the only condition. The password goes out in the reply,
  // and nothing here logs it.
  auth::ResetResult reset = auth::ResetAdmin(*app().store, "manager");
  WriteJson(call, 200, {{"username", reset.username}, {"password", reset.password}});
}

}  // namespace ks::api
