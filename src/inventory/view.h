// File: inventory/view.h
//
// The components page: one row per component, the counts by ecosystem, the vulnerability
// report, where the bill and the build disagree, and the kept advisory matched against this
// program. Made afresh for every request from the inventory loaded once per process.
//
// Thread safety: pure; only reads the shared Data.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "inventory/advisory.h"
#include "inventory/runtime.h"

namespace ks::inventory {

struct ViewInput {
  const Data& data;
  std::string_view version;
  const LoadedAdvisory* kept = nullptr;  // the kept advisory, or none
  std::string load_error;                // why the kept advisory could not be read
  bool can_verify = false;               // a release key is built in
  VersionOrder compare;                  // may be empty
};

// The page's JSON: product, version, platform, release, mismatch, serial, generated_at,
// components, by_ecosystem, report, advisory (or null), advisory_error, can_verify, summary.
nlohmann::ordered_json MakeView(const ViewInput& in);

}  // namespace ks::inventory
