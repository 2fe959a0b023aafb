// Fuzz target: arbitrary bytes read as a server package zip. Each input either opens as a
// package with its install notes and program, or is refused; no entry path climbs out of the
// package folder, and no entry reads past the size its header gives.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/errors.h"
#include "brand/brand.h"
#include "release/manifest.h"
#include "release/package.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void InspectBytes(std::string bytes) {
  using namespace ks::release;
  const Package pkg =
      Inspect(Zip::FromBytes(std::move(bytes)), "Kestrane3-server-3.0.0-linux-x64.zip",
              ks::brand::DefaultNames(), "linux", "amd64");
  Check(pkg.files.contains("INSTALL-SERVER.txt") && pkg.program.has_value());
  for (const auto& [path, entry] : pkg.files) {
    Check(CleanPath(path));  // relative, clean, never climbing out
    Check(entry.size >= 0 && entry.size <= (int64_t{2} << 30));
  }
  // The small files read within their limits, or are refused.
  try {
    ReleaseNotes(pkg);
    PatchNotes(pkg);
    std::string content = ReadAll(*pkg.zip, *pkg.program, kNotesLimit);
    Check(static_cast<int64_t>(content.size()) == pkg.program->size);
  } catch (const ks::InvalidArgument&) {  // too big, or a patch record that does not parse
  } catch (const ks::IoError&) {          // damaged: more or less than stated, a wrong CRC
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    InspectBytes(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const ks::InvalidArgument&) {
    // A refusal of the package is an answer.
  } catch (const ks::IoError&) {
    // Bytes that are no zip, or a damaged table of entries.
  }
  return 0;
}
