// File: live/connectors/mssql_probe.h
//
// Identifies a SQL Server over one connection: version, product and edition, whether it is an
// Azure service, whether the connection reaches something that cannot be changed (a readable
// secondary, a read-only database), the locking behaviour long reads meet, and the environment
// record (sign-in, encryption, collation, time zone). Only the first statement can fail;
// whatever a later one cannot read is left out.
//
// Example:
//   ServerInfo info = ProbeMssql(*conn, ctx, cfg);  // info.env->encryption->id: "verified"
#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/context.h"
#include "live/connectors/driver.h"
#include "live/connectors/types.h"

namespace ks::live::connectors {

// The probe of `cfg`'s server on `conn`; the failure of its first statement passes unchanged.
ServerInfo ProbeMssql(DriverConnection& conn, const Context& ctx, const Config& cfg);

// Sets `encrypted` and `encryption` of `env` from the server's encryption answer (nullopt when
// it gave none) and the driver parameters "encrypt" and "TrustServerCertificate". The driver
// checks the certificate only when the source asked for encryption, so a server that forces it
// on a source that did not ask is reported with the certificate not checked.
void MssqlEncryption(Environment& env, const std::map<std::string, std::string>& params,
                     const std::optional<std::string>& answer);

// The product name of a major version: "SQL Server 2022" for 16, "SQL Server (version 10)".
std::string MssqlProduct(int major);

}  // namespace ks::live::connectors
