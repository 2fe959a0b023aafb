/*
 * Keeps query results as files, with a small index in memory, and answers later reads from them.
 * Put writes a rows file and a record file, then enters the result in its session. Load looks a
 * result up under the lock and reads its files after releasing it; Get and Query both start there
 * and run their SQL on a scratch table built from what it returns. Results leave through Forget
 * and whole sessions through RemoveSession, both called with mu_ held. Since files can vanish
 * between look-up and read, a missing file means the result is no longer kept.
 */
#include "resultarea/area.h"

#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <thread>
#include <tuple>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/time.h"
#include "files/ask/gate.h"
#include "plugin/errors.h"
#include "resultarea/internal.h"
#include "store/random.h"

namespace ks::resultarea {

namespace fs = std::filesystem;

namespace {

constexpr absl::Duration kSweepEvery = absl::Seconds(60);
constexpr absl::Duration kQueryTimeout = plugin::kDefaultQueryTimeout;
constexpr std::string_view kRowsSuffix = ".json";
constexpr std::string_view kRecordSuffix = ".record";
// Salt of the session key; the same in every installation so keys survive a restart of the
// browser session's server side.
constexpr std::string_view kSessionKeyLabel = "result-area";

// A session key names a folder of its own: no separators, no "." or "..".
bool NamesAFolder(std::string_view key) {
  return !key.empty() && key != "." && key != ".." &&
         key.find_first_of("/\\") == std::string_view::npos &&
         key.find('\0') == std::string_view::npos;
}

}  // namespace

namespace {

// What memory keeps of a result: what the sweep and the look-ups need. The rest of its record
// (the SQL, the columns) waits on disk beside its rows, so that the memory an answer holds
// stays small for as long as it is kept.
struct Kept {
  std::string table;
  int64_t bytes = 0;  // of its rows file
  absl::Time created_at;
  absl::Time last_used;
};

// The record's part that is kept on disk, as written by WriteRecord.
nlohmann::json RecordJson(const Stored& stored) {
  // Each column is an array of three texts, without field names. ReadRecord takes them back by
  // position, so the order must change in both places together.
  nlohmann::json columns = nlohmann::json::array();
  for (const plugin::ResultColumn& column : stored.columns) {
    columns.push_back({column.name, column.db_type, column.kind});
  }
  return {{"source_id", stored.source_id},
          {"sql", stored.sql},
          {"columns", std::move(columns)},
          {"rows", stored.rows},
          {"truncated", stored.truncated}};
}

void WriteRecord(const fs::path& path, const Stored& stored) {
  const std::string text =
      RecordJson(stored).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  internal::WriteKeptFile(path, text);
}

// The whole record of the result `id` whose in-memory part is `kept`. Throws ks::NotFound when
// the file is gone (the result was dropped meanwhile).
Stored ReadRecord(const fs::path& path, const std::string& id, const Kept& kept) {
  const std::string text = ReadFile(path);
  // The id, the table and both times come from memory. `last_used` changes with each Load, and the
  // file is not rewritten for it.
  Stored stored{
      .id = id, .table = kept.table, .created_at = kept.created_at, .last_used = kept.last_used};
  try {
    const nlohmann::json record = nlohmann::json::parse(text);
    stored.source_id = record.at("source_id").get<int64_t>();
    stored.sql = record.at("sql").get<std::string>();
    for (const nlohmann::json& column : record.at("columns")) {
      stored.columns.push_back({column.at(0).get<std::string>(), column.at(1).get<std::string>(),
                                column.at(2).get<std::string>()});
    }
    stored.rows = record.at("rows").get<int64_t>();
    stored.truncated = record.at("truncated").get<bool>();
  } catch (const nlohmann::json::exception& e) {
    // Bad JSON, a missing field and a wrong type all end here. The caller can thus tell a damaged
    // record from one that is gone, which throws NotFound at ReadFile above.
    throw Internal("resultarea: " + path.string() + " is damaged: " + e.what());
  }
  return stored;
}

}  // namespace

struct Area::Session {
  std::string key;
  fs::path dir;
  // Set by OpenSession, so storing and loading count as use and listing does not. Sweep orders the
  // sessions by it.
  absl::Time last_used;
  std::map<std::string, Kept> results;
  // The sum of `bytes` over `results`: Put adds to it and Forget subtracts. Record files are not
  // counted, so the size cap covers rows files only.
  int64_t total_bytes = 0;

  fs::path RowsFile(const std::string& table) const {
    return dir / (table + std::string(kRowsSuffix));
  }
  fs::path RecordFile(const std::string& table) const {
    return dir / (table + std::string(kRecordSuffix));
  }
};

nlohmann::ordered_json ToJson(const Stored& stored) {
  nlohmann::ordered_json columns = nlohmann::ordered_json::array();
  for (const plugin::ResultColumn& column : stored.columns) {
    columns.push_back({{"name", column.name}, {"db_type", column.db_type}, {"kind", column.kind}});
  }
  return {{"id", stored.id},
          {"table", stored.table},
          {"source_id", stored.source_id},
          {"sql", stored.sql},
          {"columns", std::move(columns)},
          {"rows", stored.rows},
          {"truncated", stored.truncated},
          {"created_at", FormatRFC3339Nano(stored.created_at)},
          {"last_used", FormatRFC3339Nano(stored.last_used)}};
}

std::string SessionKey(std::string_view session_token) {
  // Keeps 32 of the digest's 64 hexadecimal digits, which is 128 bits. The outcome always passes
  // NamesAFolder.
  return store::Sha256Hex(StrCat(kSessionKeyLabel, session_token)).substr(0, 32);
}

// Only a reference to `clock` is kept, so the clock must outlive the area.
Area::Area(std::string dir, absl::Duration ttl, int64_t max_bytes, const Clock& clock)
    : dir_(std::move(dir)),
      ttl_(ttl < absl::Nanoseconds(1) ? absl::Hours(1) : ttl),
      max_bytes_(max_bytes),
      clock_(clock) {}

Area::~Area() { Close(); }

std::unique_ptr<Area> Area::Open(const std::string& dir, absl::Duration ttl, int64_t max_bytes,
                                 const Clock& clock) {
  std::error_code ec;
  // A missing path is fine, as it is created next. A plain file is refused before anything is made
  // or deleted.
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    throw InvalidArgument("resultarea: " + dir + " is not a folder");
  }
  MakeOwnerOnlyDirs(dir);
  // Session folders of an earlier run, and the session databases of older versions.
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    // Every subfolder is deleted whatever its name, so `dir` must not be shared with other data.
    // Plain files stay unless their name contains ".duckdb".
    if (entry.is_directory(ec) ||
        entry.path().filename().string().find(".duckdb") != std::string::npos) {
      fs::remove_all(entry.path(), ec);
    }
  }
  return std::unique_ptr<Area>(new Area(dir, ttl, max_bytes, clock));
}

// Finds the session or creates it, and marks it used. The map gains the session only after its
// folder exists, so a failure there leaves no entry behind. The returned reference holds until
// RemoveSession, since the map owns each session through a pointer.
Area::Session& Area::OpenSession(const std::string& key) {
  if (!NamesAFolder(key)) throw InvalidArgument("resultarea: no session");
  auto found = sessions_.find(key);
  if (found == sessions_.end()) {
    auto session = std::make_unique<Session>();
    session->key = key;
    session->dir = fs::path(dir_) / key;
    EnsureDir(session->dir);
    found = sessions_.emplace(key, std::move(session)).first;
  }
  found->second->last_used = clock_.Now();
  return *found->second;
}

Stored Area::Put(const Context&, const std::string& session_key, int64_t source_id,
                 const plugin::Result& result) {
  std::lock_guard lock(mu_);
  Session& session = OpenSession(session_key);
  // One counter serves all sessions, so a table name is not reused while the area lives. The first
  // Put gets ds_1_result, with the files ds_1_result.json and ds_1_result.record. A Put that fails
  // later leaves a gap in the numbers, which does no harm.
  const std::string table = absl::StrFormat("ds_%d_result", ++next_);
  if (result.columns.empty()) throw InvalidArgument("resultarea: a result without columns");
  const absl::Time now = clock_.Now();
  Stored stored{.id = "r" + store::HexLower(store::RandomBytes(8)),
                .table = table,
                .source_id = source_id,
                .sql = result.sql,
                .columns = result.columns,
                .rows = static_cast<int64_t>(result.rows.size()),
                .truncated = result.truncated,
                .created_at = now,
                .last_used = now};
  const int64_t bytes = internal::WriteRows(session.RowsFile(table), result.rows);
  try {
    WriteRecord(session.RecordFile(table), stored);
  } catch (const std::exception&) {  // the rows file goes too, then the failure travels on
    std::error_code ignored;
    fs::remove(session.RowsFile(table), ignored);
    throw;
  }
  // The index and the byte total change only after both files are written, so a failed write
  // leaves neither an entry nor a miscount.
  session.results[stored.id] =
      Kept{.table = table, .bytes = bytes, .created_at = now, .last_used = now};
  session.total_bytes += bytes;
  return stored;
}

std::pair<Stored, plugin::Result> Area::Load(const std::string& key, const std::string& result_id) {
  Kept kept;
  fs::path rows_file;
  fs::path record_file;
  {
    std::lock_guard lock(mu_);
    // Checked before OpenSession, which would otherwise create a folder for an unknown key.
    auto found = sessions_.find(key);
    if (found == sessions_.end() || !found->second->results.contains(result_id)) {
      throw NotFound(std::string(kNotKept));
    }
    Session& session = OpenSession(key);
    Kept& in_memory = session.results.at(result_id);
    in_memory.last_used = clock_.Now();
    // Copied, because Drop or Sweep may erase the entry as soon as the lock is released. The paths
    // are worked out under the lock for the same reason.
    kept = in_memory;
    rows_file = session.RowsFile(kept.table);
    record_file = session.RecordFile(kept.table);
  }
  Stored stored;
  plugin::Result result;
  try {
    stored = ReadRecord(record_file, result_id, kept);
    result.rows = internal::ReadRows(rows_file);
  } catch (const NotFound&) {
    // Dropped or swept while this read waited.
    throw NotFound(std::string(kNotKept));
  }
  // The rows file supplies only rows; the columns come from the record, and the scratch table
  // needs both.
  result.columns = stored.columns;
  result.sql = stored.sql;
  result.truncated = stored.truncated;
  return {std::move(stored), std::move(result)};
}

// Does not wait for a gate slot, unlike Query. `truncated` tells whether the result was cut when
// it was stored, not whether `limit` cut it now: with 500 rows kept and a limit of 100, `rows` in
// the record still says 500.
std::pair<Stored, plugin::Result> Area::Get(const Context&, const std::string& session_key,
                                            const std::string& result_id, int64_t limit) {
  auto [stored, kept] = Load(session_key, result_id);
  // Read back through the table, so the values come out as the result's column types give them.
  internal::ScratchTable scratch(stored.table, kept);
  std::string sql = "SELECT * FROM " + internal::QuoteName(stored.table);
  if (limit >= 1) absl::StrAppend(&sql, " LIMIT ", limit);
  plugin::Result result = internal::ReadOnly(scratch.conn(), sql, 0);
  result.columns = stored.columns;
  result.sql = stored.sql;
  result.truncated = stored.truncated;
  result.estimated_rows = -1;
  return {stored, std::move(result)};
}

// Load comes first because the check needs the table's name. The check comes before the slot, so a
// refused statement never takes one. Even a refused statement counts as use of the result, since
// Load has already marked it.
plugin::Result Area::Query(const Context& ctx, const std::string& session_key,
                           const std::string& result_id, const std::string& sql, int max_rows) {
  auto [stored, kept] = Load(session_key, result_id);
  files::ask::Verdict verdict = files::ask::ValidateSelectOnlyTables(sql, {stored.table});
  if (!verdict.ok()) throw plugin::Refused("gate", "gate", verdict.refusal->Msg());

  const absl::Time start = absl::Now();
  // The time limit starts before the wait for a slot, so waiting uses up part of it. The slot is
  // declared before the scratch table and so is released after it: a slot stays taken for as long
  // as its database exists.
  const Context limited = ctx.WithTimeout(kQueryTimeout);
  internal::GateSlot slot(limited);
  internal::ScratchTable scratch(stored.table, kept);
  // The scratch table has its own copy by now, so the row values are not held twice while the
  // query runs.
  kept.rows.clear();
  duckdb_connection conn = scratch.conn();
  // A watchdog interrupts the query when the time limit passes or the caller gives up.
  std::mutex mu;
  // The mutex, the condition and the flag are declared before the thread that uses them, so they
  // outlive it.
  std::condition_variable_any cv;
  bool finished = false;
  // The lambda ignores the thread's own stop token and waits on the one from `limited`. Only
  // `finished` ends the wait early after a normal query; joining without setting it would block
  // until the time limit.
  std::jthread watchdog([&](std::stop_token) {
    std::unique_lock lock(mu);
    std::stop_token stop = limited.stop_token();
    cv.wait_for(lock, stop, absl::ToChronoNanoseconds(limited.Remaining()),
                [&] { return finished; });
    // Both paths below join the thread before the scratch table is destroyed, so `conn` is still
    // open here.
    if (!finished) duckdb_interrupt(conn);
  });
  // Without a cap a further query could read every row it yields: the default row cap holds.
  const int64_t cap = max_rows > 0 ? max_rows : plugin::kDefaultMaxRows;
  plugin::Result result;
  try {
    // Runs the text the check returned, not the caller's, and reports that same text as the
    // result's SQL.
    result = internal::ReadOnly(conn, verdict.cleaned, cap);
  } catch (const std::exception&) {  // stops the watchdog, then the failure travels on
    {
      std::lock_guard lock(mu);
      finished = true;
    }
    cv.notify_all();
    watchdog.join();
    // An interrupted query fails with a database error. When the time has run out it is reported
    // as a timeout; any other failure keeps its own error.
    if (limited.Expired()) throw plugin::QueryTimeoutError();
    throw;
  }
  {
    // Set under the mutex, so the change cannot fall between the watchdog's test of the flag and
    // its going to sleep, where the notification would be lost.
    std::lock_guard lock(mu);
    finished = true;
  }
  cv.notify_all();
  watchdog.join();
  result.sql = verdict.cleaned;
  // Includes the wait for a slot and the filling of the scratch table, but not the reading of the
  // files.
  result.duration = absl::Now() - start;
  result.estimated_rows = -1;
  return result;
}

// Listing does not mark anything as used, so it does not put off expiry. A missing record is
// skipped, but a damaged one makes the whole call fail.
std::vector<Stored> Area::List(const std::string& session_key) {
  std::vector<std::tuple<std::string, Kept, fs::path>> listed;
  {
    std::lock_guard lock(mu_);
    auto found = sessions_.find(session_key);
    if (found == sessions_.end()) return {};
    const Session& session = *found->second;
    for (const auto& [id, kept] : session.results) {
      listed.emplace_back(id, kept, session.RecordFile(kept.table));
    }
  }
  // The records are read outside the lock: one dropped meanwhile is left out.
  std::vector<Stored> list;
  for (const auto& [id, kept, record_file] : listed) {
    try {
      list.push_back(ReadRecord(record_file, id, kept));
    } catch (const NotFound&) {
      continue;
    }
  }
  // Results created at the same instant come in no fixed order.
  std::sort(list.begin(), list.end(),
            [](const Stored& a, const Stored& b) { return a.created_at > b.created_at; });
  return list;
}

void Area::Forget(Session& session, const std::string& result_id) {
  auto found = session.results.find(result_id);
  if (found == session.results.end()) return;
  std::error_code ec;
  // The record goes either way; a file left behind goes with its session's folder.
  fs::remove(session.RowsFile(found->second.table), ec);
  fs::remove(session.RecordFile(found->second.table), ec);
  // Must come before the erase, which ends the life of the entry `found` points to.
  session.total_bytes -= found->second.bytes;
  session.results.erase(found);
}

void Area::Drop(const std::string& session_key, const std::string& result_id) {
  std::lock_guard lock(mu_);
  auto found = sessions_.find(session_key);
  // Forget ignores an unknown result, so the error has to be raised here. A session left without
  // results stays until the next sweep.
  if (found == sessions_.end() || !found->second->results.contains(result_id)) {
    throw NotFound(std::string(kNotKept));
  }
  Forget(*found->second, result_id);
}

// `key` may refer to the session's own key or to the map's, as in Sweep and Close. The erase
// destroys either one, so it must stay the last step and `key` must not be used after it.
void Area::RemoveSession(const std::string& key) {
  auto found = sessions_.find(key);
  if (found == sessions_.end()) return;
  // A read under way already holds its rows; the files go now.
  std::error_code ec;
  fs::remove_all(found->second->dir, ec);
  sessions_.erase(found);
}

void Area::DropSession(const std::string& session_key) {
  std::lock_guard lock(mu_);
  RemoveSession(session_key);
}

// Works in three passes: expired results, then sessions left empty, then the size cap. The order
// matters, because what expiry frees no longer counts towards the cap.
void Area::Sweep() {
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  std::vector<std::string> empty;
  for (auto& [key, session] : sessions_) {
    // Ids are collected first, since erasing from a map inside a loop over it would invalidate the
    // loop's iterator. `empty` serves the sessions in the same way.
    std::vector<std::string> expired;
    for (const auto& [id, kept] : session->results) {
      if (now - kept.last_used > ttl_) expired.push_back(id);
    }
    for (const std::string& id : expired) Forget(*session, id);
    if (session->results.empty()) empty.push_back(key);
  }
  for (const std::string& key : empty) RemoveSession(key);
  if (max_bytes_ < 1) return;

  std::vector<Session*> by_use;
  int64_t total = 0;
  for (auto& [key, session] : sessions_) {
    by_use.push_back(session.get());
    total += session->total_bytes;
  }
  std::sort(by_use.begin(), by_use.end(),
            [](const Session* a, const Session* b) { return a->last_used < b->last_used; });
  // Whole sessions go, the longest unused first. With a cap of 100 and sessions of 60, 50 and 30
  // in that order, the total of 140 falls to 80 after the first and the loop stops. A lone session
  // above the cap is removed as well, even if just used.
  for (Session* session : by_use) {
    if (total <= max_bytes_) break;
    // Subtracted before the removal, which destroys the session.
    total -= session->total_bytes;
    RemoveSession(session->key);
  }
}

void Area::Run(const Context& ctx) {
  // This mutex and the condition serve only as a sleep that cancellation can end; nothing notifies
  // them.
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  std::stop_token stop = ctx.stop_token();
  // The predicate is always false, so wait_for returns false both after 60 seconds and on
  // cancellation, and the stop token tells the two apart. The first sweep comes after one full
  // interval.
  while (!cv.wait_for(lock, stop, absl::ToChronoNanoseconds(kSweepEvery), [] { return false; }) &&
         !stop.stop_requested()) {
    Sweep();
  }
  Close();
}

// May be called repeatedly: after Run has closed the area, the destructor's call finds no sessions
// and does nothing.
void Area::Close() {
  std::lock_guard lock(mu_);
  while (!sessions_.empty()) RemoveSession(sessions_.begin()->first);
}

}  // namespace ks::resultarea
