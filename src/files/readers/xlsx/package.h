// File: files/readers/xlsx/package.h
//
// A read-only zip package over bytes in memory (libzip). Entry names are the
// raw names of the zip directory; when two entries share a name, the first in
// directory order wins. Every read of unpacked bytes is charged to a budget
// the caller owns, so that a small archive cannot unfold without bound.
//
// The package borrows the bytes it was opened on: they must outlive it.
// Not thread-safe; one package belongs to one read.
#pragma once

#include <absl/container/flat_hash_map.h>
#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/xlsx/xml.h"

namespace ks::files::readers::xlsx {

class ZipPackage {
 public:
  // Throws ks::InvalidArgument("File is not a zip file") when the directory
  // does not read.
  explicit ZipPackage(std::string_view data);
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  bool Has(std::string_view name) const { return files_.contains(std::string(name)); }

  // Opens entry `name` (REQUIRES: Has(name)) as a stream of its unpacked
  // bytes charged to `budget` through the readers' LimitedReader: a read
  // asked for when the budget is below one byte fails with the ParseError
  // kTooLargeToRead. The stream closes the entry when destroyed.
  std::unique_ptr<ByteSource> Open(std::string_view name, int64_t& budget) const;

 private:
  zip_t* zip_ = nullptr;
  absl::flat_hash_map<std::string, zip_uint64_t> files_;
};

}  // namespace ks::files::readers::xlsx
