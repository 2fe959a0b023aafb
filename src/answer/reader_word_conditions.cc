// Conditions said in everyday words rather than by a column and a number: "pairs that went up in
// the last 24 hours" over change24h, "companies that had a net loss" over net income, "stocks
// that trade below $1" over price, and "customers contacted in May", where the verb says only
// how the rows came about. Each is read only where the table leaves one column it can be on.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/check.h"
#include "answer/number_words.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A span of a period said in words as a count of units: "24 hours" is one day, "12 months" one
// year, "year to date" its own span (count 0, unit 'x').
struct Span {
  int count = 0;
  char unit = 0;  // 'd', 'w', 'm', 'y' or 'x'
  bool operator==(const Span&) const = default;
};

int CountOf(std::string_view word) {
  if (word.empty() || word == "a" || word == "the") return 1;
  if (const std::optional<int> count = CardinalWordValue(word)) return *count;
  int count = 0;
  return absl::SimpleAtoi(absl::string_view(word.data(), word.size()), &count) ? count : 0;
}

// A count of a unit made plain: hours as days, days as weeks or years, months as years.
std::optional<Span> SpanOf(int count, std::string_view unit) {
  constexpr int kHoursInDay = 24;
  constexpr int kDaysInWeek = 7;
  constexpr int kMonthsInYear = 12;
  constexpr int kDaysInYear = 365;
  if (count <= 0 || unit.empty()) return std::nullopt;
  char letter = unit.front();
  if (unit.starts_with("mo") || unit == "m") letter = 'm';
  if (unit.starts_with("mi")) return std::nullopt;
  if (letter == 'h') {
    if (count % kHoursInDay != 0) return std::nullopt;
    count /= kHoursInDay;
    letter = 'd';
  }
  if (letter == 'd' && count % kDaysInWeek == 0) {
    count /= kDaysInWeek;
    letter = 'w';
  }
  if (letter == 'd' && count == kDaysInYear) return Span{1, 'y'};
  if (letter == 'm' && count % kMonthsInYear == 0) return Span{count / kMonthsInYear, 'y'};
  if (letter != 'd' && letter != 'w' && letter != 'm' && letter != 'y') return std::nullopt;
  return Span{count, letter};
}

// The span a change or performance column is over ("change24h", "perf1y", "Price Change % 1
// day", "return_ytd"); nullopt for any other column.
std::optional<Span> SpanOfColumn(const VColumn& column) {
  static const RE2 kCounted(
      R"(\b(?:change|chg|perf|performance|return|returns|growth)\s*%?\s*(\d+)\s*(h|hr|hours?|d|days?|w|wk|weeks?|m|mo|months?|y|yr|years?)$)");
  static const RE2 kToDate(R"(\b(?:change|chg|perf|performance|return|returns|growth)\s*ytd$)");
  if (column.kind != "number" || column.hidden) return std::nullopt;
  const std::string words = Words(column.name);
  if (RE2::PartialMatch(words, kToDate)) return Span{0, 'x'};
  re2::StringPiece count, unit;
  if (!RE2::PartialMatch(words, kCounted, &count, &unit)) return std::nullopt;
  return SpanOf(CountOf(std::string_view(count.data(), count.size())),
                std::string_view(unit.data(), unit.size()));
}

// The one column of change over `span`; null when none or several.
const VColumn* ChangeColumnOver(const VTable& table, const Span& span) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (SpanOfColumn(column) != span) return false;
    return true;
  });
}

// True when the question names no figure but `column`.
bool NamesNoOtherFigure(const Road& road, const VColumn& column) {
  return std::all_of(road.figures.begin(), road.figures.end(),
                     [&](const Road::Figure& figure) { return figure.column == column.name; });
}

// Takes the words at [start, end) as a bound at zero on `column`.
void Condition(Road& road, const VColumn& column, std::string_view op, size_t start, size_t end,
               std::string_view why) {
  road.Take(start, end);
  road.out.choices.filters.push_back(
      Filter{.column = column.name, .op = std::string(op), .values = {0}, .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” ", why, " ", column.name));
}

// "went up in the last 24 hours", "lost value over the year": a verb of change and the span it
// is over, read as the sign of the one change column over that span.
void ReadChangeVerb(Road& road, const VTable& table) {
  static const RE2 kVerb(
      R"(\b(went\s+up|gone\s+up|rose|risen|gained|grew|grown|increased|went\s+down|gone\s+down|fell|fallen|lost(?:\s+value)?|dropped|declined|decreased)\s+)"
      R"(((?:in|over|during|across)\s+(?:the\s+)?(?:(?:last|past)\s+)?(?:(\d+|a|one|three|six|seven|twelve)\s+)?(hours?|days?|weeks?|months?|years?|year\s+to\s+date))\b)");
  re2::StringPiece verb, period, count, unit;
  if (!RE2::PartialMatch(road.lowered, kVerb, &verb, &period, &count, &unit)) return;
  const size_t start = road.OffsetOf(verb);
  const size_t end = road.OffsetOf(period) + period.size();
  if (!road.Free(start, road.OffsetOf(verb) + verb.size())) return;
  const std::string_view unit_said(unit.data(), unit.size());
  const std::optional<Span> span =
      unit_said.starts_with("year ")
          ? std::optional<Span>(Span{0, 'x'})
          : SpanOf(CountOf(std::string_view(count.data(), count.size())), unit_said);
  if (!span) return;
  const VColumn* column = ChangeColumnOver(table, *span);
  if (column == nullptr || !NamesNoOtherFigure(road, *column)) return;
  const std::string_view said(verb.data(), verb.size());
  const bool up = said.ends_with("up") || said == "rose" || said == "risen" || said == "gained" ||
                  said == "grew" || said == "grown" || said == "increased";
  // The span may also read as a period; over a table with dates it may be one, and which the
  // question meant is not sure.
  std::vector<Found>& periods = road.out.periods;
  const auto within = [&](const Found& found) { return found.at >= start && found.end <= end; };
  if (std::any_of(periods.begin(), periods.end(), within) && !table.DateColumns().empty()) return;
  std::erase_if(periods, within);
  road.out.wants_change = false;
  Condition(road, *column, up ? ">" : "<", start, end, "is a condition on the sign of");
}

// True when the question names a period over a table kept both by a date and by a year number
// ("For Year" beside "Period Ending"): a year of results may be either, and the count of the
// rows that made a loss differs between them.
bool PeriodOfTwoColumns(const Road& road, const VTable& table) {
  const bool period = std::any_of(road.out.periods.begin(), road.out.periods.end(),
                                  [](const Found& found) { return found.period.has_value(); });
  return period && !table.DateColumns().empty() &&
         std::any_of(table.Columns().begin(), table.Columns().end(),
                     [](const VColumn& column) { return !column.hidden && YearNumber(column); });
}

// "had a net loss", "made a profit": a result had, on the one column of net income, profit or
// earnings.
void ReadResultHad(Road& road, const VTable& table) {
  static const RE2 kHad(
      R"(\b((?:had|has|have|made|make|makes|posted|reported|recorded|booked|suffered|showed)\s+(?:a\s+)?(net\s+)?(loss|losses|profit|profits))\b)");
  re2::StringPiece words, net, result;
  if (!RE2::PartialMatch(road.lowered, kHad, &words, &net, &result)) return;
  const size_t start = road.OffsetOf(words);
  const size_t end = start + words.size();
  if (!road.Free(start, end)) return;
  static constexpr std::string_view kNet[] = {"net income", "net profit", "net earnings",
                                              "net profit loss", "net income loss"};
  static constexpr std::string_view kPlain[] = {"profit", "earnings", "profit loss"};
  const VColumn* found = nullptr;
  int count = 0;
  for (const bool plain : {false, true}) {
    for (const VColumn& column : table.Columns()) {
      if (column.kind != "number" || column.hidden || column.role == "id") continue;
      const std::string name = Words(column.name);
      const auto is = [&](std::string_view word) { return name == word; };
      if (plain ? std::any_of(std::begin(kPlain), std::end(kPlain), is)
                : std::any_of(std::begin(kNet), std::end(kNet), is)) {
        found = &column;
        ++count;
      }
    }
    // "a net loss" is said only of a net figure.
    if (count > 0 || !net.empty()) break;
  }
  if (count != 1 || !NamesNoOtherFigure(road, *found) || PeriodOfTwoColumns(road, table)) return;
  const bool loss = std::string_view(result.data(), result.size()).starts_with("loss");
  Condition(road, *found, loss ? "<" : ">", start, end, "is a condition on the sign of");
}

// The one price or cost column ("price", "unit price", "close price"); null when none or several.
const VColumn* PriceColumn(const VTable& table) {
  static const RE2 kPrice(R"(^(?:[a-z]+\s)?(?:price|cost)$)");
  return OnlyFigureNamed(table, kPrice);
}

// "trade below $1", "priced over $100", "cost more than $5": a verb of price and an amount of
// money, on the table's one price.
void ReadPriceBound(Road& road, const VTable& table) {
  static const RE2 kPriced(
      R"(\b((?:trades?|traded|trading|priced|costs?|costing|sells?|selling|sold)\s+(?:(?:at|for)\s+)?)"
      R"((under|below|over|above|more\s+than|less\s+than|at\s+least|at\s+most|lower\s+than|higher\s+than|greater\s+than)\s*)"
      R"(([$€£]?)\s*(\d[\d,]*(?:\.\d+)?))(?:\s|[?.!,]|$))");
  static const RE2 kNegated(R"((?:\bnot|\bnever|n't)\s+$)");
  re2::StringPiece words, bound, currency, number;
  if (!RE2::PartialMatch(road.lowered, kPriced, &words, &bound, &currency, &number)) return;
  // A bare number is a price only after a verb that says nothing else ("sold over 50" counts).
  // and where nothing after it says it counts something else ("cost more than 50 days").
  static const RE2 kPriceVerb(R"(^(?:costs?|costing|priced)\b)");
  static const RE2 kBareEnd(R"(^\s*(?:[?.!,]|$|(?:and|or|dollars?|euros?|pounds?|each)\b))");
  const size_t start = road.OffsetOf(words);
  const size_t end = start + words.size();
  const std::string_view after = std::string_view(road.lowered).substr(end);
  if (currency.empty() &&
      (!RE2::PartialMatch(words, kPriceVerb) ||
       !RE2::PartialMatch(re2::StringPiece(after.data(), after.size()), kBareEnd))) {
    return;
  }
  const size_t verb_end = road.OffsetOf(bound);
  const VColumn* price = PriceColumn(table);
  if (price == nullptr || !road.Free(start, verb_end) || !NamesNoOtherFigure(road, *price) ||
      RE2::PartialMatch(re2::StringPiece(road.lowered.data(), start), kNegated)) {
    return;
  }
  // The bound may already be read on the price, the table's only figure: the verb says nothing
  // more.
  if (!road.Free(verb_end, end)) {
    const auto on_price = [&](const Filter& filter) { return filter.column == price->name; };
    if (std::any_of(road.out.choices.filters.begin(), road.out.choices.filters.end(), on_price)) {
      road.Take(start, verb_end);
    }
    return;
  }
  std::string digits(number.data(), number.size());
  std::erase(digits, ',');
  double value = 0;
  if (!absl::SimpleAtod(digits, &value)) return;
  const std::string_view said(bound.data(), bound.size());
  std::string op = ">";
  if (said == "under" || said == "below" || said.starts_with("less") || said.starts_with("lower")) {
    op = "<";
  } else if (said == "at least") {
    op = ">=";
  } else if (said == "at most") {
    op = "<=";
  }
  road.Take(start, end);
  nlohmann::json amount = value;
  if (value == static_cast<double>(static_cast<int64_t>(value))) {
    amount = static_cast<int64_t>(value);
  }
  road.out.choices.filters.push_back(
      Filter{.column = price->name, .op = op, .values = {amount}, .from = "user"});
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” is a condition on ", price->name));
}

}  // namespace

void ReadWordConditions(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadChangeVerb(road, *table);
  ReadResultHad(road, *table);
  ReadPriceBound(road, *table);
}

void ReadHowRowsCame(Road& road, const VTable* table) {
  // "were contacted in May" over a table of contacts: the verb says how the rows came about,
  // and the month the reading took says which.
  static const RE2 kCame(
      R"(\b(?:were|was|been|got)\s+((contacted|called|surveyed|interviewed))\s+(?:in|on|during|by|via|through|over)\s+(?:the\s+)?([a-z]+))");
  if (table == nullptr) return;
  re2::StringPiece verb, word, next;
  if (!RE2::PartialMatch(road.lowered, kCame, &verb, &word, &next)) return;
  const size_t start = road.OffsetOf(verb);
  const size_t next_at = road.OffsetOf(next);
  if (!road.Free(start, start + verb.size()) || road.Free(next_at, next_at + next.size())) return;
  static const RE2 kContacts(R"(\b(?:contacts?|calls?|campaigns?|surveys?|interviews?)\b)");
  const bool of_contacts =
      std::any_of(table->Columns().begin(), table->Columns().end(), [](const VColumn& column) {
        return !column.hidden && RE2::PartialMatch(Words(column.name), kContacts);
      });
  if (!of_contacts) return;
  road.Take(start, start + verb.size());
}

}  // namespace ks::answer::internal
