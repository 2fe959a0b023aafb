// File: plugins/live/sign_in.h
//
// The sign-in choices of SQL Server sources: the modes, which settings each mode uses, where a
// mode is available, what the user field must hold and whether a password is needed. The
// other engines sign in with a user and password only.
//
// Example:
//   std::string mode = ParseAuthMode("Kerberos");                 // "kerberos"
//   AuthAvailable("mssql", mode, "linux", false);                  // "" (available)
//
// Pure functions over fixed tables; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace ks::plugins::live {

// The sign-in settings of a SQL Server source; a mode keeps only the fields it uses.
struct SignIn {
  std::string mode;  // "" is the SQL Server login
  std::string spn;
  std::string krb5_config;
  std::string keytab;
  std::string cred_cache;
  std::string realm;
  std::string tenant_id;
  std::string app_id;
  std::string certificate_path;
};

// The mode named by `text` (trimmed, any case; "sql" is the SQL Server login ""). Throws
// ks::InvalidArgument "unknown authentication %q" for any other text.
std::string ParseAuthMode(std::string_view text);

// `fields` under `mode` with only the fields that mode uses.
SignIn Normalized(std::string_view mode, SignIn fields);

// "" when `mode` may be used on `engine` on this operating system ("windows", "linux", ...)
// and edition; otherwise the sentence saying why not.
std::string AuthAvailable(std::string_view engine, std::string_view mode, std::string_view os,
                          bool desktop);

// "" when `user` suits `mode`; otherwise the sentence saying what it must hold.
std::string CheckAuthUser(std::string_view user, std::string_view mode);

// Whether the mode cannot sign in without a password or client secret.
bool SecretRequired(const SignIn& sign_in);

// The mode's label in the connection form ("Kerberos (macOS, Linux)").
std::string AuthLabel(std::string_view mode);

// The mode as the connectors name it in sentences ("Microsoft Entra password sign-in").
std::string ConnectorAuthLabel(std::string_view mode);

// The mode read from a source's "auth" setting (blank: the SQL Server login ""), or "" when the
// setting names no mode.
std::string SignInModeOf(std::string_view auth_setting);

// Whether a driver parameter is one the sign-in choice sets (compared in any case).
bool IsDriverAuthKey(std::string_view name);

}  // namespace ks::plugins::live
