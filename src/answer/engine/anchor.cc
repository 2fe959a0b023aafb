#include "answer/engine/anchor.h"

#include "answer/check.h"
#include "answer/engine/engine.h"
#include "answer/period_phrases.h"
#include "answer/sql_writer.h"

namespace ks::answer {
namespace {

// "YYYY-MM-DD" is all of a day a date or timestamp cell needs to give.
constexpr size_t kDayChars = 10;

bool MovesWithToday(const std::optional<Period>& period, const Calendar& calendar) {
  if (!period) return false;
  if (period->relative) return true;
  if (!period->start.empty() || !period->end.empty() || period->phrase.empty()) return false;
  const std::optional<Period> resolved = Resolve(calendar, period->phrase);
  return resolved && resolved->relative;
}

}  // namespace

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
  Choices latest{
      .v = 1, .source_id = choices.source_id, .table = choices.table, .output = "number"};
  latest.measures.push_back(
      {.name = "Latest", .column = date_column, .agg = "max", .format = "date"});
  const std::vector<plugin::Row> rows = run(Generate(latest, vocab, calendar).sql);
  if (rows.empty() || rows[0].empty() || !rows[0][0].is_string()) return std::nullopt;
  const std::string text = rows[0][0].get<std::string>();
  return ParseDay(std::string_view(text).substr(0, kDayChars));
}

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
  if (!NamesRelativePeriod(choices, calendar)) return calendar;
  Calendar anchored = AnchorToFileData(choices, vocab, calendar, run);
  if (!anchored.data_anchor) return anchored;
  // A period sent with only its phrase is renewed like one already worked out.
  for (std::optional<Period>* period : {&choices.period, &choices.compare}) {
    if (MovesWithToday(*period, calendar)) (*period)->relative = true;
  }
  RefreshRelative(choices, anchored);
  return anchored;
}

}  // namespace ks::answer
