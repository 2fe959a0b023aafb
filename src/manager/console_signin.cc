// The console's sign-in routes: sign in, sign out, change the password, who am I.
#include <absl/strings/str_format.h>

#include <filesystem>

#include "api/reply.h"
#include "base/strings.h"
#include "manager/console_internal.h"
#include "manager/password.h"

namespace ks::manager {

// Opens, replaces and ends console sessions, with the session token carried in one cookie. Login
// and ChangePassword check a password through the store, obtain a token from NewSession and pass
// it to SetCookie. Logout ends the session and passes an empty token, which gives Max-Age=-1 and
// makes the browser drop the cookie at once. A browser replaces or drops a cookie only when name
// and path match, so setting and clearing share this one method.
void Console::SetCookie(api::Call& call, std::string_view token) const {
  const int64_t max_age = token.empty() ? -1 : absl::ToInt64Seconds(kSessionLife);
  call.response.insert(
      api::http::field::set_cookie,
      absl::StrFormat("%s=%s; Path=/manager/api/; Max-Age=%d; HttpOnly;%s SameSite=Strict", kCookie,
                      token, max_age, m_.tls() ? " Secure;" : ""));
}

void Console::Login(api::Call& call) {
  const std::string ip = ClientIP(call);
  // Comes before the body is decoded, so a blocked address costs no password check.
  if (throttle_.Blocked(ip)) return WriteError(call, Fail("KS3-1008"));
  try {
    const nlohmann::json body = DecodeBody(call, {"username", "password"});
    const std::string username = api::TextField(body, "username");
    Account who;
    try {
      who = store_.Authenticate(username, api::TextField(body, "password"), ip);
    } catch (const AccountLocked&) {
      // A locked account counts against the address just as a wrong password does. The audit entry
      // carries the name as typed, since no account has been established.
      throttle_.Fail(ip);
      Record(call, username, "login.locked");
      return WriteError(call, Fail("KS3-1015"));
    } catch (const WrongCredentials&) {
      throttle_.Fail(ip);
      Record(call, username, "login.failed");
      return WriteError(call, Fail("KS3-1002"));
    }
    throttle_.Clear(ip);
    // Signing in again from the same browser ends the session its cookie still names; the new
    // cookie would otherwise leave that one open with nobody holding its token.
    if (const std::string older = call.Cookie(kCookie); !older.empty()) {
      try {
        store_.EndSession(older);
      } catch (const std::exception&) {  // the older session idles out by itself
      }
    }
    SetCookie(call, store_.NewSession(who.id, ip, call.Header("User-Agent")));
    Record(call, who.username, "login");
    api::WriteJson(call, 200, {{"account", who.ToJson()}});
  } catch (const std::exception& e) {  // answered as coded, or as the general error
    WriteError(call, e);
  }
}

void Console::Logout(api::Call& call, const Account& who) const {
  try {
    store_.EndSession(call.token);
  } catch (const std::exception& e) {  // the cookie goes all the same
    // Only the cookie is cleared here; the sign-out is not recorded, because the session may still
    // exist in the store.
    SetCookie(call, "");
    return WriteError(call, e);
  }
  SetCookie(call, "");
  Record(call, who.username, "logout");
  api::WriteJson(call, 200, {{"ok", true}});
}

void Console::ChangePassword(api::Call& call, const Account& who) const {
  try {
    const nlohmann::json body = DecodeBody(call, {"current", "new"});
    const std::string current = api::TextField(body, "current");
    try {
      // An open session is not enough to change the password; the current one must be given again.
      store_.Authenticate(who.username, current, ClientIP(call));
    } catch (const AccountLocked&) {
      return WriteError(call, Fail("KS3-1015"));
    } catch (const WrongCredentials&) {
      return WriteError(call, Fail("KS3-1002", "the current password is wrong"));
    }
    try {
      store_.SetPassword(who.id, current, api::TextField(body, "new"));
    } catch (const WeakPassword& weak) {
      return WriteError(call, Fail("KS3-1005", weak.what()));
    }
    std::error_code ignored;
    // Done only once the new password is stored. A failure to remove the file is ignored, since
    // the change already stands and must not be reported as failed.
    std::filesystem::remove(PasswordFile(m_.cfg()), ignored);
    // The new session's cookie replaces the one the browser sent, so the user stays signed in
    // after the change.
    SetCookie(call, store_.NewSession(who.id, ClientIP(call), call.Header("User-Agent")));
    Record(call, who.username, "password.change", who.username);
    api::WriteJson(call, 200, {{"ok", true}});
  } catch (const std::exception& e) {  // a database failure is the general error, logged
    WriteError(call, e);
  }
}

void Console::Me(api::Call& call, const Account& who) const {
  api::WriteJson(call, 200,
                 {{"account", who.ToJson()},
                  {"version", m_.options().version},
                  {"password_rules", {{"min", kMinPasswordChars}}}});
}

}  // namespace ks::manager
