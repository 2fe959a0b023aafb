// The bill of materials' records: ecosystems, licences, package URLs, order and serial number.
#include "inventory/cyclonedx.h"

#include <gtest/gtest.h>

#include <regex>

#include "base/errors.h"

namespace ks::inventory {
namespace {

// Checks the bill of materials from single components up to the marshalled document, mostly
// against literal strings, so a changed package URL or sort order shows as a plain difference.
// WithEcosystem makes a component with little more than what its ecosystem is derived from. Sample
// gathers such components, unsorted, into the bill that the sorting, round-trip and counting tests
// share. The serial number is computed by Sort, so a test has to call Sort after its last change
// to a bill and before it reads the serial.
Component WithEcosystem(std::string purl, std::string property) {
  Component c{.type = "library", .name = "x", .purl = std::move(purl)};
  // An empty property adds no entry at all, so Ecosystem() has to fall back on the package URL.
  if (!property.empty()) c.properties.push_back({"ks:ecosystem", property});
  return c;
}

TEST(Component, EcosystemFromPropertyThenPackageUrl) {
  const struct {
    std::string purl, property, want;
  } cases[] = {
      {"pkg:deb/debian/libssl3@3.0.15", "", "deb"},
      {"pkg:npm/uplot@1.6.32", "", "npm"},
      {"pkg:generic/zlib@1.3", "", "c"},
      {"pkg:pypi/requests@2", "", "other"},
      {"", "", "other"},
      {"pkg:npm/uplot@1", "file", "file"},  // the property wins
  };
  for (const auto& c : cases)
    EXPECT_EQ(WithEcosystem(c.purl, c.property).Ecosystem(), c.want) << c.purl;
}

TEST(Component, LicenceTextJoinsIdsNamesAndExpressions) {
  Component c{.name = "x"};
  c.licenses = {{.license = License{.id = "MIT"}},
                {.expression = "Apache-2.0 OR BSD-2-Clause"},
                {.license = License{.name = "Custom terms"}},
                {.license = License{}}};  // neither id nor name adds nothing
  EXPECT_EQ(c.LicenceText(), "MIT AND Apache-2.0 OR BSD-2-Clause AND Custom terms");
  EXPECT_EQ(Component{}.LicenceText(), "");
}

TEST(PackageUrl, EscapesEachPathPartAsASegment) {
  // A slash in the path separates segments and stays, while one in the version is escaped: "1/2"
  // becomes "1%2F2". The colon of a Debian epoch, "+" and "~" stay as they are.
  const struct {
    std::string path, version, want;
  } cases[] = {
      {"debian/libssl3", "3.0.15-1~deb12u1", "pkg:deb/debian/libssl3@3.0.15-1~deb12u1"},
      {"debian/libcrypt1", "1:4.4.33-2", "pkg:deb/debian/libcrypt1@1:4.4.33-2"},
      {"debian/libstdc++6", "12.2.0-14+deb12u1", "pkg:deb/debian/libstdc++6@12.2.0-14+deb12u1"},
      {"debian/a b;c,d?e", "1/2", "pkg:deb/debian/a%20b%3Bc%2Cd%3Fe@1%2F2"},
  };
  for (const auto& c : cases) EXPECT_EQ(ModulePURL(c.path, c.version), c.want);
  // The scope's "@" becomes "%40", which leaves the one before the version as the only bare "@".
  EXPECT_EQ(NpmPURL("@duckdb/node-bindings-linux-x64", "1.4.4-r.4"),
            "pkg:npm/%40duckdb/node-bindings-linux-x64@1.4.4-r.4");
  EXPECT_EQ(NpmPURL("uplot", "1.6.32"), "pkg:npm/uplot@1.6.32");
}

TEST(Stdlib, VersionWithoutTheCompilerNameCutAtTheFirstSpace) {
  EXPECT_EQ(StdlibVersion("GNU 12.2.0"), "12.2.0");
  // The compiler name has to go before the cut: "GNU 12.2.0 20220819 (release)" cut first would
  // leave just "GNU".
  EXPECT_EQ(StdlibVersion("GNU 12.2.0 20220819 (release)"), "12.2.0");
  EXPECT_EQ(StdlibVersion("12.2.0"), "12.2.0");
  const Component c = Stdlib("GNU 12.2.0");
  EXPECT_EQ(c.name, "stdlib");
  EXPECT_EQ(c.purl, "pkg:deb/stdlib@12.2.0");
  // The property keeps the full compiler string, while the package URL carries only the shortened
  // version.
  EXPECT_EQ(c.Prop(std::string(kToolchainVersionProperty)), "GNU 12.2.0");
  ASSERT_TRUE(c.supplier.has_value());
}

TEST(ModuleSupplier, NamesTheHostOrTheProject) {
  const struct {
    std::string path, name, url;
  } cases[] = {
      {"debian/libssl3", "Debian", "https://www.debian.org"},
      {"github.com/org/repo/sub", "github.com/org", "https://github.com/org"},
      {"example.org/lib", "example.org", "https://example.org"},
      {"stdlib", "The GNU Compiler Collection", "https://gcc.gnu.org"},
  };
  // For a GitHub path the first two parts name the supplier, as the host alone would not tell
  // projects apart; for example.org the host is enough.
  for (const auto& c : cases) {
    const auto org = ModuleSupplier(c.path);
    ASSERT_TRUE(org.has_value()) << c.path;
    EXPECT_EQ(org->name, c.name);
    EXPECT_EQ(org->url, std::vector<std::string>{c.url});
  }
}

TEST(NpmComponent, TurnsTheLockIntegrityIntoAHexHash) {
  // The SHA-512 of the empty input.
  const Component c = NpmComponent("uplot", "1.6.32",
                                   "sha512-z4PhNX7vuL3xVChQ1m2AB9Yg5AULVxXcg/"
                                   "SpIdNs6c5H0NE8XYXysP+DGNKHfuwvY7kxvUdBeoGlODJ6+SfaPg==",
                                   "MIT");
  // The check is fatal because the next lines index hashes[0], which does not exist if the
  // integrity string was not understood.
  ASSERT_EQ(c.hashes.size(), 1u);
  EXPECT_EQ(c.hashes[0].alg, "SHA-512");
  EXPECT_TRUE(c.hashes[0].content.starts_with("cf83e1357eefb8bdf1542850d66d8007"))
      << c.hashes[0].content;
  EXPECT_EQ(c.LicenceText(), "MIT");
  // An integrity string with another algorithm's prefix is dropped without an error, and the
  // component is still made.
  EXPECT_TRUE(NpmComponent("x", "1", "sha1-abc", "").hashes.empty());
}

// None of the five components stands at its sorted place, and the two versions of debian/libz are
// the wrong way round, so ecosystem and version ordering both have work to do.
BOM Sample(absl::Time at) {
  BOM bom = New("Kestrane", "3.1.0", "linux-x64", at);
  bom.components.push_back(WithEcosystem("pkg:pypi/zz@1", ""));
  bom.components.push_back(NpmComponent("uplot", "1.6.32", "", "MIT"));
  bom.components.push_back(ModuleComponent("debian/libz", "2", ""));
  bom.components.push_back(ModuleComponent("debian/libz", "1", ""));
  bom.components.push_back(WithEcosystem("", "c"));
  return bom;
}

TEST(BOM, SortOrdersByEcosystemNameVersionAndSetsAVersion5Serial) {
  BOM bom = Sample(absl::FromUnixSeconds(1700000000));
  bom.Sort();
  std::vector<std::string> order;
  for (const Component& c : bom.components)
    order.push_back(c.Ecosystem() + ":" + c.name + "@" + c.version);
  // Ecosystems follow a fixed rank, not the alphabet: "c" comes after "npm" and just before
  // "other".
  EXPECT_EQ(order, (std::vector<std::string>{"deb:debian/libz@1", "deb:debian/libz@2",
                                             "npm:uplot@1.6.32", "c:x@", "other:x@"}))
      << "unknown ecosystems sort last";
  // The 5 is the UUID version for name-based SHA-1, and [89ab] is the standard variant digit.
  EXPECT_TRUE(std::regex_match(
      bom.serial_number,
      std::regex("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << bom.serial_number;
  EXPECT_EQ(bom.metadata->timestamp, "2023-11-14T22:13:20Z") << "the timestamp is put back";

  BOM later = Sample(absl::FromUnixSeconds(1800000000));
  later.Sort();
  EXPECT_EQ(later.serial_number, bom.serial_number) << "the time plays no part in the serial";
  // After the sort the last component is "other:x". Removing it does not touch the stored serial,
  // so Sort has to run again before the comparison.
  later.components.pop_back();
  later.Sort();
  EXPECT_NE(later.serial_number, bom.serial_number);
}

TEST(BOM, MarshalReadsBackWithTheSameSerial) {
  BOM bom = Sample(absl::FromUnixSeconds(1700000000));
  bom.components[0].description = "a <b> & c";
  bom.Sort();
  const std::string text = bom.Marshal();
  EXPECT_NE(text.find("a <b> & c"), std::string::npos) << "written as they are";
  EXPECT_EQ(text.back(), '\n');
  // Sorting the parsed bill computes the serial afresh from what was read, so an equal serial
  // shows that nothing feeding it was lost on the way. The text comparison then covers order and
  // layout.
  BOM again = ParseBOM(text);
  const std::string serial = again.serial_number;
  again.Sort();
  EXPECT_EQ(again.serial_number, serial);
  EXPECT_EQ(again.Marshal(), text);
}

TEST(BOM, KeepsDependenciesAndVulnerabilitiesAsReadAndIgnoresUnknownMembers) {
  const BOM bom = ParseBOM(R"({"bomFormat":"CycloneDX","specVersion":"1.6","version":1,"extra":true,
    "components":[{"type":"library","name":"a","bom-ref":"r1","scope":"required"}],
    "dependencies":[{"ref":"r1"}],"vulnerabilities":[{"id":"CVE-1","ratings":[{"score":0}]}]})");
  ASSERT_NE(bom.Find("r1"), nullptr);
  EXPECT_EQ(bom.Find("r2"), nullptr);
  const std::string text = bom.Marshal();
  // The quote before "ref" matters: the component's "bom-ref" member does not match this string,
  // so a hit can only come from the dependencies.
  EXPECT_NE(text.find(R"("ref": "r1")"), std::string::npos);
  // A score of zero is a value and must be written, not left out as if it were empty.
  EXPECT_NE(text.find(R"("score": 0)"), std::string::npos);
  EXPECT_EQ(text.find("scope"), std::string::npos);
  // Unknown members are skipped, but a known member of the wrong JSON type is an error.
  EXPECT_THROW(ParseBOM(R"({"components":"none"})"), InvalidArgument);
  EXPECT_THROW(ParseBOM(R"({"version":"1"})"), InvalidArgument);
}

TEST(BOM, CountByEcosystem) {
  const BOM bom = Sample(absl::UnixEpoch());
  EXPECT_EQ(bom.CountByEcosystem(),
            (std::map<std::string, int64_t>{{"c", 1}, {"deb", 2}, {"npm", 1}, {"other", 1}}));
}

}  // namespace
}  // namespace ks::inventory
