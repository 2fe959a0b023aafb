/*
 * Stores the brief cards of each source and the outcome of its latest refresh. A brief is replaced
 * as a whole, and its cards share one time stamp, which ReadCards uses to avoid repeated parsing.
 * Refresh state is a single row per source that is merged on saving, so a run that brings no new
 * success time or data range does not erase the earlier one. The two are written in separate
 * transactions, so a reader may see new cards beside an older state.
 */
#include "store/briefs.h"

#include <absl/strings/str_cat.h>

#include "base/text.h"
#include "store/by_source.h"
#include "store/saved_answers.h"
#include "store/sqlite.h"
#include "store/users.h"

namespace ks::store {
namespace {

constexpr size_t kMaxTitleBytes = 200;
constexpr size_t kMaxErrorBytes = 1000;

// Only blank text is replaced: "  " becomes "{}", while other text, valid JSON or not, passes
// unchanged.
std::string JsonOrEmptyObject(const std::string& raw) {
  return TrimAsciiSpace(raw).empty() ? std::string("{}") : raw;
}

// The order must match the indexes 0 to 11 in ReadCards, and the closing space lets callers append
// their clause.
constexpr const char* kCardColumns =
    "SELECT id, source_id, kind, title, value_text, delta_text, delta_sign, period_text, dig_in, "
    "detail, position, refreshed_at FROM brief_cards ";
constexpr const char* kStateColumns =
    "SELECT source_id, last_run_at, last_ok_at, last_error, last_ms, reason, latest, earliest "
    "FROM refresh_state ";

// Reads cards in statement order. The cards of one run share their time, so a time is parsed
// once per run rather than once per card.
std::vector<BriefCard> ReadCards(Stmt& stmt) {
  std::vector<BriefCard> out;
  std::string last_time;
  std::optional<absl::Time> last_parsed;
  while (stmt.Step()) {
    BriefCard card;
    card.id = stmt.Int(0);
    card.source_id = stmt.Int(1);
    card.kind = stmt.Text(2);
    card.title = stmt.Text(3);
    card.value_text = stmt.Text(4);
    card.delta_text = stmt.Text(5);
    card.delta_sign = stmt.Int(6);
    card.period_text = stmt.Text(7);
    card.dig_in = stmt.Text(8);
    card.detail = stmt.Text(9);
    card.position = stmt.Int(10);
    std::string time = stmt.Text(11);
    // Compares with the previous card only, so cards of one run must be adjacent: times A, A, B
    // cost two parses, but A, B, A would cost three. The first card is parsed in any case.
    if (out.empty() || time != last_time) {
      last_parsed = ParseStoredTime(time);
      // Comes after the parse because the move leaves the text in time unspecified.
      last_time = std::move(time);
    }
    card.refreshed_at = last_parsed;
    out.push_back(std::move(card));
  }
  return out;
}

RefreshState ReadState(const Stmt& stmt) {
  return RefreshState{.source_id = stmt.Int(0),
                      .last_run_at = ParseStoredTime(stmt.Text(1)),
                      .last_ok_at = ParseStoredTime(stmt.Text(2)),
                      .last_error = stmt.Text(3),
                      .last_ms = stmt.Int(4),
                      .reason = stmt.Text(5),
                      .latest = stmt.Text(6),
                      .earliest = stmt.Text(7)};
}

}  // namespace

nlohmann::ordered_json ToJson(const BriefCard& card) {
  return {{"id", card.id},
          {"source_id", card.source_id},
          {"kind", card.kind},
          {"title", card.title},
          {"value_text", card.value_text},
          {"delta_text", card.delta_text},
          {"delta_sign", card.delta_sign},
          {"period_text", card.period_text},
          {"dig_in", RawJson(card.dig_in)},
          {"detail", RawJson(card.detail)},
          {"position", card.position},
          {"refreshed_at", JsonTime(card.refreshed_at)}};
}

nlohmann::ordered_json ToJson(const RefreshState& state) {
  return {{"source_id", state.source_id},
          {"last_run_at", JsonTime(state.last_run_at)},
          {"last_ok_at", JsonTime(state.last_ok_at)},
          {"last_error", state.last_error},
          {"last_ms", state.last_ms},
          {"reason", state.reason},
          {"latest", state.latest},
          {"earliest", state.earliest}};
}

void ReplaceBrief(Store& store, int64_t source_id, const std::vector<BriefCard>& cards) {
  // Deleting and inserting in one transaction means a failed insert brings the old brief back. An
  // empty list just clears the brief.
  store.Write([&](Conn& conn) {
    conn.Run("DELETE FROM brief_cards WHERE source_id = ?", source_id);
    // Taken once for all cards; a time per card would defeat the reuse in ReadCards.
    const std::string now = store.Now();
    int64_t position = 0;
    for (const BriefCard& card : cards) {
      // The id, source_id, position and refreshed_at in the given cards are ignored. Position
      // follows the list order, so three cards get 0, 1 and 2.
      conn.Run(
          "INSERT INTO brief_cards (source_id, kind, title, value_text, delta_text, delta_sign, "
          "period_text, dig_in, detail, position, refreshed_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          source_id, card.kind, CutUtf8(card.title, kMaxTitleBytes), card.value_text,
          card.delta_text, card.delta_sign, card.period_text, JsonOrEmptyObject(card.dig_in),
          JsonOrEmptyObject(card.detail), position++, now);
    }
  });
}

std::vector<BriefCard> Brief(Store& store, int64_t source_id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt =
        conn.Prepare(absl::StrCat(kCardColumns, "WHERE source_id = ? ORDER BY position, id"));
    stmt.Bind(1, source_id);
    return ReadCards(stmt);
  });
}

std::map<int64_t, std::vector<BriefCard>> Briefs(Store& store,
                                                 const std::vector<int64_t>& source_ids) {
  if (source_ids.empty()) return {};
  std::vector<BriefCard> cards = store.Read([&](Conn& conn) {
    // The ids travel as one JSON argument, so the statement has a single placeholder however many
    // there are. Sorting by source first keeps the cards of a run together for ReadCards.
    Stmt stmt = conn.Prepare(absl::StrCat(kCardColumns, "WHERE source_id IN ", kEachId,
                                          " ORDER BY source_id, position, id"));
    stmt.Bind(1, IdsJson(source_ids));
    return ReadCards(stmt);
  });
  std::map<int64_t, std::vector<BriefCard>> out;
  // Appending keeps the position order within each source. A source without cards gets no entry,
  // so callers must look it up rather than expect an empty list.
  for (BriefCard& card : cards) out[card.source_id].push_back(std::move(card));
  return out;
}

RefreshState RefreshStateOf(Store& store, int64_t source_id) {
  // Only IoError is turned into the blank state; other exceptions reach the caller. A source
  // without a row gets the same blank state with just its id set.
  try {
    std::map<int64_t, RefreshState> states = RefreshStatesOf(store, {source_id});
    if (auto it = states.find(source_id); it != states.end()) return std::move(it->second);
  } catch (const IoError&) {  // unreadable counts as never worked out
  }
  return RefreshState{.source_id = source_id};
}

std::map<int64_t, RefreshState> RefreshStatesOf(Store& store,
                                                const std::vector<int64_t>& source_ids) {
  return RowsBySource(store, kStateColumns, source_ids, &ReadState);
}

void SaveRefreshState(Store& store, int64_t source_id, const RefreshState& state) {
  // Trimmed before cutting, so leading blanks do not use up the 1000 bytes.
  const std::string error(CutUtf8(TrimSpace(state.last_error), kMaxErrorBytes));
  store.Write([&](Conn& conn) {
    // A NULL last_ok_at keeps the stored one, so a failed run does not hide the last success. Both
    // latest and earliest depend on ?7, the new latest: if it is empty, the stored pair stays,
    // even when a new earliest was given, so the two ends come from the same run. Numbered
    // parameters let ?7 appear three times with one binding. A first row for a source is inserted
    // as given, since there is nothing to merge.
    conn.Run(
        "INSERT INTO refresh_state (source_id, last_run_at, last_ok_at, last_error, last_ms, "
        "reason, latest, earliest) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
        "ON CONFLICT (source_id) DO UPDATE SET last_run_at = excluded.last_run_at, "
        "last_ok_at = COALESCE(excluded.last_ok_at, refresh_state.last_ok_at), "
        "last_error = excluded.last_error, last_ms = excluded.last_ms, reason = excluded.reason, "
        "latest = CASE WHEN ?7 = '' THEN refresh_state.latest ELSE excluded.latest END, "
        "earliest = CASE WHEN ?7 = '' THEN refresh_state.earliest ELSE excluded.earliest END",
        source_id, TimeText(state.last_run_at), TimeText(state.last_ok_at), error, state.last_ms,
        state.reason, state.latest, state.earliest);
  });
}

}  // namespace ks::store
