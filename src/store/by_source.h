// File: store/by_source.h
//
// Reading the rows of several sources in one statement, for pages that show many sources at
// once. The ids travel as one bound JSON array, so one statement text serves any number of
// sources and is prepared once per connection. Used inside the store only.
//
// Example:
//   Stmt stmt = conn.Prepare(absl::StrCat("SELECT ... WHERE source_id IN ", kEachId));
//   stmt.Bind(1, IdsJson(source_ids));
#pragma once

#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/sqlite.h"
#include "store/store.h"

namespace ks::store {

// Follows `IN ` and takes IdsJson(ids) as its one parameter.
inline constexpr const char* kEachId = "(SELECT value FROM json_each(?))";

inline std::string IdsJson(const std::vector<int64_t>& ids) {
  return absl::StrCat("[", absl::StrJoin(ids, ","), "]");
}

// The rows `select` (a SELECT up to its WHERE) gives for `source_ids`, each made by `read_row`
// and keyed by its source_id; at most one row per source. Nothing, without reading, for no ids.
template <class Row>
std::map<int64_t, Row> RowsBySource(Store& store, const char* select,
                                    const std::vector<int64_t>& source_ids,
                                    Row (*read_row)(const Stmt&)) {
  if (source_ids.empty()) return {};
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(absl::StrCat(select, "WHERE source_id IN ", kEachId));
    stmt.Bind(1, IdsJson(source_ids));
    std::map<int64_t, Row> out;
    while (stmt.Step()) {
      Row row = read_row(stmt);
      const int64_t id = row.source_id;
      out.emplace(id, std::move(row));
    }
    return out;
  });
}

}  // namespace ks::store
