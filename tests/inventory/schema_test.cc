// The bill of materials against the CycloneDX 1.6 JSON schema (ajv-cli over the schema that
// @cyclonedx/cyclonedx-library ships), and its package URLs read back with packageurl-js. The
// npm packages are pinned in tests/inventory/package-lock.json; scripts/setup installs them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "inventory/file_set.h"
#include "inventory/runtime.h"
#include "support/temp_dir.h"

namespace ks::inventory {
namespace {

// Taken from the source directory fixed at compile time, so the tests find their packages whatever
// directory the test binary is started in.
const std::filesystem::path kHere = std::filesystem::path(KS_SOURCE_DIR) / "tests/inventory";

// Runs `command` in tests/inventory; fails the test with its output when it exits non-zero.
void RunHere(const std::string& command) {
  // The gtest ASSERT macros return from the enclosing function, which must be void. They end only
  // this helper, so a caller goes on to its next step after a failure here.
  ASSERT_TRUE(std::filesystem::exists(kHere / "node_modules/ajv-cli"))
      << "the inventory tests' npm packages are missing: run scripts/setup";
  // The pipe carries only standard output, so standard error is folded into it to get the tool's
  // messages into the failure text. The directory is quoted so that spaces in it survive the
  // shell.
  const std::string line = "cd '" + kHere.string() + "' && " + command + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe) << "cannot run " << line;
  std::string out;
  char buffer[4096];
  size_t got = 0;
  while ((got = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, got);
  // The output is read to its end first, so the child can finish writing. Releasing the pointer
  // before closing keeps its deleter from closing the pipe a second time, and makes the exit
  // status available to compare with 0.
  EXPECT_EQ(pclose(pipe.release()), 0) << line << "\n" << out;
}

void ExpectValid(const std::filesystem::path& file) {
  RunHere(
      std::string(KS_NODE) +
      " node_modules/ajv-cli/dist/index.js validate --spec=draft7 --strict=false -c "
      "./cyclonedx_ajv.cjs"
      " -s node_modules/@cyclonedx/cyclonedx-library/res/schema/bom-1.6.SNAPSHOT.schema.json -d '" +
      file.string() + "'");
  RunHere(std::string(KS_NODE) + " check_purls.mjs '" + file.string() + "'");
}

TEST(Schema, TheDevelopmentBillIsValidCycloneDX16) {
  ks::testing::TempDir dir;
  const testing::Files none;
  const Data d = Load(testing::Over(none), "3.0.0-intl-rc.9", ThisBuild());
  // Guards against a nearly empty bill, which could satisfy the schema without showing anything.
  ASSERT_GT(d.bom.components.size(), 10u);
  const auto file = dir.path() / "sbom.cdx.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the validators open it.
  std::ofstream(file, std::ios::binary) << d.raw;
  ExpectValid(file);
}

TEST(Schema, EveryMemberTheProgramWritesIsValid) {
  BOM bom = New("Kestrane", "3.1.0", "linux-x64", absl::FromUnixSeconds(1700000000));
  // The scope's at sign and slash and the version's plus sign have to survive being written into a
  // package URL and read back by the second check.
  Component c = NpmComponent("@scope/pkg", "1.0.0-rc.1+b", "", "MIT");
  c.description = "a <b> & c";
  // A SHA-256 digest is 64 hexadecimal digits, and the schema checks the form of a hash.
  c.hashes.push_back({"SHA-256", std::string(64, 'a')});
  c.cpe = "cpe:2.3:a:scope:pkg:1.0.0:*:*:*:*:*:*:*";
  c.properties.push_back({"ks:part-of", "product"});
  Component expressed{
      .type = "data", .name = "table", .licenses = {{.expression = "Apache-2.0 OR MIT"}}};
  expressed.properties.push_back({"ks:ecosystem", "file"});
  bom.components = {c, expressed, ModuleComponent("debian/libstdc++6", "12.2.0-14+deb12u1", "abc"),
                    Stdlib("GNU 12.2.0")};
  bom.Sort();
  ks::testing::TempDir dir;
  const auto file = dir.path() / "all.cdx.json";
  std::ofstream(file, std::ios::binary) << bom.Marshal();
  ExpectValid(file);
}

}  // namespace
}  // namespace ks::inventory
