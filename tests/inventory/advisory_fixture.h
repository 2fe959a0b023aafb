// File: inventory/advisory_fixture.h
//
// Signed advisory zips for the tests: ADVISORY.json with one finding against a component
// "openssl" (fixed in 1.4.2), its manifest signed with a throwaway key through tools/sign-tool,
// all in one folder named for the advisory.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "release/fixtures.h"

namespace ks::inventory::testing {

struct AdvisorySpec {
  std::string id = "2026-03";
  std::string published = "2026-03-01";
  std::string brand = "kestrane";
  std::string platform = "advisory";
  std::optional<std::string> folder;  // default "Kestrane-advisory-" + id; "" for the top level
  std::string advisory_json;          // replaces the made ADVISORY.json when set
  // Entries added after signing (a name to its content), unlisted.
  std::vector<release::testing::ZipItem> extra;
};

std::string AdvisoryJson(const AdvisorySpec& spec);

// The zip's bytes, signed with `key`.
std::string AdvisoryZip(const std::filesystem::path& work, const release::testing::SigningKey& key,
                        const AdvisorySpec& spec = {});

}  // namespace ks::inventory::testing
