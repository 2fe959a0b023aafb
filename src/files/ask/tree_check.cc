// The parse-tree stage: DuckDB's own parser serialises the statement and the
// walk below admits only dataset tables, the query's common table expressions,
// unnest as a table function, and functions that stay inside the loaded data.
#include <string>
#include <string_view>

#include "absl/strings/str_format.h"
#include "absl/strings/str_join.h"
#include "files/ask/gate_internal.h"
#include "files/ask/pycompat.h"

namespace ks::files::ask {
namespace {

constexpr std::string_view kDeniedPrefixes[] = {
    "read_",     "glob",         "query",      "pragma",      "duckdb_",
    "sniff_",    "parquet_",     "iceberg_",   "delta_",      "sqlite_",
    "postgres_", "mysql_",       "http",       "getenv",      "current_setting",
    "load_",     "install_",     "which_secret", "sql_auto_complete",
    "json_execute_serialized_sql", "arrow_scan", "seq_scan",
};

// The text member `key` of an object, or empty.
std::string_view Str(const nlohmann::json& obj, std::string_view key) {
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

// obj[k1][k2]... when every step is an object; null otherwise.
const nlohmann::json* Path(const nlohmann::json& obj,
                           std::initializer_list<std::string_view> keys) {
  const nlohmann::json* cur = &obj;
  for (std::string_view key : keys) {
    if (!cur->is_object()) return nullptr;
    const auto it = cur->find(key);
    if (it == cur->end()) return nullptr;
    cur = &*it;
  }
  return cur;
}

bool IsRecursiveCte(const nlohmann::json& entry_value) {
  const nlohmann::json* node = Path(entry_value, {"query", "node"});
  return node != nullptr && node->is_object() && Str(*node, "type") == "RECURSIVE_CTE_NODE";
}

}  // namespace

bool DeniedFunction(std::string_view name) {
  const std::string lower = LowerText(name);
  if (lower == "error") return true;
  for (std::string_view prefix : kDeniedPrefixes) {
    if (std::string_view(lower).starts_with(prefix)) return true;
  }
  return false;
}

// Walks the scope of common table expressions the way DuckDB binds them: an
// expression may read the ones before it (and itself when recursive), the body
// may read them all.
Refusal CheckTree(const nlohmann::json& node, const CteSet& scope) {
  if (node.is_array()) {
    for (const nlohmann::json& element : node) {
      if (auto r = CheckTree(element, scope)) return r;
    }
    return std::nullopt;
  }
  if (!node.is_object()) return std::nullopt;

  CteSet inner = scope;
  const auto cte_map = node.find("cte_map");
  if (cte_map != node.end() && cte_map->is_object()) {
    const auto map = cte_map->find("map");
    if (map != cte_map->end() && map->is_array()) {
      for (const nlohmann::json& entry : *map) {
        if (!entry.is_object()) continue;
        const std::string key = LowerText(Str(entry, "key"));
        const auto value = entry.find("value");
        if (value != entry.end()) {
          if (IsRecursiveCte(*value)) {
            CteSet with_self = inner;
            with_self.insert(key);
            if (auto r = CheckTree(*value, with_self)) return r;
          } else if (auto r = CheckTree(*value, inner)) {
            return r;
          }
        }
        inner.insert(key);
      }
    }
  }

  const std::string_view type = Str(node, "type");
  if (type == "BASE_TABLE") {
    const std::string_view table = Str(node, "table_name");
    const std::string_view schema = Str(node, "schema_name");
    const std::string_view catalog = Str(node, "catalog_name");
    if (!schema.empty() || !catalog.empty()) {
      std::vector<std::string> parts;
      for (std::string_view part : {catalog, schema, table}) {
        if (!part.empty()) parts.emplace_back(part);
      }
      return NotDataset(absl::StrJoin(parts, "."));
    }
    if (inner.count(LowerText(table)) == 0 && !IsDatasetName(table)) return NotDataset(table);
  } else if (type == "TABLE_FUNCTION") {
    const nlohmann::json* function = Path(node, {"function"});
    const std::string_view name =
        function != nullptr && function->is_object() ? Str(*function, "function_name") : "";
    if (LowerText(name) != "unnest") {
      return UnsafeQueryError(absl::StrFormat(
          "Query reads from '%s', which is not an ingested dataset. Queries may only read "
          "tables created by ingesting your data.",
          name));
    }
  } else if (type == "SHOW_REF") {
    return UnsafeQueryError(kMsgDescribe);
  }

  const auto function_name = node.find("function_name");
  if (function_name != node.end() && function_name->is_string() &&
      DeniedFunction(function_name->get_ref<const std::string&>())) {
    return ReadsOutside(function_name->get_ref<const std::string&>());
  }

  for (auto it = node.begin(); it != node.end(); ++it) {
    if (it.key() == "cte_map") continue;
    if (auto r = CheckTree(it.value(), inner)) return r;
  }
  return std::nullopt;
}

Serialized SerializeSql(std::string_view cleaned, const ParserState& parser) {
  Serialized out;
  if (parser.parser == nullptr) {
    out.failure = parser.error;
    return out;
  }
  try {
    out.result = nlohmann::json::parse(parser.parser->Serialize(cleaned), nullptr, false);
  } catch (const std::exception& e) {
    out.failure = e.what();
  }
  return out;
}

Refusal ValidateDuckDB(std::string_view cleaned, const ParserState& parser) {
  return ValidateDuckDB(cleaned, SerializeSql(cleaned, parser));
}

Refusal ValidateDuckDB(std::string_view cleaned, const Serialized& serialized) {
  const nlohmann::json& result = serialized.result;
  if (serialized.failure || result.is_discarded() || !result.is_object()) {
    return CheckTokensStrict(cleaned);
  }
  const auto error = result.find("error");
  if (error != result.end() && error->is_boolean() && error->get<bool>()) {
    // A statement DuckDB cannot parse would only fail later; say why now.
    if (Str(result, "error_type") == "parser") return CouldNotRead(Str(result, "error_message"));
    const DuckTokens toks = DuckTokenize(cleaned);
    if (!toks.error && HasWordToken(toks.toks, {"pivot", "unpivot"})) {
      return CheckTokensStrict(cleaned);
    }
    return UnsafeQueryError(kMsgSingleSelect);
  }
  const auto statements = result.find("statements");
  if (statements == result.end() || !statements->is_array() || statements->size() != 1) {
    return UnsafeQueryError(kMsgMultiple);
  }
  return CheckTree((*statements)[0], CteSet{});
}

}  // namespace ks::files::ask
