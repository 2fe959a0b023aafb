// Whether the step from the running version to the new one is allowed: release lines, the
// order of the versions, and the record of the highest version installed here before, which
// keeps an upgrade from going back below a release that was already installed.
#include <absl/strings/str_split.h>

#include <filesystem>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "release/version.h"
#include "upgrade/run.h"

namespace ks::upgrade {
namespace {

// Decides whether an upgrade step may go ahead, and keeps a one-line record of the highest version
// installed. CheckStep compares the new version first with the running one and then with the
// record that Highest reads; RecordHighest raises the record after a successful upgrade. Both go
// through Order, which turns versions that cannot be compared into nullopt, so each caller decides
// what that means: a refusal without -force, or no change to the record.
constexpr size_t kRecordLimit = 4096;

// -1, 0, 1, or nullopt with the reason when the two do not compare.
std::optional<int> Order(std::string_view a, std::string_view b, std::string* reason) {
  try {
    return release::CompareVersions(a, b);
  } catch (const InvalidArgument& e) {
    if (reason != nullptr) *reason = e.what();
    return std::nullopt;
  }
}

}  // namespace

// The record is two words, a line and a version. Anything malformed or inconsistent counts as no
// record, so a damaged file neither blocks an upgrade nor stops RecordHighest from writing a new
// one.
std::optional<std::string> RunState::Highest() const {
  std::string text;
  try {
    text = ReadFile(HighestPath(), kRecordLimit);
  } catch (const KindError&) {
    return std::nullopt;  // no record, or one that cannot be read: nothing is known
  }
  const std::vector<std::string> words =
      absl::StrSplit(text, absl::ByAnyChar(" \t\r\n\v\f"), absl::SkipEmpty());
  if (words.size() != 2) return std::nullopt;
  const std::string& line = words[0];
  const std::string& version = words[1];
  if (line != release::ChannelFor(version)) return std::nullopt;
  // A record of another line than the running program's is ignored, unless VersionLine finds no
  // line in its version.
  if (line != release::ChannelFor(opt.version) && !release::VersionLine(version).empty()) {
    return std::nullopt;
  }
  try {
    release::ParseVersion(version);
  } catch (const InvalidArgument&) {
    return std::nullopt;
  }
  return version;
}

void RunState::RecordHighest() {
  if (const std::optional<std::string> before = Highest()) {
    const std::optional<int> order = Order(new_ver, *before, nullptr);
    // The record never moves down: with 1.6.0 recorded, a forced install of 1.5.0 leaves it alone,
    // and so does a version that cannot be compared with it.
    if (!order || *order <= 0) return;
  }
  try {
    release::ParseVersion(new_ver);
  } catch (const InvalidArgument&) {
    return;
  }
  try {
    WriteFileAtomic(
        HighestPath(), StrCat(release::ChannelFor(new_ver), " ", new_ver, "\n"),
        kOwnerReadWrite | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  } catch (const std::exception& e) {  // the record only guards later upgrades: say so, go on
    Say("   Note: could not record %s as the highest version installed here: %s", new_ver,
        e.what());
  }
}

void RunState::CheckStep() {
  const std::string program_line = release::ChannelFor(opt.version);
  try {
    // This refusal comes before any look at -force, so -force cannot lift it.
    release::Accepts(program_line, release::ChannelFor(new_ver), new_ver);
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>(
        "the new program %s is refused: %s; this program is the %s line's and upgrades only to "
        "that line's versions and to final versions (versions of different lines cannot be "
        "compared)",
        new_ver, e.what(), program_line);
  }
  Say("   The new program runs here: %s %s.", Product(), new_ver);
  std::string reason;
  const std::optional<int> order = Order(new_ver, opt.version, &reason);
  // The hint about -force is left out for a manager, because Complete clears that option there and
  // following the advice would change nothing.
  if (!order && !opt.force) {
    Errorf<InvalidArgument>("cannot tell which version is newer (%s → %s): %s%s", opt.version,
                            new_ver, reason, opt.manager ? "" : ". Add -force if you are sure");
  }
  if (!order) {
    Say("   Versions cannot be compared (%s → %s); going ahead because of -force.", opt.version,
        new_ver);
  } else if (*order < 0) {
    // Refused even with -force, unlike the equal version below.
    Errorf<InvalidArgument>(
        "%s is older than the running %s: an older program refuses the database a newer one has "
        "updated. To go back to an older version, restore the backup taken before the upgrade, "
        "with the older program (Installation Guide, Upgrading)",
        new_ver, opt.version);
  } else if (*order == 0 && !opt.force) {
    Errorf<InvalidArgument>("%s is already this version (%s)%s", Product(), opt.version,
                            opt.manager ? "" : "; add -force to install it again");
  }
  const std::optional<std::string> highest = Highest();
  if (!highest) return;
  // Catches what the first comparison misses. With 1.4.0 running, 1.6.0 recorded and 1.5.0
  // offered, the step is newer than the running program but older than the record, so it needs
  // -force. A new version that cannot be compared with the record passes.
  const std::optional<int> against = Order(new_ver, *highest, nullptr);
  if (!against || *against >= 0) return;
  if (!opt.force) {
    Errorf<InvalidArgument>(
        "%s is older than %s, which was installed here before (%s): an upgrade does not go back "
        "to a release without the later one's fixes%s",
        new_ver, *highest, HighestPath(), opt.manager ? "" : ". Add -force if you are sure");
  }
  Say("   %s is older than %s, which was installed here before; going ahead because of -force.",
      new_ver, *highest);
}

}  // namespace ks::upgrade
