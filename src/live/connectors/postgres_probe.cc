// Ping and Privileges of the PostgreSQL connector: identifying the server and its environment,
// and auditing what the login could change. Both run on the pool without a query slot.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_split.h>

#include <array>

#include "base/strings.h"
#include "live/connectors/postgres_internal.h"
#include "live/support/matrix.h"

namespace ks::live::connectors::pg {
namespace {

// The value of the parameter `name` (compared ignoring case and surrounding blanks), or "".
std::string ParamValue(const Config& cfg, std::string_view name) {
  for (const auto& [key, value] : cfg.params) {
    if (absl::EqualsIgnoreCase(absl::StripAsciiWhitespace(key), ks::ToAbsl(name))) {
      return std::string(absl::StripAsciiWhitespace(value));
    }
  }
  return "";
}

// Runs `fill`, leaving the environment as it was when a statement fails.
template <class F>
void Try(F fill) {
  try {
    fill();
  } catch (const std::exception&) {
    // Best effort: a fact the server will not give stays unknown; the test goes on.
  }
}

constexpr std::array<std::string_view, 5> kLookAlikes = {"Redshift", "Greenplum", "CockroachDB",
                                                         "YugabyteDB", "-YB-"};

}  // namespace

ServerInfo Postgres::Ping(const Context& ctx) {
  const Context limited = ctx.WithTimeout(base_.config().limits.connect_timeout);
  Pool::Lease conn = base_.pool().Take(limited);
  const auto rows = AllRows(*conn, limited,
                            "SELECT version(), current_setting('server_version_num')::int, "
                            "pg_is_in_recovery()");
  ServerInfo info;
  info.engine = engine();
  if (!rows.empty() && rows[0].size() == 3) {
    info.version = Text(rows[0][0]);
    info.major = static_cast<int>(Int(rows[0][1]) / 10000);
    info.replica = Bool(rows[0][2]);
  }
  info.product = absl::StrFormat("PostgreSQL %d", info.major);
  if (info.replica)
    info.notes.push_back("connected to a standby: queries cannot affect the primary");
  FillEnvironment(*conn, limited, info);
  if (std::string note = support::VersionNote("postgres", info.product, info.major, 0);
      !note.empty()) {
    info.notes.push_back(std::move(note));
  }
  return info;
}

void Postgres::FillEnvironment(DriverConnection& conn, const Context& ctx, ServerInfo& info) {
  const Config cfg = base_.config();
  Environment env;
  env.family = "postgres";
  env.product = info.product;
  env.major = info.major;
  env.sign_in = Fact{"password", ""};

  Try([&] {
    const auto rows = AllRows(conn, ctx,
                              "SELECT current_setting('server_version'), "
                              "current_setting('server_encoding'), current_setting('TimeZone')");
    if (rows.empty()) return;
    const std::vector<std::string> words = absl::StrSplit(Text(rows[0][0]), ' ', absl::SkipEmpty());
    if (!words.empty()) env.release = words.front();
    env.charset = Text(rows[0][1]);
    env.time_zone = Text(rows[0][2]);
  });

  bool look_alike = false;
  for (std::string_view name : kLookAlikes) {
    if (!absl::StrContains(info.version, ks::ToAbsl(name))) continue;
    std::string shown(absl::StripSuffix(absl::StripPrefix(ks::ToAbsl(name), "-"), "-"));
    if (shown == "YB") shown = "YugabyteDB";
    env.hosting = Fact{"forks", shown};
    env.product = shown;
    info.notes.push_back(absl::StrFormat(
        "%s speaks PostgreSQL's protocol but is not PostgreSQL, and is not supported: the safety "
        "checks rely on PostgreSQL's own catalog, planner and read-only transactions",
        shown));
    look_alike = true;
    break;
  }

  if (!look_alike) {
    Try([&] {
      const auto rows =
          AllRows(conn, ctx,
                  "SELECT to_regproc('aurora_version') IS NOT NULL, "
                  "EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'rds_superuser'), "
                  "current_setting('azure.extensions', true) IS NOT NULL, "
                  "EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'cloudsqlsuperuser')");
      if (rows.empty() || rows[0].size() != 4) return;
      auto managed = [&](std::string id, std::string value) {
        const std::string short_name = value.substr(0, value.find(" —"));
        env.hosting = Fact{std::move(id), value};
        env.product = absl::StrFormat("%s (PostgreSQL %d)", short_name, info.major);
      };
      if (Bool(rows[0][0])) {
        std::string value = "Amazon Aurora PostgreSQL";
        Try([&] {
          const auto v = AllRows(conn, ctx, "SELECT aurora_version()");
          if (!v.empty() && !Text(v[0][0]).empty()) ks::StrAppend(&value, " ", Text(v[0][0]));
        });
        env.hosting = Fact{"aurora", value};
        env.product = absl::StrFormat("Amazon Aurora PostgreSQL %d", info.major);
      } else if (Bool(rows[0][1])) {
        managed("rds", "Amazon RDS for PostgreSQL");
      } else if (Bool(rows[0][2])) {
        managed("azure", "Azure Database for PostgreSQL — Flexible Server");
      } else if (Bool(rows[0][3])) {
        managed("cloudsql", "Google Cloud SQL for PostgreSQL");
      }
    });
  }

  if (info.replica) {
    env.topology.push_back({"standby", "Hot standby (in recovery): read-only"});
  } else {
    env.topology.push_back({"", "Primary (not in recovery)"});
  }

  Try([&] {
    const auto rows = AllRows(
        conn, ctx, "SELECT ssl, version, cipher FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
    if (rows.empty()) return;
    const bool ssl = Bool(rows[0][0]);
    env.encrypted = ssl;
    const std::string sslmode = absl::AsciiStrToLower(ParamValue(cfg, "sslmode"));
    if (!ssl) {
      env.encryption = Fact{"none", "Not encrypted"};
      info.notes.push_back(
          "the connection to the database is not encrypted: data and the password travel in "
          "the clear");
    } else if (sslmode == "verify-full" || sslmode == "verify-ca") {
      env.encryption =
          Fact{"verify", absl::StrFormat("Encrypted: %s, %s; certificate checked (sslmode=%s)",
                                         Text(rows[0][1]), Text(rows[0][2]), sslmode)};
    } else if (sslmode.empty()) {
      // No sslmode in the settings means this connector's own default, verify-full.
      env.encryption = Fact{
          "verify", absl::StrFormat("Encrypted: %s, %s; certificate checked (sslmode=verify-full)",
                                    Text(rows[0][1]), Text(rows[0][2]))};
    } else {
      env.encryption =
          Fact{"prefer", absl::StrFormat("Encrypted: %s, %s; certificate not checked (sslmode=%s)",
                                         Text(rows[0][1]), Text(rows[0][2]), sslmode)};
    }
  });

  if (!ParamValue(cfg, "sslcert").empty()) env.sign_in = Fact{"client-cert", ""};
  info.env = std::move(env);
}

PrivilegeReport Postgres::Privileges(const Context& ctx) {
  const Context limited = base_.Deadline(ctx);
  Pool::Lease conn = base_.pool().Take(limited);
  PrivilegeReport report;

  const auto attrs = AllRows(*conn, limited,
                             "SELECT current_user, rolsuper, rolcreaterole, rolcreatedb, "
                             "rolreplication, rolbypassrls\n"
                             "FROM pg_roles WHERE rolname = current_user");
  if (!attrs.empty() && attrs[0].size() == 6) {
    const auto& a = attrs[0];
    report.login = Text(a[0]);
    struct Attr {
      size_t column;
      std::string_view severity, privilege, detail;
    };
    static constexpr std::array<Attr, 5> kAttrs = {{
        {1, kSeverityBlock, "SUPERUSER", "the login is a superuser and can change anything"},
        {2, kSeverityBlock, "CREATEROLE", "the login can create roles and grant them privileges"},
        {3, kSeverityWarn, "CREATEDB", "the login can create databases"},
        {4, kSeverityWarn, "REPLICATION", "the login can stream replication data"},
        {5, kSeverityWarn, "BYPASSRLS", "the login reads rows that row-level security would hide"},
    }};
    for (const Attr& attr : kAttrs) {
      if (Bool(a[attr.column])) {
        report.Add({std::string(attr.severity), std::string(attr.privilege), "",
                    std::string(attr.detail)});
      }
    }
  }

  const auto roles = CollectStrings(
      *conn, limited,
      "SELECT r.rolname FROM pg_roles r WHERE r.rolname IN ('pg_write_all_data', "
      "'pg_read_all_data', 'pg_write_server_files', 'pg_read_server_files', "
      "'pg_execute_server_program', 'pg_signal_backend') AND pg_has_role(current_user, r.oid, "
      "'member') ORDER BY r.rolname");
  for (const std::string& role : roles) {
    if (role == "pg_write_all_data" || role == "pg_write_server_files" ||
        role == "pg_execute_server_program") {
      report.Add({std::string(kSeverityBlock), role, "",
                  ks::StrCat("membership of ", role, " allows writing")});
    } else if (role == "pg_read_all_data") {
      report.Add({std::string(kSeverityWarn), role, "",
                  "the login can read every table, not only the exposed ones"});
    } else {
      report.Add({std::string(kSeverityWarn), role, "", ks::StrCat("membership of ", role)});
    }
  }

  const auto tables = AllRows(
      *conn, limited,
      "SELECT n.nspname || '.' || c.relname, has_table_privilege(c.oid, 'INSERT'), "
      "has_table_privilege(c.oid, 'UPDATE'), has_table_privilege(c.oid, 'DELETE'), "
      "has_table_privilege(c.oid, 'TRUNCATE')\n"
      "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace\n"
      "WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
      "AND n.nspname NOT LIKE 'pg\\_%' AND (has_table_privilege(c.oid, 'INSERT') OR "
      "has_table_privilege(c.oid, 'UPDATE') OR has_table_privilege(c.oid, 'DELETE') OR "
      "has_table_privilege(c.oid, 'TRUNCATE'))\n"
      "ORDER BY n.nspname, c.relname");
  static constexpr std::array<std::string_view, 4> kRights = {"INSERT", "UPDATE", "DELETE",
                                                              "TRUNCATE"};
  for (size_t r = 0; r < kRights.size(); ++r) {
    std::vector<std::string> names;
    for (const auto& row : tables) {
      if (Bool(row[r + 1])) names.push_back(Text(row[0]));
    }
    if (names.empty()) continue;
    report.Add({std::string(kSeverityBlock), std::string(kRights[r]), Summarise(names),
                absl::StrFormat("the login can %s rows in %d table(s)",
                                absl::AsciiStrToLower(ks::ToAbsl(kRights[r])), names.size())});
  }

  const auto schemas = CollectStrings(
      *conn, limited,
      "SELECT nspname FROM pg_namespace WHERE has_schema_privilege(oid, 'CREATE') "
      "AND nspname NOT LIKE 'pg\\_%' AND nspname <> 'information_schema' ORDER BY nspname");
  if (!schemas.empty()) {
    report.Add({std::string(kSeverityWarn), "CREATE", Summarise(schemas),
                "the login can create new objects in these schemas (existing data is not "
                "affected)"});
  }
  return report;
}

}  // namespace ks::live::connectors::pg
