/*
 * Turns the choices behind an answer into one first-person English sentence, built left to right
 * on a single string. How opens with what was listed or measured, then appends clauses that bring
 * their own leading comma, so a clause that does not apply is simply skipped and the sentence
 * still reads well. Filters, groupings, places and shares are worded by helpers that take the
 * table only to name columns. FilterText tries the calendar wordings first and falls back to a
 * general one, and PartText reuses it for parts that need their column named. No state is kept
 * between calls.
 */
#include "answer/how.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <array>
#include <cmath>
#include <string_view>

#include "answer/ascii.h"
#include "answer/calendar.h"
#include "answer/figure_names.h"
#include "answer/filter_values.h"
#include "answer/month_day.h"
#include "answer/ranked_place.h"
#include "answer/score_cells.h"
#include "answer/text_date_forms.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

// A filter value in an account: numbers with at most four decimals (12.5, 3, 0.25).
std::string FilterValueText(const nlohmann::json& value) {
  if (!value.is_number()) return ValueText(value);
  // Integers skip the route through double below, where very large ones (beyond 2^53) would lose
  // digits.
  if (value.is_number_integer()) return ValueText(value);
  std::string text = absl::StrFormat("%.4f", value.get<double>());
  // Infinity and NaN have no decimals to trim, so the text formatted above is dropped for them.
  if (!std::isfinite(value.get<double>())) return ValueText(value);
  while (text.ends_with('0')) text.pop_back();
  // The zeros are trimmed first and the point after them: 12.5 goes "12.5000" to "12.5", and 3.0
  // goes "3.0000" to "3." to "3". The point also stops the loop, so 100.0 keeps its own zeros and
  // reads "100".
  if (text.ends_with('.')) text.pop_back();
  // A tiny negative such as -0.00001 rounds to "-0.0000" and is trimmed to "-0"; the sign would
  // mean nothing to a reader.
  if (text == "-0") text = "0";
  return text;
}

// A part value: numbers in their shortest general form (1.5e+06, 2e-05).
std::string PartValueText(const nlohmann::json& value) {
  // Integers go through double here too, unlike in FilterValueText.
  if (value.is_number()) return GeneralNumber(value.get<double>());
  return ValueText(value);
}

// Gives one text per value in the same order, which FilterText relies on when it replaces
// values[at] after looking at filter.values[at]. The formatter is passed in because filters and
// parts of a share write numbers differently.
std::vector<std::string> Texts(const std::vector<nlohmann::json>& values,
                               std::string (*text_of)(const nlohmann::json&)) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const nlohmann::json& value : values) out.push_back(text_of(value));
  return out;
}

std::string GroupingText(const VTable* table, const Grouping& grouping) {
  const std::string chat = ChatOf(table, grouping.column);
  // Without a grain the column is grouped by its plain values, so its name is enough; with one the
  // text reads like "month of order date".
  if (grouping.grain.empty()) return chat;
  std::string grain = grouping.grain;
  if (grain == "fy") grain = "financial year";
  if (grain == "quarter") grain = "quarter (financial year)";
  return StrCat(grain, " of ", chat);
}

// Where the row shown stands in the file: ", from the first row in the file's order".
std::string RowPlaceText(const VTable* table, const RowPlace& at) {
  // The two "rows_" places mean a whole stretch of rows, so they are worded apart from the single
  // neighbouring row that "after" and "before" mean at the end.
  if (at.place == "rows_after" || at.place == "rows_before") {
    return StrCat(", over the rows ", at.place == "rows_after" ? "after" : "before",
                  " the one where ", ChatOf(table, at.column), " is ", at.value,
                  ", in the file's order");
  }
  if (at.place == "beside") {
    return StrCat(", from the rows right before and right after the one where ",
                  ChatOf(table, at.column), " is ", at.value, ", in the file's order");
  }
  // Any other place is a position in the file itself, such as "first". It goes into the text as it
  // stands, and the column and value of the place are not used.
  if (at.place != "after" && at.place != "before") {
    return StrCat(", from the ", at.place, " row in the file's order");
  }
  return StrCat(", from the row right ", at.place, " the one where ", ChatOf(table, at.column),
                " is ", at.value, ", in the file's order");
}

}  // namespace

std::string JoinOr(const std::vector<std::string>& texts, std::string_view word) {
  if (texts.empty()) return "";
  if (texts.size() == 1) return texts.front();
  // At least two texts are left here, so end() - 1 is valid. The comma join leaves out the last
  // text, which the word then introduces: two texts give "North or East", three give "North, East
  // or West".
  std::string out = absl::StrJoin(texts.begin(), texts.end() - 1, ", ");
  StrAppend(&out, " ", word, " ", texts.back());
  return out;
}

std::optional<std::string> MonthKept(const Filter& filter) {
  constexpr int kMonths = 12;
  if (filter.op != "month" || filter.values.size() != 1 || !filter.values[0].is_number()) {
    return std::nullopt;
  }
  const double month = filter.values[0].get<double>();
  // The range is checked before the cast to int, and a fraction such as 7.5 is refused rather than
  // cut to July. The empty result sends FilterText on to its general wording.
  if (month < 1 || month > kMonths || std::trunc(month) != month) return std::nullopt;
  return UpperFirst(MonthAsWritten(static_cast<int>(month), "%B"));
}

std::optional<std::string> DayOfYearKept(const Filter& filter) {
  if (filter.op != "month_day" || filter.values.size() != 1) return std::nullopt;
  const std::optional<MonthDay> day = MonthDayOf(filter.values[0]);
  if (!day) return std::nullopt;
  return StrCat(UpperFirst(MonthAsWritten(day->month, "%B")), " ", day->day);
}

std::optional<std::string> WeekdaysKept(const Filter& filter) {
  // Days count from Monday as 1 to Sunday as 7, hence the - 1 when indexing: 6 and 7 give
  // "Saturdays and Sundays".
  static constexpr std::array<std::string_view, 7> kDays = {
      "Mondays", "Tuesdays", "Wednesdays", "Thursdays", "Fridays", "Saturdays", "Sundays"};
  if (filter.op != "weekday" || filter.values.empty()) return std::nullopt;
  std::vector<std::string> days;
  for (const nlohmann::json& value : filter.values) {
    // A value that is not a number becomes 0, which the range check below refuses. One bad value
    // gives up the whole wording, so no day is silently left out of the account.
    const double day = value.is_number() ? value.get<double>() : 0;
    if (day < 1 || day > static_cast<double>(kDays.size()) || std::trunc(day) != day) {
      return std::nullopt;
    }
    days.emplace_back(kDays[static_cast<size_t>(day) - 1]);
  }
  return JoinOr(days, "and");
}

std::string FilterText(const VTable* table, const Filter& filter) {
  // The three calendar wordings come before the general one because their values are plain codes:
  // a "month" filter with 7 should read "is in July of any year". Each helper checks the operator
  // itself, so at most one of them matches.
  if (const std::optional<std::string> month = MonthKept(filter)) {
    return StrCat(ChatOf(table, filter.column), " is in ", *month, " of any year");
  }
  if (const std::optional<std::string> days = WeekdaysKept(filter)) {
    return StrCat(ChatOf(table, filter.column), " falls on ", *days);
  }
  if (const std::optional<std::string> day = DayOfYearKept(filter)) {
    return StrCat(ChatOf(table, filter.column), " is on ", *day, " of any year");
  }
  if (!filter.figure_of.empty()) {
    // The copy has figure_of cleared, so the recursive call words the bare filter and cannot come
    // back to this branch.
    Filter plain = filter;
    plain.figure_of.clear();
    return StrCat(FilterText(table, plain), ", ", filter.figure_of);
  }
  std::string name = ChatOf(table, filter.column);
  if (!filter.pair.empty()) name = StrCat("the ", PairFigureWords(filter.pair), " of ", name);
  std::vector<std::string> values = Texts(filter.values, FilterValueText);
  // A named row's figure not yet looked up is said as whose it is.
  for (size_t at = 0; at < values.size(); ++at) {
    if (const std::optional<NamedRow> row = AsRowReference(filter.values[at])) {
      values[at] = StrCat("the ", name, " of ", FilterValueText(row->value));
    } else if (const std::optional<std::string> other = AsColumnReference(filter.values[at])) {
      // The value stands for another column of the same row, so the text names that column instead
      // of printing the reference.
      values[at] = StrCat("its own ", ChatOf(table, *other));
    }
  }
  if (filter.op == "in") return StrCat(name, " is ", JoinOr(values, "or"));
  if (filter.op == "not_in") return StrCat(name, " is not ", JoinOr(values, "or"));
  if (filter.op == "between") {
    // The check of choices refuses a range short of two values; name what there is.
    if (values.size() < 2) return StrCat(name, " is between ", JoinOr(values, "and"));
    return absl::StrFormat("%s is between %s and %s", name, values[0], values[1]);
  }
  // The two null tests return before the general wording, which would append a list of values they
  // do not need.
  if (filter.op == "is_null") return name + " is empty";
  if (filter.op == "not_null") return name + " is not empty";
  // An operator without a label is printed as it is spelled in the filter.
  const std::optional<std::string_view> words = OperatorLabel(filter.op);
  return StrCat(name, " ", words ? *words : std::string_view(filter.op), " ",
                absl::StrJoin(values, ", "));
}

// ", keeping only the route id values whose count of rows is less than 60".
std::string HavingText(const VTable* table, const Having& having) {
  const Measure& figure = having.figure;
  std::string what;
  if (figure.agg == "count" && (figure.column == "*" || figure.column.empty())) {
    what = "count of rows";
  } else if (figure.agg == "sum") {
    what = StrCat("total ", ChatOf(table, figure.column));
  } else {
    what = StrCat("count of ", figure.agg == "count_distinct" ? "different " : "",
                  ChatOf(table, figure.column), " values");
  }
  // A grain is made plural by adding "s", as in "months of order date"; without one the groups are
  // the column's own values, as in "route id values".
  const std::string groups = having.grain.empty()
                                 ? StrCat(ChatOf(table, having.column), " values")
                                 : StrCat(having.grain, "s of ", ChatOf(table, having.column));
  const std::optional<std::string_view> words = OperatorLabel(having.op);
  // Wrapping the limit as JSON lets it share the number format of filter values, so 60.0 reads
  // "60".
  return StrCat(", keeping only the ", groups, " whose ", what, " ",
                words ? *words : std::string_view(having.op), " ",
                FilterValueText(nlohmann::json(having.value)));
}

namespace {

// A part kept by a yes or no column's one value is named by the column: "churned" for its
// rows marked true, "not churned" for those marked false. "True" alone says nothing of what
// was counted.
std::optional<std::string> FlagPartText(const Filter& filter, const VTable* table) {
  // The JSON type decides, so the text "true" does not count as a flag.
  if (filter.op != "=" || filter.values.size() != 1 || !filter.values.front().is_boolean()) {
    return std::nullopt;
  }
  const std::string name = ChatOf(table, filter.column);
  return filter.values.front().get<bool>() ? name : StrCat("not ", name);
}

}  // namespace

std::string PartText(const std::vector<Filter>& share_of, const VTable* table) {
  std::vector<std::string> pieces;
  for (const Filter& filter : share_of) {
    // The flag wording must be tried first, since a yes or no filter with "=" would also match the
    // next branch and read only as its value.
    if (std::optional<std::string> flag = FlagPartText(filter, table)) {
      pieces.push_back(std::move(*flag));
    } else if ((filter.op == "=" || filter.op == "in") && !filter.values.empty()) {
      // The column name is left out here: region in North and East reads "North or East". Other
      // operators need the column to make sense and go to FilterText.
      pieces.push_back(JoinOr(Texts(filter.values, PartValueText), "or"));
    } else {
      pieces.push_back(FilterText(table, filter));
    }
  }
  return absl::StrJoin(pieces, ", ");
}

std::string MeasureVerb(const VTable* table, const Measure& measure) {
  // A published measure is told by its name alone and returns before the per, over and weight
  // endings.
  if (measure.measure_id != 0) return "worked out " + measure.name;
  const std::string chat = ChatOf(table, measure.column);
  std::string verb;
  if (measure.agg == "avg") {
    verb = "averaged " + chat;
  } else if (measure.agg == "median") {
    verb = "found the median " + chat;
  } else if (measure.agg == "max") {
    verb = "found the largest " + chat;
  } else if (measure.agg == "min") {
    verb = "found the smallest " + chat;
  } else if (measure.agg == "count") {
    verb = measure.column == "*" || measure.column.empty() ? "counted the rows" : "counted " + chat;
  } else if (measure.agg == "count_distinct") {
    verb = "counted the different " + chat;
  } else {
    // An aggregation not named above is worded as a sum, so a new one needs its own branch.
    verb = "added up " + chat;
  }
  // The endings add up in this order, for example "added up amount per order id, divided by the
  // total of quantity".
  if (!measure.per.empty()) StrAppend(&verb, " per ", ChatOf(table, measure.per));
  if (!measure.over.empty())
    StrAppend(&verb, ", divided by the total of ", ChatOf(table, measure.over));
  if (!measure.weight.empty())
    StrAppend(&verb, ", each row counted as many times as its ", ChatOf(table, measure.weight));
  return verb;
}

const StoreMeasure* PackMeasure(const Vocab* vocab, const Measure& measure) {
  if (vocab == nullptr || measure.measure_id == 0) return nullptr;
  const StoreMeasure* published = vocab->Measure(measure.measure_id);
  if (published == nullptr) return nullptr;
  const std::string& description = published->description;
  // A pack's measure is recognised by the wording of its description alone: it must start with the
  // measure's name and " as the " and contain the phrase below. Changing that wording where
  // descriptions are written makes this return null, and How then leaves the definition out.
  if (!description.starts_with(published->name + " as the ") ||
      !Contains(description, " pack defines it: ")) {
    return nullptr;
  }
  return published;
}

std::string How(const Choices& choices, const Vocab* vocab, const VTable* table,
                const RegionFacts& region) {
  const std::string label = table != nullptr ? table->label : choices.table;
  std::string out = "I ";
  // A list that also has measures is told by its measures, not its columns.
  if (choices.output == "list" && choices.measures.empty()) {
    std::vector<std::string> names;
    for (const std::string& column : choices.columns) names.push_back(ChatOf(table, column));
    StrAppend(&out, "listed ", JoinOr(names, "and"), " from ", label);
  } else {
    std::vector<std::string> verbs;
    for (const Measure& measure : choices.measures) verbs.push_back(MeasureVerb(table, measure));
    StrAppend(&out, JoinOr(verbs, "and"), " from ", label);
  }

  if (choices.period && !choices.date_column.empty()) {
    const std::string date = ChatOf(table, choices.date_column);
    if (const std::optional<DayRange> days = PeriodDates(*choices.period)) {
      out += absl::StrFormat(", for %s from %s to %s", date, DayLabel(days->start, region),
                             DayLabel(days->end - 1, region));
    } else {
      out += absl::StrFormat(", for %s %s", date, LowerFirst(choices.period->label));
    }
  }
  // A comparison that gives no dates is left out, while a period without dates falls back to its
  // label.
  if (choices.compare) {
    if (const std::optional<DayRange> days = PeriodDates(*choices.compare)) {
      out += absl::StrFormat(", compared with %s to %s", DayLabel(days->start, region),
                             DayLabel(days->end - 1, region));
    }
  }
  if (!choices.filters.empty()) {
    std::vector<std::string> texts;
    for (const Filter& filter : choices.filters) texts.push_back(FilterText(table, filter));
    StrAppend(&out, ", keeping rows where ", JoinOr(texts, "and"));
  }
  if (choices.row_place) out += RowPlaceText(table, *choices.row_place);
  if (choices.having) out += HavingText(table, *choices.having);
  if (!choices.share_of.empty()) {
    StrAppend(&out, ", and worked out the share where ", PartText(choices.share_of, table));
  }
  if (!choices.groupings.empty()) {
    std::vector<std::string> texts;
    for (const Grouping& grouping : choices.groupings)
      texts.push_back(GroupingText(table, grouping));
    StrAppend(&out, ", by ", JoinOr(texts, "and"));
  }
  // A place of 2 or more means one ranked place, not the first n rows, so it is tested before the
  // general top wording.
  if (choices.top && choices.top->place > 1) {
    StrAppend(&out, ", keeping the ", RankedPlaceWords(*choices.top),
              " place, where equal figures share one");
  } else if (choices.top) {
    out += absl::StrFormat(choices.top->asc ? ", keeping the lowest %d" : ", keeping the top %d",
                           choices.top->n);
  }
  if (choices.output == "longest_run" && choices.sort) {
    // Without a table the kind of the sort column is unknown, and the "apart" wording is used.
    const VColumn* order = table == nullptr ? nullptr : table->Column(choices.sort->column);
    if (order != nullptr && order->kind == "date") {
      StrAppend(&out, ", in the longest run of them next to each other by ",
                ChatOf(table, choices.sort->column));
    } else {
      StrAppend(&out, ", in the longest run of them one ", ChatOf(table, choices.sort->column),
                " apart");
    }
  }
  out += ".";
  // Pack definitions are added as text of their own, so they must follow the full stop that closes
  // the account.
  for (const Measure& measure : choices.measures) {
    if (const StoreMeasure* published = PackMeasure(vocab, measure)) {
      StrAppend(&out, " ", published->description);
    }
  }
  return out;
}

std::string AnchorText(const Choices& choices, const Calendar& calendar) {
  // Either period being relative is enough, as both would be counted from the same anchor.
  const bool relative = (choices.period && choices.period->relative) ||
                        (choices.compare && choices.compare->relative);
  if (!calendar.data_anchor || !relative) return "";
  return absl::StrFormat(
      "Relative periods such as \u201Clast month\u201D were counted from %s, the latest date in "
      "the data.",
      DayLabel(*calendar.data_anchor, calendar.region));
}

}  // namespace ks::answer
