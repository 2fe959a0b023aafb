// Loading the running program's inventory, and the bill a development build makes of itself.
#include "inventory/runtime.h"

#include <absl/strings/str_format.h>

#include <map>
#include <set>

#include "base/embedded.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "inventory/json_read.h"

namespace ks::inventory {
namespace {

constexpr std::string_view kDevelopmentNote =
    "A development build lists only the compiler's standard library and the libraries and packages "
    "its build record names; release builds also list the licences, hashes and native parts of "
    "every component.";

// The bill and its report travel together, so a caller has both of them or neither.
struct Decoded {
  BOM bom;
  Report report;
};

// Parses the bill first and then its report; if either one raises InvalidArgument the whole pair
// is dropped, and Load then takes the development path. An exception of another type is not caught
// here and reaches the caller.
std::optional<Decoded> Decode(std::string_view bom_text, std::string_view report_text) {
  try {
    Decoded d{.bom = ParseBOM(bom_text)};
    d.report = ParseReport(report_text);
    return d;
  } catch (const InvalidArgument&) {  // an undecodable file makes a development build
    return std::nullopt;
  }
}

// Both files have to name the wanted version. A bill without metadata, or whose metadata has no
// component, fails the test before its version is read, so a half-filled bill counts as being of
// another version.
bool OfVersion(const Decoded& d, std::string_view version) {
  return d.bom.metadata && d.bom.metadata->component &&
         d.bom.metadata->component->version == version && d.report.version == version;
}

// The development flag is what makes Summary stop after the component count; without it, the empty
// findings would read as "0 known vulnerabilities" although nothing was looked up.
Report DevelopmentReport(std::string_view version, std::string_view platform) {
  Report r{.product = brand::Current().product,
           .version = std::string(version),
           .platform = std::string(platform),
           .development = true};
  r.sources.push_back(
      {.name = "not checked", .detail = "vulnerability data: not checked for development builds"});
  return r;
}

}  // namespace

BOM FromBuildInfo(const BuildRecord& record, std::string_view product, std::string_view version,
                  std::string_view platform, absl::Time now) {
  BOM bom = New(product, version, platform, now);
  // This dereferences the metadata without a test, so it relies on New having filled it in.
  bom.metadata->properties = {{"ks:development-build", "true"},
                              {"ks:note", std::string(kDevelopmentNote)}};
  // A record without a toolchain gives a bill without a standard library entry.
  if (!record.toolchain.empty()) bom.components.push_back(Stdlib(record.toolchain));
  for (const UsedModule& used : record.modules) {
    const Module& m = used.Effective();
    if (m.ecosystem == "npm") {
      bom.components.push_back(NpmComponent(m.path, m.version, m.checksum, m.licence));
    } else {
      bom.components.push_back(ModuleComponent(m.path, m.version, m.checksum));
    }
  }
  bom.Sort();
  return bom;
}

std::vector<std::string> CompareModules(const BOM& bom, const BuildRecord& record) {
  std::vector<std::string> out;
  // A record that lists no modules gives nothing to compare with, so it yields no differences
  // instead of reporting every library of the bill as absent from the program.
  if (record.modules.empty()) return out;
  // The libraries of both ecosystems the build record names, by ecosystem and name.
  std::map<std::pair<std::string, std::string>, std::string> listed;
  for (const Component& c : bom.components) {
    const std::string eco = c.Ecosystem();
    // The standard library comes from the record's toolchain and not from its modules, so it is
    // left out here; otherwise the last loop would report it as not in the program. If two
    // components share ecosystem and name, the later version replaces the earlier.
    if ((eco == kModuleEcosystem || eco == "npm") && c.name != "stdlib")
      listed[{eco, c.name}] = c.version;
  }
  std::set<std::pair<std::string, std::string>> seen;
  for (const UsedModule& used : record.modules) {
    const Module& m = used.Effective();
    const std::pair<std::string, std::string> key{m.ecosystem, m.path};
    seen.insert(key);
    const auto it = listed.find(key);
    // A library can be absent or have another version, and both end in the same message. With 1.3
    // in the record and 1.2 in the bill the line quotes 1.2; for an absent library it quotes an
    // empty text.
    if (it == listed.end() || it->second != m.version) {
      out.push_back(absl::StrFormat("%s %s: the SBOM says %s", m.path, m.version,
                                    Quote(it == listed.end() ? "" : it->second)));
    }
  }
  // The opposite direction looks at names alone, because a differing version was already reported
  // above and would otherwise appear twice.
  for (const auto& [key, version] : listed) {
    if (!seen.contains(key))
      out.push_back(absl::StrFormat("%s %s: in the SBOM, not in the program", key.second, version));
  }
  std::sort(out.begin(), out.end());
  return out;
}

Data Load(const FileSet& files, std::string_view version, const BuildRecord& record,
          std::string_view platform, absl::Time now) {
  const std::string base = StrCat("embedded/", platform);
  const auto bom_text = files(base + ".cdx.json");
  const auto report_text = files(base + ".vulnerabilities.json");
  // An empty platform would form a path with no platform in it, so it is refused even if files are
  // found there.
  if (!platform.empty() && bom_text && report_text) {
    // A failure to decode or a wrong version is no error: control drops out of both conditions to
    // the development inventory below.
    if (auto decoded = Decode(*bom_text, *report_text); decoded && OfVersion(*decoded, version)) {
      // The raw texts are copied into strings, so the Data does not depend on how long the file
      // set keeps its bytes.
      Data d{.bom = std::move(decoded->bom),
             .raw = std::string(*bom_text),
             .report_raw = std::string(*report_text),
             .report = std::move(decoded->report),
             .release = true,
             .platform = std::string(platform)};
      // This has to read d.bom, since decoded->bom was moved from above. Differences are recorded
      // for display and do not turn the release into a development build.
      d.mismatch = CompareModules(d.bom, record);
      return d;
    }
  }
  Data d{.bom = FromBuildInfo(record, brand::Current().product, version, platform, now),
         .report = DevelopmentReport(version, platform),
         .platform = std::string(platform)};
  // The download is written from the very bill held in the Data, so the two agree. The release
  // flag and report_raw keep their defaults, false and empty.
  d.raw = Indented(ToJson(d.bom), /*escape_html=*/true);
  return d;
}

// If loading throws, the static stays uninitialised and the next call tries again, with that
// call's version.
const Data& Current(std::string_view version) {
  // The first caller's version decides; a function-local static loads exactly once.
  static const Data data =
      Load([](std::string_view path) { return Embedded(path); }, version, ThisBuild());
  return data;
}

// Just 1 takes the singular; 0 and negative numbers take the plural.
std::string Plural(int64_t n, std::string_view singular, std::string_view plural) {
  if (n == 1) return StrCat("1 ", singular);
  return StrCat(n, " ", plural);
}

std::string Data::Summary() const {
  std::string out = Plural(static_cast<int64_t>(bom.components.size()), "component", "components");
  if (report.development) return out + "; vulnerability data: not checked for development builds";
  StrAppend(&out, "; ",
            Plural(static_cast<int64_t>(report.findings.size()), "known vulnerability",
                   "known vulnerabilities"));
  // The breakdown is left out when there are no findings, where it would be a row of zeros. With
  // one open critical finding the text reads "1 known vulnerability (1 critical, 0 high, 0 medium,
  // 0 low, 0 not rated; 1 open)".
  if (!report.findings.empty()) {
    const Counts& c = report.counts;
    absl::StrAppendFormat(&out, " (%d critical, %d high, %d medium, %d low, %d not rated; %d open)",
                          c.critical, c.high, c.medium, c.low, c.not_rated, c.open);
  }
  // The first ten characters of an RFC 3339 time are its date; a shorter text is taken whole.
  if (!report.checked_at.empty()) StrAppend(&out, " as of ", report.checked_at.substr(0, 10));
  return out;
}

}  // namespace ks::inventory
