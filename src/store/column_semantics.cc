/*
 * Keeps one meaning for each column of a source, from either the guessing rules or a person, with
 * the `guessed` flag telling the two apart. Both writers check a meaning against one fixed list
 * before storing it. Guesses only fill columns that have no row, while a person's choice
 * overwrites whatever is there. Readers get the whole source as a map and look columns up by the
 * same lower-cased key.
 */
#include "store/column_semantics.h"

#include <absl/strings/ascii.h>

#include <array>

#include "base/errors.h"

namespace ks::store {
namespace {

// The size must match the list: a larger number would leave empty entries at the end, and
// KnownSemantic would then accept an empty meaning.
constexpr std::array<std::string_view, 15> kSemantics = {
    "money",    "quantity", "price",  "percent", "status",   "geography", "customer", "product",
    "category", "channel",  "person", "order",   "due_date", "paid_date", "none"};

void CheckSemantic(std::string_view semantic) {
  if (!KnownSemantic(semantic)) throw InvalidArgument("unknown semantic " + std::string(semantic));
}

}  // namespace

bool KnownSemantic(std::string_view semantic) {
  for (std::string_view known : kSemantics) {
    if (semantic == known) return true;
  }
  return false;
}

std::string SemanticKey(std::string_view table_ref, std::string_view column) {
  std::string key;
  key.append(table_ref).append("|").append(column);
  // Folds A to Z only, so names that differ in the case of other letters keep separate keys.
  absl::AsciiStrToLower(&key);
  return key;
}

std::unordered_map<std::string, ColumnSemantic> ColumnSemantics(Store& store, int64_t source_id) {
  return store.Read([&](Conn& conn) {
    std::unordered_map<std::string, ColumnSemantic> out;
    Stmt stmt = conn.Prepare(
        "SELECT table_ref, column_name, semantic, guessed FROM column_semantics "
        "WHERE source_id = ?");
    stmt.Bind(1, source_id);
    while (stmt.Step()) {
      ColumnSemantic row{.table_ref = stmt.Text(0),
                         .column = stmt.Text(1),
                         .semantic = stmt.Text(2),
                         .guessed = stmt.Int(3) != 0};
      // std::move is only a cast here, so the key is built from `row` before the assignment
      // empties it. Rows whose names differ only in ASCII case share a key, and the last one read
      // stays.
      out[SemanticKey(row.table_ref, row.column)] = std::move(row);
    }
    return out;
  });
}

void SetGuessedSemantics(Store& store, int64_t source_id,
                         const std::vector<ColumnSemantic>& semantics) {
  store.Write([&](Conn& conn) {
    std::string now = store.Now();
    // Must come before the inserts: they skip on conflict, so old guesses left in place would win
    // over the new ones.
    conn.Run("DELETE FROM column_semantics WHERE source_id = ? AND guessed = 1", source_id);
    for (const ColumnSemantic& row : semantics) {
      // Tested before CheckSemantic, which would throw on an empty meaning.
      if (row.semantic.empty() || row.semantic == "none") continue;
      CheckSemantic(row.semantic);
      conn.Run(
          "INSERT INTO column_semantics (source_id, table_ref, column_name, semantic, guessed, "
          "updated_at) VALUES (?, ?, ?, ?, 1, ?) ON CONFLICT DO NOTHING",
          source_id, row.table_ref, row.column, row.semantic, now);
    }
  });
}

void SetPersonSemantic(Store& store, int64_t source_id, std::string_view table_ref,
                       std::string_view column, std::string_view semantic) {
  store.Write([&](Conn& conn) {
    // Removes a guess as well as a person's choice, which leaves the column free for the next
    // guessing. Setting "none" instead stores a row that guesses cannot replace.
    if (semantic.empty()) {
      conn.Run(
          "DELETE FROM column_semantics WHERE source_id = ? AND table_ref = ? AND column_name = ?",
          source_id, table_ref, column);
      return;
    }
    CheckSemantic(semantic);
    // Turning `guessed` to 0 on an existing guess is what protects the row from the delete in
    // SetGuessedSemantics.
    conn.Run(
        "INSERT INTO column_semantics (source_id, table_ref, column_name, semantic, guessed, "
        "updated_at) VALUES (?, ?, ?, ?, 0, ?) ON CONFLICT (source_id, table_ref, column_name) "
        "DO UPDATE SET semantic = excluded.semantic, guessed = 0, updated_at = excluded.updated_at",
        source_id, table_ref, column, semantic, store.Now());
  });
}

}  // namespace ks::store
