// File: live/connectors/mssql_session.h
//
// One SQL Server session: a pooled connection held for one query, sample or plan request,
// with its own lock wait, isolation level and low deadlock priority, optionally a transaction
// and a switch into plan mode. Ending it always rolls the transaction back and puts the
// server's defaults back; a connection where that fails is discarded, so no later session
// inherits another's settings. A session belongs to the one task that opened it.
//
// Example:
//   MssqlSession session(pool, ctx, absl::Seconds(10), cfg.read_uncommitted);
//   std::vector<std::string> plans = session.Showplan(ctx, statement);
//   // the destructor ends the session
#pragma once

#include <absl/time/time.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.h"
#include "live/connectors/pool.h"

namespace ks::live::connectors {

// The statements that set a session up, with the lock wait min(limit, 5 s).
std::string MssqlSessionBatch(absl::Duration limit, bool read_uncommitted);
// The statements that put the server's defaults back.
inline constexpr std::string_view kMssqlResetBatch =
    "IF @@TRANCOUNT > 0 ROLLBACK;SET ROWCOUNT 0;SET LOCK_TIMEOUT -1;SET TRANSACTION ISOLATION "
    "LEVEL READ COMMITTED;SET DEADLOCK_PRIORITY NORMAL";

class MssqlSession {
 public:
  // Takes a connection and applies the session batch; on a failure the session is ended
  // first and the failure passes on unchanged.
  MssqlSession(Pool& pool, const Context& ctx, absl::Duration limit, bool read_uncommitted);
  ~MssqlSession() { Close(); }
  MssqlSession(const MssqlSession&) = delete;
  MssqlSession& operator=(const MssqlSession&) = delete;

  DriverConnection& connection() const { return *lease_; }

  // Starts the session's transaction (at the isolation level the session set).
  void Begin(const Context& ctx);
  // The XML plan documents of `statement`, which the server does not run, in the order sent.
  std::vector<std::string> Showplan(const Context& ctx, std::string_view statement);
  // Ends the session: rolls back, restores the defaults under a 5-second limit of its own
  // (the caller's time may have run out) and gives the connection back, or discards it when
  // that failed. Never throws; runs once.
  void Close() noexcept;

 private:
  Pool::Lease lease_;
  Context parent_;
  bool in_transaction_ = false;
  bool showplan_on_ = false;
  bool closed_ = false;
};

}  // namespace ks::live::connectors
