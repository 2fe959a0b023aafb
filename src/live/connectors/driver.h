// File: live/connectors/driver.h
//
// What the pooled core needs of a database client library: connections that run statements
// with bound text arguments, bounded by a Context, and cursors that hand over column type names
// and values one row at a time. The PostgreSQL driver implements it on libpq; tests implement
// it with fakes.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/context.h"

namespace ks::live::connectors {

// Raw bytes from the driver; read as text, then by the column's type name.
struct Bytes {
  std::string data;
  bool operator==(const Bytes&) const = default;
};

// A value as the driver hands it over, before normalising.
using DriverValue =
    std::variant<std::monostate, std::string, int64_t, double, bool, absl::Time, int8_t, int16_t,
                 int32_t, uint8_t, uint16_t, uint32_t, uint64_t, float, Bytes>;

struct DriverColumn {
  std::string name;
  std::string db_type;  // the driver's type name, e.g. "INT4"
  // A number column's precision and scale where the driver reports them (precision -1: none).
  int precision = -1;
  int scale = -1;
};

// An open result. Destroying it before the end abandons the remaining rows.
class DriverRows {
 public:
  virtual ~DriverRows() = default;
  virtual const std::vector<DriverColumn>& Columns() = 0;
  // Moves to the next row; false at the end. Throws the statement's failure.
  virtual bool Next() = 0;
  // The current row's value of column `i`.
  virtual DriverValue Get(size_t i) = 0;
  // Moves to the next result set of the batch, whose columns Columns() then gives; false when
  // there is none. Drivers whose statements give one result set keep this answer.
  virtual bool NextResultSet() { return false; }
};

// One connection. Calls stop (and throw) when their context ends.
class DriverConnection {
 public:
  virtual ~DriverConnection() = default;
  virtual void Exec(const Context& ctx, std::string_view sql,
                    const std::vector<std::string>& args = {}) = 0;
  virtual std::unique_ptr<DriverRows> Query(const Context& ctx, std::string_view sql,
                                            const std::vector<std::string>& args = {}) = 0;
  // The connection can no longer be trusted (lost, or left mid-statement); never reuse it.
  virtual bool Broken() const = 0;
};

class Driver {
 public:
  virtual ~Driver() = default;
  // A new connection, within the context's deadline.
  virtual std::unique_ptr<DriverConnection> Connect(const Context& ctx) = 0;
};

}  // namespace ks::live::connectors
