/*
 * Keeps the queue of review items in SQL and reads the question and answer history beside it. An
 * item starts as 'waiting', can be retapped or withdrawn only in that state, and leaves it through
 * a decision; a dismissed item can be reopened. These changes test the status in their own SQL,
 * and a row that is absent or in the wrong state is reported as not found. Functions ending in On
 * work on the caller's connection, so they can join other statements there. Rows are read by
 * position, so each SELECT list and its reader must change together.
 */
#include "store/review.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include "base/clock.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/text.h"
#include "base/time.h"
#include "logging/text_util.h"
#include "store/feedback.h"

namespace ks::store {
namespace {

// Both caps are bound as LIMIT on newest-first queries, so rows beyond them are the oldest and are
// left out without notice.
constexpr int kMaxPending = 200;
constexpr int kMaxMine = 500;

// Only empty text is replaced. Other text passes through unparsed, so the queries that use
// json_extract on these columns test json_valid as well: SQLite raises an error on malformed JSON.
std::string ObjectOrEmpty(std::string_view json) { return json.empty() ? "{}" : std::string(json); }

// A NULL reference reads as 0, the same "none" that AddReviewItem passes through NullIfZero when
// writing.
int64_t IntOrZero(const Stmt& stmt, int column) {
  return stmt.IsNull(column) ? 0 : stmt.Int(column);
}

// A time that does not parse becomes 1970-01-01 instead of failing the whole read.
absl::Time TimeOf(const Stmt& stmt, int column) {
  return ParseStoredTime(stmt.Text(column)).value_or(absl::UnixEpoch());
}

// ReadItem reads these by index, and the r. prefix obliges every query using the list to alias
// review_items as r.
constexpr std::string_view kItemColumns =
    "r.id, r.feedback_id, r.answer_id, r.source_id, r.status, r.tapped, r.assumed, r.fix, "
    "r.created_at, r.kind";
// Must equal the number of names in kItemColumns: ReadDetail takes its first extra column from
// this index.
constexpr int kItemColumnCount = 10;

ReviewItem ReadItem(const Stmt& stmt) {
  ReviewItem item;
  item.id = stmt.Int(0);
  item.feedback_id = IntOrZero(stmt, 1);
  item.answer_id = IntOrZero(stmt, 2);
  item.source_id = IntOrZero(stmt, 3);
  item.status = stmt.Text(4);
  item.tapped = stmt.Text(5);
  item.assumed = stmt.Text(6);
  item.fix = stmt.Text(7);
  item.created_at = TimeOf(stmt, 8);
  item.kind = stmt.Text(9);
  return item;
}

// The one select of the queue's list and detail: the item with its decider, its person (the
// item's own user, else its feedback's) and its source.
std::string DetailSelect(std::string_view where, std::string_view tail) {
  // where and tail are appended as they are, so each must begin with a blank unless it is empty.
  // The LEFT JOINs keep an item whose decider, feedback, person or source has no row. NULLIF turns
  // an empty display name into NULL so that COALESCE moves on: display name '' with username 'ann'
  // gives 'ann', and no user at all gives ''.
  return StrCat(
      "SELECT ", kItemColumns,
      ", r.safety_replay, r.note, r.published, "
      "COALESCE(NULLIF(d.display_name, ''), d.username, ''), r.decided_at, "
      "COALESCE(r.user_id, f.user_id, 0), COALESCE(NULLIF(p.display_name, ''), p.username, ''), "
      "COALESCE(s.name, ''), r.expert "
      "FROM review_items r "
      "LEFT JOIN users d ON d.id = r.decided_by "
      "LEFT JOIN feedback f ON f.id = r.feedback_id "
      "LEFT JOIN users p ON p.id = COALESCE(r.user_id, f.user_id) "
      "LEFT JOIN sources s ON s.id = r.source_id",
      where, tail);
}

ReviewDetail ReadDetail(const Stmt& stmt) {
  ReviewDetail detail;
  detail.item = ReadItem(stmt);
  // ReadItem has used columns 0 to 9, so the extras start at 10 and must be read in the order
  // DetailSelect lists them.
  int column = kItemColumnCount;
  detail.safety_replay = stmt.Text(column++);
  detail.note = stmt.Text(column++);
  detail.published = stmt.Text(column++);
  detail.decided_by = stmt.Text(column++);
  // Unlike TimeOf, this keeps a time that does not parse as an empty optional, which ToJson needs
  // to tell undecided items apart.
  detail.decided_at = ParseStoredTime(stmt.Text(column++));
  detail.user_id = stmt.Int(column++);
  detail.user_name = stmt.Text(column++);
  detail.source_name = stmt.Text(column++);
  detail.expert = stmt.Text(column++);
  return detail;
}

// The WHERE text of a filter and its arguments, in order.
std::pair<std::string, std::vector<std::string>> FilterWhere(const ReviewFilter& filter) {
  // The constant condition lets each filter below start with AND, whichever of them apply. Status
  // "waiting" with source 7 gives " WHERE 1 AND r.status = ? AND r.source_id = ?" and the
  // arguments {"waiting", "7"}; an empty filter selects all items.
  std::string where = " WHERE 1";
  std::vector<std::string> args;
  // "done" stands for two stored statuses and adds no argument. Any other non-empty status is
  // matched literally.
  if (filter.status == "done") {
    where += " AND r.status IN ('approved', 'dismissed')";
  } else if (!filter.status.empty()) {
    where += " AND r.status = ?";
    args.push_back(filter.status);
  }
  if (filter.source_id != 0) {
    where += " AND r.source_id = ?";
    args.push_back(StrCat(filter.source_id));
  }
  return {where, args};
}

}  // namespace

nlohmann::ordered_json ToJson(const ReviewItem& item) {
  const auto object = nlohmann::ordered_json::object();
  return {{"id", item.id},
          {"feedback_id", item.feedback_id},
          {"answer_id", item.answer_id},
          {"source_id", item.source_id},
          {"status", item.status},
          {"tapped", RawJson(item.tapped, object)},
          {"assumed", RawJson(item.assumed, object)},
          {"fix", RawJson(item.fix, object)},
          {"created_at", FormatRFC3339Nano(item.created_at)},
          {"kind", item.kind}};
}

nlohmann::ordered_json ToJson(const ReviewDetail& detail) {
  const auto object = nlohmann::ordered_json::object();
  // ordered_json keeps insertion order, so the detail fields follow those of the item.
  nlohmann::ordered_json out = ToJson(detail.item);
  out["safety_replay"] = RawJson(detail.safety_replay, object);
  out["note"] = detail.note;
  out["published"] = RawJson(detail.published, object);
  out["decided_by"] = detail.decided_by;
  // An undecided item gets this fixed year 1 text, so the field is a time string in both cases.
  out["decided_at"] =
      detail.decided_at ? FormatRFC3339Nano(*detail.decided_at) : "0001-01-01T00:00:00Z";
  out["user_id"] = detail.user_id;
  out["user_name"] = detail.user_name;
  out["source_name"] = detail.source_name;
  out["expert"] = RawJson(detail.expert, object);
  return out;
}

nlohmann::ordered_json ToJson(const MyCorrection& correction) {
  return {{"id", correction.id},
          {"source_id", correction.source_id},
          {"question", correction.question},
          {"created_at", FormatRFC3339Nano(correction.created_at)}};
}

// Updates the caller's item as well as the table: defaults are filled in before the insert, while
// id, status and created_at are set only once the write has succeeded. Whatever status the caller
// put in is ignored. The owner is copied from the feedback row, so an item without feedback has no
// user_id and does not appear in the per-user queries below.
void AddReviewItem(Store& store, ReviewItem& item) {
  if (item.kind.empty()) item.kind = "correction";
  item.tapped = ObjectOrEmpty(item.tapped);
  item.assumed = ObjectOrEmpty(item.assumed);
  item.fix = ObjectOrEmpty(item.fix);
  const absl::Time now = store.clock().Now();
  item.id = store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO review_items (feedback_id, answer_id, source_id, status, tapped, assumed, "
        "fix, created_at, kind, user_id) VALUES (?, ?, ?, 'waiting', ?, ?, ?, ?, ?, "
        "(SELECT user_id FROM feedback WHERE id = ?))",
        NullIfZero(item.feedback_id), NullIfZero(item.answer_id), NullIfZero(item.source_id),
        item.tapped, item.assumed, item.fix, FormatStoredTime(now), item.kind,
        NullIfZero(item.feedback_id));
    // SQLite keeps the last row id per connection, so it has to be read on the connection that ran
    // the insert.
    return conn.LastInsertId();
  });
  item.status = "waiting";
  item.created_at = now;
}

std::vector<ReviewItem> ReviewItems(Store& store, std::string_view status, int limit) {
  // Only values below 1 are replaced; there is no upper bound here.
  if (limit < 1) limit = 100;
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(StrCat("SELECT ", kItemColumns, " FROM review_items r",
                                    status.empty() ? "" : " WHERE r.status = ?",
                                    " ORDER BY r.id DESC LIMIT ?"));
    int index = 0;
    if (!status.empty()) stmt.Bind(++index, status);
    // The limit is parameter 2 when a status is bound and parameter 1 otherwise.
    stmt.Bind(++index, limit);
    std::vector<ReviewItem> out;
    while (stmt.Step()) out.push_back(ReadItem(stmt));
    return out;
  });
}

// Finds the user's newest waiting item whose fix JSON names this answer in its answer_id field.
// That is separate from the item's own answer_id column, which is not tested.
std::optional<ReviewItem> WaitingReviewForFix(Store& store, int64_t answer_id, int64_t user_id) {
  return store.Read([&](Conn& conn) -> std::optional<ReviewItem> {
    Stmt stmt = conn.Prepare(StrCat(
        "SELECT ", kItemColumns,
        " FROM review_items r WHERE r.status = 'waiting' AND r.kind IN ('correction', 'expert')"
        " AND r.user_id = ? AND json_valid(r.fix) AND json_extract(r.fix, '$.answer_id') = ?"
        " ORDER BY r.id DESC LIMIT 1"));
    stmt.Bind(1, user_id);
    stmt.Bind(2, answer_id);
    if (!stmt.Step()) return std::nullopt;
    return ReadItem(stmt);
  });
}

// Points a waiting item at new feedback. tapped and fix are replaced outright, whereas assumed is
// merged with the patch. An item of kind 'expert' keeps that kind whatever is passed; for others
// an empty kind becomes 'correction'. The user_id set at insertion is left alone.
void RetapReviewItem(Store& store, int64_t id, int64_t feedback_id, std::string_view kind,
                     std::string_view tapped, std::string_view fix,
                     std::string_view assumed_patch) {
  store.Write([&](Conn& conn) {
    std::optional<std::string> assumed =
        conn.QueryText("SELECT assumed FROM review_items WHERE id = ? AND status = 'waiting'", id);
    if (!assumed) ThrowNotFound();
    nlohmann::json merged = RawJson(*assumed, nlohmann::ordered_json::object());
    // A JSON merge patch overwrites or adds the members it names and removes those it sets to
    // null: {"a":1,"b":2} patched with {"b":null,"c":3} becomes {"a":1,"c":3}. An empty patch text
    // is skipped, as it is not valid JSON to parse.
    if (!assumed_patch.empty()) merged.merge_patch(ParseJson(assumed_patch));
    conn.Run(
        "UPDATE review_items SET feedback_id = ?, tapped = ?, fix = ?, assumed = ?, "
        "kind = CASE WHEN kind = 'expert' THEN kind ELSE ? END "
        "WHERE id = ? AND status = 'waiting'",
        NullIfZero(feedback_id), ObjectOrEmpty(tapped), ObjectOrEmpty(fix), ks::ToJson(merged),
        kind.empty() ? std::string("correction") : std::string(kind), id);
  });
}

ReviewPage ReviewList(Store& store, const ReviewFilter& filter) {
  const auto [where, args] = FilterWhere(filter);
  // Values outside 1 to 500 fall back to 100 and are not clamped, so 501 gives 100 rows.
  const int limit = filter.limit >= 1 && filter.limit <= 500 ? filter.limit : 100;
  // Returns the last parameter index used, so that the page query can number its own after it:
  // with two filter arguments, LIMIT is parameter 3 and OFFSET is 4.
  auto bind = [&args](Stmt& stmt) {
    int index = 0;
    for (const std::string& arg : args) stmt.Bind(++index, arg);
    return index;
  };
  ReviewPage page;
  page.total = store.Read([&](Conn& conn) {
    // The filter touches only columns of r, so the count needs the alias but none of the joins. It
    // takes no LIMIT, so total covers all pages.
    Stmt count = conn.Prepare(StrCat("SELECT COUNT(*) FROM review_items r", where));
    bind(count);
    count.Step();
    return count.Int(0);
  });
  store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(DetailSelect(where, " ORDER BY r.id DESC LIMIT ? OFFSET ?"));
    const int next = bind(stmt);
    stmt.Bind(next + 1, limit);
    stmt.Bind(next + 2, std::max(filter.offset, 0));
    while (stmt.Step()) page.items.push_back(ReadDetail(stmt));
  });
  return page;
}

ReviewDetail Review(Store& store, int64_t id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(DetailSelect(" WHERE r.id = ?", ""));
    stmt.Bind(1, id);
    if (!stmt.Step()) ThrowNotFound();
    return ReadDetail(stmt);
  });
}

void SaveReplay(Store& store, int64_t id, std::string_view fix, std::string_view replay) {
  store.Write([&](Conn& conn) { SaveReplayOn(conn, id, fix, replay); });
}

// Does not test the status, and an id without a row changes nothing and raises no error. An empty
// fix is stored as '{}' here, whereas DecideReviewOn keeps the stored one.
void SaveReplayOn(Conn& conn, int64_t id, std::string_view fix, std::string_view replay) {
  conn.Run("UPDATE review_items SET fix = ?, safety_replay = ? WHERE id = ?", ObjectOrEmpty(fix),
           ObjectOrEmpty(replay), id);
}

void DecideReview(Store& store, int64_t id, std::string_view decision, int64_t decided_by,
                  std::string_view note, std::string_view fix, std::string_view published) {
  const bool decided = store.Write([&](Conn& conn) {
    return DecideReviewOn(conn, store.Now(), id, decision, decided_by, note, fix, published);
  });
  // An unknown id and an item that is no longer waiting are reported alike.
  if (!decided) ThrowNotFound();
}

// Returns whether a row changed, leaving the caller to choose what a miss means. Because the WHERE
// demands 'waiting', the first of two decisions on an item wins and the second returns false.
// decision is written as the status without a check, and now must be in the form ParseStoredTime
// reads, since ReadDetail parses it back.
bool DecideReviewOn(Conn& conn, std::string_view now, int64_t id, std::string_view decision,
                    int64_t decided_by, std::string_view note, std::string_view fix,
                    std::string_view published) {
  const std::string kept_note(CutUtf8(note, kMaxReviewNote));
  // fix is bound twice, once for the test and once as the value; an empty one keeps the stored
  // fix.
  return conn.Run(
             "UPDATE review_items SET status = ?, decided_by = ?, decided_at = ?, note = ?, "
             "fix = CASE WHEN ? = '' THEN fix ELSE ? END, published = ? "
             "WHERE id = ? AND status = 'waiting'",
             decision, NullIfZero(decided_by), now, kept_note, fix, fix, ObjectOrEmpty(published),
             id) > 0;
}

// Only dismissed items can return to the queue; an approved one counts as not found. The decider,
// the decision time and the published JSON are cleared, while note, fix and safety_replay stay.
void ReopenReview(Store& store, int64_t id) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run(
        "UPDATE review_items SET status = 'waiting', decided_by = NULL, decided_at = NULL, "
        "published = '{}' WHERE id = ? AND status = 'dismissed'",
        id);
  });
  if (changed == 0) ThrowNotFound();
}

int64_t WaitingCount(Store& store) {
  try {
    return store.Read([](Conn& conn) {
      return conn.QueryInt("SELECT COUNT(*) FROM review_items WHERE status = 'waiting'")
          .value_or(0);
    });
  } catch (const std::exception&) {
    return 0;  // a count for a badge: a failed read shows none rather than failing the page
  }
}

namespace {

// Lower case with every run of white space as one blank, trimmed: two typings of one question.
std::string TypingKey(std::string_view text) {
  // Skipping empty pieces drops leading, trailing and repeated white space: "  Total \t Sales "
  // becomes "total sales".
  const std::vector<std::string> words =
      absl::StrSplit(std::string(text), absl::ByAnyChar(" \t\n\r\f\v"), absl::SkipEmpty());
  return logging::internal::Lower(absl::StrJoin(words, " "));
}

}  // namespace

// Lists typed questions newest first, each with its latest 'ok' answer that has no parent. For a
// question without such an answer MAX gives NULL, the join finds nothing and the question is left
// out. Repeats under TypingKey are dropped, so the newest spelling is the one kept.
std::vector<RecentQuestion> RecentQuestions(Store& store, int64_t source_id, absl::Time since,
                                            int maximum) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(
        "SELECT q.id, q.text, a.choices, a.sql, a.id FROM questions q "
        "JOIN answers a ON a.id = (SELECT MAX(g.id) FROM answers g WHERE g.question_id = q.id "
        "AND g.status = 'ok' AND g.parent_answer_id IS NULL) "
        "WHERE q.source_id = ? AND q.asked_by = 'typed' AND q.created_at >= ? "
        "ORDER BY q.id DESC");
    stmt.BindAll(source_id, FormatStoredTime(since));
    std::vector<RecentQuestion> out;
    absl::flat_hash_set<std::string> taken;
    // The maximum counts distinct questions, so it cannot be an SQL LIMIT: with rows "A", "a", "B"
    // and a maximum of 2, a LIMIT would leave just "A". Zero or less means no maximum.
    while ((maximum <= 0 || static_cast<int>(out.size()) < maximum) && stmt.Step()) {
      RecentQuestion question{.question_id = stmt.Int(0),
                              .text = stmt.Text(1),
                              .choices = stmt.Text(2),
                              .sql = stmt.Text(3),
                              .answer_id = stmt.Int(4)};
      if (!taken.insert(TypingKey(question.text)).second) continue;
      out.push_back(std::move(question));
    }
    return out;
  });
}

// Averages the model time of the source's latest 100 answers with a time above 0. The LIMIT has to
// be in the inner select, since outside it would apply to the single averaged row. The cast drops
// the fraction, so 10 and 15 give 12, and no rows give 0. Only an IoError is turned into 0; other
// exceptions travel on.
int64_t TypicalModelMillis(Store& store, int64_t source_id) {
  try {
    return store.Read([&](Conn& conn) {
      return conn
          .QueryInt(
              "SELECT CAST(COALESCE(AVG(llm_ms), 0) AS INTEGER) FROM (SELECT llm_ms FROM answers "
              "WHERE source_id = ? AND llm_ms > 0 ORDER BY id DESC LIMIT 100)",
              source_id)
          .value_or(0);
    });
  } catch (const IoError&) {
    return 0;  // it only feeds a time estimate: a failed read means "no history"
  }
}

// Covers waiting items of every kind for one user and one source, whereas MyCorrections covers all
// sources but only the kind 'correction'.
std::vector<PendingCorrection> PendingCorrections(Store& store, int64_t user_id,
                                                  int64_t source_id) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(
        "SELECT id, assumed, fix, created_at, kind, expert FROM review_items "
        "WHERE user_id = ? AND source_id = ? AND status = 'waiting' ORDER BY id DESC LIMIT ?");
    stmt.BindAll(user_id, source_id, kMaxPending);
    std::vector<PendingCorrection> out;
    while (stmt.Step()) {
      out.push_back({.review_id = stmt.Int(0),
                     .assumed = stmt.Text(1),
                     .fix = stmt.Text(2),
                     .created_at = TimeOf(stmt, 3),
                     .kind = stmt.Text(4),
                     .expert = stmt.Text(5)});
    }
    return out;
  });
}

std::vector<MyCorrection> MyCorrections(Store& store, int64_t user_id) {
  return store.Read([&](Conn& conn) {
    // The CASE has no ELSE, so an item whose assumed text is not valid JSON yields a NULL question
    // and stays in the list.
    Stmt stmt = conn.Prepare(
        "SELECT id, source_id, CASE WHEN json_valid(assumed) THEN "
        "json_extract(assumed, '$.question') END, created_at FROM review_items "
        "WHERE user_id = ? AND status = 'waiting' AND kind = 'correction' "
        "ORDER BY id DESC LIMIT ?");
    stmt.BindAll(user_id, kMaxMine);
    std::vector<MyCorrection> out;
    while (stmt.Step()) {
      out.push_back({.id = stmt.Int(0),
                     .source_id = IntOrZero(stmt, 1),
                     .question = stmt.Text(2),
                     .created_at = TimeOf(stmt, 3)});
    }
    return out;
  });
}

// Deletes the row outright. The owner is part of the WHERE, so another user's item gives the same
// not-found result as an id that does not exist or an item already decided.
void WithdrawCorrection(Store& store, int64_t id, int64_t user_id) {
  const int64_t changed = store.Write([&](Conn& conn) {
    return conn.Run("DELETE FROM review_items WHERE id = ? AND user_id = ? AND status = 'waiting'",
                    id, user_id);
  });
  if (changed == 0) ThrowNotFound();
}

}  // namespace ks::store
