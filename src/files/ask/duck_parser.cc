// The process-wide DuckDB instance that only parses. Its handles live in the
// owners of files/duck; each parse runs where the stack is large enough for
// DuckDB's transformer at its own depth limit.
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/errors.h"
#include "files/ask/gate_internal.h"
#include "files/ask/stack_threads.h"
#include "files/duck/duck.h"

namespace ks::files::ask {
namespace {

constexpr int kMaxParses = 4;
// DuckDB's transformer needs more than 512 KiB of stack at its expression
// depth limit; a parse runs where at least 4 MiB remain (an ordinary 8 MiB
// thread), or else on a parser thread of 16 MiB.
constexpr size_t kParseNeedsStackBytes = size_t{4} << 20;
constexpr size_t kParserStackBytes = size_t{16} << 20;
constexpr char kSerializeSql[] = "SELECT CAST(json_serialize_sql(CAST(? AS VARCHAR)) AS VARCHAR)";

// The serialising statement is prepared for each call: DuckDB keeps state of
// every execution of a prepared statement until the statement is destroyed,
// so a long-lived one would grow without bound.
std::string SerializeOn(duckdb_connection connection, std::string_view sql) {
  duck::PreparedStatement prepared;
  if (duckdb_prepare(connection, kSerializeSql, prepared.out()) != DuckDBSuccess) {
    const char* e = prepared.get() != nullptr ? duckdb_prepare_error(prepared.get()) : nullptr;
    throw ks::Internal(e != nullptr ? e : "cannot prepare the parse statement");
  }
  if (duckdb_bind_varchar_length(prepared.get(), 1, sql.data(), sql.size()) != DuckDBSuccess) {
    throw ks::Internal("the query text cannot be passed to the parser");
  }
  duck::Result result;
  if (duckdb_execute_prepared(prepared.get(), result.get()) != DuckDBSuccess) {
    const char* e = duckdb_result_error(result.get());
    throw ks::Internal(e != nullptr ? e : "unknown DuckDB error");
  }
  duck::Chunk chunk(duckdb_fetch_chunk(*result.get()));
  if (chunk.get() == nullptr || duckdb_data_chunk_get_size(chunk.get()) < 1) {
    throw ks::Internal("the parser returned no value");
  }
  duckdb_vector vec = duckdb_data_chunk_get_vector(chunk.get(), 0);
  uint64_t* validity = duckdb_vector_get_validity(vec);
  if (validity != nullptr && !duckdb_validity_row_is_valid(validity, 0)) {
    throw ks::Internal("the parser returned NULL");
  }
  return duck::ChunkText(chunk.get(), 0);
}

}  // namespace

struct DuckParser::Impl {
  // Parsing needs no extension, no worker threads of DuckDB's own and no
  // access to files.
  duck::Database db{"", {{"threads", "1"}, {"enable_external_access", "false"}}};
  StackThreads threads{kMaxParses, kParserStackBytes};
  std::counting_semaphore<kMaxParses> slots{kMaxParses};
  std::mutex mu;
  std::vector<std::unique_ptr<duck::Connection>> idle;  // guarded by mu

  // Takes an idle connection or makes one. REQUIRES: a slot is held.
  std::unique_ptr<duck::Connection> Take() {
    {
      std::lock_guard lock(mu);
      if (!idle.empty()) {
        auto conn = std::move(idle.back());
        idle.pop_back();
        return conn;
      }
    }
    return std::make_unique<duck::Connection>(db);
  }
  void Give(std::unique_ptr<duck::Connection> conn) {
    std::lock_guard lock(mu);
    idle.push_back(std::move(conn));
  }
};

DuckParser::DuckParser(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DuckParser::~DuckParser() = default;

std::unique_ptr<DuckParser> DuckParser::Open() {
  auto impl = std::make_unique<Impl>();
  impl->idle.push_back(std::make_unique<duck::Connection>(impl->db));
  return std::unique_ptr<DuckParser>(new DuckParser(std::move(impl)));
}

std::string DuckParser::Serialize(std::string_view sql) {
  impl_->slots.acquire();
  struct Lease {
    Impl* impl;
    std::unique_ptr<duck::Connection> conn;
    ~Lease() {
      if (conn) impl->Give(std::move(conn));
      impl->slots.release();
    }
  } lease{impl_.get(), nullptr};
  lease.conn = impl_->Take();
  std::string json;
  impl_->threads.RunWithStack(kParseNeedsStackBytes,
                              [&] { json = SerializeOn(lease.conn->get(), sql); });
  return json;
}

void DuckParser::OnParserThread(const std::function<void()>& fn) {
  impl_->threads.RunWithStack(kParseNeedsStackBytes, fn);
}

const ParserState& Parser() {
  // Opened once and kept until the process exits; a failed open is
  // remembered and never retried.
  struct Holder {
    std::unique_ptr<DuckParser> owner;
    ParserState state;
  };
  static const Holder kHolder = [] {
    Holder h;
    try {
      h.owner = DuckParser::Open();
      h.state.parser = h.owner.get();
    } catch (const std::exception& e) {  // remembered: each check then falls back, told why
      h.state.error = e.what();
    }
    return h;
  }();
  return kHolder.state;
}

}  // namespace ks::files::ask
