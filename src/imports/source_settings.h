// File: imports/source_settings.h
//
// The settings of a files source that adding and undoing loads write: which datasets it reads
// (`datasets`), the file it came from (`filename`, `sheet`), what a later file does by default
// (`on_upload`), and what the last load left for undo (`last_load`, `previous_datasets`,
// `previous_filename`). Pure functions from the settings before to the settings after, so that
// every change is worked out before anything is written.
//
// An append changes the dataset in the files database and the settings in the application
// database; no transaction spans both. The settings written before the rows go in therefore
// carry a pending mark (`pending_load`) naming the dataset, its newest load so far and the
// settings before; `Settled` reads the files database's load history to tell whether the rows
// went in and gives the settings after or before accordingly.
//
// Example:
//   SourceSettings after = AfterReplace(source.settings, 12, "sales.csv", "replace", "");
//   // after["datasets"] == "12", after["previous_datasets"] == the ids read before
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/source_binding.h"

namespace ks::imports {

inline constexpr std::string_view kPendingLoad = "pending_load";

// The ids of a settings text: split at ",", each piece trimmed and read as a base-10 integer;
// pieces that do not read or are not above 0 are skipped.
std::vector<int64_t> DatasetIds(std::string_view text);
std::string JoinIds(const std::vector<int64_t>& ids);

// The settings of a new source.
store::SourceSettings ForNew(int64_t dataset_id, const std::string& filename,
                             const std::string& on_upload, const std::string& sheet);
// After a replace by `dataset_id`; the datasets read before become the undo copy.
store::SourceSettings AfterReplace(store::SourceSettings settings, int64_t dataset_id,
                                   const std::string& filename, const std::string& on_upload,
                                   const std::string& sheet);
// After an append, which ends the undo of an earlier replace.
store::SourceSettings AfterAppend(store::SourceSettings settings, const std::string& on_upload);
// After the undo of a replace: the earlier datasets and file name back, no undo left.
store::SourceSettings AfterReplaceUndone(store::SourceSettings settings);

// The pending mark of an append into `dataset_id` whose newest load so far is `last_load_id`.
struct PendingLoad {
  int64_t dataset_id = 0;
  int64_t last_load_id = 0;
  store::SourceSettings before;
};
// `after` with the mark of `pending` added.
store::SourceSettings WithPending(store::SourceSettings after, const PendingLoad& pending);
// The mark in `settings`, or none (also for a mark that does not decode).
std::optional<PendingLoad> PendingOf(const store::SourceSettings& settings);
// The settings once the append's fate is known: without the mark when the dataset's newest load
// is later than the mark's, else the settings before.
store::SourceSettings Settled(const store::SourceSettings& settings, const PendingLoad& pending,
                              int64_t newest_load_id);

}  // namespace ks::imports
