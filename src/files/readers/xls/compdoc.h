// File: files/readers/xls/compdoc.h
//
// The compound document container: a small file system of fixed-size sectors
// chained through allocation tables, with a directory of storages and
// streams. CompDoc opens one from a file's bytes, checking its structure as
// it goes, and finds a stream by path. Every sector used by the structures or
// by a located stream gets an owner mark, so a chain that runs into a sector
// already in use fails. All failures are ReaderErrors. The CompDoc borrows
// the file's bytes; it must not outlive them. Not thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/xls/bytes.h"

namespace ks::files::readers::xls {

// A located stream: either a view into the file (its sectors are
// consecutive) or an owned copy. `data()` starts at the stream's first byte.
struct LocatedStream {
  Bytes mem;            // the file's bytes, when the stream lies in place
  int64_t base = 0;     // the stream's first byte within data()
  int64_t size = 0;     // the size the directory declares
  bool copied = false;  // the stream was gathered into `owned`
  std::string owned;

  // The bytes in which the stream lies.
  Bytes data() const { return copied ? Bytes(owned) : mem; }
};

class CompDoc {
 public:
  // The eight-byte signature that opens every compound document.
  static constexpr std::string_view kSignature{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

  // Opens the document. REQUIRES: `mem` outlives the CompDoc.
  explicit CompDoc(Bytes mem);

  // Finds the stream at `path` (names separated by "/", compared without
  // regard to case). nullopt when no entry has that path.
  std::optional<LocatedStream> LocateNamedStream(std::string_view path);

 private:
  struct DirNode {
    int did = 0;
    std::string name;
    int etype = 0;
    int32_t left = -1;
    int32_t right = -1;
    int32_t child = -1;
    int32_t first_sid = -1;
    int32_t tot_size = 0;
    std::vector<int> children;
  };

  DirNode NewDirNode(int did, Bytes piece) const;
  void BuildFamilyTree(int parent, int32_t child, int depth);
  std::pair<std::string, int64_t> GetStreamN(Bytes mem, int64_t base,
                                             const std::vector<int32_t>& table, int64_t sec_size,
                                             int32_t start, std::optional<int64_t> size,
                                             std::string_view name, std::optional<int> mark);
  std::optional<int> DirSearch(const std::vector<std::string>& path, size_t index,
                               int storage) const;
  LocatedStream LocateStream(int32_t start, int64_t size, std::string_view name, int mark);
  uint8_t SeenGet(int64_t sid) const;
  void SeenSet(int64_t sid, int mark);

  Bytes mem_;
  int64_t sec_size_ = 512;
  int64_t short_sec_size_ = 64;
  int64_t min_size_std_stream_ = 0;
  int64_t mem_data_len_ = 0;
  int64_t mem_data_secs_ = 0;
  std::vector<uint8_t> seen_;
  std::vector<int32_t> sat_;
  std::vector<int32_t> ssat_;
  std::vector<DirNode> dirlist_;
  std::string sscs_;
  bool sscs_is_str_ = false;
  int64_t tree_visits_ = 0;
};

}  // namespace ks::files::readers::xls
