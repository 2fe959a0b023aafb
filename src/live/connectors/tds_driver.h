// File: live/connectors/tds_driver.h
//
// The Driver of the SQL Server connector, on FreeTDS db-lib: connections to one server as a
// MssqlTarget names it (server, user information, connection keys mapped onto the login's
// application name, database, read-only intent, NTLMv2 and service principal name). A server's
// failure is a MssqlServerError carrying the server's error number; a statement whose
// caller's context ends is cancelled within about a second and fails with ks::Timeout.
//
// db-lib's handlers and time-outs are process-wide: a one-second tick lets the error handler
// find the waiting call through the connection's user data and stop it once its context has
// ended; logins, which share one login time-out, connect one at a time. The encryption comes
// from the source's section of db-lib's settings file (tds_settings.h), written just before
// its login. A Kerberos login signs in with its own tickets (mssql_kerberos.h); the sign-in
// with the program's own Windows account is refused before connecting away from Windows.
#pragma once

#include <memory>

#include "live/connectors/driver.h"
#include "live/connectors/mssql_dsn.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

class TdsDriver : public Driver {
 public:
  TdsDriver(MssqlTarget target, Auth auth) : target_(std::move(target)), auth_(std::move(auth)) {}
  // Throws ks::Unavailable when the server cannot be reached or signed in to.
  std::unique_ptr<DriverConnection> Connect(const Context& ctx) override;

 private:
  const MssqlTarget target_;
  const Auth auth_;
};

}  // namespace ks::live::connectors
