/*
 * Finds out what kind of Oracle server a connection has reached and describes it in a ServerInfo
 * with notes and an Environment. ProbeOracle reads the product row first, because the release
 * number decides whether the server is refused and whether containers are looked at; container,
 * role and session probes then add to the same ServerInfo. Queries the login may lack rights for
 * are allowed to give no answer, and the others end the probe with their error. PingOracle runs a
 * probe handed to it, rewords certain failures and appends notes about the version and edition.
 */
#include "live/connectors/oracle_probe.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include <optional>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "brand/brand.h"
#include "live/connectors/base.h"
#include "live/connectors/errors.h"
#include "live/connectors/oracle.h"
#include "live/support/matrix.h"

namespace ks::live::connectors {
namespace {

// Gives 0 both for a part that is absent and for one that is not a number, so "19" has the second
// part 0 and an unreadable release has the major number 0.
int PartNumber(const std::vector<absl::string_view>& parts, size_t i) {
  int n = 0;
  if (i >= parts.size() || !absl::SimpleAtoi(parts[i], &n)) return 0;
  return n;
}

// Four columns with the status last; kProductShort has three, also with the status last.
// ReadProduct relies on that layout to tell the two answers apart by width.
constexpr std::string_view kProductFull =
    "SELECT product, version, version_full, NVL(status, ' ')\n"
    "\t\tFROM product_component_version WHERE product LIKE 'Oracle%' AND ROWNUM = 1";
constexpr std::string_view kProductShort =
    "SELECT product, version, NVL(status, ' ')\n"
    "\t\tFROM product_component_version WHERE product LIKE 'Oracle%' AND ROWNUM = 1";
// Leaves out PDB$SEED, the template for new pluggable databases, which is no place for an
// application to connect to.
constexpr std::string_view kPdbServices =
    "SELECT s.name, p.name FROM v$services s JOIN v$pdbs p ON p.con_id = s.con_id\n"
    "\t\tWHERE p.name <> 'PDB$SEED' ORDER BY p.name, s.name";

// Every run of white space made one blank, the ends trimmed.
std::string OneLine(std::string_view text) {
  return absl::StrJoin(
      absl::StrSplit(ks::ToAbsl(text), absl::ByAnyChar(" \t\r\n\f\v"), absl::SkipEmpty()), " ");
}

// Undoes the blank that the queries put in place of NULL through NVL, so a value that is not set
// arrives as "".
std::string Trimmed(const Value& v) { return std::string(absl::StripAsciiWhitespace(Text(v))); }

// The first value of the first row, NULL when there is none.
Value First(const std::vector<std::vector<Value>>& rows) {
  if (rows.empty() || rows.front().empty()) return std::monostate{};
  return rows.front()[0];
}

struct ProductRow {
  std::string product;
  std::string release;  // version_full when the release has it, else version
  std::string status;
};

// Tries the query with version_full and repeats it without that column when Oracle answers
// ORA-00904, an invalid identifier.
ProductRow ReadProduct(DriverConnection& conn, const Context& ctx) {
  // The optional keeps "the first query failed" apart from "it returned no rows". Only the former
  // leads to the second query; an empty answer goes on to the width check and ends the probe.
  std::optional<std::vector<std::vector<Value>>> rows;
  try {
    rows = AllRows(conn, ctx, kProductFull);
  } catch (const std::exception& e) {  // ORA-00904 alone is answered, the rest goes on
    // Releases before 18c have no version_full column; anything else ends the probe.
    if (!absl::StrContains(e.what(), "ORA-00904")) throw;
  }
  if (!rows) rows = AllRows(conn, ctx, kProductShort);
  const size_t width = rows->empty() ? 0 : rows->front().size();
  if (width < 3) throw Internal("Oracle did not answer the server probe");
  const std::vector<Value>& row = rows->front();
  ProductRow out{.product = Text(row[0]), .release = Text(row[1]), .status = Text(row[width - 1])};
  // The fuller number matters to OracleProduct: `version` may read 23.0.0.0.0 where version_full
  // has 23.26 at its start, and the second part separates 26ai from 23ai.
  if (width >= 4 && !Text(row[2]).empty()) out.release = Text(row[2]);
  return out;
}

// Goes from the most detailed text to the least: banner_full, then banner, then a line built from
// the product row. An answer of white space alone counts as none. OneLine is needed because
// banner_full can hold a line break.
std::string ReadBanner(DriverConnection& conn, const Context& ctx, const ProductRow& p) {
  for (std::string_view sql : {"SELECT banner_full FROM v$version WHERE ROWNUM = 1",
                               "SELECT banner FROM v$version WHERE ROWNUM = 1"}) {
    if (const auto banner = ValueOrNone(conn, ctx, sql)) {
      if (std::string line = OneLine(Text(*banner)); !line.empty()) return line;
    }
  }
  return OneLine(
      absl::StrFormat("%s %s %s", p.product, p.release, absl::StripAsciiWhitespace(p.status)));
}

// "service (PDB name)" for each pluggable database's service; empty when the login cannot see
// the views.
std::vector<std::string> OraclePdbServices(DriverConnection& conn, const Context& ctx) {
  std::vector<std::string> services;
  const auto rows = RowsOrNone(conn, ctx, kPdbServices);
  if (!rows) return services;
  for (const std::vector<Value>& row : *rows) {
    if (row.size() < 2 || Text(row[0]).empty() || Text(row[1]).empty()) continue;
    services.push_back(absl::StrFormat("%s (PDB %s)", Text(row[0]), Text(row[1])));
  }
  return services;
}

// Does not return: it builds the advice piece by piece and throws RootContainerError. The
// connection is still used here, to look up service names that the user could enter instead.
[[noreturn]] void RefuseRoot(DriverConnection& conn, const Context& ctx, const OracleTarget& target,
                             const std::string& cdb) {
  std::string advice;
  if (!cdb.empty()) advice = absl::StrFormat(" (container database %s)", cdb);
  advice += ": this login would see none of the application's tables";
  // With a SID the user has to change the kind of address and not just the name, so this is said
  // before any services are listed.
  if (target.kind == "sid") {
    advice +=
        ". A SID always connects to the root of a multitenant database: connect by service name "
        "instead";
  }
  if (const std::vector<std::string> services = OraclePdbServices(conn, ctx); !services.empty()) {
    advice += ks::StrCat(". Use the service name of the pluggable database instead: ",
                         absl::StrJoin(services, "; "));
  } else {
    advice +=
        ". Ask whoever manages the database for the pluggable database's service name (lsnrctl "
        "status lists it; SELECT name, pdb FROM v$services shows it to an administrator) and use "
        "that as the service name";
  }
  throw RootContainerError(ks::StrCat(kRootContainerText, advice));
}

// Requires info.env to be set, as it is written through without a test. It throws for the root
// container and otherwise adds at most one note and one topology entry.
void ProbeContainer(DriverConnection& conn, const Context& ctx, const OracleTarget& target,
                    ServerInfo& info) {
  const std::string container = Trimmed(
      First(AllRows(conn, ctx, "SELECT NVL(SYS_CONTEXT('USERENV', 'CON_NAME'), ' ') FROM dual")));
  const auto cdb_rows =
      RowsOrNone(conn, ctx, "SELECT NVL(SYS_CONTEXT('USERENV', 'CDB_NAME'), ' ') FROM dual");
  // RowsOrNone can come back without rows where AllRows would fail, so the context is checked
  // before a missing answer is read as a fact about the database.
  ctx.Check();
  // `cdb` is empty in two cases, which cdb_rows keeps apart below: with an answer the database is
  // not a container database, without one nothing is known and no note is added.
  const std::string cdb = cdb_rows ? Trimmed(First(*cdb_rows)) : "";
  if (container == "CDB$ROOT") RefuseRoot(conn, ctx, target, cdb);
  // With the container SALESPDB in the database ORCLCDB, the note reads "pluggable database
  // SALESPDB of container database ORCLCDB".
  if (!container.empty() && !cdb.empty() && container != cdb) {
    info.notes.push_back(
        absl::StrFormat("pluggable database %s of container database %s", container, cdb));
    info.env->topology.push_back(
        {"pdb", absl::StrFormat("Pluggable database %s of container database %s", container, cdb)});
  } else if (cdb_rows && cdb.empty()) {
    info.notes.emplace_back("a non-container (non-CDB) database");
    info.env->topology.push_back(
        {"non-cdb", ks::StrCat("Non-container (non-CDB) database ", container)});
  }
}

struct RoleFacts {
  std::string_view role;
  bool replica;
  std::string_view note;
  Fact fact;
};

// Adds one topology entry for the role, then looks at the open mode, which may add a second. The
// role has to come first, because the open mode test depends on info.replica.
void ProbeRole(DriverConnection& conn, const Context& ctx, ServerInfo& info) {
  const std::string role = Trimmed(First(AllRows(
      conn, ctx, "SELECT NVL(SYS_CONTEXT('USERENV', 'DATABASE_ROLE'), 'PRIMARY') FROM dual")));
  const RoleFacts kStandbys[] = {
      {"LOGICAL STANDBY",
       true,
       "connected to a logical standby: queries cannot affect the primary",
       {"", "Logical standby"}},
      {"PHYSICAL STANDBY",
       true,
       "connected to a physical standby (Active Data Guard): queries cannot affect the primary",
       {"adg", "Physical standby (Active Data Guard)"}},
      {"SNAPSHOT STANDBY",
       false,
       "connected to a snapshot standby: it is open read-write and is not a replica",
       {"", "Snapshot standby (open read-write; not a replica)"}},
  };
  // Stands for any role not in the table above, with the role's own name in the text; a match in
  // the loop replaces it.
  Fact fact{"", ks::StrCat("Primary database (DATABASE_ROLE ", role, ")")};
  for (const RoleFacts& standby : kStandbys) {
    if (role != standby.role) continue;
    info.replica = standby.replica;
    info.notes.emplace_back(standby.note);
    fact = standby.fact;
  }
  info.env->topology.push_back(std::move(fact));

  const auto mode = ValueOrNone(conn, ctx, "SELECT open_mode FROM v$database");
  // V$DATABASE needs a grant that many logins lack, so no answer is not an error. The hint is
  // given for a primary only, since the standby notes already say how the database is open or what
  // queries can affect.
  if (!mode) {
    ctx.Check();
    if (role == "PRIMARY") {
      info.notes.emplace_back(
          "whether the database is open read-only cannot be seen by this login (GRANT SELECT ON "
          "V_$DATABASE would show it)");
    }
    return;
  }
  const std::string open_mode = Text(*mode);
  // The prefix also matches READ ONLY WITH APPLY. A physical or logical standby has set `replica`
  // already and is skipped, so it is not described twice; a primary that is open read-only is
  // marked as a replica here.
  if (absl::StartsWith(open_mode, "READ ONLY") && !info.replica) {
    const std::string lower = absl::AsciiStrToLower(open_mode);
    info.replica = true;
    info.notes.push_back(ks::StrCat("the database is open ", lower, ": queries cannot change it"));
    info.env->topology.push_back({"readonly-pdb", ks::StrCat("Open ", lower)});
  }
}

// The failure of a probe as Ping reports it.
std::exception_ptr PingFailure(const std::exception& e, std::exception_ptr error) {
  // These two already carry a full explanation for the user, so they pass through as they are.
  if (Is<OracleReleaseError>(e) || Is<RootContainerError>(e)) return error;
  const std::string text = e.what();
  // ORA-02391 means that the user's limit of simultaneous sessions is reached. The original error
  // stays nested inside the new one, so its cause can still be examined.
  if (absl::StrContains(text, "ORA-02391")) {
    return NestedIn<SessionLimitError>(error, ks::StrCat(kSessionLimitText, " (", text, ")"));
  }
  // The driver reports a server that hung up mid-login as the end of its input.
  if (text == "EOF" || RootMessage(e) == "EOF") {
    return NestedIn<LoginClosedError>(error, ks::StrCat(kLoginClosedText, ": ", text));
  }
  return error;
}

}  // namespace

// "19.3.0.0.0" gives 19 and "Oracle 19c", "12.2.0.1.0" gives 12 and "Oracle 12c Release 2",
// "23.26.0.0.0" gives 23 and "Oracle 26ai". The test for 23 must precede the one for 18 and above,
// which would call it "Oracle 23c".
OracleRelease OracleProduct(std::string_view release) {
  const std::vector<absl::string_view> parts = absl::StrSplit(ks::ToAbsl(release), '.');
  const int a = PartNumber(parts, 0);
  const int b = PartNumber(parts, 1);
  if (a == 23) return {23, b > 25 ? "Oracle 26ai" : "Oracle 23ai"};
  if (a >= 18) return {a, absl::StrFormat("Oracle %dc", a)};
  if (a == 12) return {12, b > 1 ? "Oracle 12c Release 2" : "Oracle 12c"};
  if (a == 10 || a == 11) return {a, absl::StrFormat("Oracle %dg", a)};
  return {a, absl::StrFormat("Oracle %s", release)};
}

// The first name found wins, so longer names stand before the shorter ones they contain: with
// "Standard Edition" ahead, "Standard Edition 2" could never be returned.
std::string OracleEdition(std::string_view banner) {
  for (std::string_view edition :
       {"Enterprise Edition", "Standard Edition 2", "Standard Edition One", "Standard Edition",
        "Express Edition", "Personal Edition"}) {
    if (absl::StrContains(ks::ToAbsl(banner), ks::ToAbsl(edition))) return std::string(edition);
  }
  return absl::StrContains(ks::ToAbsl(banner), " Free") ? "Free" : "";
}

// "service name" has to match as a whole, while the others are matched by their beginning, so that
// further text such as an alias may follow. An unknown description gives "".
std::string OracleConnectId(std::string_view from) {
  if (from == "service name") return "service";
  const std::pair<std::string_view, std::string_view> kPrefixes[] = {
      {"a JDBC URL", "jdbc"},
      {"a SID", "sid"},
      {"an EZConnect", "ezconnect"},
      {"the tnsnames.ora alias", "wallet-alias"},
      {"the tnsnames.ora entry", "tnsnames"},
      {"a connect descriptor", "descriptor"},
  };
  for (const auto& [prefix, id] : kPrefixes) {
    if (absl::StartsWith(ks::ToAbsl(from), ks::ToAbsl(prefix))) return std::string(id);
  }
  return "";
}

// The steps depend on each other: the product row gives the release, the Environment must exist
// before the container and role probes write to it, and an unsupported release is refused before
// either of them runs.
ServerInfo ProbeOracle(DriverConnection& conn, const Context& ctx, const Config& cfg,
                       const OracleTarget& target) {
  const ProductRow product = ReadProduct(conn, ctx);
  const OracleRelease release = OracleProduct(product.release);
  ServerInfo info{.engine = Engine(engine::kOracle),
                  .version = ReadBanner(conn, ctx, product),
                  .major = release.major,
                  .product = release.label};
  info.env = Environment{.family = "oracle",
                         .product = release.label,
                         .major = release.major,
                         .release = product.release,
                         .sign_in = Fact{"password", ""}};
  // The lower bound lets a release that could not be read, with major 0, go on instead of being
  // refused as too old.
  if (release.major >= 1 && release.major <= 11) {
    throw OracleReleaseError(absl::StrFormat(
        "%s: %s is not supported; %s needs Oracle 12c or later and supports 19c, 21c and 26ai "
        "(%s)",
        kOracleReleaseText, release.label, brand::Product(), info.version));
  }
  // The product name is searched along with the banner, so an edition named in just one of them is
  // still found.
  if (std::string edition = OracleEdition(ks::StrCat(info.version, " ", product.product));
      !edition.empty()) {
    info.notes.push_back(ks::StrCat("edition: ", edition));
    info.env->edition = std::move(edition);
  }
  // Containers exist from 12c on. A major number of 0 skips this step too, so the root container
  // is not checked for such a server.
  if (release.major >= 12) ProbeContainer(conn, ctx, target, info);
  ProbeRole(conn, ctx, info);
  ProbeOracleSession(conn, ctx, cfg, target, info);
  ctx.Check();
  return info;
}

// Takes the probe as a function, so connecting can be part of it and a failed login is reworded in
// the same way as a failed query. The notes below are added only after the probe has succeeded.
ServerInfo PingOracle(const std::function<ServerInfo()>& probe) {
  ServerInfo info;
  try {
    info = probe();
  } catch (const std::exception& e) {  // passed on as the failure of this step
    // PingFailure gets the current exception as well as `e`, so an error it does not recognise is
    // thrown again with its own type.
    std::rethrow_exception(PingFailure(e, std::current_exception()));
  }
  if (std::string note = support::VersionNote("oracle", info.product, info.major, 0);
      !note.empty()) {
    info.notes.push_back(std::move(note));
  }
  if (absl::StrContains(info.version, " Free") ||
      absl::StrContains(info.version, "Express Edition")) {
    info.notes.emplace_back(
        "this is a Free / Express edition: resource-limited, meant for development");
  }
  return info;
}

}  // namespace ks::live::connectors
