/*
 * Stores conversations with their logged questions and computes figures from them and from the
 * datasets table. Changes made of several statements take the store's write lock and open their
 * own connection, while reads and single updates go through the store directly. Every deletion
 * removes the messages before the conversations, inside one transaction. Logging a question or
 * renaming moves updated_at, which decides both the listing order and which conversations outlive
 * the pruning in CreateConversation.
 */
#include "files/store/conversations.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "base/json.h"
#include "base/text.h"
#include "files/core/unicode.h"
#include "files/store/datasets.h"
#include "files/store/times.h"

namespace ks::files::store {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

constexpr int kKeptConversations = 25;
constexpr size_t kKeptRows = 50;
constexpr size_t kNameChars = 60;
// 57 characters and the three dots make exactly the 60 of kNameChars, so a cut name is never
// longer than an uncut one may be.
constexpr size_t kCutNameChars = 57;
constexpr int kMedianSample = 50;
constexpr size_t kMedianMinimum = 3;

json NullIfZero(int64_t id) { return id == 0 ? json(nullptr) : json(id); }

// Only question marks go into the SQL text; the ids themselves stay bound arguments. A count of 3
// with ", " gives "?, ?, ?".
std::string Placeholders(size_t count, const char* separator) {
  std::vector<std::string> marks(count, "?");
  return absl::StrJoin(marks, separator);
}

// The JSON of a value for a stored column. ToJson writes every value (bad
// UTF-8 as U+FFFD, non-finite numbers as null), so nothing is lost here.
std::string Encoded(const json& value) { return ToJson(value); }

// Anything that is not a number counts as 0, which lets ExclusionsSummary pass null as the default
// for a missing figure.
double Num(const json& value) {
  if (value.is_number()) return value.get<double>();
  return 0;
}

// A float is cut toward zero, so 12.9 gives 12; null, text and other kinds give 0.
int64_t WholeNumber(const json& value) {
  if (value.is_number_float()) return static_cast<int64_t>(value.get<double>());
  if (value.is_number_integer()) return value.get<int64_t>();
  return 0;
}

// Prunes the conversations `ids`, each with its messages in one transaction:
// a failed deletion leaves a conversation too many, never one without its
// messages.
void DeleteWithMessages(const Store& store, Conn& conn, const std::vector<int64_t>& ids) {
  for (int64_t id : ids) {
    // The try sits inside the loop, so one conversation that cannot be deleted is logged and the
    // remaining ids still get their turn.
    try {
      Transaction tx(conn);
      conn.Exec("DELETE FROM _meta_chat_history WHERE conversation_id = ?", {id});
      conn.Exec("DELETE FROM _meta_conversations WHERE id = ?", {id});
      tx.Commit();
    } catch (const DatabaseError& e) {  // best effort: the new conversation stands; logged
      store.log().Warn("pruning an old conversation failed",
                       {slog::Int("conversation_id", id), slog::Err("err", e)});
    }
  }
}

}  // namespace

int64_t CreateConversation(Store& store, const Context& ctx, const std::optional<std::string>& name,
                           int64_t user_id) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  // The id stays free only while the lock is held, so this read and the insert must not be
  // separated. The first conversation gets 1.
  int64_t id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM _meta_conversations");
  std::string now = NowIso();
  conn.Exec(
      "INSERT INTO _meta_conversations (id, name, created_at, updated_at, user_id) VALUES (?, ?, "
      "?, ?, ?)",
      {id, name ? json(*name) : json(nullptr), now, now, NullIfZero(user_id)});
  // An equality never matches NULL in SQL, so conversations without an owner need IS NULL. The
  // condition appears twice in the query below: a real owner's id is therefore bound twice, and
  // the IS NULL form binds nothing.
  std::string owner = user_id == 0 ? "user_id IS NULL" : "user_id = ?";
  Args args = user_id == 0 ? Args{} : Args{user_id, user_id};
  // Finds what lies outside the owner's 25 most recently updated. The row just inserted takes
  // part: an owner with 25 older conversations now has 26, and the one updated longest ago is
  // returned for deletion.
  Result old =
      conn.Query(absl::StrCat("SELECT id FROM _meta_conversations WHERE ", owner,
                              " AND id NOT IN (SELECT id FROM _meta_conversations WHERE ", owner,
                              " ORDER BY updated_at DESC LIMIT ", kKeptConversations, ")"),
                 args);
  std::vector<int64_t> ids;
  for (const auto& row : old.rows) ids.push_back(row[0].get<int64_t>());
  DeleteWithMessages(store, conn, ids);
  return id;
}

// Moving updated_at lifts a renamed conversation in the listing and keeps it longer from being
// pruned.
void RenameConversation(Store& store, const Context& ctx, int64_t id, const std::string& name) {
  store.Exec(ctx, "UPDATE _meta_conversations SET name = ?, updated_at = ? WHERE id = ?",
             {name, NowIso(), id});
}

// The condition on NULL is part of the UPDATE itself, so checking and naming are one step and an
// existing name is not overwritten. Unlike RenameConversation, this leaves updated_at alone.
void NameConversationIfUnset(Store& store, const Context& ctx, int64_t id,
                             const std::string& text) {
  std::string_view trimmed = core::TrimSpace(text);
  std::vector<size_t> starts;  // byte offset of each character
  // Noting where each character begins lets the cut below fall between characters, not inside a
  // multi-byte one. The step is at least one byte, so the loop ends even if a decode reports size
  // 0.
  for (size_t at = 0; at < trimmed.size();) {
    starts.push_back(at);
    size_t size = 1;
    DecodeRune(trimmed.substr(at), &size);
    at += std::max<size_t>(size, 1);
  }
  std::string name(trimmed);
  // The start of character 57, counted from 0, is the end of the first 57. A text of 60 characters
  // stays whole; one of 61 becomes 57 and the dots.
  if (starts.size() > kNameChars)
    name = std::string(trimmed.substr(0, starts[kCutNameChars])) + "...";
  store.Exec(ctx, "UPDATE _meta_conversations SET name = ? WHERE id = ? AND name IS NULL",
             {name, id});
}

std::vector<RowMap> ListConversations(Store& store, const Context& ctx, int64_t user_id, bool all) {
  if (!all && user_id == 0) return {};
  // The left joins keep conversations that have no owner or no messages. COUNT(h.id) skips the
  // NULL of an unmatched join, so an empty conversation shows 0 where COUNT(*) would show 1.
  std::string sql =
      "SELECT c.id, c.name, c.created_at, c.updated_at, c.user_id, u.email AS owner_email, "
      "COUNT(h.id) AS "
      "message_count FROM _meta_conversations c LEFT JOIN users u ON u.id = c.user_id LEFT JOIN "
      "_meta_chat_history h "
      "ON h.conversation_id = c.id ";
  Args args;
  if (!all) {
    sql += "WHERE c.user_id = ? ";
    args.push_back(user_id);
  }
  sql +=
      "GROUP BY c.id, c.name, c.created_at, c.updated_at, c.user_id, u.email ORDER BY c.updated_at "
      "DESC";
  return store.QueryJ(ctx, sql, args);
}

std::optional<RowMap> GetConversation(Store& store, const Context& ctx, int64_t id) {
  return store.QueryOne(
      ctx, "SELECT id, name, created_at, updated_at, user_id FROM _meta_conversations WHERE id = ?",
      {id});
}

bool DeleteConversation(Store& store, const Context& ctx, int64_t id) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  // Checked under the same lock as the deletion, so no other holder of the lock can remove the row
  // in between and make the result wrong.
  if (!conn.QueryOne("SELECT id FROM _meta_conversations WHERE id = ?", {id})) return false;
  Transaction tx(conn);
  conn.Exec("DELETE FROM _meta_chat_history WHERE conversation_id = ?", {id});
  conn.Exec("DELETE FROM _meta_conversations WHERE id = ?", {id});
  tx.Commit();
  return true;
}

int64_t DeleteConversations(Store& store, const Context& ctx, const std::vector<int64_t>& ids) {
  // Without this, the IN list below would have nothing between its parentheses.
  if (ids.empty()) return 0;
  ctx.Check();
  Args args(ids.begin(), ids.end());
  std::string in = absl::StrCat("(", Placeholders(ids.size(), ", "), ")");
  auto write = store.Lock();
  Conn conn = store.Connect();
  Transaction tx(conn);
  conn.Exec("DELETE FROM _meta_chat_history WHERE conversation_id IN " + in, args);
  conn.Exec("DELETE FROM _meta_conversations WHERE id IN " + in, args);
  tx.Commit();
  // Ids that are unknown or repeated count too: 7, 7 and a missing 9 return 3.
  return static_cast<int64_t>(ids.size());
}

void DeleteAllConversations(Store& store, const Context& ctx, int64_t user_id) {
  ctx.Check();
  auto write = store.Lock();
  Conn conn = store.Connect();
  Transaction tx(conn);
  // Messages go first because the subquery finds them through the conversation rows that the next
  // statement removes.
  conn.Exec(
      "DELETE FROM _meta_chat_history WHERE conversation_id IN (SELECT id FROM _meta_conversations "
      "WHERE user_id = ?)",
      {user_id});
  conn.Exec("DELETE FROM _meta_conversations WHERE user_id = ?", {user_id});
  tx.Commit();
}

void LogChat(Store& store, const Context& ctx, const ChatEntry& e) {
  ctx.Check();
  // The value is encoded to text and that text is bound as a string, so the column receives JSON
  // text. An empty list is stored as NULL, not as "[]".
  json columns = e.columns.empty() ? json(nullptr) : json(Encoded(json(e.columns)));
  json rows = nullptr;
  if (!e.rows.empty()) {
    // Of 120 rows the first 50 are stored, while row_count below keeps the figure the caller gave.
    std::vector<std::vector<json>> kept(e.rows.begin(),
                                        e.rows.begin() + std::min(e.rows.size(), kKeptRows));
    rows = Encoded(json(kept));
  }
  // An empty object counts as no chart, just like null.
  json chart = e.chart.is_null() || (e.chart.is_object() && e.chart.empty())
                   ? json(nullptr)
                   : json(Encoded(e.chart));
  // Read once and used for both statements, so the conversation's updated_at equals the created_at
  // of its newest message.
  std::string now = NowIso();
  auto write = store.Lock();
  Conn conn = store.Connect();
  int64_t id = conn.Int("SELECT COALESCE(MAX(id), 0) + 1 FROM _meta_chat_history");
  conn.Exec(
      "INSERT INTO _meta_chat_history (id, conversation_id, dataset_scope, question, "
      "sql_generated, row_count, "
      "columns_json, rows_json, chart_json, error, created_at, duration_ms) VALUES (?, ?, ?, ?, ?, "
      "?, ?, ?, ?, ?, ?, ?)",
      {id, e.conversation_id, e.scope, e.question, e.sql.empty() ? json(nullptr) : json(e.sql),
       e.row_count ? json(*e.row_count) : json(nullptr), columns, rows, chart,
       e.error.empty() ? json(nullptr) : json(e.error), now,
       e.duration_ms ? json(*e.duration_ms) : json(nullptr)});
  conn.Exec("UPDATE _meta_conversations SET updated_at = ? WHERE id = ?", {now, e.conversation_id});
}

std::vector<RowMap> ConversationMessages(Store& store, const Context& ctx,
                                         int64_t conversation_id) {
  // Ids are given as the highest plus one, so ascending id is the order in which the questions
  // were logged.
  return store.QueryJ(ctx,
                      "SELECT * FROM _meta_chat_history WHERE conversation_id = ? ORDER BY id ASC",
                      {conversation_id});
}

ordered_json LatestAnswer(Store& store, const Context& ctx, int64_t conversation_id) {
  std::optional<RowMap> row =
      store.QueryOne(ctx,
                     "SELECT sql_generated, question, dataset_scope, row_count FROM "
                     "_meta_chat_history WHERE conversation_id = ? AND "
                     "error IS NULL AND sql_generated IS NOT NULL ORDER BY id DESC LIMIT 1",
                     {conversation_id});
  if (!row) return ordered_json::object();
  return {{"sql", (*row)["sql_generated"]},
          {"question", (*row)["question"]},
          {"scope_label", (*row)["dataset_scope"]},
          {"row_count", (*row)["row_count"]}};
}

ordered_json ExclusionsSummary(Store& store, const Context& ctx) {
  std::vector<RowMap> rows = store.QueryJ(ctx,
                                          "SELECT original_filename, excluded_row_count, "
                                          "excluded_totals_json FROM _meta_datasets WHERE "
                                          "COALESCE(excluded_row_count, 0) > 0");
  struct Measure {
    std::string column;
    double before = 0;
    double after = 0;
  };
  std::vector<Measure> measures;
  // Maps a column name to its position in measures. Positions stay valid while the vector grows;
  // pointers to its elements would not.
  std::map<std::string, size_t> index;
  json filenames = json::array();
  int64_t removed = 0;
  for (const RowMap& row : rows) {
    filenames.push_back(Str(row, "original_filename"));
    removed += WholeNumber(row["excluded_row_count"]);
    std::string text = Str(row, "excluded_totals_json");
    // By now the dataset already counts in filenames and rows_removed; missing or unreadable
    // totals only keep it out of the measures.
    if (text.empty()) continue;
    json totals = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!totals.is_object()) continue;
    for (const auto& [column, figures] :
         totals.items()) {  // json objects iterate in ascending key order
      if (!figures.is_object()) continue;
      // A new name gets the position that the push_back is about to fill; a known name returns its
      // old one. Two files whose "amount" was 100 and 50 before thus share one measure with 150.
      auto [it, added] = index.emplace(column, measures.size());
      if (added) measures.push_back({column});
      measures[it->second].before += Num(figures.value("before", json(nullptr)));
      measures[it->second].after += Num(figures.value("after", json(nullptr)));
    }
  }
  // Largest change first, in either direction: a total going from 100 to 130 ranks by 30. Equal
  // changes keep the order in which their columns first appeared.
  std::stable_sort(measures.begin(), measures.end(), [](const Measure& a, const Measure& b) {
    return std::fabs(a.before - a.after) > std::fabs(b.before - b.after);
  });
  ordered_json list = ordered_json::array();
  for (const Measure& m : measures)
    list.push_back({{"column", m.column}, {"before", m.before}, {"after", m.after}});
  return {{"files", rows.size()},
          {"filenames", filenames},
          {"rows_removed", removed},
          {"measures", list}};
}

int64_t QuestionsAskedSince(Store& store, const Context& ctx, absl::Time since) {
  return store.Int(
      ctx, "SELECT COUNT(*) FROM _meta_chat_history WHERE created_at >= ? AND error IS NULL",
      {IsoTime(since)});
}

int64_t TotalRowCount(Store& store, const Context& ctx) {
  // SUM over no rows is NULL, so COALESCE is what gives 0 when there are no datasets.
  return store.Int(ctx, "SELECT COALESCE(SUM(row_count), 0) FROM _meta_datasets");
}

std::optional<int64_t> MedianAnswerMs(Store& store, const Context& ctx) {
  // The limit applies to the newest entries by id; sorting by duration comes later. Sorting by
  // duration here would sample the extremes instead of the latest answers.
  Result result = store.Query(
      ctx, absl::StrCat("SELECT duration_ms FROM _meta_chat_history WHERE duration_ms IS NOT "
                        "NULL AND error IS NULL ORDER BY id DESC LIMIT ",
                        kMedianSample));
  std::vector<int64_t> values;
  for (const auto& row : result.rows) values.push_back(WholeNumber(row[0]));
  if (values.size() < kMedianMinimum) return std::nullopt;
  std::sort(values.begin(), values.end());
  // An odd count takes the middle value. An even one averages the two middle values in whole
  // milliseconds: 10, 20, 31, 40 gives (20 + 31) / 2 = 25.
  size_t mid = values.size() / 2;
  if (values.size() % 2 == 1) return values[mid];
  return (values[mid - 1] + values[mid]) / 2;
}

// IN only tests membership, so an id given twice adds its rows once and an unknown id adds
// nothing.
int64_t RowsInScope(Store& store, const Context& ctx, const std::vector<int64_t>& ids) {
  if (ids.empty()) return TotalRowCount(store, ctx);
  return store.Int(
      ctx,
      absl::StrCat("SELECT COALESCE(SUM(row_count), 0) FROM _meta_datasets WHERE id IN (",
                   Placeholders(ids.size(), ","), ")"),
      Args(ids.begin(), ids.end()));
}

}  // namespace ks::files::store
