/*
 * Writes a server package, usually with a manifest and a signature, spoils something in it or in
 * the options, and compares the exact message or printed text with what is expected. Each run goes
 * through Check: the zip is written, Inspect turns it into a Package, and a SignatureCheck made
 * from the options judges that Package. What was printed stays in `out_` and the check itself in
 * `check_`, so a test can look at both after the call. The tests move from signed packages to
 * refused unsigned ones, and then to those that -allow-unsigned lets in, which still face the
 * other checks.
 */
#include "release/signature_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "release/fixtures.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::release {
namespace {

using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::TempDir;
using testing::ManifestFields;
using testing::PackageSpec;

// Has to agree with the version, os and arch set in Options(), or the plain package would no
// longer pass.
constexpr char kName[] = "Kestrane3-server-3.0.0-intl-rc.9-linux-x64";
// Used in expected texts alone; the options do not carry it.
constexpr char kCompany[] = "Tarnholt Feldway Pty Ltd";

class CheckPackageSignature : public ::testing::Test {
 protected:
  // Settings under which the plain signed package passes. Each call returns a fresh copy for a
  // test to alter. `out` points at the fixture's own stream, so the options must not outlive the
  // fixture.
  SignatureOptions Options() {
    SignatureOptions options;
    options.release_key = key_.public_key();
    options.version = "3.0.0-intl-rc.9";
    options.os = "linux";
    options.arch = "amd64";
    options.brand = &testing::TestBrand();
    options.lines = {"intl", "intl"};
    options.out = &out_;
    return options;
  }
  // Writes the package, inspects it and checks its signature; the refusal or "no error".
  std::string Check(const PackageSpec& spec, SignatureOptions options, bool signed_package = true,
                    const std::string& zip_name = std::string(kName) + ".zip") {
    // A test may call Check several times; clearing here leaves `out_` with the output of the
    // latest run.
    out_.str("");
    // The path is set here, on the copy, so that the zip written, inspected and checked is the
    // same one. Callers need not fill it in.
    options.zip = dir_ / zip_name;
    // Without a key the package gets no MANIFEST.sig, though it may still have a manifest.
    testing::WritePackage(options.zip, spec, signed_package ? &key_ : nullptr);
    // Runs outside ErrorOf: an error from Inspect would end the test instead of being returned, so
    // a spec must pass inspection to reach the signature check.
    const Package pkg =
        Inspect(Zip::Open(options.zip), options.zip, testing::TestBrand(), "linux", "amd64");
    // Replaces the check of an earlier call, and keeps the new one in the fixture so that
    // manifest() and is_unsigned() can be asked afterwards.
    check_.emplace(options);
    return ErrorOf([&] { check_->CheckSignature(pkg); });
  }
  // Takes the fingerprint from the fixture's key, so the expected texts hold whichever key that
  // is.
  std::string KeyText() const {
    return "the release key built into this program (fingerprint " +
           Fingerprint(key_.public_key()) + ")";
  }

  // Must stay above `key_`: members are built in the order they are declared, and the key is given
  // this folder's path.
  TempDir dir_;
  testing::SigningKey key_{dir_.path()};
  std::ostringstream out_;
  // Empty until Check has run. Being last, it is destroyed before the stream that its options
  // point to.
  std::optional<SignatureCheck> check_;
};

TEST_F(CheckPackageSignature, AcceptsAPackageSignedWithTheKey) {
  EXPECT_EQ(Check(PackageSpec{}, Options()), kNoError);
  // Five listed files, though the zip holds eight entries.
  EXPECT_EQ(out_.str(), "   Signature valid: signed by " + std::string(kCompany) + " with " +
                            KeyText() + "; all 5 files as signed.\n");
  ASSERT_TRUE(check_->manifest().has_value());
  EXPECT_EQ(check_->manifest()->version, "3.0.0-intl-rc.9");
  EXPECT_FALSE(check_->is_unsigned());
}

TEST_F(CheckPackageSignature, RefusesEachFaultWithItsOwnMessageInStepOrder) {
  // The strings from here on are the shared ends of long messages; a case puts only its own reason
  // between them.
  const std::string n = std::string(kName) + ".zip";
  const std::string files =
      n + " is refused: its files are not the ones listed in its MANIFEST.json (";
  const std::string files_end =
      "). It was changed after it was built; download it again. Nothing was changed";
  const std::string not_valid = n + " is refused: its signature is not valid (";
  const std::string not_valid_end =
      "). Either the package was changed after it was signed, or it "
      "was not signed with " +
      KeyText() + ". Download it again from " + kCompany + ". Nothing was changed";
  using Change = std::function<void(PackageSpec&, SignatureOptions&)>;
  // The manifest is signed as a case leaves it in `manifest`, so a wrong brand there still has a
  // valid signature. `after_signing` replaces a file once the signature is made, or removes it
  // when given nullopt. `folder` renames the top folder but not the name in the manifest.
  const struct {
    const char* what;
    Change change;
    std::string error;
  } cases[] = {
      {"signature without manifest",
       [](PackageSpec& s, SignatureOptions&) { s.after_signing["MANIFEST.json"] = std::nullopt; },
       n + " has a signature (MANIFEST.sig) but no MANIFEST.json: it is damaged or was changed "
           "after it was signed. Download it again"},
      {"a manifest changed by one blank",
       [](PackageSpec& s, SignatureOptions&) {
         // The blank does not change what the JSON means; the refusal shows that the signature
         // covers the exact bytes.
         s.after_signing["MANIFEST.json"] = testing::ManifestJson(s.manifest, s.files) + " ";
       },
       not_valid + "the signature does not match" + not_valid_end},
      {"a manifest changed after signing that no longer parses",
       [](PackageSpec& s, SignatureOptions&) {
         // Format 2 has a message of its own, seen in a later case where the manifest is signed
         // that way. Getting the signature message here shows that the signature is checked before
         // the manifest is parsed.
         ManifestFields later = s.manifest;
         later.format = 2;
         s.after_signing["MANIFEST.json"] = testing::ManifestJson(later, s.files);
       },
       not_valid + "the signature does not match" + not_valid_end},
      {"a signature over 4096 bytes",
       [](PackageSpec& s, SignatureOptions&) { s.signature = std::string(5000, 'A'); },
       not_valid + kName + "/MANIFEST.sig is too big" + not_valid_end},
      {"a signature that is not one",
       [](PackageSpec& s, SignatureOptions&) { s.signature = "bm90IGEgc2lnbmF0dXJl\n"; },
       not_valid + "MANIFEST.sig is not a signature" + not_valid_end},
      {"a development build", [](PackageSpec&, SignatureOptions& o) { o.release_key.reset(); },
       n + " is signed, but this program has no release key built in (a development build), so it "
           "cannot check the signature. Add -allow-unsigned to upgrade anyway, only if you know "
           "where the package came from"},
      {"a development build under the Manager",
       [](PackageSpec&, SignatureOptions& o) {
         // The allowance is switched on as well, to show that it does not help a build without a
         // key under the Manager.
         o.release_key.reset();
         o.manager = true;
         o.allow_unsigned = true;
       },
       "this build cannot verify packages; upgrade from the command line (no release key is built "
       "into this program: a development build)"},
      {"a manifest that does not parse",
       [](PackageSpec& s, SignatureOptions&) { s.manifest.format = 2; },
       n + " is refused: MANIFEST.json is format 2; this program reads format 1"},
      {"another brand", [](PackageSpec& s, SignatureOptions&) { s.manifest.brand = "other"; },
       n + " is refused: it is signed as a package of another brand (other), not of Kestrane"},
      {"the desktop edition",
       [](PackageSpec& s, SignatureOptions&) { s.manifest.edition = "desktop"; },
       n + " is refused: it is signed as the desktop edition's package; the server needs the "
           "server "
           "package"},
      {"a program that cannot tell its line",
       [](PackageSpec&, SignatureOptions& o) { o.version = "3.0.0-intl.vllm.1"; },
       n + " is refused: this program cannot tell its release line (its version 3.0.0-intl.vllm.1 "
           "names more than one release line); it was built wrongly: install the right package "
           "again. Nothing was changed"},
      {"another release line",
       [](PackageSpec& s, SignatureOptions&) {
         // Channel and version change together. A suite channel with an intl version would
         // contradict itself, which Accepts reports with another message.
         s.manifest.channel = "suite";
         s.manifest.version = "3.0.0-rc.9";
       },
       n + " is refused: it is a package of another release line, the suite line (version "
           "3.0.0-rc.9), not the intl line's; this program is the intl line's and upgrades only to "
           "that line's packages and to final versions (versions of different lines cannot be "
           "compared). Nothing was changed"},
      {"another platform",
       [](PackageSpec& s, SignatureOptions&) { s.manifest.platform = "linux-arm64"; },
       n + " is refused: it is signed as a package for linux-arm64; this computer needs the "
           "linux-x64 package"},
      {"a renamed folder",
       [](PackageSpec& s, SignatureOptions&) {
         // The zip keeps the name ending in rc.9, so the mismatch found is between the folder and
         // the signed name.
         s.folder = "Kestrane3-server-3.0.0-intl-rc.8-linux-x64";
       },
       n +
           " is refused: its folder is Kestrane3-server-3.0.0-intl-rc.8-linux-x64, but it was "
           "signed as " +
           kName + ": it was changed after it was signed"},
      {"a changed file",
       [](PackageSpec& s, SignatureOptions&) { s.after_signing["docs/guide.txt"] = "A Guide.\n"; },
       files + "changed since it was signed: docs/guide.txt" + files_end},
      {"a missing file",
       [](PackageSpec& s, SignatureOptions&) { s.after_signing["docs/guide.txt"] = std::nullopt; },
       files + "missing: docs/guide.txt" + files_end},
      {"an added file",
       [](PackageSpec& s, SignatureOptions&) { s.after_signing["docs/new.txt"] = "x"; },
       files + "not in the signed list (added): docs/new.txt" + files_end},
      {"a __MACOSX folder",
       [](PackageSpec& s, SignatureOptions&) {
         // Inspect puts both entries in `odd`, not in `files`; they refuse the package although
         // every listed file is as signed.
         s.extra = {{"__MACOSX/", "", {}}, {"__MACOSX/._Kestrane", "x", {}}};
       },
       files + "other entries in the zip: __MACOSX/, __MACOSX/._Kestrane" + files_end},
      {"a changed file and a ._ file",
       [](PackageSpec& s, SignatureOptions&) {
         // Two kinds of fault are reported together, joined with "; ". The changed file is given
         // by its path below the folder, the odd entry by its full name in the zip.
         s.after_signing["kestrane.env.example"] = "KS_PORT=9090\n";
         s.after_signing["._INSTALL-SERVER.txt"] = "x";
       },
       files + "changed since it was signed: kestrane.env.example; other entries in the zip: " +
           kName + "/._INSTALL-SERVER.txt" + files_end},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Spec and options start afresh for each case, so one change cannot leak into the next.
    PackageSpec spec;
    SignatureOptions options = Options();
    c.change(spec, options);
    EXPECT_EQ(Check(spec, options), c.error);
  }
}

TEST_F(CheckPackageSignature, RefusesAPackageNamedForAnotherVersion) {
  PackageSpec spec;
  // With no top folder the package takes its name from the zip, so renaming the zip is what shows
  // here. Cutting "Kestrane3-server-" and "-linux-x64" from it leaves 3.0.1, which is not the
  // signed version.
  spec.folder = "";
  EXPECT_EQ(Check(spec, Options(), true, "Kestrane3-server-3.0.1-linux-x64.zip"),
            "Kestrane3-server-3.0.1-linux-x64.zip is refused: it is named for 3.0.1 but was signed "
            "as 3.0.0-intl-rc.9: it was changed after it was signed");
}

TEST_F(CheckPackageSignature, RefusesUnsignedPackagesUnlessTheOperatorAllowsThem) {
  const std::string n = std::string(kName) + ".zip";
  const std::string with = "is not signed (it has a MANIFEST.json but no MANIFEST.sig)";
  const std::string without = "is not signed (it has no MANIFEST.json and MANIFEST.sig)";
  PackageSpec bare;
  bare.with_manifest = false;

  // Under the Manager the allowance changes nothing, and the message does not mention the switch
  // either.
  SignatureOptions manager = Options();
  manager.manager = true;
  manager.allow_unsigned = true;
  EXPECT_EQ(Check(bare, manager, false),
            n + " " + without + ": only packages signed by " + kCompany +
                " are accepted, so nobody can slip a changed program in. Download the package "
                "again from " +
                kCompany + ". Nothing was changed");
  // On the command line the refusal names the key and tells the operator about -allow-unsigned.
  EXPECT_EQ(Check(PackageSpec{}, Options(), false),
            n + " " + with + ": this program upgrades only to packages signed by " + kCompany +
                " with " + KeyText() +
                ", so nobody can slip a changed program in. Download the "
                "package again from " +
                kCompany +
                ". Nothing was changed. (Only if you checked "
                "the package some other way: add -allow-unsigned, at your own risk.)");
  // The allowance is still off here, so a build without a key refuses the package instead of
  // letting it through unchecked.
  SignatureOptions no_key = Options();
  no_key.release_key.reset();
  EXPECT_EQ(
      Check(bare, no_key, false),
      n + " " + without +
          ", and this program has no release key built in (a development "
          "build), so it cannot check packages at all. Add -allow-unsigned to upgrade anyway, "
          "only if you know where the package came from");
}

// The expected warning, with a blank line before and after it. The full stop after `reason` is
// added here, so pass the reason without one.
std::string Banner(const std::string& reason) {
  // The round brackets matter: with braces this would be a string of two characters, not 66 stars.
  const std::string stars(66, '*');
  return "\n   " + stars + "\n   WARNING: UNSIGNED PACKAGE, ALLOWED BY -allow-unsigned\n   " +
         reason +
         ".\n   Nothing proves who made this program or that it was not changed.\n   Go on only if "
         "you checked the package some other way.\n   " +
         stars + "\n\n";
}

TEST_F(CheckPackageSignature, HoldsAllowedUnsignedPackagesToEveryOtherCheck) {
  const std::string n = std::string(kName) + ".zip";
  SignatureOptions allowed = Options();
  allowed.allow_unsigned = true;

  // With a manifest: its files are still compared, and a change refuses it.
  PackageSpec changed;
  // No signature covers this change; it is found by comparing the file with the manifest.
  changed.after_signing["Kestrane"] = "another program";
  EXPECT_EQ(
      Check(changed, allowed, false),
      n + " is refused: its files are not the ones listed in its MANIFEST.json (changed since "
          "it was signed: Kestrane). It was changed after it was built; download it again. "
          "Nothing was changed");
  PackageSpec other_brand;
  other_brand.manifest.brand = "other";
  EXPECT_NE(Check(other_brand, allowed, false).find("another brand (other)"), std::string::npos);

  EXPECT_EQ(Check(PackageSpec{}, allowed, false), kNoError);
  // The whole output is compared: the banner comes first, and the line with the file count says
  // that the signature was not checked.
  EXPECT_EQ(out_.str(), Banner(n + " is not signed (it has a MANIFEST.json but no MANIFEST.sig)") +
                            "   All 5 files are as its MANIFEST.json lists them (the signature was "
                            "not checked).\n");
  EXPECT_TRUE(check_->is_unsigned());

  // Signed, on a build without a key: the banner names the unchecked signature.
  SignatureOptions no_key = allowed;
  // Check signs the package by default, so here the signature exists and only the key to check it
  // with is gone.
  no_key.release_key.reset();
  EXPECT_EQ(Check(PackageSpec{}, no_key), kNoError);
  // Position 0 means that the output starts with the banner; what follows it is left open.
  EXPECT_EQ(out_.str().find(Banner("this program has no release key built in (a development "
                                   "build): the signature of " +
                                   n + " was not checked")),
            0u);
  PackageSpec signed_changed;
  // The allowance skips the signature only: a file that differs from the manifest still refuses
  // the package.
  signed_changed.after_signing["docs/guide.txt"] = "x";
  EXPECT_NE(Check(signed_changed, no_key).find("changed since it was signed: docs/guide.txt"),
            std::string::npos);
}

TEST_F(CheckPackageSignature, HoldsAnUnsignedPackageWithoutAManifestToWhatCanBeChecked) {
  const std::string n = std::string(kName) + ".zip";
  SignatureOptions allowed = Options();
  allowed.allow_unsigned = true;
  PackageSpec bare;
  bare.with_manifest = false;
  EXPECT_EQ(Check(bare, allowed, false), kNoError);
  // Without a manifest there is no list to compare with, so nothing is printed after the banner.
  EXPECT_EQ(out_.str(), Banner(n + " is not signed (it has no MANIFEST.json and MANIFEST.sig)"));
  EXPECT_FALSE(check_->manifest().has_value());

  // Odd entries can be judged without a list, and they refuse the package even when unsigned ones
  // are allowed.
  bare.extra = {{"__MACOSX/._Kestrane", "x", {}}};
  EXPECT_EQ(Check(bare, allowed, false),
            n + " is refused: its files are not the ones listed in its MANIFEST.json (other "
                "entries in the zip: __MACOSX/._Kestrane). It was changed after it was built; "
                "download it again. Nothing was changed");

  PackageSpec other_line;
  other_line.with_manifest = false;
  // With no manifest the release line comes from the package's name: 3.0.0-vllm.5 is what remains
  // of it, and that is the vllm line's.
  other_line.folder = "Kestrane3-server-3.0.0-vllm.5-linux-x64";
  EXPECT_EQ(Check(other_line, allowed, false, "Kestrane3-server-3.0.0-vllm.5-linux-x64.zip"),
            "Kestrane3-server-3.0.0-vllm.5-linux-x64.zip is refused: it is a package of another "
            "release line, the vllm line (version 3.0.0-vllm.5), not the intl line's; this program "
            "is the intl line's and upgrades only to that line's packages and to final versions "
            "(versions of different lines cannot be compared). Nothing was changed");

  SignatureOptions wrong_build = allowed;
  // The program's own version now belongs to the suite line while `lines` still says intl, so the
  // program is at fault and not the package.
  wrong_build.version = "3.0.0-rc.9";
  // `bare` is set afresh because it still holds the __MACOSX entry from above.
  EXPECT_EQ(Check(bare = PackageSpec{.with_manifest = false}, wrong_build, false),
            n + " is refused: this program cannot tell its release line (its version 3.0.0-rc.9 "
                "is the suite line's, but it was built as the intl line's); it was built wrongly: "
                "install the right package again. Nothing was changed");
}

}  // namespace
}  // namespace ks::release
