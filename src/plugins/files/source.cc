/*
 * Serves loaded files as a queryable data source backed by DuckDB. FilesPlugin describes the kind,
 * validates its settings and opens a FilesSource, which holds only settings, dataset ids and
 * limits. Operations that need the data look up the engine and the dataset records again, so a
 * replaced or removed file shows at the next call. Test builds the snapshot that Query requires; a
 * query then passes a check of its text, a check of its bound plan and a read-only transaction
 * with limits on time, rows and bytes.
 */
#include "plugins/files/source.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <absl/time/clock.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "base/number_text.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "files/ask/gate.h"
#include "files/ask/plan_check.h"
#include "files/ask/slots.h"
#include "files/engine/engine.h"
#include "files/readers/parse.h"
#include "files/store/datasets.h"
#include "live/answerkit/masking.h"
#include "plugin/registry.h"
#include "resultarea/budget.h"

namespace ks::plugins::files {
namespace {

namespace ask = ks::files::ask;
namespace store = ks::files::store;
namespace fengine = ks::files::engine;
using nlohmann::json;

constexpr int kDefaultSample = 25;
constexpr int kMaxSample = 100;
constexpr absl::Duration kSampleTimeout = absl::Seconds(5);
constexpr char kReplaceAdvice[] = "Replace the file to load it again.";
// Tables up to this many rows get exact counts of different values; larger ones an estimate,
// which costs one pass of little memory whatever the table's size.
constexpr int64_t kExactDistinctRows = 1'000'000;

const std::string& Product() { return brand::Current().product; }

// One dataset as the source sees it, read afresh for each operation.
struct Dataset {
  int64_t id = 0;
  std::string table;
  std::string filename;
  int64_t rows = 0;
  std::vector<json> cols;
};

// Blank text, text that is not a whole number, a number too large for 64 bits, zero and negatives
// all give nullopt, which lets Open keep the limit it already has. " 30 " gives 30.
std::optional<int64_t> PositiveSetting(const plugin::Config& config, std::string_view key) {
  int64_t value = 0;
  std::string text = config.Setting(key);
  if (!absl::SimpleAtoi(absl::StripAsciiWhitespace(text), &value) || value <= 0)
    return std::nullopt;
  return value;
}

// The second wall behind the gate: the query as DuckDB binds it on the
// connection that will run it may read only the source's tables.
void CheckPlan(store::Conn& conn, const std::string& sql, const std::vector<std::string>& tables) {
  if (std::optional<ask::UnsafeQueryError> refusal = ask::CheckPlanReads(conn.get(), sql, tables)) {
    // The refusal takes the same form as the one Query throws for the text check, so callers
    // handle both alike.
    throw plugin::Refused("gate", "gate", refusal->Msg());
  }
}

plugin::Result ReadOnlyQuery(const Context& ctx, store::Store& st, const std::string& sql,
                             int64_t limit, const std::vector<std::string>& tables) {
  // One connection serves the plan check, the transaction and the read, so the plan that was
  // checked is bound where the query will run.
  store::Conn conn = st.Connect();
  CheckPlan(conn, sql, tables);
  store::Transaction tx(conn, "BEGIN TRANSACTION READ ONLY");  // rolled back on every way out
  bool truncated = false;
  store::Result rows;
  {
    // The inner scope ends the interrupt watch as soon as the rows are read; it does not extend
    // over building the result below.
    store::InterruptOnDone interrupt(conn, ctx);
    // The byte cap is counted while the rows are read, so that a few huge values stop the
    // read before they are all held.
    resultarea::RowBudget budget;
    rows = conn.QueryExpanded(sql, limit, &truncated,
                              [&budget](const nlohmann::json& value) { budget.Count(value); });
  }
  plugin::Result result;
  // Names and types are parallel lists, one entry per result column, and the kind is worked out
  // from the DuckDB type.
  for (size_t c = 0; c < rows.columns.size(); c++) {
    result.columns.push_back({rows.columns[c], rows.types[c], fengine::KindOf(rows.types[c])});
  }
  result.rows = std::move(rows.rows);
  result.truncated = truncated;
  return result;
}

// An opened source over a fixed list of datasets. Its members are const and its operations keep no
// state between calls; what they need from the store is fetched through Datasets each time.
class FilesSource : public plugin::Source {
 public:
  FilesSource(plugin::Config config, std::vector<int64_t> ids, plugin::Limits limits)
      : config_(std::move(config)), ids_(std::move(ids)), limits_(limits) {}

  // There is nothing to release: the engine is borrowed per operation, and a query's connection
  // ends with ReadOnlyQuery.
  void Close() override {}

  plugin::Dialect GetDialect() const override {
    plugin::Dialect d;
    d.engine = "duckdb";
    d.product = "DuckDB";
    d.limit = "LIMIT";
    d.quote_left = "\"";
    d.quote_right = "\"";
    d.rules =
        "Write one DuckDB SELECT statement (WITH … SELECT is fine). Only the tables listed may be "
        "read.\n"
        "Quote identifiers with double quotes when they are not plain lower-case words.\n"
        "Dates: use date_trunc('month', col), strftime(col, '%Y-%m'), col >= DATE '2026-04-01'. "
        "The financial "
        "year runs April to March.\n"
        "Never write INSERT, UPDATE, DELETE, CREATE, COPY, ATTACH, PRAGMA or SET; never read files "
        "(read_csv, "
        "read_parquet).";
    return d;
  }

  plugin::Health GetHealth(const Context& ctx) const override {
    plugin::Health health;
    health.checked_at = absl::Now();
    try {
      // Datasets throws when a dataset's record is gone, so that case reaches the handler below;
      // the loop covers a record whose table is missing and stops at the first one. The engine
      // pointer in the pair keeps the engine alive during the loop.
      auto [engine, datasets] = Datasets(ctx);
      for (const Dataset& d : datasets) {
        if (!engine->St().TableExists(ctx, d.table)) {
          health.status = "failing";
          health.detail = "the loaded data is missing; replace the file";
          return health;
        }
      }
      health.status = "healthy";
      health.detail = absl::StrFormat("%d dataset(s)", datasets.size());
    } catch (const std::exception& e) {
      // A health check reports every failure as the source's state rather than throwing.
      health.status = "failing";
      health.detail = e.what();
    }
    return health;
  }

  plugin::Catalog Introspect(const Context& ctx) const override {
    // Built from the stored records alone, without reading the tables, so the distinct counts stay
    // at -1 here. Only Test fills them in.
    return CatalogOf(Datasets(ctx).second);
  }

  plugin::Result Query(const Context& ctx, const std::string& sql,
                       const plugin::QueryOptions& options) const override {
    // The snapshot comes from a Test whose checks all passed, so a source that has not been
    // through one is turned away before any SQL is looked at.
    if (!config_.snapshot) throw plugin::NotTestedError();
    auto [engine, datasets] = Datasets(ctx);
    std::vector<std::string> tables;
    for (const Dataset& d : datasets) tables.push_back(d.table);
    // The text check comes first and needs no connection. From here on the cleaned text is used in
    // place of the caller's: it is what runs and what the result reports as its SQL.
    ask::Verdict verdict = ask::ValidateSelectOnlyTables(sql, tables);
    if (!verdict.ok()) throw plugin::Refused("gate", "gate", verdict.refusal->Msg());
    // The option can lower the source's limit but not raise it. With a limit of 5000, an option of
    // 100 gives 100, while 9000, 0 or a negative number leaves 5000.
    int64_t limit = limits_.max_rows;
    if (options.max_rows > 0 && options.max_rows < limit) limit = options.max_rows;

    // Kept apart from ctx so that the handler below can tell this query's own time limit from a
    // cancelled caller. The clock starts before the task does, so the duration includes connecting
    // and the plan check as well as the read.
    Context limited = ctx.WithTimeout(limits_.query_timeout);
    absl::Time start = absl::Now();
    plugin::Result result;
    try {
      // The task may outlive this call (a late query): it holds its own
      // reference to the engine and copies of what it reads.
      result = ask::Bounded<plugin::Result>(
          limited, [engine = engine, cleaned = verdict.cleaned, limit, tables](const Context& c) {
            return ReadOnlyQuery(c, engine->St(), cleaned, limit, tables);
          });
    } catch (const ask::StillFinishingError& e) {
      throw plugin::SourceBusyError(e.what());
    } catch (const std::exception&) {
      // Whatever a query ends with past its own time limit is that limit's doing.
      if (limited.Expired() && !ctx.Canceled()) throw plugin::QueryTimeoutError();
      throw;
    }
    result.duration = absl::Now() - start;
    result.sql = verdict.cleaned;
    result.estimated_rows = -1;
    // The note gives the number of rows actually returned, not the limit, since the two need not
    // be equal.
    if (result.truncated) {
      result.notes.push_back(
          absl::StrFormat("Only the first %d rows are shown.", result.rows.size()));
    }
    return result;
  }

  std::vector<std::string> Sample(const Context& ctx, const std::string& table,
                                  const std::string& column, int n) const override {
    // The table and column are looked up in the catalog first, and the catalog's spelling, not the
    // caller's, goes into the SQL. A table name matches in either case; a column name must match
    // exactly.
    auto [engine, datasets] = Datasets(ctx);
    plugin::Catalog catalog = CatalogOf(datasets);
    auto t = std::find_if(catalog.tables.begin(), catalog.tables.end(),
                          [&](const plugin::Table& candidate) {
                            return absl::EqualsIgnoreCase(candidate.name, table);
                          });
    if (t == catalog.tables.end())
      throw NotFound(absl::StrCat(table, " is not part of this source"));
    auto c =
        std::find_if(t->columns.begin(), t->columns.end(),
                     [&](const plugin::Column& candidate) { return candidate.name == column; });
    if (c == t->columns.end())
      throw NotFound(absl::StrCat("no column ", Quote(column), " in ", table));
    // This must stay ahead of the query: a personal column's values are then never read for a
    // sample.
    if (c->personal) throw plugin::PersonalColumnError();
    // A count out of range falls back to the default and is not clamped: 100 gives 100, but 0 and
    // 101 both give 25.
    int count = n >= 1 && n <= kMaxSample ? n : kDefaultSample;
    std::string col = store::Q(c->name);
    // Grouping is by the value's text, so values that print alike count as one. The most frequent
    // come first, with ties in text order: x three times, b twice and a twice come out as x, a, b.
    // The limit on time is separate from the one for queries.
    store::Result result =
        engine->St().Query(ctx.WithTimeout(kSampleTimeout),
                           absl::StrFormat("SELECT CAST(%s AS VARCHAR) AS v FROM %s WHERE %s IS "
                                           "NOT NULL GROUP BY 1 ORDER BY COUNT(*) "
                                           "DESC, 1 LIMIT %d",
                                           col, store::Q(t->name), col, count));
    std::vector<std::string> values;
    for (const auto& row : result.rows) {
      if (row.empty() || row[0].is_null()) continue;
      values.push_back(row[0].is_string() ? row[0].get<std::string>() : row[0].dump());
    }
    return values;
  }

  plugin::TestReport Test(const Context& ctx) const override {
    absl::Time start = absl::Now();
    plugin::TestReport report;
    report.server = absl::StrCat("DuckDB (inside ", Product(), ")");
    plugin::Check reached{"reached", absl::StrCat("File loaded into ", Product()), "", "", "", 0};
    plugin::Check found{"found_data", "Found your data", "", "", "", 0};
    // Sets both checks at once: the first fails with the advice, and the second is marked skipped
    // because it has nothing to look at. It overwrites whatever was set before, so an error thrown
    // after the first check had passed still ends as a failure.
    auto fail = [&](std::string detail) {
      reached.status = std::string(plugin::kCheckFail);
      reached.detail = std::move(detail);
      reached.advice = kReplaceAdvice;
      found.status = std::string(plugin::kCheckSkip);
      found.detail = std::string(plugin::kSkipDetail);
    };
    try {
      auto [engine, datasets] = Datasets(ctx);
      std::vector<std::string> missing;
      // Unlike GetHealth, this goes through all the datasets so that the message can name every
      // missing table.
      for (const Dataset& d : datasets) {
        if (!engine->St().TableExists(ctx, d.table)) missing.push_back(d.table);
      }
      if (!missing.empty()) {
        fail(absl::StrCat("The loaded data is missing: ", absl::StrJoin(missing, ", ")));
      } else {
        reached.status = std::string(plugin::kCheckPass);
        // Taking the front is valid because DatasetIds refuses an empty list and Datasets returns
        // one entry per id or throws. With several datasets, only the first one's file name is
        // shown.
        reached.detail = datasets.front().filename;
        plugin::Catalog catalog = CatalogOf(datasets);
        // Runs before the catalog is moved into the snapshot, so that the snapshot carries the
        // counts. A failed count leaves them unknown and does not fail the test.
        CountValues(ctx, *engine, catalog);
        plugin::CatalogSummary summary = plugin::Summarise(catalog);
        report.tables = summary.tables;
        report.columns = summary.columns;
        report.rows = summary.rows;
        found.status = std::string(plugin::kCheckPass);
        found.detail =
            absl::StrFormat("%s rows · %d columns", Thousands(summary.rows), summary.columns);
        plugin::Snapshot snapshot;
        snapshot.catalog = std::move(catalog);
        snapshot.read_only = true;
        snapshot.server = report.server;
        snapshot.tested_at = absl::Now();
        report.snapshot = std::move(snapshot);
      }
    } catch (const std::exception& e) {
      // A test reports every failure as its failed check rather than throwing.
      fail(e.what());
    }
    // The checks are copied into the report here, so any change to them, including one through
    // fail, has to happen before this line.
    report.checks = {reached, found};
    report.ok = reached.status == plugin::kCheckPass && found.status == plugin::kCheckPass;
    // A report that is not ok never carries a snapshot, and without one Query refuses to run.
    if (!report.ok) report.snapshot.reset();
    report.duration_ms = absl::ToInt64Milliseconds(absl::Now() - start);
    return report;
  }

 private:
  // Returns the engine together with the records read through it; the shared pointer keeps that
  // engine alive for as long as the caller holds the pair. It is all or nothing: one missing
  // record throws, even when the others are present.
  std::pair<std::shared_ptr<fengine::Engine>, std::vector<Dataset>> Datasets(
      const Context& ctx) const {
    std::shared_ptr<fengine::Engine> engine = fengine::Current();
    std::vector<Dataset> datasets;
    for (int64_t id : ids_) {
      std::optional<store::RowMap> row = store::GetDataset(engine->St(), ctx, id);
      if (!row) Errorf<NotFound>("dataset %d is no longer loaded; replace the file", id);
      // The values fill Dataset by position, so they must stay in the order of its fields: id,
      // table, filename, rows, cols.
      datasets.push_back({id, store::Str(*row, "table_name"), store::Str(*row, "original_filename"),
                          store::Int64(*row, "row_count"), store::DatasetColumns(*row)});
    }
    return {engine, datasets};
  }

  plugin::Catalog CatalogOf(const std::vector<Dataset>& datasets) const {
    plugin::Catalog catalog;
    for (const Dataset& d : datasets) {
      plugin::Table table;
      table.name = d.table;
      table.label = d.filename;
      table.kind = "dataset";
      table.row_estimate = d.rows;
      for (const json& entry : d.cols) {
        plugin::Column column;
        column.name = store::Str(entry, "name");
        column.db_type = store::Str(entry, "type");
        column.kind = fengine::KindOf(column.db_type);
        column.nullable = true;
        column.comment = store::Str(entry, "description");
        // The heading is set only when the file's own name for the column differs from the stored
        // one.
        if (std::string heading = store::Str(entry, "original_name"); heading != column.name) {
          column.heading = std::move(heading);
        }
        column.distinct_estimate = -1;
        // The labels are optional. A missing or non-array entry leaves the list empty, and items
        // that are not strings are passed over.
        if (auto labels = entry.find("total_row_labels");
            labels != entry.end() && labels->is_array()) {
          for (const json& label : *labels) {
            if (label.is_string()) column.total_row_labels.push_back(label.get<std::string>());
          }
        }
        column.date_order = store::Str(entry, "date_order");
        column.currency = store::Str(entry, "currency");
        // Settings are keyed by table and column joined with a dot. The three signals are joined
        // by "or", so a setting of false does not clear a column that its record or its name marks
        // as personal.
        auto marked = config_.personal.find(absl::StrCat(d.table, ".", column.name));
        column.personal = !store::Str(entry, "pii").empty() ||
                          (marked != config_.personal.end() && marked->second) ||
                          live::answerkit::LooksPersonal(column.name);
        table.columns.push_back(std::move(column));
      }
      catalog.tables.push_back(std::move(table));
    }
    return catalog;
  }

  // The numbers of different values and of filled cells of each column, for the snapshot: how
  // many rows a value covers tells a name from a kind, and a code from a counter. A number
  // column's smallest and largest value come with them: they tell a percent held as 0..100 from
  // a fraction. A date column's first and last year come too: they tell whether a day said
  // without its year can be of one year only. One query a table; a table DuckDB fails to count
  // keeps its columns' counts unknown.
  static void CountValues(const Context& ctx, fengine::Engine& engine, plugin::Catalog& catalog) {
    for (plugin::Table& table : catalog.tables) {
      // Without columns the select list would be empty and the statement would not parse.
      if (table.columns.empty()) continue;
      std::vector<std::string> counts;
      for (const plugin::Column& column : table.columns) {
        const std::string quoted = store::Q(column.name);
        // The choice rests on the stored row count: 1,000,000 rows are still counted exactly,
        // 1,000,001 are estimated. The count of filled cells is exact either way.
        counts.push_back(absl::StrFormat(table.row_estimate <= kExactDistinctRows
                                             ? "COUNT(DISTINCT %s), COUNT(%s)"
                                             : "approx_count_distinct(%s), COUNT(%s)",
                                         quoted, quoted));
        // These branches decide how many cells a column adds to the result row, and the width
        // computed further down must agree with them.
        if (column.kind == plugin::kColumnNumber) {
          counts.push_back(
              absl::StrFormat("CAST(MIN(%s) AS DOUBLE), CAST(MAX(%s) AS DOUBLE)", quoted, quoted));
        } else if (HoldsYears(column)) {
          counts.push_back(
              absl::StrFormat("CAST(EXTRACT(YEAR FROM MIN(%s)) AS DOUBLE), CAST(EXTRACT(YEAR FROM "
                              "MAX(%s)) AS DOUBLE)",
                              quoted, quoted));
        }
      }
      // Only database errors are absorbed for each table, and the loop goes on to the next one.
      // Any other exception reaches Test, which reports it as a failed check.
      try {
        store::Result result = engine.St().Query(
            ctx,
            absl::StrCat("SELECT ", absl::StrJoin(counts, ", "), " FROM ", store::Q(table.name)));
        if (result.rows.empty()) continue;
        const auto& cells = result.rows.front();
        size_t cell = 0;
        for (plugin::Column& column : table.columns) {
          // The result is one flat row, read back by position. A text, a number and a text column
          // take 2, 4 and 2 cells and so start at 0, 2 and 6. Adding a statistic above without
          // changing this width would shift every later column onto its neighbour's numbers.
          const size_t width = column.kind == plugin::kColumnNumber || HoldsYears(column) ? 4 : 2;
          if (cell + width > cells.size()) break;
          const json& distinct = cells[cell];
          const json& filled = cells[cell + 1];
          if (distinct.is_number() && filled.is_number()) {
            // Set first because the next statement reads it as the cap: an estimate of 1,020
            // different values among 1,000 filled cells is stored as 1,000.
            column.filled_estimate = filled.get<int64_t>();
            // An estimate may pass the count of values; no column has more different ones.
            column.distinct_estimate = std::min(distinct.get<int64_t>(), column.filled_estimate);
          }
          if (width == 4) {
            std::optional<double> least = FiniteNumber(cells[cell + 2]);
            std::optional<double> most = FiniteNumber(cells[cell + 3]);
            // Both ends are needed, so a column with only nulls gets neither. A number column
            // keeps them as its range; a date column, the only other kind with four cells, keeps
            // them as whole years.
            if (least && most && column.kind == plugin::kColumnNumber) {
              column.least = least;
              column.most = most;
            } else if (least && most) {
              column.first_year = static_cast<int>(*least);
              column.last_year = static_cast<int>(*most);
            }
          }
          cell += width;
        }
      } catch (const store::DatabaseError&) {
        // The counts are a hint for reading questions: the test stands without them.
      }
    }
  }

  // True for a date column whose values hold a year: a date or a timestamp, not a time of day.
  static bool HoldsYears(const plugin::Column& column) {
    // Matching by prefix takes in longer type names such as TIMESTAMP WITH TIME ZONE, while a
    // plain TIME matches neither prefix.
    const std::string type = absl::AsciiStrToUpper(column.db_type);
    return column.kind == plugin::kColumnDate &&
           (absl::StartsWith(type, "DATE") || absl::StartsWith(type, "TIMESTAMP"));
  }

  // A statistics cell as a finite number; nullopt for NULL (no values) or anything else.
  static std::optional<double> FiniteNumber(const json& cell) {
    if (!cell.is_number()) return std::nullopt;
    const double value = cell.get<double>();
    // A DuckDB floating-point column can hold NaN and infinity, which would be meaningless as the
    // end of a range.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
  }

  const plugin::Config config_;
  const std::vector<int64_t> ids_;
  const plugin::Limits limits_;
};

}  // namespace

// Reads the comma-separated ids and keeps their order. "3, 7," gives 3 and 7, as blank pieces are
// skipped; "0", "-2" or "x" throws and names the piece. The result is never empty, which Test
// relies on.
std::vector<int64_t> DatasetIds(const plugin::Config& config) {
  std::vector<int64_t> ids;
  for (absl::string_view piece : absl::StrSplit(config.Setting("datasets"), ',')) {
    std::string trimmed(absl::StripAsciiWhitespace(piece));
    if (trimmed.empty()) continue;
    int64_t id = 0;
    if (!absl::SimpleAtoi(trimmed, &id) || id < 1) {
      throw plugin::Invalid("datasets", absl::StrCat(Quote(trimmed), " is not a dataset id"));
    }
    ids.push_back(id);
  }
  if (ids.empty()) throw plugin::Invalid("datasets", "no file has been loaded for this source");
  return ids;
}

plugin::Description FilesPlugin::Describe() const {
  plugin::Description d;
  // This id is the key the registry stores the plugin under.
  d.id = kFilesKind;
  d.name = "Files";
  d.kind = std::string(plugin::kKindFile);
  d.badge = "Upload";
  d.summary = "Excel, CSV, TSV, Parquet, text";
  d.formats = ks::files::readers::AcceptedExtensions();
  // Sorted so that the list reads the same whatever order the readers give their extensions in.
  std::sort(d.formats.begin(), d.formats.end());
  plugin::Field datasets;
  datasets.name = "datasets";
  datasets.label = "Datasets";
  datasets.type = "text";
  datasets.help = absl::StrCat("Set by ", Product(), " when the file is loaded.");
  plugin::Field file;
  file.name = "filename";
  file.label = "File";
  file.type = "text";
  plugin::Field timeout;
  timeout.name = "query_timeout_seconds";
  timeout.label = "Time limit per query (seconds)";
  timeout.type = "number";
  timeout.default_value = "30";
  timeout.advanced = true;
  plugin::Field rows;
  rows.name = "max_rows";
  rows.label = "Most rows read per query";
  rows.type = "number";
  rows.default_value = "5000";
  rows.advanced = true;
  d.fields = {datasets, file, timeout, rows};
  // The registry lists kinds by ascending order, so 0 goes ahead of any kind with a higher number.
  d.order = 0;
  return d;
}

// Called for its exceptions alone; the ids are discarded. The two limits are not checked here,
// because Open ignores values it cannot use.
void FilesPlugin::Validate(const plugin::Config& config) const { DatasetIds(config); }

std::unique_ptr<plugin::Source> FilesPlugin::Open(const plugin::Config& config) const {
  std::vector<int64_t> ids = DatasetIds(config);
  // Starts from the limits in the config; a usable setting then replaces its own limit.
  // WithDefaults is applied last, to the combined result.
  plugin::Limits limits = config.limits;
  if (auto seconds = PositiveSetting(config, "query_timeout_seconds"))
    limits.query_timeout = absl::Seconds(*seconds);
  // The cap keeps the conversion to int in range: a setting of 3,000,000,000 becomes
  // 2,147,483,647.
  if (auto rows = PositiveSetting(config, "max_rows"))
    limits.max_rows = static_cast<int>(std::min<int64_t>(*rows, INT32_MAX));
  return std::make_unique<FilesSource>(config, std::move(ids), plugin::WithDefaults(limits));
}

// Call this once per process: a second call would register the same id again, and the registry
// aborts on that.
void RegisterFilesPlugin() { plugin::Register(std::make_unique<FilesPlugin>()); }

}  // namespace ks::plugins::files
