// File: learn/expert_schema.h
//
// What an expert's query editor shows of a review item's data source: its tables, columns and
// published saved views, copied from the source's vocabulary.
//
// Thread-safe: no state of its own; see Learner.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/context.h"
#include "learn/learner.h"
#include "store/users.h"

namespace ks::learn {

struct SchemaColumn {
  std::string name;
  std::string type;
  std::string kind;
  std::string chat = {};
  bool personal = false;
};

struct SchemaTable {
  std::string ref;
  std::string label;
  std::string kind;
  std::vector<SchemaColumn> columns = {};
  std::string sql = {};  // a saved view's query; empty for a table
};

struct ExpertSchema {
  int64_t source_id = 0;
  std::string engine;
  std::string product;
  std::vector<SchemaTable> tables = {};
  std::vector<SchemaTable> views = {};
};

// {"source_id", "engine", "product", "tables", "views"}; a table's "sql" and a column's "chat"
// and "personal" are left out when empty.
nlohmann::ordered_json ToJson(const ExpertSchema& schema);

// The schema of the item's source, whatever the item's status. "KS3-3001" ("the item's data
// source was removed") for an item without a source; errors of reading the item, opening the
// source for `user` and building the vocabulary pass through.
ExpertSchema Schema(const Learner& learner, const Context& ctx, const store::User& user,
                    int64_t review_id);

}  // namespace ks::learn
