// "How long" asks for a time or a length without naming its column: "how long did it take X to
// finish", "how long did X take" ask for the time of X's row ("how long did the driver in sixth
// place take" of the row at that place), "how long is X" for its length, or where no column is
// named for a length, for its cell of a "Time" column of spans of time ("how long is the song X"
// over a track list's "3:36").
// The words only say which column is shown; the look-up that follows decides, with all its
// doubts, whether the rows picked are certain.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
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
  const bool subject_dropped = DropSubjectOfTaking(road, *table);
  if (!groupings.empty() || !road.identifiers_named.empty() || !road.noun_columns.empty()) {
    TakeBeforeNamedColumn(road, *table);
    return;
  }
  if (!road.out.choices.measures.empty()) return;
  if (!ReadTimeOrLengthAsked(road, *table) && subject_dropped) groupings = read_before;
}

}  // namespace ks::answer::internal
