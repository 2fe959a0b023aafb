#include "answer/engine/counted_noun_held.h"

#include <absl/strings/str_cat.h>

#include <optional>
#include <vector>

#include "access/visibility.h"
#include "answer/ascii.h"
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

// True when the column's cells hold `phrase` anywhere; nullopt when the source does not answer
// in time.
std::optional<bool> ColumnHolds(const Context& ctx, const plugin::Source& source,
                                const SqlDialect& dialect, const VTable& table,
                                const VColumn& column, const std::string& phrase) {
  plugin::Result result;
  try {
    result = source.Query(ctx.WithTimeout(kLookUpTimeout),
                          LookUpValuesSql(dialect, table, column.name, {phrase}), {.max_rows = 1});
  } catch (const Error&) {  // the source's coded refusal: the word stays unsure
    ctx.Check();
    return std::nullopt;
  } catch (const KindError&) {  // the driver's failure: the word stays unsure
    ctx.Check();
    return std::nullopt;
  }
  if (result.rows.size() != 1 || result.rows.front().size() != kFiguresPerPhrase) {
    return std::nullopt;
  }
  return CountOf(result.rows.front()[kHoldsAnywhere]) != 0;
}

}  // namespace

std::string CountedNounHeld(const Context& ctx, const plugin::Source& source, const Vocab& vocab,
                            const store::User* user, const Parsed& parsed) {
  if (!parsed.complete || parsed.rows_counted_as.empty()) return "";
  const std::string unsure =
      absl::StrCat("“", parsed.rows_counted_as, "” could not be made sure of as the rows counted");
  const VTable* table = vocab.Table(parsed.choices.table);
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
  if (table->rows <= 0 || asked.empty() ||
      table->rows > kMaxLookUpCells / static_cast<int64_t>(asked.size())) {
    return asked.empty() ? "" : unsure;
  }
  for (const VColumn* column : asked) {
    const std::optional<bool> holds =
        ColumnHolds(ctx, source, *dialect, *table, *column, parsed.rows_counted_as);
    if (!holds) return unsure;
    if (*holds) {
      return absl::StrCat("“", parsed.rows_counted_as, "” is in cells of ", column->name,
                          ", so it may name some of the rows rather than all of them");
    }
  }
  return "";
}

}  // namespace ks::answer
