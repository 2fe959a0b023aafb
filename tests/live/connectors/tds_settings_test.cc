// The section of db-lib's settings file a SQL Server source gets: the encryption each "encrypt"
// value asks for, the CA file and host-name check, and the values refused before they could
// be read as something else.
#include "live/connectors/tds_settings.h"

#include <absl/strings/match.h>
#include <gtest/gtest.h>

#include <fstream>

#include "base/errors.h"
#include "support/temp_dir.h"

namespace ks::live::connectors {
namespace {

MssqlTarget TargetWith(std::map<std::string, std::string> keys, std::string host = "db.example") {
  return {.source = "Sales", .host = std::move(host), .port = 1433, .keys = std::move(keys)};
}

TEST(TdsSectionTest, EncryptionLinesByChoice) {
  ks::testing::TempDir dir;
  const std::string ca = (dir / "ca.pem").string();
  std::ofstream(ca) << "-----BEGIN CERTIFICATE-----\n";
  struct Case {
    std::map<std::string, std::string> keys;
    std::vector<std::string> present, absent;
  };
  const Case cases[] = {
      {{}, {"encryption = request\n"}, {"require", "ca file"}},
      {{{"encrypt", "disable"}}, {"encryption = request\n"}, {"ca file"}},
      {{{"encrypt", "yes"}},
       {"encryption = require\n", "ca file = system\n", "check certificate hostname = yes\n"},
       {"request"}},
      {{{"Encrypt", "Mandatory"}, {"certificate", ca}}, {"ca file = " + ca + "\n"}, {"system"}},
      {{{"encrypt", "true"}, {"hostNameInCertificate", "DB.Example"}},
       {"encryption = require\n"},
       {}},
  };
  for (const Case& c : cases) {
    const std::string text = TdsSectionFor(TargetWith(c.keys)).text;
    EXPECT_TRUE(absl::StartsWith(text, "[kssource")) << text;
    EXPECT_TRUE(absl::StrContains(text, "\thost = db.example\n\tport = 1433\n")) << text;
    EXPECT_TRUE(absl::StrContains(text, "tds version = 7.4\n")) << text;
    for (const std::string& line : c.present) EXPECT_TRUE(absl::StrContains(text, line)) << text;
    for (const std::string& word : c.absent) EXPECT_FALSE(absl::StrContains(text, word)) << text;
  }
}

TEST(TdsSectionTest, RefusesWhatTheFileCannotCarry) {
  struct Case {
    MssqlTarget target;
    std::string message;
  };
  const Case cases[] = {
      {TargetWith({{"encrypt", "true"}, {"certificate", "/nonexistent/ca.pem"}}),
       "the CA certificate file \"/nonexistent/ca.pem\" cannot be read"},
      {TargetWith({{"encrypt", "true"}, {"hostNameInCertificate", "other.example"}}),
       "hostNameInCertificate \"other.example\" differs from the host \"db.example\""},
      {TargetWith({}, "db.example\n\tencryption = off"), "control character"},
      {TargetWith({{"encrypt", "true"}, {"certificate", "/tmp/ca.pem\nca file = x"}}),
       "control character"},
      {TargetWith({{"encrypt", "strict"}}), "\"strict\" (TDS 8) cannot be used"},
  };
  for (const Case& c : cases) {
    try {
      TdsSectionFor(c.target);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const InvalidArgument& e) {
      EXPECT_TRUE(absl::StrContains(e.what(), c.message)) << e.what();
    }
  }
}

TEST(TdsSectionTest, OneNamePerSource) {
  MssqlTarget sales = TargetWith({});
  MssqlTarget renamed = sales;
  renamed.source = "Stock";
  MssqlTarget moved = sales;
  moved.host = "db2.example";
  EXPECT_EQ(TdsSectionFor(sales).name, TdsSectionFor(moved).name);
  EXPECT_NE(TdsSectionFor(sales).name, TdsSectionFor(renamed).name);
}

TEST(TdsSectionTest, NeedsAreToldOnlyForRequiredEncryption) {
  EXPECT_EQ(TdsEncryptionNeeds(TargetWith({})), "");
  EXPECT_EQ(TdsEncryptionNeeds(TargetWith({{"encrypt", "false"}})), "");
  EXPECT_TRUE(absl::StrContains(TdsEncryptionNeeds(TargetWith({{"encrypt", "true"}})),
                                "a CA of this system's bundle that names db.example"));
}

}  // namespace
}  // namespace ks::live::connectors
