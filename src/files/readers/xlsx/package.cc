/*
 * Indexes a zip archive held in memory by entry name and hands out its entries as byte streams.
 * The constructor builds the index once; Open looks a name up there and wraps the libzip handle in
 * a reader that closes it, behind a limiter working on the caller's budget.
 */
#include "files/readers/xlsx/package.h"

#include <algorithm>
#include <stdexcept>

#include "base/errors.h"
#include "files/readers/read.h"

namespace ks::files::readers::xlsx {
namespace {

// The unpacked bytes of one entry; closes it when destroyed.
class EntrySource : public ByteSource {
 public:
  explicit EntrySource(zip_file_t* file) : file_(file) {}
  ~EntrySource() override { zip_fclose(file_); }
  EntrySource(const EntrySource&) = delete;
  EntrySource& operator=(const EntrySource&) = delete;

  size_t Read(char* buf, size_t n) override {
    zip_int64_t got = zip_fread(file_, buf, n);
    if (got < 0) throw ks::InvalidArgument(zip_file_strerror(file_));
    return static_cast<size_t>(got);
  }

 private:
  zip_file_t* file_;
};

// An entry stream together with the budget limiter in front of it.
class LimitedEntry : public ByteSource {
 public:
  LimitedEntry(zip_file_t* file, int64_t& budget)
      : entry_(file),
        limited_([this](char* buf, size_t n) { return entry_.Read(buf, n); }, budget) {}
  size_t Read(char* buf, size_t n) override { return limited_.Read(buf, n); }

 private:
  // Declared before limited_, whose callback reads through it, so it is built first and destroyed
  // last.
  EntrySource entry_;
  LimitedReader limited_;
};

}  // namespace

ZipPackage::ZipPackage(std::string_view data) {
  zip_error_t err;
  zip_error_init(&err);
  // The 0 tells libzip not to free the buffer, which it reads in place without copying.
  zip_source_t* src = zip_source_buffer_create(data.data(), data.size(), 0, &err);
  if (src != nullptr) {
    zip_ = zip_open_from_source(src, ZIP_RDONLY, &err);
    // A successful open takes over the source; after a failed one it is still ours to free.
    if (zip_ == nullptr) zip_source_free(src);
  }
  zip_error_fini(&err);
  if (zip_ == nullptr) throw ks::InvalidArgument("File is not a zip file");
  const zip_int64_t n = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(zip_, i, ZIP_FL_ENC_RAW);
    // try_emplace leaves a name already present alone, which keeps the first of two equal names.
    if (name != nullptr) files_.try_emplace(name, static_cast<zip_uint64_t>(i));
  }
}

ZipPackage::~ZipPackage() {
  if (zip_ != nullptr) zip_discard(zip_);
}

std::unique_ptr<ByteSource> ZipPackage::Open(std::string_view name, int64_t& budget) const {
  auto it = files_.find(std::string(name));
  if (it == files_.end()) {
    // A missing name is a caller's mistake, not a fault of the file, hence the different exception
    // type.
    throw std::logic_error("ZipPackage::Open of a missing entry");
  }
  zip_file_t* file = zip_fopen_index(zip_, it->second, 0);
  if (file == nullptr) throw ks::InvalidArgument(zip_strerror(zip_));
  return std::make_unique<LimitedEntry>(file, budget);
}

}  // namespace ks::files::readers::xlsx
