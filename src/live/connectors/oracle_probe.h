// File: live/connectors/oracle_probe.h
//
// The Oracle server probe: over one borrowed connection it reads the product and release,
// refuses releases older than 12c and the root container of a multitenant database, and names
// the edition, the container, the database role and open mode and what the session shows of
// how it was reached (target form, proxy user, TLS or native encryption, clusters, character
// set, time zone, cloud service). Only the product, container-name and role statements can
// fail the probe; whatever a later statement cannot read is left out.
//
// The small readers it is built from (release labels, editions, target-form ids) are pure
// functions, safe from any thread.
//
// Example:
//   OracleRelease r = OracleProduct("19.22.0.0.0");   // {19, "Oracle 19c"}
//   ServerInfo info = PingOracle([&] { return ProbeOracle(conn, ctx, cfg, target); });
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "base/context.h"
#include "base/errors.h"
#include "live/connectors/driver.h"
#include "live/connectors/oracle_target.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

inline constexpr std::string_view kOracleReleaseText = "this Oracle release is not supported";
inline constexpr std::string_view kRootContainerText =
    "connected to the root container (CDB$ROOT) of a multitenant database, not to a pluggable "
    "database (PDB)";
inline constexpr std::string_view kLoginClosedText =
    "the server closed the connection during login. If it requires Oracle Native Network "
    "Encryption (SQLNET.ENCRYPTION_SERVER = REQUIRED or REQUESTED), this product cannot "
    "negotiate it: ask whoever manages the database for a TCPS (TLS) listener instead (the "
    "default, ACCEPTED, is fine). Also check that FAST LOGIN is not turned on in the driver "
    "parameters";

// The server runs a release older than 12c.
class OracleReleaseError : public FailedPrecondition {
  using FailedPrecondition::FailedPrecondition;
};
// The connection reached CDB$ROOT, where none of the application's tables are.
class RootContainerError : public FailedPrecondition {
  using FailedPrecondition::FailedPrecondition;
};
// The server hung up while signing in (typically it demands native encryption).
class LoginClosedError : public Unavailable {
  using Unavailable::Unavailable;
};

struct OracleRelease {
  int major = 0;  // 0 when the release text does not begin with a number
  std::string label;
};

// The major release and label of a release text such as "23.4.0.24.05" ("Oracle 23ai").
OracleRelease OracleProduct(std::string_view release);

// The first edition a banner names ("Enterprise Edition", ..., "Free"); "" when none.
std::string OracleEdition(std::string_view banner);

// The id of how the target was given ("service", "jdbc", "sid", ...) from its words; "" else.
std::string OracleConnectId(std::string_view from);

// The probe on `conn`, whose session settings are applied, under `ctx` (the connect time
// limit). Throws OracleReleaseError for releases 1 to 11, RootContainerError in CDB$ROOT, and
// the failure of the product, container-name or role statement unchanged. The notes of the
// support matrix are added by PingOracle.
ServerInfo ProbeOracle(DriverConnection& conn, const Context& ctx, const Config& cfg,
                       const OracleTarget& target);

// Runs `probe` (ProbeOracle in a borrowed connection) and completes what it found with the
// support matrix's note and the note on Free and Express editions. Its failure is mapped, not
// classified: ORA-02391 becomes SessionLimitError, a server that hung up during login (the
// driver reports "EOF") LoginClosedError; anything else passes unchanged.
ServerInfo PingOracle(const std::function<ServerInfo()>& probe);

// The session facts: target form, proxy user, encryption, clusters, character set, time zone
// and cloud service. Each statement's failure only leaves its facts out.
void ProbeOracleSession(DriverConnection& conn, const Context& ctx, const Config& cfg,
                        const OracleTarget& target, ServerInfo& info);

}  // namespace ks::live::connectors
