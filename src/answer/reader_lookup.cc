// Look-ups: a question about one row ("what is the capital of Norway", "who won in 2004") picks
// its rows by an exact value and shows one column of them. A wrong row shown with confidence is
// worse than no answer, so every doubt leaves the reading as it was.
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "answer/text_rank_forms.h"
#include "answer/time_rows.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True when the reading's period is one calendar day ("on 2015-06-01", "on 4 July 2014"), or it
// keeps one day of the year of the dates ("on October 3"), and the table has one date column
// for it to pick the rows by.
bool PicksOneDay(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  const VColumn* time = TimeColumn(table);
  if (time == nullptr || time->kind != "date") return false;
  if (!choices.period) {
    return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
      return filter.op == "month_day" && filter.from == "user" &&
             EqualFold(filter.column, time->name);
    });
  }
  return choices.period->kind == "day" &&
         (choices.date_column.empty() || EqualFold(choices.date_column, time->name));
}

// True when the reading asks for something beyond the cells of the picked rows. One day said
// picks rows as a value does.
bool AsksForMore(const Road& road, bool one_day) {
  // "busiest destination from SFO" ranks the destinations of SFO's rows, read later.
  static const RE2 kBusy(R"(\b(busiest|quietest)\b)");
  re2::StringPiece busy;
  if (RE2::PartialMatch(road.lowered, kBusy, &busy)) {
    const size_t at = road.OffsetOf(busy);
    if (road.Free(at, at + busy.size())) return true;
  }
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  return !out.shortcut.empty() || !choices.measures.empty() || !choices.chart.empty() ||
         (choices.period && !one_day) || choices.compare || choices.top || out.wants_rank ||
         out.wants_share || out.wants_change || out.wants_trend || out.wants_list ||
         !choices.share_of.empty();
}

// "what is the capital of Texas" over us_state_capitals: the rows' own noun said before "of"
// asks for what names the row, the one text column the table's name leaves (city); null when
// no such column is sure or the question keeps rows by it.
const VColumn* EntityAskedByRowNoun(const Road& road, const VTable& table) {
  static const RE2 kOf(R"(^\s+of\b)");
  const bool noun_before_of =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& noun) {
        const std::string_view after = std::string_view(road.lowered).substr(noun.second);
        return RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kOf);
      });
  if (!noun_before_of) return nullptr;
  const VColumn* entity = EntityOfTableName(table);
  const std::vector<Filter>& filters = road.out.choices.filters;
  if (entity == nullptr || std::any_of(filters.begin(), filters.end(), [&](const Filter& filter) {
        return EqualFold(filter.column, entity->name);
      })) {
    return nullptr;
  }
  return entity;
}

}  // namespace

const VColumn* AskedColumn(const Road& road, const VTable& table) {
  std::vector<const VColumn*> asked;
  for (const Grouping& grouping : road.out.choices.groupings) {
    asked.push_back(grouping.grain.empty() ? table.Column(grouping.column) : nullptr);
  }
  asked.insert(asked.end(), road.identifiers_named.begin(), road.identifiers_named.end());
  asked.insert(asked.end(), road.noun_columns.begin(), road.noun_columns.end());
  const Choices& choices = road.out.choices;
  if (asked.empty() && choices.date_column_from == "user" && !choices.period) {
    // "what was the end date of the Season of Belonging": a date named with no period to bound
    // is the date asked for.
    asked.push_back(table.Column(choices.date_column));
  }
  // "which state has Phoenix as its capital" names the capital for its value: of two columns
  // named, the one a value said picks rows by is the condition, not the cell asked for.
  if (asked.size() > 1) {
    std::erase_if(asked, [&](const VColumn* column) {
      return column != nullptr &&
             std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
               return filter.from == "user" && (filter.op == "=" || filter.op == "in") &&
                      EqualFold(filter.column, column->name);
             });
    });
  }
  return asked.size() == 1 ? asked.front() : nullptr;
}

namespace {

// True for a comparison a number column may be filtered by.
bool NumberComparison(std::string_view op) {
  return op == "=" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "between";
}

// True when every value is a text that one text column of the table holds, and only one.
bool HeldByOneColumnEach(const VTable& table, const std::vector<nlohmann::json>& values) {
  return !values.empty() && std::all_of(values.begin(), values.end(), [&](const auto& value) {
    return value.is_string() && ColumnsHolding(table, value.template get<std::string>()) == 1;
  });
}

// True when the filter keeps the cells that hold a code in brackets ("(SWE)" of "Bo Lind
// (SWE)"): a mark of what each cell names, not a part of what the question asks for, as a year
// inside a text ("2006" of "2006–07") may be.
bool MarksCells(const Filter& filter) {
  static const RE2 kBracketedCode(R"(^\([A-Z]{3}\)$)");
  return filter.op == "contains" && filter.values.size() == 1 &&
         filter.values.front().is_string() &&
         RE2::FullMatch(filter.values.front().get<std::string>(), kBracketedCode);
}

// True when the filters pick rows by exact text values and number comparisons only, none is on
// the asked column, and the rows picked are certain: a text value or a year names one row, or
// the asked column holds one row per value, seen or told by its counts ("which river ...",
// listed whichever rows match).
// Values of the asked column left out ("which team besides Alpha ...") only strike those rows
// from the list; the other filters still have to pick it. A code marking the asked column's
// cells ("athletes from Sweden" over "Bo Lind (SWE)") picks the rows where that column names
// each row once. Values of another text column said after "not" ("which rider was not from
// France") keep every other row, so they pick rows only where the asked column names each row
// once. Two values said as "A or B" are left: they may set the rows against each other ("who
// had more, A or B").
bool PicksRows(const VTable& table, const std::vector<Filter>& filters, const VColumn& asked) {
  bool picks = false;
  bool kept = false;
  for (const Filter& filter : filters) {
    const bool negated = filter.op == "!=" || filter.op == "not_in";
    if (filter.from == "user" && EqualFold(filter.column, asked.name) && negated) continue;
    kept = true;
    if (filter.from == "user" && EqualFold(filter.column, asked.name) && MarksCells(filter)) {
      continue;
    }
    const VColumn* column = table.Column(filter.column);
    if (filter.from != "user" || column == nullptr || EqualFold(filter.column, asked.name)) {
      return false;
    }
    if (column->kind == "text") {
      if (negated) {
        if (!HeldByOneColumnEach(table, filter.values)) return false;
        continue;
      }
      if (filter.op != "=" || filter.values.size() != 1) return false;
      // A cell text that two columns hold may mean either.
      if (!HeldByOneColumnEach(table, filter.values)) return false;
      picks = picks || OneRowPerValue(table, *column);
    } else if (column->kind == "number" && NumberComparison(filter.op)) {
      // A year read from the question ("in 2004") names the row of that year, and an exact
      // figure the rows of that figure, each its own where the asked column names every row once
      // ("which municipality has 1,618 people").
      picks = picks || (filter.op == "=" && (YearNumber(*column) || EachOnItsOwnRow(table, asked)));
    } else {
      return false;
    }
  }
  return kept && (picks || EachOnItsOwnRow(table, asked));
}

}  // namespace

int ColumnsHolding(const VTable& table, const std::string& value) {
  int holding = 0;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text" || (column.personal && !column.looked_up)) continue;
    const auto same = [&](const std::string& sample) { return EqualFold(sample, value); };
    if (std::any_of(column.samples.begin(), column.samples.end(), same)) ++holding;
  }
  return holding;
}

const VColumn* ColumnOfWho(const Road& road, const VTable& table) {
  static const RE2 kWho(R"(^\s*(?:who|whom)\s)");
  if (!RE2::PartialMatch(road.lowered, kWho)) return nullptr;
  const VColumn* who = ColumnAskedByWho(table);
  if (who == nullptr || who->hidden) return nullptr;
  // A second column of names ("Winner name" beside "Runner-up name") leaves whom unsure.
  static const RE2 kNamed(R"((?:^|\s)names?$)");
  for (const VColumn& column : table.Columns()) {
    if (&column != who && column.kind == "text" && !column.hidden &&
        RE2::PartialMatch(Words(column.name), kNamed)) {
      return nullptr;
    }
  }
  return who;
}

bool OneRowPerValue(const VTable& table, const VColumn& column) {
  // The cells looked up for the question are all the reading can name of their column.
  if (column.looked_up) return column.kind == "text" && column.one_row_each;
  return column.kind == "text" && table.rows > 0 && !column.samples.empty() &&
         static_cast<int64_t>(column.samples.size()) == table.rows;
}

bool EachOnItsOwnRow(const VTable& table, const VColumn& column) {
  return OneRowPerValue(table, column) ||
         (column.kind == "text" && table.rows > 0 && column.distinct == table.rows &&
          column.filled == table.rows);
}

namespace {

// True when the one condition said keeps two or more rows by name, the names joined by "and"
// ("Ana Park and Li Wei were both from which country"), each a cell of that column alone: the
// question asks for the cell those rows share. "A or B" sets the rows against each other, and a
// question opening with a verb asks yes or no; both are read elsewhere.
bool NamesRowsTogether(const Road& road, const VTable& table, const VColumn& asked) {
  const std::vector<Filter>& filters = road.out.choices.filters;
  if (filters.size() != 1) return false;
  const Filter& filter = filters.front();
  const VColumn* column = table.Column(filter.column);
  if (filter.from != "user" || filter.op != "in" || filter.values.size() < 2 || column == nullptr ||
      column->kind != "text" || column == &asked) {
    return false;
  }
  for (const nlohmann::json& value : filter.values) {
    if (!value.is_string() || ColumnsHolding(table, value.get<std::string>()) != 1) return false;
  }
  static const RE2 kJoined(R"(\band\b)");
  static const RE2 kAsked(R"(\b(?:what|which)\b)");
  static const RE2 kSetAgainst(
      R"(\b(?:or|either|neither|nor|versus|vs|than|between|other|others|besides|except|same|)"
      R"(combined|together|difference)\b)");
  static const RE2 kYesOrNo(
      R"(^\s*(?:is|are|was|were|do|does|did|has|have|had|can|could|will|would)\b)");
  return RE2::PartialMatch(road.lowered, kJoined) && RE2::PartialMatch(road.lowered, kAsked) &&
         !RE2::PartialMatch(road.lowered, kSetAgainst) &&
         !RE2::PartialMatch(road.lowered, kYesOrNo);
}

// "what result do A and B share": the closing verb says the rows hold the same cell; no share of
// a whole is asked.
bool ClosesWithShareVerb(const Road& road) {
  static const RE2 kShare(R"(\b(?:do|does|did)\b.*\bshare\s*[?.!]*\s*$)");
  return road.out.wants_share && road.out.choices.measures.empty() &&
         RE2::PartialMatch(road.lowered, kShare);
}

// Takes "both" and "each", which only say that every row named holds the cell.
void TakeWordsOfShared(Road& road) {
  static const RE2 kShared(R"(\b(both|each)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kShared, &word)) {
    road.TakeIfFree(word);
  }
}

// The places of a ranking kept with their tie marks ("T2") when they are the one figure read,
// with no word of how to take it and nothing to group by: "what place did X finish" asks for the
// cell as written, where a total or average of places means nothing. Null otherwise.
const VColumn* PlaceAskedAsFigure(const Road& road, const VTable& table) {
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty()) return nullptr;
  const Measure& measure = choices.measures.front();
  // A sum is what a figure read with no word of how to take it gets; places never add up.
  if (measure.agg != "sum" || !measure.per.empty() || !measure.over.empty() ||
      measure.measure_id != 0) {
    return nullptr;
  }
  const VColumn* column = table.Column(measure.column);
  return column != nullptr && column->text_number == kTiedRankUnit ? column : nullptr;
}

// Shows the asked column (`place` where not null, else the one the question names) of the rows
// the values pick; false, with nothing changed, when the rows or the column are not sure.
bool ShowCellOf(Road& road, const VTable& table, bool share_verb, const VColumn* place) {
  const bool one_day = PicksOneDay(road, table);
  // "Who had the same nationality as X" asks for the others, not X's own cell.
  if (AsksForMore(road, one_day) || SaysSameAs(road)) return false;
  Choices& choices = road.out.choices;
  const VColumn* asked = place != nullptr ? place : AskedColumn(road, table);
  if (asked == nullptr) asked = EntityAskedByRowNoun(road, table);
  if (asked == nullptr) asked = ColumnOfWho(road, table);
  if (asked == nullptr || asked->personal) return false;
  const bool together = NamesRowsTogether(road, table, *asked);
  if (share_verb && !together) return false;
  // "what was the weather on 2015-06-01": a text cell of the day's rows, shown only when they
  // hold one where the day may have several rows.
  const bool of_day = one_day && !together && asked->kind == "text" && !asked->hidden &&
                      std::all_of(choices.filters.begin(), choices.filters.end(),
                                  [](const Filter& filter) { return filter.from == "user"; });
  if (of_day && !OneRowEachTime(table, *TimeColumn(table))) road.out.one_value_asked = true;
  if (!together && !of_day && !PicksRows(table, choices.filters, *asked) &&
      !OneValueOfRows(road, table, *asked)) {
    return false;
  }
  choices.groupings.clear();
  road.out.group_at.clear();
  road.identifiers_named.clear();
  road.noun_columns.clear();
  choices.columns = {asked->name};
  if (EqualFold(choices.date_column, asked->name)) {
    choices.date_column.clear();
    choices.date_column_from.clear();
  }
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat(asked->name, " is shown for the rows the values pick"));
  if (together) {
    // The rows named may hold different cells; then the question's premise fails, and the
    // engine answers only when they hold one.
    road.out.one_value_asked = true;
    TakeWordsOfShared(road);
    road.out.hints.push_back(StrCat("the rows named must share one ", asked->name));
  }
  TakeVerbOfLookUp(road);
  return true;
}

// ShowCellOf, the place of a ranking read as a figure taken for the cell asked where there is
// one, and left as a figure when no row is sure.
bool ShowAskedCell(Road& road, const VTable& table, bool share_verb) {
  const VColumn* place = PlaceAskedAsFigure(road, table);
  if (place == nullptr) return ShowCellOf(road, table, share_verb, nullptr);
  std::vector<Measure> measures = std::exchange(road.out.choices.measures, {});
  if (ShowCellOf(road, table, share_verb, place)) return true;
  road.out.choices.measures = std::move(measures);
  return false;
}

}  // namespace

void ReadLookup(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const bool share_verb = ClosesWithShareVerb(road);
  if (share_verb) road.out.wants_share = false;
  if (!ShowAskedCell(road, *table, share_verb)) road.out.wants_share |= share_verb;
}

}  // namespace ks::answer::internal
