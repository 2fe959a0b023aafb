// The connection test of a live source: five checks in a fixed order, each with a plain detail
// and advice, and the snapshot that every later query rests on.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/strip.h>
#include <absl/time/clock.h>

#include <algorithm>

#include "base/strings.h"
#include "brand/brand.h"
#include "live/answerkit/assess.h"
#include "live/answerkit/kit.h"
#include "live/connectors/errors.h"
#include "live/entra/entra_auth.h"
#include "live/support/matrix.h"
#include "plugin/records.h"
#include "plugins/live/catalog.h"
#include "plugins/live/probe.h"
#include "plugins/live/sign_in.h"
#include "plugins/live/source.h"
#include "plugins/live/test_words.h"

namespace ks::plugins::live {

namespace support = ks::live::support;

namespace {

// The values index Report's checks, so their order must match the list built in its constructor.
enum Step { kReached, kSignedIn, kReadOnly, kVersion, kFoundData };

// Caps the number of sample queries one test can send, whatever the size of the database.
constexpr int kMostSampledColumns = 60;
constexpr int kSampleValues = 25;
// Both ends are included: a column with an estimate of 2 or 50 is sampled, one with 1 or 51 is
// not.
constexpr int kFewestDistinct = 2;
constexpr int kMostDistinct = 50;
constexpr size_t kMostBlockingShown = 5;

int64_t MillisSince(absl::Time start) {
  // Whole milliseconds are cut, not rounded, so a 0.4 ms answer would read 0; the floor makes it
  // 1.
  return std::max<int64_t>(1, absl::ToInt64Milliseconds(absl::Now() - start));
}

// The comparison is case-sensitive and the parts are written in lower case, so callers that must
// match any case lower the text first.
bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) {
    return absl::StrContains(ToAbsl(text), ToAbsl(part));
  });
}

// The report under construction; Finish marks the checks after a failure as skipped.
struct Report {
  plugin::TestReport report;
  // Starts with the report, so the duration covers the whole test and not just its last check.
  absl::Time start = absl::Now();

  Report() {
    // The statuses start empty, and empty means "not decided yet": CheckSignedIn and Finish both
    // rely on that.
    report.checks = {{"reached", "Reached the server"},
                     {"signed_in", "Signed in"},
                     {"read_only", "Account is read-only"},
                     {"version", "Version supported"},
                     {"found_data", "Found your data"}};
  }
  plugin::Check& operator[](Step step) { return report.checks[step]; }
  // Overwrites all three texts, so leaving out the advice clears an earlier one. The check's
  // millis is not touched and can be set before or after.
  void Set(Step step, std::string_view status, std::string detail, std::string advice = "") {
    plugin::Check& check = report.checks[step];
    check.status = std::string(status);
    check.detail = std::move(detail);
    check.advice = std::move(advice);
  }
  // Moves the report out, so it must be the last call on this object.
  plugin::TestReport Finish() {
    bool failed = false;
    for (plugin::Check& check : report.checks) {
      // Only checks without a status become skipped. After a read-only failure the version and
      // data checks still run and keep their own results, while after a failed sign-in the three
      // later checks are marked here.
      if (failed && check.status.empty()) {
        check.status = std::string(plugin::kCheckSkip);
        check.detail = std::string(plugin::kSkipDetail);
      }
      // Updated after the skip test, so a failing check affects the ones behind it and not itself.
      failed = failed || check.status == plugin::kCheckFail;
    }
    report.ok = !failed;
    report.duration_ms = absl::ToInt64Milliseconds(absl::Now() - start);
    return std::move(report);
  }
};

std::string Count(int64_t n, std::string_view one, std::string_view many) {
  return n == 1 ? ks::StrCat("1 ", one) : ks::StrCat(HumanInt(n), " ", many);
}

}  // namespace

std::string HumanInt(int64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (size_t index = 0; index < digits.size(); ++index) {
    // A comma goes in wherever the digits still to come are a multiple of three. For 1234567 that
    // is before index 1 (six left) and index 4 (three left), giving 1,234,567; the index > 0 test
    // keeps 123 from becoming ",123".
    if (index > 0 && (digits.size() - index) % 3 == 0) grouped += ',';
    grouped += digits[index];
  }
  return grouped;
}

std::string Blocking(const connectors::PrivilegeReport& privileges) {
  std::vector<std::string> shown;
  for (const connectors::Finding& finding : privileges.findings) {
    if (finding.severity != connectors::kSeverityBlock) continue;
    // Tested after the severity, so findings that do not block use up none of the five places.
    if (shown.size() == kMostBlockingShown) break;
    shown.push_back(finding.object.empty() ? finding.privilege
                                           : ks::StrCat(finding.privilege, " on ", finding.object));
  }
  // The verdict can be other than read-only without a blocking finding; the general words keep the
  // sentence in CheckReadOnly complete.
  return shown.empty() ? "write privileges" : absl::StrJoin(shown, ", ");
}

// Rewords the failure text of the TCP probe. Text that matches no known phrase is returned as it
// came, so an unusual cause is still shown.
std::string PlainNetError(std::string_view text) {
  if (absl::StrContains(ToAbsl(text), "connection refused")) {
    return "Nothing answered at that address and port (connection refused)";
  }
  if (absl::StrContains(ToAbsl(text), "no such host")) {
    return "The server address was not found (no such host)";
  }
  if (ContainsAny(text, {"i/o timeout", "deadline exceeded"})) {
    return "No answer within the time allowed";
  }
  return std::string(text);
}

// Decides, for an address that was not probed, whether a failed sign-in was really a failure to
// reach the server. The two listener codes ora-12514 and ora-12505 count as unreachable here,
// although SignInAdvice has its own words for them; those words are used when the probe has
// already passed the first check.
bool LooksUnreachable(std::string_view message) {
  const std::string lower = absl::AsciiStrToLower(ToAbsl(message));
  return ContainsAny(lower, {"connection refused", "no such host", "i/o timeout",
                             "network is unreachable", "could not connect", "dial tcp",
                             "tns:no listener", "ora-12541", "ora-12514", "ora-12505"});
}

std::string SignInAdvice(std::string_view message, const Kind& kind) {
  const std::string lower = absl::AsciiStrToLower(ToAbsl(message));
  // Both parts are needed: "does not exist" alone also fits a missing role, and such a message, if
  // it names no database, falls through to the user name advice.
  if (absl::StrContains(lower, "database") &&
      ContainsAny(lower, {"does not exist", "unknown database", "cannot open database"})) {
    return "The server was reached but the database name was not found: check the database name.";
  }
  if (kind.engine == "oracle" && ContainsAny(lower, {"ora-12514", "ora-12505"})) {
    return "The listener does not know that service name or SID: check it with whoever manages "
           "the database.";
  }
  return "Check the user name and password. The database's own message is shown above; the "
         "password itself never is.";
}

void CheckVersion(plugin::Check& check, const connectors::ServerInfo& info, const Kind& kind) {
  // Without an environment there is no family or version to look up, so the check only warns and
  // the mysql or mariadb comparison below is not reached.
  if (!info.env) {
    check.status = std::string(plugin::kCheckWarn);
    check.detail = ks::StrCat(info.product, ". The version could not be read.");
    return;
  }
  const connectors::Environment& env = *info.env;
  const support::Version* version = support::VersionFor(env.family, env.major, env.minor);
  const std::string shown =
      env.release.empty() ? info.product : ks::StrCat(info.product, " (", env.release, ")");
  // A version the support matrix does not know is a warning, not a failure, and carries no advice.
  if (version == nullptr) {
    check.status = std::string(plugin::kCheckWarn);
    check.detail = ks::StrCat(shown, ".");
    return;
  }
  // This wording stands for every tier but the tested one, which replaces it just below.
  check.detail = ks::StrCat(shown, ". ", support::TierLabel(version->tier), ".");
  if (version->tier == support::kTierTested) {
    check.status = std::string(plugin::kCheckPass);
    check.detail = ks::StrCat(shown, ". Supported.");
  } else if (version->tier == support::kTierTestedWarning ||
             version->tier == support::kTierExpected) {
    check.status = std::string(plugin::kCheckWarn);
    check.advice = version->advice;
  } else {
    // Any tier not named above fails, so a tier newly added to the matrix is refused until it gets
    // a branch here.
    check.status = std::string(plugin::kCheckFail);
    check.advice =
        version->advice.empty()
            ? ks::StrCat("Supported versions: ",
                         absl::StrJoin(support::Supported(support::Get(), env.family), ", "), ".")
            : version->advice;
  }
  // The two kinds can connect to each other's servers. Support was judged by the server's own
  // family above; this only compares that family with the kind the user picked.
  const bool cross_family =
      (kind.family == "mysql" || kind.family == "mariadb") && env.family != kind.family;
  if (cross_family) {
    // Only a pass is lowered. A warning or a failure from the tier keeps its status, and its
    // advice is kept behind the new sentence; with no such advice, the strip removes the blank
    // left at the end.
    if (check.status == plugin::kCheckPass) check.status = std::string(plugin::kCheckWarn);
    check.advice = std::string(absl::StripAsciiWhitespace(
        ks::StrCat("This server is ", support::FamilyProduct(env.family), ", not ", kind.name, "; ",
                   brand::Product(), " works with both the same way. ", check.advice)));
  }
}

namespace {

// A plain TCP connection, where the address is a host and port; false when nothing answered.
// Any other address is reached by the sign-in.
bool CheckReached(Report& r, const connectors::Config& cc) {
  // A host with a backslash names a SQL Server instance, and an empty one means the address is
  // given in another form. Returning true with the status still empty leaves the first check for
  // CheckSignedIn to decide.
  if (cc.host.empty() || absl::StrContains(cc.host, "\\")) return true;
  const absl::Time start = absl::Now();
  const std::string failure = ProbeTcp(cc.host, cc.port, cc.limits.connect_timeout);
  if (!failure.empty()) {
    r.Set(kReached, plugin::kCheckFail, PlainNetError(failure),
          absl::StrFormat("Check the server address (%s) and port (%d), that the database is "
                          "running, and that no firewall blocks this computer from it.",
                          cc.host, cc.port));
    return false;
  }
  // Set first because the detail on the next line reads it back.
  r[kReached].millis = MillisSince(start);
  r.Set(kReached, plugin::kCheckPass, absl::StrFormat("Answered in %d ms", r[kReached].millis));
  return true;
}

// Signs in; the server's description, or nothing when the sign-in (or, unless already
// checked, reaching the server) failed.
std::optional<connectors::ServerInfo> CheckSignedIn(Report& r, const Context& ctx,
                                                    const LiveSource& source,
                                                    connectors::Connector& connector,
                                                    const Kind& kind,
                                                    const plugin::Config& config) {
  connectors::ServerInfo info;
  const absl::Time start = absl::Now();
  try {
    info = connector.Ping(ks::live::entra::WithSignIn(ctx));  // a person is there to sign in
  } catch (const std::exception& e) {
    // A test reports every failure as its failed check, its text redacted.
    const std::string message = source.Redact(e);
    // Empty only when no probe was made. After a passed probe the failure belongs to the sign-in,
    // whatever its text says.
    if (r[kReached].status.empty()) {
      if (LooksUnreachable(message)) {
        r.Set(kReached, plugin::kCheckFail, message,
              "Check the server address, the port or connect string, and that no firewall "
              "blocks this computer.");
        return std::nullopt;
      }
      // An error that does not look like a network failure came from a server that answered, so
      // the first check passes although the sign-in fails.
      r.Set(kReached, plugin::kCheckPass, "Reached");
    }
    r.Set(kSignedIn, plugin::kCheckFail, message, SignInAdvice(message, kind));
    return std::nullopt;
  }
  const int64_t millis = MillisSince(start);
  // Without a probe, the ping is the only proof of reaching the server, so its time is shown for
  // both checks.
  if (r[kReached].status.empty()) {
    r[kReached].millis = millis;
    r.Set(kReached, plugin::kCheckPass, absl::StrFormat("Answered in %d ms", millis));
  }
  // Other engines have no modes and get "", which gives the plain user and password wording.
  const std::string mode = kind.engine == "mssql" ? SignInModeOf(config.Setting("auth")) : "";
  r[kSignedIn].millis = millis;
  r.Set(
      kSignedIn, plugin::kCheckPass,
      mode.empty() ? "User and password accepted" : ks::StrCat("Signed in with ", AuthLabel(mode)));
  r.report.server = info.product;
  r.report.notes.insert(r.report.notes.end(), info.notes.begin(), info.notes.end());
  return info;
}

// The login's privileges, the read-only check set from them; nothing when they cannot be read.
std::optional<connectors::PrivilegeReport> CheckReadOnly(Report& r, const Context& ctx,
                                                         const LiveSource& source,
                                                         connectors::Connector& connector) {
  connectors::PrivilegeReport privileges;
  // The two ways to fail differ in effect: privileges that cannot be read end the test without a
  // snapshot, while a login that can write is returned to the caller and the test continues.
  try {
    privileges = connector.Privileges(ctx);
  } catch (const std::exception& e) {
    // A test reports every failure as its failed check, its text redacted.
    r.Set(kReadOnly, plugin::kCheckFail,
          ks::StrCat("Could not read the account's privileges: ", source.Redact(e)),
          "The account needs to be able to read its own privileges from the catalog; ask "
          "whoever manages the database to run the script for this database (Installation "
          "Guide).");
    return std::nullopt;
  }
  if (privileges.verdict == connectors::kVerdictReadOnly) {
    r.Set(kReadOnly, plugin::kCheckPass, "It cannot change or delete data");
  } else {
    r.Set(kReadOnly, plugin::kCheckFail,
          ks::StrCat("The account can change data: ", Blocking(privileges)),
          ks::StrCat(brand::Product(),
                     " only reads. Ask whoever manages the database for an account with only "
                     "SELECT on the tables (the script for this database is in the "
                     "Installation Guide), or remove these privileges, then test again."));
  }
  return privileges;
}

// The tables the test found: as read, narrowed to the chosen ones, and converted.
struct FoundTables {
  // All three are kept because the snapshot needs each: `read` for the list of available tables,
  // `chosen` for sampling and the stored connector catalogue, `converted` for the application's
  // catalogue.
  connectors::Catalog read;
  connectors::Catalog chosen;
  plugin::Catalog converted;
};

// Reads the tables and sets the found-data check; nothing when no usable table was found.
std::optional<FoundTables> FindData(Report& r, const Context& ctx, const LiveSource& source,
                                    connectors::Connector& connector,
                                    const std::vector<std::string>& chosen,
                                    const PersonalMap& personal) {
  FoundTables found;
  try {
    found.read = connector.Introspect(ctx);
  } catch (const std::exception& e) {
    // A test reports every failure as its failed check, its text redacted.
    r.Set(kFoundData, plugin::kCheckFail,
          ks::StrCat("Could not read the table list: ", source.Redact(e)),
          "The account needs SELECT on the tables and access to the catalog.");
    return std::nullopt;
  }
  found.chosen = FilterCatalog(found.read, chosen);
  // Comes before the general empty test so that a stale choice is named as the cause, and not
  // missing grants or schemas.
  if (!chosen.empty() && found.chosen.tables.empty()) {
    r.Set(kFoundData, plugin::kCheckFail,
          ks::StrCat("None of the chosen tables were found (", absl::StrJoin(chosen, ", "), ")"),
          "Choose the tables again (Choose tables), or clear Tables to use to expose every table "
          "the account can read.");
    return std::nullopt;
  }
  // The counts go into the report before the empty test, so a source without tables reports its
  // zeros.
  found.converted = ConvertCatalog(found.chosen, personal);
  const plugin::CatalogSummary summary = plugin::Summarise(found.converted);
  r.report.tables = summary.tables;
  r.report.columns = summary.columns;
  // Reached with no tables only when none were chosen, so here the database itself showed nothing
  // to this login.
  if (found.chosen.tables.empty()) {
    const std::vector<std::string>& schemas = source.connector_config().schemas;
    r.Set(kFoundData, plugin::kCheckFail,
          ks::StrCat("No tables the account can read were found in ",
                     schemas.empty() ? std::string("the account's default schema")
                                     : ks::StrCat("the schemas ", absl::StrJoin(schemas, ", "))),
          "Ask whoever manages the database to grant SELECT on the tables, or name the schemas "
          "that hold them (Schemas to use).");
    return std::nullopt;
  }
  r.Set(kFoundData, plugin::kCheckPass,
        ks::StrCat(Count(summary.tables, "table", "tables"), " · ",
                   Count(summary.columns, "column", "columns")));
  return found;
}

// Notes a connection that cannot estimate plans.
void NoteCostCheck(Report& r, const Context& ctx, const LiveSource& source,
                   connectors::Connector& connector, std::string_view engine) {
  // The plan itself is dropped; what matters is whether asking for one raises NoPlanError. The
  // outcome changes no check, only the report's notes.
  try {
    connector.Explain(ctx, ks::live::answerkit::CostCheckProbe(engine));
  } catch (const std::exception& e) {
    // Best effort: only a connection that cannot plan is noted; queries meet any other failure.
    if (Is<connectors::NoPlanError>(e)) {
      r.report.notes.push_back(ks::StrCat(
          "The cost check is unavailable on this connection; the time limit still applies. (",
          source.Redact(e), ")"));
    }
  }
}

}  // namespace

std::map<std::string, std::vector<std::string>> LiveSource::SampleColumns(
    const Context& ctx, connectors::Connector& connector,
    const connectors::Catalog& catalog) const {
  // Holds pointers into `catalog`, which must stay alive and unchanged until the sampling loop
  // ends.
  struct Candidate {
    const connectors::Table* table;
    const connectors::Column* column;
  };
  std::vector<Candidate> candidates;
  for (const connectors::Table& table : catalog.tables) {
    for (const connectors::Column& column : table.columns) {
      // Personal columns are dropped before any query is sent, so their values are never read for
      // the snapshot.
      if (IsPersonal(config_.personal, table.schema, table.name, column.name) ||
          !ks::live::answerkit::IsText(column.data_type) ||
          column.distinct_estimate < kFewestDistinct || column.distinct_estimate > kMostDistinct) {
        continue;
      }
      candidates.push_back({&table, &column});
    }
  }
  // Fewest distinct values first, so the cut below drops the columns with the most: of 80
  // candidates, the 20 with the highest estimates go. The stable sort keeps ties in catalogue
  // order, so the same catalogue gives the same selection.
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    return a.column->distinct_estimate < b.column->distinct_estimate;
  });
  if (candidates.size() > kMostSampledColumns) candidates.resize(kMostSampledColumns);
  std::map<std::string, std::vector<std::string>> samples;
  for (const Candidate& candidate : candidates) {
    // The try sits inside the loop so that one unreadable column costs only its own examples.
    try {
      std::vector<std::string> values =
          connector.Sample(ctx, candidate.table->schema, candidate.table->name,
                           candidate.column->name, kSampleValues);
      if (values.empty()) continue;
      // CachedSamples splits this key at its last "." and looks it up among the personal marks, so
      // the column must come last and the form must agree in both places.
      samples[ks::StrCat(candidate.table->schema, ".", candidate.table->name, ".",
                         candidate.column->name)] = std::move(values);
    } catch (const std::exception&) {
      // Best effort: a column that cannot be sampled is simply left without examples.
    }
  }
  return samples;
}

plugin::TestReport LiveSource::Test(const Context& ctx) const {
  Report r;
  // An address that does not answer ends the test before a connector is opened.
  if (!CheckReached(r, cc_)) return r.Finish();

  std::shared_ptr<connectors::Connector> connector;
  try {
    // This is the source's shared connector, not one made for the test: it stays open for later
    // requests until Close.
    connector = Connector();
  } catch (const plugin::Invalid& e) {
    r.Set(kSignedIn, plugin::kCheckFail, e.what(), "Check the connection settings.");
    // Nothing was contacted in this case, so the first check is neither passed nor failed. It
    // needs a status here because Finish only fills in checks that come after a failure.
    if (r[kReached].status.empty())
      r.Set(kReached, plugin::kCheckSkip, "Checked with the sign-in.");
    return r.Finish();
  }

  const std::optional<connectors::ServerInfo> info =
      CheckSignedIn(r, ctx, *this, *connector, kind_, config_);
  if (!info) return r.Finish();

  // A login that can change data fails the check, but the test goes on so that the snapshot
  // records it and every query is refused.
  const std::optional<connectors::PrivilegeReport> privileges =
      CheckReadOnly(r, ctx, *this, *connector);
  if (!privileges) return r.Finish();
  const bool read_only = privileges->verdict == connectors::kVerdictReadOnly;

  if (info->env) {
    r.report.environment = ks::live::answerkit::EnvironmentJson(
        *info->env, ks::live::answerkit::AssessEnvironment(kind_.engine, &*info, &*privileges));
  }
  // The result is not tested: an unsupported version makes the report fail, but the tables are
  // still read and a snapshot is still made.
  CheckVersion(r[kVersion], *info, kind_);

  std::optional<FoundTables> found =
      FindData(r, ctx, *this, *connector, ChosenTables(config_), config_.personal);
  // Without usable tables the report carries no snapshot.
  if (!found) return r.Finish();
  NoteCostCheck(r, ctx, *this, *connector, kind_.engine);

  plugin::Snapshot snapshot;
  snapshot.tested_at = absl::Now();
  snapshot.catalog = std::move(found->converted);
  // Records the verdict as found, so a snapshot can exist in a report whose ok is false.
  snapshot.read_only = read_only;
  snapshot.server = info->product;
  nlohmann::json samples = nlohmann::json::object();
  // Samples come from the chosen tables only, so a table left out of the source is not queried for
  // values.
  for (auto& [key, values] : SampleColumns(ctx, *connector, found->chosen)) samples[key] = values;
  // These names are a contract with source.cc: GetDialect reads "major", SnapshotCatalog "catalog"
  // and CachedSamples "samples", so a rename must be made on both sides. "available" is built from
  // all tables read, so it also lists those the present choice leaves out.
  snapshot.extra = {{"catalog", CatalogToJson(found->chosen)},
                    {"major", info->major},
                    {"replica", info->replica},
                    {"samples", std::move(samples)},
                    {"available", AvailableTables(found->read)}};
  r.report.snapshot = std::move(snapshot);
  return r.Finish();
}

}  // namespace ks::plugins::live
