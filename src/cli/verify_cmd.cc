/*
 * Checks package folders against the release key and prints one line about the verified result.
 * The command functions take the arguments and the built-in key and hand them to the Run
 * functions, which can also be called with another key. Without a key the two differ: RunVerify
 * explains and returns normally, so its return alone does not prove a package was checked, while
 * RunVerifyPackage throws.
 */
#include "cli/verify_cmd.h"

#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "cli/package_check.h"
#include "cli/program_path.h"
#include "cli/release_key.h"
#include "release/package.h"

namespace ks::cli {
namespace {

// The word count is checked before the built-in key is read.
void CheckVerifyArgs(const std::vector<std::string>& args) {
  if (args.size() > 1) {
    throw InvalidArgument(
        StrCat("usage: ", brand::Current().executable, " verify [package folder]"));
  }
}

void CheckVerifyPackageArgs(const std::vector<std::string>& args) {
  // Zero arguments are refused as well, because this command has no default folder to fall back
  // on.
  if (args.size() != 1) {
    throw InvalidArgument(StrCat("usage: ", brand::Current().executable,
                                 " verify-package <unpacked package folder>"));
  }
}

}  // namespace

void RunVerify(const std::vector<std::string>& args, const std::optional<release::PublicKey>& key,
               const std::filesystem::path& program_dir, std::ostream& out) {
  CheckVerifyArgs(args);
  const std::filesystem::path folder =
      args.empty() ? program_dir : std::filesystem::path(args.front());
  if (!key) {
    out << "This is a development build: it has no release key, so no package can be verified.\n";
    return;
  }
  // The line is built from the manifest the check returns, so it cannot be printed before the
  // check has finished.
  out << VerifiedLine(CheckPackageDir(folder, *key), *key);
}

void RunVerifyPackage(const std::vector<std::string>& args,
                      const std::optional<release::PublicKey>& key, std::ostream& out) {
  CheckVerifyPackageArgs(args);
  if (!key) {
    throw FailedPrecondition(
        "this program has no release key built in (a development build), so it cannot check the "
        "new package");
  }
  // Besides the key, the check is given this program's own version, system and processor type, so
  // the package is held against the program doing the checking.
  const release::Manifest manifest =
      VerifyPackageAt(args.front(), *key, VersionText(), release::ThisOs(), release::ThisArch());
  out << VerifiedLine(manifest, *key);
}

void VerifyCommand(const Invocation& inv, Console& console, const Context&) {
  CheckVerifyArgs(inv.rest);
  const std::optional<release::PublicKey> key = ReleaseKey();
  // The program's own folder is looked up only when no folder was named.
  const std::filesystem::path program_dir =
      inv.rest.empty() ? std::filesystem::path(ProgramPath()).parent_path() : "";
  // When a folder was named, program_dir is an empty path, which RunVerify does not use because it
  // takes the first argument instead.
  RunVerify(inv.rest, key, program_dir, console.Out());
}

void VerifyPackageCommand(const Invocation& inv, Console& console, const Context&) {
  // RunVerifyPackage checks again; this call makes sure a wrong word count is reported before
  // ReleaseKey() runs.
  CheckVerifyPackageArgs(inv.rest);
  RunVerifyPackage(inv.rest, ReleaseKey(), console.Out());
}

}  // namespace ks::cli
