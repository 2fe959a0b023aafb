// File: live/engine/engine.h
//
// The names of the database engines that live sources can reach. An engine is a plain text so
// that a stored name this program does not know still round-trips; Parse tells known names
// (and their aliases) from the rest.
//
// Example:
//   Engine e = engine::Parse("postgresql");   // "postgres"
//   engine::Label(e);                          // "PostgreSQL"
#pragma once

#include <string>
#include <string_view>

namespace ks::live::engine {

using Engine = std::string;

inline constexpr std::string_view kPostgres = "postgres";
inline constexpr std::string_view kMySQL = "mysql";  // also MariaDB
inline constexpr std::string_view kMSSQL = "mssql";
inline constexpr std::string_view kOracle = "oracle";

// The engine a name stands for, compared exactly (no case folding, no trimming). Throws
// ks::InvalidArgument for a name that is neither an engine nor a known alias.
Engine Parse(std::string_view name);

// The engine's name for people ("PostgreSQL"); an unknown value is returned unchanged.
std::string Label(std::string_view engine);

}  // namespace ks::live::engine
