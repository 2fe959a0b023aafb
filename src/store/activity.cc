/*
 * Keeps the activity log as a hash chain: each new entry's hash covers its own fields and the hash
 * of the entry before it. AppendActivity extends the chain, and CheckActivityChain recomputes it
 * from an anchor or from the last good entry it remembered. The settings table holds the shared
 * state: the anchor, the checkpoint, the last full result and the ids of deleted users.
 * RemoveActivityBefore moves the anchor when old entries go, and RecordUserDeletion saves the ids
 * needed to verify entries whose user id is later cleared. The remaining functions read entries by
 * id, trace, time range or search filter.
 */
#include "store/activity.h"

#include <absl/strings/str_split.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <variant>

#include "base/clock.h"
#include "base/json.h"
#include "base/text.h"
#include "base/time.h"
#include "logging/text_util.h"
#include "store/random.h"

namespace ks::store {
namespace {

// ScanActivity reads these columns by position, 0 for id up to 10 for hash, so a change of order
// or a new column must be made in both places.
constexpr std::string_view kColumns =
    "id, at, user_id, username, kind, trace, question_id, source_name, text, detail, hash";

ActivityEntry ScanActivity(const Stmt& stmt) {
  ActivityEntry entry;
  entry.id = stmt.Int(0);
  entry.at = ParseStoredTime(stmt.Text(1)).value_or(absl::UnixEpoch());
  // NULL becomes 0, the reverse of NullIfZero in AppendActivity. The hash was taken over 0 for an
  // entry without a user, so the same number must come back here.
  entry.user_id = stmt.IsNull(2) ? 0 : stmt.Int(2);
  entry.username = stmt.Text(3);
  entry.kind = stmt.Text(4);
  entry.trace = stmt.Text(5);
  entry.question_id = stmt.IsNull(6) ? 0 : stmt.Int(6);
  entry.source_name = stmt.Text(7);
  entry.text = stmt.Text(8);
  // The stored text is kept beside the parsed value because the hash covers its exact characters;
  // writing the parsed JSON out again could change spacing or key order and so the hash.
  entry.raw_detail = stmt.Text(9);
  entry.hash = stmt.Text(10);
  // Text that does not parse gives a discarded value instead of an exception, and the next line
  // turns it into an empty object. One damaged detail therefore does not stop a listing or a chain
  // check.
  entry.detail = nlohmann::json::parse(entry.raw_detail, nullptr, /*allow_exceptions=*/false);
  if (!entry.detail.is_object()) entry.detail = nlohmann::json::object();
  return entry;
}

// The statement must select kColumns in order, which Select ensures. All rows are held in memory,
// so this suits small results; EachActivity goes row by row.
template <class... Args>
std::vector<ActivityEntry> ActivityRows(Conn& conn, std::string_view sql, const Args&... args) {
  Stmt stmt = conn.Prepare(sql);
  stmt.BindAll(args...);
  std::vector<ActivityEntry> rows;
  while (stmt.Step()) rows.push_back(ScanActivity(stmt));
  return rows;
}

// The rest is joined to the SQL as it stands, so it may hold only fixed text with placeholders;
// values are bound separately.
std::string Select(std::string_view rest) {
  return "SELECT " + std::string(kColumns) + " FROM activity " + std::string(rest);
}

// A missing key reads as empty text. The JSON readers below treat that like a damaged value, as
// nothing stored.
std::string SettingIn(Conn& conn, std::string_view key) {
  return conn.QueryText("SELECT value FROM settings WHERE key = ?", key).value_or("");
}

void PutSetting(Conn& conn, std::string_view key, std::string_view value, std::string_view by,
                const std::string& now) {
  conn.Run(
      "INSERT INTO settings (key, value, updated_by, updated_at) VALUES (?, ?, ?, ?) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_by = excluded.updated_by, "
      "updated_at = excluded.updated_at",
      key, value, by, now);
}

// The ids of deleted users whose entries keep their name, with no user row
// under that id any more: only these may stand behind a cleared user id.
std::vector<int64_t> DeletedUsers(Conn& conn) {
  const nlohmann::json ids = nlohmann::json::parse(SettingIn(conn, kActivityDeletedUsersKey),
                                                   nullptr, /*allow_exceptions=*/false);
  std::vector<int64_t> out;
  if (!ids.is_array()) return out;
  for (const nlohmann::json& id : ids) {
    if (!id.is_number_integer()) continue;
    const int64_t value = id.get<int64_t>();
    if (!conn.QueryInt("SELECT 1 FROM users WHERE id = ?", value)) out.push_back(value);
  }
  return out;
}

// Matches the entries whose user id the schema cleared against the ids of
// deleted users, remembering per user name which id matched last.
class ClearedUserMatcher {
 public:
  explicit ClearedUserMatcher(std::vector<int64_t> deleted) : deleted_(std::move(deleted)) {}

  // The schema stores NULL once the user is deleted, but the hash was taken over the original id,
  // so candidate ids are put back until one reproduces the hash. With deleted ids 4 and 9 and an
  // entry written by 9, the first lookup hashes with 4, then 9, and remembers 9 for that name; the
  // next entry under the name needs one hash. The remembered id is a shortcut only: when it fails,
  // the whole list is tried, since one name may have belonged to several ids.
  bool Matches(const std::string& previous, const ActivityEntry& row) {
    auto hash_with = [&](int64_t user_id) {
      return ActivityHash(previous, row.at, user_id, row.username, row.kind, row.trace,
                          row.question_id, row.source_name, row.text, row.raw_detail);
    };
    auto known = last_by_name_.find(row.username);
    if (known != last_by_name_.end() && hash_with(known->second) == row.hash) return true;
    for (int64_t id : deleted_) {
      if (hash_with(id) == row.hash) {
        last_by_name_[row.username] = id;
        return true;
      }
    }
    return false;
  }

 private:
  std::vector<int64_t> deleted_;
  std::map<std::string, int64_t> last_by_name_;
};

std::string RowHash(const std::string& previous, const ActivityEntry& row) {
  return ActivityHash(previous, row.at, row.user_id, row.username, row.kind, row.trace,
                      row.question_id, row.source_name, row.text, row.raw_detail);
}

std::optional<absl::Time> TimeOrNothing(const std::optional<std::string>& text) {
  return text ? ParseStoredTime(*text) : std::nullopt;
}

}  // namespace

// Zero ids and empty texts are left out, while username, kind, detail and hash are present in
// every entry. The ordered type keeps the keys in the order they are set here.
nlohmann::ordered_json ToJson(const ActivityEntry& entry) {
  nlohmann::ordered_json out;
  out["id"] = entry.id;
  out["at"] = FormatRFC3339Nano(entry.at);
  if (entry.user_id != 0) out["user_id"] = entry.user_id;
  out["username"] = entry.username;
  out["kind"] = entry.kind;
  if (!entry.trace.empty()) out["trace"] = entry.trace;
  if (entry.question_id != 0) out["question_id"] = entry.question_id;
  if (!entry.source_name.empty()) out["source_name"] = entry.source_name;
  if (!entry.text.empty()) out["text"] = entry.text;
  out["detail"] = entry.detail.is_object() ? entry.detail : nlohmann::json::object();
  out["hash"] = entry.hash;
  return out;
}

nlohmann::ordered_json ToJson(const ChainCheck& check) {
  nlohmann::ordered_json out;
  out["entries"] = check.entries;
  out["checked"] = check.checked;
  out["full"] = check.full;
  out["ok"] = check.ok;
  if (check.broken_at != 0) out["broken_at"] = check.broken_at;
  if (check.first) out["first"] = FormatRFC3339Nano(*check.first);
  if (check.last) out["last"] = FormatRFC3339Nano(*check.last);
  if (check.last_full) out["last_full"] = FormatRFC3339Nano(*check.last_full);
  out["last_full_ok"] = check.last_full_ok;
  return out;
}

// The input is a JSON array of ten values in fixed order. Quoting keeps the field borders visible:
// "ab","c" and "a","bc" give different arrays, where plain joining would give the same text. Any
// change to the order, the time format or the escaping makes the hashes already stored fail the
// check.
std::string ActivityHash(std::string_view previous, absl::Time at, int64_t user_id,
                         std::string_view username, std::string_view kind, std::string_view trace,
                         int64_t question_id, std::string_view source_name, std::string_view text,
                         std::string_view detail) {
  std::string array = "[";
  auto add_text = [&](std::string_view s) {
    AppendJsonString(array, s);
    array += ',';
  };
  auto add_number = [&](int64_t n) {
    array += std::to_string(n);
    array += ',';
  };
  add_text(previous);
  add_text(FormatRFC3339Nano(at));
  add_number(user_id);
  add_text(username);
  add_text(kind);
  add_text(trace);
  add_number(question_id);
  add_text(source_name);
  add_text(text);
  // The detail goes in as a quoted string holding its JSON text, not as a nested object, and comes
  // last, so it takes no comma.
  AppendJsonString(array, detail);
  array += ']';
  return Sha256Hex(array);
}

void AppendActivity(Store& store, ActivityEntry& entry) {
  if (entry.detail.is_null()) entry.detail = nlohmann::json::object();
  std::string raw_detail = ks::ToJson(entry.detail);
  // The previous hash is read and the new row inserted inside one Write call, because two entries
  // built on the same predecessor would break the chain.
  store.Write([&](Conn& conn) {
    std::optional<std::string> previous =
        conn.QueryText("SELECT hash FROM activity ORDER BY id DESC LIMIT 1");
    // With no entry left, for example after retention removed them all, the chain goes on from the
    // anchor, where CheckActivityChain also begins.
    if (!previous) previous = SettingIn(conn, kActivityAnchorKey);
    // The stored text keeps nine fraction digits so that text order is time
    // order; the hash is taken over the time read back from it.
    const std::string at_text = FormatStoredTime(store.clock().Now());
    const absl::Time at = ParseStoredTime(at_text).value_or(absl::UnixEpoch());
    const std::string hash =
        ActivityHash(*previous, at, entry.user_id, entry.username, entry.kind, entry.trace,
                     entry.question_id, entry.source_name, entry.text, raw_detail);
    conn.Run(
        "INSERT INTO activity (at, user_id, username, kind, trace, question_id, source_name, "
        "text, detail, hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        at_text, NullIfZero(entry.user_id), entry.username, entry.kind, entry.trace,
        NullIfZero(entry.question_id), entry.source_name, entry.text, raw_detail, hash);
    entry.id = conn.LastInsertId();
    entry.at = at;
    entry.hash = hash;
  });
  entry.raw_detail = std::move(raw_detail);
}

// A full check walks from the anchor over all entries. Otherwise it resumes after the checkpoint
// and hashes only newer entries, so a change to an older one shows up in a full check, not in this
// one.
ChainCheck CheckActivityChain(Store& store, bool full) {
  ChainCheck result;
  result.full = full;
  store.Read([&](Conn& conn) {
    std::string previous = SettingIn(conn, kActivityAnchorKey);
    int64_t start_id = 0;
    if (!full) {
      const nlohmann::json checked = nlohmann::json::parse(SettingIn(conn, kActivityCheckedKey),
                                                           nullptr, /*allow_exceptions=*/false);
      bool resumed = false;
      // The types are tested before the values are fetched, since get would throw on a wrong one.
      if (checked.is_object() && checked.value("id", nlohmann::json()).is_number_integer() &&
          checked.value("hash", nlohmann::json()).is_string()) {
        const int64_t id = checked["id"].get<int64_t>();
        const std::string hash = checked["hash"].get<std::string>();
        const auto stored = conn.QueryText("SELECT hash FROM activity WHERE id = ?", id);
        // The checkpoint counts only while its entry still exists with the same hash. If retention
        // removed the entry, the walk starts at the anchor instead, and the result is marked as
        // full although the caller did not ask for it.
        if (id >= 1 && stored && *stored == hash) {
          start_id = id;
          previous = hash;
          resumed = true;
        }
      }
      if (!resumed) result.full = true;
    }

    {
      // These figures cover the whole table, whereas checked counts the entries walked. On an
      // empty table the query still gives one row, with NULL for both times.
      Stmt stmt = conn.Prepare("SELECT COUNT(*), MIN(at), MAX(at) FROM activity");
      stmt.Step();
      result.entries = stmt.Int(0);
      result.first =
          TimeOrNothing(stmt.IsNull(1) ? std::nullopt : std::optional<std::string>(stmt.Text(1)));
      result.last =
          TimeOrNothing(stmt.IsNull(2) ? std::nullopt : std::optional<std::string>(stmt.Text(2)));
    }

    ClearedUserMatcher cleared(DeletedUsers(conn));
    int64_t last_good_id = 0;
    std::string last_good_hash;
    {
      Stmt rows = conn.Prepare(Select("WHERE id > ? ORDER BY id"));
      rows.Bind(1, start_id);
      while (rows.Step()) {
        const ActivityEntry row = ScanActivity(rows);
        ++result.checked;
        // After the first mismatch the remaining entries are counted but no longer compared, so
        // broken_at names the first bad one. With entries 1 to 5 and entry 3 altered, a full check
        // reports checked 5 and broken_at 3.
        if (result.ok) {
          // The stored values are tried first, which settles entries written without a user.
          // Deleted ids are tried only where the column is NULL, so an id changed to another
          // number is not excused.
          const bool matches = RowHash(previous, row) == row.hash ||
                               (rows.IsNull(2) && cleared.Matches(previous, row));
          if (matches) {
            last_good_id = row.id;
            last_good_hash = row.hash;
          } else {
            result.ok = false;
            result.broken_at = row.id;
          }
        }
        previous = row.hash;
      }
    }
    const std::string now = store.Now();
    // The condition fails after a break or when there was nothing new to check, so a checkpoint
    // moves only over entries that matched.
    if (result.ok && last_good_id != 0) {
      PutSetting(conn, kActivityCheckedKey,
                 ks::ToJson(nlohmann::json{{"hash", last_good_hash}, {"id", last_good_id}}),
                 "system", now);
    }
    if (result.full) {
      PutSetting(conn, kActivityFullCheckKey,
                 ks::ToJson(nlohmann::json{{"at", FormatRFC3339Nano(store.clock().Now())},
                                           {"broken_at", result.broken_at},
                                           {"ok", result.ok}}),
                 "system", now);
    }
    const nlohmann::json last_full = nlohmann::json::parse(SettingIn(conn, kActivityFullCheckKey),
                                                           nullptr, /*allow_exceptions=*/false);
    if (last_full.is_object() && last_full.value("at", nlohmann::json()).is_string() &&
        last_full.value("ok", nlohmann::json()).is_boolean()) {
      result.last_full = ParseRFC3339(last_full["at"].get<std::string>());
      result.last_full_ok = last_full["ok"].get<bool>();
    }
  });
  return result;
}

ActivityEntry ActivityEntryById(Store& store, int64_t id) {
  std::vector<ActivityEntry> rows =
      store.Read([&](Conn& conn) { return ActivityRows(conn, Select("WHERE id = ?"), id); });
  // The call must not return, because front() on an empty vector is undefined.
  if (rows.empty()) ThrowNotFound();
  return std::move(rows.front());
}

std::vector<ActivityEntry> ActivityTrace(Store& store, std::string_view trace) {
  // Entries without a trace store empty text, so an empty search would otherwise return all of
  // them as if they belonged together.
  if (trace.empty()) return {};
  return store.Read(
      [&](Conn& conn) { return ActivityRows(conn, Select("WHERE trace = ? ORDER BY id"), trace); });
}

std::vector<ActivityEntry> ActivityRange(Store& store, absl::Time from, absl::Time to) {
  std::vector<ActivityEntry> out;
  EachActivity(store, from, to, [&](const ActivityEntry& entry) { out.push_back(entry); });
  return out;
}

// The range includes from and excludes to, so adjoining ranges neither overlap nor leave a gap.
// The callback runs inside the Read call, and its entry is a temporary: copy what must outlast the
// call, as ActivityRange does.
void EachActivity(Store& store, absl::Time from, absl::Time to,
                  const std::function<void(const ActivityEntry&)>& fn) {
  store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(Select("WHERE at >= ? AND at < ? ORDER BY id"));
    stmt.BindAll(FormatStoredTime(from), FormatStoredTime(to));
    while (stmt.Step()) fn(ScanActivity(stmt));
  });
}

std::optional<absl::Time> OldestActivity(Store& store, absl::Time before) {
  return store.Read([&](Conn& conn) {
    return TimeOrNothing(
        conn.QueryText("SELECT MIN(at) FROM activity WHERE at < ?", FormatStoredTime(before)));
  });
}

// Uses the same bounds as EachActivity, so the count fits what that function visits if the table
// has not changed in between.
int64_t CountActivity(Store& store, absl::Time from, absl::Time to) {
  return store.Read([&](Conn& conn) {
    return conn
        .QueryInt("SELECT COUNT(*) FROM activity WHERE at >= ? AND at < ?", FormatStoredTime(from),
                  FormatStoredTime(to))
        .value_or(0);
  });
}

// Gives the hash that entry id was chained to, which is what a reader needs to verify an excerpt
// starting there. It looks for the nearest lower id rather than id - 1, and falls back to the
// anchor for the oldest entry.
std::string ActivityBefore(Store& store, int64_t id) {
  return store.Read([&](Conn& conn) {
    const auto hash =
        conn.QueryText("SELECT hash FROM activity WHERE id < ? ORDER BY id DESC LIMIT 1", id);
    return hash ? *hash : SettingIn(conn, kActivityAnchorKey);
  });
}

// Escapes the LIKE wildcards and the escape character itself, so a typed 50% becomes %50\%% and
// finds a literal percent sign. The query must say ESCAPE '\' for this to work.
std::string LikeContains(std::string_view word) {
  std::string pattern = "%";
  for (char c : word) {
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

ActivityPage ActivityQuestions(Store& store, const ActivityFilter& filter) {
  std::string where = " WHERE kind = 'question'";
  std::vector<std::variant<int64_t, std::string>> args;
  // Each condition must bring exactly one placeholder, since its value is appended in the same
  // step and later bound by position.
  auto add = [&](std::string_view condition, std::variant<int64_t, std::string> value) {
    where += " AND ";
    where += condition;
    args.push_back(std::move(value));
  };
  if (filter.user_id != 0) add("user_id = ?", filter.user_id);
  if (!filter.source.empty()) add("source_name = ?", filter.source);
  if (!filter.by.empty()) add("answered_by = ?", filter.by);
  if (filter.since) add("at >= ?", FormatStoredTime(*filter.since));
  if (filter.until) add("at < ?", FormatStoredTime(*filter.until));
  // The search text is split at white space, and each word must occur in the text, the username or
  // the source name. Two words may match in different columns.
  const std::vector<std::string> words = absl::StrSplit(
      logging::internal::Lower(filter.text), absl::ByAnyChar(" \t\n\r\f\v"), absl::SkipEmpty());
  for (const std::string& word : words) {
    const std::string pattern = LikeContains(word);
    where +=
        " AND (lower(text) LIKE ? ESCAPE '\\' OR lower(username) LIKE ? ESCAPE '\\'"
        " OR lower(source_name) LIKE ? ESCAPE '\\')";
    // One copy for each of the three placeholders just added; a further column needs a further
    // copy.
    for (int i = 0; i < 3; ++i) args.emplace_back(pattern);
  }
  // A limit outside 1 to 500 becomes 100 instead of the nearest bound: 501 gives 100, not 500.
  const int limit = filter.limit >= 1 && filter.limit <= 500 ? filter.limit : 100;
  // Both statements share the conditions, so they share the binding. The returned index is the
  // last one used, and the page query puts limit and offset after it.
  auto bind = [&](Stmt& stmt) {
    int index = 0;
    for (const auto& arg : args) std::visit([&](const auto& v) { stmt.Bind(++index, v); }, arg);
    return index;
  };
  ActivityPage page;
  store.Read([&](Conn& conn) {
    Stmt count = conn.Prepare("SELECT COUNT(*) FROM activity" + where);
    bind(count);
    count.Step();
    page.total = count.Int(0);
  });
  store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(Select(where + " ORDER BY id DESC LIMIT ? OFFSET ?"));
    const int next = bind(stmt);
    stmt.Bind(next + 1, limit);
    stmt.Bind(next + 2, std::max(filter.offset, 0));
    while (stmt.Step()) page.entries.push_back(ScanActivity(stmt));
  });
  return page;
}

int64_t RemoveActivityBefore(Store& store, absl::Time before) {
  const std::string cut = FormatStoredTime(before);
  return store.Write([&](Conn& conn) -> int64_t {
    // The anchor must be read before the delete. With entries 1 to 4 and a cut that removes 1 and
    // 2, it becomes the hash of 2, which entry 3 was hashed over, so the shortened chain still
    // verifies.
    const auto anchor =
        conn.QueryText("SELECT hash FROM activity WHERE at < ? ORDER BY id DESC LIMIT 1", cut);
    if (!anchor) return 0;
    const int64_t removed = conn.Run("DELETE FROM activity WHERE at < ?", cut);
    conn.Run("DELETE FROM ai_calls WHERE at < ?", cut);
    conn.Run("DELETE FROM activity_flags WHERE at < ?", cut);
    PutSetting(conn, kActivityAnchorKey, *anchor, "retention", store.Now());
    return removed;
  });
}

// Must run before the user's id is cleared from the entries, because the first query finds them by
// that id. It works on the caller's connection, so it can be part of the same change as the
// deletion.
void RecordUserDeletion(Store& store, Conn& conn, int64_t user_id) {
  if (!conn.QueryInt("SELECT 1 FROM activity WHERE user_id = ? LIMIT 1", user_id)) return;
  nlohmann::json ids = nlohmann::json::parse(SettingIn(conn, kActivityDeletedUsersKey), nullptr,
                                             /*allow_exceptions=*/false);
  if (!ids.is_array()) ids = nlohmann::json::array();
  // An id already listed is not added again; a repeat would only cost ClearedUserMatcher another
  // hash for each entry it fails to match.
  if (std::find(ids.begin(), ids.end(), nlohmann::json(user_id)) != ids.end()) return;
  ids.push_back(user_id);
  PutSetting(conn, kActivityDeletedUsersKey, ks::ToJson(ids), "system", store.Now());
}

}  // namespace ks::store
