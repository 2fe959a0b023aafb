// Tables often keep a category short while people say it in full. Over a text column of few
// cells, each sampled, whose cells are all short codes, a run of question words names a code
// when the code is their initials in order ("family treatment" for FT), or when it shortens one
// word, holding its first letter and the rest of its letters in order, said with the code's
// number after it ("treatment 2" for trt2) or beside the column's name ("the control group" for
// ctrl). A cell of several words is named by its words each said as a one-word cell may be
// ("urban women" for Urban Female). Every cell of the column is seen, so no unseen code may be
// the one meant; a run that would name two cells names none.
#include "answer/reader_cells_in_full.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/place_names.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

using std::string_view_literals::operator""sv;

// A column of more cells than this is a column of names or text, not of categories.
constexpr int64_t kMostCells = 12;
constexpr int64_t kFewestCells = 2;
// The longest code; its letters come first, then any digits ("trt2", "Q4").
constexpr size_t kLongestCode = 6;
constexpr size_t kShortestCode = 2;
// Initials of more words than this are not said as a run of words.
constexpr size_t kMostInitials = 4;
// The fewest letters a code without digits needs to be read as one word shortened: fewer are
// held in order by too many words.
constexpr size_t kFewestShortenedLetters = 3;
// The fewest letters a word spelling an initial needs: shorter words are particles.
constexpr size_t kShortestSpelledWord = 3;
// A cell of more words than this is a name, not a category said word by word.
constexpr size_t kMostCellWords = 4;

struct QuestionWord {
  size_t a = 0;
  size_t b = 0;
  std::string_view text;
  bool letters = false;  // letters only
  bool digits = false;   // digits only
};

std::vector<QuestionWord> WordsOf(std::string_view lowered) {
  std::vector<QuestionWord> words;
  const auto letter = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t at = 0;
  while (at < lowered.size()) {
    if (!letter(lowered[at]) && !digit(lowered[at])) {
      ++at;
      continue;
    }
    QuestionWord word{.a = at};
    bool all_letters = true;
    bool all_digits = true;
    while (at < lowered.size() && (letter(lowered[at]) || digit(lowered[at]))) {
      all_letters = all_letters && letter(lowered[at]);
      all_digits = all_digits && digit(lowered[at]);
      ++at;
    }
    word.b = at;
    word.text = lowered.substr(word.a, word.b - word.a);
    word.letters = all_letters;
    word.digits = all_digits;
    words.push_back(word);
  }
  return words;
}

// Sets a short code's letters and digits on `parsed`; false when the cell is no short code: its
// letters come first, then any digits ("trt2", "Q4").
bool ParseCode(std::string_view cell, CellInFull& parsed) {
  if (cell.size() < kShortestCode || cell.size() > kLongestCode) return false;
  size_t at = 0;
  bool capitals = true;
  while (at < cell.size() && absl::ascii_isalpha(static_cast<unsigned char>(cell[at]))) {
    capitals = capitals && absl::ascii_isupper(static_cast<unsigned char>(cell[at]));
    ++at;
  }
  if (at == 0) return false;
  for (size_t digit = at; digit < cell.size(); ++digit) {
    if (!absl::ascii_isdigit(static_cast<unsigned char>(cell[digit]))) return false;
  }
  parsed.letters = Lower(cell.substr(0, at));
  parsed.digits = std::string(cell.substr(at));
  parsed.capitals = capitals;
  return true;
}

// The words of a cell of several words, lower-cased; empty when it has one word only, too many,
// or a word of other than letters.
std::vector<std::string> WordsOfCell(std::string_view cell) {
  std::vector<std::string> words =
      absl::StrSplit(absl::string_view(cell.data(), cell.size()), ' ', absl::SkipEmpty());
  if (words.size() < 2 || words.size() > kMostCellWords) return {};
  for (std::string& word : words) {
    if (!std::all_of(word.begin(), word.end(),
                     [](char c) { return absl::ascii_isalpha(static_cast<unsigned char>(c)); })) {
      return {};
    }
    word = Lower(word);
  }
  return words;
}

bool EverySampled(const VColumn& column) {
  return column.kind == "text" && !column.hidden && !column.personal &&
         column.distinct >= kFewestCells && column.distinct <= kMostCells &&
         static_cast<int64_t>(column.samples.size()) == column.distinct;
}

// True when `word` is `stem` with an inflection's ending: "lower" and "lowest" are forms of Low,
// never a shortening of it.
bool InflectionOf(std::string_view word, std::string_view stem) {
  static constexpr std::array kEndings = {"s"sv,  "es"sv,  "er"sv,  "ers"sv,  "est"sv,
                                          "ed"sv, "d"sv,   "r"sv,   "st"sv,   "ing"sv,
                                          "ly"sv, "ily"sv, "ier"sv, "iest"sv, "ies"sv};
  if (!word.starts_with(stem)) return false;
  const std::string_view rest = word.substr(stem.size());
  return std::find(kEndings.begin(), kEndings.end(), rest) != kEndings.end();
}

bool Vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// True when `letters` may shorten `word`: they begin with its first letter, hold the rest in
// order, and are fewer. A word is shortened by keeping its consonants ("ctrl", "trt") or by
// cutting it ("cont" of control); letters with a vowel after the first that are no beginning of
// the word are another word's ("cont" is not of cognitive), and a word that adds an ending to
// them is their inflection ("lower" of low).
bool Shortens(std::string_view letters, std::string_view word) {
  if (letters.empty() || word.size() <= letters.size() || word[0] != letters[0]) return false;
  size_t next = 1;
  for (size_t at = 1; at < word.size() && next < letters.size(); ++at) {
    if (word[at] == letters[next]) ++next;
  }
  if (next != letters.size() || InflectionOf(word, letters)) return false;
  return std::none_of(letters.begin() + 1, letters.end(), Vowel) || word.starts_with(letters);
}

// The words for one sex that a cell of several words may hold ("Urban Female").
bool SexFormOf(std::string_view cell_word, std::string_view said) {
  if (cell_word == "female") return said == "woman" || said == "women";
  if (cell_word == "male") return said == "man" || said == "men";
  return false;
}

enum class WordForm { kNone, kSame, kPlural, kOther };

// How the question's word `said` says the cell's word `cell_word` (lower-cased), which has other
// forms than its plural when `other_forms`.
WordForm FormOf(std::string_view cell_word, bool other_forms, std::string_view said) {
  if (said == cell_word) return WordForm::kSame;
  // Cheap test first: a plural begins as its word does.
  if (!other_forms && (said.empty() || said[0] != cell_word[0])) return WordForm::kNone;
  const std::string singular = Singular(said);
  if (singular == cell_word) return WordForm::kPlural;
  if (!other_forms) return WordForm::kNone;
  if (SexFormOf(cell_word, said) || SexFormOf(cell_word, singular)) return WordForm::kOther;
  for (const std::string_view demonym : DemonymsOf(cell_word)) {
    if (demonym == said) return WordForm::kOther;
  }
  return WordForm::kNone;
}

struct Candidate {
  const VColumn* column = nullptr;
  const std::string* cell = nullptr;  // as stored
  size_t a = 0;
  size_t b = 0;
  bool needs_column_beside = false;
};

// The cells of `held` that the words from `first` on name, each with where its run ends.
void CandidatesAt(const VColumn& column, const CellsInFullColumn& held,
                  const std::vector<QuestionWord>& words, size_t first,
                  std::vector<Candidate>& out) {
  const QuestionWord& word = words[first];
  for (const CellInFull& parts : held.cells) {
    const std::string& sample = column.samples[parts.sample];
    if (!held.codes) {
      const std::vector<std::string>& cell_words = parts.words;
      if (cell_words.empty() || first + cell_words.size() > words.size()) continue;
      bool named = true;
      bool new_form = false;
      for (size_t at = 0; at < cell_words.size() && named; ++at) {
        const WordForm form =
            FormOf(cell_words[at], parts.other_forms[at] != 0, words[first + at].text);
        named = form != WordForm::kNone;
        new_form = new_form || form == WordForm::kOther;
      }
      // Said as written or in the plural, the cell is found with the others.
      if (named && new_form) {
        out.push_back({&column, &sample, word.a, words[first + cell_words.size() - 1].b});
      }
      continue;
    }
    if (!word.letters || IsStopWord(word.text)) continue;
    // Initials: capitals only, one word each, the run covering all of them.
    const size_t count = parts.letters.size();
    if (parts.capitals && parts.digits.empty() && count <= kMostInitials &&
        !IsStopWord(parts.letters) && first + count <= words.size()) {
      bool spelled = true;
      for (size_t at = 0; at < count && spelled; ++at) {
        const QuestionWord& spelling = words[first + at];
        spelled = spelling.letters && spelling.text.size() >= kShortestSpelledWord &&
                  !IsStopWord(spelling.text) && spelling.text[0] == parts.letters[at];
      }
      if (spelled) out.push_back({&column, &sample, word.a, words[first + count - 1].b});
    }
    // One word shortened. Capitals without digits are initials or standard codes (GER, CAN),
    // whose letters too many words hold in order.
    if (!Shortens(parts.letters, word.text)) continue;
    if (!parts.digits.empty()) {
      if (first + 1 >= words.size()) continue;
      const QuestionWord& number = words[first + 1];
      if (number.text != parts.digits || number.a != word.b + 1) continue;
      out.push_back({&column, &sample, word.a, number.b});
    } else if (!parts.capitals && count >= kFewestShortenedLetters) {
      // A word may hold a code's letters and still be a word of its own ("represented" of Rep,
      // "members" of Mrs): without a number, only beside the column's name is it surely the
      // cell ("the control group").
      out.push_back({&column, &sample, word.a, word.b, true});
    }
  }
}

// True when [a, b) is free but for hits read as `column` itself that lie wholly inside it.
bool FreeButForOwnColumn(const Road& road, const std::vector<Hit>& columns, const VColumn& column,
                         size_t a, size_t b) {
  std::vector<char> covered(b - a, 0);
  for (const Hit& hit : columns) {
    if (!ByteSpan{a, b}.Meets(hit.a, hit.b)) continue;
    if (hit.term->col != &column || hit.a < a || hit.b > b) return false;
    std::fill(covered.begin() + static_cast<std::ptrdiff_t>(hit.a - a),
              covered.begin() + static_cast<std::ptrdiff_t>(hit.b - a), 1);
  }
  for (size_t at = a; at < b; ++at) {
    if (!covered[at - a] && !road.Free(at, at + 1)) return false;
  }
  return true;
}

// True when a hit read as `column` ends right before [a, b) or begins right after it.
bool ColumnBeside(const Road& road, const std::vector<Hit>& columns, const VColumn& column,
                  size_t a, size_t b) {
  const std::string_view lowered = road.lowered;
  const auto blanks = [&](size_t from, size_t to) {
    return from <= to &&
           lowered.substr(from, to - from).find_first_not_of(' ') == std::string_view::npos;
  };
  return std::any_of(columns.begin(), columns.end(), [&](const Hit& hit) {
    return hit.term->col == &column && (blanks(hit.b, a) || blanks(b, hit.a));
  });
}

// True when the question says the cell itself as a word: the words said in full beside it
// restate it ("IBM (International Business Machines)").
bool CellSaid(const Road& road, std::string_view cell) {
  return !WordIndex(road.lowered, Lower(cell)).empty();
}

// Drops the hits of `column` inside [a, b) from `hits`, with what they were read as.
void DropOwnColumnHits(Road& road, std::vector<Hit>& hits, const VColumn& column, size_t a,
                       size_t b, bool drop_hints) {
  std::erase_if(hits, [&](const Hit& hit) {
    if (hit.term->kind != "column" || hit.term->col != &column || hit.a < a || hit.b > b) {
      return false;
    }
    if (drop_hints) {
      const std::string read_as_column =
          StrCat("“", road.question.substr(hit.a, hit.b - hit.a), "” is the column ", column.name);
      std::erase_if(road.out.hints,
                    [&](const std::string& hint) { return hint.starts_with(read_as_column); });
    }
    return true;
  });
}

void InsertInOrder(std::vector<Hit>& hits, const Hit& hit) {
  const auto at = std::upper_bound(hits.begin(), hits.end(), hit,
                                   [](const Hit& x, const Hit& y) { return x.a < y.a; });
  hits.insert(at, hit);
}

}  // namespace

const std::vector<CellsInFullColumn>& KeptCellsInFullColumns(const VTable& table) {
  return table.Terms().cells_in_full.Get([&] {
    std::vector<CellsInFullColumn> kept;
    for (size_t index = 0; index < table.Columns().size(); ++index) {
      const VColumn& column = table.Columns()[index];
      if (!EverySampled(column)) continue;
      CellsInFullColumn held{.column = index, .codes = true};
      for (size_t sample = 0; sample < column.samples.size(); ++sample) {
        CellInFull& cell = held.cells.emplace_back(CellInFull{.sample = sample});
        held.codes = held.codes && ParseCode(TrimSpace(column.samples[sample]), cell);
        cell.words = WordsOfCell(TrimSpace(column.samples[sample]));
        for (const std::string& word : cell.words) {
          const bool sex = word == "female" || word == "male";
          cell.other_forms.push_back(sex || !DemonymsOf(word).empty() ? 1 : 0);
        }
      }
      const bool of_words = std::any_of(held.cells.begin(), held.cells.end(),
                                        [](const CellInFull& cell) { return !cell.words.empty(); });
      if (held.codes || of_words) kept.push_back(std::move(held));
    }
    return kept;
  });
}

void ReadCellsInFull(Road& road, const VTable* table, std::vector<Hit>& accepted,
                     std::vector<Hit>& columns, std::vector<Hit>& values, std::deque<Term>& made) {
  if (table == nullptr) return;
  const std::vector<CellsInFullColumn>& kept = KeptCellsInFullColumns(*table);
  if (kept.empty()) return;
  const std::vector<QuestionWord> words = WordsOf(road.lowered);
  std::vector<Candidate> candidates;
  for (size_t first = 0; first < words.size(); ++first) {
    for (const CellsInFullColumn& held : kept) {
      CandidatesAt(table->Columns()[held.column], held, words, first, candidates);
    }
  }
  if (candidates.empty()) return;
  for (const Candidate& candidate : candidates) {
    const bool alone = std::none_of(candidates.begin(), candidates.end(), [&](const Candidate& x) {
      return x.cell != candidate.cell && ByteSpan{candidate.a, candidate.b}.Meets(x.a, x.b);
    });
    if (!alone) continue;
    const VColumn& column = *candidate.column;
    if (!FreeButForOwnColumn(road, columns, column, candidate.a, candidate.b) ||
        CellSaid(road, TrimSpace(*candidate.cell)) ||
        (candidate.needs_column_beside &&
         !ColumnBeside(road, columns, column, candidate.a, candidate.b))) {
      continue;
    }
    DropOwnColumnHits(road, columns, column, candidate.a, candidate.b, true);
    DropOwnColumnHits(road, accepted, column, candidate.a, candidate.b, false);
    Term& term = made.emplace_back(
        Term{.words = NormalPhrase(road.lowered.substr(candidate.a, candidate.b - candidate.a)),
             .kind = "value",
             .table = table,
             .col = &column,
             .value = *candidate.cell,
             .from = "user"});
    const Hit hit{.term = &term, .a = candidate.a, .b = candidate.b};
    road.Take(hit.a, hit.b);
    InsertInOrder(values, hit);
    InsertInOrder(accepted, hit);
  }
}

}  // namespace ks::answer::internal
