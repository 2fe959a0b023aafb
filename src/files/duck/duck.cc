#include "files/duck/duck.h"

#include <memory>
#include <stdexcept>

namespace ks::files::duck {
namespace {

// Extensions are never installed or loaded behind the program's back.
void ApplySafeConfig(duckdb_config config) {
  for (const char* option :
       {"autoinstall_known_extensions", "autoload_known_extensions"}) {
    if (duckdb_set_config(config, option, "false") != DuckDBSuccess) {
      duckdb_destroy_config(&config);
      throw std::runtime_error(std::string("duckdb: cannot set ") + option);
    }
  }
}

}  // namespace

Database::Database(const std::string& path, bool external_access) {
  duckdb_config config = nullptr;
  if (duckdb_create_config(&config) != DuckDBSuccess) {
    throw std::runtime_error("duckdb: cannot create a configuration");
  }
  ApplySafeConfig(config);
  if (!external_access &&
      duckdb_set_config(config, "enable_external_access", "false") != DuckDBSuccess) {
    duckdb_destroy_config(&config);
    throw std::runtime_error("duckdb: cannot set enable_external_access");
  }
  char* error = nullptr;
  const char* p = path.empty() ? nullptr : path.c_str();
  const duckdb_state state = duckdb_open_ext(p, &db_, config, &error);
  duckdb_destroy_config(&config);
  if (state != DuckDBSuccess) {
    std::string msg = error != nullptr ? error : "cannot open the database";
    duckdb_free(error);
    db_ = nullptr;
    throw std::runtime_error(msg);
  }
}

Database::~Database() {
  if (db_ != nullptr) duckdb_close(&db_);
}

Connection::Connection(const Database& db) {
  if (duckdb_connect(db.get(), &conn_) != DuckDBSuccess) {
    conn_ = nullptr;
    throw std::runtime_error("duckdb: cannot connect to the database");
  }
}

Connection::~Connection() {
  if (conn_ != nullptr) duckdb_disconnect(&conn_);
}

void Query(duckdb_connection conn, const std::string& sql, Result& result) {
  if (duckdb_query(conn, sql.c_str(), result.get()) != DuckDBSuccess) {
    const char* err = duckdb_result_error(result.get());
    throw std::runtime_error(err != nullptr ? err : "duckdb: query failed");
  }
}

void Exec(duckdb_connection conn, const std::string& sql) {
  Result result;
  Query(conn, sql, result);
}

std::string QueryText(duckdb_connection conn, const std::string& sql) {
  Result result;
  Query(conn, sql, result);
  if (duckdb_column_count(result.get()) < 1 ||
      duckdb_row_count(result.get()) < 1) {
    throw std::runtime_error("duckdb: the query returned no row");
  }
  std::unique_ptr<char, decltype(&duckdb_free)> text(
      duckdb_value_varchar(result.get(), 0, 0), &duckdb_free);
  return text ? std::string(text.get()) : std::string();
}

}  // namespace ks::files::duck
