// The small files of a package, read whole within their limits.
#include <absl/strings/str_format.h>

#include "base/errors.h"
#include "base/text.h"
#include "release/package.h"

namespace ks::release {

std::string ReadAll(const Zip& zip, const ZipEntry& entry, int64_t limit) {
  // The stated size is tested first, so an entry that admits to being too big is never opened.
  if (entry.size > limit) Errorf<InvalidArgument>("%s is too big", entry.name);
  const std::unique_ptr<Reader> reader = zip.OpenEntry(entry);
  std::string content;
  std::string buffer(64 * 1024, '\0');
  for (;;) {
    const size_t got = reader->Read(buffer.data(), buffer.size());
    if (got == 0) break;
    content.append(buffer.data(), got);
    // The stated size may be lower than what the entry yields, so the bytes are counted as well.
    // At most one buffer of 64 KB is held beyond the limit, and content of exactly `limit` bytes
    // passes.
    if (static_cast<int64_t>(content.size()) > limit) {
      Errorf<InvalidArgument>("%s is too big", entry.name);
    }
  }
  return content;
}

std::string ReleaseNotes(const Package& pkg) {
  for (const char* name : {"RELEASE-NOTES.txt", "RELEASE-NOTES.md"}) {
    const auto found = pkg.files.find(name);
    if (found == pkg.files.end()) continue;
    try {
      // The first file that reads wins, even when trimming leaves it empty.
      return std::string(TrimSpace(ReadAll(*pkg.zip, found->second, kNotesLimit)));
    } catch (const InvalidArgument&) {  // too big: the other file, or none
    } catch (const IoError&) {          // unreadable: the same
    }
  }
  return "";
}

std::optional<Patch> PatchNotes(const Package& pkg) {
  const auto found = pkg.files.find("PATCH.json");
  if (found == pkg.files.end()) return std::nullopt;
  std::string data;
  try {
    data = ReadAll(*pkg.zip, found->second, kPatchLimit);
  } catch (const InvalidArgument& e) {
    // Both kinds of failure become InvalidArgument, so a file that is present but unreadable is
    // not mistaken for an absent one.
    Errorf<InvalidArgument>("PATCH.json cannot be read: %s", e.what());
  } catch (const IoError& e) {
    Errorf<InvalidArgument>("PATCH.json cannot be read: %s", e.what());
  }
  // Outside the try block, so faults from ParsePatch pass on without this prefix.
  return ParsePatch(data);
}

}  // namespace ks::release
