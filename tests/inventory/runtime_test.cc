// The running program's inventory: the release files when they agree with the running
// version, else the development build's bill made from the build record.
#include "inventory/runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "brand/brand.h"
#include "inventory/file_set.h"
#include "inventory/json_read.h"

namespace ks::inventory {
namespace {

using testing::Files;
using testing::Over;

// Checks how Load chooses between embedded release files and a bill made from the build record,
// and how a bill is compared with that record. Record is a small build, while ReleaseBom and
// ReleaseReport produce the text of embedded files with a version of the caller's choice, so that
// tests can make them disagree. A release needs both files to read properly and match the running
// version, on a known platform; otherwise Load describes a development build. The last two tests
// use the real build record and the process-wide inventory, not these samples.
BuildRecord Record() {
  BuildRecord r{.toolchain = "GNU 12.2.0"};
  r.modules.push_back({{.ecosystem = "deb", .path = "debian/libssl3", .version = "3.0.15"}});
  r.modules.push_back(
      {{.ecosystem = "npm", .path = "uplot", .version = "1.6.32", .licence = "MIT"}});
  return r;
}

// Record has no debian/libextra1, so a bill from here always has one library that the build lacks.
// Sort has to run before Marshal, as it sets the serial number.
std::string ReleaseBom(std::string_view version, std::string_view libssl = "3.0.15") {
  BOM bom = New("Kestrane", version, "linux-x64", absl::UnixEpoch());
  bom.components.push_back(ModuleComponent("debian/libssl3", libssl, ""));
  bom.components.push_back(ModuleComponent("debian/libextra1", "2.0", ""));
  bom.components.push_back(NpmComponent("uplot", "1.6.32", "", "MIT"));
  bom.Sort();
  return bom.Marshal();
}

// The counts are written by hand to fit the single finding; a change to one needs a change to the
// other and to the summary expected in the release test.
std::string ReleaseReport(std::string_view version) {
  return std::string(R"({"format":1,"product":"Kestrane","version":")") + std::string(version) +
         R"(","platform":"linux-x64","checked_at":"2026-03-01T10:00:00Z","sources":[],
         "counts":{"critical":1,"high":0,"medium":0,"low":0,"not_rated":0,"open":1,"no_patch":0},
         "findings":[{"id":"CVE-2026-1","component":"openssl","ecosystem":"c","installed":"3.0.15",
         "severity":{"level":"critical"},"reachable":"yes","status":"fix_available_not_applied","from":"osv"}]})";
}

TEST(Load, ADevelopmentBuildDescribesItselfFromTheBuildRecord) {
  const Files none;
  const Data d =
      Load(Over(none), "3.1.0", Record(), "linux-x64", absl::FromUnixSeconds(1700000000));
  EXPECT_FALSE(d.release);
  EXPECT_TRUE(d.report_raw.empty());
  EXPECT_TRUE(d.mismatch.empty());
  std::vector<std::string> names;
  for (const Component& c : d.bom.components) names.push_back(c.name);
  // The record lists two modules; the third component, stdlib, is made from the toolchain string.
  // Both deb entries sort before the npm one.
  EXPECT_EQ(names, (std::vector<std::string>{"debian/libssl3", "stdlib", "uplot"}));
  ASSERT_TRUE(d.bom.metadata.has_value());
  // The size check is fatal because the next lines index both properties.
  ASSERT_EQ(d.bom.metadata->properties.size(), 2u);
  EXPECT_EQ(d.bom.metadata->properties[0].name, "ks:development-build");
  EXPECT_EQ(d.bom.metadata->properties[0].value, "true");
  EXPECT_EQ(d.bom.metadata->properties[1].name, "ks:note");
  // The 14 characters are two groups of 8 and 4 digits with their hyphens, then comes the version
  // digit 5, and 21 characters remain.
  EXPECT_TRUE(std::regex_match(d.bom.serial_number, std::regex("urn:uuid:.{14}5.{21}")))
      << d.bom.serial_number;
  EXPECT_EQ(d.Summary(), "3 components; vulnerability data: not checked for development builds");
  EXPECT_TRUE(d.report.development);
  ASSERT_EQ(d.report.sources.size(), 1u);
  EXPECT_EQ(d.report.sources[0].name, "not checked");
  EXPECT_EQ(d.raw, Indented(ToJson(d.bom), true)) << "the download is the document as made";
  EXPECT_EQ(d.raw.back(), '\n');
}

TEST(Load, TheSameTreeGivesTheSameSerialAtAnyTime) {
  const Files none;
  const Data a = Load(Over(none), "3.1.0", Record(), "linux-x64", absl::FromUnixSeconds(1));
  const Data b =
      Load(Over(none), "3.1.0", Record(), "linux-x64", absl::FromUnixSeconds(1900000000));
  EXPECT_EQ(a.bom.serial_number, b.bom.serial_number);
}

TEST(Load, AReleaseTakesItsEmbeddedFilesAsTheyAre) {
  // The bill says 3.0.14 where the record says 3.0.15. The difference is reported in mismatch, but
  // the files are still taken as a release and kept byte for byte.
  const Files files = {{"embedded/linux-x64.cdx.json", ReleaseBom("3.1.0", "3.0.14")},
                       {"embedded/linux-x64.vulnerabilities.json", ReleaseReport("3.1.0")}};
  const Data d = Load(Over(files), "3.1.0", Record(), "linux-x64");
  EXPECT_TRUE(d.release);
  EXPECT_EQ(d.raw, files.at("embedded/linux-x64.cdx.json"));
  EXPECT_EQ(d.report_raw, files.at("embedded/linux-x64.vulnerabilities.json"));
  // uplot agrees in both and gives no line. The bill has no stdlib entry, and that is not reported
  // either.
  EXPECT_EQ(d.mismatch,
            (std::vector<std::string>{"debian/libextra1 2.0: in the SBOM, not in the program",
                                      R"(debian/libssl3 3.0.15: the SBOM says "3.0.14")"}));
  // The date is the day part of the report's checked_at.
  EXPECT_EQ(d.Summary(),
            "3 components; 1 known vulnerability (1 critical, 0 high, 0 medium, 0 low, 0 not "
            "rated; 1 open) "
            "as of 2026-03-01");
}

TEST(Load, FilesOfAnotherVersionOrThatDoNotReadMakeADevelopmentBuild) {
  const struct {
    std::string name, bom, report, platform;
  } cases[] = {
      {"the bill of another version", ReleaseBom("3.0.9"), ReleaseReport("3.1.0"), "linux-x64"},
      {"only the report of another version", ReleaseBom("3.1.0"), ReleaseReport("3.0.9"),
       "linux-x64"},
      {"a bill that does not read", "{not json", ReleaseReport("3.1.0"), "linux-x64"},
      {"a report of the wrong shape", ReleaseBom("3.1.0"), R"({"findings":{}})", "linux-x64"},
      {"an unknown platform", ReleaseBom("3.1.0"), ReleaseReport("3.1.0"), ""},
  };
  for (const auto& c : cases) {
    // The same texts are also stored under names with an empty platform. In the last row those
    // files would be found if the platform were simply put into the path, so Load has to turn down
    // an empty platform itself.
    const Files files = {{"embedded/linux-x64.cdx.json", c.bom},
                         {"embedded/linux-x64.vulnerabilities.json", c.report},
                         {"embedded/.cdx.json", c.bom},
                         {"embedded/.vulnerabilities.json", c.report}};
    const Data d = Load(Over(files), "3.1.0", Record(), c.platform);
    // One unusable file is enough: the other is not used alone, so the bill and the report always
    // belong together.
    EXPECT_FALSE(d.release) << c.name;
    EXPECT_TRUE(d.report.development) << c.name;
  }
}

TEST(CompareModules, ComparesTheLibrariesTheBuildUsedUnderTheirReplacements) {
  BOM bom = New("Kestrane", "3.1.0", "", absl::UnixEpoch());
  bom.components.push_back(ModuleComponent("debian/libnew1", "2.0", ""));
  bom.components.push_back(Stdlib("GNU 12.2.0"));
  BuildRecord record;
  // The bill lists only the replacement. Compared under its original path, the module would look
  // absent from the bill and debian/libnew1 absent from the program.
  UsedModule replaced{{.ecosystem = "deb", .path = "debian/libold1", .version = "1.0"}};
  replaced.replace = Module{.ecosystem = "deb", .path = "debian/libnew1", .version = "2.0"};
  record.modules.push_back(replaced);
  EXPECT_TRUE(CompareModules(bom, record).empty())
      << "listed under the replacement; stdlib is not a module";
  // An empty module list means there is nothing to compare with, so the bill's libraries are not
  // all reported as missing from the program.
  EXPECT_TRUE(CompareModules(bom, BuildRecord{.toolchain = "GNU 12.2.0"}).empty())
      << "a record without modules gives no mismatch";
  record.modules.push_back({{.ecosystem = "npm", .path = "uplot", .version = "1.6.32"}});
  // A module the bill does not list is reported with an empty version, in the same wording as a
  // differing one.
  EXPECT_EQ(CompareModules(bom, record),
            (std::vector<std::string>{R"(uplot 1.6.32: the SBOM says "")"}));
}

TEST(ThisBuild, RecordsTheCompilerEveryLinkedDebianLibraryAndDuckDB) {
  const BuildRecord& r = ThisBuild();
  EXPECT_TRUE(r.toolchain.starts_with("GNU ")) << r.toolchain;
  std::map<std::string, std::string> versions;
  for (const UsedModule& m : r.modules) {
    EXPECT_FALSE(m.version.empty()) << m.path;
    // Keyed by path, so if a path came twice the later version would be kept.
    versions[m.path] = m.version;
  }
  for (const char* path :
       {"debian/libssl3", "debian/libsqlite3-0", "debian/libstdc++6", "debian/libc6",
        "debian/libzip4", "debian/libcurl4", "@duckdb/node-bindings-linux-x64", "uplot"}) {
    EXPECT_TRUE(versions.contains(path)) << path;
  }
  // The loop above has already looked for this path; operator[] would add an empty entry for a
  // missing one, and the comparison would then fail on "".
  EXPECT_EQ(versions["@duckdb/node-bindings-linux-x64"], "1.4.4-r.4");
}

TEST(Current, TheFirstCallDecides) {
  // The inventory is made once per process and the second version is ignored. This holds only
  // while no earlier code in the same process has called Current with another version.
  const Data& first = Current("3.1.0-first");
  const Data& second = Current("9.9.9");
  // Equal addresses show that both calls return the same object, not two equal ones.
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.bom.metadata->component->version, "3.1.0-first");
}

}  // namespace
}  // namespace ks::inventory
