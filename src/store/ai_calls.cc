/*
 * Keeps the records of model calls and the flags raised on questions, in tables `ai_calls` and
 * `activity_flags`. Full rows are read through a fixed column list and a scan function that picks
 * columns by position, so each such pair must change together. Adding a record fills in its time,
 * if unset, and its new id in the caller's object. Call rows can later have their request and
 * response text emptied while their sizes, hash and other fields stay, so totals still cover them.
 * Flags start as open and can be switched to coached and back.
 */
#include "store/ai_calls.h"

#include <utility>
#include <variant>

#include "base/clock.h"
#include "base/json.h"
#include "base/time.h"

namespace ks::store {
namespace {

// ScanAiCall reads these by index, so the order here is binding: a column put in the middle would
// shift every later field without an error.
constexpr std::string_view kCallColumns =
    "id, at, trace, user_id, username, purpose, kind, provider, model, host, cloud, request, "
    "response, request_bytes, response_bytes, request_sha256, status, error, millis, purged_at";

// The order is tied to the indexes in ScanFlag in the same way.
constexpr std::string_view kFlagColumns =
    "id, at, user_id, username, trace, ai_call_id, question, found, cloud, provider, status, "
    "coached_by, coached_at";

AiCall ScanAiCall(const Stmt& stmt) {
  AiCall call;
  call.id = stmt.Int(0);
  call.at = ParseStoredTime(stmt.Text(1));
  call.trace = stmt.Text(2);
  // NULL is read as 0, the reverse of NullIfZero in AddAiCall, so code outside the table sees 0
  // for "no user".
  call.user_id = stmt.IsNull(3) ? 0 : stmt.Int(3);
  call.username = stmt.Text(4);
  call.purpose = stmt.Text(5);
  call.kind = stmt.Text(6);
  call.provider = stmt.Text(7);
  call.model = stmt.Text(8);
  call.host = stmt.Text(9);
  call.cloud = stmt.Int(10) != 0;
  call.request = stmt.Text(11);
  call.response = stmt.Text(12);
  call.request_bytes = stmt.Int(13);
  call.response_bytes = stmt.Int(14);
  call.request_sha256 = stmt.Text(15);
  call.status = static_cast<int>(stmt.Int(16));
  call.error = stmt.Text(17);
  call.millis = stmt.Int(18);
  call.purged_at = ParseStoredTime(stmt.Text(19));
  return call;
}

// `rest` is joined into the SQL and must be fixed text; anything variable goes through `args`, in
// the order of the placeholders.
template <class... Args>
std::vector<AiCall> AiCallRows(Store& store, std::string_view rest, const Args&... args) {
  return store.Read([&](Conn& conn) {
    Stmt stmt =
        conn.Prepare("SELECT " + std::string(kCallColumns) + " FROM ai_calls " + std::string(rest));
    stmt.BindAll(args...);
    std::vector<AiCall> rows;
    while (stmt.Step()) rows.push_back(ScanAiCall(stmt));
    return rows;
  });
}

// All or nothing: a single item that is not an object, or lacks a string kind or an integer start
// or end, empties the whole result. Two good items followed by one without "end" give no items,
// not two.
std::vector<FlagFound> DecodeFound(std::string_view text) {
  // With exceptions off, malformed text gives a discarded value, which is not an array and so ends
  // as an empty list.
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  std::vector<FlagFound> found;
  if (!list.is_array()) return found;
  for (const nlohmann::json& item : list) {
    if (!item.is_object()) return {};
    // A missing key gives null, which then fails the type test below, so absent and wrongly typed
    // values take the same way out.
    const nlohmann::json kind = item.value("kind", nlohmann::json());
    const nlohmann::json start = item.value("start", nlohmann::json());
    const nlohmann::json end = item.value("end", nlohmann::json());
    if (!kind.is_string() || !start.is_number_integer() || !end.is_number_integer()) return {};
    found.push_back({kind.get<std::string>(), start.get<int64_t>(), end.get<int64_t>()});
  }
  return found;
}

ActivityFlag ScanFlag(const Stmt& stmt) {
  ActivityFlag flag;
  flag.id = stmt.Int(0);
  flag.at = ParseStoredTime(stmt.Text(1));
  flag.user_id = stmt.IsNull(2) ? 0 : stmt.Int(2);
  flag.username = stmt.Text(3);
  flag.trace = stmt.Text(4);
  flag.ai_call_id = stmt.IsNull(5) ? 0 : stmt.Int(5);
  flag.question = stmt.Text(6);
  flag.found = DecodeFound(stmt.Text(7));
  flag.cloud = stmt.Int(8) != 0;
  flag.provider = stmt.Text(9);
  flag.status = stmt.Text(10);
  flag.coached_by = stmt.Text(11);
  flag.coached_at = ParseStoredTime(stmt.Text(12));
  return flag;
}

// Formats one bound of a period, in the same form in which the add functions store `at`; the text
// comparison in the queries depends on that.
std::string Range(absl::Time t) { return FormatStoredTime(t); }

}  // namespace

// Keys come out in the order they are assigned here. `trace`, `user_id`, `error` and `purged_at`
// are left out when unset, while the texts of a purged call stay present as empty strings.
nlohmann::ordered_json ToJson(const AiCall& call) {
  nlohmann::ordered_json out;
  out["id"] = call.id;
  out["at"] = FormatRFC3339Nano(call.at.value_or(absl::UnixEpoch()));
  if (!call.trace.empty()) out["trace"] = call.trace;
  if (call.user_id != 0) out["user_id"] = call.user_id;
  out["username"] = call.username;
  out["purpose"] = call.purpose;
  out["kind"] = call.kind;
  out["provider"] = call.provider;
  out["model"] = call.model;
  out["host"] = call.host;
  out["cloud"] = call.cloud;
  out["request"] = call.request;
  out["response"] = call.response;
  out["request_bytes"] = call.request_bytes;
  out["response_bytes"] = call.response_bytes;
  out["request_sha256"] = call.request_sha256;
  out["status"] = call.status;
  if (!call.error.empty()) out["error"] = call.error;
  out["millis"] = call.millis;
  if (call.purged_at) out["purged_at"] = FormatRFC3339Nano(*call.purged_at);
  return out;
}

nlohmann::ordered_json ToJson(const ActivityFlag& flag) {
  nlohmann::ordered_json out;
  out["id"] = flag.id;
  // A flag whose time is unset is shown with the epoch, so "at" is always present.
  out["at"] = FormatRFC3339Nano(flag.at.value_or(absl::UnixEpoch()));
  if (flag.user_id != 0) out["user_id"] = flag.user_id;
  out["username"] = flag.username;
  if (!flag.trace.empty()) out["trace"] = flag.trace;
  if (flag.ai_call_id != 0) out["ai_call_id"] = flag.ai_call_id;
  out["question"] = flag.question;
  // Set before the loop so that a flag without findings still has [] here and not a missing key.
  out["found"] = nlohmann::ordered_json::array();
  for (const FlagFound& f : flag.found) {
    out["found"].push_back({{"kind", f.kind}, {"start", f.start}, {"end", f.end}});
  }
  out["cloud"] = flag.cloud;
  out["provider"] = flag.provider;
  out["status"] = flag.status;
  if (!flag.coached_by.empty()) out["coached_by"] = flag.coached_by;
  if (flag.coached_at) out["coached_at"] = FormatRFC3339Nano(*flag.coached_at);
  return out;
}

// Keeps a time the caller has already set. The byte counts and the request hash are stored as
// given; nothing here works them out from the texts.
void AddAiCall(Store& store, AiCall& call) {
  if (!call.at) call.at = store.clock().Now();
  call.id = store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO ai_calls (at, trace, user_id, username, purpose, kind, provider, model, "
        "host, cloud, request, response, request_bytes, response_bytes, request_sha256, status, "
        "error, millis) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        FormatStoredTime(*call.at), call.trace, NullIfZero(call.user_id), call.username,
        call.purpose, call.kind, call.provider, call.model, call.host, call.cloud, call.request,
        call.response, call.request_bytes, call.response_bytes, call.request_sha256, call.status,
        call.error, call.millis);
    // Read inside the same write as the insert, so the id belongs to this row and not to one added
    // by another thread.
    return conn.LastInsertId();
  });
}

AiCall AiCallById(Store& store, int64_t id) {
  std::vector<AiCall> rows = AiCallRows(store, "WHERE id = ?", id);
  if (rows.empty()) ThrowNotFound();
  return std::move(rows.front());
}

std::vector<AiCall> AiCallsOfTrace(Store& store, std::string_view trace) {
  // Calls can be stored with an empty trace; without this test, an empty argument would return all
  // of them as if they belonged together.
  if (trace.empty()) return {};
  return AiCallRows(store, "WHERE trace = ? ORDER BY id", trace);
}

std::vector<AiCall> AiCallsRange(Store& store, absl::Time from, absl::Time to) {
  return AiCallRows(store, "WHERE at >= ? AND at < ? ORDER BY id", Range(from), Range(to));
}

// Rows are handed to `fn` one at a time and never gathered, so a long period with large texts does
// not fill memory. `fn` runs while the read is still open, and an exception from it ends the walk.
void EachAiCall(Store& store, absl::Time from, absl::Time to,
                const std::function<void(const AiCall&)>& fn) {
  store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare("SELECT " + std::string(kCallColumns) +
                             " FROM ai_calls WHERE at >= ? AND at < ? ORDER BY id");
    stmt.BindAll(Range(from), Range(to));
    while (stmt.Step()) fn(ScanAiCall(stmt));
  });
}

// Looks only at calls whose text has not been purged. After PurgeAiCallText with the same
// `before`, there is nothing left to find until an older call is added.
std::optional<absl::Time> OldestAiCallText(Store& store, absl::Time before) {
  const std::optional<std::string> oldest = store.Read([&](Conn& conn) {
    return conn.QueryText("SELECT MIN(at) FROM ai_calls WHERE at < ? AND purged_at IS NULL",
                          Range(before));
  });
  return oldest ? ParseStoredTime(*oldest) : std::nullopt;
}

// Empties the texts but keeps the row with its sizes and hash. The test on `purged_at` makes a
// repeated run skip rows already done, so their first purge time stays and they are not counted
// again.
int64_t PurgeAiCallText(Store& store, absl::Time before) {
  return store.Write([&](Conn& conn) {
    return conn.Run(
        "UPDATE ai_calls SET request = '', response = '', purged_at = ? "
        "WHERE at < ? AND purged_at IS NULL",
        store.Now(), Range(before));
  });
}

AiCallSummary AiCallTotals(Store& store, absl::Time from, absl::Time to) {
  return store.Read([&](Conn& conn) {
    // The column order must match the field order of AiCallSummary, which is filled by position.
    // Every status outside 200 to 299 counts in the fifth figure: of 200, 204, 300 and 0, two do.
    // An empty period gives zeros throughout.
    Stmt stmt = conn.Prepare(
        "SELECT COUNT(*), COALESCE(SUM(cloud = 1), 0), COALESCE(SUM(cloud = 0), 0), "
        "COALESCE(SUM(kind = 'embed'), 0), COALESCE(SUM(status < 200 OR status >= 300), 0), "
        "COALESCE(SUM(request_bytes), 0), COALESCE(SUM(response_bytes), 0) "
        "FROM ai_calls WHERE at >= ? AND at < ?");
    stmt.BindAll(Range(from), Range(to));
    stmt.Step();
    return AiCallSummary{stmt.Int(0), stmt.Int(1), stmt.Int(2), stmt.Int(3),
                         stmt.Int(4), stmt.Int(5), stmt.Int(6)};
  });
}

std::vector<AiHost> AiHosts(Store& store, absl::Time from, absl::Time to) {
  return store.Read([&](Conn& conn) {
    // A host and provider pair is marked as cloud as soon as one of its calls was. The sums need
    // no COALESCE for an empty period, since a group exists only when it has at least one row.
    Stmt stmt = conn.Prepare(
        "SELECT host, provider, MAX(cloud), COUNT(*), SUM(request_bytes), SUM(response_bytes) "
        "FROM ai_calls WHERE at >= ? AND at < ? GROUP BY host, provider ORDER BY COUNT(*) DESC");
    stmt.BindAll(Range(from), Range(to));
    std::vector<AiHost> hosts;
    while (stmt.Step()) {
      hosts.push_back(
          {stmt.Text(0), stmt.Text(1), stmt.Int(2) != 0, stmt.Int(3), stmt.Int(4), stmt.Int(5)});
    }
    return hosts;
  });
}

void AddFlag(Store& store, ActivityFlag& flag) {
  if (!flag.at) flag.at = store.clock().Now();
  nlohmann::json found = nlohmann::json::array();
  for (const FlagFound& f : flag.found) {
    // DecodeFound looks these keys up by name, so the names must match there, while their order
    // does not matter.
    found.push_back({{"end", f.end}, {"kind", f.kind}, {"start", f.start}});
  }
  // The insert names none of these three columns, so the row takes the table's defaults. Resetting
  // the caller's object keeps it from showing a coached state that was not stored.
  flag.status = "open";
  flag.coached_by.clear();
  flag.coached_at.reset();
  flag.id = store.Write([&](Conn& conn) {
    conn.Run(
        "INSERT INTO activity_flags (at, user_id, username, trace, ai_call_id, question, found, "
        "cloud, provider) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        FormatStoredTime(*flag.at), NullIfZero(flag.user_id), flag.username, flag.trace,
        NullIfZero(flag.ai_call_id), flag.question, ks::ToJson(found), flag.cloud, flag.provider);
    return conn.LastInsertId();
  });
}

FlagPage Flags(Store& store, const FlagFilter& filter) {
  // The always-true start lets every condition be added with " AND " in front, whether or not it
  // is the first.
  std::string where = " WHERE 1";
  std::vector<std::variant<int64_t, std::string>> args;
  // Adds a condition and its value together, so placeholders and `args` stay equal in number and
  // order. A condition must be fixed text with exactly one "?".
  auto add = [&](std::string_view condition, std::variant<int64_t, std::string> value) {
    where += " AND ";
    where += condition;
    args.push_back(std::move(value));
  };
  if (!filter.status.empty()) add("status = ?", filter.status);
  if (filter.user_id != 0) add("user_id = ?", filter.user_id);
  if (filter.since) add("at >= ?", Range(*filter.since));
  if (filter.until) add("at < ?", Range(*filter.until));
  const int limit = filter.limit >= 1 && filter.limit <= 500 ? filter.limit : 100;
  // Used for both the count and the page, so they see the same filter. It returns the number of
  // values bound, which tells where the next placeholder is: with status and `since` set it
  // returns 2, so the limit is number 3 and the offset number 4.
  auto bind = [&](Stmt& stmt) {
    int index = 0;
    // The visit binds each value in its own type, integer or text.
    for (const auto& arg : args) std::visit([&](const auto& v) { stmt.Bind(++index, v); }, arg);
    return index;
  };
  FlagPage page;
  page.total = store.Read([&](Conn& conn) {
    Stmt count = conn.Prepare("SELECT COUNT(*) FROM activity_flags" + where);
    bind(count);
    count.Step();
    return count.Int(0);
  });
  store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare("SELECT " + std::string(kFlagColumns) + " FROM activity_flags" +
                             where + " ORDER BY id DESC LIMIT ? OFFSET ?");
    const int next = bind(stmt);
    stmt.Bind(next + 1, limit);
    stmt.Bind(next + 2, filter.offset);
    while (stmt.Step()) page.flags.push_back(ScanFlag(stmt));
  });
  return page;
}

// Names without a flag in this status are missing from the map and do not appear with 0.
std::map<std::string, int64_t> FlagCounts(Store& store, std::string_view status) {
  return store.Read([&](Conn& conn) {
    Stmt stmt = conn.Prepare(
        "SELECT username, COUNT(*) FROM activity_flags WHERE status = ? GROUP BY username");
    stmt.Bind(1, status);
    std::map<std::string, int64_t> counts;
    while (stmt.Step()) counts[stmt.Text(0)] = stmt.Int(1);
    return counts;
  });
}

// Marking a coached flag again replaces both the name and the time. Reopening clears them, so no
// trace of the earlier coaching stays in the row, and `by` is ignored.
void SetFlagCoached(Store& store, int64_t id, bool coached, std::string_view by) {
  const int64_t changed = store.Write([&](Conn& conn) {
    if (coached) {
      return conn.Run(
          "UPDATE activity_flags SET status = 'coached', coached_by = ?, coached_at = ? "
          "WHERE id = ?",
          by, store.Now(), id);
    }
    return conn.Run(
        "UPDATE activity_flags SET status = 'open', coached_by = '', coached_at = NULL "
        "WHERE id = ?",
        id);
  });
  // The update matches on the id alone, so 0 means that no such flag exists, not that it was
  // already in the wanted state.
  if (changed == 0) ThrowNotFound();
}

}  // namespace ks::store
