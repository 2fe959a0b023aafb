/*
 * Decides whether an inspected package may be installed, and explains a refusal in one exception
 * message. CheckSignature drives the rest: Unsigned handles a package without a signature,
 * ManifestBytes reads the manifest and verifies it when there is a key, then CheckFields and
 * CheckFiles compare the parsed manifest with this program and with the package. The steps record
 * their outcome in verified_, unsigned_ and manifest_, which are not reset, so an object serves
 * one package.
 */
#include "release/signature_check.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include "base/errors.h"

namespace ks::release {
namespace {

constexpr std::string_view kManifest = "MANIFEST.json";
constexpr std::string_view kSignature = "MANIFEST.sig";
constexpr int kBannerWidth = 66;

// Pairs each path with its size and a function that opens its content on demand, so nothing is
// opened here. The functions hold a plain pointer to the package's zip; the result must not
// outlive `pkg`.
Entries EntriesOf(const Package& pkg) {
  Entries entries;
  for (const auto& [path, entry] : pkg.files) {
    const Zip* zip = pkg.zip.get();
    // A named copy: clang 14 cannot capture a structured binding.
    const auto& zip_entry = entry;
    entries[path] = Entry{entry.size, [zip, zip_entry] { return zip->OpenEntry(zip_entry); }};
  }
  return entries;
}

std::string OddFault(const Package& pkg) {
  return "other entries in the zip: " + absl::StrJoin(pkg.odd, ", ");
}

[[noreturn]] void RefuseFiles(std::string_view name, std::string_view fault) {
  Errorf<InvalidArgument>(
      "%s is refused: its files are not the ones listed in its MANIFEST.json (%s). It was "
      "changed after it was built; download it again. Nothing was changed",
      name, fault);
}

[[noreturn]] void RefuseLine(std::string_view name, std::string_view error,
                             std::string_view program_line) {
  Errorf<InvalidArgument>(
      "%s is refused: %s; this program is the %s line's and upgrades only to that line's "
      "packages and to final versions (versions of different lines cannot be compared). Nothing "
      "was changed",
      name, error, program_line);
}

}  // namespace

std::string SignatureCheck::Name() const { return options_.zip.filename().string(); }

// The fingerprint is added only when there is a key, so the text can be used in messages of either
// kind of build.
std::string SignatureCheck::KeyText() const {
  std::string text = "the release key built into this program";
  if (options_.release_key) text += " (fingerprint " + Fingerprint(*options_.release_key) + ")";
  return text;
}

// `reason` is printed as a sentence of its own and gets its full stop here, so callers pass it
// without one.
void SignatureCheck::WarnUnsigned(std::string_view reason) {
  std::ostream& out = *options_.out;
  const std::string stars(kBannerWidth, '*');
  out << "\n"
      << "   " << stars << "\n"
      << "   WARNING: UNSIGNED PACKAGE, ALLOWED BY -allow-unsigned\n"
      << "   " << reason << ".\n"
      << "   Nothing proves who made this program or that it was not changed.\n"
      << "   Go on only if you checked the package some other way.\n"
      << "   " << stars << "\n"
      << "\n";
  unsigned_ = true;
}

// Wraps the bare reason from CheckProgram. CheckWithoutManifest and CheckFields catch the result
// once more to put the package's name in front.
void SignatureCheck::CheckLine() const {
  try {
    CheckProgram(options_.version, options_.lines);
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>(
        "this program cannot tell its release line (%s); it was built wrongly: install the right "
        "package again",
        e.what());
  }
}

bool SignatureCheck::Unsigned(const Package& pkg, bool has_manifest) {
  const std::string n = Name();
  const std::string reason = has_manifest
                                 ? "is not signed (it has a MANIFEST.json but no MANIFEST.sig)"
                                 : "is not signed (it has no MANIFEST.json and MANIFEST.sig)";
  const std::string& company = options_.brand->company;
  // The order of the three refusals matters. The Manager refuses whatever allow_unsigned says;
  // otherwise allow_unsigned decides, and the two messages differ by whether a key is built in.
  if (options_.manager) {
    Errorf<InvalidArgument>(
        "%s %s: only packages signed by %s are accepted, so nobody can slip a changed program "
        "in. Download the package again from %s. Nothing was changed",
        n, reason, company, company);
  }
  if (!options_.allow_unsigned && options_.release_key) {
    Errorf<InvalidArgument>(
        "%s %s: this program upgrades only to packages signed by %s with %s, so nobody can slip "
        "a changed program in. Download the package again from %s. Nothing was changed. (Only if "
        "you checked the package some other way: add -allow-unsigned, at your own risk.)",
        n, reason, company, KeyText(), company);
  }
  if (!options_.allow_unsigned) {
    Errorf<InvalidArgument>(
        "%s %s, and this program has no release key built in (a development build), so it "
        "cannot check packages at all. Add -allow-unsigned to upgrade anyway, only if you know "
        "where the package came from",
        n, reason);
  }
  WarnUnsigned(n + " " + reason);
  // With a manifest the caller continues with its fields and files. Without one, the remaining
  // checks are made here and false tells the caller to stop.
  if (!has_manifest) CheckWithoutManifest(pkg);
  return has_manifest;
}

// Without a manifest nothing is signed, but the program's own line, the version the package
// is named for and the entries that do not belong can still refuse it.
void SignatureCheck::CheckWithoutManifest(const Package& pkg) const {
  const std::string n = Name();
  try {
    CheckLine();
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>("%s is refused: %s. Nothing was changed", n, e.what());
  }
  const std::string named = PackageVersion(pkg.name, options_.brand->package_prefix, pkg.platform);
  const std::string program_line = ChannelFor(options_.version, options_.lines);
  // A name from which no version can be read skips the line check and is not refused for it.
  if (!named.empty()) {
    try {
      // The line is derived from the version in the name, so Accepts' comparison of signed line
      // and version cannot fail; what remains is the version's form and the line. A program at
      // 3.0.0-intl-rc.8 refuses a package named for 3.0.0-vllm.5.
      Accepts(program_line, ChannelFor(named, options_.lines), named, options_.lines);
    } catch (const InvalidArgument& e) {
      RefuseLine(n, e.what(), program_line);
    }
  }
  if (!pkg.odd.empty()) RefuseFiles(n, OddFault(pkg));
}

// REQUIRES: the package has a manifest, and a signature when has_signature is set; at() would
// throw otherwise. CheckSignature settles both before the call.
std::string SignatureCheck::ManifestBytes(const Package& pkg, bool has_signature) {
  const std::string n = Name();
  std::string bytes;
  try {
    // The limit bounds what is read before anything is verified. Damage and read errors both
    // become InvalidArgument, so the operator gets one kind of refusal.
    bytes = ReadAll(*pkg.zip, pkg.files.at(std::string(kManifest)), kManifestLimit);
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>("%s: its MANIFEST.json cannot be read (the package is damaged): %s", n,
                            e.what());
  } catch (const IoError& e) {
    Errorf<InvalidArgument>("%s: its MANIFEST.json cannot be read (the package is damaged): %s", n,
                            e.what());
  }
  // Reached without a signature only after Unsigned has accepted the package and printed the
  // banner.
  if (!has_signature) return bytes;
  // With a key, a bad signature is refused even under allow_unsigned; that option excuses a
  // missing signature, or a missing key, but not a wrong one.
  if (options_.release_key) {
    try {
      const std::string signature =
          ReadAll(*pkg.zip, pkg.files.at(std::string(kSignature)), kSignatureLimit);
      Verify(bytes, signature, *options_.release_key);
      // Set only here, once Verify has returned without throwing; the closing message depends on
      // it.
      verified_ = true;
      return bytes;
    } catch (const KindError& e) {  // too big, unreadable, not a signature or not matching
      Errorf<InvalidArgument>(
          "%s is refused: its signature is not valid (%s). Either the package was changed after "
          "it was signed, or it was not signed with %s. Download it again from %s. Nothing was "
          "changed",
          n, e.what(), KeyText(), options_.brand->company);
    }
  }
  if (options_.manager) {
    throw InvalidArgument(
        "this build cannot verify packages; upgrade from the command line (no release key is "
        "built into this program: a development build)");
  }
  if (!options_.allow_unsigned) {
    Errorf<InvalidArgument>(
        "%s is signed, but this program has no release key built in (a development build), so "
        "it cannot check the signature. Add -allow-unsigned to upgrade anyway, only if you know "
        "where the package came from",
        n);
  }
  WarnUnsigned("this program has no release key built in (a development build): the signature of " +
               n + " was not checked");
  return bytes;
}

// Each check throws at the first mismatch, so the operator sees one reason. The program's own line
// is checked before the package's, since a wrongly built program could not judge any package.
void SignatureCheck::CheckFields(const Package& pkg, const Manifest& m) const {
  const std::string n = Name();
  const brand::Brand& brand = *options_.brand;
  if (m.brand != brand.id) {
    Errorf<InvalidArgument>(
        "%s is refused: it is signed as a package of another brand (%s), not of %s", n, m.brand,
        brand.product);
  }
  if (m.edition != "server") {
    Errorf<InvalidArgument>(
        "%s is refused: it is signed as the %s edition's package; the server needs the server "
        "package",
        n, m.edition);
  }
  try {
    CheckLine();
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>("%s is refused: %s. Nothing was changed", n, e.what());
  }
  const std::string program_line = ChannelFor(options_.version, options_.lines);
  try {
    // Here the line comes from the manifest, so Accepts also checks that the stated channel agrees
    // with the stated version.
    Accepts(program_line, m.channel, m.version, options_.lines);
  } catch (const InvalidArgument& e) {
    RefuseLine(n, e.what(), program_line);
  }
  const std::string here = Platform(options_.os, options_.arch);
  // The manifest must name this computer's platform, and a platform found for the package itself
  // must agree with it; an empty one is not compared.
  if (m.platform != here || (!pkg.platform.empty() && pkg.platform != m.platform)) {
    Errorf<InvalidArgument>(
        "%s is refused: it is signed as a package for %s; this computer needs the %s package", n,
        m.platform, here);
  }
  // The folder name is compared only when pkg.top is set.
  if (pkg.top && m.package != pkg.name) {
    Errorf<InvalidArgument>(
        "%s is refused: its folder is %s, but it was signed as %s: it was changed after it was "
        "signed",
        n, pkg.name, m.package);
  }
  const std::string named = PackageVersion(pkg.name, brand.package_prefix, pkg.platform);
  // Catches a renamed package: named for 3.0.1 but signed as 3.0.0 is refused. A name without a
  // version is accepted.
  if (!named.empty() && named != m.version) {
    Errorf<InvalidArgument>(
        "%s is refused: it is named for %s but was signed as %s: it was changed after it was "
        "signed",
        n, named, m.version);
  }
}

// Gathers both kinds of fault before refusing, so one message can read "<differences>; other
// entries in the zip: a, b".
void SignatureCheck::CheckFiles(const Package& pkg, const Manifest& m) const {
  std::string fault;
  try {
    m.Check(EntriesOf(pkg));
  } catch (const KindError& e) {  // differences, or a file that cannot be read
    fault = e.what();
  }
  if (!pkg.odd.empty()) fault += (fault.empty() ? "" : "; ") + OddFault(pkg);
  if (!fault.empty()) RefuseFiles(Name(), fault);
}

void SignatureCheck::CheckSignature(const Package& pkg) {
  const std::string n = Name();
  const bool has_manifest = pkg.files.contains(std::string(kManifest));
  const bool has_signature = pkg.files.contains(std::string(kSignature));
  // Comes before the unsigned path, so allow_unsigned cannot let this combination through.
  if (has_signature && !has_manifest) {
    Errorf<InvalidArgument>(
        "%s has a signature (MANIFEST.sig) but no MANIFEST.json: it is damaged or was changed "
        "after it was signed. Download it again",
        n);
  }
  // Unsigned runs only when the signature is missing. Its false means the checks are complete, and
  // manifest_ stays empty.
  if (!has_signature && !Unsigned(pkg, has_manifest)) return;

  // The signature is proved over the bytes as read, before any field of them is trusted.
  const std::string bytes = ManifestBytes(pkg, has_signature);
  Manifest manifest;
  try {
    manifest = Parse(bytes);
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>("%s is refused: %s", n, e.what());
  }
  CheckFields(pkg, manifest);
  CheckFiles(pkg, manifest);

  std::ostream& out = *options_.out;
  if (verified_) {
    out << absl::StrFormat("   Signature valid: signed by %s with %s; all %d files as signed.\n",
                           options_.brand->company, KeyText(), manifest.files.size());
  } else {
    out << absl::StrFormat(
        "   All %d files are as its MANIFEST.json lists them (the signature was not checked).\n",
        manifest.files.size());
  }
  // Stored last, so a refusal leaves manifest_ empty; the file counts above must be read before
  // this move.
  manifest_ = std::move(manifest);
}

}  // namespace ks::release
