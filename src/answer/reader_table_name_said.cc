// The table's own name said in words that spell it apart: "the S&P 500" over a file named
// sp500. The question only names what the whole table is about, so the words are passed over.
// Likewise a word of the name said before a figure ("the bitcoin price" of bitcoinPrice.csv)
// is what every row is about, unless a column or a cell says it too.
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

bool HasDigit(std::string_view word) {
  for (const char c : word) {
    if (absl::ascii_isdigit(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

// Only a name of letters and digits together ("sp500", "ftse100") is sure to be the table's
// own when said apart: a word of letters alone may be any noun of the question.
bool NameToMatch(std::string_view word) {
  constexpr size_t kShortestName = 4;
  return word.size() >= kShortestName && HasDigit(word) &&
         absl::ascii_isalpha(static_cast<unsigned char>(word.front()));
}

// The most words of a sampled cell whose words may be values a question names; a longer cell
// is running text.
constexpr size_t kMostCellWords = 4;

bool SaysWord(std::string_view text, std::string_view singular) {
  for (const absl::string_view word :
       absl::StrSplit(absl::string_view(text.data(), text.size()), ' ', absl::SkipEmpty())) {
    if (Singular(std::string_view(word.data(), word.size())) == singular) return true;
  }
  return false;
}

// True when some cell of the text column may say the word: a short sampled cell does, or the
// samples are not all its cells.
bool CellMaySay(const VColumn& column, std::string_view singular) {
  if (column.personal || column.samples.empty() || column.distinct < 0 ||
      static_cast<size_t>(column.distinct) > column.samples.size()) {
    return true;
  }
  return std::any_of(column.samples.begin(), column.samples.end(), [&](const std::string& cell) {
    const std::string words = Words(cell);
    return std::count(words.begin(), words.end(), ' ') <
               static_cast<std::ptrdiff_t>(kMostCellWords) &&
           SaysWord(words, singular);
  });
}

// `word` is lower-case; the text's words are compared as LowerWordsOf gives them, without
// building them: this runs over every sampled cell for each word tried.
bool TextHoldsWord(std::string_view text, std::string_view word) {
  const std::vector<WordRun> runs = WordRuns(text, true);
  return std::any_of(runs.begin(), runs.end(), [&](const WordRun& run) {
    return EqualFold(text.substr(run.start, run.end - run.start), word);
  });
}

// True when every cell of the text column was sampled, every row has one and each holds the
// word: a condition on the word would keep every row.
bool EveryCellHolds(const VTable& table, const VColumn& column, std::string_view word) {
  return !column.hidden && !column.personal && column.kind == "text" && column.distinct > 0 &&
         static_cast<size_t>(column.distinct) <= column.samples.size() && table.rows > 0 &&
         column.filled == table.rows &&
         std::all_of(column.samples.begin(), column.samples.end(),
                     [&](const std::string& cell) { return TextHoldsWord(cell, word); });
}

// True when the word is said by every row through some column, and by no column's name nor by
// a sampled cell of a column that holds it on some rows only. A column sampled in part cannot
// show it lacks the word, but one whose every cell says it is what the file is about.
bool WordOfEveryRow(const VTable& table, std::string_view word) {
  bool every = false;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (TextHoldsWord(column.name, word) || TextHoldsWord(column.chat, word)) return false;
    if (EveryCellHolds(table, column, word)) {
      every = true;
    } else if (column.kind == "text" &&
               std::any_of(column.samples.begin(), column.samples.end(),
                           [&](const std::string& cell) { return TextHoldsWord(cell, word); })) {
      return false;
    }
  }
  return every;
}

}  // namespace

bool NameWordSaysOnlyTable(const VTable& table, std::string_view word) {
  const std::string singular = Singular(Lower(word));
  return std::none_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    if (SaysWord(column.words, singular) || SaysWord(Lower(column.chat), singular)) return true;
    return column.kind == "text" && CellMaySay(column, singular);
  });
}

std::vector<WordRun> WordRuns(std::string_view text, bool other_bytes) {
  const auto word_byte = [other_bytes](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return absl::ascii_isalnum(byte) || (other_bytes && byte >= 0x80);
  };
  std::vector<WordRun> runs;
  for (size_t at = 0; at < text.size();) {
    if (!word_byte(text[at])) {
      ++at;
      continue;
    }
    WordRun run{.start = at};
    while (at < text.size() && word_byte(text[at])) ++at;
    run.end = at;
    runs.push_back(run);
  }
  return runs;
}

std::vector<std::string> LowerWordsOf(std::string_view text) {
  std::vector<std::string> words;
  for (const WordRun& run : WordRuns(text, true)) {
    words.push_back(Lower(text.substr(run.start, run.end - run.start)));
  }
  return words;
}

void PassOverTableNameSaid(Road& road, const VTable* table) {
  if (table == nullptr) return;
  constexpr size_t kMostWords = 3;
  std::vector<std::string> names;
  for (const std::string& name : TableNameWords(*table)) {
    if (NameToMatch(name)) names.push_back(name);
  }
  if (names.empty()) return;
  const std::vector<WordRun> tokens = WordRuns(road.lowered, false);
  for (const std::string& name : names) {
    for (size_t first = 0; first < tokens.size(); ++first) {
      std::string joined;
      for (size_t last = first; last < tokens.size() && last < first + kMostWords; ++last) {
        const WordRun& token = tokens[last];
        const std::string_view word =
            std::string_view(road.lowered).substr(token.start, token.end - token.start);
        // A number another reading took (a bound, a top count) is no part of a name.
        if (HasDigit(word) && !road.Free(token.start, token.end)) break;
        joined += word;
        if (!std::string_view(name).starts_with(joined)) break;
        if (joined.size() >= name.size()) {
          // Said apart: one word alone that is the name is read as a term already.
          if (joined == name && last > first) {
            road.Take(tokens[first].start, token.end);
            road.out.hints.push_back(StrCat(
                "“", road.question.substr(tokens[first].start, token.end - tokens[first].start),
                "” names what ", table->label.empty() ? table->name : table->label, " is about"));
            return;
          }
          break;
        }
      }
    }
  }
}

void PassOverWordOfEveryRow(Road& road, const VTable* table) {
  if (table == nullptr) return;
  // Shorter words are too often the start of a name or a unit.
  constexpr size_t kShortestWord = 4;
  const std::vector<WordRun> tokens = WordRuns(road.lowered, false);
  for (size_t at = 0; at + 1 < tokens.size(); ++at) {
    const WordRun& token = tokens[at];
    const WordRun& next = tokens[at + 1];
    const std::string_view word =
        std::string_view(road.lowered).substr(token.start, token.end - token.start);
    const std::string_view gap =
        std::string_view(road.lowered).substr(token.end, next.start - token.end);
    if (word.size() < kShortestWord || HasDigit(word) || IsStopWord(word) ||
        !road.Free(token.start, token.end) || gap != " " || road.Free(next.start, next.end) ||
        !WordOfEveryRow(*table, word)) {
      continue;
    }
    road.Take(token.start, token.end);
    road.out.hints.push_back(StrCat("“", road.question.substr(token.start, token.end - token.start),
                                    "” is said by every row, so it keeps them all"));
  }
}

bool WordNamesTableSubject(const VTable& table, std::string_view word) {
  // Shorter words are too often a code or the start of a name.
  constexpr size_t kShortestWord = 4;
  if (word.size() < kShortestWord || HasDigit(word) || IsStopWord(word)) return false;
  const std::vector<std::string>& name_words = TableNameWords(table);
  const std::string singular = Singular(word);
  return std::any_of(
             name_words.begin(), name_words.end(),
             [&](const std::string& name_word) { return Singular(name_word) == singular; }) &&
         NameWordSaysOnlyTable(table, word);
}

void PassOverTableNameNoun(Road& road, const VTable* table) {
  if (table == nullptr || TableNameWords(*table).empty()) return;
  const std::string_view text(road.lowered);
  const std::vector<WordRun> tokens = WordRuns(text, false);
  for (size_t at = 0; at < tokens.size(); ++at) {
    const WordRun& token = tokens[at];
    const std::string_view word = text.substr(token.start, token.end - token.start);
    if (!road.Free(token.start, token.end)) continue;
    const std::string_view after = text.substr(token.end);
    const bool possessive = after.starts_with("'s") || after.starts_with("’s");
    // "the", "this" or "that" right before, with only blanks between.
    const auto article_before = [&] {
      if (at == 0) return false;
      const WordRun& before = tokens[at - 1];
      const std::string_view article = text.substr(before.start, before.end - before.start);
      return (article == "the" || article == "this" || article == "that") &&
             (before.start == 0 ||
              absl::ascii_isspace(static_cast<unsigned char>(text[before.start - 1]))) &&
             text.substr(before.end, token.start - before.end).find_first_not_of(" \t\n\r\f\v") ==
                 std::string_view::npos;
    };
    if (!possessive && !article_before()) continue;
    if (!WordNamesTableSubject(*table, word)) continue;
    road.Take(token.start, token.end);
    road.out.hints.push_back(
        StrCat("“", road.question.substr(token.start, token.end - token.start), "” names what ",
               table->label.empty() ? table->name : table->label, " is about"));
  }
}

}  // namespace ks::answer::internal
