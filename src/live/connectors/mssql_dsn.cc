#include "live/connectors/mssql_dsn.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>

#include <cmath>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "live/connectors/mssql_auth.h"

namespace ks::live::connectors {
namespace {

// Every key the SQL Server driver carries out (compared in any case); it would drop others.
constexpr std::string_view kDriverKeys[] = {
    "database",          "app name",
    "dial timeout",      "connection timeout",
    "applicationintent", "authenticator",
    "serverspn",         "krb5-configfile",
    "krb5-keytabfile",   "krb5-credcachefile",
    "krb5-realm",        "encrypt",
    "certificate",       "hostnameincertificate",
    "workstation id",    "language",
    "packet size",
};

bool IsDriverKey(std::string_view name) {
  for (std::string_view key : kDriverKeys) {
    if (absl::EqualsIgnoreCase(ToAbsl(name), ToAbsl(key))) return true;
  }
  return false;
}

// The map would keep "Database" and "database" as two entries; this removes every spelling of
// `name`.
void EraseFold(std::map<std::string, std::string>& keys, std::string_view name) {
  std::erase_if(keys,
                [&](const auto& key) { return absl::EqualsIgnoreCase(key.first, ToAbsl(name)); });
}

// Whole seconds, a fraction counting as a full second.
std::string Seconds(absl::Duration d) {
  // Rounding up keeps a short time-out from turning into 0: 200 ms gives "1" and 1.5 s gives "2".
  return ks::StrCat(static_cast<int64_t>(std::ceil(absl::ToDoubleSeconds(d))));
}

}  // namespace

// Letter case is ignored but blanks are not trimmed, and an empty value is refused like any
// unknown word.
MssqlEncryption ParseEncryption(std::string_view value) {
  const std::string lower = absl::AsciiStrToLower(ToAbsl(value));
  if (lower == "true" || lower == "yes" || lower == "mandatory") return MssqlEncryption::kRequired;
  if (lower == "disable" || lower == "false" || lower == "no" || lower == "optional") {
    return MssqlEncryption::kOff;
  }
  if (lower == "strict") {
    throw InvalidArgument(
        "encryption \"strict\" (TDS 8) cannot be used: this system's SQL Server driver "
        "(FreeTDS 1.3) does not speak it; choose \"true\" (encrypted, the server's certificate "
        "checked)");
  }
  throw InvalidArgument(
      ks::StrCat("encrypt ", Quote(value), " is not an encryption choice; use true or disable"));
}

MssqlTarget MssqlTargetFor(std::string_view os, const Config& given) {
  const Limits limits = given.limits.WithDefaults();
  MssqlTarget target{.source = given.name, .host = given.host, .port = given.port};
  std::map<std::string, std::string>& keys = target.keys;
  keys["database"] = given.database;
  keys["app name"] = brand::Current().file_prefix;
  keys["dial timeout"] = Seconds(limits.connect_timeout);
  // Longer than a query and a connect together, so the query's own limit runs out first: 60 s and
  // 10 s give 100.
  keys["connection timeout"] =
      Seconds(limits.query_timeout + limits.connect_timeout + absl::Seconds(30));
  for (const auto& [name, value] : given.params) {
    // Tested before the list of known keys, so that a sign-in key gets the message naming its real
    // cause.
    if (IsDriverAuthKey(name)) {
      throw InvalidArgument(ks::StrCat("driver parameter ", Quote(name),
                                       " is set by the authentication choice; remove it from the "
                                       "driver parameters"));
    }
    if (!IsDriverKey(name)) {
      throw InvalidArgument(ks::StrCat("driver parameter ", Quote(name),
                                       " is not one the SQL Server driver understands; remove it "
                                       "from the driver parameters"));
    }
    // Lets a parameter "Database" replace the default "database" instead of standing beside it.
    EraseFold(keys, name);
    keys[name] = value;
  }
  // Applies when no parameter has set the intent in any spelling; a value given there stands.
  if (!HasKeyFold(keys, "ApplicationIntent")) keys["ApplicationIntent"] = "ReadOnly";
  // An SPN in the sign-in settings takes precedence over one among the driver parameters, whatever
  // its spelling.
  if (!given.auth.spn.empty()) EraseFold(keys, "ServerSPN");
  const UserInfo user = MssqlAuthParams(os, keys, given);
  target.user = user.user;
  target.password = user.password;
  // Called for its exception alone; the result is not used. It stands after the sign-in keys so
  // that the final value is checked.
  if (const std::string encrypt = KeyValue(keys, "encrypt"); !encrypt.empty()) {
    ParseEncryption(encrypt);
  }
  return target;
}

// The result carries the password in escaped form, so mask it with RedactSecret before it reaches
// a log or message.
std::string MssqlDsn(std::string_view os, const Config& cfg) {
  const MssqlTarget target = MssqlTargetFor(os, cfg);
  std::string out = "sqlserver://";
  if (!target.user.empty() || !target.password.empty()) {
    out += ks::StrCat(EscapeUserInfo(target.user), ":", EscapeUserInfo(target.password), "@");
  }
  // A colon in the host marks an IPv6 address, which needs brackets to set it apart from the port:
  // "::1" with 1433 gives "[::1]:1433".
  const bool ipv6 = target.host.find(':') != std::string::npos;
  out += ks::StrCat(ipv6 ? "[" : "", target.host, ipv6 ? "]" : "", ":", target.port);
  std::string_view separator = "?";
  for (const auto& [key, value] : target.keys) {  // std::map: sorted by key
    out += ks::StrCat(separator, EscapeQueryValue(key), "=", EscapeQueryValue(value));
    separator = "&";
  }
  return out;
}

// An absent key and a key with an empty value look the same to the caller.
std::string KeyValue(const std::map<std::string, std::string>& keys, std::string_view name) {
  for (const auto& [key, value] : keys) {
    if (absl::EqualsIgnoreCase(key, ToAbsl(name))) return value;
  }
  return "";
}

std::string_view ThisOperatingSystem() {
#ifdef _WIN32
  return "windows";
#else
  return "linux";
#endif
}

}  // namespace ks::live::connectors
