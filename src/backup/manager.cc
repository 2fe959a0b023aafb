/*
 * Takes, lists and deletes the backups of one data folder. Take holds running_ for a whole backup
 * and lets Write do the work: copy the databases and the key into a partial folder, add the
 * manifest last, rename the folder to its final name and only then prune. The second mutex, mu_,
 * guards just the schedule, the busy flag and the last error; it is taken for short reads and
 * writes of those fields, also while running_ is held, and not during disk work. Status, Due and
 * Prune each start from a fresh listing of the folder, so no list of backups is kept in memory.
 */
#include "backup/manager.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "backup/manifest.h"
#include "backup/naming.h"
#include "backup/root.h"
#include "backup/safe.h"
#include "brand/brand.h"
#include "files/duck/duck.h"
#include "store/sqlite.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;

constexpr size_t kStatusBackups = 10;
// MakePartial names folders with this and DeleteLeftovers finds them by it; after a change,
// leftovers with the old prefix would stay.
constexpr std::string_view kPartialPrefix = ".partial-";

// Removes the partial folder unless the backup got as far as renaming it.
class PartialFolder {
 public:
  explicit PartialFolder(fs::path path) : path_(std::move(path)) {}
  ~PartialFolder() {
    // An empty path means Keep was called and the folder now lives under its final name.
    if (path_.empty()) return;
    std::error_code ignored;  // best effort: the next backup deletes any leftover
    fs::remove_all(path_, ignored);
  }
  // A copy's destructor would delete the folder while the other object still uses it.
  PartialFolder(const PartialFolder&) = delete;
  PartialFolder& operator=(const PartialFolder&) = delete;

  const fs::path& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  fs::path path_;
};

// Makes `dir` owner-only when missing and refuses anything but a real folder there.
void PrepareDir(const fs::path& dir) {
  std::error_code error;
  const bool made = fs::create_directories(dir, error);
  if (error) throw std::system_error(error, "create " + dir.string());
  // create_directories is content with a link to an existing folder, so the entry itself is
  // checked here.
  if (!IsRealFolder(dir)) {
    const fs::path clean = CleanPath(dir);
    throw NotPlainError(clean.parent_path().string(), clean.filename().string());
  }
  // create_directories honours the umask; a folder made here is made the owner's only (best
  // effort: the files inside are owner-only in any case).
  if (made) fs::permissions(dir, fs::perms::owner_all, error);
}

// Removes every entry with the partial prefix, in use or not, so it must run before MakePartial
// and with running_ held. An error while reading the folder just ends the sweep.
void DeleteLeftovers(const fs::path& dir) {
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with(kPartialPrefix)) {
      std::error_code ignored;  // a leftover that will not go is tried again next time
      fs::remove_all(it->path(), ignored);
    }
  }
}

fs::path MakePartial(const fs::path& dir) {
  std::string pattern = (dir / (std::string(kPartialPrefix) + "XXXXXX")).string();
  // mkdtemp replaces the X's in place, which is why the pattern is a mutable string. The folder is
  // made inside `dir` so that the final rename stays within one folder.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "create a folder in " + dir.string());
  }
  return pattern;
}

// Counts users and sources in the copied application database.
Counts AppCounts(const fs::path& app_db) {
  Counts counts;
  try {
    store::Conn conn = store::Conn::Open(store::FileUri(app_db.string()) + "?mode=ro",
                                         store::Conn::Mode::kReadOnly);
    counts.users = conn.QueryInt("SELECT COUNT(*) FROM users").value_or(0);
    counts.sources = conn.QueryInt("SELECT COUNT(*) FROM sources").value_or(0);
  } catch (const std::exception&) {
    Wrap("read the app store's copy");
  }
  return counts;
}

// Counts datasets and their rows in the copied loaded-files database, through a private
// read-only database so the program's own handle is not involved.
void FilesCounts(const fs::path& files_db, Counts& counts) {
  try {
    const files::duck::Database db(files_db.string(), {{"access_mode", "READ_ONLY"}});
    const files::duck::Connection conn(db);
    counts.datasets = std::stoll(
        files::duck::QueryText(conn.get(), "SELECT COUNT(*)::VARCHAR FROM _meta_datasets"));
    // SUM over no rows is NULL, which stoll could not parse; COALESCE makes it 0. Datasets of 10,
    // 20 and 30 rows give the text "60".
    counts.dataset_rows = std::stoll(files::duck::QueryText(
        conn.get(), "SELECT COALESCE(SUM(row_count), 0)::BIGINT::VARCHAR FROM _meta_datasets"));
  } catch (const std::exception&) {
    Wrap("count the copy's datasets");
  }
}

void CopyVaultKey(const fs::path& key_path, const Root& partial) {
  std::error_code error;
  // A dangling link counts as existing here, so it goes on to CopyPlain instead of passing for a
  // missing key.
  if (!fs::exists(fs::symlink_status(key_path, error))) return;
  try {
    const Root key_folder = Root::Open(key_path.parent_path());
    CopyPlain(key_folder, key_path.filename().string(), partial, kVaultKey);
  } catch (const std::exception&) {
    Wrap("copy the vault key");
  }
}

// Creates `name` beneath `root` exclusively (mode 0600) and writes `text` into it.
void WriteNew(const Root& root, std::string_view name, std::string_view text) {
  UniqueFd fd = root.OpenAt(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  while (!text.empty()) {
    const ssize_t n = ::write(fd.get(), text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw std::system_error(errno, std::generic_category(), "write " + std::string(name));
    // write may take only part of the text: if 200 of 300 bytes are accepted, the loop goes round
    // again with the last 100.
    text.remove_prefix(static_cast<size_t>(n));
  }
  // Flushed here, before Write renames the folder, so the manifest's bytes are not still waiting
  // in memory when the backup gets its final name.
  if (::fsync(fd.get()) != 0) {
    throw std::system_error(errno, std::generic_category(), "flush " + std::string(name));
  }
}

}  // namespace

void CopyCheckpointed(const fs::path& db_path, const fs::path& target) {
  std::error_code error;
  const fs::path wal = db_path.string() + ".wal";
  // A missing or empty log passes. The log's name is the whole database name plus ".wal", not a
  // swapped extension.
  if (fs::exists(wal, error) && fs::file_size(wal, error) > 0 && !error) {
    throw FailedPrecondition(
        "the copy was left with a write-ahead log; it would not restore completely");
  }
  const Root from = Root::Open(db_path.parent_path());
  const Root to = Root::Open(target.parent_path());
  CopyPlain(from, db_path.filename().string(), to, target.filename().string());
}

nlohmann::ordered_json ToJson(const Status& status) {
  nlohmann::ordered_json out = {{"every_hours", status.every_hours},
                                {"keep", status.keep},
                                {"dir", status.dir},
                                {"running", status.running}};
  out["last"] = status.last ? ToJson(*status.last) : nlohmann::ordered_json(nullptr);
  if (status.next_at) out["next_at"] = TimeText(*status.next_at);
  if (!status.last_error.empty()) out["last_error"] = status.last_error;
  if (status.last_error_at) out["last_error_at"] = TimeText(*status.last_error_at);
  // Starting from an array makes an empty list come out as [] rather than null.
  out["backups"] = nlohmann::ordered_json::array();
  for (const Info& info : status.backups) out["backups"].push_back(ToJson(info));
  out["restore_copies"] = nlohmann::ordered_json::array();
  for (const Aside& aside : status.restore_copies) out["restore_copies"].push_back(ToJson(aside));
  return out;
}

// The initialisers read options_, since the parameter has been moved from. every_ and keep_ are
// only seeded from it; SetSchedule changes them later while options_ stays constant.
Manager::Manager(ManagerOptions options)
    : options_(std::move(options)),
      log_(options_.log),
      every_(options_.every),
      keep_(std::max(options_.keep, 1)) {}

Info Manager::Take(const Context& ctx, std::string_view reason, std::string_view name,
                   std::string_view protect) {
  std::lock_guard running(running_);
  // Set only once running_ is held, so a caller still waiting its turn does not set the flag.
  SetBusy(true);
  try {
    Info made = Write(ctx, reason, name, protect);
    {
      std::lock_guard lock(mu_);
      // Only a successful backup clears the last error; until then Status keeps showing it.
      last_error_.clear();
      last_error_at_.reset();
      busy_ = false;
    }
    return made;
  } catch (const std::exception& e) {  // kept as the last error, then passed on unchanged
    {
      std::lock_guard lock(mu_);
      last_error_ = e.what();
      last_error_at_ = options_.clock->Now();
      busy_ = false;
    }
    log_.Error("backup failed", {slog::String("reason", std::string(reason)), slog::Err("err", e),
                                 slog::String("action", "backup_failed")});
    throw;
  }
}

Info Manager::BackUpBeforeRestore(const Context& ctx, std::string_view restoring) {
  return Take(ctx, "restore", kBeforeRestore, restoring);
}

// The caller holds running_; the leftover sweep and the choice of a free folder name rely on it.
Info Manager::Write(const Context& ctx, std::string_view reason, std::string_view name,
                    std::string_view protect) {
  if (!options_.copy_app_db) throw FailedPrecondition("no app store to back up");
  const fs::path& dir = options_.dir;
  PrepareDir(dir);
  DeleteLeftovers(dir);

  absl::Time taken = options_.clock->Now();
  std::string folder = Name(Stamp(taken, options_.zone), name);
  std::error_code error;
  if (fs::exists(fs::symlink_status(dir / folder, error))) {
    // One backup per second and name: wait for the next second's stamp.
    const absl::Time next = absl::FromUnixSeconds(absl::ToUnixSeconds(taken) + 1);
    if (options_.wait) {
      options_.wait(ctx, next - taken);
    } else {
      absl::SleepFor(next - taken);
    }
    taken = options_.clock->Now();
    folder = Name(Stamp(taken, options_.zone), name);
  }

  // Declared before any copying, so an exception from a step below removes the half-written
  // folder.
  PartialFolder partial(MakePartial(dir));
  Manifest manifest{.created_at = taken,
                    .reason = std::string(reason),
                    .version = options_.version,
                    .restore = RestoreText(brand::Current())};
  {
    const Root root = Root::Open(partial.path());
    try {
      options_.copy_app_db(partial.path() / kAppDb);
    } catch (const std::exception&) {
      Wrap("copy the app store");
    }
    manifest.files.emplace_back(kAppDb);
    manifest.counts = AppCounts(partial.path() / kAppDb);
    if (!options_.vault_key.empty()) {
      CopyVaultKey(options_.vault_key, root);
      // CopyVaultKey skips a missing key, so the key is listed only when it is really in the
      // folder.
      if (root.Look(kVaultKey)) manifest.files.emplace_back(kVaultKey);
    }
    if (options_.files_db != nullptr) {
      try {
        options_.files_db->CopyTo(partial.path() / kFilesDb);
        FilesCounts(partial.path() / kFilesDb, manifest.counts);
      } catch (const std::exception&) {
        Wrap("copy the loaded files");
      }
      manifest.files.emplace_back(kFilesDb);
    }
    // Written last because the file list and the counts are complete only now.
    WriteNew(root, kManifest, EncodeManifest(manifest));
  }
  Root::Open(dir).Rename(partial.path().filename().string(), Root::Open(dir), folder);
  // From here the backup stays, even if a later step throws.
  partial.Keep();

  // Pruning comes after the rename, so a backup that fails while copying costs no older one.
  std::vector<std::string> removed = Prune(protect);
  if (!options_.data_dir.empty()) {
    std::vector<std::string> asides = PruneAsides(options_.data_dir, taken, options_.zone);
    if (!asides.empty()) {
      log_.Info("old restore copies deleted",
                {slog::Any("names", asides), slog::String("action", "backup")});
      // `removed` now holds backups and restore copies alike; the log's count and the audit detail
      // cover both.
      removed.insert(removed.end(), asides.begin(), asides.end());
    }
  }
  // Read back from disk, so the caller gets the same record that List would give.
  Info made = ReadInfo(dir, folder, options_.zone);
  log_.Info("backup written", {slog::String("path", made.path), slog::Int("bytes", made.bytes),
                               slog::String("reason", std::string(reason)),
                               slog::Int("removed", static_cast<int64_t>(removed.size())),
                               slog::String("action", "backup")});
  if (options_.audit) {
    options_.audit(ctx, "backup.create", folder,
                   {{"reason", reason},
                    {"bytes", made.bytes},
                    {"removed", removed},
                    {"users", manifest.counts.users},
                    {"sources", manifest.counts.sources},
                    {"datasets", manifest.counts.datasets}});
  }
  return made;
}

// Works on places in the newest-first list: with 3 to keep and 5 present, places 3 and 4 go.
// Damaged backups take up places too. The count is read here, so a SetSchedule call made during
// the copying already applies.
std::vector<std::string> Manager::Prune(std::string_view protect) {
  const std::vector<Info> all = List();
  std::vector<std::string> removed;
  for (size_t at = static_cast<size_t>(KeepCount()); at < all.size(); ++at) {
    // With 7 to keep and 7 present, the new backup pushes the oldest to place 7; if that is the
    // one being restored, it survives here and 8 remain.
    if (!protect.empty() && all[at].name == protect) continue;
    std::error_code error;  // a folder that will not go is tried again after the next backup
    fs::remove_all(all[at].path, error);
    // remove_all reports no error for a folder that is already gone, so such a name also counts as
    // removed.
    if (!error) removed.push_back(all[at].name);
  }
  return removed;
}

Manager::Removed Manager::RemoveOld(int n) {
  std::lock_guard running(running_);
  const std::vector<Info> all = List();
  Removed removed;
  // The lower bound of 1 spares the newest backup even for n = 0; with 4 backups, places 1 to 3
  // are then deleted.
  for (size_t at = static_cast<size_t>(std::max(n, 1)); at < all.size(); ++at) {
    std::error_code error;  // skipped and not counted when it cannot be deleted
    fs::remove_all(all[at].path, error);
    if (error) continue;
    removed.names.push_back(all[at].name);
    // The size comes from the listing made before the deletion.
    removed.bytes += all[at].bytes;
  }
  return removed;
}

std::vector<Info> Manager::List() const { return backup::List(options_.dir, options_.zone); }

Found Manager::Find(std::string_view name) const {
  return backup::Find(options_.dir, name, options_.zone);
}

backup::Status Manager::Status() const {
  backup::Status status;
  std::vector<Info> all = List();
  // Every and KeepCount lock mu_ themselves, and it is not recursive, so both are called outside
  // the locked block below.
  const absl::Duration every = Every();
  status.keep = KeepCount();
  // Part hours are cut off: 90 minutes shows as 1.
  status.every_hours = absl::ToInt64Hours(every);
  status.dir = options_.dir.string();
  if (!options_.data_dir.empty()) status.restore_copies = Asides(options_.data_dir, options_.zone);
  if (!all.empty()) status.last = all.front();
  if (every > absl::ZeroDuration()) {
    const absl::Time now = options_.clock->Now();
    // Now is the answer when there is no backup, its time is unknown or the interval has passed.
    // With a 24-hour interval, a newest backup 20 hours old gives a time 4 hours ahead, one 30
    // hours old gives now.
    status.next_at = now;
    if (!all.empty() && all.front().created_at != ZeroTime() &&
        all.front().created_at + every > now) {
      status.next_at = all.front().created_at + every;
    }
  }
  {
    std::lock_guard lock(mu_);
    status.running = busy_;
    status.last_error = last_error_;
    status.last_error_at = last_error_at_;
  }
  if (all.size() > kStatusBackups) all.resize(kStatusBackups);
  status.backups = std::move(all);
  return status;
}

bool Manager::Due() const {
  const absl::Duration every = Every();
  if (every <= absl::ZeroDuration()) return false;
  for (const Info& info : List()) {
    // A damaged or undated backup does not put the next one off; the newest remaining one decides.
    // At a 24-hour interval an age of 23 hours is not due, 24 hours is.
    if (info.damaged || info.created_at == ZeroTime()) continue;
    return options_.clock->Now() - info.created_at >= every;
  }
  // No usable backup at all means one is due at once.
  return true;
}

void Manager::SetSchedule(absl::Duration every, int keep) {
  std::lock_guard lock(mu_);
  every_ = every;
  // Kept at 1 or more, as in the constructor; Prune starts deleting at this place, so 0 would take
  // the newest backup as well.
  keep_ = std::max(keep, 1);
}

void Manager::Run(const Context& ctx) {
  // Wrapping WaitOrStop in a Waiter gives both branches of the conditional the same type.
  RunSchedule(*this, ctx, options_.wait ? options_.wait : Waiter(WaitOrStop));
}

void Manager::SetBusy(bool busy) {
  std::lock_guard lock(mu_);
  busy_ = busy;
}

int Manager::KeepCount() const {
  std::lock_guard lock(mu_);
  return keep_;
}

absl::Duration Manager::Every() const {
  std::lock_guard lock(mu_);
  return every_;
}

}  // namespace ks::backup
