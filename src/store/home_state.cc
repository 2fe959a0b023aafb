/*
 * Holds the stored side of a source's home page: its cards and suggested questions, its recent
 * uses, and the questions a user has hidden. The home_state writers are upserts that each name
 * only the columns they own, so they can run in any order and whichever comes first creates the
 * row. Reads of that table go through ReadState, which fills blank JSON columns. Uses gathers its
 * list from answers and saved answers at read time, so nothing here has to record a use.
 */
#include "store/home_state.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include "base/text.h"
#include "store/by_source.h"
#include "store/sqlite.h"

namespace ks::store {
namespace {

constexpr size_t kMaxNoteBytes = 1000;
constexpr size_t kMaxQuestionBytes = 1000;
// Caps answers and saved answers together, not each half of the query in Uses.
constexpr int kMaxUses = 5000;

// Applied on reading as well as writing, since a row first created by SetSuggestionsState has had
// no cards or suggestions written to it. Only blank text is replaced; other text passes through
// without a check that it is a JSON array.
std::string ArrayOrEmpty(std::string_view json) {
  return TrimAsciiSpace(json).empty() ? std::string("[]") : std::string(json);
}

// The column order is what ReadState's indices count on. The text has no WHERE clause because
// HomeStatesOf hands it to RowsBySource together with the ids to select.
constexpr const char* kStateColumns =
    "SELECT source_id, cards, cards_at, suggestions, suggestions_at, suggestions_model, "
    "suggestions_state, suggestions_note, suggestions_ms FROM home_state ";

HomeState ReadState(const Stmt& stmt) {
  return HomeState{.source_id = stmt.Int(0),
                   .cards = ArrayOrEmpty(stmt.Text(1)),
                   .cards_at = ParseStoredTime(stmt.Text(2)),
                   .suggestions = ArrayOrEmpty(stmt.Text(3)),
                   .suggestions_at = ParseStoredTime(stmt.Text(4)),
                   .suggestions_model = stmt.Text(5),
                   .suggestions_state = stmt.Text(6),
                   .suggestions_note = stmt.Text(7),
                   .suggestions_ms = stmt.Int(8)};
}

}  // namespace

HomeState HomeStateOf(Store& store, int64_t source_id) {
  try {
    // Goes through the many-source read with a single id, so both functions share one query and
    // one row reader. A source without a row is missing from the map and falls through to the
    // default state below.
    std::map<int64_t, HomeState> states = HomeStatesOf(store, {source_id});
    if (auto it = states.find(source_id); it != states.end()) return std::move(it->second);
  } catch (const IoError&) {  // unreadable counts as never worked out
  }
  return HomeState{.source_id = source_id};
}

std::map<int64_t, HomeState> HomeStatesOf(Store& store, const std::vector<int64_t>& source_ids) {
  return RowsBySource(store, kStateColumns, source_ids, &ReadState);
}

void SaveHomeCards(Store& store, int64_t source_id, std::string_view cards) {
  store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO home_state (source_id, cards, cards_at) VALUES (?, ?, ?) "
        "ON CONFLICT (source_id) DO UPDATE SET cards = excluded.cards, "
        "cards_at = excluded.cards_at",
        source_id, ArrayOrEmpty(cards), store.Now());
  });
}

void SetSuggestionsState(Store& store, int64_t source_id, std::string_view state,
                         std::string_view note) {
  // Writes neither the questions nor their time, so moving a source to "working" leaves the
  // previous questions readable while a new run goes on.
  store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO home_state (source_id, suggestions_state, suggestions_note) VALUES (?, ?, ?) "
        "ON CONFLICT (source_id) DO UPDATE SET suggestions_state = excluded.suggestions_state, "
        "suggestions_note = excluded.suggestions_note",
        source_id, state, CutUtf8(note, kMaxNoteBytes));
  });
}

void SaveSuggestions(Store& store, int64_t source_id, std::string_view suggestions,
                     std::string_view model, std::string_view state, std::string_view note,
                     int64_t ms) {
  const std::string_view cut_note = CutUtf8(note, kMaxNoteBytes);
  store.Write([&](Conn& conn) {
    // Leaves suggestions and suggestions_at out of the statement. If a run at 10:00 stored three
    // questions and one at 11:00 fails, the row still holds those three with the time 10:00, next
    // to the state "failed" and the new note.
    if (state == "failed") {
      conn.Run(
          "INSERT INTO home_state (source_id, suggestions_model, suggestions_state, "
          "suggestions_note, suggestions_ms) VALUES (?, ?, ?, ?, ?) "
          "ON CONFLICT (source_id) DO UPDATE SET suggestions_model = excluded.suggestions_model, "
          "suggestions_state = excluded.suggestions_state, "
          "suggestions_note = excluded.suggestions_note, suggestions_ms = excluded.suggestions_ms",
          source_id, model, state, cut_note, ms);
      return;
    }
    conn.Run(
        "INSERT INTO home_state (source_id, suggestions, suggestions_at, suggestions_model, "
        "suggestions_state, suggestions_note, suggestions_ms) VALUES (?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (source_id) DO UPDATE SET suggestions = excluded.suggestions, "
        "suggestions_at = excluded.suggestions_at, suggestions_model = excluded.suggestions_model, "
        "suggestions_state = excluded.suggestions_state, "
        "suggestions_note = excluded.suggestions_note, suggestions_ms = excluded.suggestions_ms",
        source_id, ArrayOrEmpty(suggestions), store.Now(), model, state, cut_note, ms);
  });
}

std::vector<Use> Uses(Store& store, const std::vector<int64_t>& source_ids, absl::Time since) {
  // Without this the statement would carry an empty IN list and be run for nothing.
  if (source_ids.empty()) return {};
  // Ids are numbers, so they can stand in the statement's text as they are.
  const std::string in = absl::StrCat("(", absl::StrJoin(source_ids, ", "), ")");
  // Both halves must list the same seven columns in the same order, as UNION ALL matches them by
  // position and the loop below reads them by index. UNION ALL drops no duplicates, so a question
  // that was asked and also saved can appear twice, once with saved 0 and once with saved 1. The
  // ORDER BY and LIMIT apply to the combined rows.
  const std::string sql = absl::StrCat(
      "SELECT source_id, user_id, text, choices, asked_by, at, saved FROM ("
      "SELECT COALESCE(q.source_id, a.source_id) AS source_id, COALESCE(q.user_id, 0) AS user_id, "
      "q.text AS text, a.choices AS choices, q.asked_by AS asked_by, a.created_at AS at, "
      "0 AS saved FROM answers a JOIN questions q ON q.id = a.question_id "
      "WHERE a.source_id IN ",
      in,
      " AND a.status = 'ok' AND a.not_reviewed = 0 AND q.asked_by NOT IN ('chip', 'fix') "
      "AND a.created_at >= ?1 AND NOT EXISTS (SELECT 1 FROM feedback f WHERE "
      "f.answer_id = a.id AND f.verdict IN ('down', 'still_wrong')) "
      "UNION ALL SELECT s.source_id, s.user_id, s.question, s.choices, 'saved', s.created_at, 1 "
      "FROM saved_answers s WHERE s.source_id IN ",
      in, " AND s.created_at >= ?1) ORDER BY at DESC LIMIT ", kMaxUses);
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(sql);
    // One bind serves both halves, because ?1 names the same parameter wherever it appears.
    stmt.Bind(1, FormatStoredTime(since));
    std::vector<Use> out;
    while (stmt.Step()) {
      out.push_back(Use{.source_id = stmt.Int(0),
                        .user_id = stmt.Int(1),
                        .text = stmt.Text(2),
                        .choices = stmt.Text(3),
                        .asked_by = stmt.Text(4),
                        .at = ParseStoredTime(stmt.Text(5)).value_or(absl::UnixEpoch()),
                        .saved = stmt.Int(6) != 0});
    }
    return out;
  });
}

std::set<std::string> HiddenSuggestions(Store& store, int64_t user_id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare("SELECT question FROM hidden_suggestions WHERE user_id = ?");
    stmt.Bind(1, user_id);
    std::set<std::string> out;
    while (stmt.Step()) out.insert(stmt.Text(0));
    return out;
  });
}

void HideSuggestion(Store& store, int64_t user_id, std::string_view question) {
  store.Write([&](Conn& conn) {
    // The cut text is part of the row's key, so two questions that agree in their first 1000 bytes
    // share one row, and HiddenSuggestions returns the cut form.
    conn.Run(
        "INSERT INTO hidden_suggestions (user_id, question, at) VALUES (?, ?, ?) "
        "ON CONFLICT (user_id, question) DO UPDATE SET at = excluded.at",
        user_id, CutUtf8(question, kMaxQuestionBytes), store.Now());
  });
}

void UnhideSuggestions(Store& store, int64_t user_id) {
  store.Write(
      [&](Conn& conn) { conn.Run("DELETE FROM hidden_suggestions WHERE user_id = ?", user_id); });
}

}  // namespace ks::store
