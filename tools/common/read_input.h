// File: common/read_input.h
//
// How the file commands read the file they are given: as the files engine
// reads an upload (every registered format), with Parquet's working copies in
// a private folder under the system's temporary folder named for the command.
// Throws what the readers throw (ParseError for a file that cannot be read).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include "base/files.h"
#include "files/core/parsed.h"
#include "files/formats/formats.h"
#include "files/readers/parquet/parquet.h"
#include "files/readers/parse.h"

namespace ks::tools {

inline files::core::Parsed ReadInputFile(const std::string& path, const std::string& sheet,
                                         std::string_view command) {
  files::readers::parquet::UseTempDir(
      (std::filesystem::temp_directory_path() / std::string(command)).string());
  files::formats::RegisterFileFormats();
  std::string data = ReadFile(path);
  const std::string name = std::filesystem::path(path).filename().string();
  return files::readers::Parse(std::move(data), name, sheet, nullptr);
}

}  // namespace ks::tools
