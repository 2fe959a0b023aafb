#include "plugins/live/sign_in.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>

#include <array>
#include <map>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::plugins::live {
namespace {

struct Mode {
  std::string_view id;     // "" is the SQL Server login
  std::string_view label;  // as the connection form shows it
  std::string_view user_meaning;
};

// In the connectors' order.
constexpr std::array<Mode, 8> kModes = {{
    {"", "SQL Server login", "the login name"},
    {"windows", "This computer's Windows sign-in",
     "nothing: the account running this program is used"},
    {"windows-password", "A Windows account (DOMAIN\\user and password)",
     "the account as DOMAIN\\user"},
    {"kerberos", "Kerberos (macOS, Linux)", "the principal, user or user@REALM"},
    {"entra-interactive", "Microsoft Entra ID, sign in in the browser",
     "an optional sign-in name to suggest"},
    {"entra-service-principal", "Microsoft Entra ID service principal",
     "the application (client) ID"},
    {"entra-managed-identity", "Azure managed identity",
     "the client ID of a user-assigned identity (blank: the system-assigned one)"},
    {"entra-password", "Microsoft Entra ID password",
     "the user's sign-in name (like ana@example.com)"},
}};

const Mode* FindMode(std::string_view id) {
  for (const Mode& mode : kModes) {
    if (mode.id == id) return &mode;
  }
  return nullptr;
}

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
    "integrated security",
    "trusted_connection",
};

// Modes whose user field must not be blank.
bool NeedsUser(std::string_view mode) {
  return mode == "" || mode == "windows-password" || mode == "entra-password" ||
         mode == "entra-service-principal";
}

}  // namespace

std::string ParseAuthMode(std::string_view text) {
  const std::string mode = absl::AsciiStrToLower(absl::StripAsciiWhitespace(ToAbsl(text)));
  if (mode == "sql") return "";
  if (mode.empty() || FindMode(mode) == nullptr) {
    throw InvalidArgument(ks::StrCat("unknown authentication ", Quote(text)));
  }
  return mode;
}

SignIn Normalized(std::string_view mode, SignIn fields) {
  SignIn kept{.mode = std::string(mode)};
  if (mode == "windows" || mode == "windows-password" || mode == "kerberos") {
    kept.spn = std::move(fields.spn);
  }
  if (mode == "kerberos") {
    kept.krb5_config = std::move(fields.krb5_config);
    kept.keytab = std::move(fields.keytab);
    kept.cred_cache = std::move(fields.cred_cache);
    kept.realm = std::move(fields.realm);
  }
  if (absl::StartsWith(ToAbsl(mode), "entra-") && mode != "entra-managed-identity") {
    kept.tenant_id = std::move(fields.tenant_id);
  }
  if (mode == "entra-password" || mode == "entra-interactive") {
    kept.app_id = std::move(fields.app_id);
  }
  if (mode == "entra-service-principal") kept.certificate_path = std::move(fields.certificate_path);
  return kept;
}

std::string AuthAvailable(std::string_view engine, std::string_view mode, std::string_view os,
                          bool desktop) {
  if (mode.empty()) return "";
  const std::string label = AuthLabel(mode);
  if (engine != "mssql") return ks::StrCat(label, " authentication is only for SQL Server");
  if (mode == "windows" && os != "windows") {
    return ks::StrCat(label, " works only when this program runs on Windows");
  }
  if (mode == "kerberos" && os == "windows") {
    return "Kerberos is for macOS and Linux; on Windows choose Windows sign-in, which already "
           "uses it";
  }
  if (mode == "entra-interactive" && !desktop) {
    return ks::StrCat(label, " needs the desktop edition, where a browser can open");
  }
  return "";
}

std::string CheckAuthUser(std::string_view user, std::string_view mode) {
  const Mode* found = FindMode(mode);
  if (found == nullptr) return "";
  if (NeedsUser(mode) && user.empty()) {
    return ks::StrCat(AuthLabel(mode), " needs ", found->user_meaning);
  }
  if (mode == "windows-password" && !user.empty()) {
    const size_t slash = user.find('\\');
    if (slash == std::string_view::npos || slash == 0 || slash + 1 == user.size()) {
      return "a Windows account is written DOMAIN\\user";
    }
  }
  if (mode.empty() && absl::StrContains(ToAbsl(user), "\\")) {
    return "a SQL Server login has no backslash; for DOMAIN\\user choose a Windows account";
  }
  return "";
}

bool SecretRequired(const SignIn& sign_in) {
  const std::string_view mode = sign_in.mode;
  if (mode.empty() || mode == "windows-password" || mode == "entra-password") return true;
  return mode == "entra-service-principal" && sign_in.certificate_path.empty();
}

std::string AuthLabel(std::string_view mode) {
  const Mode* found = FindMode(mode);
  return found == nullptr ? std::string(mode) : std::string(found->label);
}

std::string ConnectorAuthLabel(std::string_view mode) {
  static const std::map<std::string_view, std::string_view> kLabels = {
      {"", "a SQL Server login"},
      {"windows", "Windows sign-in"},
      {"windows-password", "a Windows account"},
      {"kerberos", "Kerberos"},
      {"entra-password", "Microsoft Entra password sign-in"},
      {"entra-interactive", "Microsoft Entra browser sign-in"},
      {"entra-managed-identity", "a managed identity"},
      {"entra-service-principal", "a Microsoft Entra service principal"},
  };
  auto found = kLabels.find(mode);
  return std::string(found == kLabels.end() ? mode : found->second);
}

std::string SignInModeOf(std::string_view auth_setting) {
  const absl::string_view trimmed = absl::StripAsciiWhitespace(ToAbsl(auth_setting));
  try {
    return ParseAuthMode(trimmed.empty() ? "sql" : ToStd(trimmed));
  } catch (const InvalidArgument&) {
    return "";
  }
}

bool IsDriverAuthKey(std::string_view name) {
  const std::string lower = absl::AsciiStrToLower(ToAbsl(name));
  for (std::string_view key : kDriverAuthKeys) {
    if (lower == key) return true;
  }
  return false;
}

}  // namespace ks::plugins::live
