// Checking a package before anything changes: the zip, its signature and files, then its
// program itself (unpacked into the work folder, held to the signed hash, asked its version)
// and the versions and release lines of the step.
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "release/checksum.h"
#include "release/extract.h"
#include "release/package.h"
#include "release/reader.h"
#include "release/signature_check.h"
#include "release/version.h"
#include "release/zip.h"
#include "upgrade/run.h"

namespace ks::upgrade {
namespace {

constexpr absl::Duration kVersionLimit = absl::Seconds(120);

// A new owner-only folder named `stem` and random digits in `parent`.
std::string MakeWorkDir(const std::filesystem::path& parent, const std::string& stem) {
  // mkdir fails when the name is taken, so the folder is always a new one made by this call and
  // shares nothing with an earlier run.
  const std::string dir = (parent / StrCat(stem, RandomDigits())).string();
  if (::mkdir(dir.c_str(), 0700) != 0) Errorf<IoError>("mkdir %s: %s", dir, std::strerror(errno));
  return dir;
}

}  // namespace

// Takes the version from the first line of the program's answer, as the word after the product
// name. With Product() giving Abc, the answer "Abc 1.4.2 linux" yields 1.4.2, while "Abcd 1.4.2"
// is refused because the prefix includes the space.
std::string RunState::ParseVersionLine(std::string_view answer) const {
  std::string_view first = TrimSpace(answer);
  first = first.substr(0, first.find('\n'));
  first = TrimSpace(first);
  const std::string prefix = StrCat(Product(), " ");
  if (first.starts_with(prefix)) {
    const std::vector<std::string> words = absl::StrSplit(
        ToAbsl(first.substr(prefix.size())), absl::ByAnyChar(" \t\r\v\f"), absl::SkipEmpty());
    if (!words.empty()) return words.front();
  }
  Errorf<InvalidArgument>("the new program is not %s: it says %s", Product(), Quote(first));
}

// Goes from reading to running: zip, signature, unpacked file and platform are checked before
// AskVersion starts the program, and the version checks come last because they need its answer.
// Along the way it fills in manifest, is_unsigned, notes, patch, work_dir, new_prog and new_ver.
void RunState::CheckPackage() {
  const std::string zip_name = std::filesystem::path(opt.zip).filename().string();
  Say("Upgrading the %s server: %s", Product(), opt.program);
  Step(1, "Checking the package (nothing is changed yet)");
  std::unique_ptr<release::Zip> zip;
  try {
    zip = release::Zip::Open(opt.zip);
  } catch (const IoError&) {
    Wrap(absl::StrFormat("%s is not a zip file, or is damaged", opt.zip));
  }
  const release::Package pkg =
      release::Inspect(std::move(zip), opt.zip, *brand, opt.target_os, opt.target_arch);
  Say("   %s: a %s server package for %s", zip_name, Product(),
      release::Platform(opt.target_os, opt.target_arch));
  const std::filesystem::path sums = release::Checksum(opt.zip);
  // An empty path means that no checksum file names the zip; that is reported but does not stop
  // the upgrade.
  if (!sums.empty()) {
    Say("   Checksum matches %s.", sums.filename().string());
  } else {
    Say("   No checksum file (SHA256SUMS-*.txt) beside it names it: the checksum was not checked.");
  }
  release::SignatureCheck signature({.zip = opt.zip,
                                     .release_key = opt.release_key,
                                     .allow_unsigned = opt.allow_unsigned,
                                     .manager = opt.manager,
                                     .version = opt.version,
                                     .os = opt.target_os,
                                     .arch = opt.target_arch,
                                     .brand = brand,
                                     .out = opt.out});
  signature.CheckSignature(pkg);
  // Without a manifest, the hash comparison below and the manifest comparison in CheckNames are
  // skipped.
  manifest = signature.manifest();
  is_unsigned = signature.is_unsigned();
  notes = release::ReleaseNotes(pkg);
  patch = release::PatchNotes(pkg);

  try {
    work_dir = MakeWorkDir(std::filesystem::path(opt.program).parent_path(),
                           StrCat(".", brand->executable, "-upgrade-"));
  } catch (const IoError&) {
    // A dry run falls back to the system's temporary folder when no folder can be made beside the
    // program; a real upgrade passes the error on.
    if (!opt.dry_run) throw;
    work_dir =
        MakeWorkDir(std::filesystem::temp_directory_path(), StrCat(brand->executable, "-upgrade-"));
  }
  const std::string exe = brand->Exe(Windows());
  try {
    if (!pkg.program) throw InvalidArgument(StrCat("the package has no program ", exe));
    new_prog = release::Extract(*pkg.zip, *pkg.program, work_dir, exe).string();
  } catch (const KindError&) {
    Wrap("unpacking the program");
  }
  if (manifest) {
    // The hash is taken from the unpacked file, the one that AskVersion runs, rather than from the
    // zip entry.
    const std::string listed = manifest->HashOf(exe);
    std::string actual;
    try {
      actual = release::Sha256File(new_prog);
    } catch (const IoError&) {
      // An unreadable file is refused below like a changed one.
    }
    // The empty test matters: with no hash listed and an unreadable file, both texts would be
    // empty and compare equal.
    if (listed.empty() || listed != actual) {
      Errorf<InvalidArgument>(
          "the program unpacked from %s is not the one its MANIFEST.json lists (was the zip "
          "changed while it was read?)",
          zip_name);
    }
  }
  CheckProgramFile(zip_name);
  // new_ver gets a phrase instead of a version on this path, which CheckNames could only reject;
  // the return skips it together with CheckLine and CheckStep.
  if (is_unsigned && opt.dry_run) {
    // Running it would execute code nobody has vouched for, with this process's rights.
    new_ver = "version not checked";
    Say("   Its program was not run: a package that is not signed is not run in a dry run, so "
        "its version was not checked.");
    return;
  }
  AskVersion();
  CheckNames(pkg);
  signature.CheckLine();
  CheckStep();
}

void RunState::CheckProgramFile(const std::string& zip_name) {
  std::string fault;
  try {
    const release::BinaryKind kind = release::BinaryPlatform(new_prog);
    // find is a substring test, so an arch text that names several passes when the target is among
    // them: target arm64 passes for "amd64+arm64" and fails for "amd64".
    if (kind.os != opt.target_os || kind.arch.find(opt.target_arch) == std::string::npos) {
      fault = absl::StrFormat("it is built for %s/%s", kind.os, kind.arch);
    }
  } catch (const KindError& e) {
    fault = e.what();
  }
  if (!fault.empty()) {
    Errorf<InvalidArgument>("the program in %s cannot run on this computer (%s/%s): %s", zip_name,
                            opt.target_os, opt.target_arch, fault);
  }
}

// Starts the unpacked program, so it must stay behind the hash and platform checks in
// CheckPackage. new_ver is set only when the answer parses.
void RunState::AskVersion() {
  const Context limited = ctx.WithTimeout(kVersionLimit);
  std::string answer;
  try {
    answer = opt.sys->Version(limited, new_prog);
  } catch (const std::exception& e) {  // any failure of the program is the operator's answer
    // Expired separates a program that was too slow from one that failed by itself, as both arrive
    // as exceptions.
    if (limited.Expired()) {
      FailWith(absl::StrFormat("the new program did not answer within %s (an antivirus may still "
                               "be checking it; try again in a few minutes): %s",
                               SpanText(kVersionLimit), e.what()),
               std::current_exception());
    }
    FailWith(StrCat("the new program does not run on this computer: ", e.what()),
             std::current_exception());
  }
  new_ver = ParseVersionLine(answer);
}

// Holds the version the program gave against up to three other statements of it: the zip's name,
// PATCH.json and the manifest. One that is absent is skipped. The comparison is of exact text, so
// 1.5 and 1.5.0 count as different.
void RunState::CheckNames(const release::Package& pkg) {
  const std::string named = release::PackageVersion(pkg.name, brand->package_prefix, pkg.platform);
  if (!named.empty() && named != new_ver) {
    Errorf<InvalidArgument>(
        "the package is named for %s but its program is %s: it was changed after it was built",
        named, new_ver);
  }
  if (patch && patch->version != new_ver) {
    Errorf<InvalidArgument>(
        "the package's %s is for %s but its program is %s: it was changed after it was built",
        "PATCH.json", patch->version, new_ver);
  }
  if (manifest && manifest->version != new_ver) {
    Errorf<InvalidArgument>(
        "the package was signed as %s but its program is %s: it was changed after it was built",
        manifest->version, new_ver);
  }
}

}  // namespace ks::upgrade
