// File: support/temp_dir.h
//
// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes out of scope.
#pragma once

#include <filesystem>
#include <string_view>

namespace ks::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace ks::testing
