// File: live/connectors/my_driver.h
//
// The Driver of the MySQL and MariaDB connector, on MariaDB Connector/C. Calls block; a
// statement that must stop early is stopped by the connector, which kills it from another
// connection (KILL QUERY), so the blocked call returns with the server's error. A connection
// that failed on the wire is reported Broken, so the pool discards it. Rows are streamed from
// the server one at a time (mysql_use_result).
//
// A server error is a MyServerError whose text is "Error <number> (<sqlstate>): <message>".
#pragma once

#include <absl/time/time.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "live/connectors/driver.h"

namespace ks::live::connectors {

class MyServerError : public FailedPrecondition {
 public:
  MyServerError(std::string text, unsigned number)
      : FailedPrecondition(std::move(text)), number_(number) {}
  unsigned number() const { return number_; }

 private:
  unsigned number_;
};

// How the connection is encrypted.
enum class MyTls {
  kVerified,    // always encrypted; the server's certificate and host name are checked
  kSkipVerify,  // always encrypted; the certificate is not checked
  kPreferred,   // encrypted when the server offers it, without checking; plain otherwise
  kOff,         // never encrypted
};

struct MyOptions {
  std::string host;
  int port = 3306;
  std::string user;
  std::string password;
  std::string database;
  absl::Duration connect_timeout = absl::Seconds(10);
  absl::Duration read_timeout = absl::Seconds(60);
  absl::Duration write_timeout = absl::Seconds(30);
  std::string charset = "utf8mb4";
  MyTls tls = MyTls::kVerified;
  std::map<std::string, std::string> attributes;  // connection attributes sent to the server
  // Statements run on every new connection, in order, right after connecting.
  std::vector<std::string> init;
};

class MyDriver : public Driver {
 public:
  explicit MyDriver(MyOptions options) : options_(std::move(options)) {}
  // Throws ks::Unavailable with the client's message when connecting fails, MyServerError
  // when the server refuses the login or an init statement.
  std::unique_ptr<DriverConnection> Connect(const Context& ctx) override;

 private:
  MyOptions options_;
};

}  // namespace ks::live::connectors
