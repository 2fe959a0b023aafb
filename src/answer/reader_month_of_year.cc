// "Which month of the year has the most orders", "in which month do we sell the most", and
// "which month had the highest average temperature" over hourly normals dated within one year:
// the month asked is a month of the year, each holding that month of every year the data spans,
// and the answer names it ("August") rather than one month of one year ("Aug 2010").
//
// Over dates of several years, "which month had" still asks for one month of one year: only the
// words of a month within the year, or a question put in the present of habit ("do", "does"),
// say that the like months of every year are meant together. Where the source did not measure
// the years its dates span, it is read as it was.
#include <re2/re2.h>

#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when every date of the column falls in one year, as the source measured them.
bool DatesOfOneYear(const VColumn& date) {
  return date.first_year && date.last_year && *date.first_year == *date.last_year;
}

// The bytes of the words right after the grain that place the month within the year ("of the
// year", "of any year"); {0, 0} when none.
std::pair<size_t, size_t> WithinYearWords(const Road& road) {
  static const RE2 kOfYear(R"(^(\s+(?:of|in)\s+(?:the\s+|a\s+|each\s+|any\s+|every\s+)?year)\b)");
  const re2::StringPiece after(road.lowered.data() + road.grain_end,
                               road.lowered.size() - road.grain_end);
  re2::StringPiece words;
  if (!RE2::PartialMatch(after, kOfYear, &words)) return {0, 0};
  return {road.OffsetOf(words), road.OffsetOf(words) + words.size()};
}

// True when "do" or "does" follows the month asked ("in which month do we sell the most"): a
// question of habit, asked of every year alike.
bool AskedAsHabit(const Road& road) {
  static const RE2 kHabit(R"(^\s+(?:do|does)\b)");
  const re2::StringPiece after(road.lowered.data() + road.grain_end,
                               road.lowered.size() - road.grain_end);
  return RE2::PartialMatch(after, kHabit);
}

}  // namespace

void ReadMonthOfYearGrain(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || road.grain != "month") return;
  Grouping* grouping = nullptr;
  for (Grouping& each : choices.groupings) {
    if (each.grain == "month") grouping = &each;
  }
  if (grouping == nullptr) return;
  const VColumn* date = table->Column(grouping->column);
  if (date == nullptr || date->kind != "date") return;
  const auto [within_at, within_end] = WithinYearWords(road);
  const bool within_year = within_end > within_at && road.Free(within_at, within_end);
  if (!within_year && !(road.grain_asked && (DatesOfOneYear(*date) || AskedAsHabit(road)))) {
    return;
  }
  if (within_year) {
    road.Take(within_at, within_end);
    road.grain_within_period = false;
  }
  grouping->grain = "month_of_year";
  road.grain = "month_of_year";
  road.out.wants_trend = false;
  road.out.hints.push_back(StrCat("the months of ", date->name,
                                  " are the months of the year, each of every year alike"));
}

}  // namespace ks::answer::internal
