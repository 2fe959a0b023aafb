// The SQL Server server probe over recorded answers: product and version, Azure hosting,
// topology, locking notes, the sign-in, collation and time zone, how the connection is
// encrypted, and a failed first probe explained for the sign-in kind.
#include "live/connectors/mssql_probe.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <optional>

#include "base/errors.h"
#include "live/connectors/mssql.h"
#include "live/connectors/mssql_fake.h"
#include "live/support/matrix.h"

namespace ks::live::connectors {
namespace {

using testing::CannedResult;
using testing::MssqlFakeDriver;
using testing::MssqlScript;

// Runs the server probe over a scripted driver and checks the ServerInfo it builds. A shared
// MssqlScript maps pieces of SQL text, such as this one for the main probe query, to a canned
// result or a failure. Answer fills in the main row, and Ping opens a connector over a new fake
// driver on that script and returns what the probe made of it, so the script must be filled before
// Ping. MssqlEncryption and MssqlProduct are also tested directly, without a script.
constexpr char kProbeFragment[] = "SERVERPROPERTY('ProductVersion')";

// The defaults describe a writable, standalone SQL Server 2022, so a case names only the fields in
// which it differs.
struct ProbeRow {
  std::string version = "16.0.4135.4";
  // A DriverValue and not a plain integer, because a case may set it to std::monostate for a
  // server that gives no major number. The probe then reads it from the version text:
  // "10.50.6000.34" gives 10, and "x" gives 0.
  DriverValue major = int64_t{16};
  std::string edition = "Developer Edition (64-bit)";
  int64_t engine_edition = 3;
  int64_t hadr = 0;
  std::string updateability = "READ_WRITE";
  std::string database = "sales";
};

// The columns have no names, so only their position tells the probe what they are; the order of
// the row must stay in step with the query. The sixth value is the long version text, built from
// the short one.
CannedResult ProbeResult(const ProbeRow& r) {
  return {.columns = {{"", "NVARCHAR"},
                      {"", "INT"},
                      {"", "NVARCHAR"},
                      {"", "INT"},
                      {"", "INT"},
                      {"", "NVARCHAR"},
                      {"", "NVARCHAR"},
                      {"", "NVARCHAR"}},
          .rows = {{r.version, r.major, r.edition, r.engine_edition, r.hadr,
                    "Microsoft SQL Server " + r.version, r.updateability, r.database}}};
}

CannedResult One(DriverValue v, std::string type = "INT") {
  return {.columns = {{"", std::move(type)}}, .rows = {{std::move(v)}}};
}

// The encryption flag is passed as text, "TRUE" or "FALSE", and not as a BIT. The order is
// encryption, sign-in scheme, collation.
CannedResult ConnectionFacts(DriverValue encrypt, DriverValue scheme, DriverValue collation) {
  return {.columns = {{"", "NVARCHAR"}, {"", "NVARCHAR"}, {"", "NVARCHAR"}},
          .rows = {{std::move(encrypt), std::move(scheme), std::move(collation)}}};
}

// Packs a server error for the script's failures map. Tests in which the error number decides the
// outcome pass their own, such as 4060 or 18456.
std::exception_ptr Refused(std::string text, int number = 297) {
  return std::make_exception_ptr(MssqlServerError(std::move(text), number));
}

class MssqlProbeTest : public ::testing::Test {
 protected:
  // Replaces any earlier row, so one test can change the server between two pings.
  void Answer(const ProbeRow& row) { script_->results[kProbeFragment] = ProbeResult(row); }

  // Overwrites engine, host, user and password and keeps the rest of cfg, such as database or
  // read_uncommitted. Each call opens a new connector on the same script, so nothing learned in an
  // earlier ping is carried over by the connector.
  ServerInfo Ping(Config cfg = {}) {
    cfg.engine = "mssql";
    cfg.host = "db";
    cfg.user = "reader";
    cfg.password = "pw";
    return OpenMssqlOver(std::make_unique<MssqlFakeDriver>(script_), cfg)->Ping(Context());
  }

  // Shared with the fake driver, so the statements it recorded can still be read after Ping has
  // dropped the connector.
  std::shared_ptr<MssqlScript> script_ = std::make_shared<MssqlScript>();
};

// Compares only the beginning, which leaves the advice further on in a note free to change.
bool HasNote(const ServerInfo& info, std::string_view start) {
  for (const std::string& note : info.notes) {
    if (note.starts_with(start)) return true;
  }
  return false;
}

TEST_F(MssqlProbeTest, NamesProductAndVersion) {
  struct Case {
    std::string name;
    ProbeRow row;
    int major;
    std::string product;
    std::optional<std::string> hosting;
  };
  // The engine edition outranks the version number: the managed instance reports major 12 and the
  // default edition text, yet is not named SQL Server 2014, which is what MssqlProduct gives for
  // 12.
  const std::vector<Case> cases = {
      {"on premises", {}, 16, "SQL Server 2022", std::nullopt},
      {"azure database",
       {.version = "12.0.2000.8",
        .major = int64_t{12},
        .edition = "SQL Azure",
        .engine_edition = 5},
       12,
       "Azure SQL Database",
       "azure-sqldb"},
      {"managed instance",
       {.version = "12.0.2000.8", .major = int64_t{12}, .engine_edition = 8},
       12,
       "Azure SQL Managed Instance",
       "azure-mi"},
      {"major from the version text",
       {.version = "10.50.6000.34", .major = std::monostate{}},
       10,
       "SQL Server (version 10)",
       std::nullopt},
      {"unreadable version text",
       {.version = "x", .major = std::monostate{}},
       0,
       "SQL Server (version 0)",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.row);
    const ServerInfo info = Ping();
    EXPECT_EQ(info.engine, Engine(engine::kMSSQL));
    EXPECT_EQ(info.major, c.major);
    EXPECT_EQ(info.product, c.product);
    EXPECT_EQ(info.version, "Microsoft SQL Server " + c.row.version);
    ASSERT_TRUE(info.env.has_value());
    EXPECT_EQ(info.env->family, "mssql");
    EXPECT_EQ(info.env->product, c.product);
    // The release is the bare number, while info.version above holds the server's full text.
    EXPECT_EQ(info.env->release, c.row.version);
    EXPECT_EQ(info.env->edition, c.row.edition);
    EXPECT_EQ(info.env->hosting.has_value(), c.hosting.has_value());
    if (c.hosting) {
      EXPECT_EQ(info.env->hosting->id, *c.hosting);
      EXPECT_EQ(info.env->hosting->value, c.product);
    }
  }
}

TEST_F(MssqlProbeTest, VersionNoteComesOnlyForServersWeHost) {
  Answer({.version = "11.0.7001.0", .major = int64_t{11}});
  // The expected note comes from the support matrix and is not spelled out here. It may be empty
  // when the matrix has nothing to say about version 11, and then the check below is skipped.
  const std::string expected =
      support::VersionNote("mssql", "SQL Server 2012 (11.0.7001.0)", 11, 0);
  const ServerInfo old = Ping();
  if (!expected.empty()) {
    ASSERT_FALSE(old.notes.empty());
    // The version note has to come before all other notes.
    EXPECT_EQ(old.notes.front(), expected);
  }
  // The edition is blanked because an Azure edition adds a note of its own, which would hide
  // whether a version note was added.
  Answer({.version = "12.0.2000.8", .major = int64_t{12}, .edition = "", .engine_edition = 5});
  EXPECT_TRUE(Ping().notes.empty());  // no version note for a service, no empty edition
}

TEST_F(MssqlProbeTest, Topology) {
  struct Case {
    std::string name;
    ProbeRow row;
    // An integer is the role function's answer, 1 for the primary and 0 for a secondary; an
    // exception makes the call fail.
    std::optional<std::variant<int64_t, std::exception_ptr>> primary;  // none: not asked
    bool replica;
    std::string fact_id;
    std::string fact_value;
    std::string note;  // its start; "" when the topology gives none
  };
  // Two sources are combined. With hadr 0 only updateability counts, and the lowercase "read_only"
  // shows that its case does not matter. With hadr 1 the role function decides, so an answer of 0
  // makes a replica even of a READ_WRITE database. If the function is refused, updateability
  // decides again: READ_ONLY still means a replica, but without a fact id, since the group role is
  // unknown.
  const std::vector<Case> cases = {
      {"standalone", {}, std::nullopt, false, "", "Standalone (not in an availability group)", ""},
      {"read-only database",
       {.updateability = "read_only"},
       std::nullopt,
       true,
       "",
       "Database sales is read-only (a readable secondary, a standby, or set READ_ONLY)",
       "database sales is read-only"},
      {"readable secondary",
       {.hadr = 1, .updateability = "READ_ONLY"},
       int64_t{0},
       true,
       "ag-secondary",
       "Readable secondary of an availability group",
       "connected to a readable secondary"},
      {"secondary known by the role function alone",
       {.hadr = 1},
       int64_t{0},
       true,
       "ag-secondary",
       "Readable secondary of an availability group",
       "connected to a readable secondary"},
      {"primary through a listener",
       {.hadr = 1},
       int64_t{1},
       false,
       "ag-primary",
       "Primary replica of an availability group",
       "connected to the PRIMARY replica of an availability group: ApplicationIntent=ReadOnly"},
      {"role function refused",
       {.hadr = 1},
       Refused("EXECUTE permission denied"),
       false,
       "",
       "Always On is enabled; whether this is the primary could not be seen by this login",
       ""},
      {"role function refused on a read-only database",
       {.hadr = 1, .updateability = "READ_ONLY"},
       Refused("EXECUTE permission denied"),
       true,
       "",
       "Database sales is read-only (a readable secondary, a standby, or set READ_ONLY)",
       "database sales is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh script for each case. Otherwise a role answer from an earlier case would remain
    // beside a later refusal, and old recorded statements would make "asked" true for a server
    // that was never asked.
    script_ = std::make_shared<MssqlScript>();
    Answer(c.row);
    if (c.primary && std::holds_alternative<int64_t>(*c.primary)) {
      script_->results["fn_hadr_is_primary_replica"] = One(std::get<int64_t>(*c.primary));
    } else if (c.primary) {
      script_->failures["fn_hadr_is_primary_replica"] = std::get<std::exception_ptr>(*c.primary);
    }
    const ServerInfo info = Ping();
    EXPECT_EQ(info.replica, c.replica);
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(info.env->topology.size(), 1u);
    EXPECT_EQ(info.env->topology[0].id, c.fact_id);
    EXPECT_EQ(info.env->topology[0].value, c.fact_value);
    if (!c.note.empty()) {
      EXPECT_TRUE(HasNote(info, c.note));
    }
    const bool asked = std::any_of(
        script_->statements.begin(), script_->statements.end(),
        [](const std::string& s) { return absl::StrContains(s, "fn_hadr_is_primary_replica"); });
    // The role function must be called when Always On is enabled and left alone when it is not.
    EXPECT_EQ(asked, c.row.hadr == 1);
  }
}

TEST_F(MssqlProbeTest, NotesStandInOrder) {
  Answer({.version = "12.0.2000.8",
          .edition = "SQL Azure",
          .engine_edition = 5,
          .updateability = "READ_ONLY"});
  script_->results["is_read_committed_snapshot_on"] = One(false, "BIT");
  Config cfg;
  // The last note depends on this setting alone and not on an answer from the server.
  cfg.read_uncommitted = true;
  const ServerInfo info = Ping(cfg);
  // The exact count catches an extra note, and stops the test before the indexing below if one is
  // missing.
  ASSERT_EQ(info.notes.size(), 4u);
  EXPECT_EQ(info.notes[0], "edition: SQL Azure");
  EXPECT_TRUE(absl::StartsWith(info.notes[1], "database sales is read-only"));
  // The name "sales" comes from the probe row, as cfg names no database here.
  EXPECT_TRUE(absl::StartsWith(info.notes[2], "READ_COMMITTED_SNAPSHOT is off for sales: "));
  EXPECT_TRUE(absl::StartsWith(info.notes[3], "this connection reads UNCOMMITTED data"));
}

TEST_F(MssqlProbeTest, SnapshotNoteFollowsTheAnswer) {
  Answer({});
  script_->results["is_read_committed_snapshot_on"] = One(true, "BIT");
  EXPECT_TRUE(HasNote(Ping(), "READ_COMMITTED_SNAPSHOT is on: queries read row versions"));
  // The answer is removed before the failure is scripted, so that the same fragment does not have
  // two outcomes.
  script_->results.erase("is_read_committed_snapshot_on");
  script_->failures["is_read_committed_snapshot_on"] = Refused("VIEW DATABASE STATE denied");
  // A refused question must give neither the "on" nor the "off" note, because the state is
  // unknown.
  EXPECT_FALSE(HasNote(Ping(), "READ_COMMITTED_SNAPSHOT"));
}

TEST_F(MssqlProbeTest, EnvironmentFromConnectionFacts) {
  Answer({});
  // The blanks around SQL are deliberate: the probe has to trim them before it matches the scheme
  // and quotes it.
  script_->results["CONNECTIONPROPERTY"] =
      ConnectionFacts("FALSE", " SQL ", "Latin1_General_CI_AS");
  script_->results["CURRENT_TIMEZONE"] = One("(UTC+01:00) Amsterdam", "NVARCHAR");
  const Environment env = *Ping().env;
  ASSERT_TRUE(env.sign_in.has_value());
  EXPECT_EQ(env.sign_in->id, "sql");
  // The label is looked up in the support matrix, so renaming the sign-in there does not break
  // this test.
  const support::Item* item = support::For(support::Get(), "mssql")->FindItem("sign_ins", "sql");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(env.sign_in->value, item->name + " — the server says: SQL");
  EXPECT_EQ(env.charset, "collation Latin1_General_CI_AS");
  EXPECT_EQ(env.time_zone, "(UTC+01:00) Amsterdam");
  // This is an optional: only a stored false matches, and a missing value would fail.
  EXPECT_EQ(env.encrypted, false);
}

TEST_F(MssqlProbeTest, LaterFailuresLeaveTheirPartOut) {
  Answer({});
  // The main probe still answers; each of these later questions fails, and the ping must succeed
  // all the same.
  for (const char* fragment :
       {"CONNECTIONPROPERTY", "CURRENT_TIMEZONE", "is_read_committed_snapshot_on"}) {
    script_->failures[fragment] = Refused("denied");
  }
  const ServerInfo info = Ping();
  // The kind of sign-in is still known without the server's answer, but its value stays empty
  // because the server named no scheme.
  EXPECT_EQ(info.env->sign_in->id, "sql");
  EXPECT_EQ(info.env->sign_in->value, "");
  EXPECT_EQ(info.env->charset, "");
  EXPECT_EQ(info.env->time_zone, "");
  // With no answer and no encrypt setting the flag stays unset, not false, although the encryption
  // fact below reads "off".
  EXPECT_FALSE(info.env->encrypted.has_value());
  EXPECT_EQ(info.env->encryption->id, "off");
}

TEST(MssqlEncryptionTest, JudgesAnswerAndSettings) {
  struct Case {
    std::string name;
    // Keys and values are matched without regard to case or surrounding blanks, as in "Encrypt "
    // with " Yes".
    std::map<std::string, std::string> params;
    std::optional<std::string> answer;
    bool azure;
    std::optional<bool> encrypted;
    std::string id;
    std::string value;
  };
  // Added when a setting settles the matter in place of the server's answer. The Azure case and
  // the last one go without it, since no setting decides them.
  const std::string from_settings = " (from the connection settings, which the driver enforces)";
  // The server's answer outranks the settings: "FALSE" gives "off" even with encrypt=yes.
  // Encryption that only the server demanded counts as "trusted", because no certificate check was
  // asked for. Without an answer, "disable" means false, while "false" leaves the flag unset, as
  // the server may still force encryption.
  const std::vector<Case> cases = {
      {"strict, server says so",
       {{"encrypt", "strict"}},
       "TRUE",
       false,
       true,
       "strict",
       "Encrypted: TDS 8 strict"},
      {"asked, no answer",
       {{"Encrypt ", " Yes"}},
       std::nullopt,
       false,
       true,
       "verified",
       "Encrypted; certificate checked" + from_settings},
      {"asked and confirmed",
       {{"encrypt", "true"}},
       " true ",
       false,
       true,
       "verified",
       "Encrypted; certificate checked"},
      {"trusted certificate",
       {{"encrypt", "mandatory"}, {"TrustServerCertificate", "TRUE"}},
       "TRUE",
       false,
       true,
       "trusted",
       "Encrypted; certificate not checked (TrustServerCertificate=true)"},
      {"forced by the server on an unasked source",
       {},
       "TRUE",
       false,
       true,
       "trusted",
       "Encrypted because the server requires it; certificate not checked (encrypt not set to "
       "true on this source)"},
      {"forced by the server where encrypt is optional",
       {{"encrypt", "optional"}},
       "TRUE",
       false,
       true,
       "trusted",
       "Encrypted because the server requires it; certificate not checked (encrypt not set to "
       "true on this source)"},
      {"server says not encrypted",
       {{"encrypt", "yes"}},
       "FALSE",
       false,
       false,
       "off",
       "Only the sign-in is encrypted"},
      {"disabled, no answer",
       {{"encrypt", "disable"}},
       std::nullopt,
       false,
       false,
       "off",
       "Only the sign-in is encrypted" + from_settings},
      {"azure, nothing known",
       {},
       std::nullopt,
       true,
       true,
       "verified",
       "Encrypted (the Azure service requires it)"},
      {"nothing known",
       {{"encrypt", "false"}},
       std::nullopt,
       false,
       std::nullopt,
       "off",
       "Only the sign-in is encrypted (encrypt not set), unless the server forces encryption "
       "for every connection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env;
    // Hosting must be set before the call: it is what turns an unknown answer with no settings
    // into "Encrypted".
    if (c.azure) env.hosting = Fact{"azure-sqldb", "Azure SQL Database"};
    MssqlEncryption(env, c.params, c.answer);
    EXPECT_EQ(env.encrypted, c.encrypted);
    ASSERT_TRUE(env.encryption.has_value());
    EXPECT_EQ(env.encryption->id, c.id);
    EXPECT_EQ(env.encryption->value, c.value);
  }
}

TEST(MssqlProductTest, NamesMajorVersions) {
  // Majors 11 to 17 have a product name; 10 and 18, just outside on either side, check the
  // fallback that shows the number.
  const std::vector<std::pair<int, std::string>> cases = {
      {11, "SQL Server 2012"}, {12, "SQL Server 2014"},         {13, "SQL Server 2016"},
      {14, "SQL Server 2017"}, {15, "SQL Server 2019"},         {16, "SQL Server 2022"},
      {17, "SQL Server 2025"}, {10, "SQL Server (version 10)"}, {18, "SQL Server (version 18)"}};
  for (const auto& [major, product] : cases) EXPECT_EQ(MssqlProduct(major), product) << major;
}

TEST_F(MssqlProbeTest, FailedProbeIsExplainedForTheSignIn) {
  // No row is scripted, so the probe fails at its main query and the explanation can draw only on
  // the error and the configuration.
  script_->failures[kProbeFragment] =
      Refused("Cannot open database \"sales\" requested by the login.", 4060);
  Config cfg;
  cfg.database = "sales";
  try {
    Ping(cfg);
    FAIL() << "the ping succeeded";
  } catch (const MssqlServerError&) {
    // This handler stands first because the bare server error is also a std::exception; arriving
    // here means that nothing was added to it.
    FAIL() << "the failure was not explained";
  } catch (const std::exception& e) {
    EXPECT_TRUE(absl::StrContains(e.what(), "Cannot open database \"sales\"")) << e.what();
    // The name in the advice is the configured database, since the server never answered.
    EXPECT_TRUE(absl::StrContains(e.what(), "the login exists but cannot open database sales"))
        << e.what();
    // The explained error has another type, yet the server error must still be found through it,
    // so callers can go on testing for it.
    EXPECT_TRUE(Is<MssqlServerError>(e));
  }
}

TEST_F(MssqlProbeTest, UnexplainedFailurePassesUnchanged) {
  // Unlike 4060 above, this error gets no explanation here, so the original type must reach the
  // caller.
  script_->failures[kProbeFragment] = Refused("Login failed for user 'reader'.", 18456);
  EXPECT_THROW(Ping(), MssqlServerError);
}

}  // namespace
}  // namespace ks::live::connectors
