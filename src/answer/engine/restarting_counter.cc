// "How many sensor readings are there": the column named "reading" numbers each sensor's rows
// afresh (1 to 5041 for each of four sensors), so its different values count the longest run,
// not the readings. Each row is one reading: the rows are counted.
#include <absl/strings/str_cat.h>

#include <optional>
#include <string>

#include "answer/assembly/roles.h"
#include "answer/engine/result_count.h"
#include "answer/engine/road.h"
#include "answer/sql_dialect.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// The check reads the whole column; beyond this many rows it would cost more than the answer.
constexpr int64_t kMostRowsChecked = 1'000'000;

double NumberOf(const nlohmann::json& cell) {
  if (cell.is_number()) return cell.get<double>();
  if (cell.is_string()) {
    try {
      return std::stod(cell.get<std::string>());
    } catch (const std::logic_error&) {
      return -1;
    }
  }
  return -1;
}

}  // namespace

void Engine::Road::CountRowsOfRestartingCounter(Choices& choices) {
  if (choices.measures.size() != 1) return;
  Measure& measure = choices.measures.front();
  const VTable* table = vocab->Table(choices.table);
  if (measure.agg != "count_distinct" || measure.column == "*" || measure.measure_id != 0 ||
      table == nullptr || !table->view_sql.empty() || table->rows <= 0 ||
      table->rows > kMostRowsChecked) {
    return;
  }
  const VColumn* column = table->Column(measure.column);
  if (column == nullptr || column->kind != "number") return;
  std::optional<SqlDialect> dialect;
  try {
    dialect = SqlDialect::For(vocab->dialect.engine, vocab->dialect.quote_left,
                              vocab->dialect.quote_right);
  } catch (const InvalidArgument&) {
    return;  // an engine no SQL is written for: the count stays as read
  }
  const std::string counted = dialect->Ident(column->name);
  const std::string sql = absl::StrCat("SELECT COUNT(*), COUNT(", counted, "), COUNT(DISTINCT ",
                                       counted, "), MIN(", counted, "), MAX(", counted, ") FROM ",
                                       dialect->TableName(table->schema, table->name));
  const EngineServices& services = engine.services();
  // A failure here ends the road like the answer's own run: Run records it as the card's.
  const Ran ran = services.sources->RunQuery(ctx, user, request.session_key, opened, sql, 1);
  DropKept(services, request.session_key, ran);
  if (ran.rows.empty() || ran.rows[0].size() != 5) return;
  const plugin::Row& found = ran.rows[0];
  const ColumnStats stats{.name = column->name,
                          .kind = column->kind,
                          .db_type = column->db_type,
                          .rows = CountOf(found[0]),
                          .filled = CountOf(found[1]),
                          .distinct = CountOf(found[2]),
                          .min = NumberOf(found[3]),
                          .max = NumberOf(found[4])};
  if (!IsRestartingCounter(stats)) return;
  measure.column = "*";
  measure.agg = "count";
  choices.notes.push_back(absl::StrCat(column->name,
                                       " numbers the rows afresh for each thing, so each row is "
                                       "counted as one, not its different numbers."));
}

}  // namespace ks::answer
