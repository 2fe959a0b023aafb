// Ping of the Oracle connector over recorded answers: the release floor, containers, standby
// roles and open modes, encryption, the session facts, the support notes, and its failures
// mapped rather than classified.
#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <optional>

#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "fake_driver.h"
#include "live/connectors/oracle.h"
#include "live/connectors/oracle_probe.h"

namespace ks::live::connectors {
namespace {

using testing::CannedResult;
using testing::FakeDriver;
using testing::FakeState;

// Pieces of the probe's SQL. Scripted results, failures and stalls are keyed by them, and Sent
// searches for them in what was sent, so each has to pick out its own query: kProductFull the one
// that reads version_full, kProductShort the fallback without it.
constexpr char kProductFull[] = "version, version_full";
constexpr char kProductShort[] = "SELECT product, version, NVL";
constexpr char kBannerFull[] = "SELECT banner_full";
// The single quotes belong to the fragment, so it matches the name as an SQL literal and not the
// same letters elsewhere in a statement.
constexpr char kConName[] = "'CON_NAME'";
constexpr char kCdbName[] = "'CDB_NAME'";
constexpr char kRole[] = "'DATABASE_ROLE'";
constexpr char kOpenMode[] = "SELECT open_mode";
constexpr char kSessionFacts[] = "'NETWORK_PROTOCOL'";
constexpr char kConnectInfo[] = "v$session_connect_info";
constexpr char kInstances[] = "v$active_instances";
constexpr char kServices[] = "FROM v$services";

// Makes one unnamed column for each value, so the row and its columns have the same width. The
// columns have to be counted before the values are moved into the row. The type says VARCHAR2 even
// where a test passes a number.
CannedResult OneRow(std::vector<DriverValue> values) {
  CannedResult result;
  for (size_t i = 0; i < values.size(); ++i) result.columns.push_back({"", "VARCHAR2"});
  result.rows.push_back(std::move(values));
  return result;
}

// Gives one column with one row for each string, the shape of a banner query that returns several
// lines; OneRow would put them side by side.
CannedResult BannerRows(const std::vector<std::string>& values) {
  CannedResult result{.columns = {{"", "VARCHAR2"}}};
  for (const std::string& v : values) result.rows.push_back({v});
  return result;
}

// A 19c pluggable database, primary and open read-write, reached over plain TCP.
class OraclePing : public ::testing::Test {
 protected:
  // The version and version_full answers differ on purpose, 19.0 against 19.22, so a test can tell
  // which of them a release came from. Tests then replace single answers and leave the rest of
  // this healthy server in place.
  OraclePing() {
    Release("19.0.0.0.0", "19.22.0.0.0");
    Answer(kBannerFull,
           "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production\nVersion "
           "19.22.0.0.0");
    Answer(kConName, "ORCLPDB");
    Answer(kCdbName, "ORCLCDB");
    Answer(kRole, "PRIMARY");
    Answer(kOpenMode, "READ WRITE");
    // In order: the network protocol, the proxy user with a blank for none, and the instance name.
    state_->results[kSessionFacts] = OneRow({std::string("tcp"), std::string(" "), "orcl1"});
    state_->results["NLS_CHARACTERSET"] = OneRow({std::string("AL32UTF8")});
    state_->results["DBTIMEZONE"] = OneRow({std::string("+00:00")});
  }
  // Replaces the whole product row, but its product name stays "19c Enterprise Edition" whatever
  // release is passed. Tests of other releases therefore still see that name wherever the product
  // text is used. An empty or NULL full makes the probe fall back to version.
  void Release(std::string version, DriverValue full) {
    state_->results[kProductFull] = OneRow({std::string("Oracle Database 19c Enterprise Edition"),
                                            std::move(version), std::move(full), "Production"});
  }
  void Answer(const std::string& fragment, std::string value) {
    state_->results[fragment] = OneRow({std::move(value)});
  }
  // A failure wins over an answer scripted for the same fragment and stays until the map is
  // cleared or replaced, so tests that loop over cases have to reset it.
  void Fail(const std::string& fragment, std::string text) {
    state_->failures[fragment] = std::move(text);
  }
  // Opens a new connector each time, so the session settings and the whole probe are sent again.
  // Tests about reusing a connection have to call Open themselves and keep the result.
  ServerInfo Ping() { return Open()->Ping(Context()); }
  std::unique_ptr<Connector> Open() {
    cfg_.engine = "oracle";
    cfg_.host = "db1";
    // Filled in when empty, so a test can choose its own database name or reset cfg_ and get the
    // usual one back.
    if (cfg_.database.empty()) cfg_.database = "ORCLPDB";
    return OpenOracleOver(std::make_unique<FakeDriver>(state_), cfg_);
  }
  // Looks through all statements since the list was last cleared, across every Ping of the test.
  bool Sent(std::string_view fragment) {
    std::lock_guard<std::mutex> lock(state_->mu);
    for (const std::string& sql : state_->statements) {
      if (absl::StrContains(sql, ks::ToAbsl(fragment))) return true;
    }
    return false;
  }
  Config cfg_;
  std::shared_ptr<FakeState> state_ = std::make_shared<FakeState>();
};

bool HasOracleNote(const ServerInfo& info, std::string_view start) {
  for (const std::string& note : info.notes) {
    if (note.starts_with(start)) return true;
  }
  return false;
}

// Keeps the order of the facts, and a fact without an id appears as an empty string, so the lists
// compared against also check how many facts there are.
std::vector<std::string> TopologyIds(const ServerInfo& info) {
  std::vector<std::string> ids;
  for (const Fact& f : info.env->topology) ids.push_back(f.id);
  return ids;
}

// The name can depend on the second number too: 23.4 is 23ai but 23.26 is 26ai, and 12.2 is
// Release 2 but 12.1 is not, while major stays 23 or 12.
TEST_F(OraclePing, NamesReleasesFrom12cOn) {
  const struct {
    std::string release;
    int major;
    std::string product;
  } cases[] = {
      {"19.22.0.0.0", 19, "Oracle 19c"},   {"23.26.0.0.0", 23, "Oracle 26ai"},
      {"23.4.0.24.05", 23, "Oracle 23ai"}, {"12.2.0.1.0", 12, "Oracle 12c Release 2"},
      {"12.1.0.2.0", 12, "Oracle 12c"},
  };
  for (const auto& c : cases) {
    // "x" as the version would give no major number, so a passing case shows the release was read
    // from version_full.
    Release("x", c.release);
    const ServerInfo info = Ping();
    EXPECT_EQ(info.engine, Engine(engine::kOracle));
    EXPECT_EQ(info.major, c.major) << c.release;
    EXPECT_EQ(info.product, c.product) << c.release;
    EXPECT_EQ(info.env->release, c.release);
    EXPECT_EQ(info.env->family, "oracle");
    EXPECT_EQ(info.env->sign_in->id, "password");
    EXPECT_FALSE(info.replica);
  }
  // The release is still the loop's last, 12.1.0.2.0, yet the version text is the 19c banner,
  // because it is taken from the banner query. The banner's line break comes out as a space.
  const ServerInfo info = Ping();
  EXPECT_EQ(info.version,
            "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production Version "
            "19.22.0.0.0");
  EXPECT_EQ(info.env->edition, "Enterprise Edition");
  EXPECT_EQ(info.notes.front(), "edition: Enterprise Edition");
  EXPECT_EQ(info.env->charset, "AL32UTF8");
  EXPECT_EQ(info.env->time_zone, "+00:00");
}

// Walks both fallbacks on the way to the refusal: the query with version_full fails, so the short
// one is used, and the empty full banner leads to the plain banner query.
TEST_F(OraclePing, RefusesReleasesBefore12c) {
  Release("11.2.0.4.0", std::monostate{});
  Fail(kProductFull, "ORA-00904: \"VERSION_FULL\": invalid identifier");
  state_->results[kProductShort] =
      OneRow({std::string("Oracle Database 11g Express Edition"), "11.2.0.4.0", "Production"});
  Answer(kBannerFull, "");
  // The release here, 11.2.0.2.0, differs from the 11.2.0.4.0 of the product row, so the error
  // text shows that it quotes the banner.
  Answer("SELECT banner FROM", "Oracle Database 11g Express Edition Release 11.2.0.2.0");
  try {
    Ping();
    FAIL() << "an 11g server was accepted";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<OracleReleaseError>(e));
    EXPECT_EQ(std::string(e.what()),
              std::string(kOracleReleaseText) + ": Oracle 11g is not supported; " +
                  brand::Product() +
                  " needs Oracle 12c or later and supports 19c, 21c and 26ai (Oracle Database "
                  "11g Express Edition Release 11.2.0.2.0)");
  }
  // The release is judged before the container is asked for, since containers came with 12c.
  EXPECT_FALSE(Sent(kConName));
}

TEST_F(OraclePing, FallsBackForTheReleaseAndBanner) {
  // No banner views readable: the banner is made of product, release and status.
  Release("21.0.0.0.0", std::string(""));
  // The fragment is part of the view's name, so it fails each query on that view, while the
  // product query still answers from elsewhere.
  Fail("v$version", "ORA-00942: table or view does not exist");
  const ServerInfo info = Ping();
  EXPECT_EQ(info.env->release, "21.0.0.0.0");
  EXPECT_EQ(info.version, "Oracle Database 19c Enterprise Edition 21.0.0.0.0 Production");

  // A release text that is not a number is not refused and has no container step.
  state_->statements.clear();
  // The text gives major 0, which must mean unknown and not older than 12; otherwise this server
  // would be refused. The container step is skipped, but the role is still read.
  Release("beta", std::monostate{});
  const ServerInfo odd = Ping();
  EXPECT_EQ(odd.major, 0);
  EXPECT_EQ(odd.product, "Oracle beta");
  EXPECT_FALSE(Sent(kConName));
  EXPECT_TRUE(Sent(kRole));
}

// The advice has two independent parts. The sentence about SIDs comes from kso_connect_by, and the
// ending depends on whether v$services can be read: if so its services are named, if not the user
// is told whom to ask.
TEST_F(OraclePing, RefusesTheRootContainer) {
  const struct {
    std::string database;
    std::map<std::string, std::string> params;
    bool services;
    std::string advice;
  } cases[] = {
      {"ORCL",
       {{"kso_connect_by", "sid"}},
       true,
       ": this login would see none of the application's tables. A SID always connects to the "
       "root of a multitenant database: connect by service name instead. Use the service name "
       "of the pluggable database instead: sales (PDB SALESPDB); hr (PDB HRPDB)"},
      {"ORCL",
       {},
       false,
       ": this login would see none of the application's tables. Ask whoever manages the "
       "database for the pluggable database's service name (lsnrctl status lists it; SELECT "
       "name, pdb FROM v$services shows it to an administrator) and use that as the service "
       "name"},
  };
  Answer(kConName, "CDB$ROOT");
  Answer(kCdbName, "ORCL");
  for (const auto& c : cases) {
    cfg_.database = c.database;
    cfg_.params = c.params;
    if (c.services) {
      // The middle row has no service name and must be left out, since there would be nothing to
      // connect by.
      state_->results[kServices] = {.columns = {{"", "VARCHAR2"}, {"", "VARCHAR2"}},
                                    .rows = {{std::string("sales"), std::string("SALESPDB")},
                                             {std::monostate{}, std::string("X")},
                                             {std::string("hr"), std::string("HRPDB")}}};
    } else {
      // The earlier case's rows are dropped as well, so the services can come from nowhere when
      // the query fails.
      state_->results.erase(kServices);
      Fail(kServices, "ORA-00942: table or view does not exist");
    }
    try {
      Ping();
      FAIL() << "CDB$ROOT was accepted";
    } catch (const std::exception& e) {
      EXPECT_TRUE(Is<RootContainerError>(e));
      EXPECT_EQ(std::string(e.what()),
                std::string(kRootContainerText) + " (container database ORCL)" + c.advice);
    }
    state_->failures.clear();
  }
}

TEST_F(OraclePing, NamesTheContainer) {
  const ServerInfo pdb = Ping();
  EXPECT_TRUE(HasOracleNote(pdb, "pluggable database ORCLPDB of container database ORCLCDB"));
  EXPECT_EQ(pdb.env->topology.front().id, "pdb");
  EXPECT_EQ(pdb.env->topology.front().value,
            "Pluggable database ORCLPDB of container database ORCLCDB");

  // A blank CDB_NAME is an answer, and it means the database has no container around it. A
  // CDB_NAME that cannot be read, as further below, means nothing is known, so the one fact left
  // is the role's, which has no id here.
  Answer(kConName, "ORCL");
  Answer(kCdbName, " ");
  const ServerInfo plain = Ping();
  EXPECT_TRUE(HasOracleNote(plain, "a non-container (non-CDB) database"));
  EXPECT_EQ(plain.env->topology.front().value, "Non-container (non-CDB) database ORCL");

  // The container database's name is not visible: neither fact is claimed.
  Fail(kCdbName, "ORA-01031: insufficient privileges");
  EXPECT_EQ(TopologyIds(Ping()), std::vector<std::string>{""});
}

// The role and the open mode are read separately and together decide replica. A physical or
// logical standby is a replica by its role, a snapshot standby is not, and a primary becomes one
// when its open mode is READ ONLY.
TEST_F(OraclePing, ReadsTheRoleAndOpenMode) {
  constexpr char kOpenNote[] = "the database is open ";
  constexpr char kGrantNote[] =
      "whether the database is open read-only cannot be seen by this login (GRANT SELECT ON "
      "V_$DATABASE would show it)";
  const struct {
    std::string role;
    std::optional<std::string> open_mode;  // nullopt: v$database is not readable
    bool replica;
    // The container comes first, then the role, which has the id "adg" for a physical standby and
    // an empty one otherwise; a primary that is open read-only adds "readonly-pdb" last.
    std::vector<std::string> ids;  // after the container's fact
    std::string note;
    // With v$database unreadable, a primary gets the note about the missing grant, but a physical
    // standby must not, since its role has already settled that it is a replica.
    std::string absent;  // a note that must not be made
  } cases[] = {
      {"PHYSICAL STANDBY",
       "READ ONLY WITH APPLY",
       true,
       {"pdb", "adg"},
       "connected to a physical standby (Active Data Guard): queries cannot affect the primary",
       kOpenNote},
      {"LOGICAL STANDBY",
       "READ WRITE",
       true,
       {"pdb", ""},
       "connected to a logical standby: queries cannot affect the primary",
       kOpenNote},
      {"SNAPSHOT STANDBY",
       "READ WRITE",
       false,
       {"pdb", ""},
       "connected to a snapshot standby: it is open read-write and is not a replica",
       kOpenNote},
      {"PRIMARY",
       "READ ONLY",
       true,
       {"pdb", "", "readonly-pdb"},
       "the database is open read only: queries cannot change it",
       kGrantNote},
      {"PRIMARY", std::nullopt, false, {"pdb", ""}, kGrantNote, kOpenNote},
      {"PHYSICAL STANDBY",
       std::nullopt,
       true,
       {"pdb", "adg"},
       "connected to a physical",
       kGrantNote},
  };
  for (const auto& c : cases) {
    Answer(kRole, c.role);
    // Has to be cleared for each case, or a failed open mode would hide the next case's answer.
    state_->failures.clear();
    if (c.open_mode) {
      Answer(kOpenMode, *c.open_mode);
    } else {
      Fail(kOpenMode, "ORA-00942: table or view does not exist");
    }
    const ServerInfo info = Ping();
    EXPECT_EQ(info.replica, c.replica) << c.role;
    EXPECT_EQ(TopologyIds(info), c.ids) << c.role;
    EXPECT_TRUE(HasOracleNote(info, c.note)) << c.role;
    EXPECT_FALSE(HasOracleNote(info, c.absent)) << c.role;
  }
  Answer(kRole, "PRIMARY");
  Answer(kOpenMode, "READ WRITE");
  state_->failures.clear();
  const ServerInfo primary = Ping();
  EXPECT_EQ(primary.env->topology.back().value, "Primary database (DATABASE_ROLE PRIMARY)");
  EXPECT_EQ(primary.env->topology.back().id, "");
}

TEST_F(OraclePing, TellsHowTheConnectionIsEncrypted) {
  // What gives native encryption away is the AES256 adapter line. The "Encryption service for
  // Linux" line is also in the plain list below, so finding the word Encryption is not enough.
  const CannedResult nne =
      BannerRows({"TCP/IP NT Protocol Adapter for Linux: Version 19.0.0.0.0",
                  "Encryption service for Linux: Version 19.0.0.0.0",
                  "AES256 Encryption service adapter for Linux: Version 19.0.0.0.0",
                  "Crypto-checksumming service for Linux"});
  const CannedResult plain = BannerRows({"TCP/IP NT Protocol Adapter for Linux: Version 19.0.0.0.0",
                                         "Encryption service for Linux: Version 19.0.0.0.0"});
  const struct {
    std::string name;
    std::string protocol;
    // The parameter's name is matched without regard to case or outer blanks, as " ssl verify "
    // with "False" shows. A value such as "enabled" leaves verification on.
    std::map<std::string, std::string> params;
    CannedResult banners;
    std::string id;
    std::string value;
    // Says whether traffic is encrypted, not whether the server was verified: the case with
    // verification off still expects true and carries the warning in its note.
    std::optional<bool> encrypted;
    std::string note;
  } cases[] = {
      {"tls",
       "TCPS",
       {},
       plain,
       "tcps",
       "Encrypted: TLS (TCPS)",
       true,
       "the connection is encrypted with TLS (TCPS)"},
      {"tls with a wallet",
       "tcps",
       {{"kso_wallet", "c29tZQ=="}},
       plain,
       "tcps-wallet",
       "Encrypted: TLS (TCPS) with the uploaded wallet",
       true,
       "the connection is encrypted"},
      {"tls unverified",
       "tcps",
       {{" ssl verify ", "False"}},
       plain,
       "tcps-noverify",
       "Encrypted: TLS (TCPS); certificate not checked (SSL VERIFY=false)",
       true,
       "the server's TLS certificate is not verified (SSL VERIFY=false): anyone between here and "
       "the database could read the traffic; upload a wallet or the CA certificate instead"},
      {"tls verified",
       "tcps",
       {{"SSL VERIFY", "enabled"}},
       plain,
       "tcps",
       "Encrypted: TLS (TCPS)",
       true,
       "the connection is encrypted with TLS (TCPS)"},
      {"plain",
       "tcp",
       {},
       plain,
       "none",
       "Not encrypted (tcp)",
       false,
       "the connection is not encrypted: ask whoever manages the database for a TCPS (TLS) "
       "listener"},
      {"native",
       "tcp",
       {},
       nne,
       "nne",
       "Encrypted: Oracle Native Network Encryption (AES256)",
       true,
       "the connection is encrypted with Oracle Native Network Encryption (AES256)"},
  };
  for (const auto& c : cases) {
    cfg_.params = c.params;
    state_->results[kSessionFacts] = OneRow({c.protocol, std::string(" "), "orcl1"});
    state_->results[kConnectInfo] = c.banners;
    const ServerInfo info = Ping();
    // An ASSERT, because the next lines dereference the optional.
    ASSERT_TRUE(info.env->encryption) << c.name;
    EXPECT_EQ(info.env->encryption->id, c.id) << c.name;
    EXPECT_EQ(info.env->encryption->value, c.value) << c.name;
    EXPECT_EQ(info.env->encrypted, c.encrypted) << c.name;
    EXPECT_TRUE(HasOracleNote(info, c.note)) << c.name;
  }
  // Nothing known of the protocol: nothing is claimed.
  state_->failures[kSessionFacts] = "ORA-00942: table or view does not exist";
  // Both sources have to fail: the protocol alone could show TLS, and the banners alone could show
  // native encryption.
  state_->failures[kConnectInfo] = "ORA-00942: table or view does not exist";
  const ServerInfo unknown = Ping();
  EXPECT_FALSE(unknown.env->encryption);
  EXPECT_FALSE(unknown.env->encrypted);
}

TEST_F(OraclePing, ReportsTheSessionFacts) {
  cfg_.database = "ORCL";
  cfg_.params = {{"kso_connect_by", "sid"}};
  // The blanks around APP_PROXY are there to be trimmed; the facts and notes below expect the bare
  // name.
  state_->results[kSessionFacts] =
      OneRow({std::string("tcp"), std::string(" APP_PROXY "), "orcl2"});
  state_->results[kInstances] = OneRow({int64_t{3}});
  // The charset note is for sets that cannot hold all text, which is why this replaces the
  // fixture's AL32UTF8.
  Answer("NLS_CHARACTERSET", "WE8MSWIN1252");
  Answer("CLOUD_SERVICE", "OLTP");
  const ServerInfo info = Ping();
  EXPECT_TRUE(HasOracleNote(info, "connected with a SID"));
  EXPECT_EQ(info.env->connect_with->id, "sid");
  EXPECT_EQ(info.env->connect_with->value, "a SID");
  EXPECT_TRUE(HasOracleNote(info,
                            "connected through proxy user APP_PROXY: the privileges checked are "
                            "the target login's"));
  EXPECT_EQ(info.env->sign_in->id, "proxy");
  EXPECT_EQ(info.env->sign_in->value, "Proxy user APP_PROXY");
  EXPECT_TRUE(HasOracleNote(info,
                            "Real Application Clusters: 3 instances open, this session is on "
                            "orcl2; connect through the SCAN name and a service, not one node"));
  // The cluster's fact is added after the container and the role, so it is the last one.
  EXPECT_EQ(info.env->topology.back().value,
            "Real Application Clusters: 3 instances; this session is on orcl2");
  EXPECT_TRUE(HasOracleNote(info,
                            "database character set WE8MSWIN1252: text outside it cannot be "
                            "stored, and the answers show what is stored"));
  EXPECT_EQ(info.env->hosting->id, "autonomous");
  EXPECT_EQ(info.env->hosting->value, "Oracle Autonomous Database (OLTP)");

  // A service name is the usual form: its fact, but no note.
  cfg_ = {};
  const ServerInfo service = Ping();
  EXPECT_EQ(service.env->connect_with->id, "service");
  EXPECT_FALSE(HasOracleNote(service, "connected with"));
}

// The word Express appears in the banner alone, since the product row still says Enterprise
// Edition, so the closing note has to come from the banner.
TEST_F(OraclePing, AddsTheSupportNoteThenTheFreeEditionNote) {
  Release("18.0.0.0.0", "18.4.0.0.0");
  Answer(kBannerFull, "Oracle Database 18c Express Edition Release 18.0.0.0.0 - Production");
  const ServerInfo info = Ping();
  // An ASSERT, because size() - 2 would wrap round on a shorter list.
  ASSERT_GE(info.notes.size(), 2u);
  EXPECT_TRUE(absl::StartsWith(info.notes[info.notes.size() - 2], "Oracle 18c is not supported"));
  EXPECT_EQ(info.notes.back(),
            "this is a Free / Express edition: resource-limited, meant for development");
}

// The same text can end differently by step. A closed connection names the step during ALTER
// SESSION but not during the probe, and ORA-00904 on the role is an error, although on the
// version_full query it just leads to the fallback.
TEST_F(OraclePing, MapsFailures) {
  const struct {
    std::string fragment;
    std::string failure;
    std::function<bool(const std::exception&)> is;
    std::string want;
  } cases[] = {
      {"ALTER SESSION", "ORA-02391: exceeded simultaneous SESSIONS_PER_USER limit",
       Is<SessionLimitError>,
       std::string(kSessionLimitText) +
           " (setting the session's language and formats: ORA-02391: exceeded simultaneous "
           "SESSIONS_PER_USER limit)"},
      {"ALTER SESSION", "EOF", Is<LoginClosedError>,
       std::string(kLoginClosedText) + ": setting the session's language and formats: EOF"},
      {kProductFull, "EOF", Is<LoginClosedError>, std::string(kLoginClosedText) + ": EOF"},
      {kProductFull, "ORA-01031: insufficient privileges", Is<FailedPrecondition>,
       "ORA-01031: insufficient privileges"},
      {kConName, "ORA-01031: insufficient privileges", Is<FailedPrecondition>,
       "ORA-01031: insufficient privileges"},
      {kRole, "ORA-00904: invalid identifier", Is<FailedPrecondition>,
       "ORA-00904: invalid identifier"},
  };
  for (const auto& c : cases) {
    // Replaces the whole map, so just one statement fails in each case.
    state_->failures = {{c.fragment, c.failure}};
    try {
      Ping();
      ADD_FAILURE() << c.failure << " passed";
    } catch (const std::exception& e) {
      EXPECT_TRUE(c.is(e)) << e.what();
      EXPECT_EQ(std::string(e.what()), c.want);
      // Failures of the probe are mapped, never classified.
      EXPECT_FALSE(Is<PermissionError>(e)) << e.what();
    }
  }
}

TEST_F(OraclePing, StopsAtTheConnectTimeLimit) {
  // The Context passed to Ping has no limit of its own, so the time-out below can come from this
  // setting alone.
  cfg_.limits.connect_timeout = absl::Milliseconds(50);
  state_->stalls.push_back(kRole);
  // Kept for both pings. The fixture's Ping would open a new connector each time, and the count of
  // two connects would then prove nothing about reuse.
  auto ora = Open();
  try {
    ora->Ping(Context());
    FAIL() << "the stalled probe returned";
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<Timeout>(e)) << e.what();
  }
  // The stopped connection is not reused.
  state_->stalls.clear();
  EXPECT_EQ(ora->Ping(Context()).major, 19);
  EXPECT_EQ(state_->connects, 2);
}

}  // namespace
}  // namespace ks::live::connectors
