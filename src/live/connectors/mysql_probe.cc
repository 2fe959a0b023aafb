/*
 * Asks a server what it is and gathers the answers in one ServerInfo. ProbeMySql runs the first
 * statement itself, so its failure reaches the caller; later statements go through TryRows, which
 * turns an exception into nullopt. The version text picks the MariaDB or the MySQL topology
 * function, and FillEnvironment then adds hosting and encryption to the same object. These
 * functions dereference info.env, so it must be set before they are called.
 */
#include "live/connectors/mysql_probe.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>

#include <optional>
#include <vector>

#include "base/strings.h"
#include "live/connectors/base.h"
#include "live/connectors/mysql.h"
#include "live/support/matrix.h"

namespace ks::live::connectors {
namespace {

constexpr std::string_view kReplicaNote =
    "connected to a replica: queries cannot affect the primary";
constexpr std::string_view kReadOnlyNote =
    "the server is read_only (a replica, or a primary closed to writes): queries cannot change "
    "data";
constexpr std::string_view kReplicaValue = "Replica (replication running)";
constexpr std::string_view kReadOnlyValue =
    "Read-only server (a replica, or a primary closed to writes)";

// The rows of `sql` as texts (NULL as ""), or nothing when it fails.
std::optional<std::vector<std::vector<std::string>>> TryRows(DriverConnection& conn,
                                                             const Context& ctx,
                                                             std::string_view sql) {
  // A failure part way through the rows also gives nullopt: rows already read are dropped, so
  // callers never see a partial answer.
  try {
    std::unique_ptr<DriverRows> rows = conn.Query(ctx, sql);
    const size_t width = rows->Columns().size();
    std::vector<std::vector<std::string>> out;
    while (rows->Next()) {
      std::vector<std::string> row;
      for (size_t i = 0; i < width; ++i) {
        const DriverValue v = rows->Get(i);
        if (const auto* s = std::get_if<std::string>(&v)) {
          row.push_back(*s);
        } else if (const auto* b = std::get_if<Bytes>(&v)) {
          row.push_back(b->data);
        } else {
          // Anything the driver gives neither as text nor as bytes reads as "", which TryInt then
          // reports as nothing.
          row.emplace_back();
        }
      }
      out.push_back(std::move(row));
    }
    return out;
  } catch (const std::exception&) {
    // Best effort: a fact the server will not give stays unknown; the test goes on.
    return std::nullopt;
  }
}

// The first value of `sql` as a number; nothing when it fails or is not one.
std::optional<int64_t> TryInt(DriverConnection& conn, const Context& ctx, std::string_view sql) {
  const auto rows = TryRows(conn, ctx, sql);
  int64_t n = 0;
  // The checks run from the outside in, so front()[0] is touched only when a row with a column
  // exists. A text such as "ON" is not a number and gives nullopt.
  if (!rows || rows->empty() || rows->front().empty() ||
      !absl::SimpleAtoi(ks::ToAbsl(rows->front()[0]), &n)) {
    return std::nullopt;
  }
  return n;
}

// The value of a global status variable, or "" when it cannot be read. `name` goes into the SQL
// unescaped, so pass only fixed names. This serves the MariaDB branch alone: MySQL 8 has no
// information_schema.GLOBAL_STATUS.
std::string Status(DriverConnection& conn, const Context& ctx, std::string_view name) {
  const auto rows =
      TryRows(conn, ctx,
              absl::StrFormat("SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS WHERE "
                              "VARIABLE_NAME = '%s'",
                              name));
  return rows && !rows->empty() && !rows->front().empty() ? rows->front()[0] : "";
}

void MariaDbTopology(DriverConnection& conn, const Context& ctx, ServerInfo& info, bool read_only) {
  Environment& env = *info.env;
  int64_t running = 0;
  // An unreadable status is "", which fails to parse and counts as no running replication;
  // read_only then decides.
  if (absl::SimpleAtoi(ks::ToAbsl(Status(conn, ctx, "SLAVES_RUNNING")), &running) && running > 0) {
    info.replica = true;
    info.notes.emplace_back(kReplicaNote);
    env.topology.push_back({"replica-mariadb", std::string(kReplicaValue)});
  } else if (read_only) {
    info.replica = true;
    info.notes.emplace_back(kReadOnlyNote);
    env.topology.push_back({"replica-mariadb", std::string(kReadOnlyValue)});
  }
  // Tested apart from the replica checks, so a read-only Galera node gets two topology entries.
  // Where the variable does not exist the statement fails, and nullopt never equals 1.
  if (TryInt(conn, ctx, "SELECT @@global.wsrep_on") == 1) {
    std::string size = Status(conn, ctx, "WSREP_CLUSTER_SIZE");
    if (size.empty()) size = "?";
    info.notes.push_back(absl::StrFormat(
        "a Galera cluster node (cluster size %s): every node accepts writes, so this is not a "
        "read replica; if the cluster has an asynchronous replica, or a node kept out of the "
        "application's load balancer, point the connection there",
        size));
    env.topology.push_back(
        {"galera", absl::StrFormat("Galera cluster node (cluster size %s)", size)});
  }
  // Relies on the list being empty on entry: it is still empty only if none of the checks above
  // matched.
  if (env.topology.empty()) {
    env.topology.push_back({"", "Primary (no replication running; not read_only)"});
  }
}

void MySqlTopology(DriverConnection& conn, const Context& ctx, ServerInfo& info, bool read_only) {
  Environment& env = *info.env;
  const int64_t super_read_only = TryInt(conn, ctx, "SELECT @@global.super_read_only").value_or(0);
  // Counts channels whose receiver is connected; one that is stopped or still CONNECTING does not
  // count. A login that may not read performance_schema gets nullopt, taken as 0 below, which is
  // why the primary's text speaks of what is visible to this login.
  const std::optional<int64_t> channels =
      TryInt(conn, ctx,
             "SELECT COUNT(*) FROM performance_schema.replication_connection_status WHERE "
             "SERVICE_STATE = 'ON'");
  if (channels.value_or(0) >= 1) {
    info.replica = true;
    info.notes.emplace_back(kReplicaNote);
    env.topology.push_back({"replica-mysql", std::string(kReplicaValue)});
  } else if (read_only || super_read_only == 1) {
    info.replica = true;
    info.notes.emplace_back(kReadOnlyNote);
    env.topology.push_back({"replica-mysql", std::string(kReadOnlyValue)});
  } else {
    env.topology.push_back({"",
                            "Primary (no replication channel visible to this login; not "
                            "read_only)"});
  }
}

std::string TlsParam(const std::map<std::string, std::string>& params) {
  for (const auto& [key, value] : params) {
    // Keys match whatever their case and outer spaces, so " TLS " counts. If several match, the
    // first in the map's order wins; an absent key and an empty value both end as "".
    if (absl::AsciiStrToLower(absl::StripAsciiWhitespace(key)) == "tls") {
      return absl::AsciiStrToLower(value);
    }
  }
  return "";
}

void FillEnvironment(DriverConnection& conn, const Context& ctx, ServerInfo& info,
                     std::string_view comment, const std::map<std::string, std::string>& params) {
  Environment& env = *info.env;
  const bool maria = env.family == "mariadb";
  env.sign_in = Fact{"password", ""};
  std::string basedir;
  if (const auto rows = TryRows(conn, ctx,
                                "SELECT @@character_set_database, @@global.time_zone, "
                                "@@system_time_zone, @@basedir");
      rows && !rows->empty() && rows->front().size() == 4) {
    const auto& row = rows->front();
    env.charset = row[0];
    env.time_zone = row[1];
    // A zone of "SYSTEM" says nothing by itself, so the host's zone is added: "SYSTEM" with "UTC"
    // gives "SYSTEM (UTC)", while "+02:00" stays as it is.
    if (absl::EqualsIgnoreCase(row[1], "SYSTEM") && !row[2].empty()) {
      env.time_zone = absl::StrFormat("SYSTEM (%s)", row[2]);
    }
    basedir = row[3];
  }
  // Other MySQL servers do not know this variable, so there the statement fails and gives nullopt.
  // Aurora is tested before the basedir, so a server that reports an Aurora version is never
  // labelled plain RDS.
  const auto aurora = maria ? std::nullopt : TryRows(conn, ctx, "SELECT @@aurora_version");
  if (aurora && !aurora->empty() && !aurora->front().empty() && !aurora->front()[0].empty()) {
    env.hosting = Fact{"aurora-mysql", ks::StrCat("Amazon Aurora MySQL ", aurora->front()[0])};
    env.product = absl::StrFormat("Amazon Aurora MySQL (MySQL %d.%d)", env.major, env.minor);
  } else if (absl::StrContains(basedir, "rdsdbbin")) {
    env.hosting = maria ? Fact{"rds-mariadb", "Amazon RDS for MariaDB"}
                        : Fact{"rds-mysql", "Amazon RDS for MySQL"};
    // Extends the product the caller has already set: "MariaDB 10.6" becomes "Amazon RDS for
    // MariaDB 10.6". info.product keeps the short form.
    env.product = ks::StrCat("Amazon RDS for ", env.product);
  } else if (!maria && absl::StrContains(absl::AsciiStrToLower(ks::ToAbsl(comment)), "percona")) {
    env.hosting = Fact{"percona", std::string(absl::StripAsciiWhitespace(ks::ToAbsl(comment)))};
    env.product = absl::StrFormat("Percona Server %d.%d", env.major, env.minor);
  }
  const auto tls = TryRows(
      conn, ctx, "SHOW SESSION STATUS WHERE Variable_name IN ('Ssl_cipher', 'Ssl_version')");
  // Without an answer the encryption fields stay untouched, which keeps "unknown" apart from "not
  // encrypted".
  if (!tls) return;
  std::string cipher;
  std::string version;
  for (const auto& row : *tls) {
    if (row.size() < 2) continue;
    const std::string name = absl::AsciiStrToLower(row[0]);
    if (name == "ssl_cipher") cipher = row[1];
    if (name == "ssl_version") version = row[1];
  }
  // The server reports an empty Ssl_cipher for a plain connection, so the cipher decides whether
  // there is encryption; the "tls" parameter only decides how the certificate check is described.
  env.encrypted = !cipher.empty();
  // Without a "tls" parameter the connector checks the certificate.
  std::string mode = TlsParam(params);
  if (mode.empty()) mode = "true";
  if (cipher.empty()) {
    env.encryption = Fact{"none", "Not encrypted"};
    info.notes.emplace_back(
        "the connection is not encrypted: data and the password cross the "
        "network in the clear");
  } else if (mode == "preferred" || mode == "skip-verify") {
    // Both modes share the key "preferred"; only the text tells which one was set.
    env.encryption =
        Fact{"preferred", absl::StrFormat("Encrypted: %s, %s; certificate not checked (tls=%s)",
                                          version, cipher, mode)};
  } else {
    env.encryption = Fact{
        "verify",
        absl::StrFormat("Encrypted: %s, %s; certificate checked (tls=%s)", version, cipher, mode)};
  }
}

// The two numbers, separated by a point, with which `version` begins.
bool VersionNumbers(std::string_view version, int* major, int* minor) {
  // Reads digits from `at` and moves it past them; no digits, or a number too large for int, gives
  // false. For "10.6.12-MariaDB" the first call reads 10 and stops at the point, the second reads
  // 6, and the rest is ignored.
  const auto number = [&](size_t& at, int* out) {
    const size_t start = at;
    while (at < version.size() && absl::ascii_isdigit(static_cast<unsigned char>(version[at]))) {
      ++at;
    }
    return at > start && absl::SimpleAtoi(ks::ToAbsl(version.substr(start, at - start)), out);
  };
  size_t at = 0;
  if (!number(at, major) || at >= version.size() || version[at] != '.') return false;
  ++at;
  return number(at, minor);
}

}  // namespace

ServerInfo ProbeMySql(DriverConnection& conn, const Context& ctx,
                      const std::map<std::string, std::string>& params) {
  std::string version;
  std::string comment;
  std::string read_only_text;
  {
    // The block destroys the rows before the next statement: a MySQL connection cannot start one
    // while an earlier result is still open.
    std::unique_ptr<DriverRows> rows =
        conn.Query(ctx, "SELECT VERSION(), @@version_comment, @@global.read_only");
    const Result r = ReadRows(*rows, 1);
    if (!r.rows.empty() && r.rows[0].size() == 3) {
      // @@global.read_only may arrive as a number or as text, so both are brought to text; NULL
      // and other kinds become "".
      const auto text = [](const Value& v) {
        if (const auto* s = std::get_if<std::string>(&v)) return *s;
        if (const auto* i = std::get_if<int64_t>(&v)) return ks::StrCat(*i);
        return std::string();
      };
      version = text(r.rows[0][0]);
      comment = text(r.rows[0][1]);
      read_only_text = text(r.rows[0][2]);
    }
  }
  const bool read_only = read_only_text != "0" && !absl::EqualsIgnoreCase(read_only_text, "OFF");
  int major = 0;
  int minor = 0;
  // Both are reset because a version such as "8.x" has already stored its major number when the
  // minor one fails.
  if (!VersionNumbers(version, &major, &minor)) major = minor = 0;
  const bool maria = IsMariaDb(version);
  ServerInfo info;
  info.engine = Engine(engine::kMySQL);
  info.version = std::string(absl::StripAsciiWhitespace(ks::StrCat(version, " ", comment)));
  info.major = major;
  info.product = absl::StrFormat("%s %d.%d", maria ? "MariaDB" : "MySQL", major, minor);
  Environment env;
  env.family = maria ? "mariadb" : "mysql";
  env.product = info.product;
  env.major = major;
  env.minor = minor;
  // "10.6.12-MariaDB-log" gives "10.6.12"; without a dash find returns npos and the whole version
  // is kept.
  env.release = version.substr(0, version.find('-'));
  info.env = std::move(env);
  if (maria) {
    MariaDbTopology(conn, ctx, info, read_only);
  } else {
    MySqlTopology(conn, ctx, info, read_only);
  }
  FillEnvironment(conn, ctx, info, comment, params);
  // Takes info.product, not env.product, so the note names the plain product even where
  // FillEnvironment has put a hosting name in env.product. An empty note means there is nothing to
  // add.
  if (std::string note =
          support::VersionNote(maria ? "mariadb" : "mysql", info.product, major, minor);
      !note.empty()) {
    info.notes.push_back(std::move(note));
  }
  return info;
}

}  // namespace ks::live::connectors
