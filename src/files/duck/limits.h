// File: files/duck/limits.h
//
// Resource limits of the DuckDB databases the program keeps open at once
// (the files database, one per result-area session). LimitDuck caps one
// open database at a number of worker threads and a share of the machine's
// memory; ParseDuckSize reads the memory sizes DuckDB writes ("12.7 GiB").
//
// Stateless; LimitDuck runs once on a handle just opened, before anyone else
// uses it. Memory limits are written as a count of 1,048,576-byte units with
// the unit "MB", which DuckDB reads as millions of bytes.
//
// Example:
//   duck::Database db(path);
//   duck::Connection conn(db);
//   duck::LimitDuck(conn.get(), 4, 0.375);   // throws on failure
#pragma once

#include <duckdb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ks::files::duck {

// The least memory limit LimitDuck sets (256 MiB).
inline constexpr int64_t kMinMemoryLimit = 268435456;

// Sets `threads` worker threads and a memory limit of `fraction` of the
// machine's memory (estimated from DuckDB's default limit, 80% of it), at
// least kMinMemoryLimit. REQUIRES: the memory limit is still the default.
// Throws the first failure; the thread count stays set when a later step
// fails.
void LimitDuck(duckdb_connection conn, int threads, double fraction);

// The statement LimitDuck runs when DuckDB reports its default limit as
// `current`. Throws "DuckDB's memory limit %q is not understood" when that
// text is no positive size.
std::string MemoryLimitStatement(std::string_view current, double fraction);

// Bytes of a size such as "12.7 GiB", "1.5 gb" or "1024"; nullopt when the
// text does not read as a size.
std::optional<int64_t> ParseDuckSize(std::string_view text);

}  // namespace ks::files::duck
