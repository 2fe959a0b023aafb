/*
 * Streams the regular files of a backup folder as a zip into the caller's writer, with no
 * temporary file. WriteZip sets up libarchive with WriteCallback as its outlet and passes the
 * files to AddFile one by one, so the writer receives blocks while later files are still unread.
 * An exception cannot cross libarchive's C code, so the writer's failure waits in the Sink until
 * Fail throws it again.
 */
#include "backup/zip.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <memory>
#include <system_error>

#include "backup/naming.h"
#include "backup/safe.h"
#include "base/strings.h"

namespace ks::backup {
namespace {

// Serves both as the size of libarchive's output blocks and as that of the read buffer, 65536
// bytes.
constexpr size_t kChunk = 1 << 16;

// Freeing a writer that is still open also closes it, which would write the central directory and
// make a cut-off zip look complete. archive_write_fail, called first, prevents that.
struct ArchiveFree {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryFree {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;
using EntryPtr = std::unique_ptr<archive_entry, EntryFree>;

// Carries the writer into libarchive's C callback and a failure back out of it.
struct Sink {
  // Borrowed from the caller of WriteZip, who keeps it alive for the call.
  const ZipWriter* writer;
  std::exception_ptr failure;
};

la_ssize_t WriteCallback(archive*, void* client, const void* buffer, size_t length) {
  auto* sink = static_cast<Sink*>(client);
  try {
    (*sink->writer)(std::string_view(static_cast<const char*>(buffer), length));
  } catch (...) {  // a C callback must not throw: the failure is rethrown after the call
    sink->failure = std::current_exception();
    // A negative result tells libarchive that the write failed; the full length below tells it
    // that the whole block was taken.
    return -1;
  }
  return static_cast<la_ssize_t>(length);
}

// Stops the archive without its central directory and throws the writer's failure, or
// libarchive's own.
[[noreturn]] void Fail(archive* a, const Sink& sink, std::string_view what) {
  // Copied before anything else, because the error text belongs to the archive, which is freed as
  // the exception travels up.
  const std::string message =
      StrCat(what, ": ",
             archive_error_string(a) != nullptr ? archive_error_string(a) : "zip writer failed");
  archive_write_fail(a);
  // The writer's own exception goes first: libarchive knows only that its callback failed.
  if (sink.failure) std::rethrow_exception(sink.failure);
  throw IoError(message);
}

ArchivePtr OpenArchive(Sink& sink) {
  ArchivePtr a(archive_write_new());
  if (!a) throw Internal("zip writer: out of memory");
  if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK ||
      archive_write_set_options(a.get(), "zip:compression=deflate") != ARCHIVE_OK ||
      archive_write_set_bytes_per_block(a.get(), static_cast<int>(kChunk)) != ARCHIVE_OK ||
      // The last block goes out as it is, not padded to a whole block.
      archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK ||
      archive_write_open2(a.get(), &sink, nullptr, WriteCallback, nullptr, nullptr) != ARCHIVE_OK) {
    Fail(a.get(), sink, "zip writer");
  }
  return a;
}

void AddFile(archive* a, Sink& sink, const Root& root, const std::string& entry_name,
             const std::string& file) {
  const UniqueFd fd = OpenPlain(root, file);
  struct stat st {};
  // Size and time come from the opened descriptor, so the header describes the very file whose
  // bytes follow.
  if (::fstat(fd.get(), &st) != 0) {
    throw std::system_error(errno, std::generic_category(), "look at " + file);
  }
  const EntryPtr entry(archive_entry_new());
  archive_entry_set_pathname(entry.get(), entry_name.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  // Set for the owner alone whatever the mode on disk, since the entry may be the vault key.
  archive_entry_set_perm(entry.get(), 0600);
  archive_entry_set_size(entry.get(), st.st_size);
  archive_entry_set_mtime(entry.get(), st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (archive_write_header(a, entry.get()) != ARCHIVE_OK) Fail(a, sink, entry_name);
  std::array<char, kChunk> buffer;
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, as the call after it may change errno.
      const int error = errno;
      archive_write_fail(a);
      throw std::system_error(error, std::generic_category(), "read " + file);
    }
    if (got == 0) break;
    // The header has already fixed the entry's size. When a file has grown since, libarchive takes
    // fewer bytes than offered and the zip ends as failed.
    if (archive_write_data(a, buffer.data(), static_cast<size_t>(got)) != got) {
      Fail(a, sink, entry_name);
    }
  }
  if (archive_write_finish_entry(a) != ARCHIVE_OK) Fail(a, sink, entry_name);
}

}  // namespace

ZipContents WriteZip(const ZipWriter& writer, const Info& backup) {
  const Root root = OpenBackup(backup.path);
  const std::vector<std::string> names = root.Names();
  // Declared before the archive and so destroyed after it: libarchive keeps the sink's address and
  // may still write while it is being freed.
  Sink sink{.writer = &writer};
  const ArchivePtr a = OpenArchive(sink);
  ZipContents contents;
  for (const std::string& name : names) {
    const std::optional<struct stat> st = root.Look(name);
    // Folders and links are left out, as is an entry that has gone since the names were read.
    if (!st || !S_ISREG(st->st_mode)) continue;
    try {
      // For a backup named "day" the database becomes "day/app.db", so the zip unpacks into a
      // folder of its own.
      AddFile(a.get(), sink, root, StrCat(backup.name, "/", name), name);
    } catch (...) {  // whatever ended the entry, the archive must not be finished
      archive_write_fail(a.get());
      throw;
    }
    // Noted only once the entry is finished, so the list never names a half-written file.
    contents.files.push_back(name);
    if (name == kVaultKey) contents.holds_vault_key = true;
  }
  // Closing sends the last block and the central directory, so the writer can still fail here,
  // after the last file.
  if (archive_write_close(a.get()) != ARCHIVE_OK) Fail(a.get(), sink, "zip writer");
  return contents;
}

bool HoldsVaultKey(const Info& backup) {
  const Root root = OpenBackup(backup.path);
  const std::optional<struct stat> st = root.Look(kVaultKey);
  // A link or folder in the key's place counts as no key, matching what WriteZip leaves out.
  return st && S_ISREG(st->st_mode);
}

}  // namespace ks::backup
