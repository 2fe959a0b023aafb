#include "store/briefs.h"

#include "base/text.h"
#include "store/saved_answers.h"
#include "store/sqlite.h"
#include "store/users.h"

namespace ks::store {
namespace {

constexpr size_t kMaxTitleBytes = 200;
constexpr size_t kMaxErrorBytes = 1000;

std::string JsonOrEmptyObject(const std::string& raw) {
  return TrimAsciiSpace(raw).empty() ? std::string("{}") : raw;
}

BriefCard ReadCard(const Stmt& stmt) {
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
  card.refreshed_at = ParseStoredTime(stmt.Text(11));
  return card;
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
  store.Write([&](Conn& conn) {
    conn.Run("DELETE FROM brief_cards WHERE source_id = ?", source_id);
    const std::string now = store.Now();
    int64_t position = 0;
    for (const BriefCard& card : cards) {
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
    Stmt stmt = conn.Prepare(
        "SELECT id, source_id, kind, title, value_text, delta_text, delta_sign, period_text, "
        "dig_in, detail, position, refreshed_at FROM brief_cards WHERE source_id = ? "
        "ORDER BY position, id");
    stmt.Bind(1, source_id);
    std::vector<BriefCard> out;
    while (stmt.Step()) out.push_back(ReadCard(stmt));
    return out;
  });
}

RefreshState RefreshStateOf(Store& store, int64_t source_id) {
  RefreshState state{.source_id = source_id};
  try {
    store.Read([&](Conn& conn) {
      Stmt stmt = conn.Prepare(
          "SELECT last_run_at, last_ok_at, last_error, last_ms, reason, latest, earliest "
          "FROM refresh_state WHERE source_id = ?");
      stmt.Bind(1, source_id);
      if (!stmt.Step()) return;
      state.last_run_at = ParseStoredTime(stmt.Text(0));
      state.last_ok_at = ParseStoredTime(stmt.Text(1));
      state.last_error = stmt.Text(2);
      state.last_ms = stmt.Int(3);
      state.reason = stmt.Text(4);
      state.latest = stmt.Text(5);
      state.earliest = stmt.Text(6);
    });
  } catch (const IoError&) {
    return RefreshState{.source_id = source_id};  // unreadable counts as never worked out
  }
  return state;
}

void SaveRefreshState(Store& store, int64_t source_id, const RefreshState& state) {
  const std::string error(CutUtf8(TrimSpace(state.last_error), kMaxErrorBytes));
  store.Write([&](Conn& conn) {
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
