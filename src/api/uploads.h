// File: api/uploads.h
//
// Reception of the import wizard's uploads: a multipart body of up to ten files, each written
// to the wizard's staging folder under the form limits of api/form_fields.h, and the body
// limits the transport applies to every upload route. The body is parsed where the transport
// holds it and each file goes from there straight to its staged copy: an upload is in memory
// once.
//
// A StagedUploads owns its staged copies: destroying it removes every copy still in the
// staging folder (the wizard moves the ones it takes into its own folder), so a failed or
// refused request leaves nothing behind. One per request; not shared between threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "api/call.h"
#include "api/form_fields.h"
#include "imports/manager.h"
#include "imports/session.h"

namespace ks::api {

inline constexpr int kMaxUploadFiles = 10;

// The largest body the transport reads for `method` and `target` given the upload limit:
// a direct file route takes one file and 1 MiB of form, an import upload route ten files and
// 10 MiB; every other route `standard`.
size_t UploadBodyLimit(std::string_view method, std::string_view target, int64_t max_upload,
                       size_t standard);

class StagedUploads {
 public:
  StagedUploads() = default;
  StagedUploads(StagedUploads&&) = default;
  StagedUploads& operator=(StagedUploads&&) = delete;
  ~StagedUploads();

  std::vector<imports::Upload> uploads;  // in body order
  FormFields fields;
  imports::DiskReservation room;  // the disk space set aside while the files are handed on
  std::vector<std::filesystem::path> staged;  // every copy made, removed on destruction
};

// What ReadUploads needs of the wizard: its staging folder and its free-space check.
struct Staging {
  std::function<std::filesystem::path()> dir;
  std::function<imports::DiskReservation(int64_t bytes)> room_for;
};

// Reads the request's files into `staging` with `max_file` as the limit of one file. Throws
// the coded refusal ("KS3-5002", "KS3-3010") after removing whatever it staged.
StagedUploads ReadUploads(const Call& call, int64_t max_file, const Staging& staging);

}  // namespace ks::api
