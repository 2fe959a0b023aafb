#include "files/readers/parquet/parquet.h"

#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <span>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "base/parallel.h"
#include "base/strings.h"
#include "files/duck/duck.h"
#include "files/duck/interrupt.h"
#include "files/readers/errors.h"
#include "files/readers/parquet/duck_type.h"
#include "files/readers/parquet/row_ranges.h"
#include "files/readers/parquet/schema_depth.h"
#include "files/readers/parquet/upload_copy.h"
#include "files/readers/parquet/value_text.h"

namespace ks::files::readers::parquet {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMiB = 1048576;
constexpr int64_t kMaxLeafColumns = 4096;
constexpr int64_t kMaxValueBytes = 1048576;
// Room, shared by the streams of a read, for the database's threads to read
// ahead of the formatting threads.
constexpr int kStreamBufferMb = 16;
// The most streams a read splits the file's rows into.
constexpr int kMaxStreams = 8;
constexpr size_t kMaxReasonChars = 200;
constexpr std::string_view kUnreadable =
    "This Parquet file could not be read: it is damaged, or it uses a feature this reader does "
    "not support.";

std::counting_semaphore<kMaxConcurrentReads> read_slots(kMaxConcurrentReads);

[[noreturn]] void Throw(std::string_view sentence) { throw ParseError(std::string(sentence)); }

class Slot {
 public:
  Slot() { read_slots.acquire(); }
  ~Slot() { read_slots.release(); }
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
};

std::string QuotePath(const std::string& path) {
  std::string out = "'";
  for (char c : path) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// The threads of a read: one per core, at most kReadThreads. Half of them
// decode the file (DuckDB's threads), the others turn values into text;
// more would only take turns on the cores.
size_t ReadThreads() {
  return std::min<size_t>(kReadThreads, std::max(1u, std::thread::hardware_concurrency()));
}
size_t DecodingThreads() { return std::max<size_t>(1, ReadThreads() / 2); }

void SetMemoryLimit(duckdb_connection conn, int64_t mb) {
  duck::Exec(conn, absl::StrFormat("SET memory_limit = '%dMB'", mb));
}

// The text of every row of a small result.
std::vector<std::vector<std::string>> TextRows(duckdb_connection conn, const std::string& sql) {
  duck::Result result;
  duck::Query(conn, sql, result);
  std::vector<std::vector<std::string>> rows;
  const idx_t cols = duckdb_column_count(result.get());
  std::vector<ColumnKind> kinds;
  for (idx_t c = 0; c < cols; ++c) {
    duck::LogicalType t(duckdb_column_logical_type(result.get(), c));
    kinds.push_back(DescribeKind(t.get()));
  }
  for (;;) {
    duck::Chunk chunk(duckdb_fetch_chunk(*result.get()));
    if (chunk.get() == nullptr) break;
    const idx_t n = duckdb_data_chunk_get_size(chunk.get());
    if (n == 0) break;
    for (idx_t r = 0; r < n; ++r) {
      std::vector<std::string> row;
      for (idx_t c = 0; c < cols; ++c) {
        const Val v{&kinds[c], duckdb_data_chunk_get_vector(chunk.get(), c), r};
        row.push_back(ValueText(v, nullptr));
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

int64_t ToInt(const std::string& s) { return s.empty() ? 0 : std::stoll(s); }

// The columns of the scanned result, described once for every chunk.
struct ScanColumns {
  std::vector<ColumnKind> kinds;
  std::vector<DuckType> types;
  std::vector<bool> counted;  // whether the column's text counts against the budget
};

// A chunk of the streamed result; destroyed on whichever thread formats it.
using ChunkPtr = std::unique_ptr<duck::Chunk>;

// What one formatting thread carries from chunk to chunk.
struct FormatScratch {
  std::vector<size_t> ends;
  size_t last_text = 0;  // the text size of the thread's last chunk
};

// Whether a column's values are written a vector at a time: those whose text
// is never much longer than the value DuckDB already holds.
bool WrittenWhole(duckdb_type id) {
  return IsFixedWidthKind(id) || id == DUCKDB_TYPE_VARCHAR || id == DUCKDB_TYPE_ENUM;
}

// The bytes of the text of rows [0, n) whose ends are `ends`, from `start`;
// a value or a running total beyond the budgets throws the user's sentence.
int64_t ChargeColumn(const size_t* ends, idx_t n, size_t start, int64_t charged, int64_t budget) {
  for (idx_t r = 0; r < n; ++r) {
    const auto len = static_cast<int64_t>(ends[r] - start);
    if (len > kMaxValueBytes) Throw(kValueTooLong);
    charged += len;
    start = ends[r];
  }
  if (charged > budget) Throw(kTooLarge);
  return charged;
}

// Turns every value of one chunk into text, written back to back into one
// buffer that the returned rows' arena then owns. The text of counted
// columns is charged to text_left; a value or a running total beyond the
// budgets throws the user's sentence.
core::RowList FormatChunk(duckdb_data_chunk chunk, const ScanColumns& columns,
                          std::atomic<int64_t>& text_left, FormatScratch& scratch) {
  const idx_t n = duckdb_data_chunk_get_size(chunk);
  const size_t width = columns.kinds.size();
  // Column after column, so that each loop meets one kind of value; the
  // cells are then laid out row after row. Room for about as much text as the
  // last chunk took is reserved once, so that the buffer is rarely regrown.
  std::string text;
  text.reserve(scratch.last_text + scratch.last_text / 16);
  scratch.ends.resize(n * width);
  const int64_t budget = text_left.load();
  int64_t charged = 0;
  for (size_t c = 0; c < width; ++c) {
    Val v = Val::Bind(&columns.kinds[c], duckdb_data_chunk_get_vector(chunk, c));
    const DuckType* type = &columns.types[c];
    size_t* ends = scratch.ends.data() + c * n;
    if (WrittenWhole(v.kind->id)) {
      const size_t start = text.size();
      AppendColumnTexts(v, type, n, text, ends);
      if (columns.counted[c]) charged = ChargeColumn(ends, n, start, charged, budget);
      continue;
    }
    for (idx_t r = 0; r < n; ++r) {
      const size_t start = text.size();
      v.row = r;
      AppendValueText(v, type, text);
      ends[r] = text.size();
      if (columns.counted[c]) charged = ChargeColumn(ends + r, 1, start, charged, budget);
    }
  }
  if (text_left.fetch_sub(charged) < charged) Throw(kTooLarge);
  scratch.last_text = text.size();
  core::RowList rows;
  // A buffer much larger than its text is copied, so that no chunk keeps
  // unused room alive.
  const std::string_view all = text.capacity() - text.size() > text.size() / 8
                                   ? rows.arena().Copy(text)
                                   : rows.arena().Adopt(std::move(text));
  const std::span<std::string_view> cells = rows.AddRowsOfWidth(n, width);
  const size_t* ends = scratch.ends.data();
  for (size_t c = 0; c < width; ++c) {
    size_t start = c == 0 ? 0 : ends[c * n - 1];
    for (idx_t r = 0; r < n; ++r) {
      const size_t end = ends[c * n + r];
      cells[r * width + c] = all.substr(start, end - start);
      start = end;
    }
  }
  return rows;
}

// Streams the result of `sql`: chunks are produced while they are fetched
// rather than all held by the database first.
class StreamedResult {
 public:
  StreamedResult(duckdb_connection conn, const std::string& sql) {
    duck::PreparedStatement statement;
    if (duckdb_prepare(conn, sql.c_str(), statement.out()) != DuckDBSuccess) {
      throw ks::Internal(duckdb_prepare_error(statement.get()));
    }
    // The destructor does not run when the constructor throws: the pending result is let go
    // here on each way out.
    if (duckdb_pending_prepared_streaming(statement.get(), &pending_) != DuckDBSuccess) {
      const char* err = duckdb_pending_error(pending_);
      ks::Internal error(err != nullptr ? err : "the Parquet query could not start");
      duckdb_destroy_pending(&pending_);
      throw error;
    }
    if (duckdb_execute_pending(pending_, result_.get()) != DuckDBSuccess) {
      const char* err = duckdb_result_error(result_.get());
      ks::Internal error(err != nullptr ? err : "the Parquet query failed");
      duckdb_destroy_pending(&pending_);
      throw error;
    }
  }
  ~StreamedResult() { duckdb_destroy_pending(&pending_); }
  StreamedResult(const StreamedResult&) = delete;
  StreamedResult& operator=(const StreamedResult&) = delete;

  duckdb_result* get() { return result_.get(); }

 private:
  duckdb_pending_result pending_ = nullptr;
  duck::Result result_;
};

// One range of the file's rows, streamed on a connection of its own, and
// the text of its chunks in the order they were fetched.
struct RangeStream {
  RangeStream(duck::Database& db, const std::string& sql, int buffer_mb,
              duck::Interrupter& interrupter)
      : conn(db), watched(interrupter.Watch(conn.get())) {
    duck::Exec(conn.get(), absl::StrFormat("SET streaming_buffer_size = '%dMB'", buffer_mb));
    result.emplace(conn.get(), sql);
  }

  duck::Connection conn;
  duck::Interrupter::Watched watched;
  std::optional<StreamedResult> result;
  std::mutex mu;
  bool finished = false;             // guarded by mu
  std::vector<core::RowList> parts;  // guarded by mu
};

// The SELECT of each range of rows; one plain SELECT when the file is read
// as one stream.
std::vector<std::string> RangeQueries(const std::string& path, std::span<const int64_t> cuts) {
  const std::string quoted = QuotePath(path);
  if (cuts.empty()) return {"SELECT * FROM read_parquet(" + quoted + ")"};
  std::vector<std::string> queries;
  for (size_t range = 0; range <= cuts.size(); ++range) {
    queries.push_back("SELECT * EXCLUDE (file_row_number) FROM read_parquet(" + quoted +
                      ", file_row_number = true) WHERE " + RangeFilter(cuts, range));
  }
  return queries;
}

// Reads every row: one stream per range of rows (see RangeQueries), all
// running at once. Each formatting thread fetches the next chunk of a stream
// no other thread is fetching from, preferring its own, and turns its chunks
// into text alongside the others; the chunks' rows are then put back range
// after range, each range's in the order they were fetched.
Read ScanParquet(duck::Database& db, const std::vector<std::string>& queries,
                 const std::vector<std::string>& type_texts, int64_t cell_budget,
                 int64_t text_budget, duck::Interrupter& interrupter) {
  const int buffer_mb = std::max(1, kStreamBufferMb / static_cast<int>(queries.size()));
  std::vector<std::unique_ptr<RangeStream>> streams;
  for (const std::string& sql : queries) {
    streams.push_back(std::make_unique<RangeStream>(db, sql, buffer_mb, interrupter));
  }
  duckdb_result* first = streams[0]->result->get();
  const idx_t cols = duckdb_column_count(first);
  ScanColumns columns;
  Read read;
  read.rows.AddRow();
  for (idx_t c = 0; c < cols; ++c) {
    const char* name = duckdb_column_name(first, c);
    read.rows.AddCell(name != nullptr ? name : "");
    duck::LogicalType t(duckdb_column_logical_type(first, c));
    columns.kinds.push_back(DescribeKind(t.get()));
    columns.counted.push_back(!IsFixedWidthKind(columns.kinds.back().id));
    columns.types.push_back(c < type_texts.size() ? ParseTypeAt(type_texts[c], 0).type
                                                  : DuckType{});
  }
  const int64_t row_cost = std::max<int64_t>(static_cast<int64_t>(cols), 1);
  std::atomic<int64_t> cells_left = cell_budget;
  std::atomic<int64_t> text_left = text_budget;
  std::atomic<bool> failed = false;
  // The stream a thread fetches from next, with its lock held; nullptr when
  // every stream is finished.
  auto next_stream = [&](size_t home, std::unique_lock<std::mutex>& lock) -> RangeStream* {
    for (const bool wait : {false, true}) {
      for (size_t k = 0; k < streams.size(); ++k) {
        RangeStream& stream = *streams[(home + k) % streams.size()];
        std::unique_lock<std::mutex> held(stream.mu, std::defer_lock);
        if (wait) {
          held.lock();
        } else if (!held.try_lock()) {
          continue;
        }
        if (stream.finished) continue;
        lock = std::move(held);
        return &stream;
      }
    }
    return nullptr;
  };
  auto format_chunks = [&](size_t home) {
    FormatScratch scratch;
    for (;;) {
      std::unique_lock<std::mutex> lock;
      RangeStream* stream = next_stream(home, lock);
      if (stream == nullptr || failed) return;
      ChunkPtr chunk = std::make_unique<duck::Chunk>(duckdb_fetch_chunk(*stream->result->get()));
      const idx_t n = chunk->get() != nullptr ? duckdb_data_chunk_get_size(chunk->get()) : 0;
      if (n == 0) {
        stream->finished = true;
        continue;
      }
      const int64_t cells = static_cast<int64_t>(n) * row_cost;
      if (cells_left.fetch_sub(cells) < cells) throw ErrTooManyCells(cell_budget);
      const size_t part = stream->parts.size();
      stream->parts.emplace_back();
      lock.unlock();
      core::RowList rows = FormatChunk(chunk->get(), columns, text_left, scratch);
      chunk.reset();
      lock.lock();
      stream->parts[part] = std::move(rows);
    }
  };
  const size_t formatting = std::max<size_t>(1, ReadThreads() - DecodingThreads());
  ParallelFor(formatting, formatting, [&](size_t thread) {
    try {
      format_chunks(thread % streams.size());
    } catch (...) {
      // The other threads stop at their next chunk.
      failed = true;
      throw;
    }
  });
  for (const auto& stream : streams) {
    if (const char* err = duckdb_result_error(stream->result->get()); err != nullptr) {
      throw ks::Internal(err);
    }
  }
  for (const auto& stream : streams) {
    for (core::RowList& part : stream->parts) read.rows.Append(std::move(part));
  }
  return read;
}

// Whether the file can be read in ranges of rows: the row number DuckDB adds
// for the ranges would clash with a column of that name.
bool ReadableInRanges(const std::vector<std::string>& names) {
  return std::none_of(names.begin(), names.end(), [](const std::string& name) {
    return absl::EqualsIgnoreCase(name, "file_row_number");
  });
}

Read QueryParquet(const std::string& path, int64_t cell_budget, int64_t text_budget,
                  duck::Interrupter& interrupter) {
  duck::Database db("");
  duck::Connection conn(db);
  const duck::Interrupter::Watched watched = interrupter.Watch(conn.get());
  const duckdb_connection c = conn.get();
  const MemoryLimits limits = ParquetMemoryLimits(text_budget, MachineMemory());
  duck::Exec(c, absl::StrFormat("SET threads = %d", DecodingThreads()));
  SetMemoryLimit(c, limits.read_mb);
  duck::Exec(c, "SET temp_directory = ''");
  const std::string quoted = QuotePath(path);
  const std::string source = "read_parquet(" + quoted + ")";
  duck::Exec(c, "SET parquet_metadata_cache = true");

  try {
    const auto leaves = TextRows(c, "SELECT COUNT(*) FROM parquet_schema(" + quoted +
                                        ") WHERE COALESCE(num_children, 0) = 0");
    if (!leaves.empty() && !leaves[0].empty() && ToInt(leaves[0][0]) > kMaxLeafColumns) {
      Throw(kTooManyColumns);
    }
  } catch (const ParseError&) {
    throw;
  } catch (const std::exception&) {
    // Without a schema count the reading goes on; DESCRIBE decides.
  }

  core::OMap native;
  std::vector<std::string> names;
  std::vector<std::string> types;
  for (const auto& row : TextRows(c, "DESCRIBE SELECT * FROM " + source)) {
    if (row.size() < 2) continue;
    native.Set(row[0], row[1]);
    names.push_back(row[0]);
    types.push_back(row[1]);
  }

  const auto sizes = TextRows(c,
                              "SELECT COALESCE(SUM(total_uncompressed_size), 0)::BIGINT, "
                              "COALESCE(SUM(num_values), 0)::BIGINT FROM parquet_metadata(" +
                                  quoted + ")");
  if (!sizes.empty() && sizes[0].size() >= 2) {
    if (ToInt(sizes[0][0]) > text_budget) Throw(kTooLarge);
    if (ToInt(sizes[0][1]) > cell_budget) throw ErrTooManyCells(cell_budget);
  }

  std::vector<int64_t> cuts;
  if (ReadableInRanges(names)) {
    std::vector<int64_t> group_rows;
    for (const auto& row : TextRows(c,
                                    "SELECT ANY_VALUE(row_group_num_rows)::BIGINT FROM "
                                    "parquet_metadata(" +
                                        quoted + ") GROUP BY row_group_id ORDER BY row_group_id")) {
      if (!row.empty()) group_rows.push_back(ToInt(row[0]));
    }
    cuts = RangeCuts(group_rows, kMaxStreams);
  }

  try {
    Read read =
        ScanParquet(db, RangeQueries(path, cuts), types, cell_budget, text_budget, interrupter);
    read.native_types = std::move(native);
    return read;
  } catch (const ParseError&) {
    throw;
  } catch (const std::exception& e) {  // only DuckDB's out-of-memory is answered; the rest goes on
    if (std::string_view(e.what()).find("Out of Memory") != std::string_view::npos) {
      Throw(kTooLarge);
    }
    throw;
  }
}

}  // namespace

std::string UnreadableSentence(std::string_view detail, std::string_view copy_path) {
  std::string reason(detail.substr(0, detail.find('\n')));
  // The copy's path means nothing to the user: it goes, with its quotes and
  // the space before it. Its bare name goes only when it cannot be taken for
  // a word or a number of the message (an in-memory copy is named by a
  // number).
  std::string file_name = fs::path(copy_path).filename().string();
  if (!file_name.ends_with(".parquet")) file_name.clear();
  for (const std::string& path :
       {ks::StrCat(" '", copy_path, "'"), ks::StrCat(" \"", copy_path, "\""),
        ks::StrCat(" ", copy_path), std::string(copy_path), file_name}) {
    if (path.empty()) continue;
    for (size_t at = reason.find(path); at != std::string::npos; at = reason.find(path, at)) {
      reason.erase(at, path.size());
    }
  }
  // "IO Error: ..." and the like: the category helps no user.
  if (const size_t colon = reason.find(": ");
      colon != std::string::npos && colon < 40 &&
      std::string_view(reason).substr(0, colon).ends_with("Error")) {
    reason.erase(0, colon + 2);
  }
  while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.')) reason.pop_back();
  const bool internal = detail.starts_with("INTERNAL");
  if (reason.empty() || internal || reason.size() > kMaxReasonChars) {
    return std::string(kUnreadable);
  }
  return ks::StrCat(kUnreadable, " (", reason, ")");
}

MemoryLimits ParquetMemoryLimits(int64_t text_budget, int64_t machine_bytes) {
  constexpr int64_t kFloorMb = 256;
  int64_t cap = machine_bytes / (2 * kMaxConcurrentReads) / kMiB;
  cap = std::max(cap, kFloorMb);
  const int64_t read = (2 * text_budget + 268435456) / kMiB;
  const int64_t estimate = (text_budget / 2 + 134217728) / kMiB;
  return {std::min(read, cap), std::min(estimate, cap)};
}

void UseTempDir(const std::string& folder) { UseCopyFolder(folder); }

Read ReadParquet(std::string_view data, CopyPlace place, const Context& ctx) {
  // The database walks nested groups one call level each: a deep schema is
  // refused before it sees the file.
  if (SchemaNestsDeeperThan(data, kMaxSchemaDepth)) {
    throw FormatError(ks::StrCat(kUnreadable, " (its columns are nested more than ",
                                 kMaxSchemaDepth, " levels deep)"));
  }
  Slot slot;
  ctx.Check();  // the request may have ended while it waited for its turn
  const UploadCopy copy =
      place == CopyPlace::kDisk ? UploadCopy::OnDisk(data) : UploadCopy::Make(data);
  const auto size = static_cast<int64_t>(data.size());
  duck::Interrupter interrupter(ctx);
  try {
    return QueryParquet(copy.path(), CellBudget(size), UnpackBudget(size), interrupter);
  } catch (const ParseError&) {
    throw;
  } catch (const std::exception& e) {
    // A read stopped because its request ended says so, not that the file is unreadable.
    if (interrupter.Fired()) ctx.Check();
    // The database's full text (stack traces, the copy's path, the query)
    // stays nested for the log.
    std::throw_with_nested(FormatError(UnreadableSentence(e.what(), copy.path())));
  }
}

}  // namespace ks::files::readers::parquet
