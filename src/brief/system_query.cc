// File: brief/system_query.cc
#include "brief/system_query.h"

#include <exception>

#include "answer/engine/engine.h"
#include "answer/sql_writer.h"
#include "brief/period.h"
#include "resultarea/area.h"

namespace ks::brief {
namespace {

// Runs queries under the system's identity and, through one such query, finds the latest and
// earliest day of a table's date column. ReadDataDates builds the choices, has Generate turn them
// into SQL and hands that to RunSystemSql. The single row that comes back passes through CellOf,
// which lets only JSON strings through, and then AsDate.
answer::Cell CellOf(const nlohmann::json& value) {
  if (value.is_string()) return value.get<std::string>();
  return {};
}

}  // namespace

answer::Ran RunSystemSql(answer::Engine& engine, const Context& ctx,
                         const answer::OpenedSource& opened, const std::string& sql, int max_rows) {
  const answer::EngineServices& services = engine.services();
  const store::User system = answer::SystemUser();
  answer::Ran ran;
  try {
    ran =
        services.sources->RunQuery(ctx, &system, answer::kSystemSessionKey, opened, sql, max_rows);
  } catch (...) {
    // Every failure of the run leaves as the coded query error.
    throw answer::QueryError(std::current_exception());
  }
  // The returned Ran still carries this id after the drop, so callers should read the rows from
  // Ran itself and not look the result up again.
  if (!ran.result_id.empty()) {
    try {
      services.results->Drop(answer::kSystemSessionKey, ran.result_id);
    } catch (const std::exception& e) {
      // Best effort: a kept result left behind expires with the result area's time limit.
      services.log.Warn("system result not dropped from the result area", {slog::Err("err", e)});
    }
  }
  return ran;
}

DataDates ReadDataDates(answer::Engine& engine, const Context& ctx, const answer::Vocab& vocab,
                        const answer::OpenedSource& opened, const answer::Choices& on,
                        const answer::Calendar& calendar) {
  answer::Choices dates{.v = 1, .source_id = on.source_id, .table = on.table, .output = "number"};
  // The order of the measures fixes the row's layout: ReadDataDates reads cell 0 as the latest day
  // and cell 1 as the earliest.
  dates.measures = {{.name = "Latest", .column = on.date_column, .agg = "max", .format = "date"},
                    {.name = "Earliest", .column = on.date_column, .agg = "min", .format = "date"}};
  const answer::Query query = answer::Generate(dates, vocab, calendar);
  const answer::Ran ran = RunSystemSql(engine, ctx, opened, query.sql, 1);
  DataDates out;
  // Max and min over no dated rows still give one row, with nulls in it, so the null test is
  // needed besides the row count.
  if (ran.rows.size() == 1 && ran.rows[0].size() == 2 && !ran.rows[0][0].is_null()) {
    out.latest = AsDate(CellOf(ran.rows[0][0]));
    out.earliest = AsDate(CellOf(ran.rows[0][1]));
  }
  return out;
}

}  // namespace ks::brief
