// The administrators' sign-in page: the live sessions, ending one, a user's or all others, and
// the sign-in lifetime in force. Sessions are known only by the hash of their token.
#include <absl/strings/str_cat.h>

#include <map>
#include <string>

#include "api/reply.h"
#include "api/server.h"
#include "base/errors.h"
#include "settings/settings.h"
#include "store/sessions.h"

namespace ks::api {
namespace {

// Lists the live sign-in sessions and changes them or the sign-in lifetime on an administrator's
// request. Each change runs in the same order: the store is changed first, then the audit entry is
// written, then WriteSessions answers with the page read afresh. A store call that throws
// therefore leaves neither an audit entry nor a page reply from these handlers.
constexpr std::string_view kHoursKey = "session.hours";
constexpr int64_t kMaxSessionHours = 720;

}  // namespace

void Server::WriteSessions(Call& call) {
  std::vector<store::SessionInfo> sessions = store::ActiveSessions(*app().store, call.token);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const store::SessionInfo& session : sessions) list.push_back(store::ToJson(session));
  bool hours_own = false;
  try {
    hours_own = app().store->Settings().contains(std::string(kHoursKey));
  } catch (const std::exception& e) {
    // The page still shows the sessions; the row's presence then reads as absent.
    log().Warn("reading the settings failed", {slog::Err("err", e)});
  }
  // Without loaded settings the default is 12 hours. ToInt64Hours below drops a part hour, so 90
  // minutes would show as 1.
  absl::Duration default_ttl = app().settings ? app().settings->session_ttl : absl::Hours(12);
  WriteJson(call, 200,
            {{"sessions", std::move(list)},
             {"hours", absl::ToInt64Hours(SessionTtl())},
             {"default_hours", absl::ToInt64Hours(default_ttl)},
             {"desktop", app().desktop},
             {"hours_own", hours_own}});
}

void Server::SecuritySessions(Call& call) { WriteSessions(call); }

void Server::SecuritySetHours(Call& call) {
  nlohmann::json body = Decode(call, {"hours"});
  int64_t hours = IntField(body, "hours");
  // Both ends are allowed: 1 and 720 pass, 0 and 721 are refused before anything is stored.
  if (hours < 1 || hours > kMaxSessionHours) {
    throw ks::Fail("KS3-5002", "between 1 hour and 720 hours (30 days)")
        .WithExtra("field", "hours");
  }
  app().store->SetSetting(kHoursKey, absl::StrCat(hours), call.user->username);
  Audit(call, "security.session_hours", "", {{"hours", hours}});
  WriteSessions(call);
}

void Server::SecurityHoursReset(Call& call) {
  app().store->DeleteSetting(kHoursKey);
  // Shares its action name with SecuritySetHours, so "hours" in these audit entries is a number
  // after a set and this text after a reset.
  Audit(call, "security.session_hours", "", {{"hours", "settings file"}});
  WriteSessions(call);
}

void Server::SecurityEndOne(Call& call) {
  try {
    store::EndSessionById(*app().store, call.Param("id"));
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "that session has already ended");
  }
  Audit(call, "security.end_session", "");
  WriteSessions(call);
}

void Server::SecurityEndUser(Call& call) {
  nlohmann::json body = Decode(call, {"username"});
  std::string name = TextField(body, "username");
  // The count goes into the audit entry alone; the reply is the session list.
  int64_t ended = store::EndUserSessions(*app().store, name, call.token);
  Audit(call, "security.end_user_sessions", name, {{"ended", ended}});
  WriteSessions(call);
}

void Server::SecurityEndOthers(Call& call) {
  int64_t ended = store::EndOtherSessions(*app().store, call.token);
  Audit(call, "security.end_sessions", "", {{"ended", ended}});
  WriteSessions(call);
}

}  // namespace ks::api
