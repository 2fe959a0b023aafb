#include "answer/engine/sampled_value_elsewhere.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "access/visibility.h"
#include "answer/column_pairs.h"
#include "answer/engine/result_count.h"
#include "answer/engine/unsampled_values.h"
#include "answer/quoted_titles.h"
#include "answer/sql_dialect.h"
#include "answer/words.h"
#include "base/errors.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// The lower-cased values of a condition that keeps rows by cells the column's samples hold, each
// as words are matched (NormalPhrase) and, where that differs, as the sample is written with its
// accents ("zoë" beside "zoe"), so that a cell written either way is found; empty for any other
// condition (a bound, a value found by a look-up, a value no sample is). The first is the first
// value said.
std::vector<std::string> SampledValuesKept(const VColumn& column, const Filter& filter) {
  std::vector<std::string> values;
  if ((filter.op != "=" && filter.op != "in") || column.kind != "text" || column.looked_up) {
    return values;
  }
  for (const nlohmann::json& value : filter.values) {
    if (!value.is_string()) return {};
    const std::string said = NormalPhrase(value.get<std::string>());
    const auto sample =
        std::find_if(column.samples.begin(), column.samples.end(),
                     [&](const std::string& sample) { return NormalPhrase(sample) == said; });
    if (sample == column.samples.end() || said.empty()) return {};
    values.push_back(said);
    std::string written = NormalPhraseKeepingAccents(*sample);
    if (written != said) values.push_back(std::move(written));
  }
  return values;
}

// True when the column's cells are not all known to the reader: never sampled, or sampled in
// part only.
bool Unsampled(const VColumn& column) {
  return column.samples.empty() || column.distinct > static_cast<int64_t>(column.samples.size());
}

// The condition that the trimmed, lower-cased cell of `column` is one of `values`, each written
// only as the dialect's string literal; where the dialect can say it, also the cell without the
// quotes around a title ("\"Belle\"" holds the value "belle" as well).
std::string CellIsOneOfSql(const SqlDialect& dialect, std::string_view column,
                           const std::vector<std::string>& values) {
  std::vector<std::string> literals;
  literals.reserve(values.size());
  for (const std::string& value : values) literals.push_back(dialect.Str(value));
  const std::string trimmed = TrimmedLowerSql(dialect, column);
  const std::string one_of = absl::StrCat(" IN (", absl::StrJoin(literals, ", "), ")");
  if (!dialect.FoldsAccents()) return trimmed + one_of;
  return absl::StrCat("(", trimmed, one_of, " OR regexp_replace(", trimmed, ", ",
                      dialect.Str(TitleQuotesPattern()), ", ", dialect.Str(TitleQuotesRewrite()),
                      ")", one_of, ")");
}

// The place, in `conditions`, of the first one a row meets: CASE WHEN c0 THEN 0 WHEN c1 THEN 1 ...
std::string FirstMetSql(const std::vector<std::string>& conditions) {
  std::string first = "CASE";
  for (size_t index = 0; index < conditions.size(); ++index) {
    absl::StrAppend(&first, " WHEN ", conditions[index], " THEN ", index);
  }
  return first + " END";
}

// The query that stops at the first row one of `conditions` holds on, and gives its FirstMetSql;
// no row when none does. One plain pass over the table at most.
std::string FirstRowMeetingSql(const SqlDialect& dialect, const VTable& table,
                               const std::vector<std::string>& conditions) {
  const bool top_first = dialect.engine() == SqlEngine::kMsSql;
  std::string sql = absl::StrCat("SELECT ", top_first ? "TOP 1 " : "", FirstMetSql(conditions),
                                 " AS k\nFROM ", dialect.TableName(table.schema, table.name),
                                 "\nWHERE ", absl::StrJoin(conditions, "\n  OR "));
  if (dialect.engine() == SqlEngine::kOracle) {
    absl::StrAppend(&sql, "\nFETCH FIRST 1 ROWS ONLY");
  } else if (!top_first) {
    absl::StrAppend(&sql, "\nLIMIT 1");
  }
  return sql;
}

// The query that gives the place of the first of `conditions` any row holds on, NULL when none
// does: the same whichever row the engine meets first.
std::string FirstConditionMetSql(const SqlDialect& dialect, const VTable& table,
                                 const std::vector<std::string>& conditions) {
  return absl::StrCat("SELECT MIN(", FirstMetSql(conditions), ") AS k\nFROM ",
                      dialect.TableName(table.schema, table.name), "\nWHERE ",
                      absl::StrJoin(conditions, "\n  OR "));
}

// The one figure of a one-row, one-column result: the place of a condition, or -1 when the
// result holds none or the source does not answer in time.
int64_t PlaceAsked(const Context& ctx, const plugin::Source& source, const std::string& sql) {
  plugin::Result result;
  try {
    result = source.Query(ctx.WithTimeout(kLookUpTimeout), sql, {.max_rows = 1});
  } catch (const Error&) {  // the source's coded refusal: the reading stays as it was
    ctx.Check();
    return -1;
  } catch (const KindError&) {  // the driver's failure: the reading stays as it was
    ctx.Check();
    return -1;
  }
  if (result.rows.size() != 1 || result.rows.front().size() != 1) return -1;
  return CountOf(result.rows.front().front());
}

// The first of `columns` that holds one of `values` as a whole cell, trimmed and lower-cased;
// nullptr when none does or the source does not answer in time. The table is passed over once
// up to its first such row; only where a later column's cell is met there is a second query
// asked which of the columns before it holds one on another row.
const VColumn* FirstHolding(const Context& ctx, const plugin::Source& source,
                            const SqlDialect& dialect, const VTable& table,
                            const std::vector<const VColumn*>& columns,
                            const std::vector<std::string>& values) {
  if (columns.empty()) return nullptr;
  std::vector<std::string> conditions;
  conditions.reserve(columns.size());
  for (const VColumn* column : columns) {
    conditions.push_back(CellIsOneOfSql(dialect, column->name, values));
  }
  const int64_t met = PlaceAsked(ctx, source, FirstRowMeetingSql(dialect, table, conditions));
  if (met < 0 || met >= static_cast<int64_t>(columns.size())) return nullptr;
  if (met == 0) return columns.front();
  conditions.resize(static_cast<size_t>(met));
  const int64_t before = PlaceAsked(ctx, source, FirstConditionMetSql(dialect, table, conditions));
  return columns[static_cast<size_t>(before >= 0 && before < met ? before : met)];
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
    std::vector<const VColumn*> asked;
    bool more = false;  // more columns could hold it than are asked
    for (const VColumn& column : table->Columns()) {
      if (&column == kept || column.kind != "text" || column.hidden || !Unsampled(column) ||
          (column.personal && !sees_personal) ||
          (pair && (pair->first == &column || pair->second == &column))) {
        continue;
      }
      if (asked.size() == kMaxLookUpColumns) {
        more = true;
        break;
      }
      asked.push_back(&column);
    }
    if (const VColumn* holding = FirstHolding(ctx, source, *dialect, *table, asked, values)) {
      return absl::StrCat("“", values.front(), "” is a cell of ", holding->name,
                          " too, not only of ", kept->name);
    }
    // A value a column not asked may hold is not known to be held once: no other condition is
    // asked about either.
    if (more) return "";
  }
  return "";
}

}  // namespace ks::answer
