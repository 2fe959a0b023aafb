#include <map>

#include "base/errors.h"
#include "base/text.h"
#include "live/connectors/connector.h"
#include "live/connectors/mssql.h"
#include "live/connectors/mysql.h"
#include "live/connectors/oracle_target.h"
#include "live/connectors/postgres.h"

namespace ks::live::connectors {
namespace {

// Filled once, on first use, and only read afterwards. MariaDB sources carry the engine "mysql".
const std::map<Engine, Opener, std::less<>>& Openers() {
  static const std::map<Engine, Opener, std::less<>> kOpeners = {
      {Engine(engine::kPostgres), &OpenPostgres},
      {Engine(engine::kMySQL), &OpenMySql},
      {Engine(engine::kMSSQL), &OpenMssql},
      {Engine(engine::kOracle), &OpenOracle},
  };
  return kOpeners;
}

}  // namespace

std::unique_ptr<Connector> Open(const Config& cfg) {
  const auto it = Openers().find(cfg.engine);
  if (it == Openers().end()) Errorf<NotFound>("no connector for engine %s", Quote(cfg.engine));
  Config filled = cfg;
  filled.limits = cfg.limits.WithDefaults();
  return it->second(filled);
}

}  // namespace ks::live::connectors
