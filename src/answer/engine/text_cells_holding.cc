#include "answer/engine/text_cells_holding.h"

#include <optional>

#include "access/visibility.h"
#include "answer/engine/result_count.h"
#include "answer/engine/unsampled_values.h"
#include "answer/sql_dialect.h"
#include "base/errors.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// The figures LookUpValuesSql gives for each phrase, and the place of the count of rows whose
// cell holds the phrase anywhere.
constexpr size_t kFiguresPerPhrase = 5;
constexpr size_t kHoldsAnywhere = 1;

// True when the column's cells hold one of `phrases` anywhere; nullopt when the source does not
// answer in time.
std::optional<bool> ColumnHolds(const Context& ctx, const plugin::Source& source,
                                const SqlDialect& dialect, const VTable& table,
                                const VColumn& column, const std::vector<std::string>& phrases) {
  plugin::Result result;
  try {
    result = source.Query(ctx.WithTimeout(kLookUpTimeout),
                          LookUpValuesSql(dialect, table, column.name, phrases), {.max_rows = 1});
  } catch (const Error&) {  // the source's coded refusal: the word stays unsure
    ctx.Check();
    return std::nullopt;
  } catch (const KindError&) {  // the driver's failure: the word stays unsure
    ctx.Check();
    return std::nullopt;
  }
  if (result.rows.size() != 1 || result.rows.front().size() != kFiguresPerPhrase * phrases.size()) {
    return std::nullopt;
  }
  for (size_t index = 0; index < phrases.size(); ++index) {
    if (CountOf(result.rows.front()[index * kFiguresPerPhrase + kHoldsAnywhere]) != 0) return true;
  }
  return false;
}

}  // namespace

TextCellsHolding FindTextCellsHolding(const Context& ctx, const plugin::Source& source,
                                      const Vocab& vocab, const store::User* user,
                                      const std::string& table_name,
                                      const std::vector<std::string>& phrases) {
  const TextCellsHolding unsure{.found = TextCellsHolding::Found::kUnsure};
  const VTable* table = vocab.Table(table_name);
  if (table == nullptr || !table->view_sql.empty() || table->kind == "saved_view") return unsure;
  std::optional<SqlDialect> dialect;
  try {
    dialect =
        SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right);
  } catch (const InvalidArgument&) {
    return unsure;  // an engine no SQL is written for is not asked
  }
  const bool sees_personal = access::SeesPersonal(user);
  std::vector<const VColumn*> asked;
  for (const VColumn& column : table->Columns()) {
    if (column.kind != "text" || column.hidden) continue;
    if (column.personal && !sees_personal) return unsure;
    asked.push_back(&column);
  }
  if (asked.empty()) return {};
  // Every text cell is read once a phrase: only within the budget of a look-up, and only where
  // the rows are known.
  if (table->rows <= 0 || table->rows > kMaxLookUpCells / static_cast<int64_t>(asked.size())) {
    return unsure;
  }
  for (const VColumn* column : asked) {
    const std::optional<bool> holds = ColumnHolds(ctx, source, *dialect, *table, *column, phrases);
    if (!holds) return unsure;
    if (*holds) return {.found = TextCellsHolding::Found::kInColumn, .column = column->name};
  }
  return {};
}

}  // namespace ks::answer
