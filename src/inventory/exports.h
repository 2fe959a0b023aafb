// File: inventory/exports.h
//
// The inventory as files to hand out: the bill of materials as CycloneDX (as built in) or as an
// SPDX 2.3 document made from it, the vulnerability report as JSON or Markdown, and the licence
// notices of the program's components as plain text.
//
// Example:
//   DownloadFile f = Download(Current(v), "Kestrane3", v, "sbom", "spdx");
//   // f.name "Kestrane3-3.1.0-linux-x64-sbom.spdx.json", f.content_type "application/spdx+json"
//
// Thread safety: Download and SPDX only read the shared Data; Notices decides once per process
// (the first call does the work, the others wait for it).
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "inventory/cyclonedx.h"
#include "inventory/runtime.h"

namespace ks::inventory {

struct DownloadFile {
  std::string name;
  std::string content_type;
  std::string body;
};

// The file for `kind` ("sbom" or "report") in `format` (empty for the kind's default). Throws
// InvalidArgument "no such download: ..." for any other pair.
DownloadFile Download(const Data& data, std::string_view prefix, std::string_view version,
                      std::string_view kind, std::string_view format);

// The SPDX 2.3 document made from the bill, and its JSON text (indented, newline at the end).
nlohmann::ordered_json SPDX(const BOM& bom);
std::string MarshalSPDX(const BOM& bom);
// A package's declared licence: expressions in parentheses and ids joined with " AND ";
// "NOASSERTION" when a licence has no id; empty when there is none.
std::string SPDXLicence(const Component& c);

// The notices text of this program, decided at the first call.
std::string_view Notices(std::string_view version);
// The notices of the file set's "embedded/<platform>.notices.txt", else of the
// THIRD-PARTY-NOTICES.txt beside the executable (or in "Resources" beside its folder), else a
// text listing `bill`'s components; the first whose title names `version`.
std::string LoadNotices(const FileSet& files, std::string_view version,
                        const std::filesystem::path& executable, std::string_view platform,
                        const std::function<const BOM&()>& bill);
// Whether the first 400 bytes of `text` hold " <version> (", as a notices title line does.
bool NoticesFor(std::string_view text, std::string_view version);

}  // namespace ks::inventory
