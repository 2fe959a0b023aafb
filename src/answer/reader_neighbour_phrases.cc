// Words said before a neighbouring row's place that only tell how the rows follow each other:
// "who was in office before X" over a list of office holders, "who was the next person to
// finish the race after X" over the order of finishing. They add no condition, so the row
// beside X already read answers them; only where the row shown is of X's own column, the kind
// of thing those words speak of. So does the noun of "who was the player before X": asked by
// "who" of X's own column, it can only name the kind of thing X is.
#include <re2/re2.h>

#include <cctype>
#include <optional>
#include <string>
#include <string_view>

#include "answer/reader_road.h"
#include "answer/vocab.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// True when `word` begins a word of a sampled cell of one of the table's text columns: "the
// democrat before X" over a Party of "Democratic" names a kind of row the reading did not keep,
// not the kind of every row.
bool BeginsAWordOfACell(const VTable& table, std::string_view word) {
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "text") continue;
    for (const std::string& sample : column.samples) {
      const std::string cell = LowerKeepOffsets(sample);
      for (size_t at = cell.find(word); at != std::string::npos; at = cell.find(word, at + 1)) {
        if (at == 0 || std::isalnum(static_cast<unsigned char>(cell[at - 1])) == 0) return true;
      }
    }
  }
  return false;
}

// True when every byte of the words at [start, end) but the blanks between them is read: words
// the reading already holds as a condition ("the next Atlanta Silverbacks coach").
bool AllRead(const Road& road, size_t start, size_t end) {
  for (size_t at = start; at < end; ++at) {
    if (road.lowered[at] != ' ' && road.Free(at, at + 1)) return false;
  }
  return true;
}

// "who was the player before X", "who is the next coach after X", "who was the previous player
// transferred before X": one noun, said right after "who was the" and right before the place
// (a verb in the past between them aside, left to TakeVerbBeforeNeighbour), names the kind of
// the row asked, which is the kind of X. A word before the noun that the reading did not hold
// ("the French player") may be a condition left unread, so the noun is taken only where every
// word before it is held already ("the next Atlanta Silverbacks coach after X").
void TakeNounOfWho(Road& road) {
  static const RE2 kWhoNoun(
      R"(^\s*who(?:\s+(?:is|was|are|were)|'s)\s+the\s+(?:(next|previous|preceding)\s+)?)"
      R"(((?:[a-z0-9][a-z0-9.'&-]*\s+)*?)([a-z]+)\s+(?:[a-z]{3,}ed\s+)?)"
      R"((?:(?:directly|immediately|right|just)\s+)?)"
      R"((?:after|before|following|preceding|previous\s+to|prior\s+to)\s)");
  // "who is the next tallest after X" steps along a ranking, not the file.
  static const RE2 kRankWord(R"([a-z]+est|most|least|worst|top|first|last)");
  re2::StringPiece step, held, noun;
  if (!RE2::PartialMatch(road.lowered, kWhoNoun, &step, &held, &noun) ||
      RE2::FullMatch(noun, kRankWord) ||
      !AllRead(road, road.OffsetOf(held), road.OffsetOf(held) + held.size())) {
    return;
  }
  if (const VTable* table = road.vocab.Table(road.out.choices.table);
      table == nullptr || BeginsAWordOfACell(*table, std::string_view(noun.data(), noun.size()))) {
    return;
  }
  road.TakeIfFree(noun);
  if (!step.empty()) road.TakeIfFree(step);
}

}  // namespace

void TakeWordsOfSuccession(Road& road) {
  const Choices& choices = road.out.choices;
  const std::optional<RowPlace>& place = choices.row_place;
  if (!place || place->value.empty() || (place->place != "after" && place->place != "before") ||
      choices.columns.size() != 1 || choices.columns.front() != place->column) {
    return;
  }
  TakeNounOfWho(road);
  // Held, or reached the end of a race: the row beside is the one that held it, or finished,
  // right before or after.
  static const RE2 kSuccession(
      R"(\b(?:(?:was|were|is|are)\s+(in\s+(?:office|power|charge))|)"
      R"(next\s+((?:person|one)\s+to\s+(?:finish|cross\s+the\s+line)(?:\s+the\s+race)?)))"
      R"(\s+(?:(?:directly|immediately|right|just)\s+)?)"
      R"((?:after|before|following|preceding|previous\s+to|prior\s+to)\s)");
  static const RE2 kWord(R"(([a-z]+))");
  re2::StringPiece rest(road.lowered), held, finished;
  std::optional<re2::StringPiece> found;
  while (RE2::FindAndConsume(&rest, kSuccession, &held, &finished)) {
    if (found) return;  // said twice: more than one row is spoken of
    found = held.empty() ? finished : held;
  }
  if (!found) return;
  re2::StringPiece words = *found, word;
  while (RE2::FindAndConsume(&words, kWord, &word)) road.TakeIfFree(word);
}

}  // namespace ks::answer::internal
