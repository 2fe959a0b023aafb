// File: live/connectors/postgres.h
//
// The PostgreSQL connector. Every query, sample and plan request runs in a read-only
// transaction with SET LOCAL time limits, always rolled back; the pool's sessions are also
// read-only by default and pin standard_conforming_strings=on, which the SQL writer's quoting
// relies on. Server errors reach callers classified (time-out, read-only, permission) with the
// server's "SEVERITY: message (SQLSTATE xxxxx)" text behind them.
//
// TLS: when the settings name no sslmode the connection uses verify-full (encrypted, server
// certificate and host name checked); an explicit sslmode in the settings is kept.
//
// Example:
//   std::unique_ptr<Connector> pg = OpenPostgres(cfg);
//   Result r = pg->Query(ctx, "SELECT * FROM sales", /*has_limit=*/false);
#pragma once

#include <memory>
#include <string>

#include "live/connectors/connector.h"

namespace ks::live::connectors {

// The opener registered for "postgres": builds the pool without connecting.
std::unique_ptr<Connector> OpenPostgres(const Config& cfg);

// The connection address: postgres://user:password@host:port/database?params, with the
// parameters in sorted order: sslmode (verify-full unless the settings name one), the settings'
// client parameters, then application_name and connect_timeout, which always win. Settings'
// parameters that are server settings rather than client keywords go to the startup options,
// followed by default_transaction_read_only=on, which therefore wins too.
std::string PostgresAddress(const Config& cfg);

}  // namespace ks::live::connectors
