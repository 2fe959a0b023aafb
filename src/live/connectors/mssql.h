// File: live/connectors/mssql.h
//
// The connector for SQL Server (engine "mssql"). Every query, sample and plan request runs in
// a session of its own (mssql_session.h) with a short lock wait and low deadlock priority, in a
// transaction that is always rolled back. A query runs only when the server's own reading of
// the batch (its plan) is exactly one SELECT, is capped by the server's row count, and fails
// when the statement changed the transaction itself. Failures the server numbers (permission
// denials, lock waits, a read-only database) become the shared errors.
//
// Example:
//   std::unique_ptr<Connector> sql = OpenMssql(cfg);   // checks the sign-in, contacts nothing
//   Result r = sql->Query(ctx, "SELECT * FROM dbo.Orders", /*has_limit=*/false);
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "live/connectors/connector.h"
#include "live/connectors/driver.h"

namespace ks::live::connectors {

// A failure the server reported with its error number; the text is the server's message.
class MssqlServerError : public FailedPrecondition {
 public:
  MssqlServerError(std::string text, int number)
      : FailedPrecondition(std::move(text)), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};

// The opener registered for "mssql". Throws ks::InvalidArgument for sign-in settings or driver
// parameters that cannot be used; the password never appears in its text.
std::unique_ptr<Connector> OpenMssql(const Config& cfg);

// The connector over `driver` in place of the client library's (tests use a scripted one).
std::unique_ptr<Connector> OpenMssqlOver(std::unique_ptr<Driver> driver, const Config& cfg);

// `error` of a call made under `ctx` on the shared errors: while the context lasts, the
// server's numbers 229, 230, 262, 297, 300 and 916 give PermissionError, 1222 TimeoutError
// "... (waited too long for a lock: <message>)" and 3906 ReadOnlyError; else Classify with
// SQL Server's marker texts.
std::exception_ptr ClassifyMssql(const Context& ctx, std::exception_ptr error);

// The statement kinds of a batch named for a refusal: "no statement", "one UPDATE statement",
// "2 statements (SELECT, SELECT)", "6 statements (A, B, C, D, ...)".
std::string DescribeStatements(const std::vector<std::string>& kinds);

}  // namespace ks::live::connectors
