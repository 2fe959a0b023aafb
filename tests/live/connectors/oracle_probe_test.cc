// The Oracle probe's readings of release texts, banners and target forms.
#include "live/connectors/oracle_probe.h"

#include <gtest/gtest.h>

namespace ks::live::connectors {
namespace {

// The first number becomes the major version, but the label may need the second one: 23.4 is
// "23ai" and 23.26 is "26ai", while 12.2 gains "Release 2" and 12.1 does not. A text without a
// leading number gives major 0 and is repeated as it stands.
TEST(OracleProduct, LabelsEachRelease) {
  const struct {
    std::string release;
    int major;
    std::string label;
  } cases[] = {
      {"19.22.0.0.0", 19, "Oracle 19c"},
      {"23.26.0.0.0", 23, "Oracle 26ai"},
      {"23.4.0.24.05", 23, "Oracle 23ai"},
      {"12.2.0.1.0", 12, "Oracle 12c Release 2"},
      {"12.1.0.2.0", 12, "Oracle 12c"},
      {"11.2.0.4.0", 11, "Oracle 11g"},
      {"21.3.0.0.0", 21, "Oracle 21c"},
      {"26.1", 26, "Oracle 26c"},
      {"9.2.0.8", 9, "Oracle 9.2.0.8"},
      {"beta 1", 0, "Oracle beta 1"},
      {"12", 12, "Oracle 12c"},
  };
  for (const auto& c : cases) {
    const OracleRelease got = OracleProduct(c.release);
    EXPECT_EQ(got.major, c.major) << c.release;
    EXPECT_EQ(got.label, c.label) << c.release;
  }
}

// "Standard Edition 2" must keep its final 2, and "Free" counts as an edition although that word
// is missing from the banner. A banner that names none gives an empty string, not an error.
TEST(OracleEdition, TakesTheFirstEditionNamed) {
  const std::pair<std::string, std::string> cases[] = {
      {"Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production",
       "Enterprise Edition"},
      {"Oracle Database 19c Standard Edition 2 Release 19.0.0.0.0", "Standard Edition 2"},
      {"Oracle Database 11g Express Edition Release 11.2.0.2.0", "Express Edition"},
      {"Oracle Database 23ai Free Release 23.0.0.0.0", "Free"},
      {"Oracle Database 12c Release 12.1.0.2.0 - 64bit Production", ""},
  };
  for (const auto& [banner, edition] : cases) EXPECT_EQ(OracleEdition(banner), edition) << banner;
}

// Depends on the wording of the target's "from" text, so changing a sentence there can lose its
// id. "service name" must match as a whole, since a longer text gives "", whereas the JDBC and
// tnsnames.ora texts carry extra words or an alias such as SALES and are still recognised.
TEST(OracleConnectId, NamesTheFormTheTargetWasGivenIn) {
  const std::pair<std::string, std::string> cases[] = {
      {"service name", "service"},
      {"service name from the form", ""},
      {"a JDBC URL (thin driver)", "jdbc"},
      {"a SID", "sid"},
      {"an EZConnect string", "ezconnect"},
      {"the tnsnames.ora alias SALES of the wallet", "wallet-alias"},
      {"the tnsnames.ora entry SALES", "tnsnames"},
      {"a connect descriptor", "descriptor"},
      {"", ""},
  };
  for (const auto& [from, id] : cases) EXPECT_EQ(OracleConnectId(from), id) << from;
}

}  // namespace
}  // namespace ks::live::connectors
