// A wide table keeps one column per period ("POP_1980", "POP_2015", "pop2015", "Sales 2019",
// "2019_sales", "Population (2011 census)", or "2015" alone in a table named for its figure) and
// no date: "the population in 2015" names the column of that year whose stem is the figure word,
// and the year is then spent on the column, not left as a period the table has no date for. Only
// where one stem names the word, in at least two years, one of them the year asked; a word two
// stems answer to, or a year no column holds, is left as it was read.
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/calendar.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/short_names.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr int kFirstYear = 1800;
constexpr int kLastYear = 2100;
constexpr size_t kYearDigits = 4;

// The year of the edge "YYYY-01-01"; nullopt otherwise.
std::optional<int> YearAtEdge(std::string_view edge) {
  int year = 0;
  if (edge.size() != 10 || !edge.ends_with("-01-01") ||
      !absl::SimpleAtoi(ToAbsl(edge.substr(0, kYearDigits)), &year)) {
    return std::nullopt;
  }
  return year;
}

// The one calendar year a period covers whole, said as a year ("in 2015"); nullopt for any
// other period, and for one worked out from today ("last year").
std::optional<int> OneWholeYear(const Period& period) {
  if (period.relative) return std::nullopt;
  return CalendarYearOf(period);
}

// The year of the question's only period, when it is one whole calendar year.
std::optional<int> AskedYear(const std::vector<Found>& periods) {
  std::optional<int> year;
  for (const Found& found : periods) {
    if (found.as_of || !found.marker.empty()) return std::nullopt;
    if (!found.period) continue;
    const std::optional<int> one = OneWholeYear(*found.period);
    if (!one || (year && *year != *one)) return std::nullopt;
    year = one;
  }
  return year;
}

bool IsYear(std::string_view digits, int& year) {
  return digits.size() == kYearDigits && absl::SimpleAtoi(ToAbsl(digits), &year) &&
         year >= kFirstYear && year <= kLastYear;
}

// A column name less a last word saying how its year's figure was got, after the year it is kept
// for: "population 2011 census" and "population 2007 estimate" keep the figures of 2011 and
// 2007 as "population 2011" would.
std::string_view WithoutHowCounted(std::string_view words) {
  static constexpr std::array<std::string_view, 8> kHowCounted = {
      "census",     "estimate",  "estimates",  "estimated",
      "estimation", "projected", "projection", "est"};
  const size_t last_space = words.rfind(' ');
  if (last_space == std::string_view::npos) return words;
  const std::string_view last = words.substr(last_space + 1);
  if (std::find(kHowCounted.begin(), kHowCounted.end(), last) == kHowCounted.end()) return words;
  const std::string_view before = words.substr(0, last_space);
  int year = 0;
  if (before.size() <= kYearDigits || !IsYear(before.substr(before.size() - kYearDigits), year)) {
    return words;
  }
  // "2011 census" alone keeps its own stem: no other word says the figure.
  const std::string_view stem = before.substr(0, before.size() - kYearDigits);
  if (std::none_of(stem.begin(), stem.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return words;
  }
  return before;
}

// A column name split into the stem and the year it is kept for: "pop 2015", "pop2015" and
// "2015 pop" give "pop" and 2015. Nullopt when the name ends and begins with no year, or the
// stem holds no letter.
struct Stemmed {
  std::string stem;
  int year = 0;
};
std::optional<Stemmed> StemAndYear(std::string_view words) {
  Stemmed out;
  std::string_view stem;
  words = WithoutHowCounted(words);
  const size_t last_space = words.rfind(' ');
  const std::string_view last =
      last_space == std::string_view::npos ? words : words.substr(last_space + 1);
  const size_t first_space = words.find(' ');
  if (last.size() >= kYearDigits && IsYear(last.substr(last.size() - kYearDigits), out.year)) {
    stem = words.substr(0, words.size() - kYearDigits);
  } else if (first_space != std::string_view::npos &&
             IsYear(words.substr(0, first_space), out.year)) {
    stem = words.substr(first_space + 1);
  } else {
    return std::nullopt;
  }
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  if (std::none_of(stem.begin(), stem.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return std::nullopt;
  }
  out.stem = std::string(stem);
  return out;
}

// The year a column named by a year alone ("2015") is kept for; nullopt for any other name.
std::optional<int> BareYear(std::string_view words) {
  int year = 0;
  if (!IsYear(words, year)) return std::nullopt;
  return year;
}

// The year a column of a wide table is kept for, whether its name has a stem or not.
std::optional<int> YearOfColumn(std::string_view words) {
  if (std::optional<Stemmed> stemmed = StemAndYear(words)) return stemmed->year;
  return BareYear(words);
}

// The names a stem answers to in the question: itself, its short forms written out, and a cut
// word the question writes in full ("population" for "pop", a figure's usual short form).
std::vector<std::string> SpokenStems(const std::string& stem, const QuestionText& in_question) {
  std::vector<std::string> names = SpelledOutNames(stem);
  names.push_back(stem);
  constexpr size_t kShortest = 4;
  constexpr size_t kCutAtLeast = 3;
  if (stem.find(' ') == std::string::npos && (stem.size() >= kShortest || stem == "pop")) {
    const std::string_view longer = in_question.WordExtending(stem, kCutAtLeast);
    if (!longer.empty() && (stem != "pop" || longer == "population")) {
      names.emplace_back(longer);
    }
  }
  return names;
}

struct Candidate {
  std::string name;
  const VColumn* column = nullptr;
  bool shared = false;
};

void AddCandidate(std::vector<Candidate>& candidates, std::string name, const VColumn& column) {
  for (Candidate& candidate : candidates) {
    if (candidate.name != name) continue;
    candidate.shared = candidate.shared || candidate.column != &column;
    return;
  }
  candidates.push_back({.name = std::move(name), .column = &column});
}

// True when a column not kept per period is called `name`, which then names that column.
bool PlainColumnCalled(const VTable& table, std::string_view name) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    const std::string words = Words(column.name);
    return !YearOfColumn(words) && (words == name || EqualFold(column.chat, name));
  });
}

// True when a table with neither a date nor a year number keeps figures per period.
bool KeptByPeriodColumns(const Vocab& vocab, const VTable& table) {
  if (DefaultDate(vocab, table) != nullptr) return false;
  return std::none_of(table.Columns().begin(), table.Columns().end(),
                      [](const VColumn& column) { return YearNumber(column); });
}

// The words of the table's name that name the figure its year columns keep, less a first word
// naming the rows by a text column: "life expectancy" of countries-life-expectancy and its
// column country, as the figure is most often said without it.
std::string FigureWordsOfName(const VTable& table) {
  std::vector<std::string> words = TableNameWords(table);
  if (words.size() > 1) {
    const std::string first = Singular(words.front());
    const bool names_rows =
        std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
          return column.kind == "text" && !column.hidden && Singular(Words(column.name)) == first;
        });
    if (names_rows) words.erase(words.begin());
  }
  return absl::StrJoin(words, " ");
}

void AddTableTerms(const Vocab& vocab, const VTable& table, int year,
                   const QuestionText& in_question, std::vector<Term>& terms) {
  struct Kept {
    Stemmed stemmed;
    const VColumn* column = nullptr;
  };
  // Columns named by their year alone ("1990", "2000") keep the figure the table is named for
  // ("population" over pop.csv).
  const std::string table_stem = absl::StrJoin(TableNameWords(table), " ");
  const bool named_for_figure = std::any_of(table_stem.begin(), table_stem.end(),
                                            [](char c) { return c >= 'a' && c <= 'z'; });
  const std::string figure_stem = FigureWordsOfName(table);
  std::vector<Kept> kept;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.hidden || column.personal) continue;
    const std::string words = Words(column.name);
    if (std::optional<Stemmed> stemmed = StemAndYear(words)) {
      kept.push_back({.stemmed = std::move(*stemmed), .column = &column});
    } else if (const std::optional<int> bare = BareYear(words); bare && named_for_figure) {
      kept.push_back({.stemmed = {.stem = table_stem, .year = *bare}, .column = &column});
      if (figure_stem != table_stem) {
        kept.push_back({.stemmed = {.stem = figure_stem, .year = *bare}, .column = &column});
      }
    }
  }
  if (kept.empty() || !KeptByPeriodColumns(vocab, table)) return;
  std::vector<Candidate> candidates;
  for (const Kept& one : kept) {
    if (one.stemmed.year != year) continue;
    const bool other_year = std::any_of(kept.begin(), kept.end(), [&](const Kept& other) {
      return other.stemmed.stem == one.stemmed.stem && other.stemmed.year != year;
    });
    if (!other_year) continue;
    for (std::string& name : SpokenStems(one.stemmed.stem, in_question)) {
      if (in_question.MayHold(name)) AddCandidate(candidates, std::move(name), *one.column);
    }
  }
  for (Candidate& candidate : candidates) {
    if (candidate.shared || PlainColumnCalled(table, candidate.name)) continue;
    // A year's column of a table named for its figure is that figure, above the table's noun.
    const bool figure =
        candidate.column->role == "measure" || BareYear(Words(candidate.column->name));
    terms.push_back(Term{.words = NormalPhrase(candidate.name),
                         .kind = figure ? "measure" : "column",
                         .table = &table,
                         .col = candidate.column,
                         .from = "user"});
  }
}

// The year of a column kept per period that the reading uses; nullopt for none. `clash` is set
// when the reading uses such columns of two years.
std::optional<int> YearOfUsedColumns(const Choices& choices, bool& clash) {
  std::optional<int> year;
  const auto use = [&](const std::string& column) {
    const std::optional<int> kept = YearOfColumn(Words(column));
    if (!kept) return;
    clash = clash || (year && *year != *kept);
    year = kept;
  };
  for (const Measure& measure : choices.measures) use(measure.column);
  for (const Filter& filter : choices.filters) use(filter.column);
  for (const Grouping& grouping : choices.groupings) use(grouping.column);
  for (const std::string& column : choices.columns) use(column);
  if (choices.sort) use(choices.sort->column);
  return year;
}

// The year and month of the question's only period, when it is one whole calendar month.
struct YearMonth {
  int year = 0;
  int month = 0;
};
std::optional<YearMonth> OneWholeMonth(const Period& period) {
  int year = 0;
  int month = 0;
  if (period.relative || period.start.size() != 10 || !period.start.ends_with("-01") ||
      !absl::SimpleAtoi(ToAbsl(period.start.substr(0, kYearDigits)), &year) ||
      !absl::SimpleAtoi(ToAbsl(period.start.substr(5, 2)), &month) || month < 1 || month > 12) {
    return std::nullopt;
  }
  const int next_year = month == 12 ? year + 1 : year;
  const int next_month = month == 12 ? 1 : month + 1;
  if (period.end != absl::StrFormat("%04d-%02d-01", next_year, next_month)) return std::nullopt;
  return YearMonth{.year = year, .month = month};
}

std::optional<YearMonth> AskedMonth(const std::vector<Found>& periods) {
  std::optional<YearMonth> asked;
  for (const Found& found : periods) {
    if (found.as_of || !found.marker.empty()) return std::nullopt;
    if (!found.period) continue;
    const std::optional<YearMonth> one = OneWholeMonth(*found.period);
    if (!one || asked) return std::nullopt;
    asked = one;
  }
  return asked;
}

// True for a text column called year whose cells are years but for a row of all the others
// ("Total" under the years of a spreadsheet export), which made it text.
bool YearsBesideTotal(const VColumn& column) {
  if (column.kind != "text" || column.samples.empty()) return false;
  const std::string words = Words(column.name);
  if (words != "year" && words != "yr") return false;
  bool year_seen = false;
  for (const std::string& sample : column.samples) {
    int year = 0;
    const std::string cell = Lower(sample);
    if (IsYear(cell, year)) {
      year_seen = true;
    } else if (cell != "total" && cell != "totals" && cell != "all" && cell != "average") {
      return false;
    }
  }
  return year_seen;
}

// The one column of years of a table that keeps a row per year and a column per month
// ("Year, JAN, FEB ... DEC") and no date; null for any other table.
const VColumn* YearOfMonthColumns(const Vocab& vocab, const VTable& table) {
  if (DefaultDate(vocab, table) != nullptr) return nullptr;
  const VColumn* year = nullptr;
  std::vector<bool> months(12, false);
  for (const VColumn& column : table.Columns()) {
    if (!column.hidden && YearsBesideTotal(column)) {
      if (year != nullptr) return nullptr;
      year = &column;
      continue;
    }
    if (column.hidden || column.kind != "number") continue;
    if (YearNumber(column)) {
      if (year != nullptr) return nullptr;
      year = &column;
    } else if (const std::optional<int> month = MonthNumber(Words(column.name))) {
      months[*month - 1] = true;
    }
  }
  constexpr int kFewestMonths = 6;
  return std::count(months.begin(), months.end(), true) >= kFewestMonths ? year : nullptr;
}

// "the CPI in March 2015" over cpi.csv with a row per year and a column per month: the stem of
// the table's name (or its initials) names the month's column.
void AddMonthTerms(const Vocab& vocab, const VTable& table, const YearMonth& asked,
                   const QuestionText& in_question, std::vector<Term>& terms) {
  if (YearOfMonthColumns(vocab, table) == nullptr) return;
  const std::vector<std::string> words = TableNameWords(table);
  if (words.empty()) return;
  std::vector<std::string> names = SpokenStems(absl::StrJoin(words, " "), in_question);
  if (words.size() > 1) {
    std::string initials;
    for (const std::string& word : words) initials.push_back(word.front());
    names.push_back(initials);
  }
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "number" ||
        MonthNumber(Words(column.name)) != asked.month) {
      continue;
    }
    for (const std::string& name : names) {
      if (!in_question.MayHold(name) || PlainColumnCalled(table, name)) continue;
      terms.push_back(Term{.words = NormalPhrase(name),
                           .kind = "measure",
                           .table = &table,
                           .col = &column,
                           .from = "user"});
    }
  }
}

}  // namespace

std::optional<int> CalendarYearOf(const Period& period) {
  const std::optional<int> first = YearAtEdge(period.start);
  const std::optional<int> after = YearAtEdge(period.end);
  if (!first || !after || *after != *first + 1) return std::nullopt;
  return first;
}

bool NamesAPeriod(std::string_view words) {
  return YearOfColumn(words).has_value() || MonthNumber(words).has_value();
}

bool OneYearOfAFigure(const VTable& table, const VColumn& column) {
  const std::optional<Stemmed> own = StemAndYear(Words(column.name));
  if (!own) return false;
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    if (&other == &column || other.kind != "number" || other.hidden) return false;
    const std::optional<Stemmed> its = StemAndYear(Words(other.name));
    return its && its->stem == own->stem && its->year != own->year;
  });
}

std::vector<Term> PeriodColumnTerms(const Road& road, const QuestionText& in_question) {
  std::vector<Term> terms;
  const std::optional<int> year = AskedYear(road.out.periods);
  if (!year) {
    if (const std::optional<YearMonth> month = AskedMonth(road.out.periods)) {
      for (const VTable& table : road.vocab.Tables()) {
        AddMonthTerms(road.vocab, table, *month, in_question, terms);
      }
    }
    return terms;
  }
  for (const VTable& table : road.vocab.Tables()) {
    AddTableTerms(road.vocab, table, *year, in_question, terms);
  }
  return terms;
}

namespace {

// "the CPI in March 2015" read over the March column: the year is the row's, kept by a filter.
void ReadMonthInColumns(Road& road, const VTable& table) {
  Choices& choices = road.out.choices;
  const VColumn* year = YearOfMonthColumns(road.vocab, table);
  const std::optional<YearMonth> asked = OneWholeMonth(*choices.period);
  if (year == nullptr || !asked || choices.measures.size() != 1) return;
  const VColumn* figure = table.Column(choices.measures.front().column);
  if (figure == nullptr || MonthNumber(Words(figure->name)) != asked->month) return;
  const std::string said =
      choices.period->phrase.empty() ? choices.period->label : choices.period->phrase;
  const nlohmann::json value = year->kind == "text" ? nlohmann::json(std::to_string(asked->year))
                                                    : nlohmann::json(asked->year);
  choices.filters.push_back(
      Filter{.column = year->name, .op = "=", .values = {value}, .from = "user"});
  road.out.hints.push_back(
      StrCat("“", said, "” is read in the column ", figure->name, " of ", asked->year));
  choices.period.reset();
}

}  // namespace

void ReadPeriodInColumns(Road& road, const VTable* table) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.period || choices.compare) return;
  if (YearOfMonthColumns(road.vocab, *table) != nullptr) {
    ReadMonthInColumns(road, *table);
    return;
  }
  if (!KeptByPeriodColumns(road.vocab, *table)) return;
  const std::optional<int> asked = OneWholeYear(*choices.period);
  bool clash = false;
  const std::optional<int> used = YearOfUsedColumns(choices, clash);
  if (!asked || !used || clash || *asked != *used) return;
  const Period& period = *choices.period;
  const std::string& said = period.phrase.empty() ? period.label : period.phrase;
  road.out.hints.push_back(StrCat("“", said, "” is read in the columns kept for ", *used));
  choices.period.reset();
}

}  // namespace ks::answer::internal
