/*
 * Narrows, converts and stores the table catalogue read from a live database. A chosen list from
 * the settings filters the connector's catalogue first; the result is then turned into the
 * plug-in's records, where each column gets a kind from its type name and a personal flag from the
 * marks or its own name. Separately, the connector's catalogue is written to JSON and read back,
 * and the two directions must agree on their keys. Nothing here keeps state between calls.
 */
#include "plugins/live/catalog.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_split.h>

#include <algorithm>

#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "live/answerkit/kit.h"
#include "live/answerkit/masking.h"

namespace ks::plugins::live {
namespace {

// Plain substring search that respects case, so KindOf lower-cases the type name before calling
// it.
bool ContainsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) {
    return absl::StrContains(ToAbsl(text), ToAbsl(part));
  });
}

// Builds the key under which PersonalMap holds a column: "sales.orders.email", or "orders.email"
// without a schema. Case is kept, so a mark must be spelled as the catalogue spells the column.
std::string ColumnKey(std::string_view schema, std::string_view table, std::string_view column) {
  return schema.empty() ? ks::StrCat(table, ".", column)
                        : ks::StrCat(schema, ".", table, ".", column);
}

}  // namespace

// Blank pieces are dropped and repeats kept: "Sales.Orders, ;customers" gives {"sales.orders",
// "customers"}. A blank setting gives an empty list, which FilterCatalog takes as no restriction.
std::vector<std::string> ChosenTables(const plugin::Config& config) {
  std::vector<std::string> chosen;
  for (absl::string_view name : absl::StrSplit(config.Setting("tables"), absl::ByAnyChar(",\n;"))) {
    name = absl::StripAsciiWhitespace(name);
    if (!name.empty()) chosen.push_back(absl::AsciiStrToLower(name));
  }
  return chosen;
}

// Expects `chosen` in lower case, as ChosenTables returns it. A bare "orders" keeps the table of
// that name in every schema. Tables stay in catalogue order, and a chosen name that matches
// nothing is passed over; if none match, the result has no tables rather than all.
connectors::Catalog FilterCatalog(const connectors::Catalog& catalog,
                                  const std::vector<std::string>& chosen) {
  if (chosen.empty()) return catalog;
  auto is_chosen = [&](const std::string& name) {
    return std::find(chosen.begin(), chosen.end(), absl::AsciiStrToLower(name)) != chosen.end();
  };
  // The routines are kept whole; the choice applies to tables only.
  connectors::Catalog kept{.routines = catalog.routines, .fetched_at = catalog.fetched_at};
  for (const connectors::Table& table : catalog.tables) {
    if (is_chosen(ks::StrCat(table.schema, ".", table.name)) || is_chosen(table.name)) {
      kept.tables.push_back(table);
    }
  }
  return kept;
}

// Marks can only add to what the name test finds: an entry of false does not clear a column whose
// name looks personal.
bool IsPersonal(const PersonalMap& personal, std::string_view schema, std::string_view table,
                std::string_view column) {
  auto marked = personal.find(ColumnKey(schema, table, column));
  return (marked != personal.end() && marked->second) || ks::live::answerkit::LooksPersonal(column);
}

// Keys and routines are not carried over; use the connector's catalogue where they are needed.
plugin::Catalog ConvertCatalog(const connectors::Catalog& catalog, const PersonalMap& personal) {
  plugin::Catalog converted;
  for (const connectors::Table& table : catalog.tables) {
    plugin::Table& out = converted.tables.emplace_back();
    out.schema = table.schema;
    out.name = table.name;
    out.kind = table.kind;
    out.comment = table.comment;
    out.row_estimate = table.row_estimate;
    for (const connectors::Column& column : table.columns) {
      out.columns.push_back(
          {.name = column.name,
           .db_type = column.data_type,
           .kind = KindOf(column.data_type),
           .nullable = column.nullable,
           .comment = column.comment,
           .distinct_estimate = column.distinct_estimate,
           .personal = IsPersonal(personal, table.schema, table.name, column.name)});
    }
  }
  return converted;
}

// The order of the tests decides, because they look for substrings. "enum" contains "num", so the
// enum test has to come before the number test or such a column would be a number. "bit" is
// compared whole, so "bit varying" does not become a bool.
std::string KindOf(std::string_view db_type) {
  const std::string lower = absl::AsciiStrToLower(ToAbsl(db_type));
  if (lower.empty()) return "other";
  if (ContainsAny(lower, {"date", "time"})) return "date";
  if (absl::StrContains(lower, "bool") || lower == "bit") return "bool";
  if (absl::StrContains(lower, "enum")) return "text";
  if (ContainsAny(lower, {"int", "num", "dec", "float", "double", "real", "money"})) {
    return "number";
  }
  if (ks::live::answerkit::IsText(lower) || absl::StrContains(lower, "clob")) return "text";
  return "other";
}

// Splits at the last dot, so "db.sales.orders" gives {"db.sales", "orders"}.
std::pair<std::string, std::string> SplitRef(std::string_view ref) {
  const size_t dot = ref.rfind('.');
  if (dot == std::string_view::npos) return {"", std::string(ref)};
  return {std::string(ref.substr(0, dot)), std::string(ref.substr(dot + 1))};
}

// Unlike CatalogToJson, "columns" is a count here and "comment" is present only when there is one.
nlohmann::json AvailableTables(const connectors::Catalog& catalog) {
  nlohmann::json tables = nlohmann::json::array();
  for (const connectors::Table& table : catalog.tables) {
    nlohmann::ordered_json entry = {{"ref", ks::StrCat(table.schema, ".", table.name)},
                                    {"schema", table.schema},
                                    {"name", table.name},
                                    {"kind", table.kind},
                                    {"rows", table.row_estimate},
                                    {"columns", table.columns.size()}};
    if (!table.comment.empty()) entry["comment"] = table.comment;
    tables.push_back(nlohmann::json(std::move(entry)));
  }
  return tables;
}

// Each key written here is read by CatalogFromJson under the same name. Renaming one on one side
// only would silently give the default on reading, or throw for "tables" and "name".
nlohmann::json CatalogToJson(const connectors::Catalog& catalog) {
  nlohmann::json tables = nlohmann::json::array();
  for (const connectors::Table& table : catalog.tables) {
    nlohmann::json columns = nlohmann::json::array();
    for (const connectors::Column& column : table.columns) {
      columns.push_back({{"name", column.name},
                         {"data_type", column.data_type},
                         {"nullable", column.nullable},
                         {"comment", column.comment},
                         {"distinct_estimate", column.distinct_estimate}});
    }
    nlohmann::json keys = nlohmann::json::array();
    for (const connectors::ForeignKey& key : table.foreign_keys) {
      keys.push_back({{"name", key.name},
                      {"columns", key.columns},
                      {"ref_schema", key.ref_schema},
                      {"ref_table", key.ref_table},
                      {"ref_columns", key.ref_columns}});
    }
    tables.push_back({{"schema", table.schema},
                      {"name", table.name},
                      {"kind", table.kind},
                      {"comment", table.comment},
                      {"row_estimate", table.row_estimate},
                      {"columns", std::move(columns)},
                      {"primary_key", table.primary_key},
                      {"foreign_keys", std::move(keys)}});
  }
  return {{"tables", std::move(tables)},
          {"routines", catalog.routines},
          {"fetched_at", FormatRFC3339(catalog.fetched_at)}};
}

// Only "tables" and the names of tables and columns are required. Other absent keys take defaults,
// such as -1 for the estimates and true for nullable, but a key that is present with the wrong
// type still throws.
connectors::Catalog CatalogFromJson(const nlohmann::json& json) {
  try {
    connectors::Catalog catalog;
    for (const nlohmann::json& entry : json.at("tables")) {
      connectors::Table& table = catalog.tables.emplace_back();
      table.schema = entry.value("schema", "");
      table.name = entry.at("name").get<std::string>();
      table.kind = entry.value("kind", "");
      table.comment = entry.value("comment", "");
      table.row_estimate = entry.value("row_estimate", int64_t{-1});
      for (const nlohmann::json& column : entry.value("columns", nlohmann::json::array())) {
        table.columns.push_back(
            {.name = column.at("name").get<std::string>(),
             .data_type = column.value("data_type", ""),
             .nullable = column.value("nullable", true),
             .comment = column.value("comment", ""),
             .distinct_estimate = column.value("distinct_estimate", int64_t{-1})});
      }
      table.primary_key = entry.value("primary_key", std::vector<std::string>{});
      for (const nlohmann::json& key : entry.value("foreign_keys", nlohmann::json::array())) {
        table.foreign_keys.push_back(
            {.name = key.value("name", ""),
             .columns = key.value("columns", std::vector<std::string>{}),
             .ref_schema = key.value("ref_schema", ""),
             .ref_table = key.value("ref_table", ""),
             .ref_columns = key.value("ref_columns", std::vector<std::string>{})});
      }
    }
    catalog.routines = json.value("routines", std::vector<std::string>{});
    // A missing or unreadable time leaves fetched_at at its initial value instead of failing the
    // whole catalogue.
    if (auto at = ParseRFC3339(json.value("fetched_at", ""))) catalog.fetched_at = *at;
    return catalog;
  } catch (const nlohmann::json::exception& e) {
    // Turns the JSON library's exceptions into the project's own type, so callers need not catch
    // nlohmann's.
    throw InvalidArgument(e.what());
  }
}

}  // namespace ks::plugins::live
