#include "backup/restore.h"

#include <absl/cleanup/cleanup.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <system_error>
#include <vector>

#include "backup/lock.h"
#include "backup/naming.h"
#include "backup/safe.h"
#include "backup/verify.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "files/duck/duck.h"

namespace ks::backup {
namespace fs = std::filesystem;

namespace {

constexpr int kStageTries = 100;
constexpr mode_t kFolderMode = 0700;

// The data folder's entries a restore moves aside, in order.
constexpr std::array<std::string_view, 6> kCurrentFiles = {
    "app.db",    "app.db-wal",         "app.db-shm",
    "vault.key", "files/files.duckdb", "files/files.duckdb.wal"};

// The backup's files a restore stages, and where each staged file goes ("" : staged only).
struct BackupFile {
  std::string_view name;
  std::string_view target;
};
constexpr std::array<BackupFile, 4> kBackupFiles = {{{kAppDb, "app.db"},
                                                     {kVaultKey, "vault.key"},
                                                     {kFilesDb, "files/files.duckdb"},
                                                     {kManifest, ""}}};

std::string FolderOf(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  return slash == std::string_view::npos ? "" : std::string(relative.substr(0, slash));
}

// Throws `message`, with `cause` nested inside it.
[[noreturn]] void Report(const std::string& message, std::exception_ptr cause) {
  try {
    std::rethrow_exception(cause);
  } catch (...) {  // nests the cause so its kind stays reachable
    std::throw_with_nested(PutBackError(message));
  }
}

std::string TextOf(std::exception_ptr cause) {
  try {
    std::rethrow_exception(cause);
  } catch (const std::exception& e) {  // only reads its text
    return e.what();
  } catch (...) {  // not a std::exception: no text to read
    return "unknown error";
  }
}

// Steps 8 to 15 of a restore, once the backup and the data folder have been checked.
class Swap {
 public:
  Swap(const Root& backup, const fs::path& backup_path, const fs::path& data_dir,
       const RestoreEnv& env)
      : backup_(backup),
        backup_path_(backup_path),
        data_(Root::Open(data_dir)),
        stamp_(Stamp(env.clock->Now(), env.zone)),
        env_(env),
        aside_(StrCat("backups/", kAsidePrefix, stamp_)) {}

  std::string Run() {
    data_.MakeFolder("backups", kFolderMode);
    const std::string stage = NewStage(data_, stamp_);
    const absl::Cleanup remove_stage = [&] {
      try {
        data_.RemoveTree(stage);
      } catch (const std::exception&) {  // best effort: the restore's outcome is what counts
      }
    };
    const Root stage_root = data_.OpenFolder(stage);
    StageAndVerify(stage_root);
    try {
      MoveAside();
      MoveIn(stage_root);
    } catch (...) {  // whatever failed after the first move, the former files go back first
      PutBackAndReport(std::current_exception());
    }
    SyncFolders();
    return moved_aside_.empty() ? "" : AsidePath();
  }

 private:
  std::string AsidePath() const { return (data_.path() / aside_).string(); }

  void StageAndVerify(const Root& stage_root) {
    for (const BackupFile& file : kBackupFiles) {
      if (!backup_.Look(file.name)) continue;
      try {
        CopyPlain(backup_, file.name, stage_root, file.name);
      } catch (...) {  // names the file and the backup
        Wrap(absl::StrFormat("%s in %s", file.name, backup_path_.string()));
      }
    }
    VerifyAs(stage_root.path(), backup_path_.string());
  }

  void MoveAside() {
    for (std::string_view file : kCurrentFiles) {
      if (!data_.Look(file)) continue;
      failing_ = absl::StrFormat("move %s aside", file);
      MakeFolders(FolderOf(file));
      try {
        env_.rename(data_, file, data_, aside_ + "/" + std::string(file));
      } catch (...) {  // says which file stayed in place
        Wrap(failing_);
      }
      moved_aside_.emplace_back(file);
    }
  }

  void MoveIn(const Root& stage_root) {
    for (const BackupFile& file : kBackupFiles) {
      if (file.target.empty() || !stage_root.Look(file.name)) continue;
      failing_ = absl::StrFormat("copy %s back", file.name);
      if (const std::string folder = FolderOf(file.target); !folder.empty()) {
        if (data_.MakeFolder(folder, kFolderMode)) made_in_data_.push_back(folder);
      }
      attempted_in_.emplace_back(file.target);
      try {
        env_.rename(stage_root, file.name, data_, file.target);
      } catch (const std::system_error&) {  // another device or a refused rename: copy instead
        try {
          CopyPlain(stage_root, file.name, data_, file.target);
        } catch (...) {  // says which file did not come in
          Wrap(failing_);
        }
      }
    }
  }

  // Makes `folder` beneath the data folder and the folders above it inside the restore copy.
  void MakeFolders(const std::string& folder) {
    std::string path;
    for (std::string_view part : {std::string_view(aside_), std::string_view(folder)}) {
      if (part.empty()) continue;
      path = path.empty() ? std::string(part) : path + "/" + std::string(part);
      if (data_.MakeFolder(path, kFolderMode)) made_in_aside_.push_back(path);
    }
  }

  // The renames survive a power cut only once the folders that hold them are flushed. Best
  // effort, as SyncDir: the files themselves are complete either way.
  void SyncFolders() const {
    for (const std::string& folder :
         {std::string(), std::string("files"), aside_ + "/files", aside_}) {
      const std::optional<struct stat> st = data_.Look(folder);
      if (!st || !S_ISDIR(st->st_mode)) continue;
      const UniqueFd fd = data_.OpenAt(folder, O_RDONLY | O_DIRECTORY);
      ::fsync(fd.get());
    }
  }

  // Takes the new files out and puts the former ones back, then reports `failure`; when the
  // put-back fails too, the report names the restore copy that holds the former files.
  [[noreturn]] void PutBackAndReport(std::exception_ptr failure) {
    if (moved_aside_.empty() && attempted_in_.empty()) std::rethrow_exception(failure);
    try {
      PutBack();
    } catch (const std::exception&) {  // the folder stays half restored: say where things are
      Report(absl::StrFormat("%s (what was there is in %s)", TextOf(failure), AsidePath()),
             failure);
    }
    std::rethrow_exception(failure);
  }

  void PutBack() {
    for (auto it = attempted_in_.rbegin(); it != attempted_in_.rend(); ++it) {
      if (data_.Look(*it)) data_.Remove(*it);
    }
    for (auto it = moved_aside_.rbegin(); it != moved_aside_.rend(); ++it) {
      env_.rename(data_, aside_ + "/" + *it, data_, *it);
    }
    for (auto it = made_in_data_.rbegin(); it != made_in_data_.rend(); ++it) {
      data_.Remove(*it, /*folder=*/true);
    }
    for (auto it = made_in_aside_.rbegin(); it != made_in_aside_.rend(); ++it) {
      data_.Remove(*it, /*folder=*/true);
    }
  }

  const Root& backup_;
  const fs::path backup_path_;
  const Root data_;
  const std::string stamp_;
  const RestoreEnv& env_;
  const std::string aside_;  // the restore copy, relative to the data folder
  std::string failing_;      // the step under way, for the report
  std::vector<std::string> moved_aside_;
  std::vector<std::string> attempted_in_;
  std::vector<std::string> made_in_data_;
  std::vector<std::string> made_in_aside_;
};

}  // namespace

InUseError::InUseError()
    : FailedPrecondition(StrCat(brand::Current().product,
                                " is running on this data folder: stop it first (desktop: Quit "
                                "from the menu-bar or tray icon; server: stop the service)")) {}

bool IsLock(const std::exception& error) {
  const std::string text = absl::AsciiStrToLower(error.what());
  return text.find("lock") != std::string::npos || text.find("being used") != std::string::npos ||
         text.find("conflicting") != std::string::npos;
}

namespace {

// Whether files.duckdb refuses a read-write open with a lock error: a program that predates the
// folder's lock, or one started without it, still holds its database.
bool FilesDatabaseHeld(const fs::path& data_dir) {
  const fs::path files_db = data_dir / "files" / "files.duckdb";
  struct stat st {};
  // A link in its place is refused by CheckDataFolder; it is never opened for writing here.
  if (::lstat(files_db.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  try {
    const files::duck::Database db(files_db.string());
    const files::duck::Connection conn(db);
  } catch (const KindError& e) {  // DuckDB's refusal: a lock says another program holds it
    return IsLock(e);
  }
  return false;
}

}  // namespace

bool InUse(const fs::path& data_dir) {
  // A running program holds the lock for its whole run; a damaged files.duckdb cannot say so.
  const std::optional<DataFolderLock> lock = LockDataFolder(data_dir);
  return !lock || FilesDatabaseHeld(data_dir);
}

std::string NewStage(const Root& data_root, std::string_view stamp) {
  for (int n = 0; n < kStageTries; ++n) {
    std::string stage = StrCat("backups/", kStagePrefix, stamp, "-", n);
    if (data_root.MakeFolder(stage, kFolderMode)) return stage;
  }
  throw Unavailable("no staging folder for the restore");
}

std::string Restore(const fs::path& data_dir, const fs::path& backup, const RestoreEnv& env) {
  const fs::path clean = CleanPath(backup);
  std::error_code ec;
  if (!fs::is_directory(data_dir, ec)) {
    throw NotFound(absl::StrFormat("no data folder %s", data_dir.string()));
  }
  const Root backup_root = OpenBackup(clean);
  const std::string product = brand::Current().product;
  if (!backup_root.Look(kAppDb)) {
    throw InvalidArgument(
        absl::StrFormat("%s is not a %s backup: it has no %s", clean.string(), product, kAppDb));
  }
  if (!backup_root.Look(kManifest)) {
    throw InvalidArgument(absl::StrFormat("%s is not a complete %s backup: it has no %s",
                                          clean.string(), product, kManifest));
  }
  // Held until the swap is done, so no program starts on the folder while its files move.
  const std::optional<DataFolderLock> lock = LockDataFolder(data_dir);
  if (!lock || FilesDatabaseHeld(data_dir)) throw InUseError();
  CheckDataFolder(data_dir);
  return Swap(backup_root, clean, data_dir, env).Run();
}

}  // namespace ks::backup
