// File: live/connectors/tds_calls.h
//
// Inside the SQL Server driver: the state one connection's calls share with db-lib's
// process-wide message and error handlers (the caller's context, the server's last error),
// and the connection over an open db-lib process. Used by tds_driver.cc only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/context.h"
#include "live/connectors/driver.h"

struct tds_dblib_dbprocess;

namespace ks::live::connectors {

// REQUIRES: used by the one thread that runs the connection's current call.
struct TdsCallState {
  const Context* ctx = nullptr;  // the running call's context; null between calls
  bool stopped = false;          // the call was stopped at its deadline
  std::string server_text;       // the server's first error message of the call
  int server_number = 0;
  std::string client_text;  // the library's first error of the call

  void NoteServerError(std::string_view text, int number);
  void NoteClientError(std::string_view text, std::string_view os_text);
  // What went wrong, best first: the server's message, the library's, or `fallback`.
  std::string Failure(std::string_view fallback) const;
  void Clear();
};

// The connection over `dbproc`, which it closes; `state` is the process's user data.
std::unique_ptr<DriverConnection> MakeTdsConnection(tds_dblib_dbprocess* dbproc,
                                                    std::unique_ptr<TdsCallState> state);

}  // namespace ks::live::connectors
