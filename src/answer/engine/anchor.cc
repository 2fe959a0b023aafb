/*
 * Counts relative periods over file data from the latest date in that data instead of from today.
 * AnchorChoices leads: it tests whether a period moves with today, has AnchorToFileData fetch the
 * latest day through LatestDay, then renews the periods and the notes that quote their labels.
 * FileDataRange makes a similar look-up for both ends of the data. These functions query only
 * through the RunRows they are given, which LookUpRows can build, and keep no state between calls.
 */
#include "answer/engine/anchor.h"

#include <absl/strings/str_replace.h>

#include "answer/assembly/templates.h"
#include "answer/check.h"
#include "answer/engine/engine.h"
#include "answer/period_phrases.h"
#include "answer/sql_writer.h"
#include "base/ascii.h"
#include "resultarea/area.h"

namespace ks::answer {
namespace {

// "YYYY-MM-DD" is all of a day a date or timestamp cell needs to give.
constexpr size_t kDayChars = 10;

// The day a date or timestamp cell holds, or nullopt.
std::optional<absl::CivilDay> DayOf(const nlohmann::json& cell) {
  // SQL's max or min over no rows is null, which is no string and so gives no day. A timestamp
  // such as "2019-03-31 14:05:00" is cut to "2019-03-31"; a shorter text goes to ParseDay whole,
  // as substr stops at its end.
  if (!cell.is_string()) return std::nullopt;
  return ParseDay(std::string_view(cell.get_ref<const std::string&>()).substr(0, kDayChars));
}

Measure DateMeasure(std::string name, const std::string& column, std::string agg) {
  return {.name = std::move(name), .column = column, .agg = std::move(agg), .format = "date"};
}

// A period with a start or an end but no relative flag counts as fixed, whatever its phrase says.
// Only a bare phrase is resolved, and one that does not resolve counts as fixed too.
bool MovesWithToday(const std::optional<Period>& period, const Calendar& calendar) {
  if (!period) return false;
  if (period->relative) return true;
  if (!period->start.empty() || !period->end.empty() || period->phrase.empty()) return false;
  const std::optional<Period> resolved = Resolve(calendar, period->phrase);
  return resolved && resolved->relative;
}

}  // namespace

RunRows LookUpRows(const EngineServices& services, const Context& ctx, const store::User* user,
                   const std::string& session_key, const OpenedSource& opened) {
  return [&services, &ctx, user, &session_key, &opened](const std::string& sql) {
    Ran ran = services.sources->RunQuery(ctx, user, session_key, opened, sql, 1);
    if (!session_key.empty() && !ran.result_id.empty()) {
      try {
        services.results->Drop(session_key, ran.result_id);
      } catch (const std::exception&) {
        // Already swept: a kept result expires with the result area's time limit anyway.
      }
    }
    // A member of a local is not moved on return by itself: without std::move the rows would be
    // copied.
    return std::move(ran.rows);
  };
}

bool NamesRelativePeriod(const Choices& choices, const Calendar& calendar) {
  return MovesWithToday(choices.period, calendar) || MovesWithToday(choices.compare, calendar);
}

std::optional<absl::CivilDay> LatestDay(const Choices& choices, const Vocab& vocab,
                                        const Calendar& calendar, const RunRows& run) {
  std::string date_column = choices.date_column;
  if (date_column.empty()) {
    const VTable* table = vocab.Table(choices.table);
    const VColumn* fallback = table != nullptr ? DefaultDate(vocab, *table) : nullptr;
    if (fallback == nullptr) return std::nullopt;
    date_column = fallback->name;
  }
  // Filters and periods are not carried over, so the day is the latest of the whole table. If the
  // filtered rows stop in 2017 but others reach March 2019, the result lies in March 2019.
  Choices latest{
      .v = 1, .source_id = choices.source_id, .table = choices.table, .output = "number"};
  latest.measures.push_back(DateMeasure("Latest", date_column, "max"));
  const std::vector<plugin::Row> rows = run(Generate(latest, vocab, calendar).sql);
  if (rows.empty() || rows[0].empty()) return std::nullopt;
  return DayOf(rows[0][0]);
}

DataRange FileDataRange(const Vocab& vocab, const Calendar& calendar, const RunRows& run) {
  if (vocab.kind != plugin::kKindFile) return {};
  const std::optional<MainMeasureOf> main = MainMeasure(vocab);
  const VTable* table = main && main->table != nullptr ? main->table
                        : vocab.Tables().empty()       ? nullptr
                                                       : &vocab.Tables().front();
  const VColumn* date = table != nullptr ? DefaultDate(vocab, *table) : nullptr;
  if (date == nullptr) return {};
  Choices range{.v = 1, .source_id = vocab.source_id, .table = table->ref, .output = "number"};
  range.measures = {DateMeasure("Earliest", date->name, "min"),
                    DateMeasure("Latest", date->name, "max")};
  // One query gives both ends, so the row needs two cells. If either is not a day the whole range
  // stays empty, never half filled.
  const std::vector<plugin::Row> rows = run(Generate(range, vocab, calendar).sql);
  if (rows.empty() || rows[0].size() < 2) return {};
  const std::optional<absl::CivilDay> earliest = DayOf(rows[0][0]);
  const std::optional<absl::CivilDay> latest = DayOf(rows[0][1]);
  if (!earliest || !latest) return {};
  return {.earliest = FormatDay(*earliest), .latest = FormatDay(*latest)};
}

namespace {

// Gives two entries, period then comparison, with "" for an absent one, so that lists taken before
// and after a renewal match by index. The loop runs over pointers because a braced list of the
// optionals would copy them.
std::vector<std::string> PeriodLabels(const Choices& choices) {
  std::vector<std::string> labels;
  for (const std::optional<Period>* period : {&choices.period, &choices.compare}) {
    labels.push_back(*period ? (*period)->label : "");
  }
  return labels;
}

// The reader's notes name the period it worked out from today ("read as the financial year
// (FY 2027-28)"); once the period is counted from the data they name the renewed one.
void RenameInNotes(Choices& choices, const std::vector<std::string>& before,
                   const std::vector<std::string>& after) {
  // With before {"FY 2027-28", ""} and after {"FY 2018-19", ""}, place 0 turns "(FY 2027-28)" into
  // "(FY 2018-19)" in each note, and place 1 is skipped as empty. The lower-case pair catches
  // labels quoted in lower case.
  for (size_t at = 0; at < before.size(); ++at) {
    if (before[at].empty() || after[at].empty() || before[at] == after[at]) continue;
    for (std::string& note : choices.notes) {
      note = absl::StrReplaceAll(
          note, {{before[at], after[at]}, {AsciiLower(before[at]), AsciiLower(after[at])}});
    }
  }
}

}  // namespace

Calendar AnchorToFileData(const Choices& choices, const Vocab& vocab, const Calendar& calendar,
                          const RunRows& run) {
  if (vocab.kind != plugin::kKindFile) return calendar;
  try {
    return AnchorToData(calendar, LatestDay(choices, vocab, calendar, run));
  } catch (const std::exception&) {
    // Best effort: without the latest date the periods stay counted from today.
    return calendar;
  }
}

Calendar AnchorChoices(Choices& choices, const Vocab& vocab, const Calendar& calendar,
                       const RunRows& run) {
  // Tested first so that choices with fixed periods cost no query.
  if (!NamesRelativePeriod(choices, calendar)) return calendar;
  Calendar anchored = AnchorToFileData(choices, vocab, calendar, run);
  if (!anchored.data_anchor) return anchored;
  // A period sent with only its phrase is renewed like one already worked out.
  for (std::optional<Period>* period : {&choices.period, &choices.compare}) {
    // The test uses the calendar passed in, and the flag must be set before RefreshRelative, which
    // renews relative periods.
    if (MovesWithToday(*period, calendar)) (*period)->relative = true;
  }
  // The old labels have to be taken before the refresh replaces them, or the notes could not be
  // matched.
  const std::vector<std::string> before = PeriodLabels(choices);
  RefreshRelative(choices, anchored);
  RenameInNotes(choices, before, PeriodLabels(choices));
  return anchored;
}

}  // namespace ks::answer
