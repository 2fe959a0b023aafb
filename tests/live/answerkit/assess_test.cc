// The assessment lines of a connected server.
#include "live/answerkit/assess.h"

#include <gtest/gtest.h>

namespace ks::live::answerkit {
namespace {

// Built once, on first use, and kept for the whole run without being deleted. The fixed date keeps
// the results from changing with the day the tests run.
const support::Matrix& M() {
  static const support::Matrix* matrix = new support::Matrix(
      support::Build(absl::FromCivil(absl::CivilDay(2026, 10, 1), absl::UTCTimeZone())));
  return *matrix;
}

std::vector<std::string> Labels(const std::vector<support::Line>& lines) {
  std::vector<std::string> labels;
  for (const auto& line : lines) labels.push_back(line.label);
  return labels;
}

// The lines come in a fixed order, with one line for each topology entry, so that label appears
// twice. A fact whose id the matrix knows gets a tier, as standby does; Primary has an empty id
// and shows its text only.
TEST(AssessTest, LinesMatchTheMatrix) {
  connectors::Environment pg{
      .family = "postgres", .product = "PostgreSQL 16", .major = 16, .release = "16.4"};
  pg.topology = {{"standby", "Hot standby"}, {"", "Primary"}};
  pg.sign_in = connectors::Fact{"password", ""};
  // Encryption gets a line here because it is known to be off; the tests below show when that line
  // is left out.
  pg.encrypted = false;
  pg.encryption = connectors::Fact{"none", "Not encrypted"};
  // The two numbers are blocking findings and then warnings: 0 and 1 here read as "(1 warning)".
  const auto lines = Assess(M(), "postgres", pg, LoginSummary{"ks_reader", "read_only", 0, 1});
  EXPECT_EQ(Labels(lines), (std::vector<std::string>{"Version", "Service", "Topology", "Topology",
                                                     "Sign-in", "Encryption", "Login"}));
  EXPECT_EQ(lines[0].value, "PostgreSQL 16 (16.4)");
  EXPECT_EQ(lines[0].tier_label, "Tested");
  EXPECT_EQ(lines[0].evidence,
            "Safety tests on the local test bed (Docker, the vendor's own image), before every "
            "release. Vendor support ends: Nov 2028.");
  EXPECT_EQ(lines[1].tier, "");
  EXPECT_EQ(lines[2].tier, "expected");
  EXPECT_EQ(lines[3].tier, "");
  // The sign-in fact has an empty text, so this wording comes from the matrix entry for password.
  EXPECT_EQ(lines[4].value, "Database login with a password (SCRAM-SHA-256 or md5)");
  EXPECT_EQ(lines[5].tier, "tested_warning");
  EXPECT_EQ(lines[6].value, "ks_reader — read-only (1 warning)");
  EXPECT_EQ(lines[6].status, "ok");
}

TEST(AssessTest, LoginAndEncryptionWording) {
  connectors::Environment env{
      .family = "mariadb", .product = "MariaDB 10.11", .major = 10, .minor = 11};
  // The login is the last line when a summary is given, so back() picks it out. The lambda
  // captures env by reference and would see later changes to it.
  auto login_line = [&](LoginSummary login) { return Assess(M(), "mysql", env, login).back(); };
  EXPECT_EQ(login_line({"ks_reader", "read_only", 0, 3}).value,
            "ks_reader — read-only (3 warnings)");
  // An empty login name leaves the dash in front, and without findings or warnings the brackets
  // are dropped.
  EXPECT_EQ(login_line({"", "read_only", 0, 0}).value, "— read-only");
  const support::Line blocked = login_line({"ks_reader", "write_capable", 2, 0});
  EXPECT_EQ(blocked.value, "ks_reader — can change data (2 blocking findings): refused");
  EXPECT_EQ(blocked.status, "block");
  EXPECT_FALSE(blocked.advice.empty());

  // With no login summary the last line is the one on encryption, which has not been set yet and
  // so reads as not seen. Once encrypted is true and no encryption fact is given, that line
  // disappears, leaving Version and Service.
  const auto unseen = Assess(M(), "mysql", env, std::nullopt);
  EXPECT_EQ(unseen.back().value, "Could not be seen by this login");
  env.encrypted = true;
  EXPECT_EQ(Labels(Assess(M(), "mysql", env, std::nullopt)),
            (std::vector<std::string>{"Version", "Service"}));
  // A hosting id the matrix does not know leaves the Service line without a tier.
  env.hosting = connectors::Fact{"nowhere", "Some cloud"};
  EXPECT_EQ(Assess(M(), "mysql", env, std::nullopt)[1].tier, "");

  // An engine the matrix does not know: the version (untiered) and the edition only.
  connectors::Environment odd{.family = "db2", .product = "Db2 11", .edition = "Express"};
  // Neither the charset nor the login summary gets a line for this engine.
  odd.charset = "utf8";
  EXPECT_EQ(Labels(Assess(M(), "db2", odd, LoginSummary{})),
            (std::vector<std::string>{"Version", "Edition"}));
}

TEST(AssessTest, SqlServerCloudAndGroups) {
  connectors::Environment azure{.family = "mssql", .product = "SQL Server 2022", .major = 16};
  azure.hosting = connectors::Fact{"azure-sqldb", "Azure SQL Database"};
  azure.sign_in = connectors::Fact{"windows-group", ""};
  azure.encrypted = true;
  const auto lines = Assess(M(), "mssql", azure, std::nullopt);
  EXPECT_EQ(lines[0].tier, "");  // a cloud service's version numbers say nothing
  EXPECT_EQ(lines[1].tier, "expected");
  // There is no topology, so sign-in follows Service directly, at index 2.
  EXPECT_EQ(lines[2].value, "Windows group logins (CREATE LOGIN [DOMAIN\\group] FROM WINDOWS)");
  // Engines are picked by position, so both lines depend on the order of the matrix. FindItem
  // gives null for an item that is not there, as the next line shows, and this one dereferences
  // the result at once.
  EXPECT_EQ(M().engines[3].FindItem("connect_with", "jdbc")->tier, "tested");
  EXPECT_EQ(M().engines[0].FindItem("versions", "pg16"), nullptr);
}

}  // namespace
}  // namespace ks::live::answerkit
