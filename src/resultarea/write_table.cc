/*
 * Stores a result as a DuckDB table. WriteTable first lets ColumnTypes scan all the rows for a
 * type per column, then creates the table and sends each cell through AppendValue. The conversions
 * in AppendValue rely on that scan: a typed column is chosen only when every non-null value in it
 * fits, and otherwise the column is VARCHAR.
 */
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/time/clock.h>

#include <cmath>
#include <limits>

#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "files/duck/duck.h"
#include "resultarea/internal.h"

namespace ks::resultarea::internal {
namespace {

using nlohmann::json;

// The possible, allows and order arrays in ColumnTypes share this index order and have to change
// together.
constexpr int kTypeCount = 4;  // BIGINT, DOUBLE, BOOLEAN, TIMESTAMP; VARCHAR is the fallback

bool IsWholeNumber(const json& value) {
  // The JSON library counts unsigned numbers as integers too, so they are split off and held to
  // the int64 maximum. 9223372036854775808 is therefore not whole here and, not being a float
  // either, turns its column into VARCHAR.
  if (value.is_number_integer() && !value.is_number_unsigned()) return true;
  return value.is_number_unsigned() &&
         value.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

// The default text form of a value: texts unchanged, numbers in their shortest form.
std::string TextOf(const json& value) {
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

class Appender {
 public:
  Appender(duckdb_connection conn, const std::string& table) {
    if (duckdb_appender_create(conn, nullptr, table.c_str(), &appender_) == DuckDBError) {
      // The message is copied before the destroy call, which frees the text it points to. The
      // destroy is needed here because a constructor that throws never gets its destructor run.
      std::string message = duckdb_appender_error(appender_);
      duckdb_appender_destroy(&appender_);
      throw IoError(message);
    }
  }
  ~Appender() {
    if (appender_ != nullptr) duckdb_appender_destroy(&appender_);
  }
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;

  void Check(duckdb_state state) {
    if (state == DuckDBError) throw IoError(duckdb_appender_error(appender_));
  }
  duckdb_appender get() { return appender_; }
  // Closing flushes the rows still buffered, and its state is checked; the destructor drops the
  // state it gets, so a failure there would go unnoticed.
  void Close() { Check(duckdb_appender_close(appender_)); }

 private:
  duckdb_appender appender_ = nullptr;
};

void AppendValue(Appender& appender, ColumnType type, const json& value) {
  duckdb_appender a = appender.get();
  // Nulls are taken out first, since get on a JSON null throws for the types below.
  if (value.is_null()) return appender.Check(duckdb_append_null(a));
  switch (type) {
    case ColumnType::kBigint:
      return appender.Check(duckdb_append_int64(a, value.get<int64_t>()));
    case ColumnType::kDouble:
      return appender.Check(duckdb_append_double(a, value.get<double>()));
    case ColumnType::kBoolean:
      return appender.Check(duckdb_append_bool(a, value.get<bool>()));
    case ColumnType::kTimestamp: {
      std::optional<absl::Time> t = ParseTime(value.get<std::string>());
      // ColumnTypes has already parsed each value of a timestamp column, so the epoch is just a
      // fallback for an empty optional.
      duckdb_timestamp stamp{absl::ToUnixMicros(t.value_or(absl::UnixEpoch()))};
      return appender.Check(duckdb_append_timestamp(a, stamp));
    }
    case ColumnType::kVarchar: {
      const std::string text = TextOf(value);
      // Passing the length keeps text with a zero byte inside whole.
      return appender.Check(duckdb_append_varchar_length(a, text.data(), text.size()));
    }
  }
}

}  // namespace

std::string_view TypeName(ColumnType type) {
  switch (type) {
    case ColumnType::kBigint:
      return "BIGINT";
    case ColumnType::kDouble:
      return "DOUBLE";
    case ColumnType::kBoolean:
      return "BOOLEAN";
    case ColumnType::kTimestamp:
      return "TIMESTAMP";
    case ColumnType::kVarchar:
      return "VARCHAR";
  }
  return "VARCHAR";
}

// Tries a plain date, then date and time with T or a space, and last RFC 3339. The first three
// carry no zone and are read as UTC, so 2024-03-01 is midnight UTC.
std::optional<absl::Time> ParseTime(std::string_view text) {
  const std::string input(text);
  absl::Time t;
  std::string err;
  for (const char* format : {"%Y-%m-%d", "%Y-%m-%dT%H:%M:%E*S", "%Y-%m-%d %H:%M:%E*S"}) {
    if (absl::ParseTime(format, input, absl::UTCTimeZone(), &t, &err)) return t;
  }
  return ParseRFC3339(text);
}

std::vector<ColumnType> ColumnTypes(const plugin::Result& result) {
  std::vector<ColumnType> types;
  for (size_t column = 0; column < result.columns.size(); ++column) {
    bool possible[kTypeCount] = {true, true, true, true};  // BIGINT, DOUBLE, BOOLEAN, TIMESTAMP
    bool seen = false;
    const bool date_kind = result.columns[column].kind == plugin::kColumnDate;
    for (const plugin::Row& row : result.rows) {
      // Nulls and cells missing from a short row have no say in the type.
      if (column >= row.size() || row[column].is_null()) continue;
      const json& value = row[column];
      seen = true;
      bool allows[kTypeCount] = {false, false, false, false};
      if (IsWholeNumber(value)) {
        allows[0] = allows[1] = true;
      } else if (value.is_number_float()) {
        allows[1] = true;
      } else if (value.is_boolean()) {
        allows[2] = true;
      } else if (value.is_string() && date_kind && ParseTime(value.get<std::string>())) {
        allows[3] = true;
      }
      // Each value can only remove candidates: 1 then 2.5 leaves DOUBLE, while 1 then true leaves
      // none and falls back to VARCHAR. One unreadable text in a date column has the same effect.
      for (int index = 0; index < kTypeCount; ++index)
        possible[index] = possible[index] && allows[index];
    }
    ColumnType type = ColumnType::kVarchar;
    // Without this test a column of nulls alone would still have every candidate and become
    // BIGINT.
    if (seen) {
      const ColumnType order[kTypeCount] = {ColumnType::kBigint, ColumnType::kDouble,
                                            ColumnType::kBoolean, ColumnType::kTimestamp};
      // The first match wins, so whole numbers, which allow both BIGINT and DOUBLE, get BIGINT.
      for (int index = 0; index < kTypeCount; ++index) {
        if (possible[index]) {
          type = order[index];
          break;
        }
      }
    }
    types.push_back(type);
  }
  return types;
}

std::vector<std::string> UniqueNames(const std::vector<plugin::ResultColumn>& columns) {
  std::vector<std::string> names;
  for (size_t index = 0; index < columns.size(); ++index) {
    const std::string position = std::to_string(index + 1);
    std::string name = columns[index].name.empty() ? "column_" + position : columns[index].name;
    for (size_t earlier = 0; earlier < index; ++earlier) {
      if (absl::EqualsIgnoreCase(ToAbsl(columns[earlier].name), ToAbsl(name))) {
        name += "_" + position;
        break;
      }
    }
    names.push_back(std::move(name));
  }
  return names;
}

std::string QuoteName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void WriteTable(duckdb_connection conn, const std::string& table, const plugin::Result& result) {
  const std::vector<ColumnType> types = ColumnTypes(result);
  const std::vector<std::string> names = UniqueNames(result.columns);
  std::string definitions;
  for (size_t index = 0; index < names.size(); ++index) {
    StrAppend(&definitions, index == 0 ? "" : ", ", QuoteName(names[index]), " ",
              TypeName(types[index]));
  }
  files::duck::Exec(conn, absl::StrCat("CREATE TABLE ", QuoteName(table), " (", definitions, ")"));
  // The appender looks the table up by name, so the table has to exist by now; it takes the plain
  // name, not the quoted one.
  Appender appender(conn, table);
  for (const plugin::Row& row : result.rows) {
    // Walks the table's columns, not the row's cells: a short row is filled with nulls and extra
    // cells are dropped, because ending a row needs a value for each column.
    for (size_t column = 0; column < types.size(); ++column) {
      AppendValue(appender, types[column], column < row.size() ? row[column] : json());
    }
    appender.Check(duckdb_appender_end_row(appender.get()));
  }
  appender.Close();
}

}  // namespace ks::resultarea::internal
