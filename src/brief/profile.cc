// File: brief/profile.cc
#include "brief/profile.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>

#include <algorithm>
#include <array>
#include <utility>

#include "answer/assembly/roles.h"
#include "answer/assembly/templates.h"
#include "answer/check.h"
#include "answer/figure_names.h"
#include "answer/period_phrases.h"
#include "answer/suggest.h"
#include "base/ascii.h"
#include "base/text.h"
#include "brief/card_text.h"
#include "live/answerkit/masking.h"

namespace ks::brief {
namespace {

using answer::Period;
using answer::VColumn;
using answer::VTable;

// A sample count at or above this says the samples were capped; the distinct count is better.
constexpr int64_t kSampleCap = 100;
// Measured in bytes, so text in a non-Latin script reaches the limit with fewer characters.
constexpr size_t kLongValueBytes = 40;
constexpr int64_t kMostGroups = 60;
// A money column whose name says it is a balance, limit or plan scores this much less.
constexpr int kNotTurnover = 8;
constexpr int kMeasureRole = 20;
// A column whose name earns no money weight and contains "balance" scores 1 - 8 = -7 and is
// refused, so the table falls back to another figure. With the measure role it scores 13 and
// passes.
constexpr int kLeastMoneyScore = -4;

constexpr std::array<std::string_view, 5> kNotTurnoverWords = {"outstanding", "balance", "limit",
                                                               "target", "budget"};

std::string Lower(std::string_view text) { return AsciiLower(text); }

bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Deductions add up: a name containing both "target" and "limit" loses 16. The measure role's 20
// points still outweigh two such words.
int MoneyScore(const VColumn& column) {
  const std::string name = Lower(column.name);
  int score = 1 + answer::MoneyWordWeight(name);
  for (std::string_view word : kNotTurnoverWords) {
    if (Has(name, word)) score -= kNotTurnover;
  }
  if (column.role == "measure") score += kMeasureRole;
  return score;
}

bool Usable(const VColumn& column) { return !column.hidden && !Personal(column); }

// The order, status, due, paid and quantity columns: the first of each.
void FindRoles(TableProfile& profile) {
  // The null checks make the first match in column order win. The stored pointers refer to the
  // vocabulary's own columns, not copies.
  for (const VColumn& column : profile.t->Columns()) {
    if (!Usable(column)) continue;
    const std::string& semantic = column.semantic;
    if (profile.order == nullptr && semantic == "order") profile.order = &column;
    // A status needs at least two sample values, since a column with one value separates nothing.
    if (profile.status == nullptr && semantic == "status" && column.kind == "text" &&
        column.samples.size() > 1) {
      profile.status = &column;
    }
    if (profile.due == nullptr && semantic == "due_date" && column.kind == "date") {
      profile.due = &column;
    }
    if (profile.paid == nullptr && semantic == "paid_date" && column.kind == "date") {
      profile.paid = &column;
    }
    if (profile.qty == nullptr && semantic == "quantity" && column.kind == "number") {
      profile.qty = &column;
    }
  }
  // This second pass overrides the quantity found above: a quantity column with the measure role
  // that is not the main one is preferred to whichever came first.
  for (const VColumn& column : profile.t->Columns()) {
    if (column.role == "measure" && !column.is_main && Usable(column) &&
        column.semantic == "quantity") {
      profile.qty = &column;
      break;
    }
  }
}

// The chosen measure, unless its column is a guess or no figure at all; a personal column is
// never shown, however it was chosen.
std::optional<answer::Measure> UsableMain(const TableProfile& profile,
                                          const std::optional<answer::Measure>& given) {
  if (!profile.main || !given) return std::nullopt;
  const VColumn* column = profile.t->Column(given->column);
  // The measure may name something that is not a column of this table, such as "*". There is no
  // column to inspect then, so the name alone is tested for personal data.
  if (column == nullptr) {
    if (live::answerkit::LooksPersonal(given->column)) return std::nullopt;
    return given;
  }
  if (Personal(*column)) return std::nullopt;
  const bool figure = column->semantic == "money" || column->semantic == "quantity";
  // Money and quantity columns pass even when their meaning was guessed. Any other column needs
  // the measure role and must not be a guess.
  if (!figure && (column->guessed || column->role != "measure")) return std::nullopt;
  return given;
}

// Picks a figure when the chosen measure does not apply, in falling order of preference: total
// money, total quantity, average price, row count. The last needs no column, so a table always
// ends up with some measure. FindRoles must have run first, because the quantity comes from the
// profile.
void ChooseOwnFigure(const answer::Vocab& vocab, TableProfile& profile) {
  const VColumn* best_money = nullptr;
  int best_score = 0;
  const VColumn* price = nullptr;
  for (const VColumn& column : profile.t->Columns()) {
    if (!Usable(column) || column.kind != "number") continue;
    if (column.semantic == "money") {
      const int score = MoneyScore(column);
      // The null test lets the first money column in even with a negative score; after that an
      // equal score does not displace it.
      if (best_money == nullptr || score > best_score) {
        best_money = &column;
        best_score = score;
      }
    }
    if (price == nullptr && column.semantic == "price") price = &column;
  }
  if (best_money != nullptr && best_score >= kLeastMoneyScore) {
    profile.measure = {.column = best_money->name, .agg = "sum", .from = "default"};
    profile.money = best_money;
  } else if (profile.qty != nullptr) {
    profile.measure = {.column = profile.qty->name, .agg = "sum", .from = "default"};
    // The quantity has become the figure itself, so it is cleared to keep it from also appearing
    // as a second quantity.
    profile.qty = nullptr;
  } else if (price != nullptr) {
    // Unit prices do not add up to a meaningful total, so they are averaged and the profile is
    // marked as not holding a total.
    profile.measure = {.column = price->name, .agg = "avg", .from = "default"};
    profile.counted = true;
  } else {
    profile.measure = {.name = CountName(*profile.t, vocab.source_name),
                       .column = "*",
                       .agg = "count",
                       .from = "default"};
    profile.counted = true;
  }
}

std::string MeasureName(const answer::Vocab& vocab, const TableProfile& profile) {
  // A published measure is named by the vocabulary; if its id is no longer found there, the
  // display name is left empty.
  if (profile.measure.measure_id != 0) {
    const answer::StoreMeasure* published = vocab.Measure(profile.measure.measure_id);
    return published == nullptr ? "" : published->name;
  }
  if (!profile.measure.name.empty()) return profile.measure.name;
  return WithAcronyms(answer::DefaultMeasureName(profile.measure, *profile.t));
}

// Due and paid dates are not used as the table's main date. If the default is one of them, the
// first date column with no stated meaning is taken instead; with none, the result is null and
// PeriodFor gives no periods for the table.
const VColumn* DateOf(const answer::Vocab& vocab, const VTable& table) {
  const VColumn* date = answer::DefaultDate(vocab, table);
  if (date != nullptr && date->semantic != "due_date" && date->semantic != "paid_date") {
    return date;
  }
  for (const VColumn* column : table.DateColumns()) {
    if (column->semantic.empty()) return column;
  }
  return nullptr;
}

std::vector<const VColumn*> DimsOf(const VTable& table) {
  std::vector<const VColumn*> dims;
  for (const VColumn* column : answer::Dimensions(table)) {
    if (Groupable(*column)) dims.push_back(column);
  }
  // Adds product, customer and person columns that the vocabulary's dimensions left out, after
  // those already listed. Comparing addresses prevents duplicates, which works because both lists
  // point at the same vocabulary columns.
  for (const VColumn& column : table.Columns()) {
    const std::string& semantic = column.semantic;
    if ((semantic == "product" || semantic == "customer" || semantic == "person") &&
        Groupable(column) && std::find(dims.begin(), dims.end(), &column) == dims.end()) {
      dims.push_back(&column);
    }
  }
  return dims;
}

}  // namespace

// The order of steps matters: the roles are found before the figure, which may take over the
// quantity, and the name is worked out once the measure is settled. The first and last days stay
// unset here, and the period functions depend on them.
TableProfile ProfileTable(const answer::Vocab& vocab, const VTable& table, const VTable* main_table,
                          const std::optional<answer::Measure>& main_measure) {
  TableProfile profile{.t = &table};
  profile.main = main_table != nullptr && main_table->ref == table.ref;
  FindRoles(profile);
  if (std::optional<answer::Measure> given = UsableMain(profile, main_measure)) {
    profile.measure = *given;
    if (const VColumn* column = table.Column(given->column)) {
      // A chosen measure whose column has no stated meaning is treated as money; one marked as a
      // quantity is not.
      if (column->semantic == "money" || column->semantic.empty()) profile.money = column;
      if (profile.qty == column) profile.qty = nullptr;
    }
  } else {
    ChooseOwnFigure(vocab, profile);
  }
  profile.mname = MeasureName(vocab, profile);
  profile.date = DateOf(vocab, table);
  profile.dims = DimsOf(table);
  return profile;
}

bool Personal(const VColumn& column) {
  return column.personal || live::answerkit::LooksPersonal(column.name);
}

int64_t ValueCount(const VColumn& column) {
  const int64_t samples = static_cast<int64_t>(column.samples.size());
  // With 100 samples and a distinct count of 2,400 the answer is 2,400; with 12 samples it is 12,
  // whatever the distinct count says. A negative distinct count becomes 0.
  if (samples >= 1 && samples < kSampleCap) return samples;
  return std::max<int64_t>(column.distinct, 0);
}

bool Groupable(const VColumn& column) {
  if (column.kind != "text" || column.hidden || Personal(column)) return false;
  if (column.role == "id" || column.role == "measure" || column.semantic == "order") return false;
  const int64_t count = ValueCount(column);
  const std::string& semantic = column.semantic;
  // For these kinds a count of 0, meaning unknown, is accepted and there is no upper limit. Only a
  // single known value rules the column out, as it would give one group.
  if (semantic == "person" || semantic == "customer" || semantic == "product") return count != 1;
  if (count == 0) return false;
  if (!column.samples.empty()) {
    const size_t long_values =
        std::count_if(column.samples.begin(), column.samples.end(),
                      [](const std::string& value) { return value.size() > kLongValueBytes; });
    // Rejects the column when more than half of its samples are long: 3 long values out of 5 fail
    // (5 < 6), while 2 out of 4 pass.
    if (column.samples.size() < 2 * long_values) return false;
  }
  return count >= 2 && count <= kMostGroups;
}

bool IsCurrencyCol(const VColumn& column) {
  return absl::StrContains(Lower(column.name), "currenc");
}

// The listed words must match the whole trimmed value, while the prefixes match its start. So
// "Others" and "Non-member" count as catch-alls, but "nonstop" does not, lacking the hyphen or
// space.
bool OtherBucket(std::string_view value) {
  const std::string text = Lower(TrimAsciiSpace(value));
  for (std::string_view empty : {"", "-", "na", "n/a", "misc", "none", "unknown"}) {
    if (text == empty) return true;
  }
  return absl::StartsWith(text, "non-") || absl::StartsWith(text, "non ") ||
         absl::StartsWith(text, "other");
}

const VColumn* BestOf(const std::vector<const VColumn*>& columns) {
  constexpr int kFewPlaces = 10;
  constexpr int kManyPlaces = 5;
  const VColumn* best = nullptr;
  int best_score = 0;
  for (const VColumn* column : columns) {
    const int64_t count = ValueCount(*column);
    // The number of values weighs more than the name: a state column with 28 values scores 10 + 3
    // = 13, a city column with 300 scores 5 + 2 = 7, and a region column with 2 scores just 3. On
    // equal scores the earlier column stays.
    int score = count >= 3 && count <= 40 ? kFewPlaces : count > 40 ? kManyPlaces : 0;
    const std::string name = Lower(column->name);
    if (absl::StrContains(name, "state") || absl::StrContains(name, "region")) {
      score += 3;
    } else if (absl::StrContains(name, "city")) {
      score += 2;
    }
    if (best == nullptr || score > best_score) {
      best = column;
      best_score = score;
    }
  }
  return best;
}

const VColumn* BestProduct(const std::vector<const VColumn*>& columns) {
  // A lower rank is better, and the tests run in order, so "product_sku" ranks 0 as a product
  // rather than 1 as a SKU.
  auto rank = [](const VColumn& column) {
    const std::string name = Lower(column.name);
    if (absl::StrContains(name, "product") || absl::StrContains(name, "item")) return 0;
    if (absl::StrContains(name, "sku")) return 1;
    if (absl::StrContains(name, "style") || absl::StrContains(name, "design")) return 2;
    return 3;
  };
  const VColumn* best = nullptr;
  for (const VColumn* column : columns) {
    if (best == nullptr || rank(*column) < rank(*best)) best = column;
  }
  return best;
}

std::optional<Period> PeriodFor(const CardEnv& env, const TableProfile& profile,
                                std::string_view phrase) {
  if (profile.date == nullptr) return std::nullopt;
  const answer::DataCalendarPair calendars = answer::DataCalendars(env.calendar, profile.latest);
  // Phrases about a period still running are read against the second calendar of the pair, all
  // others against the first.
  const bool so_far = Has(phrase, "so far");
  std::optional<Period> period =
      answer::Resolve(so_far ? calendars.second : calendars.first, phrase);
  if (!period) return std::nullopt;
  period->from = "user";
  if (calendars.moved) {
    // The data's own last quarter stays that quarter on later days.
    period->relative = false;
    // The label replaces the relative wording, so the phrase agrees with the dates now fixed.
    period->phrase = period->label;
  }
  return period;
}

// Counts the calendar months touched, not full ones: 15 November 2024 to 28 October 2025 gives 12
// + 10 - 11 + 1 = 12, and 31 January to 1 February gives 2.
int MonthsOf(const TableProfile& profile) {
  if (!profile.latest || !profile.earliest) return 0;
  return 12 * static_cast<int>(profile.latest->year() - profile.earliest->year()) +
         profile.latest->month() - profile.earliest->month() + 1;
}

std::optional<Period> TrendPeriod(const CardEnv& env, const TableProfile& profile) {
  // Data starting in the first week of a month counts that month as full.
  constexpr int kLastDayOfFullMonth = 7;
  std::optional<Period> period = PeriodFor(env, profile, "last 12 months");
  if (!period || !profile.earliest) return period;
  const std::optional<answer::DayRange> days = answer::PeriodDates(*period);
  // The data already reaches back to the start of the twelve months, so nothing needs trimming.
  if (!days || *profile.earliest <= days->start) return period;
  const absl::CivilMonth month(*profile.earliest);
  // Data starting on 5 March begins the trend on 1 March; data starting on 12 March begins it on 1
  // April, so a partial first month does not look like a low one.
  const absl::CivilDay first(profile.earliest->day() <= kLastDayOfFullMonth ? month : month + 1);
  const absl::CivilMonth end_month(days->end);
  // The civil day constructor normalises month 0 to December of the year before, so an end of 1
  // January gives 1 December.
  const absl::CivilDay month_before_end(end_month.year(), end_month.month() - 1, days->end.day());
  // Trimming must leave more than one month. With an end of 1 November, a start of 1 September is
  // used, but 1 October or later returns the untrimmed twelve months.
  if (first >= month_before_end) return period;
  // The same calendar that PeriodFor used for the twelve months, so the trimmed range is built
  // against the same day.
  const answer::Calendar calendar = answer::DataCalendars(env.calendar, profile.latest).first;
  Period range = calendar.Make("", "range", false, first, days->end);
  range.phrase = range.label;
  range.from = "user";
  return range;
}

// Prefers quarter against quarter and falls back to month against month when the data does not
// reach over the earlier quarter. If neither is covered, the current and previous periods stay
// empty. Without a last quarter, as for a table with no date, everything is absent.
ComparedPeriods ComparePeriods(const CardEnv& env, const TableProfile& profile) {
  ComparedPeriods out;
  const std::optional<Period> last_quarter = PeriodFor(env, profile, "last quarter");
  if (!last_quarter) return out;
  const answer::Calendar& calendar = env.calendar;
  if (std::optional<Period> before = calendar.Previous(*last_quarter);
      before && answer::Covered(*before, profile.earliest)) {
    out.current = last_quarter;
    out.previous = std::move(before);
  } else if (std::optional<Period> month = PeriodFor(env, profile, "last month")) {
    if (std::optional<Period> month_before = calendar.Previous(*month);
        month_before && answer::Covered(*month_before, profile.earliest)) {
      out.current = std::move(month);
      out.previous = std::move(month_before);
    }
  }
  if (std::optional<Period> year_before = calendar.YearBefore(*last_quarter);
      year_before && answer::Covered(*year_before, profile.earliest)) {
    out.year_current = last_quarter;
    out.year_previous = std::move(year_before);
  } else {
    // Without a covered year-earlier quarter, the year pair repeats the pair chosen above. With
    // data from 1 February 2025 and a last quarter of July to September 2025, both pairs compare
    // with April to June. If that pair is empty, this one is too.
    out.year_current = out.current;
    out.year_previous = out.previous;
  }
  // The comparison periods come from calendar arithmetic rather than PeriodFor, so their origin is
  // set here to match the current ones. Both need it, as the year pair holds its own copy.
  if (out.previous) out.previous->from = "user";
  if (out.year_previous) out.year_previous->from = "user";
  return out;
}

}  // namespace ks::brief
