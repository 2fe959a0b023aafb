// Two-step sign-in: the second step of a sign-in, enrolment, new recovery codes, turning it
// off, and an administrator's reset.
#include "store/mfa.h"

#include <absl/strings/ascii.h>

#include <string>

#include "api/reply.h"
#include "api/server.h"
#include "auth/recovery.h"
#include "auth/totp.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "brand/brand.h"
#include "store/sessions.h"
#include "store/users.h"
#include "vault/vault.h"

namespace ks::api {
namespace {

// MfaEnable and MfaRecovery both hand out this many, so a renewed set is as large as the first.
constexpr int kRecoveryCodes = 10;

// A typed code with the surrounding white space and every blank removed.
std::string Squeeze(std::string_view typed) {
  std::string out;
  // "123 456" becomes "123456", which SixDigits then takes. Inside the text only the blank is
  // dropped; a tab between digits stays.
  for (char c : absl::StripAsciiWhitespace(ToAbsl(typed))) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// Picks the path in CheckCode: exactly six ASCII digits are checked as a time-based code, anything
// else as a recovery code.
bool SixDigits(std::string_view text) {
  if (text.size() != 6) return false;
  for (char c : text) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

nlohmann::ordered_json CodesJson(const std::vector<auth::RecoveryCode>& codes) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& code : codes) list.push_back(code.code);
  return {{"recovery_codes", list}};
}

// The store calls get these hashes, while CodesJson puts the plain codes in the reply.
std::vector<std::string> Hashes(const std::vector<auth::RecoveryCode>& codes) {
  std::vector<std::string> hashes;
  for (const auto& code : codes) hashes.push_back(code.hash);
  return hashes;
}

}  // namespace

// Checks a typed code and uses it up in the same call, so a code accepted here should not be
// checked a second time. The result is in `accepted`; the returned kind only tells which path ran,
// and it can be "code" or "recovery" while `accepted` is false.
std::string Server::CheckCode(const store::User& user, const store::MFA& mfa,
                              std::string_view typed, bool& accepted) {
  accepted = false;
  std::string code = Squeeze(typed);
  if (SixDigits(code)) {
    auto [step, ok] = auth::VerifyTotp(mfa.secret, code, mfa.last_step, app().clock->Now());
    if (!ok) return "";
    try {
      // A code that verifies is still refused unless the store records its step: false or an
      // exception here leaves `accepted` false.
      accepted = store::UseMfaStep(*app().store, user.id, step);
    } catch (const std::exception& e) {
      // Refused rather than failed: a step that was not recorded could be used again.
      log().Error("recording a used code failed", {slog::Err("err", e)});
    }
    return "code";
  }
  accepted = auth::SpendRecoveryCode(*app().store, user.id, code);
  return "recovery";
}

// Finishes a sign-in whose first step left a token. A missing step, a user who is gone or
// disabled, and a second factor that is absent, unreadable or off all give the same KS3-1018; only
// a wrong code gives KS3-1017 and counts as a failure.
void Server::MfaSignIn(Call& call) {
  auth::Throttle& throttle = *app().throttle;
  if (throttle.Blocked(call.client_ip)) throw ks::Fail("KS3-1008");
  nlohmann::json body = Decode(call, {"step", "code"});
  std::string step_token = TextField(body, "step");
  // Peek only reads the step; its outcome is reported further down, with Fail after a wrong code
  // or Done after a right one.
  std::optional<auth::MfaSteps::Step> step = app().mfa_steps->Peek(step_token);
  if (!step) throw ks::Fail("KS3-1018");
  store::User user;
  try {
    user = store::FindUser(*app().store, step->user_id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-1018");
  }
  if (user.disabled) throw ks::Fail("KS3-1018");
  // The account's block can be checked only now, because the user name comes from the step's user
  // and not from the request.
  if (throttle.AccountBlocked(user.username)) throw ks::Fail("KS3-1008");
  store::MFA mfa;
  try {
    mfa = store::MfaOf(*app().store, user.id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-1018");
  } catch (const vault::DecryptError&) {
    // A secret the vault no longer opens cannot check a code.
    throw ks::Fail("KS3-1018");
  }
  if (!mfa.enabled) throw ks::Fail("KS3-1018");
  bool accepted = false;
  std::string kind = CheckCode(user, mfa, TextField(body, "code"), accepted);
  if (!accepted) {
    // A wrong code counts against the step, the client address and the account. All three must be
    // told before the throw, which ends the method.
    app().mfa_steps->Fail(step_token);
    throttle.Fail(call.client_ip);
    throttle.FailAccount(user.username);
    AuditAs(call, user.username, "login.mfa_failed");
    throw ks::Fail("KS3-1017");
  }
  app().mfa_steps->Done(step_token);
  throttle.Clear(call.client_ip);
  throttle.ClearAccount(user.username);
  // EndPresented has to run first, since StartSession takes the tab it returns.
  std::string tab = EndPresented(call, user.id);
  StartSession(call, user, tab);
  AuditAs(call, user.username, "login", {{"mfa", kind}});
  // A sign-in with a recovery code leaves two audit entries, so its use can be found without
  // reading the details of each login.
  if (kind == "recovery") AuditAs(call, user.username, "mfa.recovery_used");
  WriteJson(call, 200, {{"user", UserJson(user)}, {"next", step->next}});
}

nlohmann::ordered_json Server::MfaState(int64_t user_id) {
  store::MFA mfa = store::MfaOf(*app().store, user_id);
  return {{"enabled", mfa.enabled},
          {"enabled_at", mfa.enabled_at ? nlohmann::ordered_json(FormatRFC3339Nano(*mfa.enabled_at))
                                        : nlohmann::ordered_json(nullptr)},
          {"recovery_left", mfa.recovery_left}};
}

void Server::MyMfa(Call& call) { WriteJson(call, 200, MfaState(call.user->id)); }

// Desktop mode accepts without looking at the password. Otherwise a wrong password is counted
// against the account here, so callers only refuse and must not count it again; other errors from
// Authenticate pass through.
bool Server::PasswordOk(const Call& call, std::string_view password) {
  if (app().desktop) return true;
  try {
    store::Authenticate(*app().store, call.user->username, password);
    return true;
  } catch (const store::WrongLogin&) {
    app().throttle->FailAccount(call.user->username);
    return false;
  }
}

void Server::MfaSetup(Call& call) {
  nlohmann::json body = Decode(call, {"password"});
  if (!PasswordOk(call, TextField(body, "password"))) throw ks::Fail("KS3-1002");
  const store::User& user = *call.user;
  try {
    if (store::MfaOf(*app().store, user.id).enabled) {
      throw ks::Fail("KS3-5002",
                     "two-step sign-in is already on: turn it off first to use a new phone");
    }
  } catch (const Error&) {
    // Passes on the "already on" refusal thrown inside the try block. Without this clause, ahead
    // of the general one, that refusal could be swallowed and a working secret replaced.
    throw;
  } catch (const std::exception&) {
    // A state that cannot be read does not stop setup: a new secret replaces it.
  }
  std::string secret = auth::NewTotpSecret();
  // Setup only stores the secret; two-step sign-in goes on in MfaEnable, once a code made from
  // this secret has been checked.
  store::StartMfa(*app().store, user.id, secret);
  std::string issuer = brand::Product();
  std::string uri = auth::TOTPURI(issuer, user.username, secret);
  WriteJson(call, 200,
            {{"secret", auth::GroupedSecret(secret)},
             {"uri", uri},
             {"qr", auth::QrDataUri(uri)},
             {"account", user.username},
             {"issuer", issuer}});
}

void Server::MfaEnable(Call& call) {
  nlohmann::json body = Decode(call, {"code"});
  const store::User& user = *call.user;
  store::MFA mfa = store::MfaOf(*app().store, user.id);
  // One refusal covers both cases: already on, and setup never begun.
  if (mfa.enabled || mfa.secret.empty()) {
    throw ks::Fail("KS3-5002", "start with Turn on: there is no new code to check");
  }
  // The last used step is given as 0 because no code of the new secret has been accepted yet. The
  // matching step goes to EnableMfa with the hashes.
  auto [step, ok] = auth::VerifyTotp(mfa.secret, TextField(body, "code"), 0, app().clock->Now());
  if (!ok) throw ks::Fail("KS3-1017");
  std::vector<auth::RecoveryCode> codes = auth::NewRecoveryCodes(kRecoveryCodes);
  store::EnableMfa(*app().store, user.id, step, Hashes(codes));
  Audit(call, "mfa.enabled", user.username);
  WriteJson(call, 200, CodesJson(codes));
}

// The common gate of MfaDisable and MfaRecovery. Every refusal is thrown, so a caller may ignore
// the returned state. The password is checked before the code, so a wrong password does not use up
// a recovery code.
store::MFA Server::MfaChange(Call& call) {
  nlohmann::json body = Decode(call, {"password", "code"});
  if (!PasswordOk(call, TextField(body, "password"))) throw ks::Fail("KS3-1002");
  const store::User& user = *call.user;
  store::MFA mfa = store::MfaOf(*app().store, user.id);
  if (!mfa.enabled) throw ks::Fail("KS3-5002", "two-step sign-in is not on");
  bool accepted = false;
  CheckCode(user, mfa, TextField(body, "code"), accepted);
  if (!accepted) {
    app().throttle->FailAccount(user.username);
    throw ks::Fail("KS3-1017");
  }
  return mfa;
}

void Server::MfaDisable(Call& call) {
  MfaChange(call);
  store::DisableMfa(*app().store, call.user->id);
  Audit(call, "mfa.disabled", call.user->username);
  WriteJson(call, 200, MfaState(call.user->id));
}

void Server::MfaRecovery(Call& call) {
  MfaChange(call);
  std::vector<auth::RecoveryCode> codes = auth::NewRecoveryCodes(kRecoveryCodes);
  // The hashes are stored before the reply is written: if the store throws, no codes are shown
  // that would not work.
  store::NewRecovery(*app().store, call.user->id, Hashes(codes));
  Audit(call, "mfa.recovery_new", call.user->username);
  WriteJson(call, 200, CodesJson(codes));
}

// Acts on the user named in the path, not on the caller, and needs no code from either.
void Server::MfaReset(Call& call) {
  int64_t id = PathId(call, "id");
  store::User user;
  try {
    user = store::FindUser(*app().store, id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-1009");
  }
  store::DisableMfa(*app().store, user.id);
  // The second factor is gone, so a session that a thief opened with it must not outlive it.
  int64_t ended = store::EndUserSessions(*app().store, user.username, "");
  Audit(call, "mfa.reset", user.username, {{"sessions_ended", ended}});
  WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::api
