// File: live/connectors/tds_driver.h
//
// The Driver of the SQL Server connector: connections to one server as a MssqlTarget names
// it (server, user information, connection keys). A server's failure is a MssqlServerError
// carrying the server's error number.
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
