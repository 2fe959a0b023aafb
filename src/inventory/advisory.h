// File: inventory/advisory.h
//
// Security advisories: a small signed zip that the publisher issues after a release, holding
// ADVISORY.json beside the release manifest and its signature. The program proves it with the
// release key built into it, matches its findings against the running program's bill of
// materials, and keeps the newest one that checks in an `AdvisoryStore`.
//
// Example:
//   AdvisoryStore store{.dir = dir, .key = key, .brand = "kestrane"};
//   auto [kept, previous] = store.Save(zip_bytes, "manager", absl::Now());  // throws when refused
//   auto matches = Match(kept.advisory, &Current(v).bom, v, release::CompareVersions);
//
// Thread safety: the functions are pure; a store's Save and Load are serialised within the
// process, so that two uploads at once keep the newer advisory.
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "inventory/cyclonedx.h"
#include "inventory/report.h"
#include "release/key.h"

namespace ks::inventory {

inline constexpr size_t kMaxAdvisoryBytes = 4 << 20;

struct VersionRange {
  std::string introduced;
  std::string fixed;
};

struct AdvisoryPatch {
  std::string for_release;  // "for"
  std::string version;
  std::vector<std::string> packages;
};

struct AdvisoryFinding {
  std::string id;
  std::vector<std::string> aliases;
  std::string summary;
  std::string url;
  std::string component;
  std::string ecosystem;
  std::vector<VersionRange> affected;
  std::vector<std::string> versions;
  std::vector<std::string> product_versions;
  Severity severity;
  std::string fixed_in;
  std::string reachable;
  std::string status;
  std::string status_reason;
  std::vector<AdvisoryPatch> patches;
};

struct Advisory {
  int64_t format = 0;
  std::string id;
  std::string brand;
  std::string product;
  std::string published;
  std::string summary;
  std::vector<AdvisoryFinding> findings;

  // Indented by two spaces, "<", ">" and "&" as they are, a newline at the end.
  std::string Marshal() const;
};

struct AdvisoryMatch {
  AdvisoryFinding finding;
  bool affects = false;
  std::string installed;
  std::string why;
  std::optional<AdvisoryPatch> patch;
};

// The kept advisory, with the fingerprint of the key that proved it and who kept it when.
struct LoadedAdvisory {
  Advisory advisory;
  std::string fingerprint;
  absl::Time loaded_at = absl::UnixEpoch();
  std::string loaded_by;
};

// The refusal of an advisory published before the kept one.
class OlderAdvisory : public FailedPrecondition {
  using FailedPrecondition::FailedPrecondition;
};

// A version order over two release version texts; may throw for texts it cannot order.
using VersionOrder = std::function<int(std::string_view, std::string_view)>;

// Reads ADVISORY.json strictly. Throws InvalidArgument with the first fault.
Advisory ParseAdvisory(std::string_view data);
// A date and time in RFC 3339, or a date as YYYY-MM-DD; nullopt otherwise.
std::optional<absl::Time> AdvisoryTime(std::string_view text);
nlohmann::ordered_json ToJson(const Advisory& a);
nlohmann::ordered_json ToJson(const AdvisoryMatch& m);

// Proves the advisory zip held in memory: one folder, bounded entries, signed with `key` for
// `brand`. Returns the advisory and its files by bare name. Throws InvalidArgument saying why.
using AdvisoryFiles = std::map<std::string, std::string>;
std::pair<Advisory, AdvisoryFiles> VerifyAdvisory(std::string_view data,
                                                  const std::optional<release::PublicKey>& key,
                                                  std::string_view brand);
// The checks of an advisory's files, whether uploaded or kept.
Advisory VerifyFiles(const AdvisoryFiles& files, const release::PublicKey& key,
                     std::string_view brand);

// One match per finding, in the advisory's order. `bom` and `compare` may be absent.
std::vector<AdvisoryMatch> Match(const Advisory& a, const BOM* bom, std::string_view release,
                                 const VersionOrder& compare);
// -1, 0 or 1 for two component versions of any ecosystem (numbers, then pre-release parts).
int CompareComponentVersions(std::string_view a, std::string_view b);
// Whether a patch for `for_release` fits `release` (the same, or its patch release).
bool SameRelease(std::string_view for_release, std::string_view release);
std::string RangeWords(const AdvisoryFinding& f);

// The folder that keeps one advisory.
struct AdvisoryStore {
  std::string dir;
  std::optional<release::PublicKey> key;
  std::string brand;

  // The kept advisory, proved again from disk; nullopt when nothing is kept. Throws when the
  // kept files no longer check or cannot be read.
  std::optional<LoadedAdvisory> Load() const;
  // Proves and keeps the advisory unless the kept one was published later (OlderAdvisory).
  // Returns the newly kept advisory and the one kept before.
  std::pair<LoadedAdvisory, std::optional<LoadedAdvisory>> Save(std::string_view data,
                                                                std::string_view user,
                                                                absl::Time now) const;
};

}  // namespace ks::inventory
