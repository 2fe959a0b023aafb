// File: answer/sql_engines.h (tests)
//
// The three engines the written SQL is run on in tests: in-memory DuckDB, and the shared
// PostgreSQL and MariaDB test servers, each with one connection whose session is pinned the
// way live connectors pin theirs (standard strings, backslash escapes as the writer expects).
// Rows come back as text, numbers normalised so that the engines compare equal.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ks::answer::testing {

using Rows = std::vector<std::vector<std::string>>;

class TestEngine {
 public:
  virtual ~TestEngine() = default;
  // The writer's engine name: "duckdb", "postgres" or "mysql".
  virtual std::string Name() const = 0;
  virtual std::string QuoteLeft() const = 0;
  virtual std::string QuoteRight() const = 0;
  // Runs setup SQL; throws std::runtime_error on failure.
  virtual void Exec(const std::string& sql) = 0;
  // Runs a query; throws std::runtime_error with the engine's message on failure.
  virtual Rows Query(const std::string& sql) = 0;
};

std::unique_ptr<TestEngine> OpenDuckDB();
std::unique_ptr<TestEngine> OpenPostgres();
std::unique_ptr<TestEngine> OpenMariaDB();

// A cell as text: NULL as "NULL"; a number as its shortest form with at most 6 decimals.
std::string NormalCell(const char* cell);

}  // namespace ks::answer::testing
