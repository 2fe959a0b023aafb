/*
 * Turns the text cells of a read file into typed values and appends them to one table of the files
 * database inside a single transaction. Ingest first fixes the layout as one Plan per table
 * column, in table order, taken from the file's column definitions or from the table being
 * appended to. WriteRows then reads each row against those plans and hands it to a sink: the chunk
 * appender when it can write every column type directly, else the value appender behind the same
 * calls. The counts gathered while writing go into the dataset's row and the load record, so both
 * are written after the rows and before the commit.
 */
#include "plugins/files/typed_load.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>

#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "base/strings.h"
#include "files/readers/date.h"
#include "files/readers/number.h"
#include "files/store/datasets.h"

namespace ks::plugins::files {
namespace {

namespace core = ks::files::core;
namespace readers = ks::files::readers;
namespace store = ks::files::store;
using nlohmann::json;

enum class Kind { kText, kBigint, kDouble, kBool, kDate };

// Compares the name store::SqlType gives, not the type as passed in. A type outside the four named
// ones is read as text, so its cells are never rejected.
Kind KindOfType(const std::string& type) {
  std::string sql = store::SqlType(type);
  if (sql == "BIGINT") return Kind::kBigint;
  if (sql == "DOUBLE") return Kind::kDouble;
  if (sql == "BOOLEAN") return Kind::kBool;
  if (sql == "DATE") return Kind::kDate;
  return Kind::kText;
}

// One column to load: where its cells are and how they are read.
struct Plan {
  int source = -1;  // column of the read rows; -1 fills NULL
  Kind kind = Kind::kText;
  std::string date_order;
  std::vector<std::string> null_tokens;
};

// Tries plain digits first and falls back to the file readers' number parser for spellings
// SimpleAtoi refuses. A number with a real fraction or one beyond 64 bits gives nullopt, so it is
// neither rounded nor clamped.
std::optional<int64_t> ReadBigint(std::string_view text) {
  int64_t value;
  if (absl::SimpleAtoi(ToAbsl(text), &value)) return value;
  std::optional<readers::Decimal> number = readers::ParseNumber(text);
  if (!number || !number->IsWhole() || !readers::FitsBigint(*number)) return std::nullopt;
  std::string whole = number->Text();
  // Drops a fraction that IsWhole has shown to be zero: "12.00" becomes "12". Without a point,
  // find gives npos and the text stays whole.
  whole = whole.substr(0, whole.find('.'));
  if (!absl::SimpleAtoi(whole, &value)) return std::nullopt;
  return value;
}

std::optional<double> ReadDouble(std::string_view text) {
  double value;
  // SimpleAtod also succeeds on "inf" and "nan", and turns an overflow such as 1e999 into
  // infinity; isfinite keeps those out and passes the text on to ParseNumber.
  if (absl::SimpleAtod(ToAbsl(text), &value) && std::isfinite(value)) return value;
  std::optional<readers::Decimal> number = readers::ParseNumber(text);
  if (!number) return std::nullopt;
  return readers::Float(*number);
}

// One cell read to its column's type.
struct Cell {
  bool null = true;
  int64_t integer = 0;
  double real = 0;
  bool truth = false;
  core::Date date;
  // A view into the row being read, not a copy, so the rows must outlive the append.
  std::string_view text;
};

// Reads a cell; false when it does not fit the column's type.
bool ReadCell(const Plan& plan, std::string_view raw, Cell& cell) {
  // Cells are reused from row to row, so the flag is set afresh before either early return.
  cell.null = true;
  if (plan.source < 0) return true;
  // The trimmed text serves the blank test, the null tokens and the typed readers. Tokens match
  // exactly, including case: " NA " matches the token "NA", "na" does not.
  std::string_view text = ToStd(absl::StripAsciiWhitespace(ToAbsl(raw)));
  if (text.empty() ||
      std::find(plan.null_tokens.begin(), plan.null_tokens.end(), text) != plan.null_tokens.end()) {
    return true;
  }
  cell.null = false;
  switch (plan.kind) {
    case Kind::kText:
      // Text keeps the raw cell with its outer spaces; only the NULL test above looked at the
      // trimmed form.
      cell.text = raw;
      return true;
    case Kind::kBigint: {
      std::optional<int64_t> value = ReadBigint(text);
      // The 0 is only a filler: the false returned next makes WriteRows drop the whole row.
      cell.integer = value.value_or(0);
      return value.has_value();
    }
    case Kind::kDouble: {
      std::optional<double> value = ReadDouble(text);
      cell.real = value.value_or(0);
      return value.has_value();
    }
    case Kind::kBool: {
      std::optional<bool> value = readers::ParseBool(text);
      cell.truth = value.value_or(false);
      return value.has_value();
    }
    case Kind::kDate: {
      std::optional<readers::DateReading> value = readers::ParseDate(text, plan.date_order);
      if (value) cell.date = value->date;
      return value.has_value();
    }
  }
  return false;
}

// The value appender behind the column-addressed calls that ChunkAppender has.
struct ValueSink {
  // The column index is ignored, so values land by order of the calls. A caller must make one call
  // per column, in table order, before EndRow, as WriteRows does.
  store::Appender& appender;
  void Null(size_t) { appender.Null(); }
  void Int64(size_t, int64_t v) { appender.Int64(v); }
  void Double(size_t, double v) { appender.Double(v); }
  void Bool(size_t, bool v) { appender.Bool(v); }
  void Date(size_t, int y, int m, int d) { appender.Date(y, m, d); }
  void Text(size_t, std::string_view v) { appender.Text(v); }
  void EndRow() { appender.EndRow(); }
  void Close() { appender.Close(); }
};

template <class Sink>
void AppendCell(Sink& sink, size_t column, Kind kind, const Cell& cell) {
  if (cell.null) return sink.Null(column);
  switch (kind) {
    case Kind::kText:
      return sink.Text(column, cell.text);
    case Kind::kBigint:
      return sink.Int64(column, cell.integer);
    case Kind::kDouble:
      return sink.Double(column, cell.real);
    case Kind::kBool:
      return sink.Bool(column, cell.truth);
    case Kind::kDate:
      return sink.Date(column, cell.date.y, cell.date.m, cell.date.d);
  }
}

// Reads and appends every row not excluded; counts what fits and what not.
template <class Sink>
void WriteRows(const Context& ctx, Sink& sink, const core::Rows& rows,
               const std::vector<Plan>& plans, const std::vector<int64_t>& excluded,
               IngestResult& result) {
  std::vector<Cell> cells(plans.size());
  for (size_t r = 0; r < rows.Len(); r++) {
    // Needs `excluded` in ascending order, which Ingest ensures by sorting its copy. Indexes count
    // from 0 in the read rows.
    if (std::binary_search(excluded.begin(), excluded.end(), static_cast<int64_t>(r))) continue;
    // The context is polled at row indexes that are multiples of 65536, not at each row.
    if (r % 65536 == 0) ctx.Check();
    core::CellTable::ConstRow row = rows.data[r];
    // The whole row is read before any of it is appended, so a rejected row
    // leaves no half-written cells behind.
    bool fits = true;
    // Stops at the first cell that does not fit. Later cells then still hold the previous row's
    // values, which is harmless because this row is not appended.
    for (size_t c = 0; c < plans.size() && fits; c++) {
      fits = ReadCell(plans[c], plans[c].source < 0 ? std::string_view() : row[plans[c].source],
                      cells[c]);
    }
    if (!fits) {
      result.rows_rejected++;
      result.rejected.push_back(static_cast<int64_t>(r));
      continue;
    }
    for (size_t c = 0; c < plans.size(); c++) AppendCell(sink, c, plans[c].kind, cells[c]);
    sink.EndRow();
    result.rows_ingested++;
  }
  sink.Close();
}

// Whether every column is of a type the chunk appender writes directly.
bool PlainTypes(const std::vector<std::string>& types) {
  return std::all_of(types.begin(), types.end(),
                     [](const std::string& t) { return store::SqlType(t) == t; });
}

// The file's cells are found by the original heading, while def.name is the column's name in the
// table. A negative index from Col makes ReadCell fill the column with NULL.
Plan PlanFor(const core::Rows& rows, const core::ColumnDef& def) {
  Plan plan;
  plan.source = rows.Col(def.original_name);
  plan.kind = KindOfType(def.duck_db_type);
  plan.date_order = def.date_order;
  plan.null_tokens = def.null_tokens;
  return plan;
}

class AppenderLoader : public TypedLoader {
 public:
  IngestResult Ingest(const Context& ctx, store::Store& st, const core::Rows& rows,
                      const std::vector<core::ColumnDef>& columns, const std::string& filename,
                      const IngestOptions& options) override {
    ctx.Check();
    if (columns.empty()) throw IngestError("the file has no columns to load");
    // Lock, connection and transaction are taken in this order and destroyed in reverse, so the
    // transaction ends before its connection and the write lock goes last.
    auto write = st.Lock();
    store::Conn conn = st.Connect();
    store::Transaction tx(conn);
    IngestResult result;
    std::vector<Plan> plans;
    std::vector<std::string> types;  // the table's column types, in order
    std::string snapshot;
    if (options.append_to > 0) {
      std::optional<store::RowMap> dataset =
          conn.QueryOne("SELECT * FROM _meta_datasets WHERE id = ?", {options.append_to});
      if (!dataset)
        throw NotFound(absl::StrCat("dataset ", options.append_to, " no longer exists"));
      result.dataset_id = options.append_to;
      result.table_name = store::Str(*dataset, "table_name");
      // The table's own columns decide the layout; a file column is matched by name.
      for (const store::Column& column : store::TableColumns(conn, result.table_name)) {
        auto def = std::find_if(columns.begin(), columns.end(),
                                [&](const core::ColumnDef& d) { return d.name == column.name; });
        // A table column the file lacks gets an empty Plan and is filled with NULL; a file column
        // the table lacks is not loaded.
        Plan plan = def == columns.end() ? Plan{} : PlanFor(rows, *def);
        // Must follow PlanFor, whose kind comes from the file: if the file says BIGINT and the
        // table DOUBLE, the cells are read as doubles.
        plan.kind = KindOfType(column.type);
        plans.push_back(plan);
        types.push_back(column.type);
      }
      // Taken before the first row is written; RecordLoad stores its name with the load. For a new
      // dataset the name stays empty.
      snapshot = store::SnapshotForAppend(conn, result.dataset_id, result.table_name);
    } else {
      result.dataset_id = store::NextDatasetId(conn);
      result.table_name = store::SafeTableName(filename, result.dataset_id);
      std::vector<store::Column> table;
      for (const core::ColumnDef& def : columns) {
        table.push_back({def.name, store::SqlType(def.duck_db_type)});
        plans.push_back(PlanFor(rows, def));
        types.push_back(table.back().type);
      }
      store::CreateTable(conn, result.table_name, table);
    }

    std::vector<int64_t> excluded = options.excluded;
    std::sort(excluded.begin(), excluded.end());
    // One column type that SqlType would change is enough to send the whole load through the value
    // appender.
    if (PlainTypes(types)) {
      store::ChunkAppender sink(conn, result.table_name, types);
      WriteRows(ctx, sink, rows, plans, excluded, result);
    } else {
      store::Appender appender(conn, result.table_name);
      ValueSink sink{appender};
      WriteRows(ctx, sink, rows, plans, excluded, result);
    }
    // Thrown before the commit, so a table just created does not stay. A file with no rows, or
    // with all of them excluded, has 0 rejected and still loads as an empty dataset.
    if (result.rows_ingested == 0 && result.rows_rejected > 0) {
      throw IngestError(
          "no row could be loaded: every row has a value that does not fit its column's type");
    }
    if (options.append_to > 0) {
      store::AddRowCount(conn, result.dataset_id, result.rows_ingested);
    } else {
      store::DatasetRecord record;
      record.id = result.dataset_id;
      record.table_name = result.table_name;
      record.original_filename = filename;
      record.row_count = result.rows_ingested;
      record.columns_json = ColumnsJson(columns);
      record.description = std::string(absl::StripAsciiWhitespace(options.description));
      // Counts the rows the caller left out, not the rejected ones: of 10 rows with 2 excluded and
      // 1 rejected, row_count is 7 and this is 2.
      record.excluded_row_count = static_cast<int64_t>(excluded.size());
      store::RegisterDataset(conn, record);
    }
    store::RecordLoad(conn, result.dataset_id, filename, result.rows_ingested, snapshot,
                      options.actor);
    tx.Commit();
    return result;
  }
};

// Expects `out` to start as "{": a length of 1 means no member yet, so the comma is left out.
void AppendMember(std::string& out, std::string_view name, std::string_view value) {
  static const JsonStyle kFixed{.escape_html = true, .ascii = true};
  if (out.size() > 1) out += ", ";
  AppendJsonString(out, name, kFixed);
  out += ": ";
  AppendJsonString(out, value, kFixed);
}

}  // namespace

std::string ColumnsJson(const std::vector<core::ColumnDef>& columns) {
  std::string out = "[";
  for (size_t i = 0; i < columns.size(); i++) {
    const core::ColumnDef& def = columns[i];
    if (i > 0) out += ", ";
    std::string object = "{";
    AppendMember(object, "name", def.name);
    AppendMember(object, "type", store::SqlType(def.duck_db_type));
    AppendMember(object, "original_name", def.original_name);
    // "protected" is written only beside "pii"; is_protected on a column without pii is not
    // stored.
    if (!def.pii.empty()) {
      AppendMember(object, "pii", def.pii);
      object += def.is_protected ? ", \"protected\": true" : ", \"protected\": false";
    }
    std::string description(absl::StripAsciiWhitespace(def.description));
    if (!description.empty()) AppendMember(object, "description", description);
    out += object + "}";
  }
  return out + "]";
}

std::unique_ptr<TypedLoader> NewAppenderLoader() { return std::make_unique<AppenderLoader>(); }

}  // namespace ks::plugins::files
