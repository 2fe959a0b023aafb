/*
 * Reads zips with libzip, from a file or from bytes in memory, and reports each failure as an
 * IoError. Both ways of opening end in a Zip that owns one Handle, which holds the libzip archive
 * and any bytes behind it. Entries turns the archive's table into ZipEntry records, and OpenEntry
 * takes such a record back: its index finds the data, and its size and CRC-32 become the limits
 * the stream is held to. The stream counts and sums the bytes as they pass, so a mismatch shows
 * only at the end of the content.
 */
#include "release/zip.h"

#include <absl/strings/str_format.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>

#include "base/errors.h"

namespace ks::release {
namespace {

constexpr uint32_t kDosFolder = 0x10;

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// An entry read no further than its stated size, checked against it and its CRC-32.
class EntryReader : public Reader {
 public:
  EntryReader(zip_file_t* file, ZipEntry entry) : file_(file), entry_(std::move(entry)) {}

  // The closing checks run on the call after the last byte, so a caller must read until 0 comes
  // back. With 10 bytes and a buffer of 4, the calls give 4, 4 and 2, and the fourth runs Finish.
  // `size` must be above 0 while bytes remain, since a read of nothing counts as an early end.
  size_t Read(char* buffer, size_t size) override {
    if (finished_) return 0;
    const uint64_t left = static_cast<uint64_t>(entry_.size) - done_;
    if (left == 0) {
      Finish();
      return 0;
    }
    const auto want = static_cast<zip_uint64_t>(std::min<uint64_t>(size, left));
    const zip_int64_t got = zip_fread(file_.get(), buffer, want);
    if (got < 0) Fail(zip_file_strerror(file_.get()));
    if (got == 0) {
      Fail(absl::StrFormat("it ends before its stated size of %d bytes", entry_.size));
    }
    crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
    done_ += static_cast<uint64_t>(got);
    return static_cast<size_t>(got);
  }

 private:
  [[noreturn]] void Fail(std::string_view why) {
    Errorf<IoError>("%s is damaged: %s", entry_.name, why);
  }

  // At the stated size: nothing may follow, and the content must match the stated CRC-32.
  void Finish() {
    // Read never asks for more than the stated size, so surplus data shows only by trying for one
    // more byte.
    char probe = 0;
    const zip_int64_t extra = zip_fread(file_.get(), &probe, 1);
    if (extra > 0) {
      Fail(absl::StrFormat("it holds more than its stated size of %d bytes", entry_.size));
    }
    if (extra < 0) Fail(zip_file_strerror(file_.get()));
    if (crc_ != entry_.crc) Fail("its CRC-32 does not match");
    // Set only once every check has passed; later calls to Read then return 0 without probing
    // again.
    finished_ = true;
  }

  std::unique_ptr<zip_file_t, ZipFileClose> file_;
  const ZipEntry entry_;
  uint64_t done_ = 0;
  // zlib returns its starting value, 0, for a null buffer. That is also the CRC-32 of no bytes, so
  // an empty entry stating 0 passes.
  uLong crc_ = crc32(0, nullptr, 0);
  bool finished_ = false;
};

// Folder and plain-file marks from the external attributes: a Unix mode in the upper half,
// or the DOS folder bit.
void ReadMode(zip_t* zip, ZipEntry& entry) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  // When the attributes cannot be read, the entry keeps its defaults and the folder mark taken
  // from its name. The code below only ever sets `folder` to true, so it never undoes that mark.
  if (zip_file_get_external_attributes(zip, entry.index, 0, &system, &attributes) != 0) return;
  if (system == ZIP_OPSYS_UNIX) {
    // The type bits sit above the permissions: attributes 0x41ED0000 give mode 040755, a folder,
    // while 0xA1FF0000 gives 0120777, a symbolic link, which is not plain. A type of 0 means the
    // mode states no type, and counts as plain.
    const mode_t type = (attributes >> 16) & S_IFMT;
    if (type == S_IFDIR) entry.folder = true;
    entry.plain = type == 0 || type == S_IFREG || type == S_IFDIR;
  } else if (system == ZIP_OPSYS_DOS && (attributes & kDosFolder) != 0) {
    entry.folder = true;
  }
}

}  // namespace

struct Zip::Handle {
  std::string bytes;  // the content of an in-memory zip; the source reads it in place
  zip_t* zip = nullptr;
  // This body runs before the members are destroyed, so libzip lets go of the archive while
  // `bytes` still exists. zip_discard closes without writing anything.
  ~Handle() {
    if (zip != nullptr) zip_discard(zip);
  }
};

Zip::Zip(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// Defined here because destroying the unique_ptr needs the complete Handle type, which the header
// only declares.
Zip::~Zip() = default;

std::unique_ptr<Zip> Zip::Open(const std::filesystem::path& path) {
  auto handle = std::make_unique<Handle>();
  int code = 0;
  handle->zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (handle->zip == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string first, as zip_error_fini frees the text the pointer refers to.
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    Errorf<IoError>("%s is not a zip file: %s", path.filename().string(), why);
  }
  return std::unique_ptr<Zip>(new Zip(std::move(handle)));
}

std::unique_ptr<Zip> Zip::FromBytes(std::string bytes) {
  auto handle = std::make_unique<Handle>();
  // The bytes move into the heap-held Handle before their address is taken. Moving a short string
  // changes where its characters lie, while moving the unique_ptr later does not.
  handle->bytes = std::move(bytes);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(handle->bytes.data(), handle->bytes.size(), 0, &error);
  if (source != nullptr) {
    handle->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    // libzip takes over the source only when the open succeeds; after a failure it must be freed
    // here.
    if (handle->zip == nullptr) zip_source_free(source);
  }
  if (handle->zip == nullptr) {
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    Errorf<IoError>("not a zip file: %s", why);
  }
  zip_error_fini(&error);
  return std::unique_ptr<Zip>(new Zip(std::move(handle)));
}

int64_t Zip::Count() const { return zip_get_num_entries(handle_->zip, 0); }

std::vector<ZipEntry> Zip::Entries() const {
  std::vector<ZipEntry> entries;
  const int64_t count = Count();
  // A negative count would turn into a huge size_t; it reserves nothing instead, and the loop does
  // not run.
  entries.reserve(static_cast<size_t>(std::max<int64_t>(count, 0)));
  for (int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(handle_->zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 ||
        (st.valid & ZIP_STAT_NAME) == 0) {
      Errorf<IoError>("the zip's table of entries is damaged: %s", zip_strerror(handle_->zip));
    }
    ZipEntry entry;
    entry.index = static_cast<uint64_t>(i);
    entry.name = st.name;
    // A stated size beyond the signed range is held at INT64_MAX, so `size` never turns negative.
    entry.size = static_cast<int64_t>(std::min<zip_uint64_t>(st.size, INT64_MAX));
    entry.crc = st.crc;
    entry.folder = entry.name.ends_with('/');
    ReadMode(handle_->zip, entry);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::unique_ptr<Reader> Zip::OpenEntry(const ZipEntry& entry) const {
  zip_file_t* file = zip_fopen_index(handle_->zip, entry.index, 0);
  if (file == nullptr) {
    Errorf<IoError>("%s cannot be opened: %s", entry.name, zip_strerror(handle_->zip));
  }
  return std::make_unique<EntryReader>(file, entry);
}

}  // namespace ks::release
