// File: backup/verify.h
//
// Backup verification: proves, before anything in a data folder is touched, that a backup's
// files can be used and belong together. app.db must be an intact SQLite database, vault.key
// must open the secrets sealed in that very copy, and files.duckdb must open as a DuckDB
// database. Verification only reads: both databases are opened read-only and nothing is
// written into the folder.
//
// Every refusal is one sentence naming the file and the backup, fit to show an administrator.
// Thread-safe: no state of its own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "store/sqlite.h"

namespace ks::backup {

// Checks the backup folder at `path`: refused by OpenBackup, or any refusal of VerifyAs.
void Verify(const std::filesystem::path& path);

// Checks the files in `folder`, naming `label` (the backup's path) in every message. Stops at
// the first failure. Restore checks its staged copies with it.
void VerifyAs(const std::filesystem::path& folder, const std::string& label);

// One sealed value of the database and the context it was sealed for (empty for unbound).
struct Sealed {
  std::string sealed;
  std::string context;
};

// Up to three sealed source secrets and at most one live API key of an open application
// database. A database without the tables gives fewer or none. Throws other database errors.
std::vector<Sealed> SealedSample(store::Conn& db);

}  // namespace ks::backup
