// A figure a table repeats on each row of a name ("total" households of a state, on each of the
// state's ten income bands) is that name's own figure: adding it up over the name's rows
// multiplies it by their number. Such a sum asked of one name, or of each name, is its value,
// shown once.
#include <absl/strings/str_cat.h>

#include <algorithm>
#include <optional>
#include <string>

#include "answer/engine/result_count.h"
#include "answer/engine/road.h"
#include "answer/sql_dialect.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// The check reads the whole table; beyond this many rows it would cost more than the answer.
// Figures repeated on each row of a name are a shape of small summary tables.
constexpr int64_t kMostRowsChecked = 100'000;

// The one text column the choices keep to a single value of; null when there is not one.
const VColumn* OneNameKept(const Choices& choices, const VTable& table) {
  const VColumn* kept = nullptr;
  for (const Filter& filter : choices.filters) {
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || column->kind != "text" || filter.op != "=" ||
        filter.values.size() != 1) {
      continue;
    }
    if (kept != nullptr) return nullptr;
    kept = column;
  }
  return kept;
}

// The one text column the choices group by, without a grain; null when there is not one.
const VColumn* OneNameGrouped(const Choices& choices, const VTable& table) {
  if (choices.groupings.size() != 1 || !choices.groupings.front().grain.empty()) return nullptr;
  const VColumn* column = table.Column(choices.groupings.front().column);
  return column != nullptr && column->kind == "text" ? column : nullptr;
}

}  // namespace

void Engine::Road::KeepRepeatedFigureWhole(Choices& choices) {
  if (choices.measures.size() != 1) return;
  Measure& measure = choices.measures.front();
  const VTable* table = vocab->Table(choices.table);
  if (measure.agg != "sum" || measure.column == "*" || measure.measure_id != 0 ||
      !measure.per.empty() || !measure.over.empty() || table == nullptr ||
      !table->view_sql.empty() || table->rows <= 0 || table->rows > kMostRowsChecked) {
    return;
  }
  // A name asked for, or each name ranked: "the total for Texas", "which state has the
  // largest total".
  const VColumn* name =
      choices.groupings.empty() ? OneNameKept(choices, *table) : OneNameGrouped(choices, *table);
  if (name == nullptr) return;
  std::optional<SqlDialect> dialect;
  try {
    dialect = SqlDialect::For(vocab->dialect.engine, vocab->dialect.quote_left,
                              vocab->dialect.quote_right);
  } catch (const InvalidArgument&) {
    return;  // an engine no SQL is written for: the sum stays as read
  }
  // In one pass over the table: the names whose rows hold two values of the figure, those with
  // more than one row, and the figure's values. A figure with one value throughout tells no name
  // from another: it is no name's own. The values are counted over each name's one value, which
  // is all of them whenever no name holds two, the only case that is read.
  const std::string figure = dialect->Ident(measure.column);
  const std::string sql = absl::StrCat(
      "SELECT COUNT(CASE WHEN d > 1 THEN 1 END) AS varied, COUNT(CASE WHEN n > 1 THEN 1 END) AS "
      "repeated, COUNT(DISTINCT v) AS figures\nFROM (SELECT COUNT(*) AS n, COUNT(DISTINCT ",
      figure, ") AS d, MIN(", figure, ") AS v FROM ",
      dialect->TableName(table->schema, table->name), " GROUP BY ", dialect->Ident(name->name),
      ") names");
  const EngineServices& services = engine.services();
  // A failure here ends the road like the answer's own run: Run records it as the card's.
  const Ran ran = services.sources->RunQuery(ctx, user, request.session_key, opened, sql, 1);
  DropKept(services, request.session_key, ran);
  if (ran.rows.empty() || ran.rows[0].size() != 3) return;
  const plugin::Row& found = ran.rows[0];
  if (CountOf(found[0]) != 0 || CountOf(found[1]) == 0 || CountOf(found[2]) < 2) return;
  measure.agg = "max";
  choices.notes.push_back(absl::StrCat(measure.column, " is the same on every row of each ",
                                       name->name, ", so it is shown once, not added up."));
}

}  // namespace ks::answer
