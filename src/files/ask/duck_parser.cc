// The process-wide DuckDB instance that only parses. Every handle lives in an
// owner with a destructor; a result is destroyed also when its query failed.
#include <memory>
#include <mutex>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <vector>

#include <duckdb.h>
#include "files/ask/gate_internal.h"

namespace ks::files::ask {
namespace {

constexpr int kMaxConnections = 4;
constexpr char kSerializeSql[] =
    "SELECT CAST(json_serialize_sql(CAST(? AS VARCHAR)) AS VARCHAR)";

struct ConfigDeleter {
  void operator()(duckdb_config c) const { duckdb_destroy_config(&c); }
};
using ConfigPtr = std::unique_ptr<std::remove_pointer_t<duckdb_config>, ConfigDeleter>;

struct DatabaseDeleter {
  void operator()(duckdb_database d) const { duckdb_close(&d); }
};
using DatabasePtr = std::unique_ptr<std::remove_pointer_t<duckdb_database>, DatabaseDeleter>;

struct ConnectionDeleter {
  void operator()(duckdb_connection c) const { duckdb_disconnect(&c); }
};
using ConnectionPtr =
    std::unique_ptr<std::remove_pointer_t<duckdb_connection>, ConnectionDeleter>;

struct PreparedDeleter {
  void operator()(duckdb_prepared_statement p) const { duckdb_destroy_prepare(&p); }
};
using PreparedPtr =
    std::unique_ptr<std::remove_pointer_t<duckdb_prepared_statement>, PreparedDeleter>;

struct ChunkDeleter {
  void operator()(duckdb_data_chunk c) const { duckdb_destroy_data_chunk(&c); }
};
using ChunkPtr = std::unique_ptr<std::remove_pointer_t<duckdb_data_chunk>, ChunkDeleter>;

// A query result, destroyed with its owner whether or not the query succeeded.
class Result {
 public:
  Result() = default;
  ~Result() { duckdb_destroy_result(&result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  duckdb_result* get() { return &result_; }
  std::string Error() {
    const char* e = duckdb_result_error(&result_);
    return e != nullptr ? e : "unknown DuckDB error";
  }

 private:
  duckdb_result result_{};
};

struct Conn {
  ConnectionPtr connection;
};

std::unique_ptr<Conn> Connect(duckdb_database db) {
  duckdb_connection raw = nullptr;
  if (duckdb_connect(db, &raw) != DuckDBSuccess) {
    throw std::runtime_error("cannot connect to the parser database");
  }
  auto conn = std::make_unique<Conn>();
  conn->connection.reset(raw);
  return conn;
}

// The serialising statement is prepared for each call: DuckDB keeps state of
// every execution of a prepared statement until the statement is destroyed,
// so a long-lived one would grow without bound.
PreparedPtr PrepareSerialize(duckdb_connection connection) {
  duckdb_prepared_statement raw = nullptr;
  const duckdb_state state = duckdb_prepare(connection, kSerializeSql, &raw);
  PreparedPtr prepared(raw);
  if (state != DuckDBSuccess) {
    const char* e = raw != nullptr ? duckdb_prepare_error(raw) : nullptr;
    throw std::runtime_error(e != nullptr ? e : "cannot prepare the parse statement");
  }
  return prepared;
}

}  // namespace

struct DuckParser::Impl {
  DatabasePtr db;
  std::counting_semaphore<kMaxConnections> slots{kMaxConnections};
  std::mutex mu;
  std::vector<std::unique_ptr<Conn>> idle;  // guarded by mu

  // Takes an idle connection or makes one. REQUIRES: a slot is held.
  std::unique_ptr<Conn> Take() {
    {
      std::lock_guard lock(mu);
      if (!idle.empty()) {
        auto conn = std::move(idle.back());
        idle.pop_back();
        return conn;
      }
    }
    return Connect(db.get());
  }
  void Give(std::unique_ptr<Conn> conn) {
    std::lock_guard lock(mu);
    idle.push_back(std::move(conn));
  }
};

DuckParser::DuckParser(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DuckParser::~DuckParser() = default;

std::unique_ptr<DuckParser> DuckParser::Open() {
  duckdb_config raw_config = nullptr;
  if (duckdb_create_config(&raw_config) != DuckDBSuccess) {
    throw std::runtime_error("cannot create the parser database configuration");
  }
  ConfigPtr config(raw_config);
  // Parsing needs no extension and no worker threads.
  for (const auto& [key, value] : {std::pair{"autoinstall_known_extensions", "false"},
                                   std::pair{"autoload_known_extensions", "false"},
                                   std::pair{"threads", "1"}}) {
    if (duckdb_set_config(config.get(), key, value) != DuckDBSuccess) {
      throw std::runtime_error(std::string("cannot set ") + key);
    }
  }
  duckdb_database raw_db = nullptr;
  char* open_error = nullptr;
  if (duckdb_open_ext(":memory:", &raw_db, config.get(), &open_error) != DuckDBSuccess) {
    std::string reason = open_error != nullptr ? open_error : "cannot open DuckDB";
    duckdb_free(open_error);
    throw std::runtime_error(reason);
  }
  auto impl = std::make_unique<Impl>();
  impl->db.reset(raw_db);
  auto conn = Connect(raw_db);
  Result set;
  if (duckdb_query(conn->connection.get(), "SET enable_external_access = false", set.get()) !=
      DuckDBSuccess) {
    throw std::runtime_error(set.Error());
  }
  impl->idle.push_back(std::move(conn));
  return std::unique_ptr<DuckParser>(new DuckParser(std::move(impl)));
}

std::string DuckParser::Serialize(std::string_view sql) {
  impl_->slots.acquire();
  struct Lease {
    Impl* impl;
    std::unique_ptr<Conn> conn;
    ~Lease() {
      if (conn) impl->Give(std::move(conn));
      impl->slots.release();
    }
  } lease{impl_.get(), nullptr};
  lease.conn = impl_->Take();

  const PreparedPtr prepared = PrepareSerialize(lease.conn->connection.get());
  if (duckdb_bind_varchar_length(prepared.get(), 1, sql.data(), sql.size()) != DuckDBSuccess) {
    throw std::runtime_error("the query text cannot be passed to the parser");
  }
  Result result;
  if (duckdb_execute_prepared(prepared.get(), result.get()) != DuckDBSuccess) {
    throw std::runtime_error(result.Error());
  }
  ChunkPtr chunk(duckdb_fetch_chunk(*result.get()));
  if (!chunk || duckdb_data_chunk_get_size(chunk.get()) < 1) {
    throw std::runtime_error("the parser returned no value");
  }
  duckdb_vector vec = duckdb_data_chunk_get_vector(chunk.get(), 0);
  uint64_t* validity = duckdb_vector_get_validity(vec);
  if (validity != nullptr && !duckdb_validity_row_is_valid(validity, 0)) {
    throw std::runtime_error("the parser returned NULL");
  }
  auto* strings = static_cast<duckdb_string_t*>(duckdb_vector_get_data(vec));
  return std::string(duckdb_string_t_data(&strings[0]), duckdb_string_t_length(strings[0]));
}

const ParserState& Parser() {
  // Opened once and kept until the process exits; a failed open is
  // remembered and never retried.
  struct Holder {
    std::unique_ptr<DuckParser> owner;
    ParserState state;
  };
  static const Holder holder = [] {
    Holder h;
    try {
      h.owner = DuckParser::Open();
      h.state.parser = h.owner.get();
    } catch (const std::exception& e) {
      h.state.error = e.what();
    }
    return h;
  }();
  return holder.state;
}

}  // namespace ks::files::ask
