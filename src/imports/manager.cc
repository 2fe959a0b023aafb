/*
 * Runs an import session from its start through added files and views to its cancellation, and
 * makes the Manager that an application object holds. A session is a database row plus a folder
 * named by the same id; requests for an existing one go through Load, which checks owner and
 * expiry and decodes the state. AddFiles and Cancel take the session's mutex through Lock before
 * they load. Changes stay in an in-memory State until Save writes them, and Drop is the shared way
 * out for expired, failed and cancelled sessions.
 */
#include "imports/manager.h"

#include <filesystem>
#include <system_error>

#include "access/visibility.h"
#include "app/app.h"
#include "base/files.h"
#include "errcodes/error.h"
#include "imports/cache.h"
#include "imports/internal.h"
#include "store/sources.h"
#include "store/store.h"

namespace ks::imports {
namespace fs = std::filesystem;

namespace {

ManagerOptions OptionsOf(app::App& app) {
  return ManagerOptions{
      .store = &app.store(), .app = &app, .data_dir = app.settings().data_dir, .log = app.log()};
}

}  // namespace

// Initializers run in the order the members are declared: cache_ is given clock_, so clock_ must
// stay declared above it. As clock_ is a reference, a clock passed in the options has to outlive
// the Manager.
Manager::Manager(ManagerOptions options)
    : store_(*options.store),
      app_(options.app),
      dir_(fs::path(options.data_dir) / "imports"),
      log_(options.log.With({slog::String("component", "imports")})),
      clock_(options.clock != nullptr ? *options.clock : SystemClock()),
      free_space_(options.free_space ? options.free_space : FreeSpaceFn(FreeSpaceOf)),
      cache_(std::make_unique<AnalysisCache>(kMaxAnalyses, clock_)),
      disk_(std::make_shared<DiskBudget>()) {}

// Defined here because the header only forward-declares AnalysisCache, and destroying the
// unique_ptr needs the complete type.
Manager::~Manager() = default;

absl::Time Manager::Now() const { return clock_.Now(); }

Manager::SessionLock Manager::Lock(const std::string& session_id) {
  // No session has another form of id; refusing it here keeps the map of mutexes to real ids.
  if (!IsSessionId(session_id)) throw Fail("KS3-3012", std::string(kUploadAgain));
  SessionMutex* held;
  {
    // Counting this request in before it waits keeps the entry from being erased meanwhile, and
    // std::map nodes do not move, so `held` stays valid once mu_ is released. Waiting under mu_
    // would let one busy session block requests for others.
    std::lock_guard lock(mu_);
    held = &locks_.try_emplace(session_id).first->second;
    ++held->users;
  }
  held->mu.lock();
  return SessionLock(*this, session_id, *held);
}

Manager::SessionLock::SessionLock(Manager& manager, std::string session_id, SessionMutex& held)
    : manager_(manager), session_id_(std::move(session_id)), held_(held) {}

Manager::SessionLock::~SessionLock() {
  // Unlocked before it is counted off: the last user may then remove it.
  held_.mu.unlock();
  std::lock_guard lock(manager_.mu_);
  // With one holder and one waiter the count is 2: the first release leaves 1 and keeps the entry,
  // the second reaches 0 and erases it, after which held_ must not be touched.
  if (--held_.users == 0) manager_.locks_.erase(session_id_);
}

size_t Manager::SessionMutexes() {
  std::lock_guard lock(mu_);
  return locks_.size();
}

Manager::Loaded Manager::Load(const Context& /*ctx*/, const store::User& user,
                              const std::string& session_id) {
  Loaded loaded;
  try {
    loaded.row = store::GetImportSession(store_, session_id);
  } catch (const NotFound&) {
    throw Fail("KS3-3012", std::string(kUploadAgain));
  }
  // Another person's session gets the same answer as a missing one, so the reply does not reveal
  // that the id exists.
  if (loaded.row.user_id != user.id) throw Fail("KS3-3012", std::string(kUploadAgain));
  if (Now() > loaded.row.expires_at) {
    Drop(session_id);
    throw Fail("KS3-3012",
               "This import was left unused for a day and has expired. Upload the file again.");
  }
  loaded.state = StateFromJson(loaded.row.state);
  return loaded;
}

void Manager::RequireOpen(const store::ImportSession& row) {
  if (row.status != "open") {
    throw Fail("KS3-3012", "This import has already been " + row.status + ".");
  }
}

void Manager::Save(store::ImportSession& row, const State& state) {
  row.state = ToJson(state).dump();
  // The expiry slides: a session saved at 20:00 lasts until 20:00 the next day, however old it is.
  // One that is no longer open keeps its expiry. `row` is updated in place, so a View built
  // afterwards shows the new time.
  if (row.status == "open") row.expires_at = Now() + kSessionTtl;
  store::SaveImportSession(store_, row);
}

Session Manager::View(const store::ImportSession& row, const State& state) {
  Session out{.id = row.id,
              .status = row.status,
              .created_at = row.created_at,
              .updated_at = row.updated_at,
              .expires_at = row.expires_at,
              .state = state};
  if (state.replace_source_id != 0) {
    try {
      out.replace_source_name = store::FindSource(store_, state.replace_source_id, false).name;
    } catch (const std::exception&) {
      // The view is still worth showing without the name.
    }
  }
  return out;
}

void Manager::Drop(const std::string& session_id) noexcept {
  try {
    store_.Write([&](store::Conn& conn) {
      conn.Run("DELETE FROM import_sessions WHERE id = ?", session_id);
    });
  } catch (const std::exception& e) {
    // Dropping must not throw (sweeps and failed starts call it); the row stays until the
    // next sweep, and the failure is logged rather than hidden.
    log_.Warn("could not remove an import session",
              {slog::String("session", session_id.substr(0, 8)), slog::Err("err", e)});
  }
  std::error_code ignored;
  // The id becomes a path that is deleted recursively; an empty one would name the whole imports
  // folder, hence the check.
  if (IsSessionId(session_id)) fs::remove_all(dir_ / session_id, ignored);
  try {
    cache_->Forget(session_id + "/");
  } catch (const std::exception&) {
    // Best effort: an analysis left behind goes at the next idle sweep.
  }
}

fs::path Manager::FilePath(const std::string& session_id, const FileEntry& file) const {
  // Naming by file id keeps two uploads with the same name apart; the uploaded name only
  // influences the extension.
  return dir_ / session_id / (std::to_string(file.id) + StoredExtension(file.name));
}

Session Manager::Create(const Context& ctx, const store::User& user, std::vector<Upload> uploads,
                        int64_t replace_source_id) {
  Sweep(ctx);
  if (uploads.empty()) throw Fail("KS3-5002", "no file was sent (form field \"file\")");
  OpenSessionsFull(user.id);

  std::optional<store::Source> replaced;
  if (replace_source_id != 0) {
    try {
      replaced = store::FindSource(store_, replace_source_id, false);
    } catch (const NotFound&) {
      throw Fail("KS3-3001");
    }
    const bool visible =
        access::Visible(&user, replaced->visibility.min_role, replaced->visibility.groups);
    // A source the person may not see fails with the same code as one that does not exist. A
    // disabled source can be replaced by an admin only.
    if (!visible || (!replaced->enabled && user.role != "admin")) throw Fail("KS3-3001");
    if (replaced->plugin != "files") {
      throw Fail("KS3-3005", "only a source loaded from a file can have its file replaced");
    }
    if (uploads.size() > 1) throw Fail("KS3-5002", "send one file to replace a source's file");
  }

  store::ImportSession row{
      .id = store::NewImportId(), .user_id = user.id, .expires_at = Now() + kSessionTtl};
  State state{.replace_source_id = replace_source_id};
  // The folder comes before the row, so a failed insert can leave only a stray folder, which Sweep
  // clears.
  MakeOwnerOnlyDirs(dir_ / row.id);
  store::CreateImportSession(store_, row);
  try {
    AddUploads(ctx, user, row.id, state, uploads, replaced ? &*replaced : nullptr);
  } catch (...) {  // cleanup, then the failure travels on
    Drop(row.id);
    throw;
  }
  Save(row, state);
  log_.Info("file import started",
            {slog::String("session", row.id.substr(0, 8)),
             slog::Int("files", static_cast<int64_t>(uploads.size())),
             slog::String("user", user.username), slog::Int("replace", replace_source_id)});
  return View(row, state);
}

Session Manager::AddFiles(const Context& ctx, const store::User& user,
                          const std::string& session_id, std::vector<Upload> uploads) {
  auto lock = Lock(session_id);
  Loaded loaded = Load(ctx, user, session_id);
  RequireOpen(loaded.row);
  if (loaded.state.replace_source_id != 0) {
    throw Fail("KS3-5002",
               "this import replaces one source's file; start a new one to add other files");
  }
  // If this throws, Save is not reached and the stored state stays as it was.
  AddUploads(ctx, user, session_id, loaded.state, uploads, nullptr);
  Save(loaded.row, loaded.state);
  return View(loaded.row, loaded.state);
}

Session Manager::Get(const Context& ctx, const store::User& user, const std::string& session_id) {
  Loaded loaded = Load(ctx, user, session_id);
  return View(loaded.row, loaded.state);
}

std::vector<Session> Manager::List(const Context& ctx, const store::User& user) {
  Sweep(ctx);
  std::vector<Session> out;
  for (const store::ImportSession& row : store::ImportSessions(store_, user.id)) {
    State state;
    try {
      state = StateFromJson(row.state);
    } catch (const std::exception&) {
      continue;  // an undecodable state is left out of the list; Get reports it
    }
    out.push_back(View(row, state));
  }
  return out;
}

void Manager::Cancel(const Context& ctx, const store::User& user, const std::string& session_id) {
  auto lock = Lock(session_id);
  Load(ctx, user, session_id);
  Drop(session_id);
}

Manager& ManagerOf(app::App& app) {
  // Makes the lookup and the creation one step, so two first requests cannot each build a Manager.
  // The mutex is deliberately never destroyed, which keeps it usable during static destruction.
  static std::mutex* made = new std::mutex();
  std::lock_guard lock(*made);
  if (auto manager = app.Service<Manager>()) return *manager;
  auto manager = std::make_shared<Manager>(OptionsOf(app));
  app.SetService(manager);
  return *manager;
}

}  // namespace ks::imports
