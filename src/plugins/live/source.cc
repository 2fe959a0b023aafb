/*
 * Serves a live source from two places: the database, through one connector opened on demand and
 * shared under mu_, and the snapshot kept from the last test. Health, introspection and sampling
 * go to the connector; the dialect, the model's table list and the cached samples read the
 * snapshot and open nothing. The configuration is fixed at construction, so it is read without the
 * lock. Text from a failed open, ping, introspection or sample is masked before it leaves.
 */
#include "plugins/live/source.h"

#include <absl/time/clock.h>

#include <utility>

#include "base/errors.h"
#include "base/strings.h"
#include "live/answerkit/masking.h"
#include "live/dialect/rules.h"
#include "live/entra/entra_auth.h"
#include "plugin/errors.h"
#include "plugins/live/catalog.h"
#include "plugins/live/sign_in.h"

namespace ks::plugins::live {

LiveSource::LiveSource(const Kind& kind, plugin::Config config, connectors::Config cc)
    : kind_(kind), config_(std::move(config)), cc_(std::move(cc)) {}

std::string LiveSource::Redact(const std::exception& error) const {
  return RedactSecret(error.what(), cc_.password);
}

std::shared_ptr<connectors::Connector> LiveSource::Connector() const {
  // The lock is held through the opening, so two first requests cannot open two pools; the second
  // waits and gets the same connector. When opening throws, conn_ is still null.
  std::lock_guard lock(mu_);
  if (conn_ == nullptr) {
    if (cc_.engine == "mssql" && SignInModeOf(config_.Setting("auth")).starts_with("entra-")) {
      throw plugin::Invalid("", std::string(ks::live::entra::kDriverCannotSignInText));
    }
    try {
      conn_ = connectors::Open(cc_);
    } catch (const std::exception& e) {
      // Any failure's text may carry the password: it is redacted.
      throw plugin::Invalid("", Redact(e));
    }
  }
  return conn_;
}

void LiveSource::Close() {
  std::shared_ptr<connectors::Connector> open;
  {
    std::lock_guard lock(mu_);
    // The pointer is taken out under the lock and closed after its release, so requests do not
    // wait on the closing. A second Close finds null and does nothing; a later Connector() opens a
    // new one.
    open = std::exchange(conn_, nullptr);
  }
  // A query still running holds its own reference; the last holder frees the pool.
  if (open != nullptr) open->Close();
}

plugin::Dialect LiveSource::GetDialect() const {
  plugin::Dialect dialect;
  dialect.engine = cc_.engine;
  if (config_.snapshot) {
    dialect.product = config_.snapshot->server;
    const nlohmann::json& major = config_.snapshot->extra.value("major", nlohmann::json());
    if (major.is_number()) dialect.major = static_cast<int>(major.get<double>());
  }
  // The rules depend on the major version and product, so this comes after the snapshot is read;
  // for an untested source both still have their defaults.
  dialect.rules = ks::live::dialect::RulesFor(dialect.engine, dialect.major, dialect.product);
  if (cc_.engine == "mssql") {
    dialect.limit = "TOP";
    dialect.quote_left = "[";
    dialect.quote_right = "]";
  } else {
    dialect.limit = cc_.engine == "oracle" ? "FETCH FIRST" : "LIMIT";
    dialect.quote_left = dialect.quote_right = cc_.engine == "mysql" ? "`" : "\"";
  }
  return dialect;
}

plugin::Health LiveSource::GetHealth(const Context& ctx) const {
  plugin::Health health{.checked_at = absl::Now()};
  try {
    std::shared_ptr<connectors::Connector> connector = Connector();
    // The inner try takes ping failures, the outer one a connector that could not be opened, whose
    // text Connector() has already prepared for showing.
    try {
      const connectors::ServerInfo info =
          connector->Ping(ctx.WithTimeout(cc_.limits.connect_timeout));
      health.status = "healthy";
      health.detail = info.product;
    } catch (const std::exception& e) {
      // A health check reports every failure as the source's state, its text redacted.
      health.status = "failing";
      health.detail = Redact(e);
    }
  } catch (const plugin::Invalid& e) {
    health.status = "failing";
    health.detail = e.what();
  }
  return health;
}

plugin::Catalog LiveSource::Introspect(const Context& ctx) const {
  // Stays outside the try so that an opening failure keeps its type, plugin::Invalid, and is not
  // turned into Unavailable.
  std::shared_ptr<connectors::Connector> connector = Connector();
  connectors::Catalog catalog;
  try {
    catalog = connector->Introspect(ctx);
  } catch (const std::exception& e) {
    // Any failure's text may carry the password: it is redacted.
    throw Unavailable(Redact(e));
  }
  return ConvertCatalog(FilterCatalog(catalog, ChosenTables(config_)), config_.personal);
}

std::vector<std::string> LiveSource::Sample(const Context& ctx, const std::string& table,
                                            const std::string& column, int n) const {
  constexpr int kDefaultSample = 25;
  constexpr int kMostSample = 100;
  const auto [schema, name] = SplitRef(table);
  // Tested before the connector is fetched, so a refused column opens no connection.
  if (IsPersonal(config_.personal, schema, name, column)) throw plugin::PersonalColumnError();
  std::shared_ptr<connectors::Connector> connector = Connector();
  try {
    // A count outside 1 to 100 gets the default and is not clamped: 100 stays 100, but 0 and 500
    // both become 25.
    return connector->Sample(ctx, schema, name, column,
                             n >= 1 && n <= kMostSample ? n : kDefaultSample);
  } catch (const std::exception& e) {
    // Any failure's text may carry the password: it is redacted.
    throw Unavailable(Redact(e));
  }
}

connectors::Catalog LiveSource::SnapshotCatalog() const {
  // The contains test must come first: on a const JSON object, [] with a missing key is undefined
  // behaviour.
  if (!config_.snapshot || !config_.snapshot->extra.contains("catalog")) {
    throw plugin::NotTestedError();
  }
  try {
    return CatalogFromJson(config_.snapshot->extra["catalog"]);
  } catch (const InvalidArgument&) {
    Wrap("the cached table list is unreadable; test the source again");
  }
}

std::vector<answer::LiveCatalog::KeyedTable> LiveSource::ModelCatalog() const {
  std::vector<KeyedTable> tables;
  // Naming the data member directly keeps the returned temporary alive for the whole loop.
  for (const connectors::Table& table : SnapshotCatalog().tables) {
    tables.push_back(
        {table.schema.empty() ? table.name : table.schema + "." + table.name, table.primary_key});
  }
  return tables;
}

std::unordered_map<std::string, std::vector<std::string>> LiveSource::CachedSamples() const {
  std::unordered_map<std::string, std::vector<std::string>> samples;
  if (!config_.snapshot) return samples;
  const nlohmann::json& kept = config_.snapshot->extra.value("samples", nlohmann::json());
  if (!kept.is_object()) return samples;
  for (const auto& [key, values] : kept.items()) {
    if (!values.is_array()) continue;
    // The key is schema.table.column; the column is what follows the last ".", so a schema
    // or table name holding "." still finds its column's name test and its marked key.
    const size_t column_at = key.rfind('.');
    if (column_at == std::string::npos) continue;
    // Either a mark or the column's name is enough to withhold the samples. The test runs on
    // reading, so a mark newer than the snapshot still counts.
    auto marked = config_.personal.find(key);
    const bool personal =
        (marked != config_.personal.end() && marked->second) ||
        ks::live::answerkit::LooksPersonal(std::string_view(key).substr(column_at + 1));
    if (personal) continue;
    std::vector<std::string>& texts = samples[key];
    for (const nlohmann::json& value : values) {
      if (value.is_string()) texts.push_back(value.get<std::string>());
    }
  }
  return samples;
}

}  // namespace ks::plugins::live
