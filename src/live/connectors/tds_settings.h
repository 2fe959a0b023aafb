// File: live/connectors/tds_settings.h
//
// What db-lib takes only from its settings file: the encryption level, the CA file and the
// host-name check. The program keeps one owner-only file in the data folder with a section per
// SQL Server source, named in FREETDSCONF, which db-lib reads at each login.
//
// Example:
//   UseTdsSettingsIn(data_dir);   // at start, before other threads read the environment
//   const TdsSection section = TdsSectionFor(target);   // throws ks::InvalidArgument
//   WriteTdsSection(section);     // then dbopen(login, section.name)
#pragma once

#include <filesystem>
#include <string>

#include "live/connectors/mssql_dsn.h"

namespace ks::live::connectors {

// Empties (or makes) "freetds.conf" in `data_dir`, owner-only, and names it in FREETDSCONF.
// REQUIRES: no other thread reads or changes the environment meanwhile.
void UseTdsSettingsIn(const std::filesystem::path& data_dir);

struct TdsSection {
  std::string name;  // what the login names as its server
  std::string text;  // the section, heading included
};

// The section of `target`'s source: its server, TDS 7.4 and the encryption its "encrypt" key
// asks for; "true" checks the certificate against the "certificate" file (the system's CA
// bundle without one) and the host name. Throws ks::InvalidArgument for a value a settings line
// cannot hold, a CA file that cannot be read, or a "hostNameInCertificate" other than the host.
TdsSection TdsSectionFor(const MssqlTarget& target);

// What a login that failed short of the server's answer needed of the server when `target`
// requires encryption (starting "; "), else "".
std::string TdsEncryptionNeeds(const MssqlTarget& target);

// Puts `section` into the file FREETDSCONF names, in place of the source's earlier one.
// Thread-safe. Throws ks::Internal when FREETDSCONF was not set up.
void WriteTdsSection(const TdsSection& section);

}  // namespace ks::live::connectors
