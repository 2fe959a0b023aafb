// "When was the game against Latvia", "in what year was it held in Prague": with nothing in the
// question naming a column of times, "when" asks for the time the table itself keeps for its
// rows, and only a column headed by a bare word of time (Year, Date, Season) says that time
// plainly. Any other column of years or dates ("First elected", "Opened") dates one event of
// the row, which "when" may or may not mean, so its presence leaves the question unread.
#include "answer/reader_when_plain.h"

#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_where_asked.h"
#include "answer/text_date_forms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The opening "when was|did ..." or "(in|during) what|which year was|did ...", or the closing
// "... in what year?"; `year` says whether a year was asked.
bool AsksWhen(const Road& road, re2::StringPiece* asks, bool* year) {
  static const RE2 kWhen(R"(^\s*(when)\s+(?:did|does|do|was|were|is|are|has|have|had)\b)");
  static const RE2 kWhatYear(
      R"(^\s*((?:(?:in|during)\s+)?(?:what|which)\s+year)\s+(?:did|does|do|was|were|is|are|has|have|had)\b)");
  static const RE2 kClosingYear(R"(\s((?:in|during)\s+(?:what|which)\s+year)\s*[?.!]*\s*$)");
  // "what year was the only tier 3": the claim of one is read apart, its words and the verb
  // before it written over with blanks, so the opening stands alone before what it asks of.
  static const RE2 kYearClaimed(R"(^\s*((?:what|which)\s+year)\s{2,}\S)");
  if (RE2::PartialMatch(road.lowered, kWhen, asks)) {
    *year = false;
    return true;
  }
  *year = true;
  return RE2::PartialMatch(road.lowered, kWhatYear, asks) ||
         RE2::PartialMatch(road.lowered, kClosingYear, asks) ||
         (road.one_claimed && RE2::PartialMatch(road.lowered, kYearClaimed, asks));
}

// The span of years a column of whole numbers must keep within to be taken for years.
constexpr double kFirstYear = 1800;
constexpr double kLastYear = 2100;

// True for a column whose cells say when: a date, a year number, or whole numbers whose samples
// (or, unsampled, whose smallest and largest values) are all years.
bool HoldsTimes(const VColumn& column) {
  if (column.hidden || column.personal) return false;
  if (column.kind == "date" || YearNumber(column)) return true;
  if (!WholeNumberColumn(column)) return false;
  if (!column.samples.empty()) return SamplesAreYears(column.samples);
  return column.least && column.most && *column.least >= kFirstYear && *column.most <= kLastYear;
}

// True for a text column of seasons, each sample opening with a year ("1986/87", "2003–04").
bool HoldsSeasons(const VColumn& column) {
  static const RE2 kSeason(R"(\s*(?:1[89]|20)\d\d\s*(?:[/–-]\s*\d{2,4})?\s*)");
  return !column.hidden && !column.personal && column.kind == "text" &&
         Words(column.name) == "season" && !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(),
                     [](const std::string& cell) { return RE2::FullMatch(cell, kSeason); });
}

// True for a cell naming a day of a month and no year: "July 9", "Aug 1", "9 July", "Oct. 17th".
bool YearlessDay(const std::string& cell) {
  static const RE2 kMonthDay(R"(\s*([A-Za-z]+)\.?\s+(\d{1,2})(?:st|nd|rd|th)?\s*)");
  static const RE2 kDayMonth(R"(\s*(\d{1,2})(?:st|nd|rd|th)?\s+([A-Za-z]+)\.?\s*)");
  std::string month;
  int day = 0;
  if (!RE2::FullMatch(cell, kMonthDay, &month, &day) &&
      !RE2::FullMatch(cell, kDayMonth, &day, &month)) {
    return false;
  }
  return day >= 1 && day <= 31 && MonthNamed(month).has_value();
}

// True for a text column of days without a year, as a season's games are dated.
bool HoldsYearlessDays(const VColumn& column) {
  return !column.hidden && !column.personal && column.kind == "text" && !column.samples.empty() &&
         std::all_of(column.samples.begin(), column.samples.end(), YearlessDay);
}

// True when the column's cells say a year: not a full date, nor a day with none.
bool SaysYear(const VColumn& column) { return column.kind != "date" && !HoldsYearlessDays(column); }

// True when the column is headed by a bare word of time.
bool NamedPlainlyForTime(const VColumn& column) {
  const std::string words = Words(column.name);
  return words == "year" || words == "date" || words == "season";
}

// True when each grouping is kept to one value, or is `time` grouped by the words asking for it
// (`grouped_by_opening`).
bool OnlyGroupedByKeptOrAsked(const Road& road, const VColumn& time, bool grouped_by_opening) {
  const Choices& choices = road.out.choices;
  return std::all_of(choices.groupings.begin(), choices.groupings.end(), [&](const Grouping& g) {
    return GroupingKeptToOneValue(choices, g) ||
           (grouped_by_opening && g.grain.empty() && EqualFold(g.column, time.name));
  });
}

// True when the reading so far only picks rows by values the question said, none of them of
// `time`: no figure, column, breakdown (but `grouped_by_opening`), ranking, period or shortcut.
bool OnlyRowsPicked(const Road& road, const VColumn& time, bool grouped_by_opening) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!choices.measures.empty() || !choices.columns.empty() ||
      !OnlyGroupedByKeptOrAsked(road, time, grouped_by_opening) || choices.top ||
      choices.row_place || choices.period || choices.compare || !choices.share_of.empty() ||
      !out.shortcut.empty() || out.wants_rank || out.wants_share || out.wants_change ||
      road.row_order_asked || !road.identifiers_named.empty() || !road.noun_columns.empty() ||
      choices.filters.empty()) {
    return false;
  }
  return std::all_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return filter.from == "user" && !EqualFold(filter.column, time.name);
  });
}

// True when the reading is grouped only by `time`, from the words "what year" at `asks`: the
// opening asks for a year, not a breakdown by years.
bool GroupedByAskedYear(const Road& road, const VColumn& time, re2::StringPiece asks) {
  const std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (std::none_of(groupings.begin(), groupings.end(), [&](const Grouping& grouping) {
        return grouping.grain.empty() && EqualFold(grouping.column, time.name);
      })) {
    return false;
  }
  const auto at = road.out.group_at.find(time.name);
  const size_t start = road.OffsetOf(asks);
  return at != road.out.group_at.end() && at->second >= start && at->second < start + asks.size();
}

// True when "what year" at `asks` was read as a grain the table had no date to follow (a
// table of seasons, or of years headed Date): the words ask for that column's cell instead.
bool YearGrainUnplaced(const Road& road, re2::StringPiece asks) {
  const size_t start = road.OffsetOf(asks);
  return road.period_unplaced && road.grain.empty() && road.grain_at >= start &&
         road.grain_end <= start + asks.size() && road.grain_end > road.grain_at;
}

// True when every condition keeps the rows holding one text value that one column of the table
// alone holds ("Eva Bosakova" of Gold): the rows may still be several.
bool PickedByOneTextValueEach(const Road& road, const VTable& table) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return !filters.empty() && std::all_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
           column != nullptr && column->kind == "text" && filter.values.front().is_string() &&
           ColumnsHolding(table, filter.values.front().get<std::string>()) == 1;
  });
}

// Shows `time` of the rows the values pick, answered only where they hold one time: the look-up
// takes a column of years or dates only where the values name one row.
void ShowTimeOfNamedRows(Road& road, const VColumn& time) {
  Choices& choices = road.out.choices;
  road.noun_columns.clear();
  choices.columns = {time.name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.one_value_asked = true;
  road.out.hints.push_back(
      StrCat(time.name, " is shown for the rows the values pick, where they hold one"));
}

// True for a verb of making a work, plain or past ("compose", "written", "released"), not
// another word of the same start ("formal", "production").
bool MakingVerb(re2::StringPiece verb) {
  static const RE2 kForms(
      R"((?:compose|composed|write|wrote|written|record|recorded|release|released|publish|)"
      R"(published|produce|produced|make|made|build|built|create|created|found|founded|form|)"
      R"(formed|establish|established|paint|painted|design|designed|launch|launched|film|)"
      R"(filmed|premiere|premiered))");
  return RE2::FullMatch(verb, kForms);
}

// Takes the verb that says only that the thing asked happened: "was held", "took place",
// "did it happen".
void TakeVerbOfHappening(Road& road) {
  static const RE2 kTookPlace(
      R"(\b((?:take|takes|took|taken|taking)\s+place|happen|happened|occur|occurred)\s*[?.!]*\s*$)");
  // "When was it recorded", "X and Y were composed in what year": with one column of times in
  // the table, the time a work was made is that column's.
  static const RE2 kMade(
      R"(\b(?:was|were|is|are|did|does|do)\b.*\s((?:compos|writ|record|releas|publish|produc|mak|)"
      R"(build|built|creat|found|form|establish|paint|design|launch|film|premier)[a-z]*))"
      R"(\s*(?:(?:in|during)\s+(?:what|which)\s+year)?\s*[?.!]*\s*$)");
  TakeVerbOfBeingHeld(road);
  re2::StringPiece verb;
  if (RE2::PartialMatch(road.lowered, kTookPlace, &verb)) road.TakeIfFree(verb);
  if (RE2::PartialMatch(road.lowered, kMade, &verb) && MakingVerb(verb)) road.TakeIfFree(verb);
}

// True when the opening's verb is plural ("when were the finals"): every time is asked.
bool AsksPlural(const Road& road) {
  static const RE2 kPlural(
      R"(^\s*(?:when|(?:(?:in|during)\s+)?(?:what|which)\s+years?)\s+(?:were|are|have|do)\b)");
  return RE2::PartialMatch(road.lowered, kPlural);
}

// True when a condition alone names one row: a text value of a column with one row per value,
// or a year of a column of years.
bool FiltersNameOneRow(const Road& road, const VTable& table) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  return std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    return filter.op == "=" && filter.values.size() == 1 && column != nullptr &&
           (OneRowPerValue(table, *column) || YearNumber(*column));
  });
}

// Lets go of the grain "what year" that had no date to follow: it asked for a season or year.
void PlaceYearGrain(Road& road) {
  road.period_unplaced = false;
  std::erase_if(road.out.hints, [](const std::string& hint) {
    return hint.ends_with(" has no date to follow it by");
  });
}

}  // namespace

void TakeVerbOfBeingHeld(Road& road) {
  static const RE2 kHeld(R"(\b(?:was|were|is|are|be|been)\s+(held|staged|hosted)\s*[?.!]*\s*$)");
  // "When was the 1998 final held": the verb closes the question, after the thing named.
  static const RE2 kHeldAfter(
      R"(^\s*(?:when|(?:in\s+)?(?:what|which)\s+year)\s+(?:was|were|is|are)\s+\S.*\s)"
      R"((held|staged|hosted)\s*[?.!]*\s*$)");
  re2::StringPiece verb;
  if (RE2::PartialMatch(road.lowered, kHeld, &verb)) road.TakeIfFree(verb);
  if (RE2::PartialMatch(road.lowered, kHeldAfter, &verb)) road.TakeIfFree(verb);
}

const VColumn* PlainTimeColumn(const VTable& table) {
  const VColumn* plain = nullptr;
  for (const VColumn& column : table.Columns()) {
    const bool times = HoldsTimes(column);
    const bool seasons = HoldsSeasons(column) || HoldsYearlessDays(column);
    if (NamedPlainlyForTime(column) && !column.hidden) {
      // Two columns headed Year and Date: which one "when" means is not known. Seasons read as
      // dates ("2007-08" as August 2007) would show a day no cell says.
      if (plain != nullptr || (!times && !seasons) ||
          (column.kind == "date" && Words(column.name) == "season")) {
        return nullptr;
      }
      plain = &column;
    } else if (times) {
      return nullptr;
    }
  }
  return plain;
}

bool GroupingKeptToOneValue(const Choices& choices, const Grouping& grouping) {
  return grouping.grain.empty() &&
         std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
           return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
                  EqualFold(filter.column, grouping.column);
         });
}

void LetWhenAskForPlainTime(Road& road, const VTable* table) {
  if (table == nullptr) return;
  re2::StringPiece asks;
  bool year = false;
  if (!AsksWhen(road, &asks, &year)) return;
  const VColumn* time = PlainTimeColumn(*table);
  // "What year" of full dates asks for part of a cell, which a look-up does not show.
  if (time == nullptr || (year && !SaysYear(*time))) return;
  const size_t start = road.OffsetOf(asks);
  const bool grouped = year && GroupedByAskedYear(road, *time, asks);
  const bool unplaced = year && SaysYear(*time) && YearGrainUnplaced(road, asks);
  if (!grouped && !unplaced && !road.Free(start, start + asks.size())) return;
  if (!OnlyRowsPicked(road, *time, grouped)) return;
  // The groupings only restate the conditions or the year asked.
  road.out.group_at.clear();
  road.out.choices.groupings.clear();
  if (grouped) {
    road.out.wants_trend = false;
    road.grain.clear();
  }
  if (unplaced) PlaceYearGrain(road);
  // The look-up decides whether the rows picked are sure, and shows the column.
  road.noun_columns.push_back(time);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, asks.size()), "” asks for the ", time->name));
}

void TakeWhenOfPlainTimeShown(Road& road, const VTable* table) {
  if (table == nullptr) return;
  re2::StringPiece asks;
  bool year = false;
  const VColumn* time = PlainTimeColumn(*table);
  if (time == nullptr || !AsksWhen(road, &asks, &year) || (year && !SaysYear(*time))) return;
  Choices& choices = road.out.choices;
  const bool handed = road.noun_columns.size() == 1 && road.noun_columns.front() == time;
  if (handed && choices.output != "list" && choices.measures.empty() && choices.columns.empty() &&
      choices.groupings.empty() && !choices.top && !choices.row_place && !choices.period &&
      PickedByOneTextValueEach(road, *table)) {
    ShowTimeOfNamedRows(road, *time);
  }
  if (choices.output != "list" || choices.columns.size() != 1 || !choices.measures.empty() ||
      !choices.groupings.empty() || !EqualFold(time->name, choices.columns.front())) {
    return;
  }
  // Some of the words may be read already, as the grain "what year" was.
  if (year && SaysYear(*time) && YearGrainUnplaced(road, asks)) PlaceYearGrain(road);
  const size_t start = road.OffsetOf(asks);
  road.Take(start, start + asks.size());
  TakeVerbOfHappening(road);
  TakeVerbOfMeeting(road);
  TakeNounOfOccasion(road);
  // "When was the loss" presumes one; "when were the losses" asks for them all.
  if (!AsksPlural(road) && !FiltersNameOneRow(road, *table)) road.out.one_value_asked = true;
}

}  // namespace ks::answer::internal
