// File: support/db_servers.h
//
// Real database servers for tests: PostgreSQL 15 and MariaDB 10.11 from Debian's packages,
// each initialised in a fresh temporary folder and started on a free loopback port the first
// time a test asks for it, then shared by every test of the process and stopped at exit.
// A server that cannot be started fails the asking test loudly (DbServerError); nothing is
// ever skipped silently.
//
// PostgreSQL refuses to run as root: under root the fixture runs it as the user "nobody"
// (through runuser). MariaDB runs as the current user.
//
// Each server gives its connection parameters (a superuser that can create databases and
// users) and two helpers: Exec runs setup SQL and throws on failure; Failure runs SQL that is
// expected to fail and returns the server's error parts, for checking how errors are shown.
//
// Thread-safety: Shared() may be called from any thread; Exec and Failure open a connection
// per call.
//
// Example:
//   auto& pg = ks::testing::Postgres();
//   pg.Exec("CREATE TABLE t (n int)");
//   ks::testing::DbFailure f = pg.Failure("SELECT 'x'::int");   // f.code == "22P02"
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace ks::testing {

class DbServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DbParams {
  std::string host = "127.0.0.1";
  int port = 0;
  std::string user;
  std::string password;  // empty: none
  std::string database;
};

// One server error as the client library reports it.
struct DbFailure {
  std::string severity;  // PostgreSQL: "ERROR", "FATAL"; empty for MariaDB
  std::string code;      // PostgreSQL: SQLSTATE; MariaDB: the error number in decimal
  std::string state;     // MariaDB: SQLSTATE; empty for PostgreSQL
  std::string message;   // the primary message
};

class DbServer {
 public:
  virtual ~DbServer() = default;
  virtual const DbParams& params() const = 0;
  // Runs one or more statements; throws DbServerError with the server's message.
  virtual void Exec(const std::string& sql) = 0;
  // Runs `sql`, which must fail; throws DbServerError when it succeeds.
  virtual DbFailure Failure(const std::string& sql) = 0;
};

// The shared servers, started on first use. Throw DbServerError when they cannot start.
DbServer& Postgres();
DbServer& MariaDB();

}  // namespace ks::testing
