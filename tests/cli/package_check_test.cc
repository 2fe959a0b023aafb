/*
 * Builds signed package folders on disk, spoils them one way at a time and compares the exact
 * error each check gives. The suite makes two signing keys once; each test then writes its own
 * folders, with a manifest and a signature over that manifest, under a fresh temporary directory.
 * The checks come in layers: the signature and the file list, then the stricter desktop rules on
 * stray files, then whether the package suits this program's edition, brand, platform, folder name
 * and version. The verify commands are run on the same folders for their printed output.
 */
#include "cli/package_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "cli/cli_fixture.h"
#include "cli/verify_cmd.h"
#include "release/fixtures.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;
using ks::testing::kNoError;
using release::testing::ManifestFields;
using release::testing::SigningKey;

// Stands for the installed version in the desktop checks. DesktopFields sets no version, so the
// "same version" case relies on the fixture's default being equal to this.
constexpr const char* kVersion = "3.0.0-intl-rc.9";
constexpr const char* kDesktopFolder = "Kestrane3-desktop-3.0.0-intl-rc.9-linux-x64";

// The success messages say "all 3 files", which counts these entries and not the manifest or its
// signature. Adding a file here changes that text.
std::map<std::string, std::string> PackageFiles() {
  return {{"Kestrane", "program bytes"},
          {"README.txt", "Read me.\n"},
          {"docs/guide.txt", "A guide.\n"}};
}

// The package name in the manifest has to equal the name of the folder on disk, so tests that
// expect success create the folder as kDesktopFolder.
ManifestFields DesktopFields() {
  ManifestFields fields;
  fields.edition = "desktop";
  fields.package = kDesktopFolder;
  return fields;
}

// Package folders signed with a throwaway key made once for the suite.
class PackageFolderTest : public ::testing::Test {
 protected:
  // The keys are static because they are shared by the whole suite, while tmp_ is new for each
  // test. Each key gets its own directory.
  static void SetUpTestSuite() {
    key_dir_ = new ks::testing::TempDir();
    key_ = new SigningKey(key_dir_->path());
    fs::create_directories(*key_dir_ / "other");
    other_key_ = new SigningKey(*key_dir_ / "other");
  }
  static void TearDownTestSuite() {
    // The keys go before the directory they were made in.
    delete other_key_;
    delete key_;
    delete key_dir_;
  }

  // Writes the folder `name` holding `files`, their manifest and its signature by `signer`.
  fs::path Folder(const std::string& name, const ManifestFields& fields,
                  const std::map<std::string, std::string>& files = PackageFiles(),
                  const SigningKey* signer = key_) {
    const fs::path folder = tmp_ / name;
    for (const auto& [path, content] : files) release::testing::WriteFile(folder / path, content);
    // The same string is written to disk and signed. The signature covers its exact bytes, so
    // building the text a second time could break the match.
    const std::string manifest = release::testing::ManifestJson(fields, files);
    release::testing::WriteFile(folder / "MANIFEST.json", manifest);
    // A null signer leaves the package without a signature file. The default signer is read at
    // each call, after the suite's setup has made the key.
    if (signer != nullptr)
      release::testing::WriteFile(folder / "MANIFEST.sig", signer->Sign(manifest));
    return folder;
  }
  fs::path ServerFolder() {
    ManifestFields fields;
    return Folder(fields.package, fields);
  }
  const release::PublicKey& key() const { return key_->public_key(); }

  static ks::testing::TempDir* key_dir_;
  static SigningKey* key_;
  static SigningKey* other_key_;
  ks::testing::TempDir tmp_;
};

ks::testing::TempDir* PackageFolderTest::key_dir_ = nullptr;
SigningKey* PackageFolderTest::key_ = nullptr;
SigningKey* PackageFolderTest::other_key_ = nullptr;

// The file names match exactly and with case, in any folder: "Thumbs.db" counts but "thumbs.db"
// does not. "._" has to start the last part of the path, so "guide._txt" is no litter. "__MACOSX"
// counts only as the first part. A trailing slash does not hide a match, as "docs/.DS_Store/"
// shows.
TEST(IsLeftover, NamesFileManagerLitterOnly) {
  const std::pair<const char*, bool> cases[] = {
      {".DS_Store", true},        {"docs/.DS_Store", true},   {"Thumbs.db", true},
      {"docs/._guide.txt", true}, {"__MACOSX/a/b", true},     {"docs/", false},
      {"docs/.DS_Store/", true},  {"docs/__MACOSX/a", false}, {"DS_Store", false},
      {"thumbs.db", false},       {"guide._txt", false},
  };
  for (const auto& [path, want] : cases) EXPECT_EQ(IsLeftover(path), want) << path;
}

TEST_F(PackageFolderTest, VerifyPrintsTheVerifiedLine) {
  const fs::path folder = ServerFolder();
  std::ostringstream out;
  RunVerify({folder.string()}, key(), "", out);
  EXPECT_EQ(out.str(), "Verified: Kestrane 3.0.0-intl-rc.9, signed with the release key " +
                           release::Fingerprint(key()) + "; all 3 files as signed.\n");
  std::ostringstream own;
  RunVerify({}, key(), folder, own);  // the program's own folder when none is named
  EXPECT_EQ(own.str(), out.str());
}

TEST_F(PackageFolderTest, VerifyWithoutKeyExplainsAndSucceeds) {
  std::ostringstream out;
  // The folder passed here holds no manifest, so returning normally shows that without a key
  // nothing is looked up in it.
  RunVerify({}, std::nullopt, tmp_.path(), out);
  EXPECT_EQ(out.str(),
            "This is a development build: it has no release key, so no package can be verified.\n");
  EXPECT_EQ(ErrorOf([&] {
              RunVerify({"a", "b"}, key(), "", out);
            }),
            "usage: Kestrane verify [package folder]");
}

TEST_F(PackageFolderTest, ServerRulesRefuseWhatIsNotAsSigned) {
  const std::string fp = release::Fingerprint(key());
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    std::string error;  // %s stands for the folder
  };
  // Each row spoils a good folder in one way. "Read me!" is as long as the signed "Read me.", so
  // the changed-file row passes only if contents are compared and not just sizes.
  const Case cases[] = {
      {"no signature", [](const fs::path& f) { fs::remove(f / "MANIFEST.sig"); },
       "%s has no MANIFEST.sig: the package is not signed"},
      {"no manifest", [](const fs::path& f) { fs::remove(f / "MANIFEST.json"); },
       "%s has no MANIFEST.json: it is not a signed package"},
      {"not a signature",
       [](const fs::path& f) { release::testing::WriteFile(f / "MANIFEST.sig", "bm90IGl0\n"); },
       "the signature does not match the release key " + fp + ": MANIFEST.sig is not a signature"},
      {"other key",
       [](const fs::path& f) {
         // Signs the manifest bytes already in the folder, so the key is the only thing that
         // differs from a good package.
         release::testing::WriteFile(
             f / "MANIFEST.sig", other_key_->Sign(release::testing::ReadFile(f / "MANIFEST.json")));
       },
       "the signature does not match the release key " + fp + ": the signature does not match"},
      {"extra file", [](const fs::path& f) { release::testing::WriteFile(f / "notes.txt", "x"); },
       "the package is not as it was signed: not in the signed list (added): notes.txt"},
      {"changed file",
       [](const fs::path& f) { release::testing::WriteFile(f / "README.txt", "Read me!\n"); },
       "the package is not as it was signed: changed since it was signed: README.txt"},
      {"missing file", [](const fs::path& f) { fs::remove(f / "docs/guide.txt"); },
       "the package is not as it was signed: missing: docs/guide.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = ServerFolder();
    c.change(folder);
    std::string want = c.error;
    // Only rows whose message names the folder contain the mark; the others are compared as they
    // stand.
    if (const size_t at = want.find("%s"); at != std::string::npos) {
      want.replace(at, 2, folder.string());
    }
    EXPECT_EQ(ErrorOf([&] { CheckPackageDir(folder, key()); }), want);
    // The next case uses the same folder name, so files left here, such as the added notes.txt,
    // would spoil it too.
    fs::remove_all(folder);
  }
}

TEST_F(PackageFolderTest, LitterIsIgnoredByServerRulesButCountsForDesktopOnes) {
  struct Case {
    const char* path;
    const char* content;
    std::string server_error;
    std::string desktop_error;
  };
  const std::string added = "the package is not as it was signed: not in the signed list (added): ";
  // Server rules pass over all five rows. Desktop rules forgive a litter file only when it is
  // empty: an empty .DS_Store passes, one holding "finder data" is reported as added. A top-level
  // __MACOSX is refused even though the file in it is empty, and the message names the folder, not
  // the file.
  const Case cases[] = {
      {".DS_Store", "", kNoError, kNoError},
      {"docs/.DS_Store", "finder data", kNoError, added + "docs/.DS_Store"},
      {"Thumbs.db", "x", kNoError, added + "Thumbs.db"},
      {"docs/._guide.txt", "", kNoError, kNoError},
      {"__MACOSX/._Kestrane", "", kNoError, added + "__MACOSX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ManifestFields fields = DesktopFields();
    const fs::path folder = Folder(kDesktopFolder, fields);
    release::testing::WriteFile(folder / c.path, c.content);
    // The last argument picks the rules: false for the server's, true for the desktop's.
    EXPECT_EQ(ErrorOf([&] { CheckPackageDirMode(folder, key(), false); }), c.server_error);
    EXPECT_EQ(ErrorOf([&] { CheckPackageDirMode(folder, key(), true); }), c.desktop_error);
    fs::remove_all(folder);
  }
}

// There is no file to report here, so the desktop check has to look at directories as well as
// files.
TEST_F(PackageFolderTest, AnEmptyMacFolderFailsTheDesktopCheck) {
  const fs::path folder = Folder(kDesktopFolder, DesktopFields());
  fs::create_directory(folder / "__MACOSX");
  EXPECT_EQ(ErrorOf([&] { CheckPackageDirMode(folder, key(), false); }), kNoError);
  EXPECT_EQ(ErrorOf([&] { CheckPackageDirMode(folder, key(), true); }),
            "the package is not as it was signed: not in the signed list (added): __MACOSX");
}

TEST_F(PackageFolderTest, DesktopPackageIsHeldToThisProgram) {
  // The defaults describe a package that fits, so a row names only what differs. Designated
  // initializers have to follow the order of declaration, so the order of these members matters to
  // every row.
  struct Case {
    const char* name;
    std::function<void(ManifestFields&)> fields;
    std::string folder = kDesktopFolder;
    std::string os = "linux";
    std::string arch = "amd64";
    std::string error;
  };
  // The changed fields are signed like any others, so the signature holds and each refusal comes
  // from what the manifest says. rc.10 has to count as newer than rc.9, which a plain text
  // comparison would get wrong, since "1" sorts before "9". An amd64 Linux machine needs
  // linux-x64, but an arm64 Mac accepts the macos-intel package.
  const Case cases[] = {
      {.name = "same version", .fields = [](ManifestFields&) {}},
      {.name = "newer version",
       .fields = [](ManifestFields& f) { f.version = "3.0.0-intl-rc.10"; }},
      {.name = "server edition",
       .fields = [](ManifestFields& f) { f.edition = "server"; },
       .error = "the package is signed as the server edition's; the installers install the "
                "desktop edition"},
      {.name = "another brand",
       .fields = [](ManifestFields& f) { f.brand = "other"; },
       .error = "the package is signed as another brand's (other), not Kestrane's"},
      {.name = "other platform",
       .fields = [](ManifestFields& f) { f.platform = "windows-x64"; },
       .error = "the package is signed as the windows-x64 package; this computer needs the "
                "linux-x64 one"},
      {.name = "any mac package on a mac",
       .fields = [](ManifestFields& f) { f.platform = "macos-intel"; },
       .os = "darwin",
       .arch = "arm64"},
      {.name = "renamed folder",
       .fields = [](ManifestFields&) {},
       .folder = "Kestrane3-desktop-3.1.0-linux-x64",
       .error = std::string("the package's folder is Kestrane3-desktop-3.1.0-linux-x64, but it "
                            "was signed as ") +
                kDesktopFolder + ": it was changed after it was signed"},
      {.name = "older version",
       .fields = [](ManifestFields& f) { f.version = "3.0.0-intl-rc.8"; },
       .error = "the package is 3.0.0-intl-rc.8, older than the installed 3.0.0-intl-rc.9: an "
                "installer does not go back to an older version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManifestFields fields = DesktopFields();
    c.fields(fields);
    const fs::path folder = Folder(c.folder, fields);
    // A row without an error text expects success.
    EXPECT_EQ(ErrorOf([&] { VerifyPackageAt(folder, key(), kVersion, c.os, c.arch); }),
              c.error.empty() ? kNoError : c.error);
    // A trailing separator names the same folder.
    if (c.error.empty()) {
      // In std::filesystem, a path ending in a separator has an empty filename(), so comparing
      // that directly with the signed package name would refuse a good folder.
      EXPECT_EQ(
          ErrorOf([&] { VerifyPackageAt(folder.string() + "/", key(), kVersion, c.os, c.arch); }),
          kNoError);
    }
    fs::remove_all(folder);
  }
}

TEST_F(PackageFolderTest, VerifyPackageNeedsOneFolderAndAKey) {
  std::ostringstream out;
  EXPECT_EQ(ErrorOf([&] { RunVerifyPackage({}, key(), out); }),
            "usage: Kestrane verify-package <unpacked package folder>");
  // Without a key this command fails, unlike verify, because its caller is about to rely on the
  // answer.
  EXPECT_EQ(ErrorOf([&] { RunVerifyPackage({"a"}, std::nullopt, out); }),
            "this program has no release key built in (a development build), so it cannot check "
            "the new package");
  const fs::path folder = Folder(kDesktopFolder, DesktopFields());
  RunVerifyPackage({folder.string()}, key(), out);
  EXPECT_EQ(out.str(), "Verified: Kestrane 3.0.0-intl-rc.9, signed with the release key " +
                           release::Fingerprint(key()) + "; all 3 files as signed.\n");
}

}  // namespace
}  // namespace ks::cli
