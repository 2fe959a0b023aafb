// Everyday words around a count that name no condition and no group: "how many countries are
// in the population density list" (the file, said by its figure), "how many countries have a
// life expectancy figure" (the figure filled in), "how many distinct communes (by commune
// code)" (the column counted). Columns read inside such words were taken as groups or totals
// beside the count, which the count never asked for; each rule reads only a reading that
// already counts something said outside those words, and leaves every other reading as it is.
#include <re2/re2.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// "in the ISO 639-3 list", "on this data": the file said by some words and its kind; the words
// are the pattern's one group.
constexpr std::string_view kFileSaid =
    R"((?:in|on|from)\s+(?:the|this)\s+([^?.!,()]*?[a-z0-9])\s+)"
    R"((?:list|file|table|data|dataset|database|directory|register|catalogue|catalog|sheet|)"
    R"(spreadsheet))";

bool OpensWithHowMany(const Road& road) {
  static const RE2 kHowMany(R"(^\s*how\s+many\b)");
  return RE2::PartialMatch(road.lowered, kHowMany);
}

bool IsCount(const Measure& measure) {
  return measure.agg == "count" || measure.agg == "count_distinct";
}

// True when the measure was read from a term that begins inside `span`.
bool MeasureSaidIn(const Road& road, const Measure& measure, ByteSpan span) {
  return std::any_of(road.measure_at.begin(), road.measure_at.end(), [&](const auto& said) {
    return EqualFold(said.first, measure.column) && span.Holds(said.second);
  });
}

bool GroupingSaidIn(const Road& road, const Grouping& grouping, ByteSpan span) {
  const auto at = road.out.group_at.find(grouping.column);
  return at != road.out.group_at.end() && span.Holds(at->second);
}

// True when every word in `span` was read already, is a stop word or a word of the table's
// name: the words say which file, and nothing the reading has not seen.
bool WordsAllRead(const Road& road, const VTable& table, ByteSpan span) {
  const std::string_view text =
      std::string_view(road.lowered).substr(span.start, span.end - span.start);
  const std::vector<std::string> name = TableNameWords(table);
  for (const WordRun& run : WordRuns(text, true)) {
    const std::string_view word = text.substr(run.start, run.end - run.start);
    const bool of_name = std::any_of(name.begin(), name.end(), [&](const std::string& part) {
      return Singular(part) == Singular(word);
    });
    if (IsStopWord(word) || of_name || !road.Free(span.start + run.start, span.start + run.end)) {
      continue;
    }
    return false;
  }
  return true;
}

// The words of the table's name, all of them ("country by population density").
std::vector<std::string> AllNameWords(const VTable& table) {
  std::vector<std::string> words;
  for (const WordRun& run : WordRuns(Words(table.name), false)) {
    words.emplace_back(Words(table.name).substr(run.start, run.end - run.start));
  }
  if (words.size() > 2 && words[0] == "ds" &&
      std::all_of(words[1].begin(), words[1].end(), [](char c) { return c >= '0' && c <= '9'; })) {
    words.erase(words.begin(), words.begin() + 2);
  }
  return words;
}

std::string LettersAndDigits(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) kept.push_back(c);
  }
  return kept;
}

// True when the words say the table by its name: a word of the name ("the population density
// list" of country-by-population-density), or the whole name written apart ("ISO 639-3" of
// iso6393). A column's words alone ("the state list") may name a list of its values.
bool SaysTableName(const Road& road, const VTable& table, ByteSpan span) {
  const std::string_view text =
      std::string_view(road.lowered).substr(span.start, span.end - span.start);
  const std::vector<std::string> name = AllNameWords(table);
  std::string joined;
  for (const std::string& part : name) joined += part;
  if (!joined.empty() && LettersAndDigits(text) == LettersAndDigits(joined)) return true;
  for (const WordRun& run : WordRuns(text, true)) {
    const std::string_view word = text.substr(run.start, run.end - run.start);
    if (IsStopWord(word)) continue;
    const std::string singular = Singular(word);
    if (std::any_of(name.begin(), name.end(),
                    [&](const std::string& part) { return Singular(part) == singular; })) {
      return true;
    }
  }
  return false;
}

// True when a word of `span` is a word of another table's name ("the customers file" asked of
// orders): the words may say where the rows are not.
bool SaysOtherTable(const Road& road, const VTable& table, ByteSpan span) {
  const std::string_view text =
      std::string_view(road.lowered).substr(span.start, span.end - span.start);
  for (const VTable& other : road.vocab.Tables()) {
    if (other.ref == table.ref) continue;
    const std::vector<std::string> name = AllNameWords(other);
    for (const WordRun& run : WordRuns(text, true)) {
      const std::string_view word = text.substr(run.start, run.end - run.start);
      const std::string singular = Singular(word);
      if (!IsStopWord(word) && std::any_of(name.begin(), name.end(), [&](const std::string& part) {
            return Singular(part) == singular;
          })) {
        return true;
      }
    }
  }
  return false;
}

// True when a verb of presence stands right before `at` ("appear in", "are listed in"): what
// follows is where the rows are, the file.
bool PresenceVerbBefore(const Road& road, size_t at) {
  static const RE2 kPresence(
      R"(\b(?:appears?|appeared|listed|included|covered|represented|recorded|found|shown)\s+$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kPresence);
}

// The count that words outside `span` asked for stays; figures and groups read inside the span
// go. False, changing nothing, when no count said outside the span would stay.
bool DropReadInside(Road& road, ByteSpan span) {
  Choices& choices = road.out.choices;
  const auto stays = [&](const Measure& measure) {
    return IsCount(measure) && !MeasureSaidIn(road, measure, span);
  };
  if (std::none_of(choices.measures.begin(), choices.measures.end(), stays)) return false;
  std::erase_if(choices.measures, [&](const Measure& measure) { return !stays(measure); });
  std::erase_if(choices.groupings, [&](const Grouping& grouping) {
    if (!GroupingSaidIn(road, grouping, span)) return false;
    road.out.group_at.erase(grouping.column);
    return true;
  });
  if (choices.groupings.empty() && choices.output == "ranking") {
    choices.output = "number";
    choices.output_from = "user";
    road.out.wants_rank = false;
  }
  return true;
}

// "how many languages are in the ISO 639-3 list", "appear in the German SWIFT code list": the
// file said by the words of its name or of its columns, closing the question. Conditions read
// there ("German") stay: they may keep rows of a file that holds more.
void PassOverFileOfTheRows(Road& road, const VTable& table) {
  static const RE2 kFile(StrCat(R"(\b()", kFileSaid, R"()\s*[?.!]*\s*$)"));
  re2::StringPiece said, place;
  if (!RE2::PartialMatch(road.lowered, kFile, &said, &place)) return;
  const ByteSpan phrase = road.SpanOf(said);
  const ByteSpan words = road.SpanOf(place);
  if (!WordsAllRead(road, table, words) || SaysOtherTable(road, table, words) ||
      (!SaysTableName(road, table, words) && !PresenceVerbBefore(road, phrase.start))) {
    return;
  }
  const Choices before = road.out.choices;
  if (!DropReadInside(road, words)) return;
  // "how many countries are in the country literacy rate file": the file's name says the column
  // counted again without asking for it twice.
  const bool counted_named_inside =
      road.column_named_twice && words.Holds(road.column_named_twice_at);
  if (road.out.choices == before && !counted_named_inside) return;
  road.Take(phrase.start, phrase.end);
  if (counted_named_inside) road.column_named_twice = false;
  road.out.hints.push_back(StrCat("“",
                                  road.question.substr(phrase.start, phrase.end - phrase.start),
                                  "” names the file, not a group or a figure"));
}

// "how many dates have a USEU value" over a table of one row a date: with no count read yet, the
// dates the table keeps are counted.
void CountDatesAsked(Road& road, const VTable& table) {
  static const RE2 kDates(R"(^\s*how\s+many\s+(dates|days)\b)");
  re2::StringPiece noun;
  Choices& choices = road.out.choices;
  if (std::any_of(choices.measures.begin(), choices.measures.end(), IsCount) ||
      !RE2::PartialMatch(road.lowered, kDates, &noun)) {
    return;
  }
  const std::vector<const VColumn*> dates = table.DateColumns();
  if (dates.size() != 1) return;
  choices.measures.push_back(
      Measure{.column = dates.front()->name, .agg = "count_distinct", .from = "user"});
  road.Take(noun);
}

// "how many countries have a life expectancy figure": the figure named is filled in, not added
// up. Only a number column read from the words said right before the noun of a figure.
void ReadFigureFilledIn(Road& road, const VTable& table) {
  static const RE2 kFigure(StrCat(
      R"(\b((?:have|has|had|with)\s+(?:a|an)\s+([a-z0-9][a-z0-9 \-]*?)\s+(?:figure|value))\b)"
      R"(\s*(?:(?:given|listed|recorded|shown)\s*)?(?:\s)",
      kFileSaid, R"(\s*)?[?.!]*\s*$)"));
  re2::StringPiece said, figure_words;
  if (!RE2::PartialMatch(road.lowered, kFigure, &said, &figure_words)) return;
  const ByteSpan phrase = road.SpanOf(said);
  const ByteSpan words = road.SpanOf(figure_words);
  // "have a" read already, or said after a negation ("do not have a"), is no figure filled in.
  static const RE2 kNegated(R"((?:\bnot|n['’]?t|\bnever)\s+$)");
  if (!road.Free(phrase.start, words.start) ||
      RE2::PartialMatch(re2::StringPiece(road.lowered.data(), phrase.start), kNegated)) {
    return;
  }
  Choices& choices = road.out.choices;
  // The one number column read from the figure's words, as a total or as groups.
  std::vector<std::string> read;
  for (const Measure& measure : choices.measures) {
    if (!IsCount(measure) && MeasureSaidIn(road, measure, words)) read.push_back(measure.column);
  }
  for (const Grouping& grouping : choices.groupings) {
    if (GroupingSaidIn(road, grouping, words)) read.push_back(grouping.column);
  }
  if (read.empty()) {
    // A figure named beside a count of days is read by no step: it is the one whose name the
    // words say ("how many days in 2024 have a USEU value").
    const VColumn* named =
        ColumnNamed(table, std::string_view(figure_words.data(), figure_words.size()));
    if (named != nullptr) read.push_back(named->name);
  }
  if (read.size() != 1) return;
  const VColumn* column = table.Column(read.front());
  if (column == nullptr || column->kind != "number") return;
  if (!WordsAllRead(road, table, words)) return;
  const std::string name = column->name;
  CountDatesAsked(road, table);
  if (!DropReadInside(road, words)) return;
  choices.filters.push_back(Filter{.column = name, .op = "not_null", .from = "user"});
  road.Take(phrase.start, phrase.end);
  road.out.hints.push_back(StrCat("“",
                                  road.question.substr(phrase.start, phrase.end - phrase.start),
                                  "” keeps the rows whose ", name, " is filled in"));
}

// True when the noun names the column's things: a word of the column's name ("communes" of
// code_commune, "stations" of station_id).
bool NounOfColumn(std::string_view noun, const VColumn& column) {
  const std::string singular = Singular(noun);
  const std::string name = Words(column.name);
  for (const WordRun& run : WordRuns(name, false)) {
    if (name.substr(run.start, run.end - run.start) == singular) return true;
  }
  return false;
}

// "how many distinct communes (by commune code)": the column in the brackets is what is
// counted, the noun before it what the count is called. "(per ...)" asks for a count per
// group, which is another question.
void ReadCountedByColumn(Road& road, const VTable& table) {
  static const RE2 kByColumn(
      R"(^\s*how\s+many\s+((?:distinct|different|unique)\s+)?([a-z]+)\s*\(\s*)"
      R"(by\s+(?:their\s+|its\s+|the\s+)?([^()]*[a-z0-9])\s*(\))\s*)"
      R"(((?:are\s+(?:there|listed|covered|included|recorded)|there\s+are)?)\s*[?.!]*\s*$)");
  re2::StringPiece distinct, noun, column_words, close, tail;
  if (!RE2::FullMatch(road.lowered, kByColumn, &distinct, &noun, &column_words, &close, &tail)) {
    return;
  }
  Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      !IsCount(choices.measures.front()) || !choices.filters.empty()) {
    return;
  }
  const ByteSpan words = road.SpanOf(column_words);
  const Grouping grouping = choices.groupings.front();
  const VColumn* column = table.Column(grouping.column);
  if (!GroupingSaidIn(road, grouping, words) || !grouping.grain.empty() || column == nullptr ||
      column->kind == "number" || column->personal || !WordsAllRead(road, table, words) ||
      !NounOfColumn({noun.data(), noun.size()}, *column)) {
    return;
  }
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.measures = {Measure{.column = column->name, .agg = "count_distinct", .from = "user"}};
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  const ByteSpan said = road.SpanOf(distinct.empty() ? noun : distinct);
  road.Take(said.start, road.OffsetOf(close) + close.size());
  if (!tail.empty()) road.Take(tail);
  road.out.hints.push_back(StrCat("the different values of ", column->name, " are counted"));
}

// True when every word in `span` was read, or joins two that were ("and"): no verb nor
// preposition stands between "how many" and the row word.
bool QualifiersRead(const Road& road, ByteSpan span) {
  const std::string_view text =
      std::string_view(road.lowered).substr(span.start, span.end - span.start);
  const std::vector<WordRun> runs = WordRuns(text, true);
  if (runs.empty()) return false;
  for (const WordRun& run : runs) {
    const std::string_view word = text.substr(run.start, run.end - run.start);
    if (word != "and" && road.Free(span.start + run.start, span.start + run.end)) return false;
  }
  return true;
}

// "how many machine type and region price rows", "how many weapon records": a plain word for
// the rows, after words that only say what a row is (columns, the rows' noun), counts the rows.
// Values said there stay conditions ("how many Texas entries").
void ReadRowsOfWhatTheyHold(Road& road, const VTable& table) {
  static const RE2 kRows(R"(^\s*how\s+many\s+([a-z0-9][a-z0-9 /\-]*?)\s+(rows|entries|records)\b)");
  re2::StringPiece qualifiers, row_word;
  if (!RE2::PartialMatch(road.lowered, kRows, &qualifiers, &row_word)) return;
  static const RE2 kCompared(R"(\b(?:more|fewer|less|than|per|each|every)\b)");
  if (RE2::PartialMatch(qualifiers, kCompared)) return;
  const ByteSpan said = road.SpanOf(qualifiers);
  Choices& choices = road.out.choices;
  const bool grouped_outside =
      std::any_of(choices.groupings.begin(), choices.groupings.end(),
                  [&](const Grouping& grouping) { return !GroupingSaidIn(road, grouping, said); });
  const std::string_view qualified(qualifiers.data(), qualifiers.size());
  // Each measure is the row count, or was read from the words before the row word.
  const bool measured_outside =
      std::any_of(choices.measures.begin(), choices.measures.end(), [&](const Measure& measure) {
        if (measure.agg == "count" && measure.column == "*") return false;
        return !MeasureSaidIn(road, measure, said) &&
               !(measure.agg == "count_distinct" && Contains(qualified, Words(measure.column)));
      });
  // A column the row word names ("records" beside a records column) is a thing of its own.
  const bool word_names_column =
      std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
        return NounOfColumn({row_word.data(), row_word.size()}, column);
      });
  if (grouped_outside || measured_outside || word_names_column || choices.having || choices.top ||
      !QualifiersRead(road, said)) {
    return;
  }
  const std::vector<Measure> row_count = {Measure{.column = "*", .agg = "count", .from = "user"}};
  choices.measures = row_count;
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.output = "number";
  choices.output_from = "user";
  road.out.wants_rank = false;
  road.column_named_twice = false;
  road.Take(row_word);
  road.out.hints.push_back(StrCat("“", road.question.substr(said.start, said.end - said.start),
                                  "” says what each row holds; the rows are counted"));
}

// The column a count of `noun` counts the different values of: one named by the noun ("years" of
// Year), else the table's one date column where the noun is a span of time it is cut into
// ("months"), with that grain; nullopt when none.
std::optional<Measure> DifferentValuesOf(const VTable& table, std::string_view noun) {
  if (Singular(noun) == noun) return std::nullopt;
  if (const VColumn* named = ColumnNamedEitherNumber(table, noun); named != nullptr) {
    return Measure{.column = named->name, .agg = "count_distinct", .from = "user"};
  }
  static constexpr std::string_view kGrains[] = {"day", "week", "month", "quarter", "year"};
  const std::string grain = Singular(noun);
  const std::vector<const VColumn*> dates = table.DateColumns();
  if (dates.size() != 1 || dates.front()->kind != "date" ||
      std::find(std::begin(kGrains), std::end(kGrains), grain) == std::end(kGrains)) {
    return std::nullopt;
  }
  return Measure{
      .column = dates.front()->name, .agg = "count_distinct", .grain = grain, .from = "user"};
}

// "in how many years were wildfire deaths recorded", "how many countries were flood losses
// reported": the things counted are those on whose rows the figure named is filled in, kept by
// the conditions said beside it. The figure is not added up. Only where the words between are
// all read, and the figure is the one total read there with no bound of its own: "how many
// years were losses above 100 recorded" keeps rows by the figure, which other steps read.
void ReadThingsOfFigureRecorded(Road& road, const VTable& table) {
  static const RE2 kRecorded(
      R"(^\s*(?:in\s+)?how\s+many\s+([a-z]+)\s+(?:were|was)\s+((?:any\s+)?[a-z0-9][^?.!,]*?)\s+)"
      R"((?:recorded|reported|registered|logged)\s*[?.!]*\s*$)");
  re2::StringPiece noun, figure_words;
  if (!RE2::PartialMatch(road.lowered, kRecorded, &noun, &figure_words)) return;
  Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.having || choices.top) {
    return;
  }
  const Measure& figure = choices.measures.front();
  const VColumn* column = table.Column(figure.column);
  const ByteSpan words = road.SpanOf(figure_words);
  const ByteSpan counted = road.SpanOf(noun);
  if (IsCount(figure) || figure.agg != "sum" || figure.measure_id != 0 || column == nullptr ||
      column->kind != "number" || !MeasureSaidIn(road, figure, words) ||
      !road.Free(counted.start, counted.end) || !WordsAllRead(road, table, words)) {
    return;
  }
  const bool bound =
      std::any_of(choices.filters.begin(), choices.filters.end(),
                  [&](const Filter& f) { return EqualFold(f.column, column->name); });
  if (bound) return;
  const std::optional<Measure> things =
      DifferentValuesOf(table, std::string_view(noun.data(), noun.size()));
  if (!things || EqualFold(things->column, column->name)) return;
  const std::string name = column->name;
  choices.measures = {*things};
  std::erase_if(road.measure_at, [&](const auto& said) { return EqualFold(said.first, name); });
  choices.filters.push_back(Filter{.column = name, .op = "not_null", .from = "user"});
  road.Take(counted.start, counted.end);
  // A step before may have left the noun as periods it could not count.
  const std::string_view said = road.question.substr(counted.start, counted.end - counted.start);
  std::erase(road.out.leftover, std::string(said));
  const std::string declined = StrCat("“", said, "” counts periods, which this reading cannot");
  std::erase(road.out.hints, declined);
  road.out.hints.push_back(StrCat("the ", std::string_view(noun.data(), noun.size()),
                                  " on whose rows ", name, " is filled in are counted"));
}

}  // namespace

void ReadCountWords(Road& road, const VTable* table) {
  if (table == nullptr) return;
  ReadThingsOfFigureRecorded(road, *table);
  if (!OpensWithHowMany(road)) return;
  ReadCountedByColumn(road, *table);
  ReadRowsOfWhatTheyHold(road, *table);
  ReadFigureFilledIn(road, *table);
  PassOverFileOfTheRows(road, *table);
}

}  // namespace ks::answer::internal
