// Matching an advisory's findings against the program's components and release.
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include "base/strings.h"
#include "base/text.h"
#include "inventory/advisory.h"
#include "inventory/words.h"

namespace ks::inventory {
namespace {

// Decides for each finding whether the program holds the named component in an affected version,
// and which patch fits the running release. Match looks the component up in the bill of materials
// and hands its version to Affects; the patch is chosen separately, so a finding that does not
// affect the program can still carry one. Component versions are ordered here, by Split and
// CompareComponentVersions, while release versions are ordered by the function the caller passes
// in. No state is kept between calls.
struct SplitVersion {
  std::vector<int64_t> numbers;
  std::string pre_release;
};

// For example, v1.20.3-rc.1+b5 gives the numbers 1, 20 and 3 and the pre-release rc.1.
SplitVersion Split(std::string_view text) {
  text = TrimSpace(text);
  if (text.starts_with(kToolchainPrefix)) text.remove_prefix(kToolchainPrefix.size());
  if (text.starts_with('v')) text.remove_prefix(1);
  // The build part goes before the dash is looked for; otherwise 1.2.3+b-7 would gain the
  // pre-release 7.
  text = text.substr(0, text.find('+'));
  SplitVersion out;
  const size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    out.pre_release = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
  }
  for (std::string_view piece : SplitOn(text, '.')) {
    const auto n = WholeNumber(piece);
    // Reading stops at the first piece that is no whole number, so 1.x.3 gives just 1. A text that
    // starts with no number gives an empty list, which compares like 0.
    if (!n) break;
    out.numbers.push_back(*n);
  }
  return out;
}

// Compares piece by piece: two numbers by value, so rc.2 is below rc.10; a number below a word;
// two words by their bytes. When one text runs out first it is the lower, so rc is below rc.1.
int ComparePreRelease(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> pa = SplitOn(a, '.');
  const std::vector<std::string_view> pb = SplitOn(b, '.');
  for (size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
    const auto na = WholeNumber(pa[i]);
    const auto nb = WholeNumber(pb[i]);
    if (na && nb) {
      if (*na != *nb) return *na < *nb ? -1 : 1;
    } else if (na.has_value() != nb.has_value()) {
      return na ? -1 : 1;
    } else if (pa[i] != pb[i]) {
      return pa[i] < pb[i] ? -1 : 1;
    }
  }
  if (pa.size() == pb.size()) return 0;
  return pa.size() < pb.size() ? -1 : 1;
}

bool Unbounded(std::string_view introduced) { return introduced.empty() || introduced == "0"; }

// A range includes its start and excludes its end. From 1.2.0 before 1.2.5, version 1.2.0 is
// affected and 1.2.5 is not, but 1.2.5-rc.1 is, because it sorts below 1.2.5. An empty fixed
// version leaves the range open upwards.
bool Affects(const AdvisoryFinding& f, std::string_view version) {
  for (const std::string& v : f.versions) {
    if (CompareComponentVersions(v, version) == 0) return true;
  }
  for (const VersionRange& r : f.affected) {
    const bool below =
        !Unbounded(r.introduced) && CompareComponentVersions(version, r.introduced) < 0;
    const bool past = !r.fixed.empty() && CompareComponentVersions(version, r.fixed) >= 0;
    if (!below && !past) return true;
  }
  return false;
}

// The result points into the bill of materials, so it is valid only as long as that is. A finding
// that names no ecosystem matches a component of any.
const Component* FindComponent(const BOM* bom, const AdvisoryFinding& f) {
  if (bom == nullptr) return nullptr;
  for (const Component& c : bom->components) {
    if (!f.ecosystem.empty() && c.Ecosystem() != f.ecosystem) continue;
    if (c.name == f.component || absl::EqualsIgnoreCase(ToAbsl(c.name), ToAbsl(f.component)))
      return &c;
  }
  return nullptr;
}

bool PatchFits(const AdvisoryPatch& p, std::string_view release, const VersionOrder& compare) {
  if (!SameRelease(p.for_release, release)) return false;
  // Without an order the matching release alone decides; with one, the patch must also be newer
  // than the running release.
  if (!compare) return true;
  try {
    return compare(release, p.version) < 0;
  } catch (const InvalidArgument&) {  // an order that cannot be told offers the patch
    return true;
  }
}

}  // namespace

int CompareComponentVersions(std::string_view a, std::string_view b) {
  const SplitVersion va = Split(a);
  const SplitVersion vb = Split(b);
  for (size_t i = 0; i < std::max(va.numbers.size(), vb.numbers.size()); ++i) {
    // Missing numbers count as 0, so 1.2 equals 1.2.0.
    const int64_t na = i < va.numbers.size() ? va.numbers[i] : 0;
    const int64_t nb = i < vb.numbers.size() ? vb.numbers[i] : 0;
    if (na != nb) return na < nb ? -1 : 1;
  }
  if (va.pre_release == vb.pre_release) return 0;
  // With equal numbers the side without a pre-release is the higher: 1.0.0 is above 1.0.0-rc.1.
  if (va.pre_release.empty()) return 1;
  if (vb.pre_release.empty()) return -1;
  return ComparePreRelease(va.pre_release, vb.pre_release);
}

// Works in one direction: a patch for 1.4.0 fits the release 1.4.0-patch.2, but one for
// 1.4.0-patch.2 does not fit 1.4.0.
bool SameRelease(std::string_view for_release, std::string_view release) {
  if (for_release == release) return true;
  for (std::string_view marker : {"-patch.", ".patch."}) {
    const size_t at = release.find(marker);
    if (at != std::string_view::npos && at >= 1) return for_release == release.substr(0, at);
  }
  return false;
}

// A range from 1.2.0 before 1.2.5 plus the single version 1.3.1 reads "from 1.2.0 before 1.2.5;
// 1.3.1".
std::string RangeWords(const AdvisoryFinding& f) {
  std::vector<std::string> parts;
  for (const VersionRange& r : f.affected) {
    if (!r.fixed.empty() && Unbounded(r.introduced)) {
      parts.push_back("before " + r.fixed);
    } else if (r.fixed.empty() && Unbounded(r.introduced)) {
      parts.push_back("every version; no fix yet");
    } else if (r.fixed.empty()) {
      parts.push_back(StrCat("from ", r.introduced, "; no fix yet"));
    } else {
      parts.push_back(StrCat("from ", r.introduced, " before ", r.fixed));
    }
  }
  if (!f.versions.empty()) parts.push_back(absl::StrJoin(f.versions, ", "));
  return absl::StrJoin(parts, "; ");
}

std::vector<AdvisoryMatch> Match(const Advisory& a, const BOM* bom, std::string_view release,
                                 const VersionOrder& compare) {
  std::vector<AdvisoryMatch> out;
  for (const AdvisoryFinding& f : a.findings) {
    AdvisoryMatch m{.finding = f};
    if (const Component* c = FindComponent(bom, f)) {
      m.installed = c->version;
      m.affects = Affects(f, c->version);
      m.why = m.affects
                  ? absl::StrFormat("This program has %s %s, an affected version (%s).",
                                    f.component, c->version, RangeWords(f))
                  : absl::StrFormat("This program has %s %s, which is not an affected version.",
                                    f.component, c->version);
    } else {
      // Also reached for every finding when there is no bill of materials; affects then stays
      // false.
      m.why = f.component + " is not in this program.";
    }
    for (const AdvisoryPatch& p : f.patches) {
      if (PatchFits(p, release, compare)) m.patch = p;
    }
    out.push_back(std::move(m));
  }
  return out;
}

}  // namespace ks::inventory
