/*
 * Defines the ways to sign in to SQL Server and turns a chosen one into driver settings. A mode is
 * a plain string, with the empty string standing for a SQL Server login, and one table supplies
 * the accepted names and their wording. The Check functions and AuthAvailable return a refusal
 * text, empty when there is nothing to refuse, and ValidateMssqlAuth throws the first such text
 * from the user and secret checks. MssqlAuthParams then writes the driver parameters and returns
 * the credentials to pass along. RedactSecret and RedactErr mask the password in texts, using the
 * same escaping functions that encode values.
 */
#include "live/connectors/mssql_auth.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_replace.h>

#include <array>
#include <stdexcept>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"

namespace ks::live::connectors {
namespace {

// One sign-in mode: its stored name, the label used in messages, and what the user field means for
// it, worded to follow "needs" in CheckAuthUser.
struct Kind {
  std::string_view mode;
  std::string_view label;
  std::string_view user_meaning;
};

// In the order the connection form offers them.
constexpr std::array<Kind, 8> kKinds = {{
    {"", "a SQL Server login", "the login name"},
    {"windows", "Windows sign-in", "nothing: the account running this program is used"},
    {"windows-password", "a Windows account", "the account as DOMAIN\\user"},
    {"kerberos", "Kerberos", "the principal, user or user@REALM"},
    {"entra-interactive", "Microsoft Entra browser sign-in", "an optional sign-in name to suggest"},
    {"entra-service-principal", "a Microsoft Entra service principal",
     "the application (client) ID"},
    {"entra-managed-identity", "a managed identity",
     "the client ID of a user-assigned identity (blank: the system-assigned one)"},
    {"entra-password", "Microsoft Entra password sign-in",
     "the user's sign-in name (ana@example.com)"},
}};

// Copied from kKinds entry by entry so that AuthModes can return a span of names. A new kind needs
// its own entry here as well, or Find would accept a mode that AuthModes does not list.
constexpr std::array<std::string_view, 8> kModes = {kKinds[0].mode, kKinds[1].mode, kKinds[2].mode,
                                                    kKinds[3].mode, kKinds[4].mode, kKinds[5].mode,
                                                    kKinds[6].mode, kKinds[7].mode};

// Matched by IsDriverAuthKey as whole names in any letter case, so the mixed spelling of the
// entries does not matter.
constexpr std::string_view kDriverAuthKeys[] = {
    "authenticator",
    "fedauth",
    "user id",
    "uid",
    "user",
    "password",
    "pwd",
    "krb5-configfile",
    "krb5-keytabfile",
    "krb5-credcachefile",
    "krb5-realm",
    "applicationclientid",
    "clientcertpath",
    "resource id",
    "Integrated Security",
    "trusted_connection",
};

constexpr std::string_view kWindowsSignInLabel = "\"Use this computer's Windows sign-in\"";
constexpr std::string_view kWindowsAccountLabel = "\"Windows account and password\"";
constexpr std::string_view kMask = "••••••";

// Matches exactly and case-sensitively; the empty mode finds the first entry, so null means an
// unknown mode, not a blank one.
const Kind* Find(std::string_view mode) {
  for (const Kind& kind : kKinds) {
    if (kind.mode == mode) return &kind;
  }
  return nullptr;
}

// Percent-encodes every byte but letters, digits, "-_.~" and those in `keep`; a space is
// `space` unless kept.
std::string Escape(std::string_view text, std::string_view keep, std::string_view space) {
  std::string out;
  // The byte is unsigned so that non-ASCII text formats as two hex digits each: é in UTF-8 becomes
  // %C3%A9. A signed char could turn negative and print more digits.
  for (unsigned char c : text) {
    if (absl::ascii_isalnum(c) || std::string_view("-_.~").find(c) != std::string_view::npos ||
        keep.find(c) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += space;
    } else {
      absl::StrAppendFormat(&out, "%%%02X", c);
    }
  }
  return out;
}

// Replaces every value of `key` (exact name) with `value`.
void Set(std::map<std::string, std::string>& params, std::string key, std::string value) {
  params[std::move(key)] = std::move(value);
}

}  // namespace

// Builds a copy holding only the settings its mode uses, so values left from another mode do not
// linger. Switching from kerberos to windows keeps spn but drops realm, keytab and the other
// Kerberos files; a SQL login or managed identity keeps nothing but the mode.
Auth Auth::Normalized() const {
  Auth kept{.mode = mode};
  if (mode == "windows" || mode == "windows-password" || mode == "kerberos") kept.spn = spn;
  if (mode == "kerberos") {
    kept.krb5_config = krb5_config;
    kept.keytab = keytab;
    kept.cred_cache = cred_cache;
    kept.realm = realm;
  }
  if (mode == "entra-password" || mode == "entra-interactive") {
    kept.tenant_id = tenant_id;
    kept.app_id = app_id;
  }
  if (mode == "entra-service-principal") {
    kept.tenant_id = tenant_id;
    kept.certificate_path = certificate_path;
  }
  return kept;
}

// Returns "required", "optional" or, where no secret is used, an empty string. CheckAuthSecret
// compares against the exact word "required". For a service principal, a certificate path makes
// the secret optional, since it is then the certificate file's password.
std::string Auth::Secret() const {
  if (mode.empty() || mode == "windows-password" || mode == "entra-password") return "required";
  if (mode == "kerberos") return "optional";
  if (mode == "entra-service-principal") return certificate_path.empty() ? "required" : "optional";
  return "";
}

bool Auth::UserRequired() const {
  // A keytab can hold keys for several principals, so the one to use must be named.
  if (mode == "kerberos") return !keytab.empty();
  return mode.empty() || mode == "windows-password" || mode == "entra-password" ||
         mode == "entra-service-principal";
}

std::span<const std::string_view> AuthModes() { return kModes; }

// Trims and lowercases before matching, so " SQL " and blank input both give the empty mode, and
// "Kerberos" gives "kerberos". Anything not in the table throws InvalidArgument.
std::string ParseAuthMode(std::string_view text) {
  const std::string mode = absl::AsciiStrToLower(absl::StripAsciiWhitespace(ToAbsl(text)));
  if (mode == "sql") return "";
  if (Find(mode) == nullptr)
    throw InvalidArgument(ks::StrCat("unknown authentication ", Quote(mode)));
  return mode;
}

std::string AuthModeString(std::string_view mode) {
  return mode.empty() ? "sql" : std::string(mode);
}

std::string AuthModeLabel(std::string_view mode) {
  const Kind* kind = Find(mode);
  return std::string(kind == nullptr ? mode : kind->label);
}

std::string UserMeaning(std::string_view mode) {
  const Kind* kind = Find(mode);
  return std::string(kind == nullptr ? "the login name" : kind->user_meaning);
}

std::string SecretMeaning(const Auth& auth) {
  if (auth.mode == "kerberos") return "the password (blank: a ticket from kinit, or the keytab)";
  if (auth.mode == "entra-service-principal") {
    return auth.certificate_path.empty() ? "a client secret (or a certificate file)"
                                         : "the certificate file's password, if it has one";
  }
  return "a password";
}

// Tests the prefix only, without consulting the table, so an unknown name starting with "entra-"
// counts too.
bool IsEntra(std::string_view mode) { return absl::StartsWith(ToAbsl(mode), "entra-"); }

// The checks run from general to specific: a plain login is accepted for every engine, any other
// mode needs SQL Server, and only then do the operating system and edition count. Modes without a
// condition of their own reach the table lookup at the end.
std::string AuthAvailable(std::string_view engine, std::string_view mode, std::string_view os,
                          bool desktop) {
  if (mode.empty()) return "";
  if (engine != engine::kMSSQL) {
    return ks::StrCat(AuthModeString(mode), " authentication is only for SQL Server");
  }
  if (mode == "windows") {
    if (os == "windows") return "";
    return ks::StrCat(kWindowsSignInLabel, " needs ", brand::Product(),
                      " to run on Windows; from macOS or Linux use a Windows account with its "
                      "password, or Kerberos");
  }
  if (mode == "kerberos") {
    if (os != "windows") return "";
    return ks::StrCat("on Windows, Kerberos is what ", kWindowsSignInLabel, " and ",
                      kWindowsAccountLabel, " already use; choose one of those");
  }
  if (mode == "entra-interactive") {
    if (desktop) return "";
    return "browser sign-in needs the desktop edition: on a server nobody is at the machine to "
           "sign in; use a service principal or a managed identity";
  }
  if (Find(mode) != nullptr) return "";
  return ks::StrCat("unknown authentication ", Quote(AuthModeString(mode)));
}

std::string CheckAuthUser(std::string_view user, const Auth& auth) {
  if (auth.UserRequired() && user.empty()) {
    return ks::StrCat(AuthModeLabel(auth.mode), " needs ", UserMeaning(auth.mode));
  }
  if (auth.mode.empty() && user.find('\\') != std::string_view::npos) {
    return "a SQL Server login cannot contain \"\\\"; for a Windows account (DOMAIN\\user) choose "
           "a Windows sign-in";
  }
  if (auth.mode == "windows-password") {
    const size_t slash = user.find('\\');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == user.size()) {
      return "a Windows account is written DOMAIN\\user (for a local account of the database "
             "server, SERVERNAME\\user)";
    }
  }
  return "";
}

std::string CheckAuthSecret(const Auth& auth, std::string_view password) {
  if (auth.Secret() == "required" && password.empty()) {
    return ks::StrCat(AuthModeLabel(auth.mode), " needs ", SecretMeaning(auth));
  }
  return "";
}

// The user is checked first, so when both user and password are missing the message names the
// user.
void ValidateMssqlAuth(const Config& cfg) {
  if (std::string refusal = CheckAuthUser(cfg.user, cfg.auth); !refusal.empty()) {
    throw InvalidArgument(refusal);
  }
  if (std::string refusal = CheckAuthSecret(cfg.auth, cfg.password); !refusal.empty()) {
    throw InvalidArgument(refusal);
  }
}

bool IsDriverAuthKey(std::string_view name) {
  for (std::string_view key : kDriverAuthKeys) {
    if (absl::EqualsIgnoreCase(ToAbsl(name), ToAbsl(key))) return true;
  }
  return false;
}

// The map compares keys case-sensitively, so a direct lookup of "encrypt" would miss "Encrypt";
// scanning all keys finds either.
bool HasKeyFold(const std::map<std::string, std::string>& params, std::string_view name) {
  for (const auto& [key, value] : params) {
    if (absl::EqualsIgnoreCase(key, ToAbsl(name))) return true;
  }
  return false;
}

// Changes params in place and returns the credentials separately. The mode is tested before spn is
// used because cfg.auth may not have been through Normalized.
UserInfo MssqlAuthParams(std::string_view os, std::map<std::string, std::string>& params,
                         const Config& cfg) {
  const Auth& auth = cfg.auth;
  const UserInfo given{cfg.user, cfg.password};
  if (!auth.spn.empty() &&
      (auth.mode == "windows" || auth.mode == "windows-password" || auth.mode == "kerberos")) {
    Set(params, "ServerSPN", auth.spn);
  }
  if (auth.mode == "windows") {
    Set(params, "authenticator", "winsspi");
    // Empty credentials leave the sign-in to the account running the program, even if cfg still
    // holds a user or password.
    return {};
  }
  if (auth.mode == "kerberos") {
    Set(params, "authenticator", "krb5");
    const std::pair<std::string_view, const std::string*> files[] = {
        {"krb5-configfile", &auth.krb5_config},
        {"krb5-keytabfile", &auth.keytab},
        {"krb5-credcachefile", &auth.cred_cache},
        {"krb5-realm", &auth.realm}};
    for (const auto& [key, value] : files) {
      // Blank settings are left out, so no empty Kerberos parameter is added.
      if (!value->empty()) Set(params, std::string(key), *value);
    }
    return given;
  }
  if (auth.mode == "windows-password") {
    Set(params, "authenticator", os == "windows" ? "winsspi" : "ntlm");
    return given;
  }
  if (IsEntra(auth.mode)) {
    // Encryption is switched on only when the caller gave no such setting in any letter case; a
    // given value stands.
    if (!HasKeyFold(params, "encrypt")) Set(params, "encrypt", "true");
    return {};
  }
  return given;
}

std::string EscapeQueryValue(std::string_view text) { return Escape(text, "", "+"); }

// Differs from EscapeQueryValue in the space and the kept signs: "a b&c" becomes "a%20b&c" here
// but "a+b%26c" there.
std::string EscapeUserInfo(std::string_view text) { return Escape(text, "$&+=;,", "%20"); }

std::string RedactSecret(std::string_view text, std::string_view secret) {
  // A secret of one or two characters would match all over ordinary text, so it is left unmasked.
  if (secret.size() < 3) return std::string(text);
  std::string result(text);
  // An error may quote the secret raw or in an escaped form. For "p@ss w" the four forms are "p@ss
  // w", "p%40ss+w", "p@ss%20w" and "p%40ss%20w".
  for (const std::string& form : {std::string(secret), EscapeQueryValue(secret),
                                  Escape(secret, "$&+:=@", "%20"), EscapeUserInfo(secret)}) {
    absl::StrReplaceAll({{form, ToAbsl(kMask)}}, &result);
  }
  return result;
}

std::exception_ptr RedactErr(std::exception_ptr error, std::string_view secret) {
  if (error == nullptr || secret.size() < 3) return error;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // Any failure's text may carry the secret.
    const std::string masked = RedactSecret(e.what(), secret);
    // An error whose text does not hold the secret keeps its type and nested causes. Otherwise a
    // new runtime_error carries just the masked text, because nesting the original would keep the
    // secret reachable.
    if (masked == e.what()) return error;
    return std::make_exception_ptr(std::runtime_error(masked));
  } catch (...) {  // Not an exception with a text: nothing to mask.
    return error;
  }
}

}  // namespace ks::live::connectors
