/*
 * Keeps each person's saved answers in the saved_answers table. The reading functions share one
 * column list and one row reader, and rename and delete put the owner into their condition, so
 * another person's row is reported as not found just like a missing one. Titles and questions are
 * cut and the JSON fields normalised on the way in, and SameSaved repeats that treatment to find
 * an equal row.
 */
#include "store/saved_answers.h"

#include "base/errors.h"
#include "base/text.h"
#include "store/sqlite.h"
#include "store/users.h"

namespace ks::store {
namespace {

constexpr size_t kMaxTitleBytes = 200;
constexpr size_t kMaxQuestionBytes = 4000;

// ReadRow takes these columns by position, so the order here and the indexes there must change
// together. The trailing space lets callers append their WHERE clause.
constexpr const char* kSelect =
    "SELECT id, user_id, COALESCE(answer_id, 0), COALESCE(source_id, 0), title, question, "
    "choices, sql, chart, created_at, updated_at FROM saved_answers ";

// Text that does not parse gives the default absl::Time, the Unix epoch, instead of failing the
// whole read.
absl::Time StoredOrZero(const std::string& text) {
  return ParseStoredTime(text).value_or(absl::Time());
}

SavedAnswer ReadRow(const Stmt& stmt) {
  SavedAnswer s;
  s.id = stmt.Int(0);
  s.user_id = stmt.Int(1);
  s.answer_id = stmt.Int(2);
  s.source_id = stmt.Int(3);
  s.title = stmt.Text(4);
  s.question = stmt.Text(5);
  s.choices = stmt.Text(6);
  s.sql = stmt.Text(7);
  s.chart = stmt.Text(8);
  s.created_at = StoredOrZero(stmt.Text(9));
  const std::string updated = stmt.Text(10);
  // A row with no update time counts as last updated when it was created.
  s.updated_at = updated.empty() ? s.created_at : StoredOrZero(updated);
  return s;
}

}  // namespace

nlohmann::ordered_json RawJson(std::string_view raw) {
  // The false argument turns off parse exceptions, so bad or empty text comes back as a discarded
  // value and is replaced by {}. Valid JSON that is not an object, such as [1], is passed on as it
  // is.
  nlohmann::ordered_json value = nlohmann::ordered_json::parse(raw, nullptr, false);
  return value.is_discarded() ? nlohmann::ordered_json::object() : value;
}

nlohmann::ordered_json ToJson(const SavedAnswer& saved) {
  return {{"id", saved.id},
          {"user_id", saved.user_id},
          {"answer_id", saved.answer_id},
          {"source_id", saved.source_id},
          {"title", saved.title},
          {"question", saved.question},
          {"choices", RawJson(saved.choices)},
          {"sql", saved.sql},
          {"chart", RawJson(saved.chart)},
          {"created_at", JsonTime(saved.created_at)},
          {"updated_at", JsonTime(saved.updated_at)}};
}

void AddSaved(Store& store, SavedAnswer& saved) {
  // One time text serves both columns and the caller's struct, so a new row has equal creation and
  // update times.
  const std::string now = store.Now();
  saved.id = store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO saved_answers (user_id, answer_id, source_id, title, question, choices, "
        "sql, chart, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        saved.user_id, NullIfZero(saved.answer_id), NullIfZero(saved.source_id),
        CutUtf8(saved.title, kMaxTitleBytes), CutUtf8(saved.question, kMaxQuestionBytes),
        JsonOrEmptyObject(saved.choices), saved.sql, JsonOrEmptyObject(saved.chart), now, now);
    return conn.LastInsertId();
  });
  // Only the id and times are written back; the caller's title and question keep their full length
  // even when the stored ones were cut.
  saved.created_at = saved.updated_at = StoredOrZero(now);
}

std::vector<SavedAnswer> SavedList(Store& store, int64_t user_id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string(kSelect) + "WHERE user_id = ? ORDER BY id DESC");
    stmt.Bind(1, user_id);
    std::vector<SavedAnswer> out;
    while (stmt.Step()) out.push_back(ReadRow(stmt));
    return out;
  });
}

SavedAnswer Saved(Store& store, int64_t id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string(kSelect) + "WHERE id = ?");
    stmt.Bind(1, id);
    if (!stmt.Step()) ThrowNotFound();
    return ReadRow(stmt);
  });
}

void RenameSaved(Store& store, int64_t id, int64_t user_id, std::string_view title) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run(
        "UPDATE saved_answers SET title = ?, updated_at = ? WHERE id = ? AND user_id = ?",
        CutUtf8(title, kMaxTitleBytes), store.Now(), id, user_id);
  });
  if (changed == 0) ThrowNotFound();
}

SavedAnswer SameSaved(Store& store, int64_t user_id, int64_t source_id, std::string_view question,
                      std::string_view sql, std::string_view choices) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(std::string(kSelect) +
                             "WHERE user_id = ? AND COALESCE(source_id, 0) = ? AND question = ? "
                             "AND choices = ? AND sql = ? ORDER BY id DESC LIMIT 1");
    // The question and choices must pass through the same functions as in AddSaved. A 5000-byte
    // question is stored cut to the 4000-byte limit, so comparing the full text would never find
    // its row. A source_id of 0 matches rows without a source through the COALESCE, and among
    // duplicates the highest id wins.
    stmt.BindAll(user_id, source_id, CutUtf8(question, kMaxQuestionBytes),
                 JsonOrEmptyObject(choices), sql);
    if (!stmt.Step()) ThrowNotFound();
    return ReadRow(stmt);
  });
}

void DeleteSaved(Store& store, int64_t id, int64_t user_id) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run("DELETE FROM saved_answers WHERE id = ? AND user_id = ?", id, user_id);
  });
  // No deleted row means the id is unknown or belongs to someone else, and the caller cannot tell
  // which.
  if (changed == 0) ThrowNotFound();
}

}  // namespace ks::store
