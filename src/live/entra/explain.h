// File: live/entra/explain.h
//
// Plain explanations of SQL Server's login failures: the usual causes of a refused Windows,
// Kerberos or Microsoft Entra sign-in, or of a login that cannot open its database, and what to
// do about each, added in parentheses after the failure's own text.
//
// Example:
//   std::exception_ptr shown = ExplainMssqlLogin("sales", error, "kerberos", 18456);
//
// A pure function of its arguments; safe from any thread.
#pragma once

#include <exception>
#include <string_view>

namespace ks::live::entra {

// `error` (the first failure of a connector's ping) as "<its text> (<explanation>)", the
// original still nested inside for tests of its kind and number; `error` itself when no
// explanation fits, when it is or wraps SignInNeeded, or when it is null. `server_number` is
// the SQL Server error number the driver reported (0: none); `mode` the sign-in kind ("" is
// the SQL Server login); `database` the configured database.
std::exception_ptr ExplainMssqlLogin(std::string_view database, std::exception_ptr error,
                                     std::string_view mode, int server_number);

}  // namespace ks::live::entra
