// Helpers for store tests: databases built at a chosen schema version.
#pragma once

#include <filesystem>
#include <string>

#include "store/sqlite.h"

namespace ks::store::testing {

// Opens (creating) a plain read-write connection with foreign keys on.
Conn OpenPlain(const std::filesystem::path& path);

// Creates a database at `path` with migrations 1..version applied and
// recorded, as an older program would have left it.
void MakeDatabaseAt(const std::filesystem::path& path, int version);

// The recorded versions, in row order, joined by commas ("1,2,3").
std::string RecordedVersions(const std::filesystem::path& path);

}  // namespace ks::store::testing
