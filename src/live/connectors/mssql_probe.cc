/*
 * Asks a SQL Server what it is and turns the answers into a ServerInfo with product, version,
 * notes, topology facts and an environment record. ProbeMssql drives it: kProbe must answer, while
 * the helpers ask their questions through ValueOrNone and RowsOrNone and carry on without an
 * answer. The order of its steps matters: info.env must exist and info.replica be settled before
 * Topology runs, and env.hosting must be set before FillEnvironment, because MssqlEncryption falls
 * back on it. Where a question can go unanswered, that is kept apart from a "no".
 */
#include "live/connectors/mssql_probe.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>

#include <exception>
#include <utility>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "base/strings.h"
#include "live/connectors/base.h"
#include "live/connectors/oracle_target.h"
#include "live/support/matrix.h"

namespace ks::live::connectors {
namespace {

// ProbeMssql reads these eight columns by position, 0 to 7, so a change in their order or number
// must be made there too. The casts are needed because the property functions return sql_variant.
// ISNULL turns two unknown numbers into 0; the major version may stay NULL, which makes ProbeMssql
// parse it from the version text.
constexpr std::string_view kProbe =
    "SELECT CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(128)), "
    "CAST(SERVERPROPERTY('ProductMajorVersion') AS int), "
    "CAST(SERVERPROPERTY('Edition') AS nvarchar(128)), "
    "ISNULL(CAST(SERVERPROPERTY('EngineEdition') AS int), 0), "
    "ISNULL(CAST(SERVERPROPERTY('IsHadrEnabled') AS int), 0), @@VERSION, "
    "CAST(DATABASEPROPERTYEX(DB_NAME(), 'Updateability') AS nvarchar(128)), DB_NAME()";
// Also read by position, in FillEnvironment: encryption, sign-in scheme, collation.
constexpr std::string_view kConnectionFacts =
    "SELECT CAST(CONNECTIONPROPERTY('encrypt_option') AS nvarchar(10)), "
    "CAST(CONNECTIONPROPERTY('auth_scheme') AS nvarchar(40)), "
    "CAST(DATABASEPROPERTYEX(DB_NAME(), 'Collation') AS nvarchar(128))";
// Starts with a space because it is appended to a finished sentence.
constexpr std::string_view kFromSettings =
    " (from the connection settings, which the driver enforces)";

// SQL NULL is the monostate alternative. Callers test for it first so that an unknown answer is
// not taken for a no or a zero.
bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// The answer of the availability-group role function: yes, no, or none (NULL or a failure).
std::optional<bool> IsPrimary(DriverConnection& conn, const Context& ctx) {
  const auto v = ValueOrNone(conn, ctx, "SELECT sys.fn_hadr_is_primary_replica(DB_NAME())");
  if (!v || IsNull(*v)) return std::nullopt;
  return Int(*v) != 0 || Bool(*v);
}

void Topology(ServerInfo& info, bool hadr, std::optional<bool> primary,
              const std::string& database) {
  std::vector<Fact>& topology = info.env->topology;
  // `primary` has three states, and comparing with false leaves nullopt out; `!primary` would
  // instead be true exactly for the unknown case. The order of the branches matters: a read-only
  // database on a primary replica has replica set and primary true, and gets the read-only note
  // below rather than the advice about routing.
  if (info.replica && primary == false) {
    info.notes.emplace_back(
        "connected to a readable secondary of an availability group: queries cannot affect the "
        "primary");
    topology.push_back({"ag-secondary", "Readable secondary of an availability group"});
  } else if (info.replica) {
    info.notes.push_back(absl::StrFormat(
        "database %s is read-only (a readable secondary, a standby, or set READ_ONLY): queries "
        "cannot change it",
        database));
    topology.push_back({"", ks::StrCat("Database ", database,
                                       " is read-only (a readable secondary, a standby, or set "
                                       "READ_ONLY)")});
  } else if (primary == true) {
    info.notes.emplace_back(
        "connected to the PRIMARY replica of an availability group: ApplicationIntent=ReadOnly "
        "was not routed to a secondary; ask whoever manages the database to configure read-only "
        "routing on the listener and connect through it");
    topology.push_back({"ag-primary", "Primary replica of an availability group"});
  } else if (hadr) {
    // Reached when the feature is on, the database is writable and the role function gave no
    // answer, so neither role may be claimed.
    topology.push_back(
        {"", "Always On is enabled; whether this is the primary could not be seen by this login"});
  } else {
    topology.push_back({"", "Standalone (not in an availability group)"});
  }
}

void Snapshot(DriverConnection& conn, const Context& ctx, ServerInfo& info,
              const std::string& database) {
  const auto v = ValueOrNone(
      conn, ctx,
      "SELECT is_read_committed_snapshot_on FROM sys.databases WHERE database_id = DB_ID()");
  // No answer adds no note; a missing note therefore means unknown, not off.
  if (!v || IsNull(*v)) return;
  if (Int(*v) != 0 || Bool(*v)) {
    info.notes.emplace_back(
        "READ_COMMITTED_SNAPSHOT is on: queries read row versions and do not block writers");
    return;
  }
  info.notes.push_back(absl::StrFormat(
      "READ_COMMITTED_SNAPSHOT is off for %s: under READ COMMITTED a long query holds shared "
      "locks that can make writers wait (readers can block writers). The product will not add "
      "NOLOCK, which returns skipped and double-counted rows; ask whoever manages the database "
      "about enabling READ_COMMITTED_SNAPSHOT, point the connection at a readable secondary, or "
      "have an administrator opt in to READ UNCOMMITTED for this connection (audited, and shown "
      "on every answer)",
      database));
}

// The sign-in, collation, encryption and time zone of the record's environment; never fails.
void FillEnvironment(DriverConnection& conn, const Context& ctx, const Config& cfg,
                     Environment& env) {
  // An empty mode is recorded as "sql". The value stays empty until the server's own scheme can be
  // added below.
  env.sign_in = Fact{.id = cfg.auth.mode.empty() ? "sql" : cfg.auth.mode, .value = ""};
  std::optional<std::string> answer;
  const auto rows = RowsOrNone(conn, ctx, kConnectionFacts);
  if (rows && !rows->empty() && rows->front().size() >= 3) {
    const std::vector<Value>& row = rows->front();
    // A NULL leaves `answer` empty, which makes MssqlEncryption judge by the settings instead of
    // reading NULL as "not encrypted".
    if (!IsNull(row[0])) answer = Text(row[0]);
    const std::string collation = Text(row[2]);
    env.charset = collation.empty() ? "" : ks::StrCat("collation ", collation);
    const std::string scheme(absl::StripAsciiWhitespace(Text(row[1])));
    const support::Engine* engine = support::For(support::Get(), "mssql");
    // The display name comes from the support matrix. A sign-in id it does not list keeps only its
    // id, and the server's scheme is then not shown.
    const support::Item* item =
        engine == nullptr ? nullptr : engine->FindItem("sign_ins", env.sign_in->id);
    if (!scheme.empty() && item != nullptr) {
      env.sign_in->value = ks::StrCat(item->name, " — the server says: ", scheme);
    }
  }
  MssqlEncryption(env, cfg.params, answer);
  if (const auto zone = ValueOrNone(conn, ctx, "SELECT CURRENT_TIMEZONE()")) {
    env.time_zone = Text(*zone);
  }
}

// Major version from the product version text: the number before the first ".", else 0.
int MajorOf(const std::string& version) {
  int major = 0;
  // "15.0.2000.5" is cut to "15" and gives 15. Without a dot, find returns npos and the whole text
  // is tried; an empty text fails to parse and gives 0.
  const std::string_view head = std::string_view(version).substr(0, version.find('.'));
  return absl::SimpleAtoi(ToAbsl(head), &major) ? major : 0;
}

}  // namespace

std::string MssqlProduct(int major) {
  switch (major) {
    case 11:
      return "SQL Server 2012";
    case 12:
      return "SQL Server 2014";
    case 13:
      return "SQL Server 2016";
    case 14:
      return "SQL Server 2017";
    case 15:
      return "SQL Server 2019";
    case 16:
      return "SQL Server 2022";
    case 17:
      return "SQL Server 2025";
    default:
      // Also reached with 0, when no major version could be read: "SQL Server (version 0)".
      return absl::StrFormat("SQL Server (version %d)", major);
  }
}

// Evidence is used in this order: the server's answer, an explicit setting, then the Azure hosting
// fact. For example, the answer "TRUE" with encrypt empty and no trust setting gives encrypted =
// true but asked = false, so the id is "trusted". Without an answer, encrypt "strict" gives the id
// "strict" and a text ending in the note about the connection settings.
void MssqlEncryption(Environment& env, const std::map<std::string, std::string>& params,
                     const std::optional<std::string>& answer) {
  const std::string encrypt =
      absl::AsciiStrToLower(absl::StripAsciiWhitespace(ParamValue(params, "encrypt")));
  const bool trust = absl::EqualsIgnoreCase(ParamValue(params, "TrustServerCertificate"), "true");
  const bool asked =
      encrypt == "true" || encrypt == "yes" || encrypt == "mandatory" || encrypt == "strict";
  bool encrypted = false;
  if (answer) {
    encrypted = absl::EqualsIgnoreCase(absl::StripAsciiWhitespace(*answer), "TRUE");
  } else if (asked || encrypt == "disable") {
    encrypted = asked;
  } else if (env.hosting) {
    // Relies on ProbeMssql having filled env.hosting; called earlier, an Azure service with no
    // other evidence would fall to the branch below.
    env.encrypted = true;
    env.encryption = Fact{"verified", "Encrypted (the Azure service requires it)"};
    return;
  } else {
    // Nothing is known for certain here, so env.encrypted is left as it was instead of being set
    // to false.
    env.encryption = Fact{"off",
                          "Only the sign-in is encrypted (encrypt not set), unless the server "
                          "forces encryption for every connection"};
    return;
  }
  env.encrypted = encrypted;
  // Shows that the verdict comes from the settings and not from the server. The branch for a
  // source that did not ask needs no such ending: without an answer, `encrypted` can be true only
  // when `asked` is.
  const std::string ending = answer ? "" : std::string(kFromSettings);
  if (!encrypted) {
    env.encryption = Fact{"off", ks::StrCat("Only the sign-in is encrypted", ending)};
  } else if (encrypt == "strict") {
    // Tested before `trust`, so strict mode is reported as strict even when TrustServerCertificate
    // is true.
    env.encryption = Fact{"strict", ks::StrCat("Encrypted: TDS 8 strict", ending)};
  } else if (trust) {
    env.encryption = Fact{"trusted", ks::StrCat("Encrypted; certificate not checked "
                                                "(TrustServerCertificate=true)",
                                                ending)};
  } else if (!asked) {
    // The driver checks the certificate only when the source asks for encryption.
    env.encryption = Fact{"trusted",
                          "Encrypted because the server requires it; certificate not checked "
                          "(encrypt not set to true on this source)"};
  } else {
    env.encryption = Fact{"verified", ks::StrCat("Encrypted; certificate checked", ending)};
  }
}

ServerInfo ProbeMssql(DriverConnection& conn, const Context& ctx, const Config& cfg) {
  const auto rows = AllRows(conn, ctx, kProbe);
  // The columns are indexed without further checks below, so a short or empty result must stop
  // here.
  if (rows.empty() || rows.front().size() < 8) {
    throw Internal("SQL Server did not answer the server probe");
  }
  const std::vector<Value>& row = rows.front();
  const std::string release = Text(row[0]);
  ServerInfo info{.engine = Engine(engine::kMSSQL), .version = Text(row[5])};
  // A NULL major is taken from the version text instead: "16.0.1000.6" gives 16.
  info.major = IsNull(row[1]) ? MajorOf(release) : static_cast<int>(Int(row[1]));
  const std::string edition = Text(row[2]);
  const int64_t engine_edition = Int(row[3]);
  const bool hadr = Int(row[4]) == 1;
  const std::string database = Text(row[7]);
  info.env =
      Environment{.family = "mssql", .major = info.major, .release = release, .edition = edition};
  // Refers into info.env, so what is written through it lands in the returned record.
  Environment& env = *info.env;
  // Engine editions 5 and 8 are the two Azure services. They are named by edition, and the version
  // note is skipped for them, because their major version does not identify a boxed release.
  if (engine_edition == 5 || engine_edition == 8) {
    info.product = engine_edition == 5 ? "Azure SQL Database" : "Azure SQL Managed Instance";
    env.hosting = Fact{engine_edition == 5 ? "azure-sqldb" : "azure-mi", info.product};
  } else {
    info.product = MssqlProduct(info.major);
    const std::string label = absl::StrFormat("%s (%s)", info.product, release);
    if (std::string note = support::VersionNote("mssql", label, info.major, 0); !note.empty()) {
      info.notes.push_back(std::move(note));
    }
  }
  env.product = info.product;
  if (!edition.empty()) info.notes.push_back(ks::StrCat("edition: ", edition));
  info.replica = absl::EqualsIgnoreCase(Text(row[6]), "READ_ONLY");
  std::optional<bool> primary;
  // Asked only when availability groups are enabled; otherwise `primary` stays empty, which
  // Topology reads as standalone unless the database is read-only.
  if (hadr) primary = IsPrimary(conn, ctx);
  // A secondary counts as a replica even if its updateability did not read READ_ONLY. An unknown
  // role changes nothing.
  if (primary == false) info.replica = true;
  Topology(info, hadr, primary, database);
  Snapshot(conn, ctx, info, database);
  // Comes from the configuration, not the server, so the note appears whatever the queries
  // returned.
  if (cfg.read_uncommitted) {
    info.notes.emplace_back(
        "this connection reads UNCOMMITTED data by an administrator's choice: totals may include "
        "rows that are later rolled back, or miss or double-count rows that move while being "
        "read");
  }
  FillEnvironment(conn, ctx, cfg, env);
  return info;
}

}  // namespace ks::live::connectors
