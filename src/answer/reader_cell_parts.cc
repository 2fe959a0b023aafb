#include "answer/reader_cell_parts.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/name_parts.h"
#include "answer/question_words.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// The most words of the question one part of a cell may take.
constexpr size_t kMostRunWords = 6;
// The shortest word that names a cell alone: shorter ones are initials or bits of codes.
constexpr size_t kShortestLoneWord = 3;
// The most bytes between two words of one run: a blank, a stop and a blank, a dash.
constexpr size_t kMostBetweenBytes = 3;
// The most words of a cell beyond those said, over as many as were said: "smith" stands for
// John Smith, not for a long title that holds it.
constexpr size_t kMostWordsLeftOver = 1;

// A dash between two letters or digits ("Île-de-France", "North–Central"), which joins them
// into one word: "season" alone does not name "Pre-season friendly".
bool Dash(UChar32 c) { return c == '-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212; }

// A letter, a digit or a mark set on one ("ʻ" of Hawaiʻi stays inside its word).
bool WordChar(UChar32 c) {
  return c >= 0 && (u_isalnum(c) || u_hasBinaryProperty(c, UCHAR_DIACRITIC));
}

// One word of a text: where it stands, and it with its dashes written as ASCII hyphens.
struct TextWord {
  size_t start = 0;
  size_t end = 0;
  std::string text;
};

// The words of `text`: runs of letters and digits, joined by single dashes.
std::vector<TextWord> TextWordsOf(std::string_view text) {
  std::vector<TextWord> words;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  TextWord word;
  bool open = false;
  bool after_dash = false;
  for (int32_t at = 0; at < length;) {
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    if (WordChar(c)) {
      if (!open) {
        word = TextWord{.start = static_cast<size_t>(start)};
        open = true;
      } else if (after_dash) {
        word.text.push_back('-');
      }
      after_dash = false;
      word.text.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(at - start)));
      word.end = static_cast<size_t>(at);
      continue;
    }
    if (open && Dash(c) && !after_dash) {
      after_dash = true;
      continue;
    }
    if (open) words.push_back(std::move(word));
    open = false;
    after_dash = false;
  }
  if (open) words.push_back(std::move(word));
  return words;
}

// Bytes between two words of a cell that join two names into the name of a pair ("Hall &
// Oates"); a comma only lists them ("Iain Murray, Andrew Palfrey").
bool Joiner(std::string_view between) {
  return between.find_first_of("&+") != std::string_view::npos;
}

bool Number(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
         !NumberWord(word).empty() || word == "one";
}

// The word as cells and questions are held against each other: lower case, accents folded.
std::string Folded(std::string_view word) { return NormalPhrase(word); }

// True when the word begins with a capital letter or a digit.
bool BeginsAsName(std::string_view word) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(word.data());
  int32_t at = 0;
  UChar32 c = 0;
  U8_NEXT(bytes, at, static_cast<int32_t>(word.size()), c);
  return c >= 0 && (u_isupper(c) || u_istitle(c) || u_isdigit(c));
}

// Words of a direction or a side, which a question says as what they are.
bool CompassWord(std::string_view word) {
  static constexpr std::string_view kWords[] = {
      "north",   "south",   "east",      "west",      "northern",  "southern",
      "eastern", "western", "northeast", "northwest", "southeast", "southwest",
      "central", "upper",   "lower",     "left",      "right",     "middle"};
  return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// One word of the lowered question, with where it stands.
struct SaidWord {
  size_t start = 0;
  size_t end = 0;
  std::string folded;
  bool free = false;
};

std::vector<SaidWord> SaidWordsOf(const Road& road, const Marks& taken) {
  std::vector<SaidWord> said;
  for (TextWord& word : TextWordsOf(road.lowered)) {
    const bool free = road.Free(word.start, word.end) &&
                      std::none_of(taken.begin() + static_cast<std::ptrdiff_t>(word.start),
                                   taken.begin() + static_cast<std::ptrdiff_t>(word.end),
                                   [](char mark) { return mark != 0; });
    said.push_back({word.start, word.end, Folded(word.text), free});
  }
  return said;
}

// True when the word is free and says something of its own.
bool OpenWord(const SaidWord& word) {
  return word.free && !IsStopWord(word.folded) && !Number(word.folded);
}

// How many words of `said` from `first` on stand in order at `at` of `cell`, each free and
// close to the one before.
size_t RunAt(const std::vector<SaidWord>& said, size_t first, const std::vector<std::string>& cell,
             size_t at) {
  size_t count = 0;
  while (count < kMostRunWords && first + count < said.size() && at + count < cell.size()) {
    const SaidWord& word = said[first + count];
    if (!word.free || word.folded != cell[at + count]) break;
    if (count > 0 && word.start - said[first + count - 1].end > kMostBetweenBytes) break;
    ++count;
  }
  return count;
}

size_t ContentWords(const std::vector<std::string>& words, size_t from, size_t to) {
  size_t count = 0;
  for (size_t index = from; index < to; ++index) {
    if (!IsStopWord(words[index])) ++count;
  }
  return count;
}

// True when the words of the run say enough to name a cell of `column`: one of them at least
// is no stop word, no number and no word of the table's columns' or own name, a run of one word
// is not short, and the words around it say nothing the cell does not.
bool SaysACell(const VTable& table, const VColumn& column, const std::vector<SaidWord>& said,
               size_t first, size_t count) {
  const KnownTableWords& known = table.Terms().known_words;
  const std::vector<std::string>& name_words = table.Terms().name_words;
  if (count == 1) {
    const std::string& word = said[first].folded;
    // Directions, months and the like are read as what they say before any cell.
    if (word.size() < kShortestLoneWord || IsNameBreakWord(word) || CompassWord(word)) {
      return false;
    }
  }
  // A word said before the run that is no stop word names something the part does not ("new
  // jersey" is not Jersey City); the cell's own column or the rows named after it are qualified
  // by it ("music labels" asks of every label, not of Sony Music).
  if (first > 0 && OpenWord(said[first - 1])) return false;
  const size_t after = first + count;
  if (after < said.size()) {
    const std::string singular = Singular(said[after].folded);
    const auto same = [&](std::string_view name) { return Singular(name) == singular; };
    const std::vector<std::string> own = absl::StrSplit(column.words, ' ', absl::SkipEmpty());
    if (std::any_of(own.begin(), own.end(), same) ||
        std::any_of(name_words.begin(), name_words.end(), same)) {
      return false;
    }
  }
  for (size_t index = first; index < first + count; ++index) {
    const std::string& word = said[index].folded;
    if (IsStopWord(word) || Number(word) || IsKindWord(word)) continue;
    const std::string singular = Singular(word);
    if (known.column_words.contains(singular)) continue;
    if (std::find(name_words.begin(), name_words.end(), word) != name_words.end()) continue;
    return true;
  }
  return false;
}

// True when the words `at` to `at + count` of the cell stand for it: a name's part that is not
// one name of a pair the cell names ("Simon" of Simon and Garfunkel is someone else), nor a few
// words of a long text.
bool StandsForCell(const CellPartIndex::Cell& cell, size_t at, size_t count) {
  const size_t end = at + count;
  // A cell of one word in other spelling is read where cells are read whole (decorations,
  // quotes, slugs); one of several is said with other stops and spacing ("h.c. mcneile").
  if (at == 0 && end == cell.words.size()) return count > 1;
  if (!cell.name_like) return false;
  // A number left unsaid tells the cell apart from its kin: "route" is not Route 66. A cell
  // whose unsaid words all stand in brackets is read with its decorations elsewhere.
  bool unsaid_outside_brackets = false;
  for (size_t index = 0; index < cell.words.size(); ++index) {
    if (index >= at && index < end) continue;
    if (!cell.bracketed[index]) unsaid_outside_brackets = true;
    const std::string& word = cell.words[index];
    if (std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
  }
  // One name of a pair named as one is someone else: "simon" is not Simon and Garfunkel.
  const auto joined_at = [&](size_t index) {
    return index < cell.words.size() && (cell.joined_before[index] || cell.words[index] == "and");
  };
  if ((at > 0 && (joined_at(at) || cell.words[at - 1] == "and")) || joined_at(end)) return false;
  if (!unsaid_outside_brackets) return false;
  const size_t said = ContentWords(cell.words, at, end);
  const size_t rest = ContentWords(cell.words, 0, cell.words.size()) - said;
  return rest <= said + kMostWordsLeftOver;
}

}  // namespace

CellPartIndex WorkOutCellParts(const VTable& table) {
  CellPartIndex index;
  for (size_t column_idx = 0; column_idx < table.Columns().size(); ++column_idx) {
    const VColumn& column = table.Columns()[column_idx];
    if (column.kind != "text" || column.hidden) continue;
    // A column kept from the samples may hold the words unseen as well.
    if (column.personal) {
      index.all_sampled = false;
      continue;
    }
    if (column.distinct <= 0 || static_cast<int64_t>(column.samples.size()) < column.distinct) {
      index.all_sampled = false;
    }
    for (size_t sample = 0; sample < column.samples.size(); ++sample) {
      const std::string_view text = column.samples[sample];
      const std::vector<TextWord> words = TextWordsOf(text);
      if (words.empty()) continue;
      CellPartIndex::Cell cell{.column = static_cast<uint32_t>(column_idx),
                               .sample = static_cast<uint32_t>(sample),
                               .name_like = true};
      int depth = 0;
      for (size_t word_idx = 0; word_idx < words.size(); ++word_idx) {
        const TextWord& word = words[word_idx];
        cell.words.push_back(Folded(word.text));
        const size_t after_last = word_idx == 0 ? 0 : words[word_idx - 1].end;
        const std::string_view between = text.substr(after_last, word.start - after_last);
        cell.joined_before.push_back(word_idx > 0 && Joiner(between));
        for (const char c : between) {
          if (c == '(' || c == '[') ++depth;
          if ((c == ')' || c == ']') && depth > 0) --depth;
        }
        cell.bracketed.push_back(depth > 0);
        if (!IsStopWord(cell.words.back()) && !BeginsAsName(word.text)) cell.name_like = false;
      }
      const auto at = static_cast<uint32_t>(index.cells.size());
      for (const std::string& word : cell.words) {
        std::vector<uint32_t>& cells = index.cells_of_word[word];
        if (cells.empty() || cells.back() != at) cells.push_back(at);
      }
      index.cells.push_back(std::move(cell));
    }
  }
  return index;
}

std::vector<Term> CellPartTerms(const Road& road, const Marks& taken) {
  std::vector<Term> terms;
  const std::vector<SaidWord> said = SaidWordsOf(road, taken);
  if (std::none_of(said.begin(), said.end(), [](const SaidWord& word) { return word.free; })) {
    return terms;
  }
  struct Held {
    size_t count = 0;  // the longest run of the question's words the cell holds
    size_t at = 0;     // where in the cell it begins
  };
  std::vector<Held> runs;  // of each cell holding the first word
  // A row named beside its place on the list ("the team listed before Hjo") is read by the
  // reading of places, which names rows by part of a cell itself.
  static const RE2 kPlaceWords(
      R"(\b(?:before|after|next|previous|prior|preceding|following|above|below|first|last)\b)");
  if (RE2::PartialMatch(road.lowered, kPlaceWords)) return terms;
  for (const VTable& table : road.vocab.Tables()) {
    const CellPartIndex& index =
        table.Terms().cell_parts.Get([&] { return WorkOutCellParts(table); });
    // A column not wholly sampled may hold the words in a cell unseen.
    if (index.cells.empty() || !index.all_sampled) continue;
    for (size_t first = 0; first < said.size(); ++first) {
      const SaidWord& word = said[first];
      if (!word.free || IsStopWord(word.folded)) continue;
      const auto found = index.cells_of_word.find(word.folded);
      if (found == index.cells_of_word.end()) continue;
      const std::vector<uint32_t>& cells = found->second;
      runs.assign(cells.size(), Held{});
      size_t longest = 0;
      for (size_t held = 0; held < cells.size(); ++held) {
        const std::vector<std::string>& cell = index.cells[cells[held]].words;
        for (size_t at = 0; at < cell.size(); ++at) {
          if (cell[at] != word.folded) continue;
          const size_t count = RunAt(said, first, cell, at);
          if (count > runs[held].count) runs[held] = {count, at};
        }
        longest = std::max(longest, runs[held].count);
      }
      // The run ends on a word that says something: "smith of" is "smith".
      size_t count = longest;
      while (count > 1 && IsStopWord(said[first + count - 1].folded)) --count;
      size_t holders = 0;
      size_t holder = 0;
      for (size_t held = 0; held < cells.size(); ++held) {
        if (runs[held].count < count) continue;
        ++holders;
        holder = held;
      }
      // A shorter run from a later word is held by every cell that holds this one: when this
      // one names no cell alone, neither does that.
      const size_t last = first + count - 1;
      const CellPartIndex::Cell& cell = index.cells[cells[holder]];
      if (holders != 1 || !SaysACell(table, table.Columns()[cell.column], said, first, count) ||
          !StandsForCell(cell, runs[holder].at, count)) {
        first = last;
        continue;
      }
      // Words said before the run that the cell holds before it belong to the name: a stop word
      // ("if" of IF Friska Viljor), or one read as a shorter cell of the column ("private,
      // presbyterian" is Private (Presbyterian), not Private as well).
      size_t from = first;
      for (size_t at = runs[holder].at; from > 0 && at > 0; --from, --at) {
        const SaidWord& before = said[from - 1];
        if (before.folded != cell.words[at - 1] ||
            said[from].start - before.end > kMostBetweenBytes) {
          break;
        }
      }
      const size_t start = said[from].start;
      const VColumn& column = table.Columns()[cell.column];
      terms.push_back(Term{.words = std::string(road.lowered.substr(start, said[last].end - start)),
                           .kind = "value",
                           .table = &table,
                           .col = &column,
                           .value = column.samples[cell.sample],
                           .from = "user"});
      first = last;
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
