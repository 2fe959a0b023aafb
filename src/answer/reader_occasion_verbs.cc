// Verbs of occasions and of what a side gains at them. A row of a table of races, games or
// competitions is one occasion, so "how many competitions were held in 1984" asks no more than
// how many there were: the verb is let go where the reading counts what it is said of. It is
// kept where a column the reading leaves out is named for it ("how many games were played" over
// a Played count), or where the names counted may stand for several occasions each ("World
// Championships" every other year). A verb of winning or
// scoring right before a figure of the row's own thing ("who has won 7 titles" over one row a
// club) says only how the figure came about; over rows of games, where the figure may be the
// other side's, it is kept. Over rows of one season each, a verb of holding a post ("served",
// "coached") said of the holder says only that the row is a season the holder held.
#include "answer/reader_occasion_verbs.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_column_event_verbs.h"
#include "answer/reader_row_verbs.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// Words of column names for the other side of a contest, or for what a side gave up.
constexpr std::array<std::string_view, 13> kOtherSideWords = {
    "opponent", "opponents", "opposition", "opp",  "rival", "visitor", "visiting",
    "against",  "allowed",   "conceded",   "lost", "loss",  "losses"};

// Nouns of contests: "games won" are not the games a Games column counts.
constexpr std::array<std::string_view, 15> kContestWords = {
    "game",    "match", "race",   "fight", "bout", "set",    "round",     "event",
    "contest", "start", "season", "tie",   "leg",  "played", "appearance"};

std::vector<std::string> WordsOfName(const VColumn& column) {
  return absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
}

bool NameHasAnyOf(const VColumn& column, std::span<const std::string_view> words) {
  for (const std::string& word : WordsOfName(column)) {
    const std::string singular = Singular(word);
    if (std::ranges::find(words, word) != words.end() ||
        std::ranges::find(words, singular) != words.end()) {
      return true;
    }
  }
  return false;
}

// True when `noun`, one word as said, names the column: its whole name, or the last word of a
// longer one ("prix" ending "grand prix", the words before read with it).
bool NounNamesColumn(std::string_view noun, const VColumn& column) {
  if (NamesColumn(noun, column)) return true;
  const std::vector<std::string> words = WordsOfName(column);
  return !words.empty() && Singular(noun) == Singular(words.back());
}

// True when each row of the table holds a value of its own in `column`.
bool OneValueEachRow(const VColumn& column, const VTable& table) {
  return table.rows > 0 && column.distinct == table.rows &&
         (column.filled < 0 || column.filled == table.rows);
}

// True when the noun said at `noun` names what the reading's one measure counts (the rows it
// names, a column whose values are each one occasion, or a number column of occasions added
// up) or the one text column it shows.
bool CountsOccasionsOfNoun(const Road& road, const VTable& table, ByteSpan noun) {
  const Choices& choices = road.out.choices;
  const std::string_view said =
      std::string_view(road.lowered).substr(noun.start, noun.end - noun.start);
  // "which competition took place in France": the names of the occasions kept are shown.
  if (choices.measures.empty() && !choices.compare) {
    std::vector<std::string> shown = choices.columns;
    for (const Grouping& grouping : choices.groupings) shown.push_back(grouping.column);
    const VColumn* column = shown.size() == 1 ? table.Column(shown.front()) : nullptr;
    return column != nullptr && column->kind == "text" && NounNamesColumn(said, *column);
  }
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.compare) return false;
  const Measure& measure = choices.measures.front();
  if (!measure.per.empty() || !measure.over.empty()) return false;
  if (measure.agg == "count" && measure.column == "*") {
    return std::ranges::any_of(road.row_nouns, [&](const std::pair<size_t, size_t>& row_noun) {
      return row_noun.first <= noun.start && noun.end <= row_noun.second;
    });
  }
  const VColumn* column = table.Column(measure.column);
  if (column == nullptr || !NounNamesColumn(said, *column)) return false;
  // A name held again ("World Championships" every other year) is more than one occasion: the
  // different names are then not the times held.
  if (measure.agg == "count_distinct") return OneValueEachRow(*column, table);
  return measure.agg == "sum" && column->kind == "number";
}

// True when a visible column the reading does not use has a word of its name that is the verb
// itself or its stem ("Played", "Held"), besides the date or number columns named like it.
bool OtherColumnNamedForVerb(const Road& road, const VTable& table, std::string_view verb) {
  if (VerbMayNameOtherColumn(road, table, verb)) return true;
  std::string stem(verb);
  if (stem.ends_with("ed")) stem.resize(stem.size() - 2);
  const Choices& choices = road.out.choices;
  return std::ranges::any_of(table.Columns(), [&](const VColumn& column) {
    if (column.hidden) return false;
    const auto same = [&](std::string_view name) { return EqualFold(name, column.name); };
    if (std::ranges::any_of(choices.measures, [&](const Measure& m) { return same(m.column); }) ||
        std::ranges::any_of(choices.filters, [&](const Filter& f) { return same(f.column); }) ||
        std::ranges::any_of(choices.columns, same)) {
      return false;
    }
    const std::vector<std::string> words = WordsOfName(column);
    return std::ranges::any_of(
        words, [&](const std::string& word) { return word == verb || word == stem; });
  });
}

// True when the question ends at `at` or the word there was read: what the verb is followed by
// ("in 1984", "between 2001 and 2004") is already in the reading. Past a bound word ("before",
// "after") the verb is kept: the bound is what the rows are kept by, which another reading
// must have placed.
bool ReadOrEndsAt(const Road& road, size_t at) {
  static const RE2 kLink(R"(^\s*(?:(?:in|on|at|during|for|between|throughout|by|as|)"
                         R"(from|over)\s+)?(?:(?:the|a|an)\s+)?)");
  re2::StringPiece after(road.lowered.data() + at, road.lowered.size() - at);
  RE2::Consume(&after, kLink);
  const size_t next = road.OffsetOf(after);
  if (road.lowered.find_first_not_of(" ?.!", next) == std::string::npos) return true;
  return next < road.taken.size() && !road.Free(next, next + 1);
}

// The columns the reading keeps, measures or shows.
std::vector<std::string> UsedColumns(const Choices& choices) {
  std::vector<std::string> used = choices.columns;
  for (const Filter& filter : choices.filters) used.push_back(filter.column);
  for (const Measure& measure : choices.measures) {
    if (measure.column != "*") used.push_back(measure.column);
  }
  return used;
}

// True when, besides `figure` and other figures, the reading shows one column only and that
// column names each row's own thing: a text column with a value of its own on every row, not
// named for a side of a game ("Opponent", "Home").
bool OnlyOwnThingShown(const Choices& choices, const VTable& table, const VColumn& figure) {
  static constexpr std::array<std::string_view, 2> kSides = {"home", "away"};
  std::vector<std::string> shown = choices.columns;
  for (const Grouping& grouping : choices.groupings) shown.push_back(grouping.column);
  const VColumn* label = nullptr;
  for (const std::string& name : shown) {
    const VColumn* column = table.Column(name);
    if (column == nullptr) return false;
    if (column == &figure || column->kind == "number") continue;
    if (label != nullptr && label != column) return false;
    label = column;
  }
  return label != nullptr && label->kind == "text" && OneValueEachRow(*label, table) &&
         !NameHasAnyOf(*label, kOtherSideWords) && !NameHasAnyOf(*label, kSides);
}

// True when nothing is shown but the figure, and the rows are kept to one value of a text column
// of the row's own side ("Nation = Sweden"), never of the other side or of where it played: the
// subject of "how many gold medals did Sweden win" is then the one the figure is of.
bool OwnSubjectKept(const Choices& choices, const VTable& table) {
  static constexpr std::array<std::string_view, 2> kSides = {"home", "away"};
  if (!choices.columns.empty() || !choices.groupings.empty()) return false;
  return std::ranges::any_of(choices.filters, [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    return column != nullptr && column->kind == "text" && filter.op == "=" &&
           filter.values.size() == 1 && !OpponentColumn(*column) &&
           !NameHasAnyOf(*column, kOtherSideWords) && !NameHasAnyOf(*column, kSides);
  });
}

// The column of the periods the rows stand for, one each ("Season", "Year"); null when none or
// several are.
const VColumn* PeriodOfEachRow(const VTable& table) {
  static const RE2 kPeriodWords(R"(^(?:year|season)s?$)");
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    return !column.hidden && column.kind != "date" &&
           RE2::FullMatch(Words(column.name), kPeriodWords) && OneValueEachRow(column, table);
  });
}

// True when a value the reading keeps a text column other than `period` to ends right before
// `at` ("Tim Miller" in "the last season Tim Miller served").
bool KeptValueEndsAt(const Road& road, const VTable& table, const VColumn& period, size_t at) {
  while (at > 0 && road.lowered[at - 1] == ' ') --at;
  if (at == 0 || road.Free(at - 1, at)) return false;
  const std::string_view before = std::string_view(road.lowered).substr(0, at);
  return std::ranges::any_of(road.out.choices.filters, [&](const Filter& filter) {
    const VColumn* column = table.Column(filter.column);
    if (column == nullptr || column == &period || column->kind != "text" || filter.op != "=" ||
        filter.from != "user") {
      return false;
    }
    return std::ranges::any_of(filter.values, [&](const nlohmann::json& value) {
      return value.is_string() && before.ends_with(LowerKeepOffsets(value.get<std::string>()));
    });
  });
}

// True when the reading shows nothing but the period column, or counts the rows grouped by one
// text column for the top ones ("who served the most years").
bool AsksForPeriodsHeld(const Choices& choices, const VTable& table, const VColumn& period) {
  const bool rows_counted = RowsCountedOnly(choices);
  if (choices.measures.empty() && choices.groupings.empty()) {
    return !choices.columns.empty() &&
           std::ranges::all_of(choices.columns, [&](const std::string& name) {
             return EqualFold(name, period.name);
           });
  }
  if (!rows_counted || !choices.top || choices.groupings.size() != 1 || !choices.columns.empty()) {
    return false;
  }
  const VColumn* grouped = table.Column(choices.groupings.front().column);
  return grouped != nullptr && grouped != &period && grouped->kind == "text";
}

// "How many gold medals did Sweden win": a verb closing the question, after a subject read
// already, says how the figure asked right after "how many" came about, where what is asked
// ends in a noun of things won or scored. The column that one of the asked words read names
// among those the reading uses; null when the question is not so.
const VColumn* FigureAskedOfSubject(const Road& road, const VTable& table, ByteSpan verb) {
  static const RE2 kAsked(
      R"(^\s*how\s+many\s+((?:[a-z]+\s+){1,3}?)(?:did|does|do|has|have|had)\s+(.+?)\s+$)");
  static const RE2 kEnd(R"(^\s*[?.!]*\s*$)");
  re2::StringPiece asked, subject;
  if (!RE2::FullMatch(re2::StringPiece(road.lowered).substr(verb.end), kEnd) ||
      !RE2::FullMatch(re2::StringPiece(road.lowered.data(), verb.start), kAsked, &asked,
                      &subject)) {
    return nullptr;
  }
  // Only of things no one has but by winning or scoring them: deals won are fewer than deals.
  static const RE2 kThingsGained(
      R"(\b(?:medals?|titles?|points?|goals?|awards?|trophy|trophies|cups?|prizes?|tries|runs|)"
      R"(touchdowns?|championships?|honou?rs?)\s+$)");
  if (!RE2::PartialMatch(asked, kThingsGained)) return nullptr;
  const ByteSpan subject_span = road.SpanOf(subject);
  for (size_t at = subject_span.start; at < subject_span.end; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return nullptr;
  }
  for (const absl::string_view word :
       absl::StrSplit(absl::string_view(asked.data(), asked.size()), ' ', absl::SkipEmpty())) {
    const ByteSpan word_span = road.SpanOf(re2::StringPiece(word.data(), word.size()));
    if (road.Free(word_span.start, word_span.end)) continue;
    for (const std::string& name : UsedColumns(road.out.choices)) {
      const VColumn* column = table.Column(name);
      if (column != nullptr && column->kind == "number" &&
          NounNamesColumn(std::string_view(word.data(), word.size()), *column)) {
        return column;
      }
    }
  }
  return nullptr;
}

}  // namespace

void TakeVerbOfOccasionsCounted(Road& road, const VTable* table) {
  static const RE2 kOccasion(
      R"(\b([a-z]+)\s+(?:(?:that|which)\s+)?(?:(?:were|was|are|is|have\s+been|has\s+been|)"
      R"(had\s+been|got)\s+)?((?:not|never)\s+)?(held|staged|played|contested|run|hosted|)"
      R"(organi[sz]ed|(?:took|take|takes|taking)\s+place)\b)");
  if (table == nullptr) return;
  re2::StringPiece rest(road.lowered), noun, negation, verb;
  while (RE2::FindAndConsume(&rest, kOccasion, &noun, &negation, &verb)) {
    const ByteSpan verb_span = road.SpanOf(verb);
    const ByteSpan noun_span = road.SpanOf(noun);
    const std::string_view first_word =
        std::string_view(verb.data(), verb.size()).substr(0, verb.find(' '));
    if (!road.Free(verb_span.start, verb_span.end) || road.Free(noun_span.start, noun_span.end) ||
        (!negation.empty() && road.Free(road.OffsetOf(negation), road.OffsetOf(negation) + 3)) ||
        UnreadNegationBefore(road, noun_span.start) ||
        !CountsOccasionsOfNoun(road, *table, noun_span) || !ReadOrEndsAt(road, verb_span.end) ||
        OtherColumnNamedForVerb(road, *table, first_word)) {
      continue;
    }
    road.Take(verb_span.start, verb_span.end);
    road.out.hints.push_back(StrCat("“", road.question.substr(verb_span.start, verb.size()),
                                    "” says only that each of them took place"));
  }
}

void TakeVerbOfFigureGained(Road& road, const VTable* table) {
  static const RE2 kGained(
      R"(\b(won|win|wins|scored|score|scores|earned|earn|earns|gained|collected)(?:\s|[?.!]|$))");
  constexpr size_t kMostWordsBetween = 4;
  if (table == nullptr) return;
  static constexpr std::array<std::string_view, 9> kDegreeWords = {
      "most", "more", "fewest", "fewer", "least", "less", "highest", "lowest", "greatest"};
  const Choices& choices = road.out.choices;
  const bool ranked = choices.top.has_value();
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kGained, &verb)) {
    const ByteSpan verb_span = road.SpanOf(verb);
    if (!road.Free(verb_span.start, verb_span.end) || UnreadNegationBefore(road, verb_span.start)) {
      continue;
    }
    // The words after the verb, read already (articles aside, and the words of a ranking the
    // reading holds), up to the first that names a figure the reading uses.
    const VColumn* figure = nullptr;
    size_t at = verb_span.end;
    for (size_t word_idx = 0; word_idx <= kMostWordsBetween && figure == nullptr; ++word_idx) {
      while (at < road.lowered.size() && road.lowered[at] == ' ') ++at;
      size_t end = at;
      while (end < road.lowered.size() &&
             VerbWordByte(static_cast<unsigned char>(road.lowered[end]))) {
        ++end;
      }
      const std::string_view word = std::string_view(road.lowered).substr(at, end - at);
      if (word == "the" || word == "a" || word == "an" ||
          (ranked && std::ranges::find(kDegreeWords, word) != kDegreeWords.end())) {
        at = end;
        continue;
      }
      if (end == at || road.Free(at, end) || word == "by") break;
      for (const std::string& name : UsedColumns(choices)) {
        const VColumn* column = table->Column(name);
        if (column != nullptr && column->kind != "date" && NounNamesColumn(word, *column)) {
          figure = column;
          break;
        }
      }
      at = end;
    }
    const bool of_subject = figure == nullptr;
    if (of_subject) figure = FigureAskedOfSubject(road, *table, verb_span);
    if (figure == nullptr || NameHasAnyOf(*figure, kOtherSideWords) ||
        (verb.starts_with("w") && NameHasAnyOf(*figure, kContestWords)) ||
        !(of_subject ? OwnSubjectKept(choices, *table)
                     : OnlyOwnThingShown(choices, *table, *figure))) {
      continue;
    }
    road.Take(verb_span.start, verb_span.end);
    road.out.hints.push_back(StrCat("“", road.question.substr(verb_span.start, verb.size()),
                                    "” is how ", figure->name, " came about"));
  }
}

void TakeVerbOfTenure(Road& road, const VTable* table) {
  static const RE2 kTenure(
      R"(\b(served|serve|serves|coached|managed|presided|reigned|ruled|governed)\b)");
  static const RE2 kWhoFirst(R"(^\s*who\s+$)");
  static const RE2 kMostPeriods(
      R"(^\s+(?:the\s+)?(?:most|top|greatest|highest|largest)\s+(?:number\s+of\s+)?(years|seasons)\b)");
  // The question first: the period column is looked for only where a verb of holding is said.
  if (table == nullptr || !RE2::PartialMatch(road.lowered, kTenure)) return;
  const VColumn* period = PeriodOfEachRow(*table);
  if (period == nullptr || !AsksForPeriodsHeld(road.out.choices, *table, *period)) return;
  const bool grouped = !road.out.choices.groupings.empty();
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kTenure, &verb)) {
    const ByteSpan verb_span = road.SpanOf(verb);
    const re2::StringPiece before(road.lowered.data(), verb_span.start);
    const bool said_of_holder = grouped ? RE2::FullMatch(before, kWhoFirst)
                                        : KeptValueEndsAt(road, *table, *period, verb_span.start);
    // "who served the most years": the periods ranked are the rows counted, a season being
    // named by its year.
    size_t said_end = verb_span.end;
    if (grouped) {
      re2::StringPiece after(road.lowered.data() + verb_span.end,
                             road.lowered.size() - verb_span.end);
      re2::StringPiece periods;
      if (!RE2::PartialMatch(after, kMostPeriods, &periods)) continue;
      said_end = road.OffsetOf(periods) + periods.size();
    }
    if (!road.Free(verb_span.start, verb_span.end) || !said_of_holder ||
        UnreadNegationBefore(road, verb_span.start) || !ReadOrEndsAt(road, said_end) ||
        OtherColumnNamedForVerb(road, *table, std::string_view(verb.data(), verb.size()))) {
      continue;
    }
    road.Take(verb_span.start, verb_span.end);
    road.out.hints.push_back(StrCat("“", road.question.substr(verb_span.start, verb.size()),
                                    "” is said of the ", period->name, " rows each one held"));
  }
}

}  // namespace ks::answer::internal
