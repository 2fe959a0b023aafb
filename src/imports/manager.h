// File: imports/manager.h
//
// The import wizard's `Manager`: one per application object. It owns the import sessions (a
// row of import_sessions each, plus an owner-only folder under <data>/imports named by the
// session id), stages uploads, bounds what one person runs at a time ("upload" and "check"
// slots), checks the disk for room, keeps the last few item analyses with their load plans, and
// answers every wizard request with a `Session`, an `ItemView`, a screen or a coded ks::Error.
//
// Every operation that changes a session runs: take the session's mutex, load, refuse unless
// "open", change the state in memory, save, build the view, release; a refusal stores nothing.
// Lock order, never the other way: the person's "upload" slot, the session's mutex, an analysis
// cache entry, the person's "check" slot. The Manager's own mutex is held only while a map is
// read or changed.
//
// Thread-safe. Expired sessions, stray folders, stale staged uploads and idle analyses are
// cleared at the start of every Create and List (no timer).
//
// Example:
//   imports::Manager& imports = imports::ManagerOf(app);
//   imports::Session s = imports.Create(ctx, user, {{.name = "sales.csv", .path = staged}}, 0);
//   imports::ItemView view = imports.Item(ctx, user, s.id, s.state.items[0].id);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/context.h"
#include "imports/analysis.h"
#include "imports/item_view.h"
#include "imports/plan.h"
#include "imports/session.h"
#include "logging/slog/slog.h"
#include "store/import_sessions.h"
#include "store/users.h"

namespace ks::app {
class App;
}
namespace ks::store {
class Store;
}

namespace ks::imports {

class AnalysisCache;
struct DiskBudget;
struct SlotState;

inline constexpr int kMaxFilesPerSession = 10;
inline constexpr int kMaxOpenSessions = 5;
inline constexpr absl::Duration kSessionTtl = absl::Hours(24);
inline constexpr absl::Duration kStrayAge = absl::Hours(1);
inline constexpr absl::Duration kIdleAnalysis = absl::Minutes(15);
inline constexpr int kMaxAnalyses = 3;

// Free bytes the process may use on the disk holding `path`; nothing when it cannot be read.
using FreeSpaceFn = std::function<std::optional<uint64_t>(const std::filesystem::path& path)>;

// What a Manager works with. `store` is required and must outlive the Manager; `app` may be
// null (tests) and is then passed over where a source is saved or tested.
struct ManagerOptions {
  store::Store* store = nullptr;
  app::App* app = nullptr;
  std::filesystem::path data_dir = {};  // the imports folder is <data_dir>/imports
  slog::Logger log = {};
  const Clock* clock = nullptr;  // null: the system clock
  FreeSpaceFn free_space = {};   // null: the file system's own reading
};

// One of a person's one-at-a-time slots, held until destroyed.
class GateSlot {
 public:
  explicit GateSlot(std::shared_ptr<SlotState> state) : state_(std::move(state)) {}
  GateSlot(GateSlot&&) noexcept = default;
  GateSlot& operator=(GateSlot&&) noexcept = default;
  ~GateSlot();

 private:
  std::shared_ptr<SlotState> state_;
};

// Disk space set aside for one upload, given back when destroyed, so two uploads never both
// count the same free bytes.
class DiskReservation {
 public:
  DiskReservation() = default;
  DiskReservation(std::shared_ptr<DiskBudget> budget, uint64_t bytes)
      : budget_(std::move(budget)), bytes_(bytes) {}
  DiskReservation(DiskReservation&& other) noexcept;
  DiskReservation& operator=(DiskReservation&& other) noexcept;
  ~DiskReservation();

 private:
  std::shared_ptr<DiskBudget> budget_;
  uint64_t bytes_ = 0;
};

// The body of a decision on an item (w41's Decide).
struct DecideRequest {
  std::string issue = {};
  std::string action = {};
  std::map<std::string, std::string> params = {};
  bool undo = false;
  bool redo = false;
  bool all_recommended = false;
};

// The body of an add (w41's Add).
struct AddRequest {
  std::vector<int64_t> items = {};
  std::optional<bool> remember = {};
};

// What Add gives: the session, the items added by this call, and the failure that ended it
// (null when none).
struct AddOutcome {
  Session session = {};
  std::vector<AddResult> added = {};
  std::exception_ptr error = {};
};

class Manager {
 public:
  explicit Manager(ManagerOptions options);
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Sessions.
  Session Create(const Context& ctx, const store::User& user, std::vector<Upload> uploads,
                 int64_t replace_source_id);
  Session AddFiles(const Context& ctx, const store::User& user, const std::string& session_id,
                   std::vector<Upload> uploads);
  Session Get(const Context& ctx, const store::User& user, const std::string& session_id);
  // The person's open sessions, most recently updated first; a state that does not decode is
  // left out.
  std::vector<Session> List(const Context& ctx, const store::User& user);
  void Cancel(const Context& ctx, const store::User& user, const std::string& session_id);
  // Drops expired sessions, stray folders, stale staged uploads and idle analyses. Never fails.
  void Sweep(const Context& ctx) noexcept;

  // Staging, slots and limits.
  // The staging folder <imports>/.incoming, made owner-only when missing.
  std::filesystem::path StageDir();
  // Waits for the slot of `kind` ("upload", "check") of `user_id`; throws the context's failure
  // when the request ends first.
  GateSlot Gate(const Context& ctx, std::string_view kind, int64_t user_id);
  // Sets aside twice `size` bytes of the disk holding the staging folder, or refuses with
  // KS3-3010; refuses as well when the free space cannot be read. A size below 1 needs none.
  DiskReservation RoomFor(int64_t size);

  // Items.
  Session UpdateItem(const Context& ctx, const store::User& user, const std::string& session_id,
                     int64_t item_id, const ItemUpdate& update);
  Session AddItem(const Context& ctx, const store::User& user, const std::string& session_id,
                  int64_t file_id, const std::string& sheet);
  Session RemoveItem(const Context& ctx, const store::User& user, const std::string& session_id,
                     int64_t item_id);
  ItemView Item(const Context& ctx, const store::User& user, const std::string& session_id,
                int64_t item_id);

  // Built in screens.cc, decide.cc, add.cc and undo.cc.
  Json Screen(const Context& ctx, const store::User& user, const std::string& session_id,
              int64_t item_id, const std::string& issue_id,
              const std::map<std::string, std::string>& preview);
  ItemView Decide(const Context& ctx, const store::User& user, const std::string& session_id,
                  int64_t item_id, const DecideRequest& request);
  AddOutcome Add(const Context& ctx, const store::User& user, const std::string& session_id,
                 const AddRequest& request);
  // The kind undone: "replace" or "append".
  std::string UndoLastLoad(const Context& ctx, const store::User& user, int64_t source_id);

  // Remembered choices. ApplyProfile puts the person's own remembered decisions for a file with
  // these columns on the item (by "remembered") and shows another person's only as hints; it
  // marks the item looked up and never fails. RememberChoices stores the item's decisions for
  // the next file with the same columns; it throws the store's failure.
  // REQUIRES: the session's mutex held.
  void ApplyProfile(const Analysis& analysis, imports::Item& item, int64_t user_id);
  void RememberChoices(const Analysis& analysis, const imports::Item& item, int64_t source_id,
                       int64_t user_id);

  const std::filesystem::path& Dir() const { return dir_; }
  const slog::Logger& Log() const { return log_; }
  // How many session mutexes are kept: one per session some request holds or waits for.
  size_t SessionMutexes();

 private:
  // A session's mutex and how many requests hold or wait for it (guarded by the Manager's mu_).
  struct SessionMutex {
    std::mutex mu;
    int users = 0;
  };
  // A held session mutex; the last of its users takes it out of the map, so ids that requests
  // name (made-up ones included) leave nothing behind.
  class SessionLock {
   public:
    SessionLock(Manager& manager, std::string session_id, SessionMutex& held);
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;
    ~SessionLock();

   private:
    Manager& manager_;
    const std::string session_id_;
    SessionMutex& held_;
  };

  struct Loaded {
    store::ImportSession row;
    State state;
  };

  // Holds the session's mutex until the result is destroyed. REQUIRES: mu_ not held.
  SessionLock Lock(const std::string& session_id);
  // The row of `session_id` owned by `user` with its decoded state; KS3-3012 when missing,
  // another's or expired (an expired one is dropped).
  Loaded Load(const Context& ctx, const store::User& user, const std::string& session_id);
  // Refuses a session that is not "open" with KS3-3012.
  static void RequireOpen(const store::ImportSession& row);
  // Stores the state; an open session's expiry moves to now + TTL.
  void Save(store::ImportSession& row, const State& state);
  Session View(const store::ImportSession& row, const State& state);
  // Deletes the row, the folder and the cached analyses. Never fails.
  void Drop(const std::string& session_id) noexcept;
  std::filesystem::path FilePath(const std::string& session_id, const FileEntry& file) const;

  void AddUploads(const Context& ctx, const store::User& user, const std::string& session_id,
                  State& state, std::vector<Upload>& uploads, const store::Source* replaced);
  std::vector<nlohmann::ordered_json> ListSheetsOf(const Context& ctx, int64_t user_id,
                                                   const Upload& upload);
  // Lower-cased names of every data source; empty when the store cannot be read.
  std::set<std::string> SourceNames();
  void OpenSessionsFull(int64_t user_id);
  void SweepIncoming() noexcept;

  // The item's analysis, from the cache or read and analysed now under the "check" slot.
  std::shared_ptr<const Analysis> AnalysisOf(const Context& ctx, const store::User& user,
                                             const store::ImportSession& row, const State& state,
                                             const imports::Item& item);
  // The plan for the item's current decisions over `analysis`, from the cache when unchanged.
  std::shared_ptr<const Plan> PlanFor(const std::string& session_id, const imports::Item& item,
                                      const std::shared_ptr<const Analysis>& analysis);
  static std::string CacheKey(const std::string& session_id, const imports::Item& item);
  // The view of one item; refreshes and saves the item's summary fields.
  ItemView ItemViewOf(const Context& ctx, const store::User& user, store::ImportSession& row,
                      State& state, imports::Item& item);

  absl::Time Now() const;

  store::Store& store_;
  app::App* const app_;
  const std::filesystem::path dir_;
  const slog::Logger log_;
  const Clock& clock_;
  const FreeSpaceFn free_space_;
  const std::unique_ptr<AnalysisCache> cache_;
  const std::shared_ptr<DiskBudget> disk_;

  std::mutex mu_;
  std::map<std::string, SessionMutex> locks_;                // guarded by mu_
  std::map<std::string, std::shared_ptr<SlotState>> gates_;  // guarded by mu_
};

// The application's Manager, made on first use (once per application object).
Manager& ManagerOf(app::App& app);

}  // namespace ks::imports
