// File: inventory/runtime.h
//
// The running program's own inventory: the bill of materials and vulnerability report that a
// release carries as embedded files ("embedded/<platform>.cdx.json" and
// ".vulnerabilities.json"), checked against what the build used, or, in a development build,
// a bill made from the build record and a report that says nothing was checked. `Current`
// loads once per process.
//
// Example:
//   const Data& data = Current(kVersion);
//   std::string line = data.Summary();   // "42 components; vulnerability data: not checked ..."
//
// Thread safety: `Current` may be called from any thread; the first call loads and the others
// wait for it; the Data is never changed afterwards.
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "inventory/build_record.h"
#include "inventory/cyclonedx.h"
#include "inventory/report.h"

namespace ks::inventory {

// A read-only file set: the file at a path, or nullopt.
using FileSet = std::function<std::optional<std::string_view>(std::string_view path)>;

struct Data {
  BOM bom;
  std::string raw;         // the CycloneDX download's bytes
  std::string report_raw;  // the embedded report's bytes; empty in a development build
  Report report;
  bool release = false;
  std::vector<std::string> mismatch;  // where the bill and the build disagree
  std::string platform;

  // "N components; ..." as the components page shows it.
  std::string Summary() const;
};

// The inventory, loaded at the first call with that call's version; later calls get the same.
const Data& Current(std::string_view version);

// The release's embedded files when both are there and are of `version`; else the
// development build's inventory made from `record`.
Data Load(const FileSet& files, std::string_view version, const BuildRecord& record,
          std::string_view platform = PlatformName(), absl::Time now = absl::Now());

// The differences between the bill's libraries and those the build used, in byte order.
std::vector<std::string> CompareModules(const BOM& bom, const BuildRecord& record);

// A sorted bill of the standard library and every library and package of the record.
BOM FromBuildInfo(const BuildRecord& record, std::string_view product, std::string_view version,
                  std::string_view platform, absl::Time now);

// "1 component", "0 components", "2 components".
std::string Plural(int64_t n, std::string_view singular, std::string_view plural);

}  // namespace ks::inventory
