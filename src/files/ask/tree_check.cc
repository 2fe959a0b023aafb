// The parse-tree stage: DuckDB's own parser serialises the statement and the
// walk below admits only dataset tables, the query's common table expressions,
// unnest as a table function, and functions that stay inside the loaded data.
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <string>
#include <string_view>

#include "files/ask/gate_internal.h"
#include "files/ask/pycompat.h"

namespace ks::files::ask {
namespace {

constexpr std::string_view kDeniedPrefixes[] = {
    // Files, other databases, the network, settings and the engine's own state.
    "read_",
    "glob",
    "query",
    "pragma",
    "duckdb_",
    "sniff_",
    "parquet_",
    "iceberg_",
    "delta_",
    "sqlite_",
    "postgres_",
    "mysql_",
    "http",
    "getenv",
    "current_setting",
    "load_",
    "install_",
    "which_secret",
    "sql_auto_complete",
    "json_execute_serialized_sql",
    "arrow_scan",
    "seq_scan",
    // Binds a query of its own in the files database: it opens the files that
    // query names and shows the columns of any table.
    "json_serialize_plan",
    // Read the catalog (view and constraint text, types, database sizes)
    // through the engine's metadata functions.
    "pg_get_",
    "format_type",
    "get_block_size",
    // Change or read the session's state: sequences, the random seed, session
    // variables, the log, checkpoints.
    "nextval",
    "currval",
    "setseed",
    "getvariable",
    "write_log",
    "enable_logging",
    "disable_logging",
    "truncate_duckdb_logs",
    "checkpoint",
    "force_checkpoint",
};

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

}  // namespace

std::string NullNonFinite(std::string_view json) {
  static constexpr std::string_view kWords[] = {"-Infinity", "Infinity", "NaN"};
  std::string out;
  out.reserve(json.size());
  bool in_string = false;
  for (size_t pos = 0; pos < json.size();) {
    const char c = json[pos];
    if (in_string) {
      if (c == '\\' && pos + 1 < json.size()) {
        out.append(json.substr(pos, 2));
        pos += 2;
        continue;
      }
      if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else {
      bool replaced = false;
      for (std::string_view word : kWords) {
        if (json.substr(pos).starts_with(word)) {
          out.append("null");
          pos += word.size();
          replaced = true;
          break;
        }
      }
      if (replaced) continue;
    }
    out.push_back(c);
    ++pos;
  }
  return out;
}

std::string_view Str(const nlohmann::json& obj, std::string_view key) {
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return {};
  return it->get_ref<const std::string&>();
}

std::optional<RecursiveCteParts> SplitRecursiveCte(const nlohmann::json& value,
                                                   const std::string& self) {
  const nlohmann::json* node = Path(value, {"query", "node"});
  if (node == nullptr || !node->is_object() || Str(*node, "type") != "RECURSIVE_CTE_NODE") {
    return std::nullopt;
  }
  RecursiveCteParts parts;
  parts.rest = value;
  nlohmann::json& rest_node = parts.rest["query"]["node"];
  if (const auto right = rest_node.find("right"); right != rest_node.end()) {
    parts.recursive_term = std::move(*right);
    rest_node.erase("right");
  }
  parts.recursive_scope_extra.insert(self);
  if (const nlohmann::json* map = Path(*node, {"cte_map", "map"});
      map != nullptr && map->is_array()) {
    for (const nlohmann::json& entry : *map) {
      if (entry.is_object()) parts.recursive_scope_extra.insert(FoldName(Str(entry, "key")));
    }
  }
  return parts;
}

std::optional<CteSet> ScopeAfterCtes(
    const nlohmann::json& node, const CteSet& scope,
    const std::function<bool(const nlohmann::json& body, const CteSet& visible)>& visit) {
  CteSet inner = scope;
  const auto cte_map = node.find("cte_map");
  if (cte_map == node.end() || !cte_map->is_object()) return inner;
  const auto map = cte_map->find("map");
  if (map == cte_map->end() || !map->is_array()) return inner;
  for (const nlohmann::json& entry : *map) {
    if (!entry.is_object()) continue;
    const std::string key = FoldName(Str(entry, "key"));
    const auto value = entry.find("value");
    if (value != entry.end()) {
      if (auto parts = SplitRecursiveCte(*value, key)) {
        if (visit(parts->rest, inner)) return std::nullopt;
        CteSet with_self = inner;
        with_self.insert(parts->recursive_scope_extra.begin(), parts->recursive_scope_extra.end());
        if (visit(parts->recursive_term, with_self)) return std::nullopt;
      } else if (visit(*value, inner)) {
        return std::nullopt;
      }
    }
    inner.insert(key);
  }
  return inner;
}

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

  Refusal refusal;
  const std::optional<CteSet> after =
      ScopeAfterCtes(node, scope, [&](const nlohmann::json& body, const CteSet& visible) {
        refusal = CheckTree(body, visible);
        return refusal.has_value();
      });
  if (!after) return refusal;
  const CteSet& inner = *after;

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
    if (inner.count(FoldName(table)) == 0 && !IsDatasetName(table)) return NotDataset(table);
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
    const std::string text = parser.parser->Serialize(cleaned);
    out.result = nlohmann::json::parse(text, nullptr, false);
    // A literal such as 1e999 is written as Infinity, which is no JSON.
    if (out.result.is_discarded()) {
      out.result = nlohmann::json::parse(NullNonFinite(text), nullptr, false);
    }
  } catch (const std::exception& e) {  // the parser failing leaves the strict token check to decide
    out.failure = e.what();
  }
  return out;
}

Refusal ValidateDuckDB(std::string_view cleaned, const ParserState& parser) {
  return ValidateDuckDB(cleaned, SerializeSql(cleaned, parser));
}

Refusal ValidateDuckDB(std::string_view cleaned, const Serialized& serialized) {
  // DuckDB's parser reads up to the first NUL byte: whatever follows it would
  // reach a caller unchecked.
  if (cleaned.find('\0') != std::string_view::npos) return UnsafeQueryError(kMsgSingleSelect);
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
