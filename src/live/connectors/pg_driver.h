// File: live/connectors/pg_driver.h
//
// The Driver of the PostgreSQL connector, on libpq. Every call is asynchronous underneath and
// bounded by its Context: when the context ends mid-statement the server is asked to cancel it
// and the connection waits (briefly) for the server to give it up; a connection that cannot be
// brought back to a clean state is reported Broken, so the pool discards it. Rows arrive one at
// a time (libpq's single-row mode), so abandoning a cursor early never reads the whole result.
//
// A server error is a PgServerError whose text is "SEVERITY: message (SQLSTATE xxxxx)".
#pragma once

#include <absl/time/time.h>

#include <memory>
#include <string>

#include "base/errors.h"
#include "live/connectors/driver.h"

namespace ks::live::connectors {

// The server refused a statement; what() is "ERROR: message (SQLSTATE code)".
class PgServerError : public FailedPrecondition {
 public:
  PgServerError(std::string text, std::string sqlstate)
      : FailedPrecondition(std::move(text)), sqlstate_(std::move(sqlstate)) {}
  const std::string& sqlstate() const { return sqlstate_; }

 private:
  std::string sqlstate_;
};

class PgDriver : public Driver {
 public:
  // `conninfo`: a libpq connection string or postgres:// URL. Connecting takes at most
  // `connect_timeout` (and never past the caller's deadline).
  PgDriver(std::string conninfo, absl::Duration connect_timeout)
      : conninfo_(std::move(conninfo)), connect_timeout_(connect_timeout) {}
  // Throws ks::Unavailable with libpq's message when the connection fails.
  std::unique_ptr<DriverConnection> Connect(const Context& ctx) override;

 private:
  std::string conninfo_;
  absl::Duration connect_timeout_;
};

// Throws ks::InvalidArgument when libpq cannot parse `conninfo`.
void CheckConnInfo(const std::string& conninfo);

}  // namespace ks::live::connectors
