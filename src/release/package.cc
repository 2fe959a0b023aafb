// Inspect: the zip's table of entries against what a server package for this computer holds.
#include "release/package.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <set>

#include "base/errors.h"
#include "release/paths.h"

namespace ks::release {
namespace {

// Exactly 10000 entries pass and 10001 are refused.
constexpr int64_t kMaxEntries = 10000;
// The shift is done in 64 bits because 2 << 30 is 2147483648, one more than a 32-bit int holds.
// kMaxUnpackedGb repeats the limit for the message and must change with it.
constexpr int64_t kMaxUnpacked = int64_t{2} << 30;  // by the stated sizes, each and in all
constexpr int kMaxUnpackedGb = 2;

struct PlatformName {
  std::string_view os, arch, name;
};
// Inspect looks for these names at the end of a package name. None is the tail of another, so the
// order of the rows does not matter.
constexpr PlatformName kPlatforms[] = {
    {"darwin", "arm64", "macos-apple-silicon"},
    {"darwin", "amd64", "macos-intel"},
    {"linux", "amd64", "linux-x64"},
    {"linux", "arm64", "linux-arm64"},
    {"windows", "amd64", "windows-x64"},
};

// The entry name as a path inside the package: "/"-separated, cleaned, not rooted.
std::string CleanEntryName(std::string_view raw) {
  std::string name(raw);
  std::replace(name.begin(), name.end(), '\\', '/');
  std::string cleaned = CleanLexically(name);
  if (cleaned.starts_with('/')) cleaned.erase(0, 1);
  return cleaned;
}

// Picks out entries to set aside rather than refuse: the metadata macOS adds to archives, and
// names that clean to nothing inside the package. "pkg/._notes.txt" is caught by its last part
// "._notes.txt", at whatever depth it lies.
bool DoesNotBelong(const std::string& cleaned) {
  const std::string_view path = cleaned;
  const size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The "__MACOSX/" folder entry itself as well as what lies under it.
  return (cleaned + "/").starts_with("__MACOSX/") || last.starts_with("._") || path == "." ||
         path == ".." || path.starts_with("../");
}

// What the walk over the table notes besides the filed entries.
struct Walk {
  // The distinct first parts of the entry paths; an empty string stands for a file lying at the
  // root.
  std::set<std::string> tops;
  bool app_bundle = false;
};

// Walks the table once and sorts every entry: refused with an exception, noted in pkg.odd, or
// filed in pkg.files under its cleaned path. The refusals come first, so even an entry that would
// only be set aside counts towards the size and can end the inspection.
void FileEntries(const std::vector<ZipEntry>& entries, std::string_view n,
                 const brand::Brand& brand, Package& pkg, Walk& walk) {
  int64_t total = 0;
  for (const ZipEntry& entry : entries) {
    // Capping each size at one byte over the limit keeps the sum from overflowing: the total is
    // within the limit before each addition, so it stays below about twice the limit. Two entries
    // of 1.5 GB pass singly but are refused together at the second.
    total += std::min(entry.size, kMaxUnpacked + 1);
    if (entry.size > kMaxUnpacked || total > kMaxUnpacked) {
      Errorf<InvalidArgument>("%s is not a %s server package: its files unpack to more than %d GB",
                              n, brand.product, kMaxUnpackedGb);
    }
    // Folder entries are recognised by their closing "/" and let through, since they need not
    // count as plain files.
    if (!entry.plain && !entry.name.ends_with('/')) {
      Errorf<InvalidArgument>(
          "%s is refused: %s is not a plain file (a link?); a package holds plain files only", n,
          entry.name);
    }
    // This must see the raw name: cleaning turns "a/../b" into "b" and the ".." would be gone.
    if (Escapes(entry.name)) {
      Errorf<InvalidArgument>(
          "%s is refused: the entry %s names a place outside the package's folder", n, entry.name);
    }
    const std::string path = CleanEntryName(entry.name);
    if (DoesNotBelong(path)) {
      pkg.odd.push_back(entry.name);
      continue;
    }
    // The added "/" lets the bundle's own folder entry match as well as the files under it.
    if ((path + "/").find(".app/") != std::string::npos) walk.app_bundle = true;
    const size_t slash = path.find('/');
    // "pkg/bin/tool" and the folder "pkg" both give "pkg", while a file "readme" gives the empty
    // string. One file at the root is thus enough to keep TakeTopFolder from taking a top folder.
    walk.tops.insert(slash == std::string::npos && !entry.folder ? "" : path.substr(0, slash));
    if (entry.folder) continue;
    // When two entries clean to the same path, as "a/b" and "a\b" do, the later one replaces the
    // earlier and the repeat is noted in pkg.odd.
    if (pkg.files.contains(path)) pkg.odd.push_back(entry.name + " (twice)");
    pkg.files[path] = entry;
  }
}

// Files the paths inside the one top folder, when there is one, and names the package after it.
void TakeTopFolder(const Walk& walk, Package& pkg) {
  // No entries, several first parts, or only files at the root: the paths stay as they are and the
  // package keeps the name taken from the zip file.
  if (walk.tops.size() != 1 || walk.tops.begin()->empty()) return;
  pkg.name = *walk.tops.begin();
  pkg.top = true;
  const std::string prefix = pkg.name + "/";
  std::map<std::string, ZipEntry> inside;
  for (auto& [path, entry] : pkg.files) {
    // Only the key is shortened, "pkg/bin/tool" to "bin/tool"; the entry keeps the raw name it has
    // in the zip.
    inside[path.starts_with(prefix) ? path.substr(prefix.size()) : path] = std::move(entry);
  }
  pkg.files = std::move(inside);
}

void RequireServerPackage(const Package& pkg, const Walk& walk, std::string_view n,
                          const brand::Brand& brand, std::string_view here) {
  if (pkg.files.contains("INSTALL-SERVER.txt")) return;
  if (walk.app_bundle || pkg.files.contains("README-FIRST.txt")) {
    Errorf<InvalidArgument>(
        "%s is the desktop edition's package; the server needs the server package, "
        "%s-server-<version>-%s.zip",
        n, brand.package_prefix, here);
  }
  Errorf<InvalidArgument>("%s is not a %s server package: it has no INSTALL-SERVER.txt", n,
                          brand.product);
}

// Sets pkg.program as a copy of the entry, which also stays in pkg.files. The problems are
// gathered first so that one refusal names them all.
void RequireThisBrandsParts(Package& pkg, std::string_view n, const brand::Brand& brand,
                            std::string_view os) {
  const std::string program = brand.Exe(os == "windows");
  const std::string example = brand.file_stem + ".env.example";
  if (const auto found = pkg.files.find(program); found != pkg.files.end()) {
    pkg.program = found->second;
  }
  std::vector<std::string> problems;
  const std::string start = brand.package_prefix + "-server-";
  if (!pkg.name.starts_with(start)) problems.push_back("its name does not start with " + start);
  if (!pkg.files.contains(example)) problems.push_back("it has no " + example);
  if (!pkg.program) problems.push_back("it has no program called " + program);
  if (!problems.empty()) {
    Errorf<InvalidArgument>(
        "%s is not a %s server package for this computer (another brand's, or another "
        "system's): %s",
        n, brand.product, absl::StrJoin(problems, "; "));
  }
}

}  // namespace

std::string_view ThisOs() { return "linux"; }

std::string_view ThisArch() {
#if defined(__aarch64__)
  return "arm64";
#else
  return "amd64";
#endif
}

std::string Platform(std::string_view os, std::string_view arch) {
  for (const PlatformName& p : kPlatforms) {
    if (p.os == os && p.arch == arch) return std::string(p.name);
  }
  // An empty result makes Inspect refuse a package that names a platform, because no listed name
  // equals it.
  return "";
}

bool Escapes(std::string_view raw) {
  std::string name(raw);
  std::replace(name.begin(), name.end(), '\\', '/');
  // Backslashes are already slashes here, so a name starting with "\" is caught too. A colon in
  // second place counts as a drive whatever character precedes it.
  if (name.starts_with('/') || (name.size() >= 2 && name[1] == ':')) return true;
  size_t start = 0;
  // Compares whole parts, so "a/.." escapes and "a/..b" does not. The last part ends at the end of
  // the name, which puts start one past it and stops the loop.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    if (std::string_view(name).substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string PackageVersion(std::string_view name, std::string_view prefix,
                           std::string_view platform) {
  const std::string start = std::string(prefix) + "-server-";
  // With prefix "x" and platform "linux-x64", "x-server-1.4-linux-x64" loses "x-server-" and then
  // "-linux-x64", leaving "1.4". A name without that ending keeps all that follows the start.
  if (platform.empty() || !name.starts_with(start)) return "";
  name.remove_prefix(start.size());
  const std::string end = "-" + std::string(platform);
  if (name.ends_with(end)) name.remove_suffix(end.size());
  return std::string(name);
}

Package Inspect(std::unique_ptr<Zip> zip, const std::filesystem::path& zip_path,
                const brand::Brand& brand, std::string_view os, std::string_view arch) {
  const std::string n = zip_path.filename().string();
  const std::string here = Platform(os, arch);
  // The count is tested before the walk over the entries, so an oversized table is refused first.
  const int64_t count = zip->Count();
  if (count > kMaxEntries) {
    Errorf<InvalidArgument>(
        "%s is not a %s server package: it has %d entries (a package has a few)", n, brand.product,
        count);
  }
  Package pkg;
  Walk walk;
  FileEntries(zip->Entries(), n, brand, pkg, walk);
  // Ownership moves only after the walk has used the entries. On a refusal the zip is closed with
  // whichever object owns it then.
  pkg.zip = std::move(zip);
  // Drops the last extension only, so dots in a version survive. This is the fallback name and
  // must be set before TakeTopFolder, which may replace it.
  const size_t dot = n.rfind('.');
  pkg.name = dot == std::string::npos ? n : n.substr(0, dot);
  TakeTopFolder(walk, pkg);
  RequireServerPackage(pkg, walk, n, brand, here);
  RequireThisBrandsParts(pkg, n, brand, os);
  for (const PlatformName& p : kPlatforms) {
    if (pkg.name.ends_with("-" + std::string(p.name))) {
      pkg.platform = p.name;
      break;
    }
  }
  // A package whose name ends with no known platform passes this test; one that names another
  // platform does not.
  if (!pkg.platform.empty() && pkg.platform != here) {
    Errorf<InvalidArgument>("%s is for %s; this computer needs the %s package", n, pkg.platform,
                            here);
  }
  return pkg;
}

}  // namespace ks::release
