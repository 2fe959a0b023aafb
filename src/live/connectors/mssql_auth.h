// File: live/connectors/mssql_auth.h
//
// The ways a SQL Server source signs in: the eight sign-in kinds and what each means for the
// form (labels, what the user and password fields hold), where each kind can be used, the
// checks of the user name and secret, the connection keys each kind adds, the key names only
// the sign-in choice may set, and the masking of the secret in texts that may carry it.
//
// A kind is its text: "" (a SQL Server login), "windows", "windows-password", "kerberos",
// "entra-interactive", "entra-service-principal", "entra-managed-identity", "entra-password".
//
// Example:
//   std::string mode = ParseAuthMode(" Kerberos ");          // "kerberos"
//   std::string why = AuthAvailable("mssql", mode, "linux", false);   // "" (available)
//
// Pure functions over fixed tables; safe from any thread.
#pragma once

#include <exception>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "live/connectors/types.h"

namespace ks::live::connectors {

// The eight kinds in the order the connection form offers them.
std::span<const std::string_view> AuthModes();

// The kind named by `text` (trimmed, any case; blank and "sql" are the SQL Server login "").
// Throws ks::InvalidArgument "unknown authentication %q" (trimmed, lower case) for any other.
std::string ParseAuthMode(std::string_view text);

// How the kind is written in settings ("sql" for ""), and its label inside sentences. An
// unknown text gives itself for both.
std::string AuthModeString(std::string_view mode);
std::string AuthModeLabel(std::string_view mode);
// What the user-name field holds for the kind ("the login name" for an unknown text).
std::string UserMeaning(std::string_view mode);
// What the password field holds for the record's kind.
std::string SecretMeaning(const Auth& auth);
// Whether the kind presents a Microsoft Entra ID token.
bool IsEntra(std::string_view mode);

// "" when `mode` may be used on `engine` on the operating system `os` ("windows" on Windows)
// and edition; otherwise the sentence saying why not.
std::string AuthAvailable(std::string_view engine, std::string_view mode, std::string_view os,
                          bool desktop);

// "" when the (trimmed) user name suits the record; otherwise the sentence saying what it holds.
std::string CheckAuthUser(std::string_view user, const Auth& auth);
// "" when the password suits the record (a required secret is present); else the sentence.
std::string CheckAuthSecret(const Auth& auth, std::string_view password);

// The checks the connector runs before it builds anything: CheckAuthUser, then
// CheckAuthSecret. Throws ks::InvalidArgument with the first refusal.
void ValidateMssqlAuth(const Config& cfg);

// Whether `name` is a connection key only the sign-in choice sets (any case, nothing trimmed).
bool IsDriverAuthKey(std::string_view name);
// Whether `params` holds a key equal to `name` in any letter case.
bool HasKeyFold(const std::map<std::string, std::string>& params, std::string_view name);

// The user name and password the connection string carries; both empty: none.
struct UserInfo {
  std::string user;
  std::string password;
};

// Adds the sign-in keys of `cfg.auth` to `params` (replacing keys of the same name) and gives
// the user information to send.
UserInfo MssqlAuthParams(std::string_view os, std::map<std::string, std::string>& params,
                         const Config& cfg);

// `text` with `secret` (3 bytes or more) replaced by six mask dots, as typed and in the forms a
// URL carries it: a query value, a path segment and the password of the user information.
std::string RedactSecret(std::string_view text, std::string_view secret);
// `error` with its text masked; the very same error when the text holds no secret.
std::exception_ptr RedactErr(std::exception_ptr error, std::string_view secret);

// The escaped forms RedactSecret masks; the connection string writes its user information so.
std::string EscapeUserInfo(std::string_view text);
std::string EscapeQueryValue(std::string_view text);

}  // namespace ks::live::connectors
