// The rows said by their noun with words before it: "how many sea ports are in the list" and
// "the average depth of the sea ports" over ports.csv, "how many flight recorder makers" over
// makers.csv, "how many intercommunal bodies (EPCI)" over epci.csv. Over a plain list (a column
// holds a value of its own on every row), words no column, cell or other table says say what
// kind of list it is, not which of its rows are meant. A word that may keep some rows declines
// instead: a sampled cell's word ("recorder" beside SeeYou Recorder), a column's word, a place,
// a sex, a word of a state or size ("large", "senior"), or one that reads as a quality
// ("active", "rural") unless the table's own name glosses the phrase in brackets. The words
// passed over are kept in Parsed::passed_names, so that the engine still looks them up in the
// columns that are not sampled.
//
// The other way round, a noun the table's name uses only to say what its rows are about
// ("trains" of train_lines, "provinces" of municipalities with provinces) names something the
// rows have, never the rows: counting the rows for it would answer another question.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/place_names.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The most words said before the rows' noun ("flight recorder", "in app purchase").
constexpr size_t kMostModifiers = 3;
// The shortest word taken for a modifier of the noun.
constexpr size_t kShortestModifier = 3;
// The most words of a sampled cell whose words a question may name as values.
constexpr size_t kMostCellWords = 4;

bool IsPlural(std::string_view word) {
  return word.size() > 3 && word.ends_with('s') && !word.ends_with("ss") && !word.ends_with("us") &&
         !word.ends_with("is");
}

// The words of the table's name up to the first that joins another thing to it ("with",
// "and"): "municipalities" of municipalities with provinces.
std::vector<std::string> OwnNameWords(const VTable& table) {
  std::vector<std::string> words = TableNameWords(table);
  const auto joins = std::find_if(words.begin(), words.end(), [](const std::string& word) {
    return word == "with" || word == "and";
  });
  words.erase(joins, words.end());
  return words;
}

// Words that say a state, a size or a rank of some of the things ("new", "large", "senior"),
// never what kind of thing a whole list holds.
bool SaysStateOrSize(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kStates = {
      "new",      "old",      "big",       "small",   "large",   "huge",    "tiny",    "senior",
      "junior",   "urban",    "private",   "foreign", "major",   "minor",   "top",     "main",
      "popular",  "premium",  "cheap",     "busy",    "empty",   "full",    "young",   "high",
      "low",      "long",     "short",     "good",    "bad",     "best",    "worst",   "other",
      "current",  "former",   "recent",    "late",    "early",   "first",   "last",    "next",
      "own",      "free",     "paid",      "open",    "hot",     "cold",    "male",    "female",
      "adult",    "single",   "double",    "daily",   "weekly",  "monthly", "yearly",  "annual",
      "unique",   "distinct", "different", "total",   "more",    "fewer",   "less",    "many",
      "few",      "real",     "fake",      "valid",   "invalid", "known",   "unknown", "live",
      "dead",     "alive",    "extra",     "same",    "various", "certain", "whole",   "entire",
      "separate", "rich",     "poor",      "cheaper", "older",   "newer",   "bigger",  "smaller"};
  return kStates.contains(word);
}

// True when the word reads as a quality ("active", "rural", "collective", "cancelled"): it may
// keep some of the things as well as say what kind of thing they all are.
bool ReadsAsQuality(std::string_view word) {
  static const RE2 kQuality(
      R"(^[a-z]{3,}(?:ing|ed|al|ct|ent|ant|ive|ous|ic|ible|able|ful|less|ary|ish)$)");
  return RE2::FullMatch(word, kQuality);
}

}  // namespace

namespace {

// True for a byte of a word as LowerWordsOf reads them.
bool KnownWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return absl::ascii_isalnum(byte) || byte >= 0x80;
}

// Adds the words of a name as LowerWordsOf gives them, in the singular, found in place.
void AddNameWords(std::string_view name, absl::flat_hash_set<std::string>& words) {
  for (size_t at = 0; at < name.size();) {
    if (!KnownWordByte(name[at])) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < name.size() && KnownWordByte(name[at])) ++at;
    words.insert(Singular(Lower(name.substr(start, at - start))));
  }
}

// Adds the words of a short cell as LowerWordsOf gives them, in the singular. Every sampled
// cell of a table passes here: the words are found in place, and a long cell is passed over
// before any is copied.
void AddCellWords(std::string_view cell, absl::flat_hash_set<std::string>& words) {
  std::array<std::string_view, kMostCellWords> runs;
  size_t count = 0;
  for (size_t at = 0; at < cell.size();) {
    if (!KnownWordByte(cell[at])) {
      ++at;
      continue;
    }
    const size_t start = at;
    while (at < cell.size() && KnownWordByte(cell[at])) ++at;
    if (count == kMostCellWords) return;
    runs[count++] = cell.substr(start, at - start);
  }
  for (size_t index = 0; index < count; ++index) words.insert(Singular(Lower(runs[index])));
}

}  // namespace

KnownTableWords WorkOutKnownWords(const VTable& table) {
  KnownTableWords known;
  // Room for a word of each cell up front saves growing the set again and again.
  size_t cells = 0;
  for (const VColumn& column : table.Columns()) {
    if (column.kind == "text" && !column.hidden) cells += column.samples.size();
  }
  known.cell_words.reserve(cells);
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    AddNameWords(Words(column.name), known.column_words);
    AddNameWords(column.chat, known.column_words);
    if (column.kind != "text") continue;
    for (const std::string& sample : column.samples) AddCellWords(sample, known.cell_words);
  }
  return known;
}

namespace {

// What a reading of one table knows of its words: those of its short sampled cells and those
// of its columns' names, in the singular. The table keeps them (TableTerms).
class KnownWords {
 public:
  explicit KnownWords(const VTable& table) : known_(table.Terms().known_words) {}
  bool InCell(std::string_view word) const { return known_.cell_words.contains(Singular(word)); }
  bool OfColumnName(std::string_view word) const {
    return known_.column_words.contains(Singular(word));
  }

 private:
  const KnownTableWords& known_;
};

// True when another table of the vocabulary has the word in its name.
bool OtherTableNamed(const Vocab& vocab, const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  return std::any_of(vocab.Tables().begin(), vocab.Tables().end(), [&](const VTable& other) {
    if (&other == &table) return false;
    const std::vector<std::string> words = TableNameWords(other);
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& part) { return Singular(part) == singular; });
  });
}

// The words after which a noun phrase begins: "of the sea ports", "the most sea ports".
bool OpensNounPhrase(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kOpeners = {
      "the", "all", "of", "most", "fewest", "least", "those", "these", "any", "many"};
  return kOpeners.contains(word);
}

// True when a column holds a value of its own on every row (a key, a code, a name): each row is
// one thing, so a list of one kind of thing.
bool OneThingPerRow(const VTable& table) {
  return table.rows > 0 &&
         std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
           return !column.hidden && column.distinct == table.rows && column.filled == table.rows;
         });
}

class CountedPhraseReader {
 public:
  CountedPhraseReader(Road& road, const VTable& table)
      : road_(road), table_(table), tokens_(WordRuns(road.lowered, true)), known_(table) {}

  // "the average depth of the sea ports", "which country has the most sea ports": free
  // modifiers before a noun the reading took as the rows.
  void ReadBeforeRowNouns() {
    const std::vector<std::pair<size_t, size_t>> nouns = road_.row_nouns;
    for (const auto& [start, end] : nouns) {
      const std::optional<size_t> head = TokenEndingAt(end);
      if (!head || tokens_[*head].start < start || !IsPlural(Word(*head))) continue;
      size_t first = *head;
      while (first > 0 && first + kMostModifiers > *head && tokens_[first - 1].end <= start &&
             JoinedBefore(first) && Modifier(first - 1)) {
        --first;
      }
      // Only after a word that opens a noun phrase or one read already ("Peru sea ports"): in
      // "median sales", "median" asks for a figure the later passes read.
      if (first < *head && first > 0 && (OpensNounPhrase(Word(first - 1)) || !Free(first - 1))) {
        ReadPhrase(first, *head);
      }
    }
  }

  // "how many flight recorder manufacturers", "how many space group settings": the counted
  // noun, free or read as the rows, after the words before it.
  void ReadCounted() {
    const std::optional<size_t> first = FirstCountedToken();
    if (!first) return;
    // The modifiers run from `first` up to the noun, a plural the reading took as the rows or
    // a free one.
    for (size_t at = *first; at < tokens_.size() && at <= *first + kMostModifiers; ++at) {
      if (at > *first && !JoinedBefore(at)) return;
      if (at > *first && IsPlural(Word(at)) && (RowNounAt(at) || Free(at))) {
        ReadPhrase(*first, at);
        return;
      }
      if (!Modifier(at) && !NameWordRead(at)) return;
    }
  }

 private:
  std::string_view Word(size_t at) const {
    return std::string_view(road_.lowered)
        .substr(tokens_[at].start, tokens_[at].end - tokens_[at].start);
  }
  bool Free(size_t at) const { return road_.Free(tokens_[at].start, tokens_[at].end); }
  std::optional<size_t> TokenEndingAt(size_t end) const {
    for (size_t at = 0; at < tokens_.size(); ++at) {
      if (tokens_[at].end == end) return at;
    }
    return std::nullopt;
  }
  bool RowNounAt(size_t at) const {
    return std::any_of(road_.row_nouns.begin(), road_.row_nouns.end(), [&](const auto& span) {
      return span.first == tokens_[at].start && span.second == tokens_[at].end;
    });
  }
  bool InRowNoun(size_t at) const {
    return std::any_of(road_.row_nouns.begin(), road_.row_nouns.end(), [&](const auto& span) {
      return span.first <= tokens_[at].start && tokens_[at].end <= span.second;
    });
  }
  // Only a space or a hyphen stands between the token and the one before it ("in-app").
  bool JoinedBefore(size_t at) const {
    const size_t from = tokens_[at - 1].end;
    const size_t to = tokens_[at].start;
    return to > from && to - from == 1 &&
           (road_.question[from] == ' ' || road_.question[from] == '-');
  }

  // The first token after "how many" (or "the number of"), past "the"; nullopt when the
  // question counts nothing so.
  std::optional<size_t> FirstCountedToken() const {
    static const RE2 kCounted(R"(\b(?:how\s+many|number\s+of|count\s+of)\s+(?:the\s+)?([a-z]))");
    re2::StringPiece letter;
    if (!RE2::PartialMatch(road_.lowered, kCounted, &letter)) return std::nullopt;
    const size_t start = road_.OffsetOf(letter);
    for (size_t at = 0; at < tokens_.size(); ++at) {
      if (tokens_[at].start == start) return at;
    }
    return std::nullopt;
  }

  // A word of the table's own name the reading took as naming every row ("space" of
  // space_group_data), or read as the rows' noun ("group" there).
  bool NameWordRead(size_t at) const {
    if (Free(at)) return false;
    if (InRowNoun(at)) return true;
    const std::string singular = Singular(Word(at));
    const std::vector<std::string> name = TableNameWords(table_);
    return std::any_of(name.begin(), name.end(),
                       [&](const std::string& word) { return Singular(word) == singular; });
  }

  // A free word that may say what kind of list the table is: in lower case, and no word of a
  // cell, a column, a place, a sex or another table.
  bool Modifier(size_t at) const {
    const std::string_view word = Word(at);
    if (!Free(at) || word.size() < kShortestModifier || IsStopWord(word) ||
        absl::ascii_isupper(static_cast<unsigned char>(road_.question[tokens_[at].start])) ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
      return false;
    }
    return !known_.InCell(word) && !known_.OfColumnName(word) && !NamesPlaceOrPeople(word) &&
           !SexWordOver(table_, word) && !OtherTableNamed(road_.vocab, table_, word);
  }

  // True when the free plural may be the rows counted: no column's word nor cell's word says
  // it, it names no part of the rows, and the table's name calls its rows by no other plural.
  bool HeadFits(size_t at) const {
    const std::string_view plural = Word(at);
    if (IsStopWord(plural) || known_.InCell(plural) || known_.OfColumnName(plural) ||
        NamesAPartOfTheRows(table_, plural) || IdColumnOfThing(table_, plural) != nullptr) {
      return false;
    }
    const std::vector<std::string> name = OwnNameWords(table_);
    return name.empty() || !IsPlural(name.back()) || Singular(name.back()) == Singular(plural);
  }

  // True when the table's own name glosses the phrase in brackets right after it ("intercommunal
  // bodies (EPCI)" over epci): the phrase is what the table lists, whatever its words.
  bool GlossedByName(size_t head) const {
    const size_t after = tokens_[head].end;
    if (head + 1 >= tokens_.size() || after + 2 > road_.lowered.size() ||
        road_.lowered.substr(after, 2) != " (" || tokens_[head + 1].start != after + 2 ||
        tokens_[head + 1].end >= road_.lowered.size() ||
        road_.lowered[tokens_[head + 1].end] != ')') {
      return false;
    }
    const std::vector<std::string> name = TableNameWords(table_);
    return name.size() == 1 && Singular(name.front()) == Singular(Word(head + 1));
  }

  void ReadPhrase(size_t first, size_t head) {
    const bool head_free = Free(head);
    // A free noun is the rows only where they are counted; one read as the rows already may
    // be so where a figure of them is taken too ("the average depth of the sea ports").
    if (!(RowsCountedOnly(road_.out.choices) ||
          (!head_free && !road_.out.choices.measures.empty())) ||
        !OneThingPerRow(table_) || RowsRepeatPerThing(table_)) {
      return;
    }
    if (head_free && !HeadFits(head)) return;
    const bool glossed = GlossedByName(head);
    std::vector<size_t> modifiers;
    for (size_t at = first; at < head; ++at) {
      if (!Free(at)) continue;
      if (SaysStateOrSize(Word(at)) || (ReadsAsQuality(Word(at)) && !glossed)) return;
      modifiers.push_back(at);
    }
    // A noun read as the rows with nothing free before it is read already. Words before a noun
    // nothing names as the rows may keep some of them ("home games" over a list of games played
    // home and away, the away ones marked only in another column): passed over only where the
    // table's name glosses the phrase.
    if (modifiers.empty() && !head_free) return;
    if (head_free && !modifiers.empty() && !glossed) return;
    if (!modifiers.empty() && !glossed && GamesNounOfColumns(table_, Word(head))) return;
    for (const size_t at : modifiers) {
      road_.out.passed_names.emplace_back(
          road_.question.substr(tokens_[at].start, tokens_[at].end - tokens_[at].start));
    }
    const size_t start = tokens_[first].start;
    const size_t end = tokens_[head].end;
    road_.Take(start, end);
    road_.row_nouns.emplace_back(start, end);
    if (glossed) road_.Take(tokens_[head + 1].start - 1, tokens_[head + 1].end + 1);
    road_.out.hints.push_back(
        StrCat("“", road_.question.substr(start, end - start), "” are the rows of ", table_.ref));
  }

  Road& road_;
  const VTable& table_;
  const std::vector<WordRun> tokens_;
  const KnownWords known_;
};

}  // namespace

namespace {

// Plurals a table's name ends in to say its rows are records of something, not what they are:
// "company results", "player stats".
bool RecordsWord(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kRecords = {
      "results", "records", "entries",  "items",     "rows",     "stats",   "statistics",
      "details", "figures", "values",   "numbers",   "counts",   "totals",  "metrics",
      "rates",   "scores",  "rankings", "standings", "listings", "reports", "measurements"};
  return kRecords.contains(word);
}

}  // namespace

bool KeepsSomeRows(std::string_view word) { return SaysStateOrSize(word) || ReadsAsQuality(word); }

bool NameSaysWhatRowsHave(const VTable& table, std::string_view plural) {
  // Every word of the name as stored and as labelled, those after "with" too.
  std::vector<std::string> name = LowerWordsOf(Words(table.name));
  for (std::string& word : LowerWordsOf(Words(table.label))) name.push_back(std::move(word));
  const std::vector<std::string> own = OwnNameWords(table);
  if (own.empty() || !IsPlural(own.back()) || RecordsWord(own.back())) return false;
  const std::string singular = Singular(plural);
  if (Singular(own.back()) == singular) return false;
  return std::any_of(name.begin(), name.end(),
                     [&](const std::string& word) { return Singular(word) == singular; });
}

void ReadCountedRowPhrase(Road& road, const VTable* table) {
  if (table == nullptr) return;
  CountedPhraseReader reader(road, *table);
  reader.ReadCounted();
  reader.ReadBeforeRowNouns();
}

}  // namespace ks::answer::internal
