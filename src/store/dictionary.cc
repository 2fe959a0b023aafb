/*
 * Reads and writes the published columns of the dictionary table through Store transactions.
 * Queries share one select text and one row mapper, so the two must keep the same column order. A
 * row written by hand goes through an upsert that leaves the guess mark alone, while guesses are
 * replaced as a set: old ones are cleared first, then new ones fill rows that have no role and no
 * draft. The functions ending in On run on a connection the caller already holds; the others open
 * their own read or write.
 */
#include "store/dictionary.h"

#include <absl/strings/ascii.h>

#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "store/word_lists.h"

namespace ks::store {
namespace {

bool KnownRole(std::string_view role) {
  return role.empty() || role == "measure" || role == "grouping" || role == "date" ||
         role == "id" || role == "filter";
}

bool KnownFormat(std::string_view format) {
  return format.empty() || format == "money" || format == "number" || format == "percent" ||
         format == "date";
}

// EntryOf reads these columns by position, from id at 0 to guessed at 13. The trailing space lets
// callers append their WHERE directly.
constexpr char kSelectEntry[] =
    "SELECT id, source_id, table_ref, column_name, chat_name, meaning, synonyms, shown_in_chat, "
    "personal, role, is_main, format, currency, guessed FROM dictionary ";

DictEntry EntryOf(Stmt& stmt) {
  return {.id = stmt.Int(0),
          .source_id = stmt.Int(1),
          .table_ref = stmt.Text(2),
          .column = stmt.Text(3),
          .chat_name = stmt.Text(4),
          .meaning = stmt.Text(5),
          .synonyms = DecodeWords(stmt.Text(6)),
          .shown_in_chat = stmt.Int(7) != 0,
          .personal = stmt.Int(8) != 0,
          .role = stmt.Text(9),
          .is_main = stmt.Int(10) != 0,
          .format = stmt.Text(11),
          .currency = stmt.Text(12),
          .guessed = stmt.Int(13) != 0};
}

}  // namespace

std::vector<DictEntry> Dictionary(Store& store, int64_t source_id) {
  return store.Read([&](Conn& conn) {
    std::vector<DictEntry> out;
    Stmt stmt = conn.Prepare(std::string(kSelectEntry) +
                             "WHERE source_id = ? ORDER BY table_ref, column_name");
    stmt.Bind(1, source_id);
    while (stmt.Step()) out.push_back(EntryOf(stmt));
    return out;
  });
}

std::optional<DictEntry> DictEntryOn(Conn& conn, int64_t source_id, std::string_view table_ref,
                                     std::string_view column) {
  Stmt stmt = conn.Prepare(std::string(kSelectEntry) +
                           "WHERE source_id = ? AND table_ref = ? AND column_name = ?");
  stmt.BindAll(source_id, table_ref, column);
  if (!stmt.Step()) return std::nullopt;
  return EntryOf(stmt);
}

// Takes the time inside the write, so updated_at and published_at get the same value.
void PutDictEntry(Store& store, const DictEntry& entry) {
  store.Write([&](Conn& conn) { PutDictEntryOn(conn, store.Now(), entry); });
}

// The guessed, draft and suggested columns are absent from both the insert and the update list,
// which is what leaves them untouched on an existing row.
void PutDictEntryOn(Conn& conn, std::string_view now, const DictEntry& entry) {
  conn.Run(
      "INSERT INTO dictionary (source_id, table_ref, column_name, chat_name, meaning, synonyms, "
      "shown_in_chat, personal, role, is_main, format, currency, updated_at, published_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
      "ON CONFLICT (source_id, table_ref, column_name) DO UPDATE SET "
      "chat_name = excluded.chat_name, meaning = excluded.meaning, synonyms = excluded.synonyms, "
      "shown_in_chat = excluded.shown_in_chat, personal = excluded.personal, "
      "role = excluded.role, is_main = excluded.is_main, format = excluded.format, "
      "currency = excluded.currency, updated_at = excluded.updated_at, "
      "published_at = excluded.published_at",
      entry.source_id, entry.table_ref, entry.column, entry.chat_name, entry.meaning,
      EncodeWords(entry.synonyms), entry.shown_in_chat, entry.personal, entry.role, entry.is_main,
      entry.format, entry.currency, now, now);
}

// A role still marked guessed does not count: a source whose only role is a guessed "measure"
// answers false here and true from HasRoles.
bool HasPersonRoles(Store& store, int64_t source_id) {
  try {
    return store.Read([&](Conn& conn) {
      return conn.QueryInt(
                     "SELECT COUNT(*) FROM dictionary WHERE source_id = ? AND role <> '' "
                     "AND guessed = 0",
                     source_id)
                 .value_or(0) > 0;
    });
  } catch (const std::exception&) {
    return false;  // documented: a failed read answers no roles
  }
}

bool HasRoles(Store& store, int64_t source_id) {
  try {
    return store.Read([&](Conn& conn) {
      return conn.QueryInt("SELECT COUNT(*) FROM dictionary WHERE source_id = ? AND role <> ''",
                           source_id)
                 .value_or(0) > 0;
    });
  } catch (const std::exception&) {
    return false;  // documented: a failed read answers no roles
  }
}

void SetGuessedRoles(Store& store, int64_t source_id, const std::vector<GuessedRole>& guesses) {
  store.Write([&](Conn& conn) {
    std::string now = store.Now();
    // Clearing first lets a guess that is no longer made disappear, and empties the role so that
    // the upsert below can fill the row again. Rows with a draft keep their old guess.
    conn.Run(
        "UPDATE dictionary SET role = '', is_main = 0, format = '', currency = '', "
        "shown_in_chat = 1, guessed = 0, updated_at = ? "
        "WHERE source_id = ? AND guessed = 1 AND draft IS NULL",
        now, source_id);
    for (const GuessedRole& guess : guesses) {
      if (!KnownRole(guess.role) || !KnownFormat(guess.format)) {
        throw InvalidArgument("unknown role or format");
      }
      // A row with a person's role or a pending draft keeps what it has.
      conn.Run(
          "INSERT INTO dictionary (source_id, table_ref, column_name, role, is_main, format, "
          "currency, shown_in_chat, guessed, updated_at, published_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?) "
          "ON CONFLICT (source_id, table_ref, column_name) DO UPDATE SET "
          "role = excluded.role, is_main = excluded.is_main, "
          "format = CASE WHEN format = '' THEN excluded.format ELSE format END, "
          "currency = CASE WHEN currency = '' THEN excluded.currency ELSE currency END, "
          "shown_in_chat = CASE WHEN excluded.shown_in_chat = 0 THEN 0 ELSE shown_in_chat END, "
          "guessed = 1, updated_at = excluded.updated_at "
          "WHERE role = '' AND draft IS NULL",
          source_id, guess.table_ref, guess.column, guess.role, guess.is_main, guess.format,
          guess.currency, !guess.hide, now, now);
    }
  });
}

}  // namespace ks::store
