// File: resultarea/area.h
//
// The result area: every answered query's rows, already masked, kept per browser session on
// disk under the data folder's "results" folder (one folder per session, named by its session
// key, and one file of rows per kept result), so that memory stays flat however many answers
// are kept. The browser can fetch a result again, whole or up to a row limit, and power users
// can run further read-only SELECTs over one result without touching the data source: each
// read loads the one result into an in-memory DuckDB database that lasts as long as the read.
// A sweep (every 60 seconds under Run) removes results unused for the time to keep and holds
// the folder under a size cap by removing the sessions used longest ago. Session folders
// never outlive the area: Open deletes leftovers and Close deletes every one.
//
// Thread-safe: one lock guards the sessions and their records; storing a result holds it
// throughout, reading rows back happens outside it. A process-wide gate limits how many
// further queries run at once over every area, and lets no single caller take every slot.
//
// Example:
//   auto area = Area::Open(data_dir + "/results", absl::Minutes(60), 512 << 20);
//   Stored kept = area->Put(ctx, SessionKey(token), source_id, result);
//   auto [record, rows] = area->Get(ctx, SessionKey(token), kept.id, 100);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/context.h"
#include "plugin/records.h"

namespace ks::resultarea {

// The text of a lookup of a result or session that is not (or no longer) kept.
inline constexpr std::string_view kNotKept = "this answer's result is no longer kept; ask again";

// A kept result, as the browser sees it.
struct Stored {
  std::string id;  // "r" and 16 lower-case hexadecimal digits
  std::string table;
  int64_t source_id = 0;
  std::string sql;
  std::vector<plugin::ResultColumn> columns;
  int64_t rows = 0;
  bool truncated = false;
  absl::Time created_at;
  absl::Time last_used;
};

// {"id", "table", "source_id", "sql", "columns", "rows", "truncated", "created_at", "last_used"}.
nlohmann::ordered_json ToJson(const Stored& stored);

// The session key of a browser session token: 32 lower-case hexadecimal digits of a salted
// digest, so the token itself never reaches the disk.
std::string SessionKey(std::string_view session_token);

// The further-query gate's capacity for `processors` logical processors (2 below 24).
int GateCapacity(unsigned processors);

class Area {
 public:
  // Makes `dir` (owner-only) and deletes the session files an earlier run left there. A time
  // to keep below one nanosecond becomes one hour; a size cap of 0 or less means none.
  static std::unique_ptr<Area> Open(const std::string& dir, absl::Duration ttl, int64_t max_bytes,
                                    const Clock& clock = SystemClock());

  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;
  ~Area();

  // Stores `result` as a new table of the session. Throws "resultarea: no session" for an
  // empty key or one that cannot name a folder, "resultarea: a result without columns", or
  // the file's write error (nothing is kept then).
  Stored Put(const Context& ctx, const std::string& session_key, int64_t source_id,
             const plugin::Result& result);

  // The record and up to `limit` rows (every row when limit is 0 or less), with the columns as
  // stored. Throws ks::NotFound with kNotKept for an unknown session or result.
  std::pair<Stored, plugin::Result> Get(const Context& ctx, const std::string& session_key,
                                        const std::string& result_id, int64_t limit);

  // Runs one further read-only SELECT over the result's table only, within the gate and a
  // 30-second limit, returning at most `max_rows` rows (the default row cap when 0 or less).
  // Throws plugin::Refused (stage "gate") for any other statement or table,
  // plugin::SourceBusyError when no gate slot frees within 5 seconds, and
  // plugin::QueryTimeoutError when the limit passes (the query is interrupted).
  plugin::Result Query(const Context& ctx, const std::string& session_key,
                       const std::string& result_id, const std::string& sql, int max_rows);

  // The session's records, newest first; empty for an unknown session.
  std::vector<Stored> List(const std::string& session_key);

  // Forgets one result and drops its table. Throws ks::NotFound with kNotKept when unknown.
  void Drop(const std::string& session_key, const std::string& result_id);

  // Deletes the session's folder; nothing when unknown.
  void DropSession(const std::string& session_key);

  // One sweep: expiry and the size cap.
  void Sweep();

  // Sweeps every 60 seconds until `ctx` is cancelled, then closes the area.
  void Run(const Context& ctx);

  // Deletes every session folder; the area stays usable and empty.
  void Close();

 private:
  struct Session;

  Area(std::string dir, absl::Duration ttl, int64_t max_bytes, const Clock& clock);
  // REQUIRES: mu_ held.
  Session& OpenSession(const std::string& key);
  // REQUIRES: mu_ held.
  void RemoveSession(const std::string& key);
  // Forgets one result and deletes its rows file. REQUIRES: mu_ held.
  void Forget(Session& session, const std::string& result_id);
  // The record (touched) and its rows as kept. Throws ks::NotFound with kNotKept when either
  // is gone. REQUIRES: mu_ not held.
  std::pair<Stored, plugin::Result> Load(const std::string& key, const std::string& result_id);

  const std::string dir_;
  const absl::Duration ttl_;
  const int64_t max_bytes_;
  const Clock& clock_;

  std::mutex mu_;
  std::map<std::string, std::unique_ptr<Session>> sessions_;  // guarded by mu_
  int64_t next_ = 0;                                          // guarded by mu_
};

}  // namespace ks::resultarea
