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

#include "live/connectors/mssql_auth.h"

namespace ks::plugins::live {

// The sign-in settings of a SQL Server source; a mode keeps only the fields it uses. The rules
// themselves are the connectors' (live/connectors/mssql_auth.h).
using SignIn = ks::live::connectors::Auth;
using ks::live::connectors::AuthAvailable;
using ks::live::connectors::CheckAuthSecret;
using ks::live::connectors::CheckAuthUser;
using ks::live::connectors::IsDriverAuthKey;
using ks::live::connectors::ParseAuthMode;

// `fields` under `mode` with only the fields that mode uses.
SignIn Normalized(std::string_view mode, SignIn fields);

// The mode's label in the connection form ("Kerberos (macOS, Linux)").
std::string AuthLabel(std::string_view mode);

// The mode as the connectors name it in sentences ("Microsoft Entra password sign-in").
std::string ConnectorAuthLabel(std::string_view mode);

// The mode read from a source's "auth" setting (blank: the SQL Server login ""), or "" when the
// setting names no mode.
std::string SignInModeOf(std::string_view auth_setting);

}  // namespace ks::plugins::live
