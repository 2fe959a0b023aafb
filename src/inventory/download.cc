// The inventory's downloads by kind and format.
#include <absl/strings/str_format.h>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "inventory/exports.h"

namespace ks::inventory {

// Both texts are compared exactly, case included, so "SBOM" or "JSON" ends at the throw. An empty
// format picks the first branch of its kind: CycloneDX for the bill, JSON for the report.
DownloadFile Download(const Data& data, std::string_view prefix, std::string_view version,
                      std::string_view kind, std::string_view format) {
  const std::string stem = StrCat(prefix, "-", version, "-", data.platform);
  if (kind == "sbom" && (format.empty() || format == "cdx" || format == "cyclonedx")) {
    return {stem + "-sbom.cdx.json", "application/vnd.cyclonedx+json", data.raw};
  }
  if (kind == "sbom" && format == "spdx") {
    return {stem + "-sbom.spdx.json", "application/spdx+json", MarshalSPDX(data.bom)};
  }
  if (kind == "report" && (format.empty() || format == "json")) {
    // The stored text goes first because writing the parsed report again would lose any member
    // ReportFromJson doesn't know. Both arms give a new string, so the move below takes nothing
    // out of the shared data.
    std::string body = data.report_raw.empty() ? MarshalReport(data.report) : data.report_raw;
    return {stem + "-vulnerabilities.json", "application/json", std::move(body)};
  }
  if (kind == "report" && (format == "md" || format == "markdown")) {
    return {stem + "-VULNERABILITIES.md", "text/markdown; charset=utf-8", data.report.Markdown()};
  }
  throw InvalidArgument(
      absl::StrFormat("no such download: %s as %s (sbom: cyclonedx or spdx; report: json or md)",
                      kind, Quote(format)));
}

}  // namespace ks::inventory
