// File: brief/brief.cc
#include "brief/brief.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "answer/assembly/apply_rules.h"
#include "answer/assembly/templates.h"
#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/engine/engine.h"
#include "answer/figure_names.h"
#include "answer/filter_values.h"
#include "answer/shape.h"
#include "answer/suggest.h"
#include "answer/units.h"
#include "brief/measure.h"
#include "brief/period.h"
#include "brief/system_query.h"
#include "live/answerkit/masking.h"
#include "store/sqlite.h"
#include "store/store.h"

namespace ks::brief {
namespace {

using answer::Choices;
using answer::Engine;
using answer::OpenedSource;
using answer::VColumn;
using answer::Vocab;
using answer::VTable;

// This text and the two after it go into the brief's note when WorkOutBrief stops early; such a
// brief has no cards.
constexpr char kNoMeasure[] =
    "No measure to work from: mark one column as the main measure in the data dictionary.";
constexpr char kNoDateColumn[] =
    "The main measure's table has no date column, so there is no period to report on.";
constexpr char kNoDatedData[] = "There is no data with a date yet.";

// A column the brief must never group by or add up: marked personal, or named like personal
// data, since the system user's results would show it to everyone who reads the home page.
bool Personal(const VTable& table, std::string_view column) {
  // A column unknown to the table can still count as personal by its name.
  const VColumn* found = table.Column(column);
  return (found != nullptr && found->personal) || live::answerkit::LooksPersonal(column);
}

// The stored choices of the source's recent good answers; none when they cannot be read, so
// that the vocabulary's own guess stands.
std::vector<std::string> RecentAnswers(Engine& engine, int64_t source_id) {
  // Only database errors are absorbed here; any other exception reaches the caller of
  // WorkOutBrief.
  try {
    return RecentChoices(*engine.services().store, source_id);
  } catch (const store::SqliteError& e) {
    engine.services().log.Warn("brief: recent answers not read", {slog::Err("err", e)});
    return {};
  }
}

// Works on a clone, so the base choices stay free of periods and output and can be reused for the
// next query.
Choices WithPeriods(const Choices& base, const BriefFigures& figures, std::string output) {
  Choices choices = base.Clone();
  choices.period = figures.period;
  choices.compare = figures.compare;
  choices.output = std::move(output);
  return choices;
}

// The total in both periods; also settles the unit, the name and the measure of the figures.
void AddTotal(Engine& engine, const Context& ctx, const Vocab& vocab, const OpenedSource& opened,
              const answer::Calendar& calendar, BriefFigures& figures) {
  // Not guarded, unlike the grouping and trend queries: without a total there is no brief, so a
  // failure here leaves WorkOutBrief as an exception.
  const SystemRows total = RunAsSystem(engine, ctx, vocab, opened,
                                       WithPeriods(*figures.base, figures, "comparison"), calendar);
  if (!total.checked.measures.empty()) {
    const answer::Measure& measure = total.checked.measures.front();
    figures.unit = answer::UnitOf(measure, calendar.region);
    figures.measure_name =
        absl::StripAsciiWhitespace(measure.name).empty() ? "Total" : measure.name;
    figures.additive = IsAdditive(measure);
    // The measure as settled by the rules replaces the one in the base, so that AddGroups and
    // AddTrend add up the same thing as the total. This is why AddTotal has to run before them.
    figures.base->measures = {measure};
  }
  if (!total.rows.empty()) {
    // The base has no groupings, so the first row carries the whole total.
    const answer::PivotRow& row = total.rows.front();
    if (!row.cur.empty()) figures.total = row.cur.front();
    if (!row.prev.empty()) figures.prev = row.prev.front();
  }
  // A missing current total counts as 0, while `prev` stays empty, so that "nothing to compare
  // with" remains distinct from a previous total of zero.
  if (!figures.total) figures.total = 0;
}

// The groups of the best grouping column; a failed query costs the group cards only.
void AddGroups(Engine& engine, const Context& ctx, const Vocab& vocab, const OpenedSource& opened,
               const answer::Calendar& calendar, const VTable& table, BriefFigures& figures) {
  std::vector<const VColumn*> columns;
  // Personal columns are left out before the choice is made, so neither the grouping nor the next
  // suggested one can be such a column. With none left, the brief has no groups.
  for (const VColumn* column : answer::Dimensions(table)) {
    if (!Personal(table, column->name)) columns.push_back(column);
  }
  if (columns.empty()) return;
  // Set before the query runs, so the brief still names its grouping column when the query fails.
  figures.grouping = columns[0]->name;
  figures.grouping_name = answer::UpperFirst(columns[0]->chat);
  if (columns.size() > 1) figures.next_grouping = columns[1]->name;

  Choices choices = WithPeriods(*figures.base, figures, "change");
  choices.groupings = {{.column = figures.grouping, .from = "default"}};
  SystemRows grouped;
  try {
    grouped = RunAsSystem(engine, ctx, vocab, opened, choices, calendar);
  } catch (const std::exception& e) {
    // The brief goes on with its total alone.
    engine.services().log.Warn("brief: the grouping query failed",
                               {slog::String("source", opened.stored.name), slog::Err("err", e)});
    return;
  }
  for (const answer::PivotRow& row : grouped.rows) {
    // Rows with no key or a null key have no group to name and are left out, so the groups may add
    // up to less than the total.
    if (row.keys.empty() || row.keys[0].is_null()) continue;
    figures.groups.push_back({.key = answer::CellValue(row.keys[0]),
                              .label = row.labels.empty() ? "" : row.labels[0],
                              .cur = row.cur.empty() ? std::nullopt : row.cur[0],
                              .prev = row.prev.empty() ? std::nullopt : row.prev[0]});
  }
}

// Sort key for the trend rows. The parts are joined without a separator, which is enough for the
// single month grouping used there.
std::string KeyText(const answer::PivotRow& row) {
  std::string text;
  for (const nlohmann::json& key : row.keys) text += answer::ValueText(key);
  return text;
}

// The monthly trend over the year up to the end of the brief period; a failure leaves it empty.
void AddTrend(Engine& engine, const Context& ctx, const Vocab& vocab, const OpenedSource& opened,
              const answer::Calendar& calendar, BriefFigures& figures) {
  const std::optional<answer::DayRange> dates = answer::PeriodDates(*figures.period);
  if (!dates) return;
  // The same day one year earlier. CivilDay normalises a date that does not exist: an end on 29
  // February 2024 gives 1 March 2023.
  const absl::CivilDay year_before(dates->end.year() - 1, dates->end.month(), dates->end.day());
  // A brief period longer than a year moves the start back, so the trend covers at least the whole
  // period.
  const absl::CivilDay start = std::min(dates->start, year_before);
  figures.trend_period =
      calendar.Make("last 12 months of the brief", "range", false, start, dates->end);
  figures.trend_period->from = "default";

  Choices choices = figures.base->Clone();
  // The base carries no comparison period, so the trend is asked for current values only.
  choices.period = figures.trend_period;
  choices.groupings = {{.column = figures.base->date_column, .grain = "month", .from = "default"}};
  choices.output = "trend";
  SystemRows trend;
  try {
    trend = RunAsSystem(engine, ctx, vocab, opened, choices, calendar);
  } catch (const std::exception&) {
    return;  // The trend only feeds the sparkline and the monthly insights.
  }
  std::stable_sort(
      trend.rows.begin(), trend.rows.end(),
      [](const answer::PivotRow& a, const answer::PivotRow& b) { return KeyText(a) < KeyText(b); });
  for (const answer::PivotRow& row : trend.rows) {
    figures.trend.push_back({.label = row.labels.empty() ? "" : row.labels[0],
                             .value = row.cur.empty() ? std::nullopt : row.cur[0]});
  }
}

}  // namespace

// Writes the fields the page needs; the working figures in `brief.figures` are not included. The
// note appears only when there is one.
void to_json(nlohmann::json& out, const Brief& brief) {
  // Borrows the JSON form of Choices by placing the period in an empty one and taking out its
  // "period" entry, so periods look the same in both places. An absent period becomes null.
  auto period_json = [](const std::optional<answer::Period>& period) {
    if (!period) return nlohmann::json();
    Choices holder;
    holder.period = period;
    return nlohmann::json::parse(holder.Json(), nullptr, false).value("period", nlohmann::json());
  };
  out = {{"source_id", brief.source_id},
         {"source_name", brief.source_name},
         {"measure", brief.measure},
         {"grouping", brief.grouping},
         {"date_column", brief.date_column},
         {"period", period_json(brief.period)},
         {"compare", period_json(brief.compare)},
         {"latest", brief.latest},
         {"earliest", brief.earliest},
         {"cards", brief.cards}};
  if (!brief.note.empty()) out["note"] = brief.note;
}

// Runs one question as the system user and returns the settled choices, the generated query and
// the pivoted rows. The caller's choices are not changed; whoever needs the settled measure reads
// it from `checked`, as AddTotal does.
SystemRows RunAsSystem(Engine& engine, const Context& ctx, const Vocab& vocab,
                       const OpenedSource& opened, const Choices& choices,
                       const answer::Calendar& calendar) {
  SystemRows out;
  out.checked = choices.Clone();
  // The rules fill in and adjust the choices first, the check then judges the result, and SQL is
  // generated only from choices that passed. Invalid choices are thrown, not returned.
  answer::ApplyRules(vocab, out.checked, calendar);
  if (std::optional<answer::Invalid> invalid = answer::Check(vocab, out.checked, calendar)) {
    throw *invalid;
  }
  out.query = answer::Generate(out.checked, vocab, calendar);
  const answer::Ran ran = RunSystemSql(engine, ctx, opened, out.query.sql, 0);
  out.rows = answer::Pivot(out.query, ran.rows, calendar);
  return out;
}

// Settles measure, date column, data dates and periods in turn, each needing the one before, then
// runs the total, group and trend queries. When no measure, date column or dated data is found, it
// returns early with a note and whatever was filled in so far.
Brief WorkOutBrief(Engine& engine, const Context& ctx, int64_t source_id) {
  // Kept in a local for the whole function, because `vocab`, `opened` and later `table` refer to
  // data reached through it.
  const answer::VocabSource::Assembled assembled = engine.vocab().VocabFor(ctx, source_id);
  const Vocab& vocab = assembled.vocab;
  const OpenedSource& opened = assembled.opened;
  Brief brief{.source_id = opened.stored.id, .source_name = opened.stored.name};
  const answer::Calendar calendar = engine.TodayCalendar(ctx);

  const std::optional<answer::MainMeasureOf> main =
      BriefMeasure(vocab, RecentAnswers(engine, opened.stored.id));
  // A personal main measure is treated like a missing one, since its total would appear on
  // everybody's home page.
  if (!main || main->table == nullptr || Personal(*main->table, main->measure.column)) {
    brief.note = kNoMeasure;
    return brief;
  }
  const VTable& table = *main->table;
  const VColumn* date = answer::DefaultDate(vocab, table);
  if (date == nullptr) {
    brief.note = kNoDateColumn;
    return brief;
  }
  brief.date_column = date->name;

  // The starting point of the queries below. The "default" marks record that the source, table and
  // date column were not picked by a user.
  Choices base{.v = 1,
               .source_id = opened.stored.id,
               .source_from = "default",
               .table = table.ref,
               .table_from = "default"};
  base.measures = {main->measure};
  base.date_column = date->name;
  base.date_column_from = "default";

  const DataDates dates = ReadDataDates(engine, ctx, vocab, opened, base, calendar);
  if (!dates.latest) {
    brief.note = kNoDatedData;
    return brief;
  }
  brief.latest = answer::FormatDay(*dates.latest);
  if (dates.earliest) brief.earliest = answer::FormatDay(*dates.earliest);

  const std::string setting = engine.services().store->Setting("brief.period", "quarter");
  const ChosenPeriods chosen = ChooseBriefPeriods(calendar, dates.latest, dates.earliest, setting);
  BriefFigures figures{.base = base, .region = calendar.region};
  figures.period = chosen.periods.period;
  figures.compare = chosen.periods.compare;
  figures.no_compare = chosen.no_compare;
  // The earliest date is passed on only when there is no comparison period; otherwise `since`
  // stays empty.
  if (chosen.no_compare) figures.since = dates.earliest;
  brief.period = figures.period;
  brief.compare = figures.compare;

  AddTotal(engine, ctx, vocab, opened, calendar, figures);
  brief.measure = figures.measure_name;
  AddGroups(engine, ctx, vocab, opened, calendar, table, figures);
  brief.grouping = figures.grouping;
  AddTrend(engine, ctx, vocab, opened, calendar, figures);

  // The cards are built from the finished figures, before these are moved into the brief on the
  // next line.
  brief.cards = BriefCards(figures);
  brief.figures = std::move(figures);
  return brief;
}

}  // namespace ks::brief
