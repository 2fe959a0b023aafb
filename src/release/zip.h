// File: release/zip.h
//
// A server package as a zip: its table of entries with the sizes, checksums and modes it
// states, and each entry as a checked stream. The stream holds the entry to what the table
// states, since the library trusts the header: it yields at most the stated size, and fails
// when the data runs past it, ends before it, or does not match the stated CRC-32.
//
// Thread safety: a Zip and its streams are used by one thread at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "release/reader.h"

namespace ks::release {

struct ZipEntry {
  uint64_t index = 0;
  std::string name;     // the raw name as stored
  int64_t size = 0;     // the stated uncompressed size
  uint32_t crc = 0;     // the stated CRC-32
  bool folder = false;  // a name ending in "/", or a folder's mode
  bool plain = true;    // a plain file or a folder by its mode; false for links and devices
};

class Zip {
 public:
  // Throws IoError "<base name> is not a zip file: ..." when the file cannot be read as one.
  static std::unique_ptr<Zip> Open(const std::filesystem::path& path);
  // A zip held in memory (tests and the fuzzer).
  static std::unique_ptr<Zip> FromBytes(std::string bytes);

  ~Zip();
  Zip(const Zip&) = delete;
  Zip& operator=(const Zip&) = delete;

  // The number of entries the table states.
  int64_t Count() const;
  // The table of entries, in the zip's order. Throws IoError when the table is damaged.
  std::vector<ZipEntry> Entries() const;
  // The entry's content as a checked stream. Throws IoError when it cannot be opened.
  // REQUIRES: the Zip outlives the stream.
  std::unique_ptr<Reader> OpenEntry(const ZipEntry& entry) const;

 private:
  struct Handle;
  explicit Zip(std::unique_ptr<Handle> handle);
  std::unique_ptr<Handle> handle_;
};

}  // namespace ks::release
