/*
 * Maps engine names and their aliases onto four fixed names, and those names onto labels for
 * people; unknown names throw in the first direction and pass through in the second.
 */
#include "live/engine/engine.h"

#include <array>
#include <utility>

#include "base/errors.h"
#include "base/text.h"

namespace ks::live::engine {

Engine Parse(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kNames = {{
      {"postgres", kPostgres},
      {"pg", kPostgres},
      {"postgresql", kPostgres},
      {"mysql", kMySQL},
      {"mariadb", kMySQL},
      {"mssql", kMSSQL},
      {"sqlserver", kMSSQL},
      {"oracle", kOracle},
  }};
  for (const auto& [alias, engine] : kNames) {
    if (alias == name) return Engine(engine);
  }
  Errorf<InvalidArgument>(
      "unknown database engine %s (expected postgres, mysql (also for MariaDB), mssql or oracle)",
      Quote(name));
}

// Compares with the fixed names only, so an alias is not resolved: "pg" comes back as "pg", not
// "PostgreSQL".
std::string Label(std::string_view engine) {
  if (engine == kPostgres) return "PostgreSQL";
  if (engine == kMySQL) return "MySQL / MariaDB";
  if (engine == kMSSQL) return "SQL Server";
  if (engine == kOracle) return "Oracle";
  return std::string(engine);
}

}  // namespace ks::live::engine
