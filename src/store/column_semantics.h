// File: store/column_semantics.h
//
// What each column of a source means for home cards and briefs (`column_semantics`): one of
// fifteen meanings, guessed by the rules or set by a person. Guessing replaces all guesses of a
// source at once and never touches a person's meaning. Columns are looked up by SemanticKey,
// which ignores letter case. Thread-safe.
//
// Example:
//   auto stored = ColumnSemantics(store, source_id);
//   auto it = stored.find(SemanticKey("sales", "Region"));
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/store.h"

namespace ks::store {

struct ColumnSemantic {
  std::string table_ref;
  std::string column;
  std::string semantic;
  bool guessed = false;
};

// Whether `semantic` is one of the fifteen stored meanings ("none" included).
bool KnownSemantic(std::string_view semantic);

// "table_ref|column", lower-cased as a whole.
std::string SemanticKey(std::string_view table_ref, std::string_view column);

// Every meaning of the source keyed by SemanticKey.
std::unordered_map<std::string, ColumnSemantic> ColumnSemantics(Store& store, int64_t source_id);

// In one transaction: removes the source's guessed meanings and inserts the given ones (an
// empty meaning or "none" is skipped; a column a person set, or already guessed in this call,
// keeps its row). Throws InvalidArgument "unknown semantic <s>" and keeps the old guesses.
void SetGuessedSemantics(Store& store, int64_t source_id,
                         const std::vector<ColumnSemantic>& semantics);

// A person's meaning for one column; an empty meaning deletes the column's row.
void SetPersonSemantic(Store& store, int64_t source_id, std::string_view table_ref,
                       std::string_view column, std::string_view semantic);

}  // namespace ks::store
