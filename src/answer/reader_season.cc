// "How many games did they lose this season", "the result of the last game of the season": a
// table of one season (a side's games, a season's drivers) keeps no season of its own, so the
// season said is the one the whole table is of and the words keep every row. A season named by
// its years ("in the 1995 season", "during the 1978-79 season") is the table's own where every
// date of the table falls within those years. Where the table could hold several seasons the
// words are left unread, and the question declined: a column or a cell names seasons ("Season",
// "No. in season", "Season 1"), a column holds years, or the dates were not all sampled (unless
// the source measured their first and last year alike), show no year, run over more than two
// years or a whole year from the first, or fall outside the season named.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "answer/ascii.h"
#include "answer/calendar.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A calendar year within a cell ("September 3, 1995", "1959-09-26").
const RE2& YearInCell() {
  static const RE2 kPattern(R"((?:^|\D)((?:1[89]|20)\d\d)(?:\D|$))");
  return kPattern;
}

bool SaysSeason(std::string_view text) {
  static const RE2 kSeason(R"((?i)\b(?:season|seasons|pre-season|preseason)\b)");
  return RE2::PartialMatch(text, kSeason);
}

// True when the column may tell one season from another: it names seasons or years, holds
// years, or has a cell that names a season.
bool TellsSeasons(const VColumn& column) {
  if (SaysSeason(column.words) || (" " + column.words + " ").find(" year") != std::string::npos) {
    return true;
  }
  if (column.kind == "number" &&
      (YearNumber(column) || (!column.samples.empty() && SamplesAreYears(column.samples)))) {
    return true;
  }
  return column.kind == "text" &&
         std::any_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& cell) { return SaysSeason(cell); });
}

// The years of the table's dates, from columns of dates sampled in full, and the first and last
// day of them where every dated cell reads as a day. Null where a column of dates was not
// sampled in full, shows no year, or holds cells that are no dates (a "Bye" week in a column
// headed Date): its rows could then be of any season.
struct DatesOfTable {
  std::set<int> years;
  std::optional<std::pair<absl::CivilDay, absl::CivilDay>> span;
  bool all_days = true;
};

std::optional<absl::CivilDay> DayOfCell(const VColumn& column, std::string_view cell) {
  const RegionFacts region{.date_order = column.date_order};
  if (std::optional<absl::CivilDay> day = ParseDate(cell, region)) return day;
  // A date column's cells may carry a time after the day ("2019-08-03 00:00:00").
  return cell.size() > 10 ? ParseDay(cell.substr(0, 10)) : std::nullopt;
}

std::optional<DatesOfTable> DatesOf(const VTable& table) {
  DatesOfTable dates;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    const bool named_date = Words(column.name) == "date";
    if (column.kind != "date" && column.text_date.empty()) {
      if (named_date) return std::nullopt;
      continue;
    }
    if (column.samples.empty() ||
        (column.distinct >= 0 && static_cast<int64_t>(column.samples.size()) < column.distinct)) {
      // A column of dates not sampled in full whose first and last year the source measured
      // alike keeps them all in that one year, its days unknown.
      if (column.kind != "date" || !column.first_year || !column.last_year ||
          *column.first_year != *column.last_year) {
        return std::nullopt;
      }
      dates.years.insert(*column.first_year);
      dates.all_days = false;
      continue;
    }
    bool dated = false;
    for (const std::string& cell : column.samples) {
      re2::StringPiece rest(cell);
      std::string year;
      while (RE2::FindAndConsume(&rest, YearInCell(), &year)) {
        int value = 0;
        if (absl::SimpleAtoi(year, &value)) dates.years.insert(value);
        dated = true;
      }
      const std::optional<absl::CivilDay> day = DayOfCell(column, cell);
      if (!day) {
        dates.all_days = false;
      } else if (!dates.span) {
        dates.span = std::make_pair(*day, *day);
      } else {
        dates.span->first = std::min(dates.span->first, *day);
        dates.span->second = std::max(dates.span->second, *day);
      }
    }
    if (!dated) return std::nullopt;
  }
  return dates;
}

// True when the dates may be of one season: within two years in a row (the games of one season
// may run into the next year), and, where every cell reads as a day, less than a year from the
// first to the last (games a year apart are of two seasons, "2019-08-03" and "2020-08-14").
bool WithinOneSeason(const DatesOfTable& dates) {
  if (dates.years.empty()) return true;
  if (*dates.years.rbegin() - *dates.years.begin() > 1) return false;
  if (!dates.all_days || !dates.span) return true;
  const absl::CivilDay first = dates.span->first;
  return dates.span->second < absl::CivilDay(first.year() + 1, first.month(), first.day());
}

// True when a grouping was read from a column said after "this" ("the games this team lost"):
// like "this season", "this team" is the one the table is of, not each of the column's values,
// so the reading does not ask what the words say.
bool GroupsByThisThing(const Road& road, const VTable& table) {
  return std::any_of(
      road.out.choices.groupings.begin(), road.out.choices.groupings.end(),
      [&](const Grouping& grouping) {
        const VColumn* column = table.Column(grouping.column);
        return column != nullptr &&
               StrCat(" ", road.lowered, " ").find(StrCat(" this ", column->words, " ")) !=
                   std::string::npos;
      });
}

// The years of the table's dates where they may all be of one season and no column tells
// seasons apart; nullopt otherwise.
std::optional<std::set<int>> WorkOutOneSeasonYears(const VTable& table) {
  if (std::any_of(table.Columns().begin(), table.Columns().end(),
                  [](const VColumn& column) { return TellsSeasons(column); })) {
    return std::nullopt;
  }
  std::optional<DatesOfTable> dates = DatesOf(table);
  if (!dates || !WithinOneSeason(*dates)) return std::nullopt;
  return std::move(dates->years);
}

// WorkOutOneSeasonYears, kept by the table: each question asks it of every table it reads.
const std::optional<std::set<int>>& OneSeasonYears(const VTable& table) {
  return table.Terms().one_season_years.Get([&] { return WorkOutOneSeasonYears(table); });
}

}  // namespace

bool TableKeepsOneSeason(const VTable& table) { return OneSeasonYears(table).has_value(); }

namespace {

// The years a season is named by: "1995" or "1978-79", "2009–10", "2000-2001" (a second year
// the one after the first). Empty when the words name no season.
std::set<int> YearsOfSeason(const std::string& first, const std::string& second) {
  int from = 0;
  if (!absl::SimpleAtoi(first, &from)) return {};
  if (second.empty()) return {from};
  int to = 0;
  if (!absl::SimpleAtoi(second, &to)) return {};
  if (second.size() == 2) to += from / 100 * 100;
  if (to != from + 1) return {};
  return {from, to};
}

void TakeSeason(Road& road, size_t start, size_t end, std::string_view says) {
  road.Take(start, end);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” ", says));
}

// "How many games were played in the 1995 season", "during the 1978-79 season": over a table of
// one season's games whose every date falls within the years of the season named, the season
// named is the table's own. Where a date falls outside them the words are left unread, since
// the table then holds more than that season.
void PassOverNamedSeason(Road& road, const VTable& table) {
  static const RE2 kNamed(R"(\b((?:(?:in|during|for|of|over|throughout)\s+)?the\s+((?:19|20)\d\d))"
                          R"((?:\s*[-–/]\s*((?:19|20)?\d\d))?\s+season)\b(\s*(?:\d|['’]|-))?)");
  re2::StringPiece said, first, second, after;
  if (!RE2::PartialMatch(road.lowered, kNamed, &said, &first, &second, &after) || !after.empty()) {
    return;
  }
  const std::set<int> named = YearsOfSeason(std::string(first.data(), first.size()),
                                            std::string(second.data(), second.size()));
  if (named.empty()) return;
  const std::optional<std::set<int>>& years = OneSeasonYears(table);
  if (!years || years->empty() ||
      !std::includes(named.begin(), named.end(), years->begin(), years->end())) {
    return;
  }
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  if (road.Free(start, end)) TakeSeason(road, start, end, "is the season every row is dated in");
}

}  // namespace

void PassOverSeasonOfTable(Road& road, const VTable* table) {
  // The season with nothing that picks one out: "this season", "during the season", "over the
  // course of the season", "for the entire season". A word after it that names one ("season
  // 3", "the season's") or a word before it that does ("the regular season", "the previous
  // season") does not match.
  static const RE2 kSeason(
      R"(\b((?:(?:in|during|for|of|over|throughout|across)\s+)?(?:the\s+course\s+of\s+)?)"
      R"((?:the|this)\s+(?:(?:whole|entire|full)\s+)?season)\b(\s*(?:\d|['’]|-))?)");
  if (table == nullptr || GroupsByThisThing(road, *table)) return;
  PassOverNamedSeason(road, *table);
  re2::StringPiece said, after;
  if (!TableKeepsOneSeason(*table) || !RE2::PartialMatch(road.lowered, kSeason, &said, &after) ||
      !after.empty()) {
    return;
  }
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  if (road.Free(start, end)) TakeSeason(road, start, end, "is the season the whole table is of");
}

}  // namespace ks::answer::internal
