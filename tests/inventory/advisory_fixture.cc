/*
 * Turns an AdvisorySpec into the bytes of a signed advisory zip. The advisory text is made first,
 * the manifest is built over that same text, and the signature over the manifest, so changing this
 * order would leave a zip that no longer proves. The finished zip is written to the work folder
 * and read back.
 */
#include "inventory/advisory_fixture.h"

#include <atomic>
#include <nlohmann/json.hpp>

namespace ks::inventory::testing {

std::string AdvisoryJson(const AdvisorySpec& spec) {
  // A given text is used whole, so the spec's id and brand then reach the manifest alone and the
  // two can be made to disagree.
  if (!spec.advisory_json.empty()) return spec.advisory_json;
  const nlohmann::ordered_json doc = {
      {"format", 1},
      {"id", spec.id},
      {"brand", spec.brand},
      {"product", "Kestrane"},
      {"published", spec.published},
      {"summary", "A fix for the TLS library"},
      {"findings",
       {{{"id", "CVE-2026-1111"},
         {"component", "openssl"},
         {"affected", {{{"introduced", "0"}, {"fixed", "1.4.2"}}}},
         {"severity", {{"level", "high"}, {"score", 7.5}}},
         {"patches", {{{"for", "3.0.0-intl-rc.9"}, {"version", "3.0.0-intl-rc.9-patch.1"}}}}}}}};
  return doc.dump(2) + "\n";
}

std::string AdvisoryZip(const std::filesystem::path& work, const release::testing::SigningKey& key,
                        const AdvisorySpec& spec) {
  const std::string advisory = AdvisoryJson(spec);
  release::testing::ManifestFields fields{.brand = spec.brand,
                                          .edition = "server",
                                          .version = spec.id,
                                          .platform = spec.platform,
                                          .package = "Kestrane-advisory-" + spec.id,
                                          .channel = ""};
  const std::string manifest =
      release::testing::ManifestJson(fields, {{"ADVISORY.json", advisory}});
  // An unset folder takes the default, while a set but empty one gives an empty prefix and puts
  // the entries at the top level.
  const std::string folder = spec.folder.value_or("Kestrane-advisory-" + spec.id);
  const std::string prefix = folder.empty() ? "" : folder + "/";
  std::vector<release::testing::ZipItem> items = {
      {prefix + "ADVISORY.json", advisory, std::nullopt},
      {prefix + "MANIFEST.json", manifest, std::nullopt},
      {prefix + "MANIFEST.sig", key.Sign(manifest), std::nullopt}};
  items.insert(items.end(), spec.extra.begin(), spec.extra.end());
  // Shared by all calls in the process, so two zips made in one work folder never share a file
  // name.
  static std::atomic<int> count = 0;
  const std::filesystem::path zip = work / ("advisory-" + std::to_string(++count) + ".zip");
  release::testing::WriteZip(zip, items);
  return release::testing::ReadFile(zip);
}

}  // namespace ks::inventory::testing
