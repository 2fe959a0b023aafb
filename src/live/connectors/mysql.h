// File: live/connectors/mysql.h
//
// The connector for MySQL and MariaDB servers (engine "mysql" for both; the server's version
// text tells them apart on every new connection). Every pooled connection is read-only, bounds
// each statement by the query time-out and pins sql_mode, so that backslashes in string
// literals escape and double quotes delimit strings, as the SQL checker and writer assume.
// Each query and sample runs in a read-only transaction of a session whose statement time limit
// and lock waits are its own; they are set back to the connection's when the session ends, so a
// short limit never outlives the operation that set it. A statement whose caller's time runs out
// is killed with KILL QUERY from another pool connection.
//
// TLS: without a "tls" parameter the connection is encrypted and the server's certificate is
// checked; "tls" = "true", "skip-verify", "preferred" or "false" chooses otherwise.
//
// Example:
//   std::unique_ptr<Connector> my = OpenMySql(cfg);
//   Result r = my->Query(ctx, "SELECT * FROM sales", /*has_limit=*/false);
#pragma once

#include <absl/time/time.h>

#include <memory>
#include <string>
#include <string_view>

#include "live/connectors/connector.h"
#include "live/connectors/errors.h"
#include "live/connectors/my_driver.h"

namespace ks::live::connectors {

// The opener registered for "mysql": builds the pool without connecting. Throws
// ks::InvalidArgument "mysql connection parameters: ..." for parameters it cannot use.
std::unique_ptr<Connector> OpenMySql(const Config& cfg);

// The connector over `driver` in place of the client library's (tests use a scripted one).
std::unique_ptr<Connector> OpenMySqlOver(std::unique_ptr<Driver> driver, const Config& cfg);

// The client options for `cfg` (limits defaulted): "tls" and "charset" parameters choose the
// encryption and character set; every other parameter is a session variable set on each new
// connection, but the lock waits, which are always 5 seconds.
MyOptions MySqlOptions(const Config& cfg);

// True when the version text names MariaDB (in any case).
bool IsMariaDb(std::string_view version);

// `d` in seconds, shortest exact decimal without exponent: 1.5 s is "1.5", 250 ms "0.25".
std::string MariaSeconds(absl::Duration d);

// The statement time limit and lock waits of a session limited to `limit`, for MariaDB or
// MySQL: lock waits are the limit clamped to 1..5 whole seconds.
std::string SessionLimits(bool mariadb, absl::Duration limit);

// The server's error markers for Classify.
const ErrorMarkers& MySqlMarkers();

}  // namespace ks::live::connectors
