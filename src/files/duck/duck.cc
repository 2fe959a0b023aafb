/*
 * Opens DuckDB databases and connections, runs SQL on them and reads results back as text. A
 * Connection is made from an open Database; Exec and QueryText both go through Query, which turns
 * a DuckDB failure into an exception. Handles are released by their owners' destructors, but a
 * constructor that throws gets no destructor call, so the Database constructor cleans up by itself
 * before throwing.
 */
#include "files/duck/duck.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <type_traits>

#include "base/errors.h"

namespace ks::files::duck {
namespace {

struct ConfigDeleter {
  // DuckDB's destroy call takes the address of a handle, hence the address of the local copy.
  void operator()(duckdb_config c) const { duckdb_destroy_config(&c); }
};
using ConfigPtr = std::unique_ptr<std::remove_pointer_t<duckdb_config>, ConfigDeleter>;

void SetOption(duckdb_config config, const std::string& name, const std::string& value) {
  if (duckdb_set_config(config, name.c_str(), value.c_str()) != DuckDBSuccess) {
    throw ks::Internal("duckdb: cannot set " + name);
  }
}

}  // namespace

std::error_code KeepOwnerOnly(const std::string& path) {
  if (path.empty() || path == ":memory:") return {};
  for (const std::string& file : {path, path + ".wal"}) {
    // A missing file is no failure, since the write-ahead log often does not exist. Any other
    // error ends the loop, so when the database file fails, the log is left untouched.
    if (::chmod(file.c_str(), S_IRUSR | S_IWUSR) != 0 && errno != ENOENT) {
      return {errno, std::generic_category()};
    }
  }
  return {};
}

Database::Database(const std::string& path, const ConfigOptions& extra) {
  duckdb_config raw_config = nullptr;
  if (duckdb_create_config(&raw_config) != DuckDBSuccess) {
    throw ks::Internal("duckdb: cannot create a configuration");
  }
  // Owned from here on, so the configuration is destroyed on normal exit and also when SetOption
  // or the open throws.
  const ConfigPtr config(raw_config);
  // Extensions are never installed or loaded behind the program's back.
  SetOption(config.get(), "autoinstall_known_extensions", "false");
  SetOption(config.get(), "autoload_known_extensions", "false");
  for (const auto& [name, value] : extra) SetOption(config.get(), name, value);
  char* error = nullptr;
  // A null path makes DuckDB open an in-memory database.
  const char* p = path.empty() ? nullptr : path.c_str();
  const duckdb_state state = duckdb_open_ext(p, &db_, config.get(), &error);
  if (state != DuckDBSuccess) {
    // The message is copied before duckdb_free releases DuckDB's buffer.
    std::string msg = error != nullptr ? error : "cannot open the database";
    duckdb_free(error);
    db_ = nullptr;
    throw ks::Internal(msg);
  }
  if (const std::error_code failed = KeepOwnerOnly(path)) {
    // The database is already open here and ~Database will not run after the throw, so it must be
    // closed by hand.
    duckdb_close(&db_);
    throw ks::IoError("duckdb: cannot make " + path +
                      " readable by its owner only: " + failed.message());
  }
}

Database::~Database() {
  if (db_ != nullptr) duckdb_close(&db_);
}

Connection::Connection(const Database& db) {
  if (duckdb_connect(db.get(), &conn_) != DuckDBSuccess) {
    conn_ = nullptr;
    throw ks::Internal("duckdb: cannot connect to the database");
  }
}

Connection::~Connection() {
  if (conn_ != nullptr) duckdb_disconnect(&conn_);
}

void Query(duckdb_connection conn, const std::string& sql, Result& result) {
  if (duckdb_query(conn, sql.c_str(), result.get()) != DuckDBSuccess) {
    // The error text belongs to the result, so it has to be read while the caller's Result is
    // still alive.
    const char* err = duckdb_result_error(result.get());
    throw ks::Internal(err != nullptr ? err : "duckdb: query failed");
  }
}

void Exec(duckdb_connection conn, const std::string& sql) {
  Result result;
  Query(conn, sql, result);
}

std::string ChunkText(duckdb_data_chunk chunk, idx_t column, idx_t row) {
  duckdb_vector vec = duckdb_data_chunk_get_vector(chunk, column);
  uint64_t* validity = duckdb_vector_get_validity(vec);
  // A null validity mask means that the vector has no NULLs. Without this test a NULL row would be
  // read as a string whose content is undefined.
  if (validity != nullptr && !duckdb_validity_row_is_valid(validity, row)) return {};
  auto* strings = static_cast<duckdb_string_t*>(duckdb_vector_get_data(vec));
  // Short strings are stored inside the duckdb_string_t itself, so the data pointer is taken from
  // the element in the vector, not from a local copy. The explicit length keeps embedded zero
  // bytes.
  return std::string(duckdb_string_t_data(&strings[row]), duckdb_string_t_length(strings[row]));
}

std::string QueryText(duckdb_connection conn, const std::string& sql) {
  Result result;
  Query(conn, sql, result);
  if (duckdb_column_count(result.get()) < 1 || duckdb_row_count(result.get()) < 1) {
    throw ks::Internal("duckdb: the query returned no row");
  }
  // DuckDB allocates this string and the caller must release it with duckdb_free; a null pointer
  // stands for SQL NULL.
  std::unique_ptr<char, decltype(&duckdb_free)> text(duckdb_value_varchar(result.get(), 0, 0),
                                                     &duckdb_free);
  return text ? std::string(text.get()) : std::string();
}

// Reads the handle without taking it over; the caller still destroys it.
std::optional<std::string> ScalarTypeName(duckdb_logical_type type) {
  switch (duckdb_get_type_id(type)) {
    case DUCKDB_TYPE_BOOLEAN:
      return "BOOLEAN";
    case DUCKDB_TYPE_TINYINT:
      return "TINYINT";
    case DUCKDB_TYPE_SMALLINT:
      return "SMALLINT";
    case DUCKDB_TYPE_INTEGER:
      return "INTEGER";
    case DUCKDB_TYPE_BIGINT:
      return "BIGINT";
    case DUCKDB_TYPE_UTINYINT:
      return "UTINYINT";
    case DUCKDB_TYPE_USMALLINT:
      return "USMALLINT";
    case DUCKDB_TYPE_UINTEGER:
      return "UINTEGER";
    case DUCKDB_TYPE_UBIGINT:
      return "UBIGINT";
    case DUCKDB_TYPE_HUGEINT:
      return "HUGEINT";
    case DUCKDB_TYPE_UHUGEINT:
      return "UHUGEINT";
    case DUCKDB_TYPE_FLOAT:
      return "FLOAT";
    case DUCKDB_TYPE_DOUBLE:
      return "DOUBLE";
    case DUCKDB_TYPE_DECIMAL:
      return "DECIMAL(" + std::to_string(duckdb_decimal_width(type)) + "," +
             std::to_string(duckdb_decimal_scale(type)) + ")";
    case DUCKDB_TYPE_VARCHAR:
      return "VARCHAR";
    case DUCKDB_TYPE_BLOB:
      return "BLOB";
    case DUCKDB_TYPE_DATE:
      return "DATE";
    case DUCKDB_TYPE_TIME:
      return "TIME";
    case DUCKDB_TYPE_TIMESTAMP:
      return "TIMESTAMP";
    case DUCKDB_TYPE_INTERVAL:
      return "INTERVAL";
    case DUCKDB_TYPE_UUID:
      return "UUID";
    default:
      // Timestamps with their own type ids, such as those in seconds or nanoseconds, also end
      // here.
      return std::nullopt;
  }
}

}  // namespace ks::files::duck
