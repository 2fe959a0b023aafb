/*
 * Runs SQL for the files database over a small pool of DuckDB connections. Store::Connect leases a
 * connection as a Conn, and the Conn's destructor hands it back through Store::Release, which
 * keeps or closes it. Prepared statements pass from Bind through RunPrepared to Collect, which
 * turns chunks into JSON cells, while bulk rows go through Appender or ChunkAppender instead. The
 * pool's lists, its counter and closing_ are shared under pool_mu_. Statements, appenders,
 * transactions and watchers borrow the Conn, so they must end before it does, and each Conn must
 * end before its Store.
 */
#include "files/store/store.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>

#include "files/duck/limits.h"
#include "files/store/schema.h"
#include "files/store/value.h"

namespace ks::files::store {
namespace {

using nlohmann::json;

// Counts connections that are idle, leased or still being opened. At the limit, Connect waits for
// a release.
constexpr int kMaxOpenConnections = 16;
// Connections beyond this number are closed on release. With four already idle, a fifth one coming
// back is dropped and open_ falls from 5 to 4.
constexpr int kMaxIdleConnections = 4;
constexpr double kMemoryFraction = 0.375;
// How often a closing store interrupts the statements still running.
constexpr std::chrono::milliseconds kInterruptRound{20};

// The text usually belongs to a statement or result that unwinding will destroy, so it is copied
// into the exception first.
[[noreturn]] void Fail(const char* message, std::string_view fallback) {
  throw DatabaseError(message != nullptr && *message != '\0' ? std::string(message)
                                                             : std::string(fallback));
}

// DuckDB wants a prepared statement destroyed even when preparing failed, because the failed
// object carries the error text. The destructor covers both outcomes.
struct Prepared {
  duckdb_prepared_statement stmt = nullptr;
  ~Prepared() { duckdb_destroy_prepare(&stmt); }
};

struct Pending {
  duckdb_pending_result pending = nullptr;
  ~Pending() { duckdb_destroy_pending(&pending); }
};

// Binds args[0] to parameter 1, args[1] to parameter 2 and so on, since DuckDB counts parameters
// from 1. Arrays and objects are bound as their JSON text.
void Bind(duckdb_prepared_statement stmt, const Args& args) {
  for (size_t i = 0; i < args.size(); i++) {
    const json& arg = args[i];
    idx_t index = i + 1;
    duckdb_state state;
    if (arg.is_null()) {
      state = duckdb_bind_null(stmt, index);
    } else if (arg.is_boolean()) {
      // This test must come before is_number_integer, which is also true for unsigned values; the
      // other way round, the uint64 branch would never be reached.
      state = duckdb_bind_boolean(stmt, index, arg.get<bool>());
    } else if (arg.is_number_unsigned()) {
      state = duckdb_bind_uint64(stmt, index, arg.get<uint64_t>());
    } else if (arg.is_number_integer()) {
      state = duckdb_bind_int64(stmt, index, arg.get<int64_t>());
    } else if (arg.is_number_float()) {
      state = duckdb_bind_double(stmt, index, arg.get<double>());
    } else if (arg.is_string()) {
      const std::string& text = arg.get_ref<const std::string&>();
      // Passing the length keeps text that holds a zero byte whole.
      state = duckdb_bind_varchar_length(stmt, index, text.data(), text.size());
    } else {
      std::string text = arg.dump();
      state = duckdb_bind_varchar_length(stmt, index, text.data(), text.size());
    }
    if (state != DuckDBSuccess) Fail(duckdb_prepare_error(stmt), "binding a parameter failed");
  }
}

// Reads chunks of a streaming result until the limit; `truncated` tells
// whether a row beyond the limit existed, `check` (when given) sees each value
// before it is kept. Returns whether the result was read to its end.
bool Collect(duckdb_result& res, int64_t limit, Result& out, bool* truncated,
             const ValueCheck& check) {
  idx_t column_count = duckdb_column_count(&res);
  std::vector<std::unique_ptr<duck::LogicalType>> types;
  // Column names and types are filled in before any row is fetched, so they are present even for
  // an empty result or a limit of 0.
  for (idx_t c = 0; c < column_count; c++) {
    out.columns.emplace_back(duckdb_column_name(&res, c));
    types.push_back(std::make_unique<duck::LogicalType>(duckdb_column_logical_type(&res, c)));
    out.types.push_back(TypeName(types.back()->get()));
  }
  bool read_to_end = false;
  // A negative limit reads everything. Without `truncated` the loop stops as soon as the limit is
  // met. With it, one more fetch may be needed: for limit 2 and exactly two rows, the next fetch
  // finds the end and the flag stays as it was; with three rows, the third sets it.
  while (limit < 0 || static_cast<int64_t>(out.rows.size()) < limit || truncated != nullptr) {
    duck::Chunk chunk(duckdb_fetch_chunk(res));
    idx_t size = chunk.get() == nullptr ? 0 : duckdb_data_chunk_get_size(chunk.get());
    if (size == 0) {
      read_to_end = true;
      break;
    }
    for (idx_t r = 0; r < size; r++) {
      if (limit >= 0 && static_cast<int64_t>(out.rows.size()) >= limit) {
        // The flag is set here but never cleared, so the caller has to start it at false.
        if (truncated != nullptr) *truncated = true;
        return false;
      }
      std::vector<json> row;
      row.reserve(column_count);
      for (idx_t c = 0; c < column_count; c++) {
        row.push_back(JsonValue(duckdb_data_chunk_get_vector(chunk.get(), c), types[c]->get(), r,
                                out.types[c]));
        // A check that throws leaves the result partly read; RunPrepared's catch block then ends
        // the statement.
        if (check) check(row.back());
      }
      out.rows.push_back(std::move(row));
    }
  }
  // A missing chunk can mean the end of the rows or a failed fetch. Only the result's error tells
  // them apart, so it is looked at before the rows count as complete.
  if (const char* error = duckdb_result_error(&res); error != nullptr)
    Fail(error, "reading rows failed");
  return read_to_end;
}

}  // namespace

// Quotes a name for use as an SQL identifier. Inner double quotes are doubled: a"b becomes "a""b".
std::string Q(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Quotes text as an SQL string literal, doubling inner single quotes: it's becomes 'it''s'.
std::string Literal(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// Maps a type name, in whatever case, to one of five column types. "bigint" gives BIGINT, while an
// unlisted name such as "INTEGER" gives VARCHAR. Because CreateTable puts the answer into its SQL
// unquoted, the caller's own text must not be passed through.
std::string SqlType(std::string_view type) {
  std::string upper = absl::AsciiStrToUpper(std::string(type));
  for (const char* known : {"BIGINT", "DOUBLE", "BOOLEAN", "VARCHAR", "DATE"}) {
    if (upper == known) return upper;
  }
  return "VARCHAR";
}

// Takes half the processors, at least 2, and gives up a quarter of that half, at least 2 again,
// but never goes below one thread. 32 processors: half 16, less 4, gives 12. 16 processors: 8 less
// 2 gives 6. 4 processors: 2 less 2 is raised to 1.
int ThreadsFor(int processors) {
  int half = std::max(processors / 2, 2);
  return std::max(half - std::max(half / 4, 2), 1);
}

// Turns each row into an object keyed by column name. Of two columns with the same name the later
// one wins, so SELECT 1 AS a, 2 AS a gives {"a": 2}; name the columns apart where both matter.
std::vector<RowMap> Objects(const Result& result) {
  std::vector<RowMap> maps;
  maps.reserve(result.rows.size());
  for (const auto& row : result.rows) {
    RowMap map = json::object();
    for (size_t c = 0; c < result.columns.size() && c < row.size(); c++)
      map[result.columns[c]] = row[c];
    maps.push_back(std::move(map));
  }
  return maps;
}

// Conn

Conn::Conn(Conn&& other) noexcept
    : store_(other.store_), conn_(std::move(other.conn_)), broken_(other.broken_) {}

// A moved-from Conn holds null and releases nothing, so a lease goes back to the pool once.
Conn::~Conn() {
  if (conn_ != nullptr) store_->Release(std::move(conn_), broken_);
}

// Called before statements and during appends, so work on a connection leased before the close
// began stops at its next step instead of holding the close up.
void Conn::CheckOpen() const {
  if (store_->closing_) throw Closed("the files database is closed");
}

namespace {

// Ends the statement whose streaming result was left partly read. Until the
// connection starts another statement, DuckDB keeps that statement's
// transaction open, and with it a lock on every table it read that makes any
// CHECKPOINT wait; on a pooled connection that can be for ever. Preparing a
// statement is enough to end it. A connection where that fails is marked
// broken: the pool closes it instead of handing it out again.
void EndUnreadResult(Conn& conn) {
  // This calls DuckDB directly rather than Conn::Query, which would refuse once the store is
  // closing and would come back here through RunPrepared.
  Prepared prepared;
  if (duckdb_prepare(conn.get(), "SELECT 1", &prepared.stmt) != DuckDBSuccess) conn.MarkBroken();
}

// Runs a prepared statement and collects its rows. The statement has ended
// when this returns or throws: a Conn never holds a result between calls.
Result RunPrepared(Conn& conn, duckdb_prepared_statement stmt, const Args& args, int64_t limit,
                   bool* truncated, const ValueCheck& check = {}) {
  // Binding happens outside the try block because there is no result to end yet if it fails.
  Bind(stmt, args);
  Result out;
  bool read_to_end = false;
  try {
    // Both the pending handle and the result live inside the try block, so they are destroyed
    // before EndUnreadResult runs on either path. Rows are streamed, which lets a limit stop the
    // reading without first gathering the whole result.
    Pending pending;
    if (duckdb_pending_prepared_streaming(stmt, &pending.pending) != DuckDBSuccess) {
      Fail(duckdb_pending_error(pending.pending), "starting the statement failed");
    }
    duck::Result res;
    if (duckdb_execute_pending(pending.pending, res.get()) != DuckDBSuccess) {
      Fail(duckdb_result_error(res.get()), "running the statement failed");
    }
    read_to_end = Collect(*res.get(), limit, out, truncated, check);
  } catch (...) {  // cleanup only: the connection must not keep a result; rethrown
    EndUnreadResult(conn);
    throw;
  }
  // A result cut off by the limit still counts as unread. Limit 0, as Conn::Exec uses it, fetches
  // nothing and so comes through here too.
  if (!read_to_end) EndUnreadResult(conn);
  return out;
}

struct Extracted {
  duckdb_extracted_statements statements = nullptr;
  ~Extracted() { duckdb_destroy_extracted(&statements); }
};

}  // namespace

// Prepares one statement and runs it with its arguments. Without `truncated`, the caller cannot
// tell a result cut at the limit from a complete one.
Result Conn::Query(const std::string& sql, const Args& args, int64_t limit, bool* truncated) {
  CheckOpen();
  Prepared prepared;
  if (duckdb_prepare(get(), sql.c_str(), &prepared.stmt) != DuckDBSuccess) {
    Fail(duckdb_prepare_error(prepared.stmt), "preparing the statement failed");
  }
  return RunPrepared(*this, prepared.stmt, args, limit, truncated);
}

// Splits the text into statements and returns the rows of the last. A PIVOT that DuckDB expands
// into a CREATE and a SELECT gives count 2: the first runs for its effect, the second is returned.
// "SELECT 1; SELECT 2" throws at the first statement, before it runs.
Result Conn::QueryExpanded(const std::string& sql, int64_t limit, bool* truncated,
                           const ValueCheck& check) {
  CheckOpen();
  Extracted extracted;
  idx_t count = duckdb_extract_statements(get(), sql.c_str(), &extracted.statements);
  if (count == 0)
    Fail(duckdb_extract_statements_error(extracted.statements), "reading the statement failed");
  for (idx_t i = 0; i < count; i++) {
    Prepared prepared;
    // Each statement is prepared only after the ones before it have run, since a later one may use
    // a type that an earlier one creates.
    if (duckdb_prepare_extracted_statement(get(), extracted.statements, i, &prepared.stmt) !=
        DuckDBSuccess) {
      Fail(duckdb_prepare_error(prepared.stmt), "preparing the statement failed");
    }
    // `check` sees the values of this last statement only.
    if (i + 1 == count) return RunPrepared(*this, prepared.stmt, {}, limit, truncated, check);
    // Only the type definitions DuckDB puts before a PIVOT may come first.
    if (duckdb_prepared_statement_type(prepared.stmt) != DUCKDB_STATEMENT_TYPE_CREATE) {
      throw DatabaseError("only one statement may run");
    }
    RunPrepared(*this, prepared.stmt, {}, 0, nullptr);
  }
  return {};
}

// Without arguments the text goes to duckdb_query, which accepts several statements in one string.
// With arguments it is prepared, so it must be a single statement, and its rows are dropped.
void Conn::Exec(const std::string& sql, const Args& args) {
  CheckOpen();
  if (args.empty()) {  // may hold several statements
    duck::Result res;
    if (duckdb_query(get(), sql.c_str(), res.get()) != DuckDBSuccess) {
      Fail(duckdb_result_error(res.get()), "running the statement failed");
    }
    return;
  }
  Query(sql, args, 0);
}

// Stops after the first row and does not report further ones, so the query needs an ORDER BY or a
// unique key where the choice of row matters.
std::optional<RowMap> Conn::QueryOne(const std::string& sql, const Args& args) {
  Result result = Query(sql, args, 1);
  if (result.rows.empty()) return std::nullopt;
  return Objects(result).front();
}

// No row at all throws NotFound, but a NULL reads as 0, as with SUM over an empty table. Fractions
// are cut towards zero, so 2.9 gives 2. Text and booleans are refused.
int64_t Conn::Int(const std::string& sql, const Args& args) {
  Result result = Query(sql, args, 1);
  if (result.rows.empty() || result.rows[0].empty()) throw NotFound("no rows in result set");
  const json& value = result.rows[0][0];
  if (value.is_null()) return 0;
  if (value.is_number_float()) return static_cast<int64_t>(value.get<double>());
  if (value.is_number()) return value.get<int64_t>();
  throw DatabaseError(absl::StrCat("not an integer: ", value.dump()));
}

// Cells are taken by position, so each row must hold a value for every table column in table
// order; a short row fails at EndRow. AppendByName arranges rows this way.
void Conn::Append(const std::string& table, const std::vector<std::vector<json>>& rows) {
  Appender appender(*this, table);
  for (const auto& row : rows) {
    for (const json& value : row) appender.Value(value);
    appender.EndRow();
  }
  appender.Close();
}

// DuckDB passes the system's message on inside its own error text, so the search looks for the
// phrase anywhere in it.
bool IsDiskFull(const DatabaseError& e) {
  return absl::StrContains(e.what(), "No space left on device");
}

// Appender

Appender::Appender(Conn& conn, const std::string& table) : conn_(conn) {
  // A failed create can still leave an appender that holds the error. The message is copied before
  // the appender is destroyed, and the destroying is done here because the destructor does not run
  // when a constructor throws.
  if (duckdb_appender_create(conn.get(), nullptr, table.c_str(), &appender_) != DuckDBSuccess) {
    const char* error = appender_ != nullptr ? duckdb_appender_error(appender_) : nullptr;
    std::string message = error != nullptr ? error : absl::StrCat("cannot append to ", table);
    duckdb_appender_destroy(&appender_);
    throw DatabaseError(message);
  }
}

// Reached with a live appender when Close was not called. The state returned by the destroy call
// is ignored, so errors in writing the last rows are reported by Close alone.
Appender::~Appender() {
  if (appender_ != nullptr) duckdb_appender_destroy(&appender_);
}

void Appender::Fail() {
  const char* error = duckdb_appender_error(appender_);
  std::string message = error != nullptr ? error : "appending a row failed";
  duckdb_appender_destroy(&appender_);  // its own failure is beside the point
  // Null keeps the destructor from destroying the appender twice. The object cannot take more
  // values after this.
  appender_ = nullptr;
  throw DatabaseError(message);
}

void Appender::Null() { Check(duckdb_append_null(appender_)); }
void Appender::Int64(int64_t value) { Check(duckdb_append_int64(appender_, value)); }
void Appender::Double(double value) { Check(duckdb_append_double(appender_, value)); }
void Appender::Bool(bool value) { Check(duckdb_append_bool(appender_, value)); }
void Appender::Text(std::string_view value) {
  Check(duckdb_append_varchar_length(appender_, value.data(), value.size()));
}
void Appender::Date(int year, int month, int day) {
  // The month and day are narrowed to 8 bits, so the caller must pass a real calendar date.
  duckdb_date_struct date{year, static_cast<int8_t>(month), static_cast<int8_t>(day)};
  Check(duckdb_append_date(appender_, duckdb_to_date(date)));
}

// Follows the same type order as Bind, again with unsigned before integer, so a value is stored
// alike whether it is bound or appended.
void Appender::Value(const json& value) {
  if (value.is_null()) {
    Null();
  } else if (value.is_boolean()) {
    Bool(value.get<bool>());
  } else if (value.is_number_unsigned()) {
    Check(duckdb_append_uint64(appender_, value.get<uint64_t>()));
  } else if (value.is_number_integer()) {
    Int64(value.get<int64_t>());
  } else if (value.is_number_float()) {
    Double(value.get<double>());
  } else if (value.is_string()) {
    Text(value.get_ref<const std::string&>());
  } else {
    Text(value.dump());
  }
}

void Appender::EndRow() {
  // Checked once per row, so a long append stops soon after the store starts to close.
  conn_.CheckOpen();
  Check(duckdb_appender_end_row(appender_));
}

void Appender::Close() {
  Check(duckdb_appender_close(appender_));
  duckdb_appender_destroy(&appender_);
  appender_ = nullptr;
}

// ChunkAppender

namespace {

// Builds an empty chunk with one vector per type. Names are compared exactly, so they must be in
// upper case as SqlType returns them: "bigint" would give a VARCHAR column here.
duckdb_data_chunk CreateChunk(const std::vector<std::string>& types) {
  std::vector<duckdb_logical_type> logical;
  for (const std::string& type : types) {
    duckdb_type id = DUCKDB_TYPE_VARCHAR;
    if (type == "BIGINT") id = DUCKDB_TYPE_BIGINT;
    if (type == "DOUBLE") id = DUCKDB_TYPE_DOUBLE;
    if (type == "BOOLEAN") id = DUCKDB_TYPE_BOOLEAN;
    if (type == "DATE") id = DUCKDB_TYPE_DATE;
    logical.push_back(duckdb_create_logical_type(id));
  }
  duckdb_data_chunk chunk = duckdb_create_data_chunk(logical.data(), logical.size());
  for (duckdb_logical_type& t : logical) duckdb_destroy_logical_type(&t);
  return chunk;
}

}  // namespace

// The vector handles point into the chunk and are kept so that writing a cell needs no look-up.
// They stay good after a move, which passes on the same chunk.
RowChunk::RowChunk(const std::vector<std::string>& types)
    : chunk_(CreateChunk(types)), capacity_(duckdb_vector_size()) {
  for (idx_t c = 0; c < types.size(); c++)
    vectors_.push_back(duckdb_data_chunk_get_vector(chunk_, c));
}

RowChunk::RowChunk(RowChunk&& other) noexcept
    : chunk_(std::exchange(other.chunk_, nullptr)),
      vectors_(std::move(other.vectors_)),
      row_(other.row_),
      capacity_(other.capacity_) {}

RowChunk::~RowChunk() {
  if (chunk_ != nullptr) duckdb_destroy_data_chunk(&chunk_);
}

// A vector without nulls may have no validity mask, so the mask is made writable before it is
// fetched. The cell's data is left as it was; only the mask marks it null.
void RowChunk::Null(size_t column) {
  duckdb_vector_ensure_validity_writable(vectors_[column]);
  duckdb_validity_set_row_invalid(duckdb_vector_get_validity(vectors_[column]), row_);
}

void RowChunk::Date(size_t column, int year, int month, int day) {
  Data<duckdb_date>(column)[row_] = duckdb_to_date(
      duckdb_date_struct{year, static_cast<int8_t>(month), static_cast<int8_t>(day)});
}

void RowChunk::Text(size_t column, std::string_view value) {
  duckdb_vector_assign_string_element_len(vectors_[column], row_, value.data(), value.size());
}

// `types` must match the table's columns in number and order, because whole chunks are appended by
// position.
ChunkAppender::ChunkAppender(Conn& conn, const std::string& table,
                             const std::vector<std::string>& types)
    : conn_(conn), capacity_(duckdb_vector_size()) {
  if (duckdb_appender_create(conn.get(), nullptr, table.c_str(), &appender_) != DuckDBSuccess) {
    const char* error = appender_ != nullptr ? duckdb_appender_error(appender_) : nullptr;
    std::string message = error != nullptr ? error : absl::StrCat("cannot append to ", table);
    duckdb_appender_destroy(&appender_);
    throw DatabaseError(message);
  }
  chunk_ = CreateChunk(types);
  for (idx_t c = 0; c < types.size(); c++)
    vectors_.push_back(duckdb_data_chunk_get_vector(chunk_, c));
}

ChunkAppender::~ChunkAppender() {
  if (chunk_ != nullptr) duckdb_destroy_data_chunk(&chunk_);
  if (appender_ != nullptr) duckdb_appender_destroy(&appender_);
}

void ChunkAppender::Null(size_t column) {
  duckdb_vector_ensure_validity_writable(vectors_[column]);
  duckdb_validity_set_row_invalid(duckdb_vector_get_validity(vectors_[column]), row_);
}

void ChunkAppender::Date(size_t column, int year, int month, int day) {
  Data<duckdb_date>(column)[row_] = duckdb_to_date(
      duckdb_date_struct{year, static_cast<int8_t>(month), static_cast<int8_t>(day)});
}

void ChunkAppender::Text(size_t column, std::string_view value) {
  duckdb_vector_assign_string_element_len(vectors_[column], row_, value.data(), value.size());
}

// Sends the chunk as soon as it is full, so the next write always has a free row. With a vector
// size of 2048, 5000 rows go out as two full chunks here and 904 rows from Close.
void ChunkAppender::EndRow() {
  if (++row_ == capacity_) Flush();
}

// The closing check happens per chunk, not per row as in Appender.
void ChunkAppender::AppendRaw(duckdb_data_chunk chunk) {
  conn_.CheckOpen();
  if (duckdb_append_data_chunk(appender_, chunk) != DuckDBSuccess) {
    const char* error = duckdb_appender_error(appender_);
    throw DatabaseError(error != nullptr ? error : "appending rows failed");
  }
}

// Rows already written through this appender are flushed first, so they keep their place ahead of
// the given chunk. That chunk is left filled: nothing here resets its row count.
void ChunkAppender::AppendChunk(RowChunk& chunk) {
  Flush();
  if (chunk.row_ == 0) return;
  duckdb_data_chunk_set_size(chunk.chunk_, chunk.row_);
  AppendRaw(chunk.chunk_);
}

void ChunkAppender::Flush() {
  if (row_ == 0) return;
  duckdb_data_chunk_set_size(chunk_, row_);
  AppendRaw(chunk_);
  // Resetting clears the size and the null marks for the next rows. The vector handles are then
  // fetched anew, so later writes do not rely on ones from before the reset.
  duckdb_data_chunk_reset(chunk_);
  row_ = 0;
  for (idx_t c = 0; c < vectors_.size(); c++) vectors_[c] = duckdb_data_chunk_get_vector(chunk_, c);
}

// Sends the last, partly filled chunk before closing. If closing fails, appender_ stays set and
// the destructor frees it.
void ChunkAppender::Close() {
  Flush();
  if (duckdb_appender_close(appender_) != DuckDBSuccess) {
    const char* error = duckdb_appender_error(appender_);
    throw DatabaseError(error != nullptr ? error : "appending rows failed");
  }
  duckdb_appender_destroy(&appender_);
  appender_ = nullptr;
}

// InterruptOnDone

InterruptOnDone::InterruptOnDone(Conn& conn, const Context& ctx) {
  // With neither a deadline nor a way to be stopped there is nothing to watch for, so no thread is
  // started.
  if (ctx.deadline() == absl::InfiniteFuture() && !ctx.stop_token().stop_possible()) return;
  watcher_ = std::thread([this, handle = conn.get(), ctx] {
    std::unique_lock lock(mu_);
    auto finished = [&] { return finished_; };
    bool done =
        ctx.deadline() == absl::InfiniteFuture()
            ? cv_.wait(lock, ctx.stop_token(), finished)
            : cv_.wait_until(lock, ctx.stop_token(), absl::ToChronoTime(ctx.deadline()), finished);
    // The wait returns false only when the stop or the deadline came before finished_ was set. The
    // interrupt is sent with mu_ held, so the destructor cannot get past its own lock in the
    // middle of it.
    if (!done) duckdb_interrupt(handle);
  });
}

InterruptOnDone::~InterruptOnDone() {
  {
    std::lock_guard lock(mu_);
    finished_ = true;
  }
  cv_.notify_all();
  // Joining ensures that no interrupt can arrive after this object is gone, when the connection
  // may already serve someone else. Declare it after the Conn, so that it is destroyed first.
  if (watcher_.joinable()) watcher_.join();
}

// Transaction

Transaction::Transaction(Conn& conn, std::string_view begin) : conn_(conn) {
  conn_.Exec(std::string(begin));
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    // In a closing store Exec refuses this, so the connection is marked broken and closed, and
    // closing it ends the transaction.
    conn_.Exec("ROLLBACK");
  } catch (const std::exception&) {
    conn_.MarkBroken();  // a connection in an unknown state never goes back to the pool
  }
}

void Transaction::Commit() {
  done_ = true;
  try {
    conn_.Exec("COMMIT");
  } catch (...) {
    done_ = false;  // let the destructor roll back what is left
    throw;
  }
}

// Store

Store::Store(std::string path, slog::Logger log) : path_(std::move(path)), log_(std::move(log)) {}

// Connections go before the database they belong to.
Store::~Store() {
  idle_.clear();
  db_.reset();
}

std::unique_ptr<Store> Store::Open(const std::string& path, slog::Logger log) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty() && !std::filesystem::exists(folder)) {
    // Only a folder created here has its permissions set; an existing one keeps its own.
    std::filesystem::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
  }
  std::unique_ptr<Store> store(new Store(path, std::move(log)));
  try {
    // With external access off, SQL run on this database cannot read or write other files.
    store->db_ = std::make_unique<duck::Database>(
        path, duck::ConfigOptions{{"enable_external_access", "false"}});
    Conn conn = store->Connect();
    conn.Exec("SELECT 1");
    // hardware_concurrency may return 0 when the number is unknown; that counts as one processor.
    int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    duck::LimitDuck(conn.get(), ThreadsFor(processors), kMemoryFraction);
  } catch (const std::exception&) {  // rethrown with the file named
    Wrap(absl::StrCat("open ", path));
  }
  try {
    // The Conn from the block above is back in the pool by now and is leased again here. Both end
    // inside their blocks, before the store is returned.
    Conn conn = store->Connect();
    InitSchema(conn);
  } catch (const std::exception&) {  // rethrown with the file named
    Wrap(absl::StrCat("prepare ", path));
  }
  return store;
}

// Waits without a time limit while all connections are in use. A thread that holds a Conn should
// not ask for a second one: if every holder did so, none would ever release.
Conn Store::Connect() {
  std::unique_lock lock(pool_mu_);
  pool_cv_.wait(lock, [&] {
    return closing_ || db_ == nullptr || !idle_.empty() || open_ < kMaxOpenConnections;
  });
  if (closing_ || db_ == nullptr) throw Closed("the files database is closed");
  if (!idle_.empty()) {
    auto conn = std::move(idle_.back());
    idle_.pop_back();
    leased_.push_back(conn->get());
    return Conn(this, std::move(conn));
  }
  open_++;  // a connection being opened counts, so the close waits for it
  // Opening happens without the lock, so other threads can still lease and release meanwhile.
  lock.unlock();
  std::unique_ptr<duck::Connection> conn;
  try {
    conn = std::make_unique<duck::Connection>(*db_);
  } catch (...) {  // cleanup only: the slot counted for it is given back; rethrown
    Release(nullptr, true);
    throw;
  }
  lock.lock();
  // From here on a closing store can interrupt this connection. Until then the raised open_ makes
  // the close wait for it.
  leased_.push_back(conn->get());
  lock.unlock();
  return Conn(this, std::move(conn));
}

// A null connection only gives its slot back. One that returns to the idle list stays counted in
// open_; one that is broken, surplus or returned during a close leaves the count.
void Store::Release(std::unique_ptr<duck::Connection> conn, bool broken) {
  std::unique_ptr<duck::Connection> dropped;  // closed outside the lock
  {
    std::lock_guard lock(pool_mu_);
    if (conn != nullptr) std::erase(leased_, conn->get());
    if (conn != nullptr && !broken && !closing_ &&
        static_cast<int>(idle_.size()) < kMaxIdleConnections) {
      idle_.push_back(std::move(conn));
    } else {
      open_--;
      dropped = std::move(conn);
    }
  }
  pool_cv_.notify_all();  // waiters for a connection and a closing store alike
  // The connection may have written a new log file. Best effort: the folder
  // is the owner's alone already, and a release must not fail.
  (void)duck::KeepOwnerOnly(path_);
}

// Closes the pool, then writes the log into the database file. The caller must not hold a Conn, or
// the loop would wait for it for ever. A second call returns at once, even if the first is still
// at work.
void Store::CheckpointAndClose() {
  std::vector<std::unique_ptr<duck::Connection>> idle;
  {
    std::unique_lock lock(pool_mu_);
    if (db_ == nullptr || closing_) return;
    // Set before the wake-up, so threads waiting in Connect see it and throw Closed.
    closing_ = true;
    pool_cv_.notify_all();
    // A statement can begin just after an interrupt and so miss it; each round
    // interrupts again until every lease is back (statements begun after
    // closing_ was set are refused, so the rounds end).
    while (open_ != static_cast<int>(idle_.size())) {
      // Release drops connections while closing, so open_ sinks to the idle count. With 5 open and
      // 2 idle, the three leases bring it to 4, 3 and then 2, and the loop ends.
      for (duckdb_connection conn : leased_) duckdb_interrupt(conn);
      pool_cv_.wait_for(lock, kInterruptRound);
    }
    idle.swap(idle_);
    open_ = 0;
  }
  // Closing the idle connections first leaves the checkpoint no other
  // transaction to wait for.
  idle.clear();
  try {
    // Opened directly on the database, because Connect and Conn::Exec refuse work by now.
    duck::Connection conn(*db_);
    duck::Exec(conn.get(), "CHECKPOINT");
  } catch (const std::exception& e) {  // best effort: closing goes on, and the WAL keeps the data
    log_.Warn("CHECKPOINT failed on shutdown; the WAL will be replayed on next start",
              {slog::String("err", e.what())});
  }
  std::lock_guard lock(pool_mu_);
  // Connect reads db_ under the same lock, so it sees either the open database or none.
  db_.reset();
}

void Store::Checkpoint() { Connect().Exec("CHECKPOINT"); }

Result Store::Query(const Context& ctx, const std::string& sql, const Args& args) {
  return QueryLimit(ctx, -1, sql, args);
}

// The context is checked once, before waiting for a connection; stopping a statement that already
// runs takes an InterruptOnDone. The temporary Conn lasts until the rows are collected and is then
// released.
Result Store::QueryLimit(const Context& ctx, int64_t limit, const std::string& sql,
                         const Args& args) {
  ctx.Check();
  return Connect().Query(sql, args, limit);
}

std::vector<RowMap> Store::QueryJ(const Context& ctx, const std::string& sql, const Args& args) {
  return Objects(Query(ctx, sql, args));
}

std::optional<RowMap> Store::QueryOne(const Context& ctx, const std::string& sql,
                                      const Args& args) {
  ctx.Check();
  return Connect().QueryOne(sql, args);
}

void Store::Exec(const Context& ctx, const std::string& sql, const Args& args) {
  ctx.Check();
  Connect().Exec(sql, args);
}

int64_t Store::Int(const Context& ctx, const std::string& sql, const Args& args) {
  ctx.Check();
  return Connect().Int(sql, args);
}

// Throws if the table exists. Columns named n (BIGINT) and s (TEXT) in table t give CREATE TABLE
// "t" ("n" BIGINT, "s" VARCHAR).
void CreateTable(Conn& conn, const std::string& table, const std::vector<Column>& columns) {
  std::vector<std::string> parts;
  for (const Column& column : columns)
    parts.push_back(absl::StrCat(Q(column.name), " ", SqlType(column.type)));
  conn.Exec(absl::StrCat("CREATE TABLE ", Q(table), " (", absl::StrJoin(parts, ", "), ")"));
}

// Takes the plain name, not one quoted by Q, since it is compared as a value. Views are listed in
// information_schema.tables as well, so they count too.
bool TableExists(Conn& conn, const std::string& table) {
  return conn.Int("SELECT COUNT(*) FROM information_schema.tables WHERE table_name = ?", {table}) >
         0;
}

// An unknown table gives an empty list, not an error.
std::vector<Column> TableColumns(Conn& conn, const std::string& table) {
  Result result = conn.Query(
      "SELECT column_name, data_type FROM information_schema.columns WHERE table_name = ? ORDER BY "
      "ordinal_position",
      {table});
  std::vector<Column> columns;
  for (const auto& row : result.rows) {
    columns.push_back({row[0].is_string() ? row[0].get<std::string>() : row[0].dump(),
                       row[1].is_string() ? row[1].get<std::string>() : row[1].dump()});
  }
  return columns;
}

void Store::CreateTable(const Context& ctx, const std::string& table,
                        const std::vector<Column>& columns) {
  ctx.Check();
  Conn conn = Connect();
  // The store:: prefix is needed: inside the class, the plain name would find this member instead
  // of the free function.
  store::CreateTable(conn, table, columns);
}

void Store::Append(const Context& ctx, const std::string& table,
                   const std::vector<std::vector<json>>& rows) {
  ctx.Check();
  Connect().Append(table, rows);
}

// A closed store also reads as no table here. Code that must tell a failure from a missing table
// should use the free function, which throws.
bool Store::TableExists(const Context&, const std::string& table) {
  try {
    Conn conn = Connect();
    return store::TableExists(conn, table);
  } catch (const std::exception&) {  // as documented: a failed look-up reads as no table
    return false;
  }
}

std::vector<Column> Store::TableColumns(const Context& ctx, const std::string& table) {
  ctx.Check();
  Conn conn = Connect();
  return store::TableColumns(conn, table);
}

void Store::AppendByName(const Context& ctx, const std::string& table,
                         const std::vector<std::string>& names,
                         const std::vector<std::string>& integers,
                         const std::vector<std::vector<json>>& rows) {
  if (rows.empty()) return;
  ctx.Check();
  // The lock is taken before the connection, so writers queuing for it do not use up pool slots.
  auto write = Lock();
  Conn conn = Connect();
  store::AppendByName(conn, table, names, integers, rows);
}

void AppendByName(Conn& conn, const std::string& table, const std::vector<std::string>& names,
                  const std::vector<std::string>& integers,
                  const std::vector<std::vector<json>>& rows) {
  if (rows.empty()) return;
  // Chooses the type of columns that are created here; existing columns keep theirs. Names in
  // `integers` must match exactly, including case.
  auto type_of = [&](const std::string& name) {
    return std::find(integers.begin(), integers.end(), name) != integers.end() ? "BIGINT"
                                                                               : "VARCHAR";
  };
  // The database compares column names without regard to case: a name that
  // differs from a table column only in case is that column.
  auto same = [](const std::string& a, const std::string& b) {
    return absl::EqualsIgnoreCase(a, b);
  };
  if (store::TableExists(conn, table)) {
    std::vector<Column> existing = store::TableColumns(conn, table);
    for (const std::string& name : names) {
      bool present = std::any_of(existing.begin(), existing.end(),
                                 [&](const Column& c) { return same(c.name, name); });
      if (present) continue;
      // The name is quoted whole, so a name holding a double quote is added
      // under that same name and later appends find it.
      conn.Exec(
          absl::StrCat("ALTER TABLE ", Q(table), " ADD COLUMN ", Q(name), " ", type_of(name)));
      // Remembering the new column stops a later name that differs only in case from being added
      // again.
      existing.push_back({name, type_of(name)});
    }
  } else {
    std::vector<Column> columns;
    for (const std::string& name : names) columns.push_back({name, type_of(name)});
    store::CreateTable(conn, table, columns);
  }
  // Read again after the table was created or widened, because its column order, not the order of
  // `names`, decides where appended cells land.
  std::vector<Column> layout = store::TableColumns(conn, table);
  // For each table column, the position of its value in a row, or -1. Table columns (id, name,
  // note) with names (name, ID) give {1, 0, -1}, so the row ["x", 7] becomes [7, "x", null].
  std::vector<int> source(layout.size(), -1);
  for (size_t c = 0; c < layout.size(); c++) {
    auto it = std::find_if(names.begin(), names.end(),
                           [&](const std::string& name) { return same(name, layout[c].name); });
    if (it != names.end()) source[c] = static_cast<int>(it - names.begin());
  }
  std::vector<std::vector<json>> built;
  built.reserve(rows.size());
  for (const auto& row : rows) {
    // Cells start as JSON null, so columns without a source and values missing from a short row
    // are stored as NULL.
    std::vector<json> wide(layout.size());
    for (size_t c = 0; c < layout.size(); c++) {
      if (source[c] >= 0 && static_cast<size_t>(source[c]) < row.size()) wide[c] = row[source[c]];
    }
    built.push_back(std::move(wide));
  }
  conn.Append(table, built);
}

}  // namespace ks::files::store
