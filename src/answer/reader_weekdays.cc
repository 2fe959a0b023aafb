// Days of the week said as the days every week holds ("average temperature on Saturdays", "how
// many orders every Monday", "sales at weekends") over a table with one date: the rows whose
// date falls on those weekdays, in every week the data spans. A weekday said alone ("on
// Saturday") may be one day, last Saturday, and is left to the period phrases or unread.
#include <re2/re2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "answer/calendar.h"
#include "answer/reader_date_part_of.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

struct WeekdaysSaid {
  size_t start = 0;
  size_t end = 0;
  std::vector<int64_t> days;  // ISO weekday numbers, 1 (Monday) to 7
};

// The weekdays said in the question as days of every week; nullopt when none is, or when the
// words are said twice or taken already.
std::optional<WeekdaysSaid> WeekdaysOfEveryWeek(const Road& road) {
  static const RE2 kDay(
      R"(\b((?:on|of)\s+(mon|tues|wednes|thurs|fri|satur|sun)days|(?:on\s+a|every|each)\s+)"
      R"((mon|tues|wednes|thurs|fri|satur|sun)day)\b)");
  static const RE2 kWeekend(R"(\b((?:on|at|during)\s+(?:the\s+)?(weekends|weekdays))\b)");
  std::optional<WeekdaysSaid> said;
  re2::StringPiece rest(road.lowered), whole, plural, single;
  while (RE2::FindAndConsume(&rest, kDay, &whole, &plural, &single)) {
    if (said) return std::nullopt;
    const re2::StringPiece named = plural.empty() ? single : plural;
    const std::string stem(named.data(), named.size());
    const std::optional<int> day = WeekdayNumber(stem + "day");
    if (!day) return std::nullopt;
    said = WeekdaysSaid{.start = road.OffsetOf(whole),
                        .end = road.OffsetOf(whole) + whole.size(),
                        .days = {int64_t{*day}}};
  }
  rest = re2::StringPiece(road.lowered);
  re2::StringPiece part;
  while (RE2::FindAndConsume(&rest, kWeekend, &whole, &part)) {
    if (said) return std::nullopt;
    said = WeekdaysSaid{.start = road.OffsetOf(whole), .end = road.OffsetOf(whole) + whole.size()};
    said->days =
        part == "weekends" ? std::vector<int64_t>{6, 7} : std::vector<int64_t>{1, 2, 3, 4, 5};
  }
  if (said && !road.Free(said->start, said->end)) return std::nullopt;
  return said;
}

}  // namespace

void ReadWeekdaysOfEveryWeek(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr) return;
  const VColumn* date = DateOfDatePart(choices, *table);
  if (date == nullptr) return;
  const std::optional<WeekdaysSaid> said = WeekdaysOfEveryWeek(road);
  if (!said) return;
  road.Take(said->start, said->end);
  std::vector<nlohmann::json> days(said->days.begin(), said->days.end());
  choices.filters.push_back(
      Filter{.column = date->name, .op = "weekday", .values = std::move(days), .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(said->start, said->end - said->start),
                                  "” keeps the rows of ", date->name,
                                  " on those days of any week"));
}

}  // namespace ks::answer::internal
