#include "store/pool.h"

#include <sqlite3.h>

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
  return conn;
}

Pool::Lease Pool::Acquire() {
  std::unique_lock lock(mu_);
  cv_.wait(lock, [&] { return closed_ || !idle_.empty() || open_ < max_open_; });
  if (closed_) throw Closed("sql: database is closed");
  if (!idle_.empty()) {
    std::unique_ptr<Conn> conn = std::move(idle_.back());
    idle_.pop_back();
    return Lease(this, std::move(conn));
  }
  ++open_;
  lock.unlock();  // opening does file I/O: never under the lock
  try {
    return Lease(this, OpenConn());
  } catch (...) {
    lock.lock();
    --open_;
    cv_.notify_one();
    throw;
  }
}

void Pool::Release(std::unique_ptr<Conn> conn) {
  if (conn && !conn->AutoCommit()) {
    try {
      conn->Exec("ROLLBACK");
    } catch (const std::exception&) {
      conn.reset();  // a connection that cannot roll back is not reused
    }
  }
  std::lock_guard lock(mu_);
  if (conn && !closed_) {
    idle_.push_back(std::move(conn));
  } else {
    --open_;
    conn.reset();
  }
  cv_.notify_one();
}

void Pool::Close() {
  std::vector<std::unique_ptr<Conn>> idle;
  {
    std::lock_guard lock(mu_);
    closed_ = true;
    idle.swap(idle_);
    open_ -= static_cast<int>(idle.size());
  }
  cv_.notify_all();
  // idle connections close here, outside the lock
}

Pool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), conn_(std::move(other.conn_)) {}

Pool::Lease::~Lease() {
  if (pool_ != nullptr) pool_->Release(std::move(conn_));
}

}  // namespace ks::store
