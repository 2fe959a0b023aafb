// "How long" asks for a time or a length without naming its column: "how long did it take X to
// finish", "how long did X take" ask for the time of X's row ("how long did the driver in sixth
// place take" of the row at that place), "how long is X" for its length, or where no column is
// named for a length, for its cell of a "Time" column of spans of time ("how long is the song X"
// over a track list's "3:36").
// A place said as a count ("the driver in the six position") or read already as a condition on
// the place column ("in the sixth position" beside "Pos.") picks the row just as an ordinal does.
// The words only say which column is shown; the look-up that follows decides, with all its
// doubts, whether the rows picked are certain.
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/number_words.h"
#include "answer/reader_road.h"
#include "answer/reader_standings.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The opening that asks how long something took, and the verbs of taking and finishing after
// it, which the time column answers.
const RE2& TookOpening() {
  static const RE2 kPattern(R"(^\s*(how\s+long)\s+(?:did|does|do|will|would)\b)");
  return kPattern;
}
const RE2& TakingWords() {
  static const RE2 kPattern(
      R"(\b((?:it\s+)?(?:take|took)(?:\s+(?:him|her|them))?|(?:to\s+)?(?:finish|complete)(?:\s+(?:the|his|her|their)\s+(?:race|course|event|run))?)\b)");
  return kPattern;
}

// The opening that asks how long a thing is ("how long is the track", "how long was X").
const RE2& LengthOpening() {
  static const RE2 kPattern(R"(^\s*(how\s+long)\s+(?:is|was|are|were)\b)");
  return kPattern;
}

const RE2& TimeNames() {
  static const RE2 kPattern(R"(\b(?:time|times|duration|retired|elapsed)\b)");
  return kPattern;
}
const RE2& LengthNames() {
  static const RE2 kPattern(R"(\b(?:length|duration|running\s+time|runtime|run\s+time)\b)");
  return kPattern;
}

// The one "Time" column whose cells are spans of time ("3:36"), the length of a song or a
// film where no column is named for a length; null when none or several.
const VColumn* OneTimeOfDurations(const VTable& table) {
  return OnlyColumnWhere(table, [](const VColumn& column) {
    return SpanOfTimeColumn(column) && RE2::PartialMatch(Words(column.name), TimeNames());
  });
}

// True when a column holds each row's place ("Pos", "Rank", "Finish"): the rows are entrants.
bool RanksEntrants(const VTable& table) {
  static const RE2 kPlaceName(R"(^(?:pos|position|place|placing|rank|ranking|finish)$)");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    return !column.hidden && RE2::FullMatch(Words(column.name), kPlaceName);
  });
}

// "How long is the song X": the kind of recording said before the name the conditions read, which
// says only what the row is; where it stands when free and right before words read already,
// else nullopt.
std::optional<ByteSpan> KindOfRecording(const Road& road, re2::StringPiece opening) {
  static const RE2 kKind(
      R"(^\s+(?:is|was|are|were)\s+the\s+(song|track|single|film|movie|episode|video|recording)\s)");
  const size_t after = road.OffsetOf(opening) + opening.size();
  re2::StringPiece rest(road.lowered.data() + after, road.lowered.size() - after);
  re2::StringPiece kind;
  if (!RE2::PartialMatch(rest, kKind, &kind)) return std::nullopt;
  static const RE2 kBeforeName(R"(^((?:\s|["'“‘]|the\s)+))");
  const size_t start = road.OffsetOf(kind);
  size_t next = start + kind.size();
  re2::StringPiece name_rest(road.lowered.data() + next, road.lowered.size() - next);
  // Quotes and an article may stand between the kind and the name read ("the song “the c-quel”").
  re2::StringPiece between;
  if (RE2::PartialMatch(name_rest, kBeforeName, &between)) next += between.size();
  if (!road.Free(start, start + kind.size()) || next >= road.lowered.size() ||
      road.Free(next, next + 1)) {
    return std::nullopt;
  }
  return ByteSpan{start, start + kind.size()};
}

// Takes every free run of taking words ("it take", "to finish the race"); false when none
// stands free.
bool TakeTakingWords(Road& road) {
  re2::StringPiece rest(road.lowered);
  re2::StringPiece words;
  bool taken = false;
  while (RE2::FindAndConsume(&rest, TakingWords(), &words)) {
    const size_t start = road.OffsetOf(words);
    if (!road.Free(start, start + words.size())) continue;
    road.Take(start, start + words.size());
    taken = true;
  }
  return taken;
}

// Takes "how long" when the column asked is named and is a time or a length ("how long is the
// construction time for X").
void TakeBeforeNamedColumn(Road& road, const VTable& table) {
  static const RE2 kOpening(R"(^\s*(how\s+long)\b)");
  re2::StringPiece opening;
  if (!RE2::PartialMatch(road.lowered, kOpening, &opening)) return;
  const VColumn* asked = AskedColumn(road, table);
  if (asked == nullptr) return;
  const std::string words = Words(asked->name);
  if (!RE2::PartialMatch(words, TimeNames()) && !RE2::PartialMatch(words, LengthNames())) return;
  road.TakeIfFree(opening);
}

// "How long did the driver in eighth place take": the column said right after the opening
// (with "it take" and "the" between) names whose time it is, not what is asked. Drops that one
// grouping when it is a text column of one row per value that holds no time, so the time column
// is asked of the rows the rest of the question keeps; false, with nothing changed, otherwise.
bool DropSubjectOfTaking(Road& road, const VTable& table) {
  static const RE2 kSubject(R"(^\s+(?:did|does|do|will|would)\s+(?:it\s+(?:take|took)\s+)?the\s+)"
                            R"((?:[a-z0-9]+(?:\s+|-)(?:place|position)\s+)?([a-z]+))");
  Choices& choices = road.out.choices;
  re2::StringPiece opening;
  if (!RE2::PartialMatch(road.lowered, TookOpening(), &opening) ||
      OneColumnNamed(table, TimeNames()) == nullptr || choices.groupings.size() != 1 ||
      !choices.measures.empty() || !road.identifiers_named.empty() || !road.noun_columns.empty()) {
    return false;
  }
  const VColumn* subject = table.Column(choices.groupings.front().column);
  if (subject == nullptr || subject->kind != "text" || !OneRowPerValue(table, *subject) ||
      RE2::PartialMatch(subject->words, TimeNames())) {
    return false;
  }
  const size_t after = road.OffsetOf(opening) + opening.size();
  re2::StringPiece rest(road.lowered.data() + after, road.lowered.size() - after);
  re2::StringPiece noun;
  // The noun must be the column's own name, taken as its term, not a value of another column.
  if (!RE2::PartialMatch(rest, kSubject, &noun) || road.Free(noun) ||
      StrCat(" ", subject->words, " ")
              .find(StrCat(" ", std::string_view(noun.data(), noun.size()), " ")) ==
          std::string::npos) {
    return false;
  }
  choices.groupings.clear();
  return true;
}

// A place said in other words than its ordinal: as a count before the place word ("in the six
// position", "at the 4 place"), or by the word for who took it ("the winner"). The number and
// the bytes of the words.
struct CountedPlace {
  int64_t number = 0;
  ByteSpan said;
};

// The one such place whose count stands free; nullopt when none, or more than one.
std::optional<CountedPlace> PlaceSaidAsCount(const Road& road) {
  static const RE2 kCountPlace(
      R"(\b((?:in|at)\s+(?:the\s+)?(two|three|four|five|six|seven|eight|nine|ten|eleven|)"
      R"(twelve|\d{1,3})\s+(?:place|position))\b)");
  std::optional<CountedPlace> found;
  re2::StringPiece rest(road.lowered), whole, count;
  while (RE2::FindAndConsume(&rest, kCountPlace, &whole, &count)) {
    if (found) return std::nullopt;
    const std::string_view word(count.data(), count.size());
    int64_t number = CardinalWordValue(word).value_or(0);
    if (number == 0 && !absl::SimpleAtoi(std::string(word), &number)) return std::nullopt;
    if (number < 2 || !road.Free(road.OffsetOf(count), road.OffsetOf(count) + count.size())) {
      return std::nullopt;
    }
    found = CountedPlace{.number = number, .said = road.SpanOf(whole)};
  }
  return found;
}

// "How long did the winner take", "how long did it take the winner to finish": the one who took
// first place, said by the word for it; nullopt when it stands nowhere free.
std::optional<CountedPlace> PlaceSaidByWinner(const Road& road) {
  static const RE2 kWinner(R"(\b(?:did|does|do|will|would)\s+(?:it\s+take\s+)?(the\s+winner)\b)");
  re2::StringPiece whole;
  if (!RE2::PartialMatch(road.lowered, kWinner, &whole)) return std::nullopt;
  const ByteSpan said = road.SpanOf(whole);
  if (!road.Free(said.start, said.end)) return std::nullopt;
  return CountedPlace{.number = 1, .said = said};
}

// True when the one condition read keeps the rows at one place of `place` ("sixth position"
// read as a value of the column its name says).
bool KeepsOnePlace(const Choices& choices, const VColumn& place) {
  if (choices.filters.size() != 1) return false;
  const Filter& filter = choices.filters.front();
  return filter.from == "user" && filter.op == "=" && filter.values.size() == 1 &&
         filter.values.front().is_number_integer() && EqualFold(filter.column, place.name);
}

// "How long did the driver in the sixth position take": the place was read as a condition on
// the place column, or said as a count; the time of the row (or the tied rows) at that place is
// shown, as for a place read by its ordinal. Nothing changes when anything beyond the time
// asked and that one place was read.
void ShowTimeAtPlaceSaid(Road& road, const VColumn& place, const VColumn& time,
                         const std::optional<CountedPlace>& counted) {
  Choices& choices = road.out.choices;
  const Parsed& out = road.out;
  if (&place == &time || !choices.groupings.empty() || !choices.measures.empty() ||
      !choices.columns.empty() || choices.top || choices.period || choices.row_place ||
      choices.compare || !out.shortcut.empty() || out.wants_rank || out.wants_share ||
      out.wants_change || out.wants_trend || !road.identifiers_named.empty() ||
      road.noun_columns.size() != 1 || road.noun_columns.front() != &time) {
    return;
  }
  if (counted && choices.filters.empty()) {
    road.Take(counted->said.start, counted->said.end);
    choices.filters.push_back(Filter{.column = place.name,
                                     .op = "=",
                                     .values = {nlohmann::json(counted->number)},
                                     .from = "user"});
    road.out.hints.push_back(StrCat("the rows at ", place.name, " ", counted->number, " are kept"));
  } else if (counted || !KeepsOnePlace(choices, place)) {
    return;
  }
  road.noun_columns.clear();
  choices.columns = {time.name};
  choices.output = "list";
  choices.output_from = "user";
  road.out.hints.push_back(StrCat(time.name, " is shown for the rows at that place"));
}

}  // namespace

// The one visible column of the table, text or number, whose name matches `names`; null when
// none or several do.
const VColumn* OneColumnNamed(const VTable& table, const RE2& names) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || (column.kind != "text" && column.kind != "number") ||
        !RE2::PartialMatch(Words(column.name), names)) {
      return false;
    }
    return true;
  });
}

// Reads "how long" as the one time or length column asked; false, with nothing taken, when the
// opening or its column is not there.
bool ReadTimeOrLengthAsked(Road& road, const VTable& table) {
  re2::StringPiece opening;
  const VColumn* column = nullptr;
  std::optional<ByteSpan> recording;
  if (RE2::PartialMatch(road.lowered, TookOpening(), &opening)) {
    column = OneColumnNamed(table, TimeNames());
    if (column == nullptr || !road.Free(opening) || !TakeTakingWords(road)) {
      return false;
    }
  } else if (RE2::PartialMatch(road.lowered, LengthOpening(), &opening)) {
    column = OneColumnNamed(table, LengthNames());
    recording = KindOfRecording(road, opening);
    // "How long was" an entrant of a race asks no time taken: the time is a length only of a
    // recording said, or of rows that hold no places.
    if (column == nullptr && (recording || !RanksEntrants(table))) {
      column = OneTimeOfDurations(table);
    }
    if (column == nullptr) return false;
  } else {
    return false;
  }
  const size_t start = road.OffsetOf(opening);
  if (!road.Free(start, start + opening.size())) return false;
  road.Take(start, start + opening.size());
  if (recording) road.Take(recording->start, recording->end);
  road.noun_columns.push_back(column);
  road.how_long_asked = column;
  road.out.hints.push_back(StrCat("“", road.question.substr(start, opening.size()),
                                  "” asks for the ", column->name, " of the rows"));
  return true;
}

void ReadHowLong(Road& road, const VTable* table) {
  if (table == nullptr) return;
  std::vector<Grouping>& groupings = road.out.choices.groupings;
  const std::vector<Grouping> read_before = groupings;
  std::vector<Measure>& measures = road.out.choices.measures;
  const std::vector<Measure> measures_before = measures;
  // "In the six position": the place word read as the place column names no column asked.
  const VColumn* place = PlaceColumn(*table);
  if (place != nullptr && place->hidden) place = nullptr;
  const std::optional<CountedPlace> counted =
      place != nullptr ? PlaceSaidAsCount(road) : std::nullopt;
  const std::optional<CountedPlace> winner =
      place != nullptr && !counted ? PlaceSaidByWinner(road) : std::nullopt;
  const std::vector<const VColumn*> nouns_before = road.noun_columns;
  const std::vector<const VColumn*> identifiers_before = road.identifiers_named;
  if (counted) {
    std::erase(road.noun_columns, place);
    std::erase(road.identifiers_named, place);
    std::erase_if(groupings, [&](const Grouping& grouping) {
      return EqualFold(grouping.column, place->name);
    });
    std::erase_if(measures,
                  [&](const Measure& measure) { return EqualFold(measure.column, place->name); });
  }
  const bool subject_dropped = DropSubjectOfTaking(road, *table);
  if (!subject_dropped) {
    groupings = read_before;
    measures = measures_before;
    road.noun_columns = nouns_before;
    road.identifiers_named = identifiers_before;
  }
  if (!groupings.empty() || !road.identifiers_named.empty() || !road.noun_columns.empty()) {
    TakeBeforeNamedColumn(road, *table);
    return;
  }
  if (!road.out.choices.measures.empty()) return;
  if (!ReadTimeOrLengthAsked(road, *table)) {
    if (subject_dropped) {
      groupings = read_before;
      measures = measures_before;
      road.noun_columns = nouns_before;
      road.identifiers_named = identifiers_before;
    }
    return;
  }
  if (subject_dropped && place != nullptr) {
    ShowTimeAtPlaceSaid(road, *place, *road.how_long_asked, counted);
  } else if (winner) {
    ShowTimeAtPlaceSaid(road, *place, *road.how_long_asked, winner);
  }
}

}  // namespace ks::answer::internal
