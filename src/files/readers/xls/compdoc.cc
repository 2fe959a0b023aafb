/*
 * Opens a sectored container held in memory and finds streams in it. The constructor gathers the
 * list of allocation sectors, loads the allocation table from them, reads the directory through
 * that table, and then loads the short-sector store and its table. Each stage follows chains
 * through what an earlier one loaded, so the order is fixed. LocateNamedStream resolves a path in
 * the directory tree and takes the short-sector or the normal route by size. Walks over file
 * sectors share seen_, whose marks are never cleared, so locating the same normal stream twice on
 * one CompDoc raises the corruption error.
 */
#include "files/readers/xls/compdoc.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <utility>

#include "files/core/text_forms.h"
#include "files/readers/xls/codepage.h"

namespace ks::files::readers::xls {
namespace {

// Sector numbers count from the end of the header: with 512-byte sectors, sector 3 starts at 512 +
// 3 * 512 = 2048.
constexpr int64_t kHeaderSize = 512;
constexpr int64_t kDirEntrySize = 128;
constexpr int kMaxTreeDepth = 990;
// Owner marks for seen_. Zero means free, so the marks start at 1; the number appears in
// corruption messages and tells which structure claimed the sector first.
constexpr int kMarkMsatExt = 1;
constexpr int kMarkSat = 2;
constexpr int kMarkDirectory = 3;
constexpr int kMarkSscs = 4;
constexpr int kMarkSsat = 5;
// A normal stream is marked with this base plus its directory index, so entry 12 leaves mark 18.
constexpr int kMarkStreamBase = 6;
constexpr int kTypeStorage = 1;
constexpr int kTypeStream = 2;
constexpr int kTypeRoot = 5;

// The slice must hold exactly 4 * count bytes, so a table sector cut off by the end of the file is
// refused, not read as a shorter table.
std::vector<int32_t> UnpackInts(Bytes b, int64_t count) {
  NeedExactly(b, static_cast<size_t>(4 * count));
  std::vector<int32_t> out(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) out[i] = LoadI32(b.data() + 4 * i);
  return out;
}

// Negative positions count back from the end, so -1 is the last entry. Both callers pass sector
// numbers of zero or more, which leaves the upper bound as the check that matters to them.
int32_t ListAt(const std::vector<int32_t>& list, int64_t pos) {
  const int64_t n = static_cast<int64_t>(list.size());
  if (pos < 0) pos += n;
  if (pos < 0 || pos >= n) {
    RaiseText(ErrorKind::kIndexOutOfRange, "list index out of range");
  }
  return list[static_cast<size_t>(pos)];
}

// Folds case over Unicode characters, not bytes, so names with accented or non-Latin letters
// compare properly. DirSearch passes both sides through it.
std::string Lower(std::string_view utf8) {
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())))
      .toLower()
      .toUTF8String(out);
  return out;
}

}  // namespace

// Sector numbers come straight from the file. Walks that don't compare them with mem_data_secs_
// first rely on this bounds check.
uint8_t CompDoc::SeenGet(int64_t sid) const {
  if (sid < 0 || sid >= static_cast<int64_t>(seen_.size())) {
    RaiseText(ErrorKind::kIndexOutOfRange, "array index out of range");
  }
  return seen_[static_cast<size_t>(sid)];
}

// Marks are stored in one byte. Directory entry 249 gives mark 255, the largest that fits; a
// higher index raises the overflow error.
void CompDoc::SeenSet(int64_t sid, int mark) {
  if (sid < 0 || sid >= static_cast<int64_t>(seen_.size())) {
    RaiseText(ErrorKind::kIndexOutOfRange, "array assignment index out of range");
  }
  if (mark > 255) {
    RaiseText(ErrorKind::kNumericOverflow, "unsigned byte integer is greater than maximum");
  }
  seen_[static_cast<size_t>(sid)] = static_cast<uint8_t>(mark);
}

CompDoc::CompDoc(Bytes mem) : mem_(mem) {
  if (mem.substr(0, 8) != kSignature) {
    RaiseText(ErrorKind::kContainer, "Not an OLE2 compound document");
  }
  Bytes bom = ClampedSlice(mem, 28, 30);
  if (bom != std::string_view("\xFE\xFF", 2)) {
    Raise(ErrorKind::kContainer, "Expected \"little-endian\" marker, found %s",
          files::core::ReprBytes(bom));
  }
  NeedExactly(ClampedSlice(mem, 24, 28), 4);
  Bytes sizes = ClampedSlice(mem, 30, 34);
  NeedExactly(sizes, 4);
  int ssz = LoadU16(sizes.data());
  int sssz = LoadU16(sizes.data() + 2);
  // The header stores sizes as powers of two: 9 means 512 bytes and 6 means 64. The sector
  // exponent is settled first because the short one is compared with it: 30 and 12 become 9 and
  // then 6. Neither shift can exceed 20.
  if (ssz > 20) ssz = 9;
  if (sssz > ssz) sssz = 6;
  sec_size_ = int64_t{1} << ssz;
  short_sec_size_ = int64_t{1} << sssz;

  Bytes fields = ClampedSlice(mem, 44, 76);
  NeedExactly(fields, 32);
  // Offsets here are relative to header byte 44, so this field sits at byte 48.
  const int32_t dir_first_sec = LoadI32(fields.data() + 4);
  min_size_std_stream_ = LoadI32(fields.data() + 12);
  const int32_t ssat_first_sec = LoadI32(fields.data() + 16);
  const int32_t ssat_tot_secs = LoadI32(fields.data() + 20);
  const int32_t msatx_first_sec = LoadI32(fields.data() + 24);
  const int32_t msatx_tot_secs = LoadI32(fields.data() + 28);

  mem_data_len_ = static_cast<int64_t>(mem.size()) - kHeaderSize;
  // Rounds up so that a partial last sector still has a number: 1300 data bytes in 512-byte
  // sectors count as 3. A file no longer than the header has none.
  mem_data_secs_ = mem_data_len_ <= 0 ? 0 : (mem_data_len_ + sec_size_ - 1) / sec_size_;
  seen_.assign(static_cast<size_t>(std::max<int64_t>(0, mem_data_secs_)), 0);

  // The first 109 entries fill the rest of the header, as 76 + 4 * 109 = 512.
  std::vector<int32_t> msat = UnpackInts(ClampedSlice(mem, 76, 512), 109);
  const int64_t per_sector = sec_size_ / 4;
  auto sector = [&](int64_t sid) {
    const int64_t offset = kHeaderSize + sid * sec_size_;
    return ClampedSlice(mem, offset, offset + sec_size_);
  };

  // With a declared count of zero, a first sector of 0, -1 or -2 means there is no extension.
  // Otherwise the chain's own end value stops the walk, not the count.
  if (msatx_tot_secs != 0 ||
      (msatx_first_sec != -2 && msatx_first_sec != -1 && msatx_first_sec != 0)) {
    int64_t sid = msatx_first_sec;
    while (sid != -2 && sid != -1 && sid != -4) {
      if (sid >= mem_data_secs_) {
        Raise(ErrorKind::kContainer, "MSAT extension: accessing sector %d but only %d in file", sid,
              mem_data_secs_);
      }
      if (sid < 0) {
        Raise(ErrorKind::kContainer, "MSAT extension: invalid sector id: %d", sid);
      }
      // The mark also stops a looping chain, since coming back to a sector finds it already
      // claimed.
      if (const int m = SeenGet(sid); m != 0) {
        Raise(ErrorKind::kContainer, "MSAT corruption: seen[%d] == %d", sid, m);
      }
      SeenSet(sid, kMarkMsatExt);
      std::vector<int32_t> more = UnpackInts(sector(sid), per_sector);
      msat.insert(msat.end(), more.begin(), more.end());
      // The last number in an extension sector is the link to the next one, not a table entry, so
      // it is taken off again. A 512-byte sector thus adds 127 entries.
      sid = msat.back();
      msat.pop_back();
    }
  }

  for (int32_t msid : msat) {
    if (msid == -1 || msid == -2) continue;
    if (msid >= mem_data_secs_) continue;  // truncated file or damaged MSAT
    if (msid < -2) Raise(ErrorKind::kContainer, "MSAT: invalid sector id: %d", msid);
    if (const int m = SeenGet(msid); m != 0) {
      Raise(ErrorKind::kContainer, "MSAT extension corruption: seen[%d] == %d", msid, m);
    }
    SeenSet(msid, kMarkSat);
    std::vector<int32_t> more = UnpackInts(sector(msid), per_sector);
    // Sectors are joined in list order, so that sat_[sid] gives the sector that follows sid.
    sat_.insert(sat_.end(), more.begin(), more.end());
  }

  // The directory has no declared size here, so its whole chain is read.
  std::string dir_bytes = GetStreamN(mem, kHeaderSize, sat_, sec_size_, dir_first_sec, std::nullopt,
                                     "directory", kMarkDirectory)
                              .first;
  const int64_t dir_len = static_cast<int64_t>(dir_bytes.size());
  for (int64_t pos = 0; pos < dir_len; pos += kDirEntrySize) {
    // The position in dirlist_ is the number that the left, right and child links refer to, so no
    // entry may be skipped, even an unused one.
    dirlist_.push_back(NewDirNode(static_cast<int>(dirlist_.size()),
                                  ClampedSlice(dir_bytes, pos, pos + kDirEntrySize)));
  }
  if (dirlist_.empty()) {
    RaiseText(ErrorKind::kIndexOutOfRange, "list index out of range");
  }
  BuildFamilyTree(0, dirlist_[0].child, 0);
  const DirNode& root = dirlist_[0];
  if (root.etype != kTypeRoot) RaiseConsistency();

  // The root entry's own stream is the store from which short sectors are cut.
  if (root.first_sid >= 0 && root.tot_size != 0) {
    sscs_ = GetStreamN(mem, kHeaderSize, sat_, sec_size_, root.first_sid, root.tot_size, "SSCS",
                       kMarkSscs)
                .first;
  } else {
    // No store was loaded. LocateNamedStream checks this flag and raises the wrong-type error if a
    // short stream then walks at least one sector.
    sscs_is_str_ = true;
  }

  // When this is skipped ssat_ stays empty, and a short stream with a first sector fails in
  // GetStreamN.
  if (root.tot_size >= 1) {
    int64_t sid = ssat_first_sec;
    int64_t left = ssat_tot_secs;
    while (sid >= 0 && left > 0) {
      if (const int m = SeenGet(sid); m != 0) {
        Raise(ErrorKind::kContainer, "SSAT corruption: seen[%d] == %d", sid, m);
      }
      SeenSet(sid, kMarkSsat);
      std::vector<int32_t> more = UnpackInts(sector(sid), per_sector);
      ssat_.insert(ssat_.end(), more.begin(), more.end());
      sid = ListAt(sat_, sid);
      --left;
    }
    // The declared count and the chain must run out together; a chain that is longer or shorter is
    // refused.
    if (left != 0 || sid != -2) RaiseConsistency();
  }
}

CompDoc::DirNode CompDoc::NewDirNode(int did, Bytes piece) const {
  // The loads below read through raw pointers. These checks come first and prove that the entry
  // reaches byte 124, past the last field read.
  NeedExactly(ClampedSlice(piece, 64, 80), 16);
  NeedExactly(ClampedSlice(piece, 116, 124), 8);
  NeedExactly(ClampedSlice(piece, 100, 116), 16);
  DirNode node;
  node.did = did;
  const int name_size = LoadU16(piece.data() + 64);
  node.etype = static_cast<uint8_t>(piece[66]);
  node.left = LoadI32(piece.data() + 68);
  node.right = LoadI32(piece.data() + 72);
  node.child = LoadI32(piece.data() + 76);
  node.first_sid = LoadI32(piece.data() + 116);
  node.tot_size = LoadI32(piece.data() + 120);
  // The size is in bytes and includes a two-byte terminator: 10 means 8 bytes of text, or four
  // UTF-16 units. Zero leaves the name empty.
  if (name_size != 0) {
    node.name = DecodeUtf16Le(ClampedSlice(piece, 0, name_size - 2));
  }
  return node;
}

// Walks siblings in order, left subtree, entry, right subtree, and adds them all to the same
// parent. Entry 3 with left 1 and right 5 gives children 1, 3, 5. Only a storage starts a new
// level under itself; a negative link ends a branch.
void CompDoc::BuildFamilyTree(int parent, int32_t child, int depth) {
  if (child < 0) return;
  // Sibling steps deepen the recursion as much as nested storages do, so a long one-sided sibling
  // chain also reaches this limit.
  if (depth > kMaxTreeDepth) {
    RaiseText(ErrorKind::kDepthLimit, "maximum recursion depth exceeded");
  }
  if (child >= static_cast<int32_t>(dirlist_.size())) {
    RaiseText(ErrorKind::kIndexOutOfRange, "list index out of range");
  }
  // A sound directory is a tree and visits each entry once; sibling links
  // that share subtrees would otherwise multiply the walk without bound.
  if (++tree_visits_ > static_cast<int64_t>(dirlist_.size()) * (kMaxTreeDepth + 2)) {
    RaiseText(ErrorKind::kDepthLimit, "maximum recursion depth exceeded");
  }
  BuildFamilyTree(parent, dirlist_[child].left, depth + 1);
  dirlist_[parent].children.push_back(child);
  BuildFamilyTree(parent, dirlist_[child].right, depth + 1);
  if (dirlist_[child].etype == kTypeStorage) {
    BuildFamilyTree(child, dirlist_[child].child, depth + 1);
  }
}

// Follows a chain through `table` and returns the gathered bytes with the number of sectors
// visited. `size` limits what is copied, not how far the walk goes, and the result may be shorter
// than `size` if the chain or the data ends early. Short-sector walks pass no mark because seen_
// covers file sectors only.
std::pair<std::string, int64_t> CompDoc::GetStreamN(
    Bytes mem, int64_t base, const std::vector<int32_t>& table, int64_t sec_size, int32_t start,
    std::optional<int64_t> size, std::string_view name, std::optional<int> mark) {
  std::string out;
  int64_t sid = start;
  int64_t visited = 0;
  const int64_t table_len = static_cast<int64_t>(table.size());
  while (sid >= 0) {
    if (mark) {
      if (const int m = SeenGet(sid); m != 0) {
        Raise(ErrorKind::kContainer, "%s corruption: seen[%d] == %d", name, sid, m);
      }
      SeenSet(sid, *mark);
    }
    const int64_t offset = base + sid * sec_size;
    int64_t want = sec_size;
    // A 100-byte stream in 64-byte sectors takes 64 bytes, then 36; further sectors add nothing.
    if (size) want = std::min(sec_size, *size - static_cast<int64_t>(out.size()));
    if (want > 0) {
      Bytes piece = ClampedSlice(mem, offset, offset + want);
      out.append(piece.data(), piece.size());
    }
    if (sid >= table_len) {
      Raise(ErrorKind::kContainer, "OLE2 stream %s: sector allocation table invalid entry (%d)",
            files::core::ReprText(name), sid);
    }
    ++visited;
    // A chain without repeats cannot visit more sectors than the table has entries, so this
    // catches loops in unmarked walks.
    if (visited > table_len) {
      Raise(ErrorKind::kContainer, "OLE2 stream %s: sector chain loops",
            files::core::ReprText(name));
    }
    sid = table[static_cast<size_t>(sid)];
  }
  // Only -2 is a proper end; any other negative link is refused. A start of -2 gives an empty
  // result.
  if (sid != -2) RaiseConsistency();
  return {std::move(out), visited};
}

// The first child with a matching name decides the outcome. If it is a storage that lacks the rest
// of the path, the result is nullopt and later siblings are not tried.
std::optional<int> CompDoc::DirSearch(const std::vector<std::string>& path, size_t index,
                                      int storage) const {
  const std::string want = Lower(path[index]);
  for (int did : dirlist_[static_cast<size_t>(storage)].children) {
    const DirNode& node = dirlist_[static_cast<size_t>(did)];
    if (Lower(node.name) != want) continue;
    if (node.etype == kTypeStream) return did;
    if (node.etype == kTypeStorage) {
      if (index + 1 < path.size()) return DirSearch(path, index + 1, did);
      RaiseText(ErrorKind::kContainer, "Requested component is a 'storage'");
    }
    RaiseText(ErrorKind::kContainer, "Requested stream is not a 'user stream'");
  }
  return std::nullopt;
}

std::optional<LocatedStream> CompDoc::LocateNamedStream(std::string_view path) {
  std::vector<std::string> names;
  size_t start = 0;
  while (true) {
    const size_t slash = path.find('/', start);
    // For the last name `slash` is npos, and substr cuts the oversized count at the end of the
    // path.
    names.emplace_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  const std::optional<int> did = DirSearch(names, 0, 0);
  if (!did) return std::nullopt;
  const DirNode& node = dirlist_[static_cast<size_t>(*did)];
  const int64_t size = node.tot_size;
  if (size > mem_data_len_) {
    Raise(ErrorKind::kContainer, "%s stream length (%d bytes) > file data size (%d bytes)",
          files::core::ReprText(path), size, mem_data_len_);
  }
  // Streams below the cutoff live in the short-sector store. They are copied and leave no marks,
  // so they can be located again.
  if (size < min_size_std_stream_) {
    auto [bytes, visited] = GetStreamN(sscs_, 0, ssat_, short_sec_size_, node.first_sid, size,
                                       std::string(path) + " (from SSCS)", std::nullopt);
    if (sscs_is_str_ && visited >= 1) {
      RaiseText(ErrorKind::kWrongType, "sequence item 0: expected a bytes-like object, str found");
    }
    LocatedStream result;
    result.copied = true;
    result.owned = std::move(bytes);
    result.size = size;
    return result;
  }
  return LocateStream(node.first_sid, size, path, kMarkStreamBase + *did);
}

// Joins neighbouring sectors into runs. With 512-byte sectors, the chain 5, 6, 7, 10 gives a run
// of three at offset 3072 and one of one at 5632. A single run is returned as a view, several as a
// copy.
LocatedStream CompDoc::LocateStream(int32_t start, int64_t size, std::string_view name, int mark) {
  if (start < 0) {
    Raise(ErrorKind::kContainer, "_locate_stream: start_sid (%d) is -ve", start);
  }
  // Floor division, so a damaged negative size gives a negative expectation.
  const int64_t numerator = size + sec_size_ - 1;
  // A 1000-byte stream in 512-byte sectors expects 1511 / 512 = 2 sectors.
  int64_t expected = numerator / sec_size_;
  if (numerator % sec_size_ != 0 && numerator < 0) --expected;
  struct Run {
    int64_t start;
    int64_t sectors;
  };
  std::vector<Run> runs;
  int64_t sid = start;
  int64_t prev = -2;
  int64_t count = 0;
  while (sid >= 0) {
    if (const int m = SeenGet(sid); m != 0) {
      Raise(ErrorKind::kContainer, "%s corruption: seen[%d] == %d", name, sid, m);
    }
    SeenSet(sid, mark);
    ++count;
    if (count > expected) {
      Raise(ErrorKind::kContainer, "%s: size exceeds expected %d bytes; corrupt?", name,
            expected * sec_size_);
    }
    if (!runs.empty() && sid == prev + 1) {
      ++runs.back().sectors;
    } else {
      runs.push_back({kHeaderSize + sid * sec_size_, 1});
    }
    prev = sid;
    sid = ListAt(sat_, sid);
  }
  // The loop has already refused a chain that is too long; this refuses one that is too short or
  // ends in something other than -2.
  if (sid != -2 || count != expected) RaiseConsistency();
  LocatedStream result;
  result.size = size;
  if (runs.size() == 1) {
    result.mem = mem_;
    // data() is then the whole file, so a reader must start at base.
    result.base = runs[0].start;
    return result;
  }
  result.copied = true;
  for (const Run& run : runs) {
    // Runs are copied as whole sectors, so `owned` can extend past the declared size, which
    // remains in result.size.
    Bytes piece = ClampedSlice(mem_, run.start, run.start + run.sectors * sec_size_);
    result.owned.append(piece.data(), piece.size());
  }
  return result;
}

}  // namespace ks::files::readers::xls
