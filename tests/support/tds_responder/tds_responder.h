// File: support/tds_responder/tds_responder.h
//
// A scripted SQL Server for tests: a TDS 7.4 peer on 127.0.0.1 that answers the pre-login
// (with TLS when given a certificate: for the login alone or the whole session, as the client
// asks; otherwise without encryption), accepts or refuses the login it is given, answers each batch
// from a script by a fragment of its text (columns and typed rows, a numbered server error, or a
// batch that never ends until the client sends an attention, which ends that batch's answer
// and is acknowledged in a message of its own), answers a request the client broke off (its
// last packet marked "ignore") with an empty one, caps rows by SET ROWCOUNT, and
// answers with recorded plan documents while SET SHOWPLAN_XML is on. Each connection runs on
// a thread of its own; the script may be changed between connections only.
//
// Example:
//   ks::testing::TdsResponder server;
//   server.Answer("FROM t", {.columns = {{"id", TdsType::kBigInt}}, .rows = {{int64_t{1}}}});
//   // connect a client to 127.0.0.1:server.port()
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ks::testing {

enum class TdsType { kBigInt, kFloat, kText };

struct TdsColumn {
  std::string name;
  TdsType type;
};

using TdsValue = std::variant<std::monostate, int64_t, double, std::string>;

struct TdsAnswer {
  std::vector<TdsColumn> columns;
  std::vector<std::vector<TdsValue>> rows;
  int error_number = 0;  // non-zero: the batch fails with this server error
  std::string error_text;
  bool endless = false;  // the batch runs until the client cancels it
};

struct TdsLogin {
  std::string user, password, database, app;
  bool read_only_intent = false;
  bool over_tls = false;  // the login travelled encrypted
  std::string wire;       // the connection's bytes up to the login's end, as they travelled
};

// The server's certificate (chain) and key, PEM files.
struct TdsTls {
  std::string cert_file, key_file;
};

class TdsResponder {
 public:
  // `password`: the only password accepted (any user); error 18456 otherwise.
  // `tls`: encryption offered with this certificate; without, encryption is not supported.
  explicit TdsResponder(std::string password = "secret", std::optional<TdsTls> tls = {});
  ~TdsResponder();
  TdsResponder(const TdsResponder&) = delete;
  TdsResponder& operator=(const TdsResponder&) = delete;

  unsigned short port() const { return port_; }
  void Answer(std::string fragment, TdsAnswer answer);
  void Plans(std::vector<std::string> plans);

  std::vector<TdsLogin> logins() const;
  std::vector<std::string> batches() const;
  int attentions() const { return attentions_.load(); }
  // Connections accepted so far, whether or not they signed in.
  int connections() const { return connections_.load(); }

 private:
  struct Impl;
  friend struct Impl;
  std::unique_ptr<Impl> impl_;
  unsigned short port_ = 0;
  std::atomic<int> attentions_ = 0;
  std::atomic<int> connections_ = 0;
};

}  // namespace ks::testing
