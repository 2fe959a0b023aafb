// File: plugins/files/source.h
//
// The "files" kind of data source: a configured files source names datasets
// loaded into the files database (setting "datasets", comma-separated ids)
// and exposes their tables. Every query passes the read-only gate against the
// source's own tables, runs within the per-person query slots under the
// source's time and row limits, and runs in a read-only transaction on a
// connection of its own. The source never opens the database itself: it works
// on the files engine attached last.
//
// Thread safety: an opened source is unchanged after Open and may be used
// from any number of threads.
//
// Example:
//   RegisterFilesPlugin();                           // at start
//   auto source = plugin::Get("files")->Open(config);
//   plugin::TestReport report = source->Test(ctx);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/plugin.h"

namespace ks::plugins::files {

// The kind's id.
inline constexpr char kFilesKind[] = "files";

// The dataset ids of the "datasets" setting, in order, repeats kept. Throws
// plugin::Invalid on field "datasets" when a piece is no id of 1 or more or
// when no id is given.
std::vector<int64_t> DatasetIds(const plugin::Config& config);

class FilesPlugin : public plugin::Plugin {
 public:
  plugin::Description Describe() const override;
  std::unique_ptr<plugin::Source> Open(const plugin::Config& config) const override;
  void Validate(const plugin::Config& config) const override;
};

// Registers the kind in the process-wide registry. Call once at start.
void RegisterFilesPlugin();

}  // namespace ks::plugins::files
