// Manifest::Check: the package's entries against the signed list.
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <set>

#include "base/ascii.h"
#include "base/errors.h"
#include "release/manifest.h"

namespace ks::release {
namespace {

// The digest of an entry of the listed size; a file that cannot be opened or read ends the
// whole check, since nothing can be said about the rest of a damaged package.
std::string DigestOf(const std::string& path, const Entry& entry) {
  std::unique_ptr<Reader> reader;
  try {
    reader = entry.open();
  } catch (const IoError& e) {
    Errorf<IoError>("%s cannot be read: %s", path, e.what());
  }
  try {
    return Sha256Of(*reader);
  } catch (const IoError& e) {
    Errorf<IoError>("%s cannot be read (the package is damaged): %s", path, e.what());
  }
}

}  // namespace

void Manifest::Check(const Entries& entries) const {
  std::vector<std::string> changed;
  std::vector<std::string> missing;
  std::set<std::string_view> listed;
  for (const File& file : files) {
    listed.insert(file.path);
    const auto found = entries.find(file.path);
    if (found == entries.end()) {
      missing.push_back(file.path);
    } else if (found->second.size != file.size ||
               DigestOf(file.path, found->second) != AsciiLower(file.sha256)) {
      changed.push_back(file.path);
    }
  }
  std::vector<std::string> added;
  for (const auto& [path, entry] : entries) {
    if (!listed.contains(path) && path != "MANIFEST.json" && path != "MANIFEST.sig") {
      added.push_back(path);
    }
  }
  std::sort(added.begin(), added.end());

  std::vector<std::string> faults;
  if (!changed.empty()) faults.push_back("changed since it was signed: " + Few(changed));
  if (!missing.empty()) faults.push_back("missing: " + Few(missing));
  if (!added.empty()) faults.push_back("not in the signed list (added): " + Few(added));
  if (!faults.empty()) throw InvalidArgument(absl::StrJoin(faults, "; "));
}

}  // namespace ks::release
