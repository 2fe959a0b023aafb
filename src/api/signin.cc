// Sign-in with a password or the desktop's one-time link, sign-out, the password change and
// the description of the signed-in user.
#include "api/signin.h"

#include <absl/strings/ascii.h>
#include <absl/strings/strip.h>

#include <boost/url/parse.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "api/client.h"
#include "api/reply.h"
#include "api/server.h"
#include "auth/signin_state.h"
#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "packs/packs.h"
#include "store/mfa.h"
#include "store/roles.h"
#include "store/sessions.h"
#include "store/sources.h"
#include "store/users.h"

namespace ks::api {

// Letters and digits are tested as ASCII whatever the locale; a byte outside the list, such as a
// space, a backslash, a control character or a non-ASCII byte, fails.
bool NextByteOk(unsigned char byte) {
  static constexpr std::string_view kMarks = "-._~!$&'()*+,;=:@/?#%";
  return absl::ascii_isalnum(byte) ||
         kMarks.find(static_cast<char>(byte)) != std::string_view::npos;
}

// The raw text is checked before parsing and the decoded path after it, because the two can
// differ: "/%2Fx" has "%" as its second byte and passes the raw checks, but its path decodes to
// "//x", so the answer is "/". Query and fragment stay in the returned text.
std::string SafeNext(std::string_view next) {
  // The empty test must come first, since next[0] may not be read on an empty view.
  if (next.empty() || next.size() > 2048 || next[0] != '/') return "/";
  // Browsers read "//host" as the address of another site; the length test lets a plain "/"
  // through.
  if (next.size() > 1 && next[1] == '/') return "/";
  for (char c : next) {
    if (!NextByteOk(static_cast<unsigned char>(c))) return "/";
  }
  // The parser also refuses malformed text that the byte check lets through, such as "/50%" with
  // its incomplete percent escape.
  auto ref = boost::urls::parse_uri_reference(next);
  if (!ref || ref->has_scheme() || ref->has_authority() || ref->has_userinfo()) return "/";
  std::string path = ref->path();
  if (path.empty() || path[0] != '/' || path.starts_with("//")) return "/";
  return std::string(next);
}

nlohmann::ordered_json RegionJson(const packs::Region& region) {
  return {{"id", region.id},
          {"language", region.language},
          {"currency", region.currency},
          {"currency_symbol", region.currency_symbol},
          {"number_style", region.number_style},
          {"date_display", region.date_display},
          {"week_start", region.week_start}};
}

void Server::Health(Call& call) { WriteJson(call, 200, {{"ok", true}}); }

void Server::About(Call& call) {
  WriteJson(call, 200,
            {{"product", brand::Product()},
             {"edition", app().desktop ? "desktop" : "server"},
             {"region", RegionJson(*packs::Active())}});
}

// Closes the session whose cookie came with a sign-in and returns its tab key for StartSession to
// bind again. The key is handed on only when the old session belongs to the same user; a missing
// cookie, a dead session or another user's session gives an empty string.
std::string Server::EndPresented(const Call& call, int64_t user_id) {
  std::string presented = call.Cookie("ks3_session");
  if (presented.empty()) return {};
  std::string kept;
  if (app().desktop && app().tab_keys != nullptr) {
    try {
      // Looked up before Drop and EndSession below, while the old session and its key are still
      // there.
      if (store::SessionUser(*app().store, presented).id == user_id) {
        kept = app().tab_keys->Of(presented).value_or("");
      }
    } catch (const std::exception&) {
      // A dead session keeps no tab key.
    }
    app().tab_keys->Drop(presented);
  }
  if (app().drop_session_results) app().drop_session_results(presented);
  try {
    store::EndSession(*app().store, presented);
  } catch (const std::exception& e) {
    // Best effort: the new session starts; the old one lapses when it expires.
    log().Warn("ending the presented session failed", {slog::Err("err", e)});
  }
  return kept;
}

// The cookie gets the same lifetime as the stored session, so the two lapse together. The token is
// returned because SignInByLink needs it to look up the tab key bound here.
std::string Server::StartSession(Call& call, const store::User& user, std::string_view tab_key) {
  absl::Duration ttl = SessionTtl();
  std::string token =
      store::NewSession(*app().store, user.id, ttl, call.client_ip, call.Header("User-Agent"));
  SetSessionCookie(call, token, absl::ToInt64Seconds(ttl));
  BindTab(call, token, tab_key);
  return token;
}

// The limits are checked before the password, and the failure counts are cleared only when the
// sign-in is complete. With a second factor no session starts here: the reply carries a step to
// continue with, and the counts stay as they are.
void Server::Login(Call& call) {
  auth::Throttle& throttle = *app().throttle;
  // Checked before the body is decoded, so a blocked address costs no further work.
  if (throttle.Blocked(call.client_ip)) throw ks::Fail("KS3-1008");
  nlohmann::json body = Decode(call, {"username", "password"});
  std::string name = TextField(body, "username");
  std::string password = TextField(body, "password");
  // A locked account is refused before the password is tried, so even the right one fails. The
  // attempt still counts against the address, so going through many locked names leads to the
  // address limit.
  if (throttle.AccountBlocked(name)) {
    throttle.Fail(call.client_ip);
    AuditAs(call, name, "login.locked");
    throw ks::Fail("KS3-1008");
  }
  store::User user;
  try {
    // Only WrongLogin counts as a failed attempt; another exception, such as a store failure,
    // passes on without touching the counts.
    user = store::Authenticate(*app().store, name, password);
  } catch (const store::WrongLogin&) {
    throttle.Fail(call.client_ip);
    throttle.FailAccount(name);
    AuditAs(call, name, "login.failed");
    throw ks::Fail("KS3-1002");
  }
  store::MFA mfa = store::MfaOf(*app().store, user.id);
  if (mfa.enabled) {
    std::string step = app().mfa_steps->New(user.id, "/");
    WriteJson(call, 200, {{"mfa_required", true}, {"step", step}});
    return;
  }
  throttle.Clear(call.client_ip);
  throttle.ClearAccount(name);
  // The old session ends only once the new sign-in has succeeded, so a wrong password leaves the
  // browser signed in as before.
  std::string tab = EndPresented(call, user.id);
  StartSession(call, user, tab);
  AuditAs(call, user.username, "login");
  WriteJson(call, 200, UserJson(user));
}

// Answers with a 303 redirect, which the browser follows with a GET: to the second-factor page, to
// the requested path, or to the expired-link page. Only the code decides who signs in; the
// throttle is not consulted.
void Server::SignInByLink(Call& call) {
  auto redirect = [&call](std::string_view location) {
    call.response.result(http::status::see_other);
    call.response.set(http::field::location, location);
    call.response.set(http::field::cache_control, "no-store");
  };
  constexpr std::string_view kExpired = "/signin?link=expired";
  // A proxy on the same machine also connects from a loopback address, so the forwarding headers
  // are checked too. For a call that is not direct the code is not even looked up.
  bool direct =
      LoopbackPeer(call) && !call.HasHeader("X-Forwarded-For") && !call.HasHeader("Forwarded");
  std::optional<int64_t> user_id;
  if (direct && app().sign_in_codes != nullptr)
    user_id = app().sign_in_codes->Take(call.Query("code"));
  std::optional<store::User> user;
  if (user_id) {
    try {
      user = store::FindUser(*app().store, *user_id);
    } catch (const std::exception& e) {
      // A link answers with a page, never an error body: any failure reads as an expired link.
      log().Error("sign-in link", {slog::Err("err", e)});
    }
  }
  // An unknown code, a failed lookup and a disabled user get the same answer, so the page does not
  // tell them apart.
  if (!user || user->disabled) return redirect(kExpired);
  std::string next = SafeNext(call.Query("next"));
  try {
    store::MFA mfa = store::MfaOf(*app().store, user->id);
    if (mfa.enabled) {
      // The step travels in the fragment, which browsers do not send to the server, and `next` is
      // handed over with it.
      return redirect(StrCat("/signin/mfa#", app().mfa_steps->New(user->id, next)));
    }
    std::string tab = EndPresented(call, user->id);
    std::string token = StartSession(call, *user, tab);
    AuditAs(call, user->username, "login.link");
    std::string bound =
        app().desktop && app().tab_keys ? app().tab_keys->Of(token).value_or("") : "";
    // The key replaces any fragment in `next`: "/boards/3#top" with key K becomes
    // "/boards/3#kst=K". Without a "#", find gives npos and substr keeps the whole text.
    if (!bound.empty()) next = StrCat(next.substr(0, next.find('#')), "#kst=", bound);
  } catch (const std::exception& e) {
    // A link answers with a page, never an error body: any failure reads as an expired link.
    log().Error("sign-in link", {slog::Err("err", e)});
    return redirect(kExpired);
  }
  redirect(next);
}

void Server::Logout(Call& call) {
  // Done before the stored session is ended, so a failure there cannot skip these two steps.
  if (app().desktop && app().tab_keys != nullptr) app().tab_keys->Drop(call.token);
  if (app().drop_session_results) app().drop_session_results(call.token);
  std::exception_ptr failure;
  try {
    store::EndSession(*app().store, call.token);
  } catch (...) {
    // The cookie is cleared whatever happened; the failure is reported after that.
    failure = std::current_exception();
  }
  SetSessionCookie(call, "", -1);
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      // The reply is rebuilt for the error: keep the cleared cookie on it.
      std::string cleared(call.response[http::field::set_cookie]);
      WriteErrorTo(call, e);
      call.response.insert(http::field::set_cookie, cleared);
      return;
    }
  }
  WriteJson(call, 200, {{"ok", true}});
}

void Server::ChangePassword(Call& call) {
  nlohmann::json body = Decode(call, {"current", "new"});
  std::string current = TextField(body, "current");
  std::string replacement = TextField(body, "new");
  const store::User& user = *call.user;
  // Wrong current passwords count as failed sign-ins, so a session cannot be used to guess
  // the password faster than signing in can; past the limit the session ends.
  auth::Throttle& throttle = *app().throttle;
  // Tested before the password is looked at, so past the limit even the right one is refused.
  if (GuessesSpent(call, user)) return EndSessionWith(call, ks::Fail("KS3-1008"));
  try {
    store::Authenticate(*app().store, user.username, current);
  } catch (const store::WrongLogin&) {
    throttle.Fail(call.client_ip);
    throttle.FailAccount(user.username);
    Error wrong = ks::Fail("KS3-1002", "the current password is wrong");
    // This very failure may have reached the limit, so it is checked again. The guess that reaches
    // it still answers "wrong password" but ends the session.
    if (GuessesSpent(call, user)) return EndSessionWith(call, wrong);
    throw wrong;
  }
  throttle.Clear(call.client_ip);
  throttle.ClearAccount(user.username);
  try {
    store::SetPassword(*app().store, user.id, replacement);
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-1005", RootMessage(e));
  }
  // Runs only after the new password is stored, so the file is not removed while its password is
  // still in use.
  RemoveFirstPasswordFile(current);
  StartSession(call, user, TabValue(call, false));
  Audit(call, "password.change", user.username);
  WriteJson(call, 200, {{"ok", true}});
}

bool Server::GuessesSpent(const Call& call, const store::User& user) {
  auth::Throttle& throttle = *app().throttle;
  return throttle.Blocked(call.client_ip) || throttle.AccountBlocked(user.username);
}

// Used by ChangePassword when the guesses run out. The cookie is cleared after WriteErrorTo
// because the reply is rebuilt for the error, which would lose a cookie set earlier.
void Server::EndSessionWith(Call& call, const std::exception& refusal) {
  if (app().desktop && app().tab_keys != nullptr) app().tab_keys->Drop(call.token);
  if (app().drop_session_results) app().drop_session_results(call.token);
  store::EndSession(*app().store, call.token);
  WriteErrorTo(call, refusal);
  SetSessionCookie(call, "", -1);
}

// Removes the file only when its text, without surrounding white space, equals the password just
// replaced: "abc" and a line break match "abc". A file with other content is left alone, and a
// failed removal does not fail the password change.
void Server::RemoveFirstPasswordFile(std::string_view replaced) {
  if (app().settings == nullptr) return;
  std::string path = app().settings->FirstAdminPasswordFile();
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::stringstream content;
  content << in.rdbuf();
  if (!in.good() && !in.eof()) return;
  if (ToStd(absl::StripAsciiWhitespace(content.str())) != replaced) return;
  std::error_code ec;
  if (std::filesystem::remove(path, ec) && !ec) {
    log().Info("the first administrator's one-time password file was removed",
               {slog::String("file", path)});
  }
}

// True for an enabled administrator as long as the welcome is not marked done and no source
// exists. It takes the caller's connection and settings, so Me needs no second read.
bool Server::WelcomeDue(store::Conn& conn, const store::User& user,
                        const std::map<std::string, std::string>& settings) {
  if (user.disabled || user.role != store::kRoleAdmin) return false;
  if (auto it = settings.find("welcome.done"); it != settings.end() && it->second == "true")
    return false;
  try {
    return !store::AnySourceOn(conn);
  } catch (const std::exception&) {
    // Best effort: a welcome that cannot tell is not shown.
    return false;
  }
}

void Server::Me(Call& call) {
  const store::User& user = *call.user;
  // Every setting this reply needs, and the welcome check, on one connection.
  std::map<std::string, std::string> settings;
  bool welcome = false;
  app().store->Read([&](store::Conn& conn) {
    settings = store::SettingsOn(conn);
    welcome = WelcomeDue(conn, user, settings);
  });
  // A setting that was never stored reads as empty, so voice_enabled is false until it is set to
  // "true".
  auto setting = [&settings](const std::string& key) {
    auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
  };
  bool enabled = !user.disabled;
  // A minimum role, so administrators get these rights too, while "admin" below needs the exact
  // role.
  bool power = enabled && store::AtLeast(user.role, store::kRolePowerUser);
  nlohmann::ordered_json can = {
      {"see_sql", power},
      {"add_files", power},
      {"build_boards", power},
      {"draft_dictionary", power},
      {"admin", enabled && user.role == store::kRoleAdmin},
      {"see_activity", user.SeesActivity()},
  };
  WriteJson(call, 200,
            {{"user", UserJson(user)},
             {"edition", app().desktop ? "desktop" : "server"},
             {"version", app().version},
             {"can", can},
             {"voice_enabled", setting("voice.enabled") == "true"},
             {"welcome", welcome},
             {"legal", LegalState(AcceptanceFrom(setting(AcceptanceKey(user))))}});
}

void Server::WelcomeDone(Call& call) {
  // One setting for the whole installation: WelcomeDue reads the same key for each administrator,
  // so one of them closes the welcome for all.
  app().store->SetSetting("welcome.done", "true", call.user->username);
  Audit(call, "welcome.done", "");
  WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::api
