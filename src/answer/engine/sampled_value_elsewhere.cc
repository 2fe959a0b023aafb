#include "answer/engine/sampled_value_elsewhere.h"

#include <absl/strings/str_cat.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "access/visibility.h"
#include "answer/column_pairs.h"
#include "answer/engine/result_count.h"
#include "answer/engine/unsampled_values.h"
#include "answer/sql_dialect.h"
#include "answer/words.h"
#include "base/errors.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// The figures the look-up query gives per phrase; the first is the rows whose cell is it.
constexpr size_t kFiguresPerPhrase = 5;

// The lower-cased values of a condition that keeps rows by cells the column's samples hold;
// empty for any other condition (a bound, a value found by a look-up, a value no sample is).
std::vector<std::string> SampledValuesKept(const VColumn& column, const Filter& filter) {
  std::vector<std::string> values;
  if ((filter.op != "=" && filter.op != "in") || column.kind != "text" || column.looked_up) {
    return values;
  }
  for (const nlohmann::json& value : filter.values) {
    if (!value.is_string()) return {};
    const std::string said = NormalPhrase(value.get<std::string>());
    const bool sampled =
        std::any_of(column.samples.begin(), column.samples.end(),
                    [&](const std::string& sample) { return NormalPhrase(sample) == said; });
    if (!sampled || said.empty()) return {};
    values.push_back(said);
  }
  return values;
}

// True when the column's cells are not all known to the reader: never sampled, or sampled in
// part only.
bool Unsampled(const VColumn& column) {
  return column.samples.empty() || column.distinct > static_cast<int64_t>(column.samples.size());
}

// True when `column` holds one of `phrases` as a whole cell; false when it holds none or the
// source does not answer in time.
bool HoldsAsCell(const Context& ctx, const plugin::Source& source, const SqlDialect& dialect,
                 const VTable& table, const VColumn& column,
                 const std::vector<std::string>& phrases) {
  plugin::Result result;
  try {
    result = source.Query(ctx.WithTimeout(kLookUpTimeout),
                          LookUpValuesSql(dialect, table, column.name, phrases), {.max_rows = 1});
  } catch (const Error&) {  // the source's coded refusal: the reading stays as it was
    ctx.Check();
    return false;
  } catch (const KindError&) {  // the driver's failure: the reading stays as it was
    ctx.Check();
    return false;
  }
  if (result.rows.size() != 1 || result.rows.front().size() != kFiguresPerPhrase * phrases.size()) {
    return false;
  }
  for (size_t index = 0; index < phrases.size(); ++index) {
    if (CountOf(result.rows.front()[index * kFiguresPerPhrase]) > 0) return true;
  }
  return false;
}

}  // namespace

std::string SampledValueHeldElsewhere(const Context& ctx, const plugin::Source& source,
                                      const Vocab& vocab, const store::User* user,
                                      const Parsed& parsed) {
  if (!parsed.complete || parsed.choices.table.empty()) return "";
  const VTable* table = vocab.Table(parsed.choices.table);
  if (table == nullptr || !table->view_sql.empty() || table->kind == "saved_view") return "";
  std::optional<SqlDialect> dialect;
  try {
    dialect =
        SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right);
  } catch (const InvalidArgument&) {
    return "";  // an engine no SQL is written for is not asked
  }
  const bool sees_personal = access::SeesPersonal(user);
  for (const Filter& filter : parsed.choices.filters) {
    const VColumn* kept = table->Column(filter.column);
    if (kept == nullptr) continue;
    const std::vector<std::string> values = SampledValuesKept(*kept, filter);
    if (values.empty()) continue;
    // The other side of a pair ("from ABE" of origin beside destination) holds the same
    // things by design; the words said which side is meant.
    const std::optional<ColumnPair> pair = PairOf(*table, *kept);
    size_t asked = 0;
    for (const VColumn& column : table->Columns()) {
      if (&column == kept || column.kind != "text" || column.hidden || !Unsampled(column) ||
          (column.personal && !sees_personal) ||
          (pair && (pair->first == &column || pair->second == &column))) {
        continue;
      }
      if (++asked > kMaxLookUpColumns) return "";
      if (HoldsAsCell(ctx, source, *dialect, *table, column, values)) {
        return absl::StrCat("“", values.front(), "” is a cell of ", column.name,
                            " too, not only of ", kept->name);
      }
    }
  }
  return "";
}

}  // namespace ks::answer
