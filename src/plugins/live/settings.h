// File: plugins/live/settings.h
//
// The live database kinds, and the turning of a live source's form settings into the settings
// of its connector, with every check and default. A setting that cannot be used gives a
// plugin::Invalid naming the field; nothing is contacted.
//
// Example:
//   const Kind& postgres = *FindKind("postgres");
//   connectors::Config cc = ConnectorConfig(postgres, config);   // throws plugin::Invalid
//
// Pure functions over fixed tables; safe from any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "live/connectors/types.h"
#include "plugin/records.h"

namespace ks::plugins::live {

namespace connectors = ks::live::connectors;

// One live database kind: its plug-in id (also the kind stored with a source), the connector
// engine, its display name, the family the support matrix and the version check use, the
// default port and its place in the list of kinds.
struct Kind {
  std::string_view id;
  std::string_view engine;
  std::string_view name;
  std::string_view family;
  int port;
  int order;
};

// The five kinds in registration order: postgres, mysql, mariadb, mssql, oracle.
std::span<const Kind> Kinds();
// The kind with that id, or null.
const Kind* FindKind(std::string_view id);

// The values the connection form offers for the encryption choice of an engine (empty for an
// engine without one).
std::span<const std::string_view> EncryptionChoices(std::string_view engine);

// True for "1", "on", "yes", "true" in any case and with surrounding blanks.
bool Truthy(std::string_view text);

// The connector settings of a source of `kind` configured as `config`: host, port, database,
// user and password, driver parameters from "params", the encryption choice, Oracle's target
// and wallet, SQL Server's sign-in, schemas and limits (defaults filled in). Throws
// plugin::Invalid with the field and reason of the first unusable setting: among them a host
// with blanks or control characters, or the unspecified address 0.0.0.0 or ::, and for
// PostgreSQL and MySQL a host the connection address would read as more than a host and a
// driver parameter that would replace the server, port or user (host, hostaddr, port, user,
// service, servicefile).
connectors::Config ConnectorConfig(const Kind& kind, const plugin::Config& config);

// `text` with the password, when it has three or more characters, and its URL-escaped forms
// replaced by six mask dots, so a database message can be shown.
std::string RedactSecret(std::string_view text, std::string_view password);

}  // namespace ks::plugins::live
