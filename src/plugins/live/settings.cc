/*
 * Turns the text settings and secrets of a connection form into a connectors::Config, or throws
 * plugin::Invalid naming a form field. ConnectorConfig drives the work: it fills the address and
 * account itself, then hands the same configuration to the Read helpers, which add to it. Their
 * order matters. Driver parameters are read before the encryption choice so that a written
 * parameter wins, and the Oracle and SQL Server checks run once the user, password and parameters
 * they may look at are in place.
 */
#include "plugins/live/settings.h"

#include <absl/algorithm/container.h>
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "base/strings.h"
#include "base/text.h"
#include "live/connectors/mssql_dsn.h"
#include "live/connectors/oracle_target.h"
#include "plugin/errors.h"
#include "plugins/live/sign_in.h"

namespace ks::plugins::live {
namespace {

// MariaDB has its own id but shares the "mysql" engine, so rules that compare the engine cover
// both kinds while FindKind tells them apart. The table has static storage, which keeps the
// pointers and references handed out to its entries valid for the life of the program.
constexpr std::array<Kind, 5> kKinds = {{
    {"postgres", "postgres", "PostgreSQL", "postgres", 5432, 10},
    {"mysql", "mysql", "MySQL", "mysql", 3306, 20},
    {"mariadb", "mysql", "MariaDB", "mariadb", 3306, 30},
    {"mssql", "mssql", "SQL Server", "mssql", 1433, 40},
    {"oracle", "oracle", "Oracle", "oracle", 1521, 50},
}};

// These strings are both the values the form may send and the values handed to the driver, so they
// are matched exactly, case included.
constexpr std::string_view kPostgresEncryption[] = {"prefer", "require", "verify-full", "disable"};
constexpr std::string_view kMySQLEncryption[] = {"preferred", "skip-verify", "true", "false"};
constexpr std::string_view kMSSQLEncryption[] = {"true", "strict", "disable"};

// The driver parameter that carries the form's encryption choice, by engine.
std::string_view EncryptionParam(std::string_view engine) {
  if (engine == "postgres") return "sslmode";
  if (engine == "mysql") return "tls";
  if (engine == "mssql") return "encrypt";
  return "";
}

// A setting of nothing but blanks comes back empty, which the readers below treat as not filled
// in.
std::string Trimmed(const plugin::Config& config, std::string_view key) {
  return std::string(absl::StripAsciiWhitespace(config.Setting(key)));
}

// Not trimmed, unlike the plain settings, because a blank can be part of a password. A missing
// secret and an empty one look the same to the caller.
std::string Secret(const plugin::Config& config, const std::string& key) {
  auto found = config.secrets.find(key);
  return found == config.secrets.end() ? std::string() : found->second;
}

// Whether a driver parameter's name says it holds a secret.
bool IsSecretParam(std::string_view name) {
  // Matching ignores case, so "sslPassword" is caught by PASSWORD. KSO_WALLET is listed by its
  // full name because none of the other patterns would match the key under which ReadOracleTarget
  // stores the wallet.
  const std::string upper = absl::AsciiStrToUpper(absl::StripAsciiWhitespace(ToAbsl(name)));
  return upper == "KSO_WALLET" || absl::StrContains(upper, "PASSWORD") ||
         absl::StrContains(upper, "SECRET") || absl::EndsWith(upper, "TOKEN");
}

// The PostgreSQL and MySQL driver parameters that would send the connection to another
// server, port or account than the form's fields name.
constexpr std::string_view kEndpointParams[] = {"host", "hostaddr", "port",
                                                "user", "service",  "servicefile"};

bool IsEndpointParam(const Kind& kind, std::string_view name) {
  // MariaDB is covered too, through its "mysql" engine. For the other engines these names pass
  // this test.
  if (kind.engine != "postgres" && kind.engine != "mysql") return false;
  const std::string lower = absl::AsciiStrToLower(ToAbsl(name));
  return absl::c_linear_search(kEndpointParams, lower);
}

// Why `host` cannot be a server's address, or "" when it can. A host name or IP literal holds
// no blank or control character, and for the engines whose address is written as a URL none
// of the characters that end the URL's host part. The unspecified address names no server.
std::string HostProblem(const Kind& kind, std::string_view host) {
  // Read as unsigned char: where plain char is signed, the bytes of a non-ASCII name would be
  // negative and fail the blank test.
  for (unsigned char c : host) {
    if (c <= ' ' || c == 0x7f) {
      return "the server address must not contain spaces or control characters";
    }
  }
  // For PostgreSQL "db1/sales" is refused here, while a SQL Server name such as "db1\sales"
  // passes. The colon is not in the set, which lets IPv6 literals through.
  if ((kind.engine == "postgres" || kind.engine == "mysql") &&
      host.find_first_of("/?#@\\,") != std::string_view::npos) {
    return "the server address must be a host name or an IP address";
  }
  if (host == "0.0.0.0" || host == "::" || host == "[::]") {
    return ks::StrCat(host, " names no server: give the database server's name or IP address");
  }
  return "";
}

void ReadParams(const Kind& kind, const plugin::Config& config, connectors::Config& cc) {
  int line_number = 0;
  for (absl::string_view raw : absl::StrSplit(config.Setting("params"), '\n')) {
    // Blank and comment lines are counted as well, so the number in the message matches the line
    // the person sees in the field.
    ++line_number;
    const absl::string_view line = absl::StripAsciiWhitespace(raw);
    if (line.empty() || line.front() == '#') continue;
    // Only the first equals sign splits the line: "options=-c a=b" gives the key "options" and the
    // value "-c a=b". A line without one gets an empty key and is refused just below, so the value
    // is cut out only when the position is real.
    const size_t equals = line.find('=');
    const absl::string_view key =
        equals == absl::string_view::npos ? "" : absl::StripAsciiWhitespace(line.substr(0, equals));
    if (key.empty()) {
      throw plugin::Invalid("params", ks::StrCat("line ", line_number, " is not key=value"));
    }
    // The message quotes the key alone, so the value, which may be a real secret, is not repeated
    // in the error.
    if (IsSecretParam(ToStd(key))) {
      throw plugin::Invalid("params", ks::StrCat(Quote(ToStd(key)),
                                                 " looks like a secret: put it in a password "
                                                 "field, never in the driver parameters"));
    }
    if (IsEndpointParam(kind, ToStd(key))) {
      throw plugin::Invalid(
          "params", ks::StrCat(Quote(ToStd(key)),
                               " would override the server, port or user of the form; remove it"));
    }
    if (kind.engine == "mssql" && IsDriverAuthKey(ToStd(key))) {
      throw plugin::Invalid(
          "params", ks::StrCat(Quote(ToStd(key)), " is set by the sign-in choice; remove it"));
    }
    // A key written twice in the same spelling keeps the value of its last line.
    cc.params[std::string(key)] = std::string(absl::StripAsciiWhitespace(line.substr(equals + 1)));
  }
}

void ReadEncryption(const Kind& kind, const plugin::Config& config, connectors::Config& cc) {
  const std::string_view param = EncryptionParam(kind.engine);
  const std::string choice = Trimmed(config, "encryption");
  // Oracle has no such parameter, and a blank choice adds nothing to the parameters.
  if (param.empty() || choice.empty()) return;
  bool offered = false;
  for (std::string_view value : EncryptionChoices(kind.engine))
    offered = offered || value == choice;
  if (!offered) throw plugin::Invalid("encryption", "not one of the choices offered");
  cc.params.try_emplace(std::string(param), choice);  // a parameter written in params wins
}

void ReadOracleTarget(const plugin::Config& config, connectors::Config& cc) {
  // Blank and "service" both add no parameter; only the other two ways of connecting are passed
  // on.
  const std::string connect_by = Trimmed(config, "connect_by");
  if (connect_by == "sid" || connect_by == "descriptor") {
    cc.params["kso_connect_by"] = connect_by;
  } else if (!connect_by.empty() && connect_by != "service") {
    throw plugin::Invalid("connect_by", "choose service name, SID or connect string");
  }
  // The wallet and its password come from the secret store and are added here directly. The same
  // keys typed into the driver parameters have already been refused by IsSecretParam.
  if (std::string wallet = Secret(config, "wallet"); !wallet.empty()) {
    cc.params["kso_wallet"] = wallet;
  }
  if (std::string password = Secret(config, "wallet_password"); !password.empty()) {
    cc.params["WALLET PASSWORD"] = password;
  }
  if (std::string ca = Trimmed(config, "tls_ca"); !ca.empty()) cc.params["kso_tls_ca"] = ca;
  try {
    // Runs after the parameters above are set, since it judges the configuration as a whole.
    connectors::CheckOracleConnect(cc);
  } catch (const InvalidArgument& e) {
    throw plugin::Invalid("database", e.what());
  }
}

// The operating system this program runs on, as the sign-in rules name it.
std::string OperatingSystem() {
  utsname name{};
  // A failed uname is treated as Linux, so the sign-in rules still get a system name to work with.
  if (uname(&name) != 0) return "linux";
  return absl::AsciiStrToLower(name.sysname);
}

// What the SQL Server connector would refuse when it opens, refused while the form is saved:
// an encryption its driver cannot give and driver parameters it does not know.
void CheckMssqlTarget(const connectors::Config& cc) {
  // An "encrypt" line written in the driver parameters wins over the form's choice and was not
  // compared with the choices offered, so the value finally in force is parsed here. Doing this
  // before the target check reports a bad value against the encryption field.
  if (const std::string encrypt = connectors::KeyValue(cc.params, "encrypt"); !encrypt.empty()) {
    try {
      connectors::ParseEncryption(encrypt);
    } catch (const InvalidArgument& e) {
      throw plugin::Invalid("encryption", e.what());
    }
  }
  try {
    connectors::MssqlTargetFor(OperatingSystem(), cc);
  } catch (const InvalidArgument& e) {
    throw plugin::Invalid("params", e.what());
  }
}

// Expects cc.user, cc.password and cc.params to be filled already. Nothing is stored in cc until
// the mode, the platform, the user and the secret have each been accepted.
void ReadSignIn(const plugin::Config& config, connectors::Config& cc) {
  const std::string mode_text = Trimmed(config, "auth");
  std::string mode;
  try {
    // A blank choice means the "sql" mode.
    mode = ParseAuthMode(mode_text.empty() ? "sql" : mode_text);
  } catch (const InvalidArgument& e) {
    throw plugin::Invalid("auth", e.what());
  }
  SignIn sign_in = Normalized(mode, {.spn = Trimmed(config, "spn"),
                                     .krb5_config = Trimmed(config, "krb5_config"),
                                     .keytab = Trimmed(config, "keytab"),
                                     .cred_cache = Trimmed(config, "cred_cache"),
                                     .realm = Trimmed(config, "realm"),
                                     .tenant_id = Trimmed(config, "tenant_id"),
                                     .app_id = Trimmed(config, "app_id"),
                                     .certificate_path = Trimmed(config, "certificate_path")});
  if (std::string refusal = AuthAvailable("mssql", mode, OperatingSystem(), config.desktop);
      !refusal.empty()) {
    throw plugin::Invalid("auth", refusal);
  }
  if (std::string refusal = CheckAuthUser(cc.user, sign_in); !refusal.empty()) {
    throw plugin::Invalid("user", refusal);
  }
  if (std::string refusal = CheckAuthSecret(sign_in, cc.password); !refusal.empty()) {
    throw plugin::Invalid("password", refusal);
  }
  // Set before the target check, which is given the whole of cc.
  cc.auth = sign_in;
  CheckMssqlTarget(cc);
  cc.read_uncommitted = Truthy(config.Setting("read_uncommitted"));
}

std::optional<int64_t> WholeNumber(const plugin::Config& config, std::string_view key) {
  const std::string text = Trimmed(config, key);
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  // SimpleAtoi accepts a leading plus, so that is refused separately. "+5", "12.5" and a number
  // too large for 64 bits all throw, while "-5" is returned and left to the caller to judge. Blank
  // text has already returned, so front() has a character to read.
  if (!absl::SimpleAtoi(text, &value) || text.front() == '+') {
    throw plugin::Invalid(std::string(key), "must be a whole number");
  }
  return value;
}

void ReadLimits(const plugin::Config& config, connectors::Config& cc) {
  const std::optional<int64_t> timeout = WholeNumber(config, "query_timeout_seconds");
  const std::optional<int64_t> max_rows = WholeNumber(config, "max_rows");
  const std::optional<int64_t> full_scan = WholeNumber(config, "full_scan_row_limit");
  const std::optional<int64_t> concurrent = WholeNumber(config, "max_concurrent");
  // The full-scan limit is left out of this test because a negative value has a meaning for it
  // further down.
  if (timeout.value_or(0) < 0 || max_rows.value_or(0) < 0) {
    throw plugin::Invalid("query_timeout_seconds", "limits must be 0 (the default) or more");
  }
  if (concurrent.value_or(0) < 0 || concurrent.value_or(0) > 16) {
    throw plugin::Invalid("max_concurrent", "must be from 1 to 16 (0 or blank = the default, 2)");
  }
  constexpr int64_t kMaxRowLimit = INT32_MAX;
  connectors::Limits& limits = cc.limits;
  // The source's own limits are the starting point; a blank or 0 in the form leaves them in force,
  // and the form's other values replace them below.
  limits.connect_timeout = config.limits.connect_timeout;
  limits.query_timeout = config.limits.query_timeout;
  limits.max_rows = config.limits.max_rows;
  limits.max_concurrent = config.limits.max_concurrent;
  limits.full_scan_row_limit = config.limits.full_scan_row_limit;
  limits.max_estimated_rows = config.limits.max_estimated_rows;
  // The range check above keeps this at 16 or less, so narrowing to int loses nothing.
  if (concurrent.value_or(0) > 0) limits.max_concurrent = static_cast<int>(*concurrent);
  if (timeout.value_or(0) > 0) limits.query_timeout = absl::Seconds(*timeout);
  if (max_rows.value_or(0) > 0) {
    // Capped before the cast so that a huge entry cannot wrap: 3000000000 becomes 2147483647.
    limits.max_rows = static_cast<int>(std::min(*max_rows, kMaxRowLimit));
  }
  // Every negative entry is stored as -1, so "-7" and "-1" give the same limit.
  if (full_scan.value_or(0) != 0) limits.full_scan_row_limit = *full_scan < 0 ? -1 : *full_scan;
  limits = limits.WithDefaults();
}

}  // namespace

std::span<const Kind> Kinds() { return kKinds; }

// The id must match exactly, case included; an unknown one gives null, which the caller has to
// check.
const Kind* FindKind(std::string_view id) {
  for (const Kind& kind : kKinds) {
    if (kind.id == id) return &kind;
  }
  return nullptr;
}

// The result views static arrays, so it can be kept. An engine with no encryption choice, such as
// Oracle, gets an empty span.
std::span<const std::string_view> EncryptionChoices(std::string_view engine) {
  if (engine == "postgres") return kPostgresEncryption;
  if (engine == "mysql") return kMySQLEncryption;
  if (engine == "mssql") return kMSSQLEncryption;
  return {};
}

// Any other text, blank included, counts as false and raises no error.
bool Truthy(std::string_view text) {
  const std::string lower = absl::AsciiStrToLower(absl::StripAsciiWhitespace(ToAbsl(text)));
  return lower == "1" || lower == "on" || lower == "yes" || lower == "true";
}

// Checks run in sequence and the first failure throws, so the person learns of one problem at a
// time. The configuration is a local value, so a throw leaves nothing half-filled behind.
connectors::Config ConnectorConfig(const Kind& kind, const plugin::Config& config) {
  connectors::Config cc;
  cc.name = config.name;
  cc.engine = std::string(kind.engine);
  cc.host = Trimmed(config, "host");
  cc.database = Trimmed(config, "database");
  cc.user = Trimmed(config, "user");
  cc.password = Secret(config, "password");
  const bool oracle = kind.engine == "oracle";
  // Oracle may leave the host blank, since its database field can hold a whole connect string; a
  // blank host then passes HostProblem as well.
  if (cc.host.empty() && !oracle) {
    throw plugin::Invalid("host", "the server address is required");
  }
  if (std::string problem = HostProblem(kind, cc.host); !problem.empty()) {
    throw plugin::Invalid("host", problem);
  }
  if (cc.database.empty()) {
    throw plugin::Invalid("database", oracle ? "the service name, SID or connect string is required"
                                             : "the database name is required");
  }
  cc.port = kind.port;
  if (const std::string port = Trimmed(config, "port"); !port.empty()) {
    int value = 0;
    // SimpleAtoi alone would accept a sign, so the digits are tested first: "+1433" fails there,
    // "70000" fails the range and "99999999999" fails the conversion. A blank port keeps the
    // default of the kind.
    const bool digits = absl::c_all_of(port, [](char c) { return absl::ascii_isdigit(c); });
    if (!digits || !absl::SimpleAtoi(port, &value) || value < 1 || value > 65535) {
      throw plugin::Invalid("port", "the port must be a number between 1 and 65535");
    }
    cc.port = value;
  }
  ReadParams(kind, config, cc);
  ReadEncryption(kind, config, cc);
  if (oracle) ReadOracleTarget(config, cc);
  // For SQL Server, whether a user and password are needed depends on the sign-in mode, so
  // ReadSignIn decides it.
  if (kind.engine != "mssql") {
    if (cc.user.empty()) throw plugin::Invalid("user", "the user name is required");
    if (cc.password.empty()) throw plugin::Invalid("password", "the password is required");
  } else {
    ReadSignIn(config, cc);
  }
  // Empty items are dropped, so "sales, ,hr" gives two schemas and a blank setting gives none.
  // Order and repeats are kept as typed.
  for (absl::string_view schema : absl::StrSplit(config.Setting("schemas"), ',')) {
    schema = absl::StripAsciiWhitespace(schema);
    if (!schema.empty()) cc.schemas.emplace_back(schema);
  }
  ReadLimits(config, cc);
  return cc;
}

std::string RedactSecret(std::string_view text, std::string_view password) {
  return connectors::RedactSecret(text, password);
}

}  // namespace ks::plugins::live
