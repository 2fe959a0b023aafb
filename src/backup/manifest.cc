/*
 * Turns a Manifest into JSON text and back. EncodeManifest fixes the key order through
 * ordered_json, while DecodeManifest accepts keys in any order and gives nothing as soon as one of
 * them is refused. The readers ReadKey, ReadCounts and ReadFiles share one rule: an absent or null
 * key succeeds and leaves its field as it was.
 */
#include "backup/manifest.h"

#include "backup/naming.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/time.h"

namespace ks::backup {
namespace {

using nlohmann::ordered_json;

// Reads `key` of `object` into `out` when present; false when it holds another type.
template <class T>
bool ReadKey(const nlohmann::json& object, std::string_view key, T& out) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  // The type is checked first because get<T>() converts between number kinds without complaint:
  // 3.5 read as an int64_t would become 3.
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return false;
  } else if constexpr (std::is_same_v<T, int64_t>) {
    if (!it->is_number_integer()) return false;
  }
  out = it->get<T>();
  return true;
}

bool ReadCounts(const nlohmann::json& object, Counts& counts) {
  const auto it = object.find("counts");
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_object()) return false;
  return ReadKey(*it, "users", counts.users) && ReadKey(*it, "sources", counts.sources) &&
         ReadKey(*it, "datasets", counts.datasets) &&
         ReadKey(*it, "dataset_rows", counts.dataset_rows);
}

bool ReadFiles(const nlohmann::json& object, std::vector<std::string>& files) {
  const auto it = object.find("files");
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  // Names read before a bad entry stay in `files`; DecodeManifest then drops the whole manifest.
  for (const auto& file : *it) {
    if (!file.is_string()) return false;
    files.push_back(file.get<std::string>());
  }
  return true;
}

}  // namespace

ordered_json ToJson(const Counts& counts) {
  return ordered_json{{"users", counts.users},
                      {"sources", counts.sources},
                      {"datasets", counts.datasets},
                      {"dataset_rows", counts.dataset_rows}};
}

std::string EncodeManifest(const Manifest& manifest) {
  const ordered_json json{{"created_at", TimeText(manifest.created_at)},
                          {"reason", manifest.reason},
                          {"version", manifest.version},
                          {"counts", backup::ToJson(manifest.counts)},
                          {"files", manifest.files},
                          {"restore", manifest.restore}};
  // The qualifier is needed: inside this namespace the plain name finds the Counts overload, which
  // hides the one in ks.
  return ks::ToJson(json, {.escape_html = true, .indent = 2});
}

std::optional<Manifest> DecodeManifest(std::string_view text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  // A failed parse gives a discarded value, which is no object either, so this test covers bad
  // syntax as well as a top-level array or number.
  if (!json.is_object()) return std::nullopt;
  Manifest manifest;
  // A new Manifest starts at the Unix epoch, which would pass for a real time when created_at is
  // absent, null or empty.
  manifest.created_at = ZeroTime();
  std::string created_at;
  if (!ReadKey(json, "created_at", created_at) || !ReadKey(json, "reason", manifest.reason) ||
      !ReadKey(json, "version", manifest.version) || !ReadCounts(json, manifest.counts) ||
      !ReadFiles(json, manifest.files) || !ReadKey(json, "restore", manifest.restore)) {
    return std::nullopt;
  }
  if (!created_at.empty()) {
    const std::optional<absl::Time> parsed = ParseRFC3339(created_at);
    if (!parsed) return std::nullopt;
    manifest.created_at = *parsed;
  }
  return manifest;
}

std::string RestoreText(const brand::Brand& brand) {
  // The -wal and .wal logs move out with their databases, since a log left behind belongs to the
  // former database and not to the copied one.
  return StrCat(
      "Stop ", brand.product, ", then run: ", brand.executable,
      " restore <this folder> (server: add -config <settings file>). ",
      "Or by hand: move app.db, app.db-wal, app.db-shm, vault.key and files/files.duckdb (and "
      "files.duckdb.wal) out of the data folder, ",
      "copy app.db and vault.key from this folder into it and files.duckdb into its files/ "
      "folder, and start ",
      brand.product, ". ", "Administration Guide, Backups.");
}

}  // namespace ks::backup
