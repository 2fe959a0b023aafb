// The licence notices of the program's components, found once per process.
#include <absl/strings/str_format.h>

#include <fstream>
#include <sstream>

#include "base/embedded.h"
#include "base/strings.h"
#include "inventory/build_record.h"
#include "inventory/exports.h"

namespace ks::inventory {
namespace {

constexpr size_t kTitleBytes = 400;
// 64 << 20 is 67,108,864 bytes, or 64 MiB.
constexpr size_t kMaxNoticesBytes = 64 << 20;

// Asks for one byte more than the limit, so that a file of exactly 64 MiB is accepted and a longer
// one shows itself by filling the extra byte. A shorter file ends the read with the stream's fail
// bit set, which is normal here; that is why only bad() counts as an error.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  text.resize(kMaxNoticesBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad() || static_cast<size_t>(in.gcount()) > kMaxNoticesBytes) return std::nullopt;
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

std::string MadeNotices(std::string_view version, const BOM& bom) {
  std::string out = absl::StrFormat("THIRD-PARTY NOTICES (%s, a development build)\n\n", version);
  out +=
      "This development build has no THIRD-PARTY-NOTICES.txt built in. Release packages carry\n"
      "it beside the program, with every component's licence text and copyright lines.\n\n"
      "The components this program's build information names:\n\n";
  for (const Component& c : bom.components) {
    std::string licence = c.LicenceText();
    if (licence.empty()) licence = "licence: see the release's notices";
    absl::StrAppendFormat(&out, "  %s %s (%s)\n", c.name, c.version, licence);
  }
  return out;
}

// Gives an empty path when the link can't be read, which makes LoadNotices skip the files beside
// the program.
std::filesystem::path RunningExecutable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

}  // namespace

// The space before and the " (" after make the version match whole: "3.1.0" is not found in "
// 13.1.0 (" or " 3.1.0-rc1 (". An empty version would look for two spaces and a parenthesis, so it
// is refused first.
bool NoticesFor(std::string_view text, std::string_view version) {
  if (version.empty()) return false;
  return text.substr(0, kTitleBytes).find(StrCat(" ", version, " (")) != std::string_view::npos;
}

// A text of another version is passed over and the search goes on, so an old file left beside the
// program can't stand in for this one. `bill` is called only at the last step, when nothing else
// matched.
std::string LoadNotices(const FileSet& files, std::string_view version,
                        const std::filesystem::path& executable, std::string_view platform,
                        const std::function<const BOM&()>& bill) {
  if (auto text = files(StrCat("embedded/", platform, ".notices.txt"));
      text && NoticesFor(*text, version)) {
    return std::string(*text);
  }
  if (!executable.empty()) {
    const std::filesystem::path folder = executable.parent_path();
    for (const auto& candidate : {folder / "THIRD-PARTY-NOTICES.txt",
                                  folder / ".." / "Resources" / "THIRD-PARTY-NOTICES.txt"}) {
      if (auto text = ReadSmallFile(candidate); text && NoticesFor(*text, version)) return *text;
    }
  }
  // The build's own gathered notices, when they are of this version, before the made-up list.
  if (std::string_view built = BuildNotices(); NoticesFor(built, version))
    return std::string(built);
  return MadeNotices(version, bill());
}

std::string_view Notices(std::string_view version) {
  // The version of the first call decides the text, and later calls get the same one whatever they
  // pass. If loading throws, the static stays unset and the next call tries again.
  static const std::string text = LoadNotices(
      [](std::string_view path) { return Embedded(path); }, version, RunningExecutable(),
      PlatformName(), [&version]() -> const BOM& { return Current(version).bom; });
  return text;
}

}  // namespace ks::inventory
