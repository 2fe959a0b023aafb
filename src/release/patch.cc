/*
 * Turns the text of PATCH.json into a Patch and renders a Patch as one line for people. ParsePatch
 * fills the whole record first, with ReadPatch handing list elements to ReadChange and ReadFix,
 * and only then checks its rules. A Patch it returns therefore has the supported format, a base, a
 * version and at least one change. Summary makes no checks of its own and prints whatever the
 * fields hold.
 */
#include "release/patch.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <array>

#include "base/errors.h"
#include "release/json_fields.h"

namespace ks::release {
namespace {

namespace jf = json_fields;

constexpr int64_t kFormat = 1;
constexpr std::string_view kFile = "PATCH.json";

// The callback's index selects both the target string and the name passed to ReadText, so the
// three lists must keep the same order: index 2 is "from" and fills c.from.
PatchChange ReadChange(const jf::Json& object) {
  PatchChange c;
  jf::ForEachField(
      object, {"name", "ecosystem", "from", "to"}, [&](size_t field, const jf::Json& value) {
        std::string* const texts[] = {&c.name, &c.ecosystem, &c.from, &c.to};
        jf::ReadText(value, std::array{"name", "ecosystem", "from", "to"}[field], *texts[field]);
      });
  return c;
}

PatchFix ReadFix(const jf::Json& object) {
  PatchFix f;
  jf::ForEachField(object, {"id", "aliases", "component", "severity"},
                   [&](size_t field, const jf::Json& value) {
                     // The cases follow the order of the name list above, with the last name
                     // falling to default; a name inserted in the middle shifts the numbers after
                     // it.
                     switch (field) {
                       case 0:
                         return jf::ReadText(value, "id", f.id);
                       case 1:
                         // Emptied first so that a field met twice replaces the earlier list
                         // instead of extending it; changes and fixes below do the same.
                         f.aliases.clear();
                         return jf::ReadTexts(value, "aliases", f.aliases);
                       case 2:
                         return jf::ReadText(value, "component", f.component);
                       default:
                         return jf::ReadText(value, "severity", f.severity);
                     }
                   });
  return f;
}

Patch ReadPatch(const jf::Json& object) {
  Patch p;
  jf::ForEachField(object, {"format", "base", "version", "date", "changes", "fixes", "notes"},
                   [&](size_t field, const jf::Json& value) {
                     switch (field) {
                       case 0:
                         return jf::ReadInt(value, "format", p.format);
                       case 1:
                         return jf::ReadText(value, "base", p.base);
                       case 2:
                         return jf::ReadText(value, "version", p.version);
                       case 3:
                         return jf::ReadText(value, "date", p.date);
                       case 4:
                         p.changes.clear();
                         return jf::ReadList(value, "changes", [&](const jf::Json& e) {
                           p.changes.push_back(ReadChange(e));
                         });
                       case 5:
                         p.fixes.clear();
                         return jf::ReadList(value, "fixes", [&](const jf::Json& e) {
                           p.fixes.push_back(ReadFix(e));
                         });
                       default:
                         return jf::ReadText(value, "notes", p.notes);
                     }
                   });
  return p;
}

// The first alias that is a CVE identifier, else the fix's own id.
std::string Label(const PatchFix& fix) {
  for (const std::string& alias : fix.aliases) {
    // The match is case-sensitive and the order of the aliases decides: with "X-1", "CVE-2026-1"
    // and "CVE-2026-2" the label is "CVE-2026-1".
    if (alias.starts_with("CVE-")) return alias;
  }
  return fix.id;
}

}  // namespace

Patch ParsePatch(std::string_view data) {
  Patch patch;
  try {
    patch = ReadPatch(jf::FirstValue(data));
  } catch (const InvalidArgument& e) {
    Errorf<InvalidArgument>("%s cannot be read: %s", kFile, e.what());
  }
  // Checked before the other rules, so a record of another format is reported as such and not as
  // one lacking fields. A format that was not set stays 0 and is refused here too.
  if (patch.format != kFormat) {
    Errorf<InvalidArgument>("%s is format %d; this program reads format %d", kFile, patch.format,
                            kFormat);
  }
  if (patch.base.empty() || patch.version.empty()) {
    Errorf<InvalidArgument>("%s lacks the base release or the version", kFile);
  }
  if (patch.changes.empty()) Errorf<InvalidArgument>("%s lists no changed component", kFile);
  // An empty `from` is allowed, because it marks an added component; Summary shows it as "(new)".
  for (const PatchChange& change : patch.changes) {
    if (change.name.empty() || change.to.empty()) {
      throw InvalidArgument("PATCH.json lists a change without a component or its new version");
    }
  }
  return patch;
}

std::string Patch::Summary() const {
  std::vector<std::string> parts;
  for (const PatchChange& c : changes) {
    // A change of lib from 1.2.0 to 1.2.1 gives "lib 1.2.0 → 1.2.1"; with `from` empty it gives
    // "lib (new) → 1.2.1".
    parts.push_back(absl::StrFormat("%s %s → %s", c.name, c.from.empty() ? "(new)" : c.from, c.to));
  }
  std::string line = absl::StrFormat("Patch for %s: %s", base, absl::StrJoin(parts, ", "));
  if (fixes.empty()) return line + "; fixes no known vulnerability";
  std::vector<std::string> fixed;
  for (const PatchFix& fix : fixes) {
    // Works on a copy because Summary is const; "very_high" is shown as "very high".
    std::string severity = fix.severity;
    std::replace(severity.begin(), severity.end(), '_', ' ');
    fixed.push_back(absl::StrFormat("%s (%s)", Label(fix), severity));
  }
  return line + "; fixes " + absl::StrJoin(fixed, ", ");
}

}  // namespace ks::release
