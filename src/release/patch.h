// File: release/patch.h
//
// The patch record PATCH.json that a patch release carries: the release it patches, the
// components it changes and the known vulnerabilities it fixes, and the one line that
// describes it to people.
//
// Thread-safe: pure functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ks::release {

struct PatchChange {
  std::string name;       // the component
  std::string ecosystem;  // the component's kind, free text
  std::string from;       // its version before the patch; empty for an added component
  std::string to;         // its new version
};

struct PatchFix {
  std::string id;                    // the vulnerability's identifier
  std::vector<std::string> aliases;  // other identifiers of the same vulnerability
  std::string component;
  std::string severity;  // "_" shows as a blank
};

struct Patch {
  int64_t format = 0;
  std::string base;     // the release the patch is made for
  std::string version;  // the patch release's own version
  std::string date;     // free text
  std::vector<PatchChange> changes;
  std::vector<PatchFix> fixes;
  std::string notes;

  // "Patch for 3.0.0: lib 1.2.0 → 1.2.1; fixes CVE-2026-1 (high)".
  std::string Summary() const;
};

// Reads PATCH.json strictly (as Parse reads MANIFEST.json) and checks its rules. Throws
// InvalidArgument with the message of the first fault.
Patch ParsePatch(std::string_view data);

}  // namespace ks::release
