// File: store/dictionary.h
//
// The published data dictionary of a source in `dictionary`, as question reading and the packs
// read and write it: one row per table (empty column) or column, with its chat name, meaning,
// other names, visibility, personal mark, role, main mark, format and currency. Rows marked
// `guessed` hold the rule-based role guesses, which never replace a person's role nor touch a
// row with a pending draft. Thread-safe.
//
// Example:
//   std::vector<DictEntry> entries = Dictionary(store, source_id);
//   SetGuessedRoles(store, source_id, {{.table_ref = "sales", .column = "amount",
//                                       .role = "measure", .is_main = true}});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/store.h"

namespace ks::store {

// A published dictionary row (no draft, no semantic).
struct DictEntry {
  int64_t id = 0;
  int64_t source_id = 0;
  std::string table_ref;
  std::string column;  // empty for the table itself
  std::string chat_name;
  std::string meaning;
  std::vector<std::string> synonyms;
  bool shown_in_chat = true;
  bool personal = false;
  std::string role;  // "", "measure", "grouping", "date", "id" or "filter"
  bool is_main = false;
  std::string format;  // "", "money", "number", "percent" or "date"
  std::string currency;
  bool guessed = false;
};

// One rule-based role guess.
struct GuessedRole {
  std::string table_ref;
  std::string column;
  std::string role;
  bool is_main = false;
  std::string format;
  std::string currency;
  bool hide = false;  // the column should not appear in chat
};

// Every row of the source with its published values, by table and then column (byte order).
// Synonyms that do not decode read as none.
std::vector<DictEntry> Dictionary(Store& store, int64_t source_id);

// The row of one table (empty column) or column, on a connection the caller holds; none when
// the row does not exist.
std::optional<DictEntry> DictEntryOn(Conn& conn, int64_t source_id, std::string_view table_ref,
                                     std::string_view column);

// Writes the published values of one row directly (an upsert on source, table and column);
// draft, suggestion and guess marks are left as they are.
void PutDictEntry(Store& store, const DictEntry& entry);
// The same inside a transaction the caller holds on `conn`; `now` as Store::Now writes it.
void PutDictEntryOn(Conn& conn, std::string_view now, const DictEntry& entry);

// Whether some row of the source has a role a person set; a failed read is false.
bool HasPersonRoles(Store& store, int64_t source_id);
// Whether some row of the source has any role; a failed read is false.
bool HasRoles(Store& store, int64_t source_id);

// In one transaction: forgets the source's earlier guesses (rows without a draft), then stores
// each guess, never over a person's role or a pending draft. Throws InvalidArgument "unknown
// role or format" (storing nothing) for a role or format outside the lists.
void SetGuessedRoles(Store& store, int64_t source_id, const std::vector<GuessedRole>& guesses);

}  // namespace ks::store
