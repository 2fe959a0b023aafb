#include "resultarea/area.h"

#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <thread>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/time.h"
#include "files/ask/gate.h"
#include "files/duck/duck.h"
#include "files/duck/limits.h"
#include "plugin/errors.h"
#include "resultarea/internal.h"
#include "store/random.h"

namespace ks::resultarea {

namespace fs = std::filesystem;
using files::duck::Connection;
using files::duck::Database;

namespace {

constexpr absl::Duration kIdleClose = absl::Minutes(5);
constexpr absl::Duration kSweepEvery = absl::Seconds(60);
constexpr absl::Duration kQueryTimeout = plugin::kDefaultQueryTimeout;
constexpr double kMemoryShare = 0.125;
// Salt of the session key; the same in every installation so keys survive a restart of the
// browser session's server side.
constexpr std::string_view kSessionKeyLabel = "result-area";

int64_t FileSize(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<int64_t>(size);
}

void RemoveFiles(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  fs::remove(path.string() + ".wal", ec);
}

}  // namespace

struct Area::Session {
  std::string key;
  fs::path path;
  std::shared_ptr<Database> db;  // null while closed by the sweep
  absl::Time last_used;
  std::map<std::string, Stored> results;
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
  return store::Sha256Hex(StrCat(kSessionKeyLabel, session_token)).substr(0, 32);
}

Area::Area(std::string dir, absl::Duration ttl, int64_t max_bytes, const Clock& clock)
    : dir_(std::move(dir)),
      ttl_(ttl < absl::Nanoseconds(1) ? absl::Hours(1) : ttl),
      max_bytes_(max_bytes),
      clock_(clock) {}

Area::~Area() { Close(); }

std::unique_ptr<Area> Area::Open(const std::string& dir, absl::Duration ttl, int64_t max_bytes,
                                 const Clock& clock) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    throw InvalidArgument("resultarea: " + dir + " is not a folder");
  }
  MakeOwnerOnlyDirs(dir);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().filename().string().find(".duckdb") != std::string::npos) {
      fs::remove(entry.path(), ec);
    }
  }
  return std::unique_ptr<Area>(new Area(dir, ttl, max_bytes, clock));
}

Area::Session& Area::OpenSession(const std::string& key) {
  if (key.empty()) throw InvalidArgument("resultarea: no session");
  std::unique_ptr<Session>& slot = sessions_[key];
  if (!slot) {
    slot = std::make_unique<Session>();
    slot->key = key;
    slot->path = fs::path(dir_) / (key + ".duckdb");
  }
  Session& session = *slot;
  if (!session.db) {
    auto db = std::make_shared<Database>(session.path.string());
    Connection conn(*db);
    files::duck::Exec(conn.get(), "SET enable_external_access = false");
    files::duck::LimitDuck(conn.get(), 1, kMemoryShare / internal::ProcessGateCapacity());
    session.db = std::move(db);
  }
  session.last_used = clock_.Now();
  return session;
}

Stored Area::Put(const Context&, const std::string& session_key, int64_t source_id,
                 const plugin::Result& result) {
  std::lock_guard lock(mu_);
  Session& session = OpenSession(session_key);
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
  Connection conn(*session.db);
  try {
    internal::WriteTable(conn.get(), table, result);
  } catch (...) {  // drops the half-written table, then the failure travels on
    try {
      files::duck::Exec(conn.get(), "DROP TABLE IF EXISTS " + internal::QuoteName(table));
    } catch (const std::exception&) {
      // The write's error is the one to report.
    }
    throw;
  }
  // The write may have made a new log file. Best effort: the folder is the
  // owner's alone already.
  (void)files::duck::KeepOwnerOnly(session.path.string());
  session.results[stored.id] = stored;
  return stored;
}

std::pair<Stored, std::shared_ptr<Database>> Area::Lookup(const std::string& key,
                                                          const std::string& result_id) {
  std::lock_guard lock(mu_);
  auto found = sessions_.find(key);
  if (found == sessions_.end() || !found->second->results.contains(result_id)) {
    throw NotFound(std::string(kNotKept));
  }
  Session& session = OpenSession(key);
  Stored& stored = session.results.at(result_id);
  stored.last_used = clock_.Now();
  return {stored, session.db};
}

std::pair<Stored, plugin::Result> Area::Get(const Context&, const std::string& session_key,
                                            const std::string& result_id, int64_t limit) {
  auto [stored, db] = Lookup(session_key, result_id);
  std::string sql = "SELECT * FROM " + internal::QuoteName(stored.table);
  if (limit >= 1) absl::StrAppend(&sql, " LIMIT ", limit);
  Connection conn(*db);
  plugin::Result result = internal::ReadOnly(conn.get(), sql, 0);
  result.columns = stored.columns;
  result.sql = stored.sql;
  result.truncated = stored.truncated;
  result.estimated_rows = -1;
  return {stored, std::move(result)};
}

plugin::Result Area::Query(const Context& ctx, const std::string& session_key,
                           const std::string& result_id, const std::string& sql, int max_rows) {
  auto [stored, db] = Lookup(session_key, result_id);
  files::ask::Verdict verdict = files::ask::ValidateSelectOnlyTables(sql, {stored.table});
  if (!verdict.ok()) throw plugin::Refused("gate", "gate", verdict.refusal->Msg());

  const absl::Time start = absl::Now();
  const Context limited = ctx.WithTimeout(kQueryTimeout);
  internal::GateSlot slot(limited);
  Connection conn(*db);
  // A watchdog interrupts the query when the time limit passes or the caller gives up.
  std::mutex mu;
  std::condition_variable_any cv;
  bool finished = false;
  std::jthread watchdog([&](std::stop_token) {
    std::unique_lock lock(mu);
    std::stop_token stop = limited.stop_token();
    cv.wait_for(lock, stop, absl::ToChronoNanoseconds(limited.Remaining()),
                [&] { return finished; });
    if (!finished) duckdb_interrupt(conn.get());
  });
  // Without a cap a further query could read every row it yields: the default row cap holds.
  const int64_t cap = max_rows > 0 ? max_rows : plugin::kDefaultMaxRows;
  plugin::Result result;
  try {
    result = internal::ReadOnly(conn.get(), verdict.cleaned, cap);
  } catch (const std::exception&) {  // stops the watchdog, then the failure travels on
    {
      std::lock_guard lock(mu);
      finished = true;
    }
    cv.notify_all();
    watchdog.join();
    if (limited.Expired()) throw plugin::QueryTimeoutError();
    throw;
  }
  {
    std::lock_guard lock(mu);
    finished = true;
  }
  cv.notify_all();
  watchdog.join();
  result.sql = verdict.cleaned;
  result.duration = absl::Now() - start;
  result.estimated_rows = -1;
  return result;
}

std::vector<Stored> Area::List(const std::string& session_key) {
  std::lock_guard lock(mu_);
  std::vector<Stored> list;
  auto found = sessions_.find(session_key);
  if (found == sessions_.end()) return list;
  for (const auto& [id, stored] : found->second->results) list.push_back(stored);
  std::sort(list.begin(), list.end(),
            [](const Stored& a, const Stored& b) { return a.created_at > b.created_at; });
  return list;
}

void Area::DropTable(Session& session, const std::string& table) {
  if (!session.db) return;
  try {
    Connection conn(*session.db);
    files::duck::Exec(conn.get(), "DROP TABLE IF EXISTS " + internal::QuoteName(table));
  } catch (const std::exception&) {
    // The record goes either way; the file goes with its session.
  }
}

void Area::Drop(const std::string& session_key, const std::string& result_id) {
  std::lock_guard lock(mu_);
  auto found = sessions_.find(session_key);
  if (found == sessions_.end() || !found->second->results.contains(result_id)) {
    throw NotFound(std::string(kNotKept));
  }
  Session& session = *found->second;
  DropTable(session, session.results.at(result_id).table);
  session.results.erase(result_id);
}

void Area::RemoveSession(const std::string& key) {
  auto found = sessions_.find(key);
  if (found == sessions_.end()) return;
  // A reader still holding the database keeps it open until it finishes; the file is
  // unlinked now either way.
  found->second->db.reset();
  RemoveFiles(found->second->path);
  sessions_.erase(found);
}

void Area::DropSession(const std::string& session_key) {
  std::lock_guard lock(mu_);
  RemoveSession(session_key);
}

void Area::Sweep() {
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  std::vector<std::string> empty;
  for (auto& [key, session] : sessions_) {
    for (auto it = session->results.begin(); it != session->results.end();) {
      if (now - it->second.last_used > ttl_) {
        DropTable(*session, it->second.table);
        it = session->results.erase(it);
      } else {
        ++it;
      }
    }
    if (session->results.empty()) {
      empty.push_back(key);
    } else if (session->db && now - session->last_used > kIdleClose) {
      try {
        Connection conn(*session->db);
        files::duck::Exec(conn.get(), "CHECKPOINT");
      } catch (const std::exception&) {
        // Closing still writes what it can.
      }
      session->db.reset();
    }
  }
  for (const std::string& key : empty) RemoveSession(key);
  if (max_bytes_ < 1) return;

  struct Sized {
    Session* session;
    int64_t bytes;
  };
  std::vector<Sized> sized;
  int64_t total = 0;
  for (auto& [key, session] : sessions_) {
    const int64_t bytes = FileSize(session->path) + FileSize(session->path.string() + ".wal");
    sized.push_back({session.get(), bytes});
    total += bytes;
  }
  std::sort(sized.begin(), sized.end(), [](const Sized& a, const Sized& b) {
    return a.session->last_used < b.session->last_used;
  });
  for (const Sized& entry : sized) {
    if (total <= max_bytes_) break;
    total -= entry.bytes;
    RemoveSession(entry.session->key);
  }
}

void Area::Run(const Context& ctx) {
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  std::stop_token stop = ctx.stop_token();
  while (!cv.wait_for(lock, stop, absl::ToChronoNanoseconds(kSweepEvery), [] { return false; }) &&
         !stop.stop_requested()) {
    Sweep();
  }
  Close();
}

void Area::Close() {
  std::lock_guard lock(mu_);
  while (!sessions_.empty()) RemoveSession(sessions_.begin()->first);
}

}  // namespace ks::resultarea
