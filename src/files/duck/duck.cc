#include "files/duck/duck.h"

#include <memory>
#include <stdexcept>
#include <type_traits>

#include "base/errors.h"

namespace ks::files::duck {
namespace {

struct ConfigDeleter {
  void operator()(duckdb_config c) const { duckdb_destroy_config(&c); }
};
using ConfigPtr = std::unique_ptr<std::remove_pointer_t<duckdb_config>, ConfigDeleter>;

void SetOption(duckdb_config config, const std::string& name, const std::string& value) {
  if (duckdb_set_config(config, name.c_str(), value.c_str()) != DuckDBSuccess) {
    throw ks::Internal("duckdb: cannot set " + name);
  }
}

}  // namespace

Database::Database(const std::string& path, const ConfigOptions& extra) {
  duckdb_config raw_config = nullptr;
  if (duckdb_create_config(&raw_config) != DuckDBSuccess) {
    throw ks::Internal("duckdb: cannot create a configuration");
  }
  const ConfigPtr config(raw_config);
  // Extensions are never installed or loaded behind the program's back.
  SetOption(config.get(), "autoinstall_known_extensions", "false");
  SetOption(config.get(), "autoload_known_extensions", "false");
  for (const auto& [name, value] : extra) SetOption(config.get(), name, value);
  char* error = nullptr;
  const char* p = path.empty() ? nullptr : path.c_str();
  const duckdb_state state = duckdb_open_ext(p, &db_, config.get(), &error);
  if (state != DuckDBSuccess) {
    std::string msg = error != nullptr ? error : "cannot open the database";
    duckdb_free(error);
    db_ = nullptr;
    throw ks::Internal(msg);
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
  if (validity != nullptr && !duckdb_validity_row_is_valid(validity, row)) return {};
  auto* strings = static_cast<duckdb_string_t*>(duckdb_vector_get_data(vec));
  return std::string(duckdb_string_t_data(&strings[row]), duckdb_string_t_length(strings[row]));
}

std::string QueryText(duckdb_connection conn, const std::string& sql) {
  Result result;
  Query(conn, sql, result);
  if (duckdb_column_count(result.get()) < 1 || duckdb_row_count(result.get()) < 1) {
    throw ks::Internal("duckdb: the query returned no row");
  }
  std::unique_ptr<char, decltype(&duckdb_free)> text(duckdb_value_varchar(result.get(), 0, 0),
                                                     &duckdb_free);
  return text ? std::string(text.get()) : std::string();
}

}  // namespace ks::files::duck
