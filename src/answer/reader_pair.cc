// Two named things set against each other on a figure: "which had more gold, Japan or Iran"
// ranks the rows the two names pick with the winner on top; "the difference in gold between
// Japan and Iran" and "how many more gold did Japan win than Iran" answer the gap between the
// two figures. Only when each name is a whole cell of one column that holds one row per value,
// so that each figure is that one row's cell, or when the figure is the same whatever rows a name
// picks: its rows counted ("which origin has more cars"), a total of a figure that builds up
// over rows (revenue, units sold), or an average or a median the question itself names
// ("how much higher is the average salary of men than of women"). A column whose sampled cells
// cannot show one row per value (a rank with ties) is read too, but kept aside until the source
// bears out that each name picks one row (Parsed::one_row_each). Anything less certain is left
// as read.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/column_pairs.h"
#include "answer/figure_names.h"
#include "answer/ordinal_words.h"
#include "answer/reader_combination_counts.h"
#include "answer/reader_comparatives.h"
#include "answer/reader_either.h"
#include "answer/reader_either_counts.h"
#include "answer/reader_gap_output.h"
#include "answer/reader_list_standing.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The word that says which way the two are compared, with its bytes. It may have been taken
// already ("more" beside the measure); the reading holds no other condition it could belong to.
std::optional<Direction> DirectionWord(const Road& road) {
  // Of two, the most is the more: "who has the most points, A or B".
  static const RE2 kMore(
      R"(\b(more|higher|larger|bigger|greater|most|highest|largest|biggest|greatest)\b)");
  static const RE2 kFewer(R"(\b(less|fewer|lower|smaller|least|fewest|lowest|smallest)\b)");
  std::optional<Direction> found;
  for (const auto& [pattern, fewer] : {std::pair{&kMore, false}, std::pair{&kFewer, true}}) {
    re2::StringPiece rest(road.lowered), word;
    while (RE2::FindAndConsume(&rest, *pattern, &word)) {
      const size_t start = road.OffsetOf(word);
      // Both ways named ("more or less") leave the winner open.
      if (found && found->fewer != fewer) return std::nullopt;
      found = Direction{.fewer = fewer, .start = start, .end = start + word.size()};
    }
  }
  return found;
}

// True for a byte of a word: a letter or digit, or a byte of a letter beyond ASCII.
bool WordByte(char c) {
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Where `text` is first written in `lowered` as words of its own, perhaps in the plural
// ("sedans" for Sedan); npos when it is not. A value of one letter ("M") is not the m of "many".
size_t WordsAt(std::string_view lowered, std::string_view text) {
  if (text.empty()) return std::string::npos;
  const auto edge = [&](size_t at) { return at >= lowered.size() || !WordByte(lowered[at]); };
  for (size_t at = lowered.find(text); at != std::string::npos; at = lowered.find(text, at + 1)) {
    const size_t end = at + text.size();
    const bool starts = !WordByte(text.front()) || at == 0 || !WordByte(lowered[at - 1]);
    const bool plural = lowered.substr(end, 1) == "s" && edge(end + 1);
    const bool ends = !WordByte(text.back()) || edge(end) || plural;
    if (starts && ends) return at;
  }
  return std::string::npos;
}

// The whole number a value is, as written in a question ("12"); empty for any other value.
std::string WholeNumberText(const nlohmann::json& value) {
  return value.is_number_integer() ? std::to_string(value.get<int64_t>()) : std::string();
}

// A number with a fraction as a question writes it: "0.5", "2.25".
std::string FractionText(const nlohmann::json& value) { return value.dump(); }

// Where the value is first written in the question, whole or in the bare form of a decorated
// cell ("japan" for "Japan (JPN)"), a whole number as its digits or else as the ordinal of a
// place ("second" for 2); npos when it is not written there.
size_t WrittenAt(const Road& road, const nlohmann::json& value) {
  if (value.is_number_integer()) {
    const size_t digits = WordsAt(road.lowered, WholeNumberText(value));
    if (digits != std::string::npos) return digits;
    const auto ordinal = OrdinalWrittenAt(road.lowered, value.get<int64_t>());
    return ordinal ? ordinal->first : std::string::npos;
  }
  if (value.is_number_float()) return WordsAt(road.lowered, FractionText(value));
  if (!value.is_string()) return std::string::npos;
  const size_t whole = WordsAt(road.lowered, AsciiLower(value.get<std::string>()));
  const std::string bare = BareCell(value.get<std::string>());
  return whole != std::string::npos || bare.empty() ? whole : WordsAt(road.lowered, bare);
}

// The bytes the value takes where WrittenAt finds it.
size_t WrittenSize(const Road& road, const nlohmann::json& value) {
  if (value.is_number_integer()) {
    if (WordsAt(road.lowered, WholeNumberText(value)) != std::string::npos) {
      return WholeNumberText(value).size();
    }
    const auto ordinal = OrdinalWrittenAt(road.lowered, value.get<int64_t>());
    return ordinal ? ordinal->second - ordinal->first : 0;
  }
  if (value.is_number_float()) return FractionText(value).size();
  const std::string& text = value.get_ref<const std::string&>();
  return WordsAt(road.lowered, AsciiLower(text)) != std::string::npos ? text.size()
                                                                      : BareCell(text).size();
}

// How the two values of the filter are written: the text before the first of them, and the
// text between the two; nullopt when either is not written whole, or they overlap.
struct Written {
  std::string_view before;
  std::string_view between;
};

// Where the value stands in the question and the bytes it takes: as written, else where words
// were read as that value of the filter's column ("california" for CA), or (with `accepted`) a
// term the reading took as it stands; nullopt when none.
std::optional<std::pair<size_t, size_t>> NamedSpan(const Road& road,
                                                   const std::vector<Hit>* accepted,
                                                   const Filter& filter,
                                                   const nlohmann::json& value) {
  const size_t written = WrittenAt(road, value);
  if (written != std::string::npos) {
    // The plural's "s" belongs to the value ("homicides" for Homicide).
    const size_t size = WrittenSize(road, value);
    const std::string_view after = std::string_view(road.lowered).substr(written + size);
    const bool plural =
        !after.empty() && after.front() == 's' && (after.size() == 1 || !WordByte(after[1]));
    return std::pair{written, size + (plural ? 1 : 0)};
  }
  if (!value.is_string()) return std::nullopt;
  for (const Road::ValueSaid& said : road.values_said) {
    if (EqualFold(said.column, filter.column) &&
        EqualFold(said.value, value.get_ref<const std::string&>())) {
      return std::pair{said.start, said.end - said.start};
    }
  }
  if (accepted == nullptr) return std::nullopt;
  for (const Hit& hit : *accepted) {
    if (hit.term != nullptr && hit.term->col != nullptr && hit.b > hit.a &&
        EqualFold(hit.term->col->name, filter.column) &&
        EqualFold(hit.term->value, value.get_ref<const std::string&>())) {
      return std::pair{hit.a, hit.b - hit.a};
    }
  }
  return std::nullopt;
}

std::optional<Written> WrittenPair(const Road& road, const Filter& filter,
                                   const std::vector<Hit>* accepted = nullptr) {
  const auto first_span = NamedSpan(road, accepted, filter, filter.values[0]);
  const auto second_span = NamedSpan(road, accepted, filter, filter.values[1]);
  if (!first_span || !second_span || first_span->first == second_span->first) {
    return std::nullopt;
  }
  size_t first = first_span->first;
  size_t second = second_span->first;
  size_t first_size = first_span->second;
  if (second < first) {
    std::swap(first, second);
    first_size = second_span->second;
  }
  if (first + first_size > second) return std::nullopt;
  const std::string_view lowered(road.lowered);
  return Written{.before = lowered.substr(0, first),
                 .between = lowered.substr(first + first_size, second - first - first_size)};
}

// True when the two values of the filter are written side by side with only "or" between them
// ("russia or france", "A, or the B"), the word that joins the first said again before the
// second ("in Canada or in Australia", "for A or for B").
bool WrittenAsAOrB(const Road& road, const Filter& filter,
                   const std::vector<Hit>* accepted = nullptr) {
  static const RE2 kOrOnly(
      R"(^\s*,?\s*or\s+(?:(?:in|for|at|on|from|to|of|by|with|among|during)\s+)?(?:the\s+)?$)");
  // "District 1 or district 4": the column's noun said again before the second only says what
  // kind of thing it is.
  static const RE2 kOrNoun(R"(^\s*,?\s*or\s+(?:the\s+)?([a-z]+(?:\s+[a-z]+)?)\s+$)");
  const std::optional<Written> written = WrittenPair(road, filter, accepted);
  if (!written) return false;
  if (RE2::FullMatch(written->between, kOrOnly)) return true;
  std::string noun;
  return RE2::FullMatch(written->between, kOrNoun, &noun) && noun == Words(filter.column);
}

// True when the two values of the filter are written "between A and B" (or "of A and B"), or with
// the noun of their column after the first ("between the Labour party and the Green party"): that
// noun only says what kind of thing A is.
bool WrittenBetween(const Road& road, const Filter& filter) {
  // "Of A and B, which ...", "which of A and B ..." offer the same choice.
  static const RE2 kBetween(R"(\b(?:between|of)\s+(?:the\s+)?$)");
  static const RE2 kAndOnly(R"(^\s*and\s+(?:the\s+)?$)");
  static const RE2 kNounAnd(R"(^\s*([a-z]+(?:\s+[a-z]+)?)\s+and\s+(?:the\s+)?$)");
  const std::optional<Written> written = WrittenPair(road, filter);
  if (!written || !RE2::PartialMatch(written->before, kBetween)) return false;
  if (RE2::FullMatch(written->between, kAndOnly)) return true;
  std::string noun;
  return RE2::FullMatch(written->between, kNounAnd, &noun) && noun == Words(filter.column);
}

// Where the reading's one filter on two values stands, when each other filter the question said
// keeps rows by a column of its own ("which region sold more units in the Classic category, East
// or West"); nullopt when there is none, or another filter could be the pair or is not the
// question's own.
std::optional<size_t> PairAt(const Choices& choices) {
  std::optional<size_t> pair;
  for (size_t i = 0; i < choices.filters.size(); ++i) {
    const Filter& filter = choices.filters[i];
    if (filter.op != "in" || filter.values.size() != 2) continue;
    if (pair) return std::nullopt;
    pair = i;
  }
  if (!pair) return std::nullopt;
  const std::string& column = choices.filters[*pair].column;
  for (size_t i = 0; i < choices.filters.size(); ++i) {
    const Filter& filter = choices.filters[i];
    if (i == *pair) continue;
    if (filter.from != "user" || filter.op == "in" || filter.op == "not_in" ||
        !filter.figure_of.empty() || EqualFold(filter.column, column)) {
      return std::nullopt;
    }
  }
  return pair;
}

const Filter* PairFilter(const Choices& choices) {
  const std::optional<size_t> at = PairAt(choices);
  return at ? &choices.filters[*at] : nullptr;
}

// True when the two values are offered as a choice: "which|who ... A or B", "which|who ...
// between|of A and B" or "between|of A and B, which|who ...", or "A or B" itself in a question that
// sets neither against the other with "than" (a yes or no); with `accepted`, A or B may be a term
// the reading took for the value.
bool AsksWhichOfTwo(const Road& road, const std::vector<Hit>* accepted = nullptr) {
  // A phrase may set the scene first: "in the 30-39 age band, who had ...", "in 2001, which ...".
  static const RE2 kWhich(
      R"(^\s*(?:(?:in|at|on|for|among|during|within)\b[^,]*,\s*)?(which|who)\b)");
  static const RE2 kBetweenWhich(R"(^\s*(?:between|of)\b[^,]*,\s*(which|who)\b)");
  static const RE2 kOr(R"(\bor\b)");
  static const RE2 kThan(R"(\bthan\b)");
  re2::StringPiece which;
  const bool which_first = RE2::PartialMatch(road.lowered, kWhich, &which);
  // The options come after "which": an "or" of the scene set before it offers nothing.
  if (which_first &&
      RE2::PartialMatch(re2::StringPiece(road.lowered).substr(road.OffsetOf(which)), kOr)) {
    return true;
  }
  const Filter* pair = PairFilter(road.out.choices);
  if (pair == nullptr) return false;
  if ((which_first || RE2::PartialMatch(road.lowered, kBetweenWhich)) &&
      WrittenBetween(road, *pair)) {
    return true;
  }
  return !RE2::PartialMatch(road.lowered, kThan) && WrittenAsAOrB(road, *pair, accepted);
}

// True when `value` is a whole cell of exactly one row of `names` and of no other column.
bool NamesOneRow(const VTable& table, const VColumn& names, const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  const auto same = [&](const std::string& sample) { return EqualFold(sample, text); };
  return std::count_if(names.samples.begin(), names.samples.end(), same) == 1 &&
         ColumnsHolding(table, text) == 1;
}

// True when `value` is a whole cell of `names` and of no other column, on any number of rows.
bool NamesRows(const VTable& table, const VColumn& names, const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  if (std::none_of(names.samples.begin(), names.samples.end(),
                   [&](const std::string& sample) { return EqualFold(sample, text); })) {
    return false;
  }
  // The other side of a journey or a game holds the same things ("from DFW or ATL" beside the
  // destinations): the reading put the value on this side only where the words said so.
  const std::optional<ColumnPair> pair = PairOf(table, names);
  const VColumn* partner = pair ? (pair->first == &names ? pair->second : pair->first) : nullptr;
  const bool partner_holds =
      partner != nullptr &&
      std::any_of(partner->samples.begin(), partner->samples.end(),
                  [&](const std::string& sample) { return EqualFold(sample, text); });
  return ColumnsHolding(table, text) == (partner_holds ? 2 : 1);
}

// True when every condition of `choices` but `pair` keeps one value the question said of one
// column ("variety is Manchuria", "year is 1931"): under those each value of the pair may keep
// one row, which the source then bears out.
bool PlainConditionsBeside(const Choices& choices, const Filter& pair) {
  return std::all_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
    return &filter == &pair ||
           (filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
            filter.column != pair.column && filter.figure_of.empty() && filter.pair.empty());
  });
}

// The number column of the reading's pair filter ("store 12" and "store 7"), when its two whole
// numbers each pick the rows of one: any rows `over_rows`, else the one row of each number
// where the column holds every number once. Years are read as years (reader_years_compared.cc,
// reader_year_rows_gap.cc). Only that column may be grouped; null otherwise.
const VColumn* NumberedRowsColumn(const Choices& choices, const VTable& table,
                                  const VColumn& numbers, bool over_rows, bool* unsure) {
  const Filter& filter = *PairFilter(choices);
  const bool each_once =
      table.rows > 0 && numbers.distinct == table.rows && numbers.filled == table.rows;
  // Over rows a value may be any number ("a dose of 0.5"); one row each is named by a whole one.
  const auto named = [&](const nlohmann::json& value) {
    return over_rows ? value.is_number() : value.is_number_integer();
  };
  if (YearNumber(numbers) || (!over_rows && !each_once && unsure == nullptr) ||
      !std::all_of(filter.values.begin(), filter.values.end(), named)) {
    return nullptr;
  }
  if (!choices.groupings.empty() &&
      (choices.groupings.size() > 1 || !choices.groupings.front().grain.empty() ||
       !EqualFold(choices.groupings.front().column, numbers.name))) {
    return nullptr;
  }
  if (!over_rows && !each_once) *unsure = true;
  return &numbers;
}

// The column of the reading's pair filter when it keeps exactly two rows, each named by a whole
// cell of that column and of no other, and nothing but that column is grouped; null otherwise.
// With `over_rows` (the figure is the same whatever rows a value picks: a count, a sum of
// sales) each value may pick several rows, and other filters may keep some of them: a row
// kept out never holds the one cell a value names. With `unsure`, a column the sampled cells
// cannot show to hold each value once (a rank with ties, a nation on several rows) is taken
// too, and `unsure` set: the source must then bear out that each value picks one row. So is a
// pair said beside other plain conditions ("did Manchuria yield more at Waseca or Morris in
// 1931"), where only the source can show that each value keeps one row under them.
const VColumn* TwoRowsColumn(const Choices& choices, const VTable& table,
                             const VColumn* figure_grouped = nullptr, bool over_rows = false,
                             bool* unsure = nullptr) {
  const Filter* pair = PairFilter(choices);
  if (pair == nullptr) return nullptr;
  const bool conditioned = choices.filters.size() > 1 && !over_rows;
  if (conditioned && (unsure == nullptr || !PlainConditionsBeside(choices, *pair))) return nullptr;
  const Filter& filter = *pair;
  if (filter.from != "user") return nullptr;
  const VColumn* names = table.Column(filter.column);
  if (names == nullptr || (names->personal && !names->looked_up)) return nullptr;
  if (names->kind == "number") {
    return conditioned ? nullptr : NumberedRowsColumn(choices, table, *names, over_rows, unsure);
  }
  const bool each_once = !conditioned && (over_rows || OneRowPerValue(table, *names));
  if (!each_once && (unsure == nullptr || names->kind != "text")) return nullptr;
  // "which nation ..." may already group by the column the two names stand in; nothing else.
  // A place named with a rank word is grouped by ("the better rank"); it is the figure then.
  const auto grouped_by = [&](const VColumn* column) {
    return column != nullptr && EqualFold(choices.groupings.front().column, column->name);
  };
  if (!choices.groupings.empty() && (!choices.groupings.front().grain.empty() ||
                                     !(grouped_by(names) || grouped_by(figure_grouped)))) {
    return nullptr;
  }
  for (const nlohmann::json& value : filter.values) {
    if (over_rows || !each_once ? !NamesRows(table, *names, value)
                                : !NamesOneRow(table, *names, value)) {
      return nullptr;
    }
  }
  if (!each_once) *unsure = true;
  return names;
}

// True for a count of the rows, whose figure for each value is its number of rows.
bool CountsRows(const Measure& measure) {
  return measure.agg == "count" && measure.column == "*" && measure.measure_id == 0 &&
         measure.per.empty() && measure.over.empty();
}

// True for a count of the different values of a column ("how many more candidates were men than
// women"), which is each value's own over its rows as a count of them is.
bool CountsDifferentValues(const Measure& measure) {
  return measure.agg == "count_distinct" && measure.column != "*" && measure.measure_id == 0 &&
         measure.per.empty() && measure.over.empty();
}

// True for an average or a median the question itself says ("the average salary"): a price
// or a rating read bare is averaged by default, which the question may not mean.
bool SaidOfEachValuesRows(const Road& road, const Measure& measure) {
  static const RE2 kAverage(R"(\b(?:average|avg|mean)\b)");
  static const RE2 kMedian(R"(\bmedian\b)");
  return (measure.agg == "avg" && RE2::PartialMatch(road.lowered, kAverage)) ||
         (measure.agg == "median" && RE2::PartialMatch(road.lowered, kMedian));
}

// Over a table whose rows are tallies ("Freq", "n"), the rows a value picks stand for as many
// things as their counts say: "how many more men than women were admitted" counts the first
// option itself, and its figure is its rows' counts added up; the reading's count of rows is
// made that sum. False when rows are counted there as anything else, whose count the tallies
// may not hold; true with nothing changed when no rows are counted or the rows are no tallies.
// REQUIRES: the pair filter in the order named.
bool CountTalliesOfOptions(Road& road, const VTable& table, const std::vector<Hit>& accepted) {
  static const RE2 kHowManyMore(R"(\bhow\s+many\s+(?:more|fewer|less)\s+$)");
  Choices& choices = road.out.choices;
  const VColumn* tallies = CountColumn(table);
  if (choices.measures.size() != 1 || !CountsRows(choices.measures.front()) || tallies == nullptr) {
    return true;
  }
  const Filter& pair = choices.filters[*PairAt(choices)];
  const auto first = NamedSpan(road, &accepted, pair, pair.values[0]);
  if (!first ||
      !RE2::PartialMatch(re2::StringPiece(road.lowered.data(), first->first), kHowManyMore)) {
    return false;
  }
  choices.measures = {Measure{.column = tallies->name, .agg = "sum", .from = "user"}};
  road.out.hints.push_back(
      StrCat("each row of ", table.ref, " stands for ", tallies->name, " things, added up"));
  return true;
}

// "On average, how many more faults did X have than Y": the words set apart before the gap ask
// for each value's mean of the one figure read, which was read as its total. Returns their
// bytes, to be taken once the gap is read; nullopt when they are not said free, or the figure is
// no plain total of a number column.
std::optional<std::pair<size_t, size_t>> AverageSaidApart(const Road& road, const VTable& table) {
  static const RE2 kOnAverage(R"(^\s*(on\s+average)\s*,)");
  re2::StringPiece said;
  const Choices& choices = road.out.choices;
  if (!RE2::PartialMatch(road.lowered, kOnAverage, &said) || choices.measures.size() != 1) {
    return std::nullopt;
  }
  const Measure& measure = choices.measures.front();
  const VColumn* figure = table.Column(measure.column);
  const size_t start = road.OffsetOf(said);
  if (measure.agg != "sum" || measure.measure_id != 0 || !measure.per.empty() ||
      !measure.over.empty() || figure == nullptr || figure->kind != "number" ||
      !road.Free(start, start + said.size())) {
    return std::nullopt;
  }
  return std::pair{start, start + said.size()};
}

// True when the reading keeps the two values of its pair and one value of one other column,
// and the table holds each pair of values of those two columns on one row: its rows number the
// two columns' values multiplied, every cell filled ("the injury rate in the 30-39 age band" over
// rows of each age group and population). Each of the two then keeps one row, whose cell is the
// figure.
bool OneRowOfEachUnderCondition(const Choices& choices, const VTable& table) {
  const Filter* pair = PairFilter(choices);
  if (pair == nullptr || choices.filters.size() != 2 || choices.period || table.rows <= 0) {
    return false;
  }
  const Filter& other = &choices.filters[0] == pair ? choices.filters[1] : choices.filters[0];
  const VColumn* names = table.Column(pair->column);
  const VColumn* kept = table.Column(other.column);
  if (other.op != "=" || other.values.size() != 1 || names == nullptr || kept == nullptr ||
      names == kept) {
    return false;
  }
  const auto whole = [&](const VColumn& column) {
    return column.distinct > 1 && column.filled == table.rows;
  };
  return whole(*names) && whole(*kept) && names->distinct * kept->distinct == table.rows;
}

// The column whose two values the question names, when the reading is one figure of one
// number column kept to exactly those two rows; null otherwise. With `top_of_one` the reading
// may rank its one top row already: the word "more" of "how many more" read as a ranking.
const VColumn* PairColumn(const Road& road, const VTable& table, bool top_of_one = false,
                          bool each_held = false, bool* unsure = nullptr) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || choices.groupings.size() > 1 || !choices.chart.empty() ||
      choices.compare || (choices.top && !(top_of_one && choices.top->n == 1)) ||
      !choices.share_of.empty() || out.wants_share || out.wants_change || out.wants_trend ||
      out.wants_list) {
    return nullptr;
  }
  if (choices.measures.size() != 1 || PairFilter(choices) == nullptr) return nullptr;
  const Measure& measure = choices.measures.front();
  // A period keeps each value's rows within it: the rows counted or a figure built up over
  // them stay each value's own, where one row's cell might not be in it.
  if (CountsRows(measure) || CountsDifferentValues(measure)) {
    return TwoRowsColumn(choices, table, nullptr, true);
  }
  // A published measure is defined over whatever rows it is worked out on: each value's figure
  // is the measure over the rows that value picks, however many.
  if (measure.measure_id != 0) {
    return measure.per.empty() && measure.over.empty()
               ? TwoRowsColumn(choices, table, nullptr, true)
               : nullptr;
  }
  const VColumn* figure = table.Column(measure.column);
  if (measure.measure_id != 0 || !measure.per.empty() || !measure.over.empty() ||
      figure == nullptr || figure->kind != "number") {
    return nullptr;
  }
  // An average or a median the question names is each value's own over its rows, however many
  // rows a value picks; another filter might leave one of the two without a figure, unless the
  // answer is named only when both have one (`each_held`).
  if (SaidOfEachValuesRows(road, measure)) {
    return choices.filters.size() == 1 || each_held ? TwoRowsColumn(choices, table, nullptr, true)
                                                    : nullptr;
  }
  if (measure.agg == "avg" && OneRowOfEachUnderCondition(choices, table)) {
    return TwoRowsColumn(choices, table, nullptr, true);
  }
  // One time kept over values each held once in each time ("more people in 1980"): each value's
  // level there is its own (TakeCellOfEachRow averages it), however the figure adds up.
  if ((measure.agg == "sum" || measure.agg == "avg") && LevelOfTimeKept(road, table)) {
    return TwoRowsColumn(choices, table, nullptr, true);
  }
  // The average the reader chose for a figure that does not add up (a rate, a rating) is the
  // cell itself where each value names one row of its own.
  if (measure.agg == "avg" && !choices.period) {
    return TwoRowsColumn(choices, table, nullptr, false, unsure);
  }
  if (measure.agg != "sum") return nullptr;
  // Each row of a table of combinations counts its own things: a value's figure is its rows'
  // counts added up.
  const std::vector<const VColumn*> tallies = CombinationCountColumns(table);
  const bool over_rows = BuildsUpOverRows(*figure) || TotalAsked(road, measure, table) ||
                         std::find(tallies.begin(), tallies.end(), figure) != tallies.end();
  // A level in a period kept on the table's date ("which closed higher in Jan 2009, A or B") is
  // each value's one cell there, once the source bears out that each holds one row in it.
  if (choices.period && !over_rows) {
    if (unsure == nullptr || DateOfPeriodKept(road, table) == nullptr) return nullptr;
    const VColumn* names = TwoRowsColumn(choices, table, nullptr, false, unsure);
    if (names != nullptr) *unsure = true;
    return names;
  }
  return TwoRowsColumn(choices, table, nullptr, over_rows, unsure);
}

// The way word of "how many|much more|fewer ... than": fewer for the second less the first.
GapAsked GapWay(std::string_view way) {
  return way == "fewer" || way == "less" || way == "smaller" || way == "lower" ? GapAsked::kFewer
                                                                               : GapAsked::kMore;
}

// True when the reading wants a change only for "compared to|with" (or words inside the values
// named), which sets one named value against the other rather than a period against another.
bool OnlyComparedAsChange(const Road& road) {
  static const RE2 kCompared(R"(\b(compared\s+(?:to|with)|vs\.?|versus)(?:\s|$))");
  if (!road.out.wants_change || !road.change_from_words_only) return false;
  std::vector<std::pair<size_t, size_t>> spans = road.values_beside;
  re2::StringPiece rest(road.lowered), words;
  bool compared = false;
  while (RE2::FindAndConsume(&rest, kCompared, &words)) {
    const size_t start = road.OffsetOf(words);
    spans.emplace_back(start, start + words.size());
    compared = true;
  }
  for (const Filter& filter : road.out.choices.filters) {
    for (const nlohmann::json& value : filter.values) {
      const size_t at = WrittenAt(road, value);
      if (at != std::string::npos) spans.emplace_back(at, at + WrittenSize(road, value));
    }
  }
  return compared && !ChangeWordOutside(road, spans);
}

// Puts the two values of the pair filter in the order the question names them, so that the
// gap is the first named less the second; false when either is not written in the question.
// Where the value stands in the question: as written, else where a term the reading took as
// that value of the filter's column stands ("men" for Male); npos when neither.
size_t NamedAt(const Road& road, const std::vector<Hit>& accepted, const Filter& filter,
               const nlohmann::json& value) {
  const size_t written = WrittenAt(road, value);
  if (written != std::string::npos || !value.is_string()) return written;
  for (const Hit& hit : accepted) {
    if (hit.term != nullptr && hit.term->col != nullptr &&
        EqualFold(hit.term->col->name, filter.column) &&
        EqualFold(hit.term->value, value.get_ref<const std::string&>())) {
      return hit.a;
    }
  }
  return std::string::npos;
}

bool OrderAsNamed(const Road& road, Filter& filter, const std::vector<Hit>& accepted) {
  const size_t first = NamedAt(road, accepted, filter, filter.values[0]);
  const size_t second = NamedAt(road, accepted, filter, filter.values[1]);
  if (first == std::string::npos || second == std::string::npos || first == second) return false;
  if (second < first) std::swap(filter.values[0], filter.values[1]);
  return true;
}

// "did A have more Y than B", "is A's Y higher than B's": a yes or no on which of the two is
// above the other.
// On a place the second may also be set after a word of standing: "did A finish ahead of B",
// "is A above B".
bool AsksYesOrNo(const Road& road, bool place) {
  static const RE2 kYesOrNo(R"(^\s*(did|does|do|is|was|were|are|has|had)\b.*\bthan\b)");
  static const RE2 kStanding(
      R"(^\s*(did|does|do|is|was|were|are|has|had)\b.*\b(ahead\s+of|above|below|behind|before|after)\b)");
  return RE2::PartialMatch(road.lowered, kYesOrNo) ||
         (place && RE2::PartialMatch(road.lowered, kStanding));
}

// The free words that ask which of two came earlier or later; nullopt when there are none or
// they ask both ways. `second` is set for the later.
std::optional<OneWaySaid> TimeWords(const Road& road) {
  static const RE2 kEarlier(R"(\b(older|oldest|earlier|earliest|sooner|first)\b)");
  static const RE2 kLater(R"(\b(newer|newest|later|latest|last|(?:more|most)\s+recent)\b)");
  return WaySaid(road, kEarlier, kLater, true);
}

// The column whose two values the question names, when the reading so far is only those two
// rows, perhaps grouped by that column; null otherwise.
const VColumn* PairOfRowsAlone(const Road& road, const VTable& table,
                               const VColumn* figure_grouped = nullptr, bool over_rows = false,
                               bool period_kept = false) {
  const Parsed& out = road.out;
  const Choices& choices = out.choices;
  if (!out.shortcut.empty() || !choices.measures.empty() || choices.groupings.size() > 1 ||
      !choices.chart.empty() || (choices.period && !period_kept) || choices.compare ||
      choices.top || !choices.share_of.empty() || out.wants_share || out.wants_change ||
      out.wants_trend || out.wants_list || !choices.columns.empty() ||
      PairFilter(choices) == nullptr) {
    return nullptr;
  }
  return TwoRowsColumn(choices, table, figure_grouped, over_rows);
}

// The two rows set against each other, and the figure they are set against on.
struct Pair {
  const VColumn* names = nullptr;
  const VColumn* figure = nullptr;
  // No figure was named, and a finishing verb asks about the table's one place column ("who
  // placed higher, A or B").
  bool implied = false;
  // The figure is the table's tally column, counting the options themselves.
  bool tallied = false;
  // The sampled cells cannot show that each name picks one row (see TwoRowsColumn).
  bool rows_unsure = false;
  // The figure is a place (null when the rows are counted).
  bool OnPlaces() const { return figure != nullptr && CountsPlaces(*figure); }
};

// True when the direction word stands right before a term naming the table's rows ("more
// cars", "the fewest orders"): the rows of each value are counted.
bool CountsRowsNamed(const Road& road) {
  const std::optional<Direction> direction = DirectionWord(road);
  if (!direction) return false;
  return std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& noun) {
    return noun.first > direction->end &&
           TrimAsciiSpace(
               std::string_view(road.lowered).substr(direction->end, noun.first - direction->end))
               .empty();
  });
}

// True when the direction word stands right before the first of the two options, which are
// what is counted ("were there more homicides or shootings"): each option's rows are its count.
// With `accepted`, an option may be said by a term of its value ("men" for Male).
bool CountsOptionsNamed(const Road& road, const std::vector<Hit>* accepted) {
  const std::optional<Direction> direction = DirectionWord(road);
  const Filter* pair = PairFilter(road.out.choices);
  if (!direction || pair == nullptr) return false;
  const std::optional<Written> written = WrittenPair(road, *pair, accepted);
  if (!written || written->before.size() < direction->end) return false;
  return TrimAsciiSpace(written->before.substr(direction->end)).empty();
}

std::optional<Pair> PairOnFigure(const Road& road, const VTable& table, bool each_held = false,
                                 const std::vector<Hit>* accepted = nullptr) {
  // The options themselves counted: over a table whose rows are tallies ("count", "n") they
  // are that column added up, since each row stands for that many things.
  if (road.out.choices.measures.empty() && CountsOptionsNamed(road, accepted)) {
    const VColumn* names = PairOfRowsAlone(road, table, nullptr, true);
    if (names == nullptr || OneRowPerOption(table, *names)) return std::nullopt;
    const VColumn* tally = CountColumn(table);
    return Pair{.names = names, .figure = tally, .implied = true, .tallied = tally != nullptr};
  }
  // The rows of each value in a period kept ("more orders in 2023") are counted the same way.
  if (road.out.choices.measures.empty() && CountsRowsNamed(road)) {
    const VColumn* names = PairOfRowsAlone(road, table, nullptr, true, true);
    if (names == nullptr) return std::nullopt;
    return Pair{.names = names, .implied = true};
  }
  // A count word said bare counts rows too, where each value may pick several of them: of a
  // column holding one row per value the two would always tie.
  if (road.out.choices.measures.empty() && BareCountWord(road)) {
    const VColumn* names = PairOfRowsAlone(road, table, nullptr, true);
    if (names == nullptr || OneRowPerOption(table, *names)) return std::nullopt;
    return Pair{.names = names, .implied = true};
  }
  // "Was A or B higher in 2015" with no figure named: the table's one figure, a level of each
  // value in the time kept.
  // Where the table does not show each value held once in each time, the source must bear out
  // that each holds one row in the period.
  const bool crossed = LevelOfTimeKept(road, table);
  if (road.out.choices.measures.empty() && PlaceColumn(table) == nullptr && DirectionWord(road) &&
      (crossed || DateOfPeriodKept(road, table) != nullptr)) {
    const VColumn* figure = OnlyMeasuredFigure(table, nullptr);
    const VColumn* names =
        figure != nullptr ? PairOfRowsAlone(road, table, nullptr, true, true) : nullptr;
    if (names == nullptr) return std::nullopt;
    return Pair{.names = names, .figure = figure, .implied = true, .rows_unsure = !crossed};
  }
  // "Which is higher, CA or NY" with no figure named and no time kept: the table's one figure,
  // where each value names one row of its own and its cell is that value's figure.
  if (road.out.choices.measures.empty() && PlaceColumn(table) == nullptr && DirectionWord(road) &&
      !road.out.choices.period && road.out.choices.filters.size() == 1) {
    const VColumn* figure = OnlyMeasuredFigure(table, nullptr);
    const VColumn* names = figure != nullptr ? PairOfRowsAlone(road, table) : nullptr;
    if (names != nullptr) return Pair{.names = names, .figure = figure, .implied = true};
  }
  if (road.out.choices.measures.empty()) {
    const VColumn* place = PlaceColumn(table);
    const VColumn* names = place != nullptr ? PairOfRowsAlone(road, table, place) : nullptr;
    if (names == nullptr) return std::nullopt;
    // A place counted 1, 2, 3 is read as an identifier when named, or grouped by after a rank
    // word ("the better rank"); else a finishing verb asks about it.
    const std::vector<const VColumn*>& named = road.identifiers_named;
    const std::vector<Grouping>& groupings = road.out.choices.groupings;
    const bool place_named =
        (named.size() == 1 && named.front() == place) ||
        (!groupings.empty() && EqualFold(groupings.front().column, place->name));
    // A standing said alone ("is A above B") asks about the place too.
    if (!place_named && (!named.empty() || !(PlaceVerb(road) || SaysStanding(road)))) {
      return std::nullopt;
    }
    return Pair{.names = names, .figure = place, .implied = true};
  }
  bool rows_unsure = false;
  const VColumn* names = PairColumn(road, table, false, each_held, &rows_unsure);
  if (names == nullptr) return std::nullopt;
  return Pair{.names = names,
              .figure = table.Column(road.out.choices.measures.front().column),
              .rows_unsure = rows_unsure};
}

// Which way the question asks the two figures to stand; on a place the smaller stands higher.
// A comparative that names its figure ("warmer", "less densely populated") says the way
// itself, whatever "more" or "less" it holds.
std::optional<Direction> DirectionOn(const Road& road, const VTable& table, bool place) {
  if (place) return PlaceDirection(road);
  const std::optional<Direction> word = DirectionWord(road);
  const std::optional<Direction> adjective = ComparativeAdjective(road, table);
  if (!adjective) return word;
  if (!word || (word->start >= adjective->start && word->end <= adjective->end)) return adjective;
  if (word->fewer != adjective->fewer) return std::nullopt;
  return word;
}

// Reads the figure when it was implied, and takes the finishing verb a place is asked with.
void TakeFigure(Road& road, const Pair& pair) {
  if (pair.implied) {
    road.out.choices.measures = {
        pair.figure == nullptr
            ? Measure{.column = "*", .agg = "count", .from = "user"}
            : Measure{.column = pair.figure->name, .agg = "sum", .from = "user"}};
    road.identifiers_named.clear();
  }
  // The options the tally column counts are what each row stands for: the rows the conditions
  // keep are not what is counted.
  if (pair.tallied) road.counted_beside_counts = false;
  if (!pair.OnPlaces()) return;
  if (const std::optional<std::pair<size_t, size_t>> verb = PlaceVerb(road)) {
    road.Take(verb->first, verb->second);
  }
  TakeListOfStanding(road);
}

// Each of the two names picks one row, whose cell is its figure: a figure that stands alone (a
// rank, a score) is then that cell, never a sum, which the check refuses. It keeps the name a
// sum would have ("Rank"): the largest of one cell is the cell.
void TakeCellOfEachRow(Road& road, const VTable& table) {
  Measure& measure = road.out.choices.measures.front();
  const VColumn* figure = table.Column(measure.column);
  // A level of a time kept (a population in 1980) is each value's average over its rows there:
  // the cell itself where the time holds one row, never a sum of months.
  if (measure.agg == "sum" && figure != nullptr && !BuildsUpOverRows(*figure) &&
      LevelOfTimeKept(road, table)) {
    if (measure.name.empty()) measure.name = DefaultMeasureName(measure, table);
    measure.agg = "avg";
    return;
  }
  if (measure.agg != "sum" || figure == nullptr || FiguresAddUp(*figure)) return;
  if (measure.name.empty()) measure.name = DefaultMeasureName(measure, table);
  measure.agg = "max";
}

// Where the sampled cells cannot show that each of the two names picks one row, asks the source
// to bear it out before the cells are set against each other.
void AskOneRowEach(Road& road, const VColumn& names, bool unsure) {
  if (!unsure) return;
  road.out.one_row_each = names.name;
  road.out.hints.push_back(
      StrCat("each of the two values of ", names.name, " must stand on one row of its own"));
}

// What the one measure is said as in a hint: its column, or the number of rows counted.
std::string_view FigureSaid(const Choices& choices) {
  const std::string& column = choices.measures.front().column;
  return column == "*" ? std::string_view("number of rows") : std::string_view(column);
}

// Over the rows of each value counted, takes a verb by which the rows' things came about ("which
// distributor released more movies", "how many more films did A direct than B"); never a verb
// that keeps some of them ("delayed").
void TakeMakingVerbOfCount(Road& road) {
  static const RE2 kMaking(
      R"(\b(release|released|produce|produced|make|made|publish|published|issue|issued|launch|)"
      R"(launched|build|built|create|created|direct|directed|write|wrote|record|recorded|file|)"
      R"(manufacture|manufactured|)"
      R"(filed)\b)");
  if (CountsRows(road.out.choices.measures.front())) TakeFreeMatches(road, kMaking);
}

// Takes the free words of "between A and B".
void TakeBetween(Road& road) {
  static const RE2 kWords(R"(\b(between|and)\b)");
  TakeFreeMatches(road, kWords);
}

// The either-or output the two options said ask for, in either order: "more or less" of a
// figure, "higher or lower" and "above or below" of any, "before or after" of a place; nullopt
// for any other pair, and for "more or less" of a place, which may mean the number or the
// standing.
std::optional<std::string_view> EitherOutput(std::string_view first, std::string_view second,
                                             bool place) {
  const auto said = [&](std::string_view one, std::string_view other) {
    return (first == one && second == other) || (first == other && second == one);
  };
  if (!place && (said("more", "less") || said("more", "fewer"))) return "more_or_less";
  if (said("higher", "lower")) return "higher_or_lower";
  if (said("above", "below")) return "above_or_below";
  if (place && said("before", "after")) return "before_or_after";
  return std::nullopt;
}

// "The number of affiliates A has and the number of affiliates B has": one figure said again for
// each of the two named values, each time before its value, is that one figure. Returns the
// measures and their places as they were, to put back when the pair is not read.
std::optional<std::pair<std::vector<Measure>, std::vector<std::pair<std::string, size_t>>>>
MergeFigureSaidForEach(Road& road) {
  Choices& choices = road.out.choices;
  const std::optional<size_t> pair_at = PairAt(choices);
  if (choices.measures.size() != 2 || !(choices.measures[0] == choices.measures[1]) ||
      road.measure_at.size() != 2 || !pair_at) {
    return std::nullopt;
  }
  const Filter& pair = choices.filters[*pair_at];
  const size_t first_value = WrittenAt(road, pair.values[0]);
  const size_t second_value = WrittenAt(road, pair.values[1]);
  const size_t first_figure = std::min(road.measure_at[0].second, road.measure_at[1].second);
  const size_t second_figure = std::max(road.measure_at[0].second, road.measure_at[1].second);
  const size_t value_before = std::min(first_value, second_value);
  const size_t value_after = std::max(first_value, second_value);
  if (value_after == std::string::npos ||
      !(first_figure < value_before && value_before < second_figure &&
        second_figure < value_after)) {
    return std::nullopt;
  }
  auto kept = std::pair{choices.measures, road.measure_at};
  choices.measures.pop_back();
  road.measure_at.pop_back();
  return kept;
}

// "The difference in points between A and B" over a table with a column Difference: the word
// asks for the gap of the figure said after it, not for that column grouped by.
void DropGroupingByGapWord(Road& road, const VTable& table) {
  static const RE2 kGapOf(R"(\b(difference|gap|margin)\s+(?:in|of)\b)");
  std::string word;
  std::vector<Grouping>& groupings = road.out.choices.groupings;
  if (groupings.size() != 1 || !RE2::PartialMatch(road.lowered, kGapOf, &word)) return;
  const VColumn* grouped = table.Column(groupings.front().column);
  if (grouped != nullptr && Words(grouped->name) == word) groupings.clear();
}

// "How much more revenue did store 12 make than store 7": two numbers of one number column,
// each read as a condition of its own, are the two sides of the gap, never both kept at once
// (no row holds two numbers). Joined into one list in the order said; left as read when either
// is not written, or the column is a year.
// "Between store 12 and store 7": the first number, its column said again before the second,
// is left over beside the column read as a grouping where "and" follows it (a list of numbers
// otherwise). It joins the condition read on the second, and the grouping goes. Where no
// grouping was read, the column is the one the repeated word names whole ("between position 1
// and position 3"). Returns the bytes of the first number, to be taken once the gap is read.
std::optional<std::pair<size_t, size_t>> JoinNumberSaidBeforeAnd(Road& road, const VTable& table) {
  static const RE2 kBetween(
      R"(\bbetween\s+(?:the\s+)?([a-z]+)\s+(\d+)\s+and\s+(?:the\s+)?([a-z]+)\s+(\d+)\b)");
  Choices& choices = road.out.choices;
  re2::StringPiece word, first, again, second;
  if (choices.groupings.size() > 1 ||
      !RE2::PartialMatch(road.lowered, kBetween, &word, &first, &again, &second) || word != again) {
    return std::nullopt;
  }
  const size_t first_at = road.OffsetOf(first);
  int64_t first_value = 0;
  int64_t second_value = 0;
  if (!road.Free(first_at, first_at + first.size()) ||
      !absl::SimpleAtoi(absl::string_view(first.data(), first.size()), &first_value) ||
      !absl::SimpleAtoi(absl::string_view(second.data(), second.size()), &second_value)) {
    return std::nullopt;
  }
  const auto on_second = [&](const Filter& filter) {
    return filter.op == "=" && filter.from == "user" &&
           filter.values == std::vector<nlohmann::json>{nlohmann::json(second_value)};
  };
  const VColumn* column = nullptr;
  if (choices.groupings.empty()) {
    const auto named =
        std::find_if(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
          const VColumn* kept = table.Column(filter.column);
          return on_second(filter) && kept != nullptr && Words(kept->name) == word;
        });
    if (named != choices.filters.end()) column = table.Column(named->column);
  } else if (choices.groupings.front().grain.empty()) {
    column = table.Column(choices.groupings.front().column);
  }
  if (column == nullptr) return std::nullopt;
  const auto condition =
      std::find_if(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return on_second(filter) && EqualFold(filter.column, column->name);
      });
  if (column->kind != "number" || YearNumber(*column) || condition == choices.filters.end()) {
    return std::nullopt;
  }
  condition->op = "in";
  condition->values = {first_value, second_value};
  choices.groupings.clear();
  return std::pair{first_at, first_at + first.size()};
}

// Returns the bytes of a number JoinNumberSaidBeforeAnd joined, to be taken once the gap is read.
std::optional<std::pair<size_t, size_t>> JoinTwoNumbersOfOneColumn(Road& road,
                                                                   const VTable& table) {
  if (auto joined = JoinNumberSaidBeforeAnd(road, table)) return joined;
  std::vector<Filter>& filters = road.out.choices.filters;
  std::vector<size_t> equal;
  for (size_t i = 0; i < filters.size(); ++i) {
    const Filter& filter = filters[i];
    if (filter.op == "=" && filter.from == "user" && filter.values.size() == 1 &&
        filter.values.front().is_number_integer()) {
      equal.push_back(i);
    }
  }
  if (equal.size() != 2) return std::nullopt;
  Filter& first = filters[equal[0]];
  const Filter& second = filters[equal[1]];
  const VColumn* column = table.Column(first.column);
  if (!EqualFold(first.column, second.column) || column == nullptr || column->kind != "number" ||
      YearNumber(*column)) {
    return std::nullopt;
  }
  const size_t first_at = WrittenAt(road, first.values.front());
  const size_t second_at = WrittenAt(road, second.values.front());
  if (first_at == std::string::npos || second_at == std::string::npos || first_at == second_at) {
    return std::nullopt;
  }
  first.op = "in";
  first.values.push_back(second.values.front());
  if (second_at < first_at) std::swap(first.values[0], first.values[1]);
  filters.erase(filters.begin() + static_cast<std::ptrdiff_t>(equal[1]));
  return std::nullopt;
}

// "How much longer is A than B", "how many km longer is A than B": a comparative adjective that
// names the figure read, right after "how much|many" (or after the unit the gap is counted in),
// asks for the gap of that figure the way the adjective says ("shorter" for the second less the
// first); kNone otherwise.
GapAsked GapOfAdjective(const Road& road, const VTable& table) {
  static const RE2 kHowMuch(
      R"(^(?:[^,]*,)?\s*(?:by\s+)?how\s+(?:many|much)\s+(?:[a-z]+\s+)?([a-z]+)\s+)"
      R"((?:is|was|are|were)\b.*\b(?:than|compared\s+(?:to|with))\b)");
  re2::StringPiece word;
  if (!RE2::PartialMatch(road.lowered, kHowMuch, &word)) return GapAsked::kNone;
  const std::optional<Direction> adjective = ComparativeAdjective(road, table);
  if (!adjective || adjective->start != road.OffsetOf(word) ||
      adjective->end != road.OffsetOf(word) + word.size()) {
    return GapAsked::kNone;
  }
  return adjective->fewer ? GapAsked::kFewer : GapAsked::kMore;
}

}  // namespace

bool HasAgeFigure(const VTable& table) {
  static const RE2 kAge(R"(\bage\b)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return column.kind == "number" && RE2::PartialMatch(Words(column.name), kAge);
  });
}

GapAsked AsksForGap(const Road& road) {
  static const RE2 kDifference(R"(\b(?:difference|gap|margin)\b.*\bbetween\b.*\band\b)");
  static const RE2 kDifferenceWord(R"(\b(?:difference|gap)\b)");
  // "The difference in price from A to B": the two said as the ends of a move.
  static const RE2 kFromTo(R"(\b(?:difference|gap)\b.*\bfrom\b.+\bto\b)");
  static const RE2 kVersus(R"(\b(?:vs\.?|versus)(?:\s|$))");
  static const RE2 kSeparated(R"(^\s*how\s+(?:many|much)\b.*\bseparated?\b.*\band\b)");
  // The way word right after "how many|much", or after the unit the gap is counted in ("how
  // many years higher is ...").
  static const RE2 kHowMany(R"(^(?:[^,]*,)?\s*(?:by\s+)?how\s+(?:many|much)\s+)"
                            R"((?:(?:index\s+)?points\s+|years\s+|days\s+)?)"
                            R"((more|fewer|less|larger|bigger|greater|higher|smaller|lower)\b)"
                            R"(.*\b(?:than|compared\s+(?:to|with))\b)");
  // "How many bronze medals higher is A than B": the figure's words between, then the verb.
  static const RE2 kHowManyOf(R"(^(?:[^,]*,)?\s*how\s+(?:many|much)\s+(?:[\w'-]+\s+){1,3}?)"
                              R"((more|fewer|less|larger|bigger|greater|higher|smaller|lower)\s+)"
                              R"((?:is|was|are|were|did|does|do|has|had)\b.*\bthan\b)");
  // "By how many index points was A higher than B": the way word after the first named.
  static const RE2 kByHowMany(
      R"(^\s*by\s+how\s+(?:many|much)\b.*\b(more|fewer|less|larger|bigger|greater|higher|)"
      R"(smaller|lower)\s+than\b)");
  static const RE2 kExceed(
      R"(^\s*by\s+how\s+(?:many|much)\b.*\b(?:exceed|exceeds|exceeded|outnumber|outnumbers|)"
      R"(outnumbered)\b)");
  // Cheap tests first: each reading needs a gap word or "how", which most questions lack.
  const std::string_view lowered = road.lowered;
  const bool says_how = lowered.find("how") != std::string_view::npos;
  const bool says_gap = lowered.find("difference") != std::string_view::npos ||
                        lowered.find("gap") != std::string_view::npos ||
                        lowered.find("margin") != std::string_view::npos;
  if ((says_gap && RE2::PartialMatch(road.lowered, kDifference)) ||
      (says_how && RE2::PartialMatch(road.lowered, kSeparated)) ||
      (says_gap && (RE2::PartialMatch(road.lowered, kFromTo) ||
                    (RE2::PartialMatch(road.lowered, kDifferenceWord) &&
                     RE2::PartialMatch(road.lowered, kVersus))))) {
    return GapAsked::kDifference;
  }
  if (!says_how) return GapAsked::kNone;
  std::string way;
  if (RE2::PartialMatch(road.lowered, kHowMany, &way) ||
      RE2::PartialMatch(road.lowered, kHowManyOf, &way) ||
      RE2::PartialMatch(road.lowered, kByHowMany, &way)) {
    return GapWay(way);
  }
  return RE2::PartialMatch(road.lowered, kExceed) ? GapAsked::kMore : GapAsked::kNone;
}

void TakeGapWords(Road& road) {
  static const RE2 kWords(
      R"(\b(the|difference|between|and|how|many|much|more|fewer|less|than|did|does|do|have|)"
      R"(has|had|in|of|win|won|get|got|score|scored|is|was|were|are|s|larger|bigger|greater|)"
      R"(higher|smaller|lower|sell|sold|earn|earned|compared\s+(?:to|with))\b)");
  // The verbs by which each of the two came by its figure ("ran more laps", "attract fewer
  // visitors"), which keep none of its rows.
  static const RE2 kDoing(
      R"(\b(run|runs|ran|complete|completed|play|plays|played|drive|drove|driven|ride|rode|)"
      R"(ridden|attract|attracts|attracted|receive|receives|received|use|uses|used|wield|wields|)"
      R"(wielded)\b)");
  // The words that set the gap apart, and the unit it is counted in right after "how many".
  static const RE2 kGap(
      R"(\b(what['\x{2019}]s|gap|margin|separated?|exceed|exceeds|exceeded|outnumber|outnumbers|)"
      R"(outnumbered|vs\.?|versus)(?:\s|$|[,?:]))");
  static const RE2 kBy(R"(^\s*(by)\b)");
  static const RE2 kUnit(
      R"(^(?:[^,]*,)?\s*(?:by\s+)?how\s+(?:many|much)\s+((?:index\s+)?points|years|days)\b)");
  static const RE2 kThere(R"(\b(there|passed|elapsed)\b)");
  static const RE2 kFrom(R"(\b(?:difference|gap)\b.*?\b(from)\b)");
  static const RE2 kTo(R"(\b(?:difference|gap)\b.*?\bfrom\b.+?\b(to)\b)");
  TakeFreeMatches(road, kFrom);
  TakeFreeMatches(road, kTo);
  TakeFreeMatches(road, kGap);
  TakeFreeMatches(road, kBy);
  TakeFreeMatches(road, kUnit);
  TakeFreeMatches(road, kThere);
  TakeFreeMatches(road, kWords);
  TakeFreeMatches(road, kDoing);
}

void ReadWhichOfTwoInTime(Road& road, const VTable* table) {
  static const RE2 kCame(R"(\b(came|come|comes)\b)");
  if (table == nullptr || !AsksWhichOfTwo(road) || HasAgeFigure(*table)) return;
  const VColumn* names = PairOfRowsAlone(road, *table);
  if (names == nullptr) return;
  const VColumn* ordering = TimeColumn(*table);
  const std::optional<OneWaySaid> words = TimeWords(road);
  if (ordering == nullptr || ordering == names || !words) return;
  for (const auto& [start, end] : words->spans) road.Take(start, end);
  // "which came first": the verb says only that the two happened.
  TakeFreeMatches(road, kCame);
  RankByTime(road, *names, *ordering, !words->second);
  road.out.hints.push_back(StrCat("the two values of ", names->name, " are ranked by the ",
                                  !words->second ? "earliest" : "latest", " ", ordering->name));
}

// "Was A launched before or after B": of two rows named by their cells, whether the first came
// before the second by the table's one year (or date), under the same certainty as
// ReadWhichOfTwoInTime. A finishing verb asks about a place instead (ReadEitherOfTwo).
void ReadEitherOfTwoInTime(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  static const RE2 kOpening(R"(^\s*(?:did|does|do|is|was|were|are|has|had)\b)");
  static const RE2 kEither(R"(\b(before\s+or\s+after|after\s+or\s+before)\b)");
  re2::StringPiece said;
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening) ||
      !RE2::PartialMatch(road.lowered, kEither, &said) || HasAgeFigure(*table) || PlaceVerb(road)) {
    return;
  }
  const size_t start = road.OffsetOf(said);
  if (!road.Free(start, start + said.size())) return;
  const VColumn* names = PairOfRowsAlone(road, *table);
  const VColumn* ordering = TimeColumn(*table);
  if (names == nullptr || ordering == nullptr || ordering == names ||
      !OrderAsNamed(road, road.out.choices.filters[*PairAt(road.out.choices)], accepted)) {
    return;
  }
  road.Take(start, start + said.size());
  // Ranked as "which came first", the earlier on top; the first word answers when the first
  // named came first.
  RankByTime(road, *names, *ordering, true);
  road.out.wants_rank = false;
  road.out.rank_asc = false;
  road.out.choices.output = "before_or_after";
  road.two_rows_read = true;
  road.out.hints.push_back(
      StrCat("the two values of ", names->name, " are set against each other by ", ordering->name));
}

void ReadGapOfTwo(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  if (table == nullptr) return;
  const GapAsked said = AsksForGap(road);
  const GapAsked asked = said != GapAsked::kNone ? said : GapOfAdjective(road, *table);
  if (asked == GapAsked::kNone) return;
  const bool wanted_change = road.out.wants_change;
  if (OnlyComparedAsChange(road)) road.out.wants_change = false;
  const auto merged = MergeFigureSaidForEach(road);
  const std::vector<Grouping> groupings = road.out.choices.groupings;
  const std::vector<Filter> filters = road.out.choices.filters;
  DropGroupingByGapWord(road, *table);
  const std::optional<std::pair<size_t, size_t>> joined = JoinTwoNumbersOfOneColumn(road, *table);
  const std::optional<std::pair<size_t, size_t>> on_average = AverageSaidApart(road, *table);
  if (on_average) road.out.choices.measures.front().agg = "avg";
  bool rows_unsure = false;
  const VColumn* names =
      PairColumn(road, *table, asked != GapAsked::kDifference, false, &rows_unsure);
  if (names == nullptr ||
      !OrderAsNamed(road, road.out.choices.filters[*PairAt(road.out.choices)], accepted) ||
      !CountTalliesOfOptions(road, *table, accepted)) {
    road.out.wants_change = wanted_change;
    road.out.choices.groupings = groupings;
    road.out.choices.filters = filters;
    if (on_average) road.out.choices.measures.front().agg = "sum";
    if (merged) std::tie(road.out.choices.measures, road.measure_at) = *merged;
    return;
  }
  if (joined) road.Take(joined->first, joined->second);
  if (on_average) road.Take(on_average->first, on_average->second);
  // The adjective that asked for the gap names the figure read ("longer" of the length).
  if (said == GapAsked::kNone) {
    if (const std::optional<Direction> adjective = ComparativeAdjective(road, *table)) {
      if (road.Free(adjective->start, adjective->end)) road.Take(adjective->start, adjective->end);
    }
  }
  TakeGapWords(road);
  Choices& choices = road.out.choices;
  choices.groupings = {Grouping{.column = names->name, .from = "user"}};
  // No top asks for the gap either way; a top for the first named less the second, its bottom
  // for the second less the first.
  choices.top.reset();
  ShowAsGap(choices, asked);
  TakeCellOfEachRow(road, *table);
  TakeMakingVerbOfCount(road);
  road.two_rows_read = true;
  road.out.hints.push_back(StrCat("the ", FigureSaid(choices), " of the two values of ",
                                  names->name, " are set against each other"));
  AskOneRowEach(road, *names, rows_unsure);
}

void ReadYesOrNoOfTwo(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  if (table == nullptr) return;
  const std::optional<Pair> pair = PairOnFigure(road, *table, false, &accepted);
  if (!pair || !AsksYesOrNo(road, pair->OnPlaces())) return;
  const std::optional<Direction> direction = DirectionOn(road, *table, pair->OnPlaces());
  if (!direction ||
      !OrderAsNamed(road, road.out.choices.filters[*PairAt(road.out.choices)], accepted))
    return;
  road.Take(direction->start, direction->end);
  TakeFigure(road, *pair);
  TakeGapWords(road);
  Choices& choices = road.out.choices;
  choices.groupings = {Grouping{.column = pair->names->name, .from = "user"}};
  // The top says which way the first named is asked to stand: above the second, or below it.
  choices.top = Top{.n = 1, .asc = direction->fewer, .from = "user"};
  choices.output = "yes_no";
  choices.output_from = "user";
  TakeCellOfEachRow(road, *table);
  road.two_rows_read = true;
  road.out.hints.push_back(StrCat("the ", FigureSaid(choices), " of the two values of ",
                                  pair->names->name, " are set against each other"));
  AskOneRowEach(road, *pair->names, pair->rows_unsure);
}

void ReadEitherOfTwo(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  // Group 1: the first option, 2: the second; each pair in either order.
  // "more/less" is said for "more or less".
  static const RE2 kEither(
      R"(\b((more|less|fewer|higher|lower|before|after|above|below)(?:\s+or\s+|\s*/\s*))"
      R"((more|less|fewer|higher|lower|before|after|above|below))\b)");
  static const RE2 kOpening(R"(^\s*(?:did|does|do|is|was|were|are|has|had)\b)");
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kOpening)) return;
  re2::StringPiece said, first, second;
  if (!RE2::PartialMatch(road.lowered, kEither, &said, &first, &second)) return;
  const std::optional<Pair> pair = PairOnFigure(road, *table, false, &accepted);
  if (!pair || !OrderAsNamed(road, road.out.choices.filters[*PairAt(road.out.choices)], accepted))
    return;
  const bool place = pair->OnPlaces();
  const std::optional<std::string_view> output = EitherOutput(first, second, place);
  if (!output) return;
  const size_t start = road.OffsetOf(said);
  road.Take(start, start + said.size());
  TakeFigure(road, *pair);
  TakeGapWords(road);
  Choices& choices = road.out.choices;
  choices.groupings = {Grouping{.column = pair->names->name, .from = "user"}};
  // The first word answers when the first named stands above the second: on a place, with the
  // smaller number.
  choices.top = Top{.n = 1, .asc = place, .from = "user"};
  choices.output = std::string(*output);
  choices.output_from = "user";
  TakeCellOfEachRow(road, *table);
  road.two_rows_read = true;
  road.out.hints.push_back(StrCat("the ", FigureSaid(choices), " of the two values of ",
                                  pair->names->name, " are set against each other"));
  AskOneRowEach(road, *pair->names, pair->rows_unsure);
}

namespace {

// True when the fewer of two counted options (or of a published measure) is asked while other
// conditions or a period keep the rows: an option left with no row has no group to rank, and the
// other would be named.
bool FewestMayHaveNoRows(const Choices& choices, const Direction& direction) {
  if (!direction.fewer || choices.measures.size() != 1) return false;
  const std::string& agg = choices.measures.front().agg;
  return (agg == "count" || agg == "count_distinct" || choices.measures.front().measure_id != 0) &&
         (choices.period.has_value() || choices.filters.size() > 1);
}

}  // namespace

namespace {

// True for a plural that names the whole of those a study counts ("students", "patients"),
// never a kind among them ("smokers" may be a condition the table cannot read), a noun of
// people over rows that are people ("victims" over names, ages and genders), or a noun of the
// table's own name.
bool NamesThoseCounted(const VTable& table, std::string_view noun) {
  static const absl::flat_hash_set<std::string_view> kPopulations = {
      "people",    "persons",  "individuals", "students",    "pupils",       "patients",
      "subjects",  "children", "adults",      "respondents", "participants", "animals",
      "specimens", "members",  "passengers",  "cases"};
  if (kPopulations.contains(noun) || PeopleRows(table, noun)) return true;
  const std::string_view singular = noun.substr(0, noun.size() - 1);
  const std::vector<std::string> name_words = TableNameWords(table);
  return std::any_of(name_words.begin(), name_words.end(),
                     [&](const std::string& word) { return word == noun || word == singular; });
}

// "Are there more male or female students": the options counted are said as kinds of one
// plural noun after them, which names the things each row tallies (or each row is). Only a free
// plural word right after the second option is taken, and only one naming all those counted.
void TakeNounOfOptionsCounted(Road& road, const VTable& table, const std::vector<Hit>& accepted) {
  const Filter* pair = PairFilter(road.out.choices);
  if (pair == nullptr) return;
  const auto first = NamedSpan(road, &accepted, *pair, pair->values[0]);
  const auto second = NamedSpan(road, &accepted, *pair, pair->values[1]);
  if (!first || !second) return;
  const size_t end = std::max(first->first + first->second, second->first + second->second);
  static const RE2 kPluralNoun(R"(^\s+([a-z]{2,}s)\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(re2::StringPiece(road.lowered).substr(end), kPluralNoun, &noun)) return;
  const size_t at = road.OffsetOf(noun);
  if (!road.Free(at, at + noun.size()) ||
      !NamesThoseCounted(table, std::string_view(noun.data(), noun.size()))) {
    return;
  }
  road.Take(at, at + noun.size());
  road.out.hints.push_back(
      StrCat("“", std::string_view(noun.data(), noun.size()), "” are what the two options count"));
}

}  // namespace

namespace {

// True when the column's name says it keeps how long each row lasts ("Length", "Duration",
// "Running time"), not a time taken in a race, whose cells may be gaps behind the winner.
bool KeepsLengthsOfTime(const VColumn& column) {
  static const RE2 kLength(R"(\b(?:length|duration|runtime|running\s+time)\b)");
  return RE2::PartialMatch(Words(column.name), kLength);
}

// "Which song is longer, A or B": a noun right after "which" or "what" that names nothing of the
// table (a term would have taken it) says only what kind of thing the two options are.
void TakeKindOfOptions(Road& road) {
  static const RE2 kKind(
      R"(^\s*(?:which|what)\s+([a-z]{3,})\s+(?:is|was|are|were|has|had|have|did|does|do)\b)");
  re2::StringPiece noun;
  if (!RE2::PartialMatch(road.lowered, kKind, &noun)) return;
  const size_t at = road.OffsetOf(noun);
  if (!road.Free(at, at + noun.size())) return;
  road.Take(at, at + noun.size());
  road.out.hints.push_back(StrCat("“", road.question.substr(at, noun.size()),
                                  "” says what kind of thing the two options are"));
}

}  // namespace

void ReadWhichOfTwo(Road& road, const VTable* table, const std::vector<Hit>& accepted) {
  if (table == nullptr || !AsksWhichOfTwo(road, &accepted)) return;
  const std::optional<Pair> pair = PairOnFigure(road, *table, true, &accepted);
  if (!pair) return;
  const std::optional<Direction> direction = DirectionOn(road, *table, pair->OnPlaces());
  if (!direction || FewestMayHaveNoRows(road.out.choices, *direction)) return;
  // So may the fewer of two whose rows are counted with no measure said ("which region had
  // fewer orders of widgets"): a value left with no row has no group to rank.
  if (direction->fewer && pair->implied && pair->figure == nullptr &&
      (road.out.choices.period || road.out.choices.filters.size() > 1)) {
    return;
  }
  // The slower of two: one who did not finish has no time, and the other would be named. The
  // longer of two lengths of time kept as such (a song's, a film's) is named only where both
  // hold one.
  const bool longer_time =
      !direction->fewer && pair->figure != nullptr && HoldsTimes(*pair->figure);
  if (longer_time && !KeepsLengthsOfTime(*pair->figure)) return;
  road.Take(direction->start, direction->end);
  TakeFigure(road, *pair);
  TakeBetween(road);
  TakeKindOfOptions(road);
  if (pair->implied && (pair->figure == nullptr || pair->tallied) &&
      CountsOptionsNamed(road, &accepted)) {
    TakeNounOfOptionsCounted(road, *table, accepted);
  }
  Choices& choices = road.out.choices;
  choices.groupings = {Grouping{.column = pair->names->name, .from = "user"}};
  // A value with no rows has no average, and the other is no answer then.
  const std::string& agg = choices.measures.front().agg;
  choices.top = Top{.n = 1,
                    .asc = direction->fewer,
                    .each_held = agg == "avg" || agg == "median" || longer_time,
                    .from = "user"};
  choices.output = "ranking";
  choices.output_from = "user";
  road.out.wants_rank = true;
  road.out.rank_asc = direction->fewer;
  TakeCellOfEachRow(road, *table);
  TakeMakingVerbOfCount(road);
  if (CountsRows(choices.measures.front())) TakeOftenOfCount(road);
  road.two_rows_read = true;
  road.out.hints.push_back(
      StrCat("the two values of ", pair->names->name, " are ranked by ", FigureSaid(choices)));
  AskOneRowEach(road, *pair->names, pair->rows_unsure);
}

bool RanksBothOfTwoOffered(const Road& road) {
  const Choices& choices = road.out.choices;
  const Filter* pair = PairFilter(choices);
  return pair != nullptr && !choices.top && choices.output == "ranking" &&
         choices.groupings.size() == 1 &&
         EqualFold(choices.groupings.front().column, pair->column) && AsksWhichOfTwo(road);
}

const Filter* OfferedChoiceOfTwo(const Road& road) {
  const Filter* pair = PairFilter(road.out.choices);
  return pair != nullptr && !DirectionWord(road) && AsksWhichOfTwo(road) ? pair : nullptr;
}

std::optional<OneWaySaid> WaySaid(const Road& road, const re2::RE2& first, const re2::RE2& second,
                                  bool free_only) {
  std::optional<OneWaySaid> found;
  for (const auto& [pattern, is_second] : {std::pair{&first, false}, std::pair{&second, true}}) {
    re2::StringPiece rest(road.lowered), word;
    while (RE2::FindAndConsume(&rest, *pattern, &word)) {
      const size_t start = road.OffsetOf(word);
      if (free_only && !road.Free(start, start + word.size())) continue;
      if (found && found->second != is_second) return std::nullopt;
      if (!found) found = OneWaySaid{.second = is_second};
      found->spans.emplace_back(start, start + word.size());
    }
  }
  return found;
}

}  // namespace ks::answer::internal
