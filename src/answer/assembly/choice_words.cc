/*
 * Writes choices as words and stamps origins on them. DescribeChoices builds one line from left to
 * right: the listed columns or the measures, then groupings, period, comparison and filters.
 * SpanText gives the days of a period, which Reading puts in the chips' details. MarkFrom changes
 * the choices in place through Mark.
 */
#include "answer/assembly/choice_words.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <cmath>

#include "answer/ascii.h"
#include "answer/figure_names.h"
#include "answer/how.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// Falls back to the phrase when the label is empty or only spaces.
std::string PeriodWords(const Period& period) {
  return absl::StripAsciiWhitespace(ToAbsl(period.label)).empty() ? period.phrase : period.label;
}

// An origin already set stays, except that "verified" replaces it: "user" survives "default" but
// not "verified".
void Mark(Origin& from, std::string_view origin) {
  if (from.empty() || origin == "verified") from = std::string(origin);
}

}  // namespace

std::string SpanText(const Period& period, const RegionFacts& region) {
  // The range's end is the first day after the period, so one day comes off: an end of 1 Jul 2025
  // reads 30 Jun 2025.
  if (std::optional<DayRange> days = PeriodDates(period)) {
    return DayLabel(days->start, region) + " to " + DayLabel(days->end - 1, region);
  }
  if (!period.start.empty() && period.end.empty()) return "from " + period.start;
  if (period.start.empty() && !period.end.empty()) return "before " + period.end;
  return "all dates";
}

std::string DescribeChoices(const Choices& choices, const Vocab& vocab) {
  const VTable* table = vocab.Table(choices.table);
  std::string text;
  if (choices.output == "list") {
    std::vector<std::string> columns;
    for (const std::string& column : choices.columns) columns.push_back(ChatOf(table, column));
    text = "List " + JoinOr(columns, "and");
  } else {
    std::vector<std::string> names;
    // A measure's own name wins, then its column's chat name, then the stored measure with its id;
    // one with none of these is left out.
    for (const Measure& measure : choices.measures) {
      if (!measure.name.empty()) {
        names.push_back(measure.name);
      } else if (!measure.column.empty()) {
        names.push_back(UpperFirst(ChatOf(table, measure.column)));
      } else if (const StoreMeasure* stored = vocab.Measure(measure.measure_id)) {
        names.push_back(stored->name);
      }
    }
    text = JoinOr(names, "and");
  }
  for (const Grouping& grouping : choices.groupings) {
    if (grouping.grain == "fy") {
      text += " by financial year";
    } else if (grouping.grain == "quarter") {
      text += " by quarter (financial year)";
    } else if (!grouping.grain.empty()) {
      text += " by " + grouping.grain;
    } else {
      text += " by " + Lower(ChatOf(table, grouping.column));
    }
  }
  if (choices.period) text += ", " + PeriodWords(*choices.period);
  if (choices.compare) text += " vs " + PeriodWords(*choices.compare);
  for (const Filter& filter : choices.filters) text += ", " + FilterText(table, filter);
  // With no measure named, " by region" is trimmed here and becomes "By region".
  std::string trimmed(absl::StripAsciiWhitespace(ToAbsl(text)));
  return trimmed.empty() ? "Question" : UpperFirst(trimmed);
}

// Leaves source_from and chart_from alone; Reading supplies a fallback when those are empty.
void MarkFrom(Choices& choices, std::string_view origin) {
  Mark(choices.table_from, origin);
  Mark(choices.output_from, origin);
  if (!choices.date_column.empty()) Mark(choices.date_column_from, origin);
  for (Measure& measure : choices.measures) Mark(measure.from, origin);
  for (Grouping& grouping : choices.groupings) Mark(grouping.from, origin);
  for (Filter& filter : choices.filters) Mark(filter.from, origin);
  for (Filter& filter : choices.share_of) Mark(filter.from, origin);
  if (choices.period) Mark(choices.period->from, origin);
  if (choices.compare) Mark(choices.compare->from, origin);
  if (choices.top) Mark(choices.top->from, origin);
  if (choices.sort) Mark(choices.sort->from, origin);
}

}  // namespace ks::answer
