// File: plugins/live/catalog.h
//
// The catalogue of a live source: the connector's tables narrowed to the ones an administrator
// chose (setting "tables"), converted to the plug-in contract's records with each column typed
// and flagged when personal, and the connector catalogue's JSON form kept in a test snapshot.
//
// Example:
//   connectors::Catalog chosen = FilterCatalog(read, ChosenTables(config));
//   plugin::Catalog shown = ConvertCatalog(chosen, config.personal);
//
// Pure functions; safe from any thread.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "live/connectors/types.h"
#include "plugin/records.h"
#include "plugins/live/settings.h"

namespace ks::plugins::live {

using PersonalMap = std::map<std::string, bool>;

// The lower-cased names of setting "tables" (split at commas, line feeds and semicolons).
std::vector<std::string> ChosenTables(const plugin::Config& config);

// The tables whose "schema.name", or else bare name, is among `chosen` (lower-cased); all
// tables when `chosen` is empty.
connectors::Catalog FilterCatalog(const connectors::Catalog& catalog,
                                  const std::vector<std::string>& chosen);

// Whether schema.table.column is personal: marked in `personal`, or its name looks personal.
bool IsPersonal(const PersonalMap& personal, std::string_view schema, std::string_view table,
                std::string_view column);

plugin::Catalog ConvertCatalog(const connectors::Catalog& catalog, const PersonalMap& personal);

// The column kind of a database type name: "date", "bool", "number", "text" or "other".
std::string KindOf(std::string_view db_type);

// "sales.orders" -> {"sales", "orders"}; a name without "." has an empty schema.
std::pair<std::string, std::string> SplitRef(std::string_view ref);

// Every table the login can read, as the table chooser lists them.
nlohmann::json AvailableTables(const connectors::Catalog& catalog);

// The connector catalogue's stored form (keys "tables", "routines", "fetched_at") and back.
// CatalogFromJson throws ks::InvalidArgument on a value of the wrong shape.
nlohmann::json CatalogToJson(const connectors::Catalog& catalog);
connectors::Catalog CatalogFromJson(const nlohmann::json& json);

}  // namespace ks::plugins::live
