/*
 * Computes the next settings map of a files source from the current one and stores nothing itself.
 * Dataset ids travel inside the map as comma-joined text, which DatasetIds reads and JoinIds
 * writes. An append's settings come from AfterAppend and get their mark from WithPending; later
 * PendingOf reads the mark back and Settled chooses between the two states.
 */
#include "imports/source_settings.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include <nlohmann/json.hpp>

namespace ks::imports {

// Keeps order and duplicates: "12, x,-3,7" gives 12 and 7.
std::vector<int64_t> DatasetIds(std::string_view text) {
  std::vector<int64_t> ids;
  if (text.empty()) return ids;
  for (absl::string_view piece : absl::StrSplit(absl::string_view(text.data(), text.size()), ',')) {
    int64_t id = 0;
    if (absl::SimpleAtoi(absl::StripAsciiWhitespace(piece), &id) && id > 0) ids.push_back(id);
  }
  return ids;
}

std::string JoinIds(const std::vector<int64_t>& ids) { return absl::StrJoin(ids, ","); }

store::SourceSettings ForNew(int64_t dataset_id, const std::string& filename,
                             const std::string& on_upload, const std::string& sheet) {
  store::SourceSettings settings = {
      {"datasets", std::to_string(dataset_id)}, {"filename", filename}, {"on_upload", on_upload}};
  if (!sheet.empty()) settings["sheet"] = sheet;
  return settings;
}

store::SourceSettings AfterReplace(store::SourceSettings settings, int64_t dataset_id,
                                   const std::string& filename, const std::string& on_upload,
                                   const std::string& sheet) {
  // The old values must be copied before they are overwritten below. With datasets "3,4" and a new
  // id 12, datasets becomes "12" and previous_datasets "3,4"; a second replace overwrites that
  // copy, so one step of undo is kept.
  settings["previous_datasets"] = settings["datasets"];
  settings["previous_filename"] = settings["filename"];
  settings["last_load"] = "replace";
  settings["datasets"] = std::to_string(dataset_id);
  settings["filename"] = filename;
  settings["on_upload"] = on_upload;
  if (sheet.empty()) {
    // Erased so that the sheet of the earlier file does not outlive it.
    settings.erase("sheet");
  } else {
    settings["sheet"] = sheet;
  }
  return settings;
}

store::SourceSettings AfterAppend(store::SourceSettings settings, const std::string& on_upload) {
  settings["on_upload"] = on_upload;
  settings["last_load"] = "append";
  settings.erase("previous_datasets");
  settings.erase("previous_filename");
  return settings;
}

// Expects previous_datasets to be filled, since a missing key would leave datasets empty;
// UndoReplace checks this before calling.
store::SourceSettings AfterReplaceUndone(store::SourceSettings settings) {
  settings["datasets"] = settings["previous_datasets"];
  settings["filename"] = settings["previous_filename"];
  settings.erase("previous_datasets");
  settings.erase("previous_filename");
  settings.erase("last_load");
  return settings;
}

store::SourceSettings WithPending(store::SourceSettings after, const PendingLoad& pending) {
  nlohmann::json before = nlohmann::json::object();
  for (const auto& [key, value] : pending.before) before[key] = value;
  // Settings values are text, so the mark is stored as JSON text with the earlier settings nested
  // in it.
  after[std::string(kPendingLoad)] = nlohmann::json{
      {"dataset", pending.dataset_id},
      {"last_load", pending.last_load_id},
      {"before", before}}.dump();
  return after;
}

std::optional<PendingLoad> PendingOf(const store::SourceSettings& settings) {
  auto mark = settings.find(std::string(kPendingLoad));
  if (mark == settings.end()) return std::nullopt;
  // With exceptions off, bad text gives a discarded value that is no object. A missing key reads
  // as null and fails its type check, so neither case throws.
  nlohmann::json json = nlohmann::json::parse(mark->second, nullptr, false);
  if (!json.is_object() || !json["dataset"].is_number_integer() ||
      !json["last_load"].is_number_integer() || !json["before"].is_object()) {
    return std::nullopt;
  }
  PendingLoad pending{json["dataset"].get<int64_t>(), json["last_load"].get<int64_t>(), {}};
  for (const auto& [key, value] : json["before"].items()) {
    if (value.is_string()) pending.before[key] = value.get<std::string>();
  }
  return pending;
}

store::SourceSettings Settled(const store::SourceSettings& settings, const PendingLoad& pending,
                              int64_t newest_load_id) {
  // With a mark at load 7, a newest load of 7 means no rows went in and the earlier settings
  // return; 8 means they did.
  if (newest_load_id <= pending.last_load_id) return pending.before;
  store::SourceSettings after = settings;
  after.erase(std::string(kPendingLoad));
  return after;
}

}  // namespace ks::imports
