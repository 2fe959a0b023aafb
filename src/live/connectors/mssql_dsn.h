// File: live/connectors/mssql_dsn.h
//
// What a SQL Server source hands its client driver: the server, the user information the
// sign-in kind yields and the connection keys (database, application name, time-outs,
// read-only intent, driver parameters, sign-in keys), and the same written as one
// "sqlserver://" connection string. Only keys the driver carries out are accepted, so that no
// setting is dropped unnoticed; the encryption choice "strict" is refused, since the driver
// cannot speak it and a weaker encryption must never stand in for it.
//
// Example:
//   MssqlTarget target = MssqlTargetFor("linux", cfg);   // throws ks::InvalidArgument
//   std::string dsn = MssqlDsn("linux", cfg);   // "sqlserver://sa:...@db:1433?app+name=..."
//
// Pure functions; safe from any thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "live/connectors/types.h"

namespace ks::live::connectors {

struct MssqlTarget {
  std::string source;  // the source's name
  std::string host;
  int port = 0;
  std::string user;                         // both empty: no user information
  std::string password;                     // a secret
  std::map<std::string, std::string> keys;  // key names as written
};

// The target for `cfg` (limits defaulted) as the program runs on `os`. Throws
// ks::InvalidArgument for a driver parameter the sign-in choice sets, one the driver does not
// know, or an encryption it cannot give.
MssqlTarget MssqlTargetFor(std::string_view os, const Config& cfg);

// The target written as a URL: "sqlserver://", the user information when present, host and
// port, and the keys sorted and escaped as a URL query.
std::string MssqlDsn(std::string_view os, const Config& cfg);

// The value of the key named `name` in any letter case, or "" when absent.
std::string KeyValue(const std::map<std::string, std::string>& keys, std::string_view name);

// The encryption an "encrypt" value asks for.
enum class MssqlEncryption {
  kSignInOnly,  // no "encrypt": at least the sign-in travels encrypted
  kRequired,    // "true", "yes", "mandatory": always, the certificate and host name checked
  kOff,         // "disable", "false", "no", "optional": as the server asks, nothing checked
};
// Throws ks::InvalidArgument for "strict" (saying why) and for a value that names none.
MssqlEncryption ParseEncryption(std::string_view value);

// This operating system's name as the sign-in kinds want it ("windows" on Windows).
std::string_view ThisOperatingSystem();

}  // namespace ks::live::connectors
