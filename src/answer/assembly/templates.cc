/*
 * Builds ready-made question cards from a vocabulary. Templates takes the table and measure from
 * MainMeasure, resolves its periods through a PeriodMaker on the calendars from DataCalendars,
 * then fills one Choices per template and keeps those that Check accepts. Covered decides when a
 * comparison must fall back to periods the data reaches. A MainMeasureOf points into the Vocab it
 * came from, so that vocabulary must stay alive and unchanged while the result is used. Without a
 * main measure there are no cards.
 */
#include "answer/assembly/templates.h"

#include <algorithm>
#include <array>
#include <utility>

#include "answer/ascii.h"
#include "answer/assembly/choice_words.h"
#include "answer/check.h"
#include "answer/period_phrases.h"
#include "answer/suggest.h"

namespace ks::answer {
namespace {

struct Template {
  std::string_view id;
  std::string_view title;
};

// The order here is the order of the cards. Templates branches on the ids, and an id without a
// branch of its own is treated as "lookup", so a new entry needs a new branch.
constexpr std::array<Template, 6> kTemplates = {{
    {"winning", "Who's winning"},
    {"changed", "What changed"},
    {"slipping", "Who's slipping"},
    {"compare", "Compare two things"},
    {"trend", "Show a trend"},
    {"lookup", "Look up one number"},
}};

// The first visible column marked as main wins, in table order and then column order.
std::optional<MainMeasureOf> DictionaryMain(const Vocab& vocab) {
  for (const VTable& table : vocab.Tables()) {
    for (const VColumn& column : table.Columns()) {
      if (column.role == "measure" && column.is_main && !column.hidden) {
        return MainMeasureOf{&table, {.column = column.name, .agg = "sum", .from = "dictionary"}};
      }
    }
  }
  return std::nullopt;
}

// A measure whose table is not in the vocabulary is passed over. The result carries a measure id
// in place of a column and aggregate.
std::optional<MainMeasureOf> PublishedMain(const Vocab& vocab) {
  for (const StoreMeasure& measure : vocab.measures) {
    if (const VTable* table = vocab.Table(measure.table_ref)) {
      return MainMeasureOf{table, {.measure_id = measure.id, .from = "dictionary"}};
    }
  }
  return std::nullopt;
}

// Ranks how likely a money column is to be the headline figure. An INR column "net_sales" in a
// table with groupings scores 3 + 1 + 1 + 2 = 7; "outstanding_amount" in another currency scores 1
// + 1 - 3 + 2 = 1. Each balance-like word subtracts again, while price, rate and cost together
// subtract once.
int MoneyScore(const VColumn& column, bool has_groupings) {
  std::string lower = Lower(column.name);
  int score = column.ColumnFormat().currency == "INR" ? 3 : 1;
  for (std::string_view word : {"net", "sales", "revenue", "amount", "value"}) {
    if (Contains(lower, word)) ++score;
  }
  if (ContainsAny(lower, {"price", "rate", "cost"})) score -= 2;
  for (std::string_view word : {"outstanding", "balance", "limit", "due", "target"}) {
    if (Contains(lower, word)) score -= 3;
  }
  if (has_groupings) score += 2;
  return score;
}

std::optional<MainMeasureOf> MoneyMain(const Vocab& vocab) {
  std::vector<const VTable*> tables;
  for (const VTable& table : vocab.Tables()) tables.push_back(&table);
  // Views come before tables, then larger before smaller; the stable sort leaves equal ones in
  // vocabulary order. Pointers are sorted so that the vocabulary itself keeps its order.
  std::stable_sort(tables.begin(), tables.end(), [](const VTable* a, const VTable* b) {
    bool a_view = a->kind == "view", b_view = b->kind == "view";
    if (a_view != b_view) return a_view;
    return a->rows > b->rows;
  });
  const VTable* best_table = nullptr;
  const VColumn* best = nullptr;
  // Starting from 0 means a column needs at least 1 point: "unit_price" outside INR and without
  // groupings has 1 - 2 = -1 and is never chosen.
  int best_score = 0;
  for (const VTable* table : tables) {
    if (table->DateColumns().empty()) continue;
    bool has_groupings = !Dimensions(*table).empty();
    for (const VColumn& column : table->Columns()) {
      if (column.hidden || column.personal || column.kind != "number" ||
          column.ColumnFormat().format != "money") {
        continue;
      }
      int score = MoneyScore(column, has_groupings);
      // Strictly greater, so on a tie the earlier candidate stays; this is what gives the sort
      // order above its effect.
      if (score > best_score) {
        best_score = score;
        best = &column;
        best_table = table;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return MainMeasureOf{best_table, {.column = best->name, .agg = "sum", .from = "default"}};
}

// Resolves phrases on the data calendars: "so far" up to the data's last day, the rest as of
// the data's last quarter; once moved, a period is fixed to its dates.
class PeriodMaker {
 public:
  // Only a reference is kept, so the calendars must outlive the maker.
  explicit PeriodMaker(const DataCalendarPair& calendars) : calendars_(calendars) {}

  std::optional<Period> Phrase(std::string_view phrase) const {
    const Calendar& calendar = Contains(phrase, "so far") ? calendars_.second : calendars_.first;
    std::optional<Period> period = Resolve(calendar, phrase);
    if (!period) return std::nullopt;
    period->from = "user";
    // On the real calendar the same phrase would resolve to other dates, so a moved period must
    // not stay relative.
    if (calendars_.moved) Fix(*period);
    return period;
  }
  std::optional<Period> Before(const Period& period) const {
    return Fixed(calendars_.first.Previous(period));
  }
  std::optional<Period> YearBefore(const Period& period) const {
    return Fixed(calendars_.first.YearBefore(period));
  }

 private:
  std::optional<Period> Fixed(std::optional<Period> period) const {
    if (period && calendars_.moved) Fix(*period);
    return period;
  }
  static void Fix(Period& period) {
    period.relative = false;
    period.phrase = period.label;
  }

  const DataCalendarPair& calendars_;
};

// The first day of the month a trend starts in: the month of the data's first day, or the
// next when that day is past the 7th or the last of its month.
absl::CivilDay TrendStart(absl::CivilDay earliest) {
  absl::CivilDay start(earliest.year(), earliest.month(), 1);
  // Adding to a CivilMonth carries over the year end, so December leads to 1 January.
  absl::CivilDay next_month(absl::CivilMonth(earliest) + 1);
  // Data from 7 March keeps March, while data from 8 March starts the trend on 1 April, so the
  // first point is not a month with over a week missing.
  if (earliest.day() > 7 || earliest + 1 == next_month) return next_month;
  return start;
}

}  // namespace

// What the dictionary marks comes first, then a published measure; the scored guess is used only
// when both find nothing.
std::optional<MainMeasureOf> MainMeasure(const Vocab& vocab) {
  if (auto main = DictionaryMain(vocab)) return main;
  if (auto main = PublishedMain(vocab)) return main;
  return MoneyMain(vocab);
}

DataCalendarPair DataCalendars(const Calendar& calendar, std::optional<absl::CivilDay> latest) {
  if (!latest) return {calendar, calendar, false};
  Quarter now = calendar.QuarterOf(calendar.Today());
  // Data reaching into the current quarter leaves the calendar alone. If that quarter starts on 1
  // July and the last day is 20 March, both calendars move: the first to the end of the quarter
  // holding 20 March, the second to 20 March itself.
  if (*latest >= calendar.QuarterRange(now.fy, now.quarter).start) {
    return {calendar, calendar, false};
  }
  Quarter last = calendar.QuarterOf(*latest);
  Calendar first = calendar;
  first.today = calendar.QuarterRange(last.fy, last.quarter).end;
  Calendar second = calendar;
  second.today = *latest;
  return {first, second, true};
}

// An unknown first day, or a period without dates, counts as covered.
bool Covered(const Period& period, std::optional<absl::CivilDay> earliest) {
  if (!earliest) return true;
  std::optional<DayRange> days = PeriodDates(period);
  if (!days) return true;
  constexpr int64_t kNanosPerDay = int64_t{86400} * 1000000000;
  int64_t length = (days->end - days->start) * kNanosPerDay;
  int64_t offset = (*earliest - days->start) * kNanosPerDay;
  // Up to a tenth of the period may lack data at its start. For 90 days from 1 January, data from
  // 10 January (9 days late) passes and from 11 January does not. Data older than the period gives
  // a negative offset and passes.
  return offset <= length / 10;
}

nlohmann::ordered_json ToJson(const TemplateCard& card) {
  return {{"id", card.id},
          {"title", card.title},
          {"question", card.question},
          {"choices", nlohmann::ordered_json::parse(card.choices.Json())}};
}

std::vector<TemplateCard> Templates(const Vocab& vocab, const Calendar& calendar,
                                    std::optional<absl::CivilDay> latest,
                                    std::optional<absl::CivilDay> earliest) {
  std::vector<TemplateCard> cards;
  std::optional<MainMeasureOf> main = MainMeasure(vocab);
  if (!main) return cards;
  const VTable& table = *main->table;
  std::vector<const VColumn*> groupings = Dimensions(table);
  const VColumn* date = DefaultDate(vocab, table);
  DataCalendarPair calendars = DataCalendars(calendar, latest);
  PeriodMaker periods(calendars);

  std::optional<Period> last_quarter = periods.Phrase("last quarter");
  std::optional<Period> change_before = last_quarter ? periods.Before(*last_quarter) : std::nullopt;
  std::optional<Period> change_now = last_quarter;
  // When the data starts too late for the quarter before, last month against the month before is
  // tried. With April to June as last quarter and data from 1 February, January to March lacks 31
  // days and fails. If the months are not covered either, the quarters stay.
  if (change_before && !Covered(*change_before, earliest)) {
    std::optional<Period> last_month = periods.Phrase("last month");
    std::optional<Period> month_before = last_month ? periods.Before(*last_month) : std::nullopt;
    if (month_before && Covered(*month_before, earliest)) {
      change_now = last_month;
      change_before = month_before;
    }
  }
  std::optional<Period> compare_now = last_quarter;
  std::optional<Period> compare_before =
      last_quarter ? periods.YearBefore(*last_quarter) : std::nullopt;
  // Without last year's figures, the "slipping" and "compare" cards use the same pair of periods
  // as "changed".
  if (compare_before && !Covered(*compare_before, earliest)) {
    compare_now = change_now;
    compare_before = change_before;
  }

  for (const Template& spec : kTemplates) {
    Choices choices;
    choices.v = 1;
    choices.source_id = vocab.source_id;
    choices.table = table.ref;
    choices.table_from = "default";
    choices.measures.push_back(main->measure);
    if (date != nullptr) {
      choices.date_column = date->name;
      choices.date_column_from = "default";
    }
    // Reads groupings[0], so it may run only after the check that groupings is not empty.
    auto group_first = [&] {
      choices.groupings.push_back({.column = groupings[0]->name, .from = "user"});
    };
    std::string_view id = spec.id;
    if (id == "winning" || id == "changed" || id == "slipping") {
      // These three cards rank or split by a grouping; the others can do without one.
      if (groupings.empty()) continue;
      group_first();
    }
    if (id == "winning") {
      choices.period = last_quarter;
      choices.top = Top{.n = 5, .from = "user"};
      choices.output = "ranking";
    } else if (id == "changed") {
      choices.period = change_now;
      choices.compare = change_before;
      choices.output = "change";
    } else if (id == "slipping") {
      choices.period = compare_now;
      choices.compare = compare_before;
      choices.output = "change";
      choices.top = Top{.n = 5, .asc = true, .from = "user"};
    } else if (id == "compare") {
      choices.period = compare_now;
      choices.compare = compare_before;
      choices.output = "comparison";
    } else if (id == "trend") {
      if (date == nullptr) continue;
      choices.groupings.push_back({.column = date->name, .grain = "month", .from = "user"});
      choices.period = periods.Phrase("last 12 months");
      std::optional<DayRange> days = choices.period ? PeriodDates(*choices.period) : std::nullopt;
      // The data begins inside the twelve months, so the range is shortened to avoid empty leading
      // months.
      if (days && earliest && *earliest > days->start) {
        absl::CivilDay start = TrendStart(*earliest);
        // Shortens only if more than a month remains: with an end of 1 July, a start of 1 May is
        // taken, but 1 June keeps the full range. For an end in January, CivilDay normalises month
        // 0 to December of the year before.
        if (start < absl::CivilDay(days->end.year(), days->end.month() - 1, days->end.day())) {
          Period range = calendars.first.Make("", "range", false, start, days->end);
          range.phrase = range.label;
          choices.period = std::move(range);
        }
      }
      choices.output = "trend";
    } else {
      choices.period = periods.Phrase("this FY so far");
      choices.output = "number";
    }
    // Phrase marks its periods as the user's, but Before and YearBefore do not, so the comparison
    // is marked here.
    if (choices.compare) choices.compare->from = "user";
    MarkFrom(choices, "user");
    Choices checked = choices.Clone();
    // A result from Check means the choices do not hold for this vocabulary; that card alone is
    // dropped. The check uses the real calendar, not the moved ones, and the card is built from
    // the checked copy.
    if (Check(vocab, checked, calendar)) continue;
    cards.push_back({.id = std::string(spec.id),
                     .title = std::string(spec.title),
                     .question = DescribeChoices(checked, vocab),
                     .choices = std::move(checked)});
  }
  return cards;
}

}  // namespace ks::answer
