// File: live/connectors/oracle.h
//
// The connector for Oracle (engine "oracle"). Every operation borrows one pooled connection,
// sets the session's language and formats on it first (so dates read as ISO-like text and the
// decimal separator is a full stop), and discards the connection when the call timed out, was
// cancelled or the session broke. Queries and samples run in a read-only transaction that is
// always rolled back; statements Oracle would run even there (PL/SQL blocks, DDL, calls) are
// refused before anything is sent. Oracle's numbered errors become the shared errors.
//
// Example:
//   std::unique_ptr<Connector> ora = OpenOracleOver(std::move(driver), cfg);
//   Result r = ora->Query(ctx, "SELECT * FROM hr.employees", /*has_limit=*/false);
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/context.h"
#include "base/errors.h"
#include "live/connectors/connector.h"
#include "live/connectors/driver.h"
#include "live/connectors/errors.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

inline constexpr std::string_view kSessionLimitText =
    "the database allows this login fewer sessions than this connection uses: ask whoever "
    "manages the database to raise SESSIONS_PER_USER in the login's profile, or lower Max "
    "concurrent here";
inline constexpr std::string_view kOracleRefusedText =
    "refused by the connector: Oracle would run this even inside a read-only transaction";

// The login's profile allows fewer sessions than the pool opens.
class SessionLimitError : public Unavailable {
  using Unavailable::Unavailable;
};
// A statement Oracle would run despite the read-only transaction; nothing was sent.
class OracleRefusedError : public PermissionDenied {
  using PermissionDenied::PermissionDenied;
};

// The one statement that sets the session's language, formats and binary comparison.
extern const std::string_view kOracleSessionSettings;

// The first two words of a statement after blanks and comments, upper-cased ("" when missing).
std::pair<std::string, std::string> OracleLeadingWords(std::string_view statement);

// Throws OracleRefusedError unless the statement reads, or is a change that the read-only
// transaction makes Oracle refuse (INSERT, UPDATE, DELETE, MERGE).
void OracleStatementCheck(std::string_view statement);

// `error` on the shared errors: the database's own resource limits give TimeoutError, ORA-02391
// SessionLimitError, then Classify with Oracle's read-only and permission numbers.
std::exception_ptr ClassifyOracle(const Context& ctx, std::exception_ptr error);

// Whether the connection `error` happened on must be discarded: the call was cancelled or timed
// out, the driver failed, or the text holds one of Oracle's lost-session numbers.
bool OracleBroken(std::exception_ptr error);

// The type name of a column the driver reports no precision for, by the kind of value it gives.
std::string OracleScanTypeName(const DriverValue& value);

// `result` as ReadRows made it, with Oracle's type names: number columns named NUMBER,
// NUMBER(p) or NUMBER(p,s) from their precision and scale, and the texts of a whole-number
// column made integers when every one of them is one. `first_values` holds each column's first
// non-NULL value as the driver gave it (monostate when none); nothing changes unless `columns`
// matches the result's columns.
void OracleNormaliseResult(Result& result, const std::vector<DriverColumn>& columns,
                           const std::vector<DriverValue>& first_values);

// The connector over `driver` for the target `cfg` names; contacts nothing. Throws
// InvalidArgument when the target, wallet or CA certificate cannot be used.
std::unique_ptr<Connector> OpenOracleOver(std::unique_ptr<Driver> driver, const Config& cfg);

}  // namespace ks::live::connectors
