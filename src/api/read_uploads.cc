/*
 * Bounds multipart uploads and stages their files on disk. UploadBodyLimit works out from the
 * method and target how large a body may be, and ReadUploads then walks the parts of the body held
 * in memory, collecting form fields and writing each "file" part to its own new file in the
 * staging directory. Both take their sums from BodyBytes, so the limits stay in step. The
 * StagedUploads result owns the files: its destructor deletes them, which also clears up when
 * reading stops halfway with an exception.
 */
#include <fcntl.h>

#include <algorithm>
#include <limits>
#include <random>

#include "api/uploads.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "errcodes/error.h"

namespace ks::api {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
// Allowances on top of the file bytes, since a multipart body also carries fields, boundaries and
// part headers.
constexpr int64_t kDirectFormBytes = kMiB;
constexpr int64_t kImportFormBytes = 10 * kMiB;

bool IsUploadPath(std::string_view path, std::string_view prefix, std::string_view suffix) {
  if (!path.starts_with(prefix) || !path.ends_with(suffix)) return false;
  std::string_view middle = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
  return !middle.empty() && middle.find('/') == std::string_view::npos;
}

// The bytes of `files` files of at most `per_file` bytes each and `form` bytes of fields; the
// largest int64_t where that does not fit, so that a limit set very high means no limit
// rather than a negative product.
int64_t BodyBytes(int64_t files, int64_t per_file, int64_t form) {
  constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
  per_file = std::max<int64_t>(per_file, 0);
  // Dividing first keeps the check itself from overflowing; `files` must be above zero. One file
  // of 5 MiB with a 1 MiB form gives 6 MiB.
  return per_file > (kMost - form) / files ? kMost : files * per_file + form;
}

// A staged copy's name: "upload-" and random digits.
std::string StagedName() {
  // One generator per thread, so concurrent uploads need no lock.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  return StrCat("upload-", random() % 10000000000000000000ULL);
}

// Creates a new staged file, never over an existing one, owner-only.
UniqueFd CreateStaged(const std::filesystem::path& dir, std::filesystem::path& path) {
  for (int attempt = 0;; ++attempt) {
    path = dir / StagedName();
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.valid()) return fd;
    // A name already taken (EEXIST) is retried with a new one, up to nine attempts in all; any
    // other error ends the loop at once.
    if (errno != EEXIST || attempt >= 8) {
      throw std::system_error(errno, std::generic_category(),
                              StrCat("creating a staged upload in ", dir.string()));
    }
  }
}

}  // namespace

size_t UploadBodyLimit(std::string_view method, std::string_view target, int64_t max_upload,
                       size_t standard) {
  if (method != "POST") return standard;
  // Without a "?" find returns npos, and substr keeps the whole target.
  std::string_view path = target.substr(0, target.find('?'));
  if (path == "/api/files" || path == "/api/files/preview") {
    return static_cast<size_t>(BodyBytes(1, max_upload, kDirectFormBytes));
  }
  if (path == "/api/files/sessions" || IsUploadPath(path, "/api/files/sessions/", "/files") ||
      IsUploadPath(path, "/api/files/sources/", "/replace")) {
    return static_cast<size_t>(BodyBytes(kMaxUploadFiles, max_upload, kImportFormBytes));
  }
  return standard;
}

StagedUploads::~StagedUploads() {
  for (const std::filesystem::path& path : staged) {
    // The error_code overload keeps the destructor from throwing, and a file that is already gone
    // is no error.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
}

StagedUploads ReadUploads(const Call& call, int64_t max_file, const Staging& staging) {
  const Error too_large =
      ks::Fail("KS3-3010", StrCat("the limit is ", max_file / kMiB, " MB per file"));
  const std::string_view body = call.request().body();
  StagedUploads out;
  // Room is claimed for the whole body before any file is created, and is held in the result
  // alongside the files it covers.
  if (body.size() > 0) out.room = staging.room_for(static_cast<int64_t>(body.size()));
  const std::filesystem::path dir = staging.dir();
  const int64_t body_cap = BodyBytes(kMaxUploadFiles, max_file, kImportFormBytes);
  if (call.body_too_large || static_cast<int64_t>(body.size()) > body_cap) throw too_large;
  std::string boundary = MultipartBoundary(call.Header("Content-Type"));
  if (boundary.empty()) throw ks::Fail("KS3-5002", "send the files as multipart/form-data");

  ForEachPart(body, boundary, [&](const FormPart& part) {
    out.fields.Part(part);
    if (part.form_name != "file") {
      out.fields.Add(part);
      return;
    }
    if (out.uploads.size() >= kMaxUploadFiles) {
      throw ks::Fail("KS3-5002", StrCat("at most ", kMaxUploadFiles, " files at a time"));
    }
    if (part.file_name.empty()) throw ks::Fail("KS3-5002", "a file part has no file name");
    if (static_cast<int64_t>(part.content.size()) > max_file) throw too_large;
    std::filesystem::path path;
    UniqueFd fd = CreateStaged(dir, path);
    // Recorded before the content is written, so a part that fails midway is still deleted with
    // `out`.
    out.staged.push_back(path);
    out.uploads.push_back({.name = part.file_name, .path = path.string()});
    try {
      WriteAll(fd.get(), part.content);
    } catch (const IoError&) {
      // A disk without room for the part refuses it as too large.
      throw too_large;
    }
    // Some file systems report a failed write only on close, so the result is checked here and not
    // left to the descriptor's destructor.
    if (fd.Close() != 0) throw too_large;
  });
  // A form with fields but no "file" part is refused, so a returned result holds at least one
  // upload.
  if (out.uploads.empty()) throw ks::Fail("KS3-5002", "no file was sent (form field \"file\")");
  return out;
}

}  // namespace ks::api
