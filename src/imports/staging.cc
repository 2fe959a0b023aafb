// Staging, the one-at-a-time slots, the disk check, the limit on waiting imports and the sweep.
#include <absl/strings/str_format.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "errcodes/error.h"
#include "imports/cache.h"
#include "imports/internal.h"
#include "imports/manager.h"
#include "store/store.h"

namespace ks::imports {
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMegabyte = 1 << 20;

// When an entry was last changed, or nothing when that cannot be read.
std::optional<absl::Time> ModifiedAt(const fs::directory_entry& entry) {
  std::error_code error;
  const fs::file_time_type at = entry.last_write_time(error);
  if (error) return std::nullopt;
  const auto system = std::chrono::file_clock::to_sys(at);
  return absl::FromChrono(system);
}

}  // namespace

// A moved-from slot has no state and frees nothing. The mutex is released before the notify so
// that the woken waiter need not wait for it, and one wake-up is enough because one waiter can
// take the slot.
GateSlot::~GateSlot() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mu);
    state_->busy = false;
  }
  state_->freed.notify_one();
}

// The other object is left with no budget and 0 bytes, so the reserved bytes are given back once.
DiskReservation::DiskReservation(DiskReservation&& other) noexcept
    : budget_(std::move(other.budget_)), bytes_(std::exchange(other.bytes_, 0)) {}

DiskReservation& DiskReservation::operator=(DiskReservation&& other) noexcept {
  if (this != &other) {
    // Takes over the present reservation and releases it at the end of this block; without it the
    // overwritten bytes would stay counted in the budget.
    DiskReservation old(std::move(*this));
    budget_ = std::move(other.budget_);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

DiskReservation::~DiskReservation() {
  if (!budget_) return;
  std::lock_guard lock(budget_->mu);
  budget_->reserved -= bytes_;
}

fs::path Manager::StageDir() {
  const fs::path stage = dir_ / kStagingName;
  MakeOwnerOnlyDirs(stage);
  return stage;
}

// Admits one holder for each kind and user, for example under the key "check/7", and waits until
// the slot is free or the context ends. The slot is freed when the returned GateSlot is destroyed.
GateSlot Manager::Gate(const Context& ctx, std::string_view kind, int64_t user_id) {
  const std::string key = absl::StrFormat("%s/%d", kind, user_id);
  std::shared_ptr<SlotState> slot;
  {
    std::lock_guard lock(mu_);
    auto& made = gates_[key];
    if (!made) made = std::make_shared<SlotState>();
    // A shared copy lets the wait below use the slot's own mutex, so mu_ is not held while
    // waiting.
    slot = made;
  }
  std::unique_lock lock(slot->mu);
  auto free = [&] { return !slot->busy; };
  // An infinite deadline takes the wait without a time limit, so it is never converted to a chrono
  // time.
  if (ctx.deadline() == absl::InfiniteFuture()) {
    slot->freed.wait(lock, ctx.stop_token(), free);
  } else {
    slot->freed.wait_until(lock, ctx.stop_token(), absl::ToChronoTime(ctx.deadline()), free);
  }
  // Still busy after the wait means that the context was stopped or its deadline passed. Check is
  // expected to throw the matching error; the Canceled below covers the case where it returns.
  if (slot->busy) {
    lock.unlock();
    ctx.Check();
    throw Canceled("context canceled");
  }
  // Set under the same lock that saw the slot free, so two waiters cannot both take it.
  slot->busy = true;
  return GateSlot(std::move(slot));
}

DiskReservation Manager::RoomFor(int64_t size) {
  // Made before the size test, so the folder exists on return even for an empty upload, which
  // reserves nothing.
  const fs::path stage = StageDir();
  if (size < 1) return {};
  const std::optional<uint64_t> free = free_space_(stage);
  // Without a reading there is no telling whether the upload fits: refuse rather than fill the
  // disk the application database lives on.
  if (!free) throw Fail("KS3-3010", "the free disk space could not be read; try again shortly");
  const uint64_t needed = 2 * static_cast<uint64_t>(size);
  // The comparison and the reservation share one lock; otherwise two uploads could both claim the
  // same free space.
  std::lock_guard lock(disk_->mu);
  // The values are unsigned, so a plain subtraction would wrap to a huge number when more is
  // reserved than free. With 1000 MB free and 500 MB reserved, 500 MB are available; an upload of
  // 300 MB needs 600 MB and is refused.
  const uint64_t available = *free > disk_->reserved ? *free - disk_->reserved : 0;
  if (available < needed) {
    throw Fail("KS3-3010",
               absl::StrFormat("there is not enough free disk space for it (%d MB free; an upload "
                               "needs twice its size)",
                               available / kMegabyte));
  }
  disk_->reserved += needed;
  return DiskReservation(disk_, needed);
}

void Manager::OpenSessionsFull(int64_t user_id) {
  const absl::Time now = Now();
  int64_t waiting = 0;
  for (const store::ImportSession& row : store::ImportSessions(store_, user_id)) {
    // Expired sessions that the sweep has not removed yet do not count against the user.
    if (row.expires_at > now) ++waiting;
  }
  if (waiting >= kMaxOpenSessions) {
    throw Fail("KS3-3017", absl::StrFormat("You have %d file imports waiting. Continue or discard "
                                           "one under Data sources before starting another.",
                                           waiting));
  }
}

void Manager::SweepIncoming() noexcept {
  std::error_code error;
  const absl::Time cutoff = Now() - kStrayAge;
  fs::directory_iterator it(dir_ / kStagingName, error);
  // Stepping the iterator with an error code: a folder that changes underneath ends the walk.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    const std::optional<absl::Time> modified = ModifiedAt(entry);
    // An entry whose age cannot be read is kept, as is one without the upload prefix.
    if (!modified || !entry.path().filename().string().starts_with("upload-")) continue;
    std::error_code ignored;
    if (*modified < cutoff) fs::remove(entry.path(), ignored);
  }
}

void Manager::Sweep(const Context& /*ctx*/) noexcept {
  try {
    // One try covers the loop, so a failing session also leaves the ones after it to the next
    // sweep.
    for (const std::string& id : store::ExpiredImportSessions(store_, Now())) {
      Drop(id);
      log_.Info("file import expired", {slog::String("session", id.substr(0, 8))});
    }
  } catch (const std::exception&) {
    // Passed over: the next sweep tries again.
  }
  std::set<std::string> stored;
  try {
    stored = store::AllImportSessionIds(store_);
  } catch (const std::exception&) {
    return;  // without the list no folder is known to be stray; the next sweep tries again
  }
  std::error_code error;
  const absl::Time cutoff = Now() - kStrayAge;
  fs::directory_iterator it(dir_, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    std::error_code ignored;
    // The staging folder is passed over here because SweepIncoming clears it file by file.
    if (!entry.is_directory(ignored) || name == kStagingName || stored.contains(name)) continue;
    const std::optional<absl::Time> modified = ModifiedAt(entry);
    // The age limit protects a new session whose folder appeared after the id list was read.
    if (modified && *modified < cutoff) fs::remove_all(entry.path(), ignored);
  }
  SweepIncoming();
  try {
    cache_->Sweep(kIdleAnalysis);
  } catch (const std::exception&) {
    // Idle analyses go at the next sweep.
  }
}

}  // namespace ks::imports
