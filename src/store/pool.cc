#include "store/pool.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

#include "base/errors.h"

namespace ks::store {

namespace {

// Switching a file into write-ahead logging needs it to itself for a moment.
// When another connection is using it, SQLite gives up at once, without its
// busy handler (two processes starting on a fresh file meet this), so this
// waits here as the busy timeout would. Once the file is in WAL mode the
// statement changes nothing and never waits.
void UseWriteAheadLog(Conn& conn) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMillis);
  for (;;) {
    try {
      conn.Exec("PRAGMA journal_mode=WAL");
      return;
    } catch (const SqliteError& e) {
      if (e.code() != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

void ConfigureConnection(Conn& conn) {
  conn.SetBusyTimeout(kBusyTimeoutMillis);
  UseWriteAheadLog(conn);
  conn.Exec("PRAGMA foreign_keys=ON");
  conn.Exec("PRAGMA synchronous=NORMAL");
}

Pool::Pool(std::string uri, int max_open) : uri_(std::move(uri)), max_open_(max_open) {}

Pool::~Pool() { Close(); }

std::unique_ptr<Conn> Pool::OpenConn() {
  auto conn = std::make_unique<Conn>(Conn::Open(uri_, Conn::Mode::kReadWriteCreate));
  ConfigureConnection(*conn);
  conn->NoteChangedTables();
  return conn;
}

Pool::Lease Pool::Acquire() {
  std::unique_lock lock(mu_);
  auto available = [&] { return !idle_.empty() || open_ < max_open_; };
  if (!closed_ && (!waiters_.empty() || !available())) {
    // Connections go to waiters in arrival order: under load an unordered wake-up lets some
    // callers wait for seconds while later ones are served.
    std::condition_variable turn;
    waiters_.push_back(&turn);
    turn.wait(lock, [&] { return closed_ || (waiters_.front() == &turn && available()); });
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &turn));
  }
  if (closed_) throw Closed("sql: database is closed");
  std::unique_ptr<Conn> conn;
  if (!idle_.empty()) {
    conn = std::move(idle_.back());
    idle_.pop_back();
  } else {
    ++open_;
  }
  WakeNext();  // more may be free than this caller took
  if (conn) return Lease(this, std::move(conn));
  lock.unlock();  // opening does file I/O: never under the lock
  try {
    return Lease(this, OpenConn());
  } catch (...) {  // gives the slot back, then the failure travels on
    lock.lock();
    --open_;
    WakeNext();
    throw;
  }
}

void Pool::WakeNext() {
  if (!waiters_.empty() && (!idle_.empty() || open_ < max_open_)) waiters_.front()->notify_one();
}

void Pool::Release(std::unique_ptr<Conn> conn) {
  // Counted once the transaction has ended, below, so that a reader who sees the count
  // unchanged also saw none of the changes.
  const Conn::ChangedTables changed = conn ? conn->TakeChangedTables() : Conn::ChangedTables{};
  if (conn && !conn->AutoCommit()) {
    try {
      conn->Exec("ROLLBACK");
    } catch (const std::exception&) {  // runs from a destructor: never throws
      conn.reset();                    // a connection that cannot roll back is not reused
    }
  }
  std::lock_guard lock(mu_);
  for (const std::string& table : changed.tables) ++changes_[table];
  if (changed.unknown) ++unknown_changes_;
  if (conn && !closed_) {
    idle_.push_back(std::move(conn));
  } else {
    --open_;
    conn.reset();
  }
  WakeNext();
}

uint64_t Pool::ChangesTo(std::initializer_list<std::string_view> tables) const {
  std::lock_guard lock(mu_);
  uint64_t count = unknown_changes_;
  for (std::string_view table : tables) {
    if (auto it = changes_.find(table); it != changes_.end()) count += it->second;
  }
  return count;
}

void Pool::Close() {
  std::vector<std::unique_ptr<Conn>> idle;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    idle.swap(idle_);
    open_ -= static_cast<int>(idle.size());
    for (std::condition_variable* waiter : waiters_) waiter->notify_one();
  }
  // idle connections close here, outside the lock
}

Pool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), conn_(std::move(other.conn_)) {}

Pool::Lease::~Lease() {
  if (pool_ != nullptr) pool_->Release(std::move(conn_));
}

}  // namespace ks::store
