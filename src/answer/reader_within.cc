// Words said after "from", "in" or "at" that stand inside the cells of one text column ("players
// from Fresno" over schools such as "Fresno State University"): the rows whose cell holds them.
// Only where no step read the words and no other column's cells hold them.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool WordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
}

char AsciiLowerByte(char c) { return absl::ascii_tolower(static_cast<unsigned char>(c)); }

// True when the lower-case `words` stand at `at` of `cell`, ignoring the case of ASCII letters.
bool WordsAt(std::string_view cell, size_t at, std::string_view words) {
  for (size_t index = 0; index < words.size(); ++index) {
    if (AsciiLowerByte(cell[at + index]) != words[index]) return false;
  }
  return true;
}

// True when the lower-case `words` stand in `cell` as whole words, ignoring case, but are not the
// whole cell (a whole cell would have been read as its value). Cells are searched as they are,
// since a table may sample thousands of them.
bool HoldsAsWords(std::string_view cell, std::string_view words) {
  if (cell.size() <= words.size()) return false;
  for (size_t at = 0; at + words.size() <= cell.size(); ++at) {
    if (!WordsAt(cell, at, words)) continue;
    const size_t end = at + words.size();
    const bool starts = at == 0 || !WordByte(AsciiLowerByte(cell[at - 1]));
    const bool ends = end == cell.size() || !WordByte(AsciiLowerByte(cell[end]));
    if (starts && ends) return true;
  }
  return false;
}

// True when a column's name holds `words` ("at Miss World" beside a Placement at Miss World
// column): they name the column, not a value.
bool NameHolds(const VTable& table, std::string_view words) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    const std::string name = Words(column.name);
    return name == words || HoldsAsWords(name, words);
  });
}

}  // namespace

const VColumn* OnlyColumnHolding(const VTable& table, std::string_view words) {
  if (NameHolds(table, words)) return nullptr;
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || column.kind != "text") return false;
    const bool holds =
        std::any_of(column.samples.begin(), column.samples.end(),
                    [&](const std::string& cell) { return HoldsAsWords(cell, words); });
    if (!holds) return false;
    return true;
  });
}

namespace {

// True when every byte of the span is free and no word in it is a stop word.
bool FreeWords(const Road& road, size_t start, size_t end) {
  if (!road.Free(start, end)) return false;
  const std::string_view span = std::string_view(road.lowered).substr(start, end - start);
  size_t at = 0;
  while (at < span.size()) {
    const size_t next = std::min(span.find(' ', at), span.size());
    if (IsStopWord(span.substr(at, next - at))) return false;
    at = next + 1;
  }
  return true;
}

}  // namespace

void KeepRowsHolding(Road& road, const VColumn& column, size_t start, size_t end) {
  road.Take(start, end);
  road.out.choices.filters.push_back(Filter{.column = column.name,
                                            .op = "contains",
                                            .values = {road.lowered.substr(start, end - start)},
                                            .from = "user"});
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” keeps the rows whose ", column.name, " holds it"));
}

void ReadWordsWithinCells(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // Up to three words after the preposition; the longest run a column's cells hold wins.
  // A single word after "the" is a common noun ("from the state"), not a name.
  static const RE2 kAfterPlace(
      R"(\b(?:from|in|at)\s+(the\s+)?([a-z0-9]{3,}(?:\s+[a-z0-9]{3,}){0,2})\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece article;
  re2::StringPiece run;
  while (RE2::FindAndConsume(&rest, kAfterPlace, &article, &run)) {
    const size_t start = road.OffsetOf(run);
    std::string_view words(run.data(), run.size());
    while (!words.empty() && (article.empty() || words.find(' ') != std::string_view::npos)) {
      const size_t end = start + words.size();
      const VColumn* column =
          FreeWords(road, start, end) ? OnlyColumnHolding(*table, words) : nullptr;
      if (column != nullptr) {
        KeepRowsHolding(road, *column, start, end);
        break;
      }
      const size_t last_space = words.rfind(' ');
      words =
          last_space == std::string_view::npos ? std::string_view() : words.substr(0, last_space);
    }
  }
}

}  // namespace ks::answer::internal
