// Counts, shares and rankings said in everyday words: "which stock had the lowest average price"
// ranks the one column that names the rows' things, "what percentage of the cars are from the
// USA" is the share of the rows a condition keeps, "how many different state codes are in the
// list" counts the different states, "which distributor released the most movies" counts the
// rows each one made, "how many months of prices" counts the different months of the date,
// never an average, and "the most common number of cylinders" ranks the cylinders by their rows.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool RowCount(const Measure& measure) { return measure.agg == "count" && measure.column == "*"; }

bool OnlyRowCount(const Choices& choices) {
  return choices.measures.size() == 1 && RowCount(choices.measures.front());
}

// The hit of `kind` that covers exactly the bytes [start, end); null when none does.
const Hit* HitOver(const std::vector<Hit>& hits, size_t start, size_t end, std::string_view kind) {
  for (const Hit& hit : hits) {
    if (hit.a == start && hit.b == end && hit.term != nullptr && hit.term->kind == kind) {
      return &hit;
    }
  }
  return nullptr;
}

// The hit of a column of `table` that covers exactly [start, end); null when none does.
const VColumn* ColumnOver(const std::vector<Hit>& hits, const VTable& table, size_t start,
                          size_t end) {
  for (std::string_view kind : {"column", "measure"}) {
    const Hit* hit = HitOver(hits, start, end, kind);
    if (hit == nullptr || hit->term->col == nullptr) continue;
    if (const VColumn* column = table.Column(hit->term->col->name)) return column;
  }
  return nullptr;
}

// The count of the different values of the whole question's column and nothing else.
void CountDifferentValues(Road& road, const VColumn& column, size_t taken_from) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  choices.measures = {Measure{.column = column.name, .agg = "count_distinct", .from = "user"}};
  choices.groupings.clear();
  choices.top.reset();
  choices.output = "number";
  choices.output_from = "user";
  out.wants_rank = false;
  road.column_named_twice = false;
  road.noun_columns.clear();
  road.identifiers_named.clear();
  road.Take(taken_from, road.lowered.size());
  out.hints.push_back(StrCat("the different values of ", column.name, " are counted"));
}

// "number of budget years", "how many fiscal years are there": a column of years named in the
// plural is never what the rows are, so its different years are counted, said "different" or
// not. Read as a time axis it gave the rows of each year instead.
bool ReadYearsCounted(Road& road, const VTable& table, const std::vector<Hit>& hits) {
  static const RE2 kYears(
      R"(^\s*((?:how\s+many|(?:the\s+)?number\s+of|(?:the\s+)?count\s+of)\s+(?:(?:different|distinct|unique)\s+)?(?:the\s+)?)([a-z][a-z0-9_\- ]*?\s+years)(?:\s+(?:are\s+there|there\s+are|(?:are\s+)?(?:in|on)\s+the\s+(?:file|list|table|data|dataset|sheet)|are\s+listed))?\s*[?.!]*\s*$)");
  re2::StringPiece opening, phrase;
  if (!RE2::FullMatch(road.lowered, kYears, &opening, &phrase)) return false;
  const size_t start = road.OffsetOf(phrase);
  const VColumn* column = ColumnOver(hits, table, start, start + phrase.size());
  if (column == nullptr || column->personal || !YearNumber(*column)) return false;
  CountDifferentValues(road, *column, road.OffsetOf(opening));
  return true;
}

// "how many different card sets" over a table of cards: the rows' noun before the column's.
const VColumn* ColumnAfterRowsNoun(const Road& road, const std::vector<Hit>& hits,
                                   const VTable& table, size_t start, size_t end) {
  const size_t space = road.lowered.rfind(' ', end - 1);
  if (space == std::string::npos || space <= start) return nullptr;
  const bool rows_before =
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const auto& span) { return span.first == start && span.second == space; });
  return rows_before ? ColumnOver(hits, table, space + 1, end) : nullptr;
}

}  // namespace

const VColumn* EntityColumn(const VTable& table) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.kind != "text" || column.hidden || column.personal) return false;
    return true;
  });
}

void ReadEntityOfRows(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  Choices& choices = road.out.choices;
  if (table == nullptr || !choices.groupings.empty() || choices.measures.empty() ||
      OnlyRowCount(choices) || !road.out.wants_rank || choices.compare) {
    return;
  }
  // "which stock had the highest price": the stocks are the rows, and the one text column
  // of the table is what tells them apart.
  const VColumn* entity = EntityColumn(*table);
  if (entity == nullptr) return;
  for (const Hit& noun : nouns) {
    const std::string prefix = PrefixBefore(road, noun.a);
    static const RE2 kWhich(R"((?:^|\s)(?:which|what)$)");
    if (!RE2::PartialMatch(prefix, kWhich)) continue;
    choices.groupings.push_back(Grouping{.column = entity->name, .from = "user"});
    road.out.group_at.try_emplace(entity->name, noun.a);
    road.out.hints.push_back(StrCat("“", TextOf(road, noun), "” are told apart by ", entity->name));
    return;
  }
}

namespace {

// The one of two conditions whose value is said right after the share word and right before
// the rows' noun ("of NYSE-listed stocks", "of the Texas stores") or a verb, naming the rows
// itself ("of catalysts are"); null when neither is.
template <typename ShareBefore>
const Filter* WholeBeforeRowNoun(const Road& road, const std::vector<Hit>& nouns,
                                 const std::vector<Filter*>& said,
                                 const ShareBefore& share_before) {
  static const RE2 kToNoun(R"(^(?:-[a-z]+)?\s+()\w)");
  static const RE2 kToVerb(R"(^(?:e?s)?\s+(?:are|were|is|was|have|has|had)\b)");
  const Filter* whole = nullptr;
  for (const Filter* filter : said) {
    if (filter->op != "=" || filter->values.size() != 1 || !filter->values.front().is_string()) {
      continue;
    }
    const std::string value = Lower(filter->values.front().get<std::string>());
    const size_t at = road.lowered.find(value);
    if (value.empty() || at == std::string::npos || !share_before(at)) continue;
    re2::StringPiece next;
    const re2::StringPiece after(road.lowered.data() + at + value.size(),
                                 road.lowered.size() - at - value.size());
    if (RE2::PartialMatch(after, kToVerb)) {
      // "what share of catalysts are 4-star": the value is itself the rows' noun.
      if (whole != nullptr) return nullptr;
      whole = filter;
      continue;
    }
    if (!RE2::PartialMatch(after, kToNoun, &next)) continue;
    const size_t noun_at = road.OffsetOf(next);
    const bool noun =
        std::any_of(nouns.begin(), nouns.end(), [&](const Hit& hit) { return hit.a == noun_at; }) ||
        std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                    [&](const auto& hit) { return hit.first == noun_at; });
    if (!noun) continue;
    if (whole != nullptr) return nullptr;
    whole = filter;
  }
  return whole;
}

// The most words of a proper name said between the share word and the rows' noun.
constexpr int kMostNameWordsBeforeNoun = 4;

// Where the free words of a proper name said right before `at` begin ("the Pokémon TCG
// Pocket cards"): the collection the rows belong to, which a later step passes over or reads
// as a value. `at` itself when no such words stand there.
size_t BeforeProperName(const Road& road, size_t at) {
  size_t start = at;
  for (int words = 0; words < kMostNameWordsBeforeNoun; ++words) {
    const size_t end = road.question.find_last_not_of(' ', start == 0 ? 0 : start - 1);
    if (end == std::string::npos || start == 0) break;
    const size_t space = road.question.rfind(' ', end);
    const size_t word = space == std::string::npos ? 0 : space + 1;
    const char first = road.question[word];
    const bool named = (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9');
    if (!named || !road.Free(word, end + 1)) break;
    start = word;
  }
  return start;
}

// The words that ask for a share, right before the "of" of its whole: "percentage", "per cent",
// "%", "fraction", "what part", and "rate" ("the rate of stations with a taxi rank").
constexpr std::string_view kShareWords =
    R"((?:\b(?:percentage|percent|proportion|share|fraction|rate)|%|\bwhat\s+part))";

// "what part of the airports", "the rate of stations with": share words the share pattern of
// the whole question leaves out, as they also say other things ("part number", "tax rate").
bool ShareOfSaid(const Road& road) {
  static const RE2 kOf(R"(\b(?:what\s+part|rate)\s+of\b)");
  return road.out.wants_share || RE2::PartialMatch(road.lowered, kOf);
}

// "what percentage of days had rain" over a table of one row a day: the days are its rows.
template <typename ShareBefore>
bool DaysAreRowsAfter(const Road& road, const VTable& table, const ShareBefore& share_before) {
  static const RE2 kDays(R"(\b(days)\b)");
  re2::StringPiece rest(road.lowered), days;
  bool said = false;
  while (!said && RE2::FindAndConsume(&rest, kDays, &days))
    said = share_before(road.OffsetOf(days));
  if (!said) return false;
  const std::vector<const VColumn*> dates = table.DateColumns();
  return dates.size() == 1 && dates.front()->distinct == table.rows && table.rows > 1 &&
         !Contains(dates.front()->text_date, "%H") &&
         !Contains(Lower(dates.front()->db_type), "timestamp");
}

// "share of subscriptions churned" over a file of subscriptions: the table's own name right
// after the share word names its rows, though the reading took it with the flag after it
// ("subscriptions churned" read as churned).
bool TableNounAfterShare(const Road& road, const VTable& table) {
  static const RE2 kShareOfWord(
      StrCat(kShareWords, R"(\s+of\s+(?:the\s+|all\s+(?:the\s+)?)?([a-z]+)\b)"));
  const std::vector<std::string>& name = table.Terms().name_words;
  re2::StringPiece word;
  if (name.size() != 1 || !RE2::PartialMatch(road.lowered, kShareOfWord, &word)) return false;
  return Singular(std::string_view(word.data(), word.size())) == Singular(name.front());
}

}  // namespace

bool JoinPerCent(std::string_view question, std::string& joined) {
  static const RE2 kPerCent(R"((?i)\b(per)\s+(cent)\b)");
  if (!RE2::PartialMatch(re2::StringPiece(question.data(), question.size()), kPerCent)) {
    return false;
  }
  joined = std::string(question);
  RE2::GlobalReplace(&joined, kPerCent, R"(\1\2)");
  return true;
}

void ReadShareOfRows(Road& road, const VTable* table, const std::vector<Hit>& nouns) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !ShareOfSaid(road) || !choices.groupings.empty() ||
      !choices.share_of.empty() || choices.compare || choices.top ||
      !(choices.measures.empty() || OnlyRowCount(choices))) {
    return;
  }
  // "what percentage of the cars are from the USA": a share of the rows themselves, named
  // right after the share word by a term of the table or by a free noun read as its rows.
  static const RE2 kShareOf(StrCat(kShareWords, R"(\s+of\s+(?:the\s+|all\s+(?:listed\s+)?)?$)"));
  const auto share_before = [&](size_t at) {
    return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kShareOf);
  };
  // The rows' noun may follow the name of their collection ("of the Pokémon TCG Pocket cards").
  const auto share_before_noun = [&](size_t at) {
    return share_before(at) || share_before(BeforeProperName(road, at));
  };
  const bool of_rows =
      std::any_of(nouns.begin(), nouns.end(),
                  [&](const Hit& noun) { return share_before_noun(noun.a); }) ||
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                  [&](const auto& noun) { return share_before_noun(noun.first); }) ||
      DaysAreRowsAfter(road, *table, share_before) || TableNounAfterShare(road, *table);
  // The one condition said is the part, and every row (of the period, when one is said) the
  // whole. With two the part is not sure: "what share of the cars from Japan have 4 cylinders"
  // keeps one of them in the whole; but a value said before the rows' noun, right after the
  // share word ("what percentage of NYSE-listed stocks have a Strong buy rating"), is the whole.
  std::vector<Filter*> said;
  for (Filter& filter : choices.filters) {
    if (filter.from == "user") said.push_back(&filter);
  }
  const Filter* whole =
      said.size() == 2 ? WholeBeforeRowNoun(road, nouns, said, share_before) : nullptr;
  if ((!of_rows || said.size() != 1) && whole == nullptr) return;
  const Filter* part = whole == said.front() ? said.back() : said.front();
  const VColumn* column = table->Column(part->column);
  if (column == nullptr || column->kind == "date") return;
  choices.share_of.push_back(*part);
  std::erase_if(choices.filters, [&](const Filter& filter) { return &filter == part; });
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  choices.output = "share";
  choices.output_from = "user";
  out.wants_share = true;
  out.hints.push_back(StrCat("the share is of the rows of ", table->ref));
}

void TakeWordsOfShareRead(Road& road) {
  if (road.out.choices.output != "share") return;
  // Once a share is read, its word names only the whole after it ("what fraction of the
  // orders"), and "came from" only says where its part lies ("of orders came from the West").
  static const RE2 kShareOf(StrCat("(", kShareWords, R"(\s+of)\b)"));
  static const RE2 kCameFrom(R"((\b(?:came|come|comes|coming)\s+from)\b)");
  re2::StringPiece said;
  for (const RE2* pattern : {&kShareOf, &kCameFrom}) {
    re2::StringPiece rest(road.lowered);
    while (RE2::FindAndConsume(&rest, *pattern, &said)) {
      road.TakeIfFree(said);
    }
  }
  static const RE2 kOutOfAll(R"((\bout\s+of\s+(?:all|every)(?:\s+the)?)\b)");
  if (RE2::PartialMatch(road.lowered, kOutOfAll, &said)) {
    road.TakeIfFree(said);
  }
}

void ReadRateOfFlag(Road& road, const VTable* table) {
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (table == nullptr || !Contains(road.lowered, "rate") || choices.groupings.size() != 1 ||
      !(choices.measures.empty() || OnlyRowCount(choices)) || !choices.share_of.empty() ||
      choices.compare || choices.top || choices.having) {
    return;
  }
  // "what is the default rate": the share of the rows whose yes-or-no column, named right
  // before "rate", holds yes. The column was read as a grouping of its two values.
  const Grouping& grouping = choices.groupings.front();
  const VColumn* flag = table->Column(grouping.column);
  const auto named_at = out.group_at.find(grouping.column);
  if (flag == nullptr || flag->kind != "bool" || named_at == out.group_at.end()) return;
  static const RE2 kRate(R"(^([a-z0-9_\- ]*?)\s+(rate)\b)");
  re2::StringPiece name, rate;
  const re2::StringPiece after(road.lowered.data() + named_at->second,
                               road.lowered.size() - named_at->second);
  if (!RE2::PartialMatch(after, kRate, &name, &rate)) return;
  const size_t rate_at = road.OffsetOf(rate);
  // Every word from the column's name to "rate" was read as that name.
  if (name.empty() || !road.Free(rate_at, rate_at + rate.size())) return;
  for (size_t at = named_at->second; at < rate_at; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return;
  }
  choices.share_of = {Filter{.column = flag->name, .op = "=", .values = {true}, .from = "user"}};
  choices.groupings.clear();
  out.group_at.clear();
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  choices.output = "share";
  choices.output_from = "user";
  out.wants_share = true;
  out.wants_rank = false;
  road.Take(rate_at, rate_at + rate.size());
  out.hints.push_back(StrCat("the rate is the share of the rows where ", flag->name, " holds"));
}

void ReadMakingVerb(Road& road, const std::vector<Hit>& nouns) {
  const Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || !OnlyRowCount(choices) || !road.out.wants_rank) return;
  // "which distributor released the most movies": a verb by which the rows' things came about,
  // right before the most of them; never a verb that keeps some of them ("delayed the most
  // flights").
  static const RE2 kMaking(
      R"(\b(released|produced|made|published|issued|launched|built|created|directed|wrote|recorded|filed)\s+(?:the\s+)?(?:most|fewest|least)\s+$)");
  for (const Hit& noun : nouns) {
    const re2::StringPiece before(road.lowered.data(), noun.a);
    re2::StringPiece verb;
    if (!RE2::PartialMatch(before, kMaking, &verb)) continue;
    const size_t start = road.OffsetOf(verb);
    if (!road.Free(start, start + verb.size())) continue;
    road.Take(start, start + verb.size());
    return;
  }
}

namespace {

// True when the question's own conditions keep one row by a cell of a column that holds one row
// per value ("Name = Ada Kwan"), so that the row's date is one day.
bool OneDatedRowNamed(const Choices& choices, const VTable& table) {
  return std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
           column != nullptr && column->kind == "text" && OneRowPerValue(table, *column);
  });
}

}  // namespace

void ReadPeriodsCounted(Road& road, const VTable* table) {
  static const RE2 kHowMany(
      R"(\bhow\s+many\s+((?:(?:different|distinct|unique)\s+)?(day|week|month|quarter|year)s)\b)");
  re2::StringPiece said, unit_said;
  if (table == nullptr || !Contains(road.lowered, "how many") ||
      !RE2::PartialMatch(road.lowered, kHowMany, &said, &unit_said)) {
    return;
  }
  // A length of each row's time, between two edges or within one cell of two years, or a cell
  // that holds the count ("996 days"), is the count of days or years asked already.
  if (road.cell_asked) return;
  if (std::any_of(
          road.out.choices.measures.begin(), road.out.choices.measures.end(),
          [](const Measure& measure) { return !measure.less.empty() || measure.pair == "span"; })) {
    return;
  }
  const std::string unit(unit_said.data(), unit_said.size());
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  Choices& choices = road.out.choices;
  const bool counted =
      !choices.measures.empty() &&
      std::all_of(choices.measures.begin(), choices.measures.end(), [](const Measure& measure) {
        return measure.agg == "count" || measure.agg == "count_distinct";
      });
  const VColumn* date = choices.date_column.empty() ? nullptr : table->Column(choices.date_column);
  if (date == nullptr && !table->DateColumns().empty()) date = table->DateColumns().front();
  // Where each row is one day at most, its rows count its days; rows with a time of day do not,
  // nor rows of which several share a day (the sales of a shop's day).
  const bool several_a_day =
      date != nullptr && date->distinct >= 0 && date->filled >= 0 && date->distinct < date->filled;
  const bool rows_are_days =
      unit == "day" && counted && said.size() == unit.size() + 1 &&
      (date == nullptr || (!Contains(date->text_date, "%H") &&
                           !Contains(Lower(date->db_type), "timestamp") && !several_a_day));
  // A financial quarter is not one of the calendar's; its count is left unread.
  const bool countable = date != nullptr && unit != "quarter" && choices.groupings.empty() &&
                         (choices.measures.empty() || !counted || OnlyRowCount(choices));
  if (!rows_are_days && countable && OneDatedRowNamed(choices, *table)) {
    // "how many years did X serve" over one row a person and its start date: the different
    // years of one date are always one, never the years X served.
    const std::string_view words = road.question.substr(start, end - start);
    road.out.leftover.emplace_back(words);
    road.out.hints.push_back(
        StrCat("“", words, "” counts the ", unit, "s of one row, which holds one ", date->name));
    return;
  }
  if (!rows_are_days && countable) {
    // "how many months of prices are there for GOOG": the different months of the table's date
    // that the conditions keep.
    choices.measures = {
        Measure{.column = date->name, .agg = "count_distinct", .grain = unit, .from = "user"}};
    choices.output = "number";
    choices.output_from = "user";
    road.Take(start, end);
    road.out.hints.push_back(StrCat("the different ", unit, "s of ", date->name, " are counted"));
    return;
  }
  // Otherwise a count of periods is never answered with an average or a total of a figure;
  // a gap between two figures may be counted in years ("how many years higher is ..."), and a
  // figure may be named by the words ("how many years did they serve" over years_served).
  const bool figure_named = std::any_of(road.measure_at.begin(), road.measure_at.end(),
                                        [&](const auto& named) { return named.second == start; });
  if (counted || choices.output == "difference" || figure_named) return;
  // "how many months had more than 2000 deaths" over rows of one month of one year each: the
  // rows the conditions keep are the months.
  if (choices.measures.empty() && choices.groupings.empty() && date == nullptr &&
      RowsAreOnePeriodEach(*table, unit)) {
    choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
    choices.output = "number";
    choices.output_from = "user";
    road.Take(start, end);
    road.out.hints.push_back(
        StrCat("each row of ", table->ref, " is one ", unit, ": the rows are counted"));
    return;
  }
  const std::string_view words = road.question.substr(start, end - start);
  road.out.leftover.emplace_back(words);
  road.out.hints.push_back(StrCat("“", words, "” counts periods, which this reading cannot"));
}

void ReadDistinctCount(Road& road, const VTable* table, const std::vector<Hit>& hits) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || !choices.filters.empty() || choices.period || choices.compare) return;
  if (ReadYearsCounted(road, *table, hits)) return;
  if (!Contains(road.lowered, "how many")) return;
  // The whole question asks for the number of different values of one column, with words
  // around it that say nothing more: "how many different numbers of cylinders are there",
  // "how many different state codes are in the list", "how many different states do the
  // candidates come from".
  static const RE2 kDifferent(
      R"(^\s*(how\s+many\s+(?:different|distinct|unique)\s+(?:(?:numbers|kinds|types|sorts)\s+of\s+)?(?:the\s+)?)([a-z][a-z0-9_\- ]*?)(?:\s+(codes|names|values|airports|places|labels|settings))?(\s+(?:are\s+there|there\s+are|(?:are\s+)?(?:in|on)\s+the\s+(?:file|list|table|data|dataset|sheet)|are\s+listed|do\s+(?:the\s+)?([a-z]+)\s+come\s+from))?\s*[?.!]*\s*$)");
  // "how many different state codes appear in the ZIP code list", "how many different USSD
  // codes are listed (ignoring blanks)": words that say only that the values are there.
  static const RE2 kDifferentPresent(StrCat(
      R"(^\s*(how\s+many\s+(?:different|distinct|unique)\s+(?:(?:numbers|kinds|types|sorts)\s+of\s+)?(?:the\s+)?)([a-z][a-z0-9_\- ]*?)(?:\s+(codes|names|values|airports|places|labels|settings))?()",
      PresenceTailPattern(), R"()\s*[?.!]*\s*$)"));
  re2::StringPiece opening, phrase, noun, tail, who, present;
  // The column's words would otherwise take in a tail the first pattern does not know.
  const bool present_said =
      RE2::FullMatch(road.lowered, kDifferentPresent, &opening, &phrase, &noun, &present) &&
      !present.empty();
  if (!present_said &&
      !RE2::FullMatch(road.lowered, kDifferent, &opening, &phrase, &noun, &tail, &who)) {
    return;
  }
  const size_t start = road.OffsetOf(phrase);
  const size_t end = start + phrase.size();
  // "customer names" may be one column's name; else "state" is the column, "codes" its values.
  const VColumn* column =
      noun.empty() ? nullptr : ColumnOver(hits, *table, start, road.OffsetOf(noun) + noun.size());
  if (column == nullptr) column = ColumnOver(hits, *table, start, end);
  // "how many different permission settings": the column said in the singular before its noun.
  if (column == nullptr && !noun.empty())
    column = ColumnNamedEitherNumber(*table, {phrase.data(), phrase.size()});
  if (column == nullptr && noun.empty())
    column = ColumnOfPluralNoun(*table, {phrase.data(), phrase.size()});
  if (column == nullptr && HitOver(hits, start, end, kRowNoun) != nullptr && noun.empty()) {
    // "how many different stocks": the rows' things, told apart by the table's one text column.
    column = EntityColumn(*table);
  }
  if (column == nullptr) column = ColumnAfterRowsNoun(road, hits, *table, start, end);
  if (column == nullptr || column->personal || column->kind == "date") return;
  if (!present.empty() &&
      !PresenceTailSure(road, *table, *column, std::string_view(present.data(), present.size()))) {
    return;
  }
  if (!who.empty()) {
    // "do the candidates come from": the things the rows stand for, by a noun of theirs.
    const size_t at = road.OffsetOf(who);
    if (HitOver(hits, at, at + who.size(), "value") != nullptr) return;
    if (HitOver(hits, at, at + who.size(), kRowNoun) == nullptr &&
        ColumnOver(hits, *table, at, at + who.size()) == nullptr) {
      return;
    }
  }
  CountDifferentValues(road, *column, road.OffsetOf(opening));
}

void ReadMostCommonCount(Road& road, const VTable* table) {
  if (table == nullptr || !Contains(road.lowered, "most ")) return;
  // "what is the most common number of cylinders": the column that holds a number of things per
  // row, each of its values counted by its rows, the most first; the question says nothing else.
  static const RE2 kMostCommon(
      R"(^\s*((?:what|which)\s+(?:is|was)\s+the\s+most\s+(?:common|frequent|usual)\s+(?:number|count)\s+of\s+(?:the\s+)?)([a-z][a-z_\- ]*?)\s*[?.!]*\s*$)");
  re2::StringPiece opening, phrase;
  if (!RE2::FullMatch(road.lowered, kMostCommon, &opening, &phrase)) return;
  Parsed& out = road.out;
  Choices& choices = out.choices;
  if (!choices.filters.empty() || choices.period || choices.compare) return;
  const VColumn* column = ColumnNamedEitherNumber(*table, {phrase.data(), phrase.size()});
  if (column == nullptr || column->personal || column->kind == "date" || column->role == "id") {
    return;
  }
  choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
  choices.groupings = {Grouping{.column = column->name, .from = "user"}};
  choices.columns.clear();
  choices.top = Top{.n = 1, .asc = false, .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  out.wants_rank = true;
  out.rank_asc = false;
  out.group_at = {{column->name, road.OffsetOf(phrase)}};
  road.column_named_twice = false;
  road.noun_columns.clear();
  road.identifiers_named.clear();
  road.Take(road.OffsetOf(opening), road.lowered.size());
  out.hints.push_back(StrCat("the rows of each ", column->name, " are counted, the most first"));
}

}  // namespace ks::answer::internal
