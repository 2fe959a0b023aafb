// Words that only say the rows are in the table: "appear in the ZIP code list", "are
// represented", "are scheduled in the trips file", "according to the list", "does the file
// record". Every row of the table is there, so the words add nothing to the reading; they are
// passed over only beside what the reading already took, so that a word that may be a condition
// ("in the Texas list", "are not listed") still declines. A verb that is also a column's name
// ("recorded" beside recorded_at) may be a condition on that column, and is never passed over.
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The forms of the verbs of presence: said of the rows, they say only that the rows are there.
constexpr std::string_view kPresenceVerbs =
    R"((?:appears?|appeared|occurs?|occurred|(?:are|is|were|was|have\s+been|has\s+been)\s+)"
    R"((?:listed|included|covered|represented|recorded|given|used|found|shown|scheduled|present|)"
    R"(featured|mentioned|contained|registered|stored|kept|in\s+use)))";

// Where the rows are said to be: "in the ZIP code list", "across the crawler patterns", "under
// the open cup column".
constexpr std::string_view kPresencePlace =
    R"((?:\s+(?:in|on|under|across|within|throughout|among|from)\s+(?:the|this|these|all\s+the)\s+)"
    R"([^?.!,()]*[a-z0-9]))";

bool CollectionNoun(std::string_view word) {
  static constexpr std::string_view kNouns[] = {
      "list",    "file",        "table",     "data",      "dataset", "set",
      "sheet",   "spreadsheet", "database",  "directory", "records", "rows",
      "entries", "register",    "catalogue", "catalog",   "log",     "timetable"};
  return std::find(std::begin(kNouns), std::end(kNouns), word) != std::end(kNouns);
}

bool OfTableName(const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  const std::vector<std::string> name = TableNameWords(table);
  return std::any_of(name.begin(), name.end(),
                     [&](const std::string& part) { return Singular(part) == singular; });
}

// True when a column's name has a word that is the verb or its stem ("recorded" beside
// recorded_at, "used" beside used): there the verb may be a condition on that column.
bool VerbNamesColumn(const VTable& table, std::string_view verb) {
  std::vector<std::string> stems = {std::string(verb)};
  for (const std::string_view ending : {"s", "d", "ed"}) {
    if (verb.size() > ending.size() + 2 && verb.ends_with(ending)) {
      stems.emplace_back(verb.substr(0, verb.size() - ending.size()));
    }
  }
  for (const VColumn& column : table.Columns()) {
    for (const absl::string_view part : absl::StrSplit(column.words, ' ', absl::SkipEmpty())) {
      const std::string_view word(part.data(), part.size());
      for (const std::string& stem : stems) {
        if (word == stem || (stem.size() >= 5 && word.starts_with(stem))) return true;
      }
    }
  }
  return false;
}

// Verbs of presence that said of the rows themselves may tell some of them apart ("how many
// coupons were used", "are in use", "were given", "were found", "were kept"); of the different
// values counted ("how many different tags are used") they say only that the values are there,
// which PresenceTailSure reads.
bool SaysMoreOfRows(std::string_view verb) {
  return verb == "used" || verb == "use" || verb == "given" || verb == "found" || verb == "kept";
}

// The last word of the verb phrase ("listed" of "are listed").
std::string_view LastWord(std::string_view phrase) {
  const size_t space = phrase.find_last_of(" \t");
  return space == std::string_view::npos ? phrase : phrase.substr(space + 1);
}

// True when "not", "never" or "no" stands right before `at`: the rows are then said not to be
// there, which only a condition reads.
bool NegatedBefore(const Road& road, size_t at) {
  static const RE2 kNegated(R"(\b(?:not|never|no|[a-z]+n['’]t)\s+(?:(?:be|been)\s+)?$)");
  return RE2::PartialMatch(re2::StringPiece(road.lowered.data(), at), kNegated);
}

// True when every word in [start, end) was read already, is a word of the table's name or a
// noun for the whole table: the place said is the table itself.
bool WholeTableWords(const Road& road, const VTable& table, size_t start, size_t end) {
  const std::string_view text = std::string_view(road.lowered).substr(start, end - start);
  for (const WordRun& run : WordRuns(text, true)) {
    const size_t at = start + run.start;
    const std::string_view word = text.substr(run.start, run.end - run.start);
    if (CollectionNoun(word) || IsStopWord(word) || !road.Free(at, start + run.end) ||
        OfTableName(table, word)) {
      continue;
    }
    return false;
  }
  return true;
}

// True when the place said is a column a value said is kept by, named as a column ("under the
// open cup column" beside 'Did not qualify', a value of open_cup): the rows are there as the
// condition on that value says, whether read already or placed in the column later.
bool ColumnOfValueSaid(const Road& road, const VTable& table, std::string_view place) {
  static const RE2 kColumnPlace(
      R"(^\s*[a-z]+\s+(?:the|this|these|all\s+the)\s+(.*[a-z0-9])\s+columns?$)");
  std::string name;
  if (!RE2::FullMatch(place, kColumnPlace, &name)) return false;
  const auto named = [&](const VColumn* column) {
    return column != nullptr &&
           (Words(column->name) == name || (!column->chat.empty() && Words(column->chat) == name));
  };
  const Choices& choices = road.out.choices;
  const bool kept =
      std::any_of(choices.filters.begin(), choices.filters.end(), [&](const Filter& filter) {
        return filter.from == "user" && named(table.Column(filter.column));
      });
  return kept ||
         std::any_of(road.unplaced_values.begin(), road.unplaced_values.end(),
                     [&](const Road::UnplacedValue& value) {
                       return std::any_of(value.holders.begin(), value.holders.end(),
                                          [&](const auto& holder) { return named(holder.first); });
                     });
}

// True when the question after `end` closes, or goes on with words another reading took (a
// condition read: "scheduled for 2016").
bool ClosesOrReadAfter(const Road& road, size_t end) {
  // A preposition before a condition read ("run in direction 0") joins it.
  static const RE2 kPreposition(R"(^\s+(?:in|on|for|at|during|from)\s)");
  const std::string_view rest = std::string_view(road.lowered).substr(end);
  if (RE2::PartialMatch(rest, kPreposition) && road.Free(end, end + 4)) {
    const size_t word = road.lowered.find_first_not_of(" \t", end);
    end = road.lowered.find_first_of(" \t", word);
  }
  const size_t next = road.lowered.find_first_not_of(" \t", end);
  if (next == std::string::npos) return true;
  const char c = road.lowered[next];
  if (c == '?' || c == '.' || c == '!') return true;
  return !road.Free(next, next + 1);
}

// True when a sampled cell of the column is written as a list ('["seo", "monitoring"]'): the
// different things its cells list are not its different cells, which a count would count.
bool CellsWrittenAsLists(const VColumn& column) {
  return std::any_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
    const std::string_view trimmed = TrimSpace(cell);
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
  });
}

// True when blank words name no column, or name `column` ("with no kind given" over kind).
bool BlankWordsSayColumn(std::string_view blank, const VColumn& column) {
  const std::string named = BlankWordsColumn(blank);
  return named.empty() || NamesColumn(named, column);
}

// True when the counted column holds what "run" says of the rows: who runs them ("operators
// run the stations") or, with "on", what they run on ("the routes the trips run on").
bool RunVerbFits(const VColumn& column, bool on) {
  static constexpr std::string_view kRunBy[] = {"operator", "company", "agency",   "owner",
                                                "carrier",  "manager", "provider", "operators"};
  static constexpr std::string_view kRunOn[] = {"route",   "line",     "track",  "service",
                                                "network", "platform", "routes", "lines"};
  for (const absl::string_view part : absl::StrSplit(column.words, ' ', absl::SkipEmpty())) {
    const std::string_view word(part.data(), part.size());
    const auto in = [&](const auto& words) {
      return std::find(std::begin(words), std::end(words), word) != std::end(words);
    };
    if (on ? in(kRunOn) : in(kRunBy)) return true;
  }
  return false;
}

void PassOver(Road& road, size_t start, size_t end) {
  road.Take(start, end);
  road.out.hints.push_back(
      StrCat("“", road.question.substr(start, end - start), "” says only that the rows are there"));
}

// "are scheduled in the trips file", "appear", "are represented across the stations": the verb
// and the table said as the place.
void PassOverPresenceVerbs(Road& road, const VTable& table) {
  static const RE2 kVerb(StrCat(R"(\b()", kPresenceVerbs, R"()\b()", kPresencePlace, ")?"));
  re2::StringPiece rest(road.lowered), verb, place;
  while (RE2::FindAndConsume(&rest, kVerb, &verb, &place)) {
    const size_t start = road.OffsetOf(verb);
    size_t end = start + verb.size();
    const std::string_view said = LastWord(std::string_view(verb.data(), verb.size()));
    const size_t said_at = end - said.size();
    if (!road.Free(said_at, end) || NegatedBefore(road, start) || VerbNamesColumn(table, said) ||
        SaysMoreOfRows(said)) {
      continue;
    }
    if (!place.empty() &&
        (WholeTableWords(road, table, road.OffsetOf(place), road.OffsetOf(place) + place.size()) ||
         ColumnOfValueSaid(road, table, std::string_view(place.data(), place.size())))) {
      end = road.OffsetOf(place) + place.size();
    }
    // "listed as the opponent", "given to", "used by": the words after say more than presence.
    if (!ClosesOrReadAfter(road, end)) continue;
    // What is represented is a value the rows share ("how many countries are represented" over
    // drivers), never the rows themselves: counted as rows, the verb stays unread.
    if (said == "represented" && RowsCountedOnly(road.out.choices)) continue;
    PassOver(road, said_at, end);
  }
}

// "according to the list", "according to the universities file".
void PassOverAccordingTo(Road& road, const VTable& table) {
  static const RE2 kAccording(R"(\b(according\s+to\s+(?:the|this)\s+([^?.!,()]*[a-z0-9])))");
  re2::StringPiece said, place;
  if (!RE2::PartialMatch(road.lowered, kAccording, &said, &place)) return;
  const size_t start = road.OffsetOf(said);
  const size_t place_at = road.OffsetOf(place);
  if (!road.Free(start, place_at) ||
      !WholeTableWords(road, table, place_at, place_at + place.size()))
    return;
  PassOver(road, start, start + said.size());
}

// True when each word in [start, end) is a word of the table's name, free or read as the rows'
// noun: read as a column, it is part of a reading that may not be the whole table's.
bool NameWordsOnly(const Road& road, const VTable& table, size_t start, size_t end) {
  const std::string_view text = std::string_view(road.lowered).substr(start, end - start);
  const std::vector<WordRun> runs = WordRuns(text, true);
  return std::all_of(runs.begin(), runs.end(), [&](const WordRun& run) {
    const size_t at = start + run.start;
    const size_t word_end = start + run.end;
    const bool as_rows =
        road.Free(at, word_end) ||
        std::any_of(road.row_nouns.begin(), road.row_nouns.end(),
                    [&](const auto& span) { return span.first <= at && word_end <= span.second; });
    return as_rows && OfTableName(table, text.substr(run.start, run.end - run.start));
  });
}

// "how many births does the file record for 2016", "how many rows does the case rate table
// have": the table itself as the subject, perhaps said by words of its name.
void PassOverTableAsSubject(Road& road, const VTable& table) {
  static const RE2 kSubject(R"(\b(?:do|does|did)\s+((?:the|this)\s+((?:[a-z0-9]+\s+){0,3}?))"
                            R"((?:file|list|table|data|dataset|sheet|spreadsheet|log|timetable)\s+)"
                            R"((?:record|have|list|show|hold|contain|include|cover|give))\b)");
  re2::StringPiece said, name;
  if (!RE2::PartialMatch(road.lowered, kSubject, &said, &name)) return;
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  const size_t name_at = road.OffsetOf(name);
  if (!road.Free(start, name_at) || !road.Free(name_at + name.size(), end) ||
      !NameWordsOnly(road, table, name_at, name_at + name.size()) ||
      !ClosesOrReadAfter(road, end)) {
    return;
  }
  PassOver(road, start, end);
}

// "which name appears the most times": the rows of each counted, the most first, as read; the
// verb and "times" say so again.
void PassOverTimesOfMost(Road& road) {
  const Choices& choices = road.out.choices;
  if (!choices.top || choices.groupings.size() != 1 || choices.measures.size() != 1 ||
      choices.measures.front().agg != "count" || choices.measures.front().column != "*") {
    return;
  }
  static const RE2 kTimes(
      StrCat(R"(\b((?:appears?|appeared|occurs?|occurred|is\s+listed|was\s+listed|comes\s+up|)",
             R"((?:is|was|are|were|been|gets?|got)\s+()", RowEventParticiple(), R"())\s+)",
             R"((?:the\s+)?(?:most|fewest|least)(?:\s+(?:times|often|frequently))?)\b)"));
  re2::StringPiece said, participle;
  if (!RE2::PartialMatch(road.lowered, kTimes, &said, &participle) ||
      OutcomeParticiple(std::string_view(participle.data(), participle.size()))) {
    return;
  }
  const size_t start = road.OffsetOf(said);
  const size_t end = start + said.size();
  if (!ClosesOrReadAfter(road, end)) return;
  // The rank word says the order the reading ranks in.
  static const RE2 kFewest(R"(\b(?:fewest|least)\b)");
  if (RE2::PartialMatch(said, kFewest) != choices.top->asc) return;
  PassOver(road, start, end);
}

// "how many trips on route 1 run in direction 0": "run" said of the rows counted, with only
// what the reading took between them and after.
bool RowsNounAt(const Road& road, const VTable& table, re2::StringPiece noun) {
  const size_t at = road.OffsetOf(noun);
  return OfTableName(table, std::string_view(noun.data(), noun.size())) ||
         std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& span) {
           return span.first <= at && at + noun.size() <= span.second;
         });
}

void PassOverRowsRun(Road& road, const VTable& table) {
  // The rows' noun right after "how many", or after one word of theirs ("how many LIRR trips").
  static const RE2 kRows(R"(^\s*how\s+many\s+([a-z]+)\b(.*?)\b(run|runs|ran)\b)");
  static const RE2 kNamedRows(R"(^\s*how\s+many\s+[a-z]+\s+([a-z]+)\b(.*?)\b(run|runs|ran)\b)");
  re2::StringPiece noun, between, run;
  if (!(RE2::PartialMatch(road.lowered, kRows, &noun, &between, &run) &&
        RowsNounAt(road, table, noun)) &&
      !(RE2::PartialMatch(road.lowered, kNamedRows, &noun, &between, &run) &&
        RowsNounAt(road, table, noun))) {
    return;
  }
  const size_t start = road.OffsetOf(run);
  const size_t end = start + run.size();
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || choices.measures.front().column != "*" ||
      !road.Free(start, end) || VerbNamesColumn(table, "run") ||
      !WholeTableWords(road, table, road.OffsetOf(between), start) ||
      !ClosesOrReadAfter(road, end)) {
    return;
  }
  PassOver(road, start, end);
}

}  // namespace

std::string_view RowEventParticiple() {
  return R"((?:hit|struck|seen|caught|found|sold|bought|taken|flown|driven|ridden|chosen|)"
         R"(given|made|[a-z]{3,}ed))";
}

bool OutcomeParticiple(std::string_view word) {
  static constexpr std::string_view kOutcomes[] = {"defeated",   "tied",     "relegated",
                                                   "eliminated", "promoted", "disqualified"};
  return std::find(std::begin(kOutcomes), std::end(kOutcomes), word) != std::end(kOutcomes);
}

std::string_view PresenceTailPattern() {
  static const std::string kPattern =
      StrCat(R"((?:\s+(?:)", kPresenceVerbs, R"(\b)", kPresencePlace,
             R"(?|are\s+there|there\s+are|)", R"(do\s+(?:the\s+)?[a-z]+\s+run\s+on|)",
             R"((?:run|operate|manage)\s+(?:the\s+|all\s+the\s+)?[a-z]+))?(?:)",
             BlankWordsPattern(), ")?");
  return kPattern;
}

bool PresenceTailSure(const Road& road, const VTable& table, const VColumn& counted,
                      std::string_view tail) {
  static const RE2 kBlank(StrCat("(", BlankWordsPattern(), R"()\s*$)"));
  static const RE2 kThere(R"(^\s*(?:are\s+there|there\s+are)\s*$)");
  static const RE2 kListed(R"(^\s+are\s+listed\s*$)");
  static const RE2 kVerb(
      StrCat(R"(^\s+()", kPresenceVerbs, R"()\b()", kPresencePlace, R"()?\s*$)"));
  static const RE2 kRowsRunOn(R"(^\s+do\s+(?:the\s+)?([a-z]+)\s+run\s+on\s*$)");
  static const RE2 kRunRows(R"(^\s+(?:run|operate|manage)\s+(?:the\s+|all\s+the\s+)?([a-z]+)\s*$)");
  re2::StringPiece blank;
  std::string_view rest = tail;
  if (RE2::PartialMatch(tail, kBlank, &blank)) {
    if (!BlankWordsSayColumn(std::string_view(blank.data(), blank.size()), counted)) return false;
    rest = tail.substr(0, static_cast<size_t>(blank.data() - tail.data()));
  }
  if (rest.find_first_not_of(" \t") == std::string_view::npos) return !blank.empty();
  if (TwoColumnsMayBeCounted(road, table, counted.name) || CellsWrittenAsLists(counted)) {
    return false;
  }
  // "are listed" was read so before any column's name was looked at.
  if (RE2::FullMatch(rest, kThere) || RE2::FullMatch(rest, kListed)) return true;
  re2::StringPiece verb, place, rows;
  if (RE2::FullMatch(rest, kVerb, &verb, &place)) {
    if (VerbNamesColumn(table, LastWord(std::string_view(verb.data(), verb.size())))) return false;
    if (place.empty()) return true;
    const size_t at = road.OffsetOf(place);
    return WholeTableWords(road, table, at, at + place.size());
  }
  const bool run_on = RE2::FullMatch(rest, kRowsRunOn, &rows);
  if (!run_on && !RE2::FullMatch(rest, kRunRows, &rows)) return false;
  const size_t rows_at = road.OffsetOf(rows);
  const bool of_rows =
      OfTableName(table, std::string_view(rows.data(), rows.size())) ||
      std::any_of(road.row_nouns.begin(), road.row_nouns.end(), [&](const auto& span) {
        return span.first == rows_at && span.second == rows_at + rows.size();
      });
  if (!of_rows) return false;
  // "run on" and "run" say the column's meaning.
  return RunVerbFits(counted, run_on);
}

void PassOverPresenceWords(Road& road, const VTable* table) {
  if (table == nullptr) return;
  PassOverPresenceVerbs(road, *table);
  PassOverAccordingTo(road, *table);
  PassOverTableAsSubject(road, *table);
  PassOverTimesOfMost(road);
  PassOverRowsRun(road, *table);
}

}  // namespace ks::answer::internal
