// loadfile: reads one file (delimited text, XLSX, XLS or Parquet) and loads
// it into the files database of FOLDER (FOLDER/files.duckdb, made when
// missing) as a new dataset, or appends it to dataset ID.
//
//   loadfile [--sheet NAME] [--append ID] [--description TEXT] FOLDER FILE
//
// Prints the load report as JSON: the dataset, its table, the rows loaded,
// refused (kept in the dataset's set-aside table with their reasons) and
// left out as grand totals.

#include <charconv>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/files.h"
#include "files/engine/engine.h"
#include "files/formats/formats.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: loadfile [--sheet NAME] [--append ID] [--description TEXT] FOLDER FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sheet, folder, path;
  ks::files::engine::LoadOptions options{.actor = "loadfile"};
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else if (arg == "--description" && i + 1 < argc) {
      options.description = argv[++i];
    } else if (arg == "--append" && i + 1 < argc) {
      std::string_view id = argv[++i];
      auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), options.append_to);
      if (ec != std::errc() || end != id.data() + id.size() || options.append_to <= 0) {
        return Usage();
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (folder.empty()) {
      folder = arg;
    } else if (path.empty()) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();
  try {
    ks::files::formats::RegisterFileFormats();
    std::string bytes = ks::ReadFile(path);
    std::shared_ptr<ks::files::engine::Engine> engine = ks::files::engine::Engine::Open(folder);
    ks::files::engine::LoadReport report;
    try {
      report = engine->Load(ks::Context(), std::move(bytes),
                            std::filesystem::path(path).filename().string(), sheet, options);
    } catch (...) {
      engine->Close();
      throw;
    }
    engine->Close();
    std::printf("%s\n", report.ToJson().dump(2).c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "loadfile: %s\n", e.what());
    return 1;
  }
}
