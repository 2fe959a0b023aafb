// libFuzzer target: reads arbitrary input as a workbook (zip bytes, or the
// parts form of parts.h packed into a stored zip), lists its sheets and reads
// each of them. The reader's own failures (ParseError, FormatError and its
// plain runtime errors) are expected outcomes; crashes, sanitizer reports,
// leaks, logic errors and runaway memory or time are not.
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "files/readers/xlsx/xlsx.h"
#include "parts.h"

namespace {

// Packs the entries into zip bytes, stored; empty when libzip refuses them.
std::string StoredZip(const ks::tools::xlsx::PartList& parts) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_error_fini(&err);
  if (src == nullptr) return {};
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, nullptr);
  if (za == nullptr) {
    zip_source_free(src);
    return {};
  }
  zip_source_keep(src);
  for (const auto& [name, data] : parts) {
    zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
    if (s == nullptr) continue;
    const zip_int64_t idx = zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_RAW);
    if (idx < 0) {
      zip_source_free(s);
      continue;
    }
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_STORE, 0);
  }
  std::string out;
  if (zip_close(za) != 0) {
    zip_discard(za);
  } else if (zip_source_open(src) == 0) {
    zip_source_seek(src, 0, SEEK_END);
    out.resize(static_cast<size_t>(zip_source_tell(src)));
    zip_source_seek(src, 0, SEEK_SET);
    zip_source_read(src, out.data(), out.size());
    zip_source_close(src);
  }
  zip_source_free(src);
  return out;
}

void ReadAll(std::string_view bytes) {
  namespace x = ks::files::readers::xlsx;
  try {
    for (const x::SheetListing& s : x::ListSheetsXlsx(bytes)) {
      try {
        (void)x::ReadXlsx(bytes, s.name);
      } catch (const std::runtime_error&) {
      }
    }
  } catch (const std::runtime_error&) {
  }
  try {
    (void)x::ReadXlsx(bytes, "");
  } catch (const std::runtime_error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  if (in.substr(0, 2) == "PK") {
    ReadAll(in);
  } else {
    const std::string zip = StoredZip(ks::tools::xlsx::SplitParts(in));
    if (!zip.empty()) ReadAll(zip);
  }
  return 0;
}
