// Words that name only the collection the rows belong to: the whole table said as a list or a
// file ("in the bank marketing file", "in the screener", "the Dota 2 item list") and a proper
// name said before the rows' noun ("One Piece cards", "Dota 2 heroes"). Every row of the table
// is of that collection, so the words are passed over. A word that a sampled cell or a
// column's name says is never passed over: it may be a condition the reading missed. The words
// passed over are kept in Parsed::passed_names, so that the engine can still look them up in
// the columns that are not sampled.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/place_names.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The most words said between "the" and the collection's noun ("the Pokémon TCG Pocket card
// list").
constexpr size_t kMostNameWords = 4;

// The most words of a sampled cell whose words may be values a question names.
constexpr size_t kMostCellWords = 4;

bool AllDigits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return absl::ascii_isdigit(static_cast<unsigned char>(c));
  });
}

// Nouns for the whole table as people call it.
bool CollectionNoun(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kNouns = {
      "list",     "file",        "table",    "data",     "dataset",
      "sheet",    "spreadsheet", "screener", "database", "directory",
      "register", "catalogue",   "catalog",  "log",      "timetable"};
  return kNouns.contains(word);
}

bool OpensCollection(std::string_view word) {
  return word == "in" || word == "from" || word == "of" || word == "on" || word == "across" ||
         word == "within";
}

// The letters of Latin-1 with a mark (the second byte of their two in UTF-8 after 0xC3) as
// plain letters, so that "Pokémon" is found in a cell of "pokemon"; '_' for the signs.
char PlainLetter(unsigned char second) {
  static constexpr std::string_view kPlain =
      "aaaaaaaceeeeiiii_nooooo_ouuuuy__aaaaaaaceeeeiiii_nooooo_ouuuuy_y";
  const size_t at = second - 0x80u;
  return second >= 0x80 && at < kPlain.size() ? kPlain[at] : '_';
}

// The lower-cased word with its marked letters plain.
std::string PlainWord(std::string_view word) {
  std::string out;
  for (size_t at = 0; at < word.size(); ++at) {
    const auto byte = static_cast<unsigned char>(word[at]);
    if (byte == 0xC3 && at + 1 < word.size()) {
      const char plain = PlainLetter(static_cast<unsigned char>(word[at + 1]));
      if (plain != '_') {
        out.push_back(plain);
        ++at;
        continue;
      }
    }
    out.push_back(absl::ascii_tolower(word[at]));
  }
  return out;
}

// What a reading of one table knows of its words: the words of its short sampled cells, those
// of its columns' names (in the singular), and those of its own name.
class TableWords {
 public:
  explicit TableWords(const VTable& table) {
    for (const VColumn& column : table.Columns()) {
      if (column.hidden) continue;
      for (const std::string& text : {Words(column.name), column.chat}) {
        for (const absl::string_view word : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
          column_words_.insert(Singular(std::string_view(word.data(), word.size())));
        }
      }
      if (column.kind != "text") continue;
      for (const std::string& sample : column.samples) {
        const std::vector<WordRun> tokens = WordRuns(sample, true);
        // A cell of running text (a hint, a description) is no value a question names.
        if (tokens.size() > kMostCellWords) continue;
        for (const WordRun& token : tokens) {
          cell_words_.insert(
              PlainWord(std::string_view(sample).substr(token.start, token.end - token.start)));
        }
      }
    }
    for (const std::string& word : TableNameWords(table)) name_words_.insert(Singular(word));
  }

  bool InCell(std::string_view word) const { return cell_words_.contains(PlainWord(word)); }
  bool OfColumnName(std::string_view word) const { return column_words_.contains(Singular(word)); }
  bool OfName(std::string_view word) const { return name_words_.contains(Singular(word)); }

 private:
  absl::flat_hash_set<std::string> cell_words_;
  absl::flat_hash_set<std::string> column_words_;
  absl::flat_hash_set<std::string> name_words_;
};

class CollectionReader {
 public:
  CollectionReader(Road& road, const VTable& table)
      : road_(road), table_(table), tokens_(WordRuns(road.lowered, true)) {}

  // "in the bank marketing file": the preposition, "the", up to four words and the noun.
  void PassOverWholeTableSaid() {
    for (size_t at = 0; at + 2 < tokens_.size(); ++at) {
      if (!OpensCollection(Word(at)) || !Free(at) || Word(at + 1) != "the" || !Free(at + 1)) {
        continue;
      }
      const size_t name = at + 2;
      for (size_t noun = name; noun < tokens_.size() && noun <= name + kMostNameWords; ++noun) {
        // The noun may end the rows' noun read already ("the Uniswap default token list").
        if (CollectionNoun(Word(noun)) && (Free(noun) || InRowNoun(noun))) {
          if (!NameSure(name, noun) || (RecordNoun(Word(noun)) && !OwnNounsOnly(name, noun))) {
            break;
          }
          // "data set" is one noun.
          const bool data_set = Word(noun) == "data" && noun + 1 < tokens_.size() &&
                                Word(noun + 1) == "set" && Free(noun + 1) && SpacedBefore(noun + 1);
          PassOver(at, data_set ? noun + 1 : noun, name, noun);
          break;
        }
        if (!NamesCollection(noun)) break;
      }
    }
  }

  // A log or a timetable is named by what it records ("the voyage log"): another word before it
  // may say which of the records it keeps ("the shipping log").
  static bool RecordNoun(std::string_view word) { return word == "log" || word == "timetable"; }

  bool OwnNounsOnly(size_t first, size_t end) const {
    for (size_t at = first; at < end; ++at) {
      if (!OwnNoun(at)) return false;
    }
    return true;
  }

  // "One Piece cards", "Dota 2 heroes": capitalised words right before a plural noun of the
  // rows. Before a singular one they name one row ("the Porygon-Z card").
  void PassOverNamesBeforeRows() {
    for (const auto& [start, end] : road_.row_nouns) {
      const std::string_view noun = std::string_view(road_.lowered).substr(start, end - start);
      if (Singular(noun) == noun) continue;
      const std::optional<size_t> at = TokenStartingAt(start);
      if (!at || *at == 0) continue;
      size_t first = *at;
      while (first > 1 && SpacedBefore(first) && ProperWord(first - 1)) --first;
      // A number belongs to the name only after one of its words ("Dota 2").
      while (first < *at && AllDigits(Word(first))) ++first;
      if (first < *at && NameSure(first, *at)) PassOver(first, *at - 1, first, *at);
    }
  }

 private:
  std::string_view Word(size_t at) const {
    return std::string_view(road_.lowered)
        .substr(tokens_[at].start, tokens_[at].end - tokens_[at].start);
  }
  bool Free(size_t at) const { return road_.Free(tokens_[at].start, tokens_[at].end); }
  bool InRowNoun(size_t at) const {
    return std::any_of(road_.row_nouns.begin(), road_.row_nouns.end(), [&](const auto& span) {
      return span.first <= tokens_[at].start && tokens_[at].end <= span.second;
    });
  }
  std::optional<size_t> TokenStartingAt(size_t start) const {
    for (size_t at = 0; at < tokens_.size(); ++at) {
      if (tokens_[at].start == start) return at;
    }
    return std::nullopt;
  }
  // Only spaces stand between the token and the one before it: "Porygon-Z" is one name.
  bool SpacedBefore(size_t at) const {
    for (size_t byte = tokens_[at - 1].end; byte < tokens_[at].start; ++byte) {
      if (road_.question[byte] != ' ') return false;
    }
    return true;
  }
  bool Capitalised(size_t at) const {
    return at > 0 &&
           absl::ascii_isupper(static_cast<unsigned char>(road_.question[tokens_[at].start]));
  }
  // One of the table's own nouns, read as such or free.
  bool OwnNoun(size_t at) const {
    return InRowNoun(at) || (Free(at) && TableWordsOf().OfName(Word(at)));
  }

  // A word no reading took and no column's name says; a word that looks like a condition (a
  // participle: "cancelled", "shipped") or names a place ("German towns", "Japan stocks") is
  // never one of a name.
  bool Unread(size_t at) const {
    const std::string_view word = Word(at);
    return Free(at) && !TableWordsOf().OfColumnName(word) && !word.ends_with("ed") &&
           !PlaceWord(at);
  }

  // True when the word, alone or with a word beside it ("New York"), names a country, a state
  // of the United States or the people of a place.
  bool PlaceWord(size_t at) const {
    const auto joined = [&](size_t first) {
      return std::string_view(road_.lowered)
          .substr(tokens_[first].start, tokens_[first + 1].end - tokens_[first].start);
    };
    return NamesPlaceOrPeople(Word(at)) ||
           (at > 0 && SpacedBefore(at) && NamesPlaceOrPeople(joined(at - 1))) ||
           (at + 1 < tokens_.size() && SpacedBefore(at + 1) && NamesPlaceOrPeople(joined(at)));
  }

  // "in the Taiwan list", "in the Indian bank list": a country said in the collection's name is
  // where the whole table is from (a national register) when no column sorts the rows by places
  // of that kind and no sampled cell says it. A state's list ("the Texas list") may be a part of
  // rows kept without their state, and stays unread. The engine still looks the word up in the
  // columns that are not sampled.
  bool PlaceOfWholeTable(size_t at) const {
    const std::string_view word = Word(at);
    if (!Free(at) || !Capitalised(at) || TableWordsOf().OfColumnName(word) ||
        TableWordsOf().InCell(word)) {
      return false;
    }
    const std::vector<std::string_view>& demonyms = KnownDemonyms();
    const bool country = !PlaceCodesOf(PlaceKind::kCountry, word).empty() ||
                         std::find(demonyms.begin(), demonyms.end(), word) != demonyms.end();
    const bool state = !PlaceCodesOf(PlaceKind::kUsState, word).empty();
    return country && !PlacesSortRows(country, state);
  }

  // True when a column's name says it holds places of the kind, or a sampled cell is one.
  bool PlacesSortRows(bool country, bool state) const {
    static const absl::flat_hash_set<std::string_view> kCountryWords = {
        "country", "nation", "nationality", "citizenship", "continent", "region"};
    static const absl::flat_hash_set<std::string_view> kStateWords = {"state", "province", "region",
                                                                      "territory"};
    for (const VColumn& column : table_.Columns()) {
      if (column.hidden) continue;
      for (const std::string& text : {Words(column.name), column.chat}) {
        for (const absl::string_view part : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
          const std::string word = Singular(std::string_view(part.data(), part.size()));
          if ((country && kCountryWords.contains(word)) || (state && kStateWords.contains(word))) {
            return true;
          }
        }
      }
      if (column.kind != "text") continue;
      for (const std::string& cell : column.samples) {
        if ((country && !PlaceCodesOf(PlaceKind::kCountry, cell).empty()) ||
            (state && !PlaceCodesOf(PlaceKind::kUsState, cell).empty())) {
          return true;
        }
      }
    }
    return false;
  }

  // "the SWIFT list" over swift_code: a word of the name of the column that holds a value of
  // its own on every row lists the rows themselves.
  bool KeyColumnWord(size_t at) const {
    if (!Free(at) || table_.rows <= 0) return false;
    const std::string singular = Singular(Word(at));
    return std::any_of(
        table_.Columns().begin(), table_.Columns().end(), [&](const VColumn& column) {
          if (column.hidden || column.distinct != table_.rows || column.filled != table_.rows) {
            return false;
          }
          for (const absl::string_view part :
               absl::StrSplit(column.words, ' ', absl::SkipEmpty())) {
            if (Singular(std::string_view(part.data(), part.size())) == singular) return true;
          }
          return false;
        });
  }

  // A capitalised unread word, or a number right after one. The question's opening word is
  // capitalised whatever it is.
  bool ProperWord(size_t at) const {
    if (at == 0) return false;
    if (AllDigits(Word(at))) return Free(at) && Capitalised(at - 1) && Unread(at - 1);
    return Unread(at) && Capitalised(at);
  }

  // A word that may stand in the name of the collection: one of the table's own nouns, an
  // unread word, and a number only as a part of a proper name.
  bool NamesCollection(size_t at) const {
    if (OwnNoun(at) || PlaceOfWholeTable(at) || KeyColumnWord(at)) return true;
    if (AllDigits(Word(at))) return ProperWord(at);
    return Unread(at);
  }

  // True when the name said in the tokens `first` to before `end` cannot be a value of a cell:
  // the word a qualifier would be, the last one before the noun, is in no sampled cell, nor is
  // any word that is not part of a proper name ("Fire cards", "red cards", "Pokémon cards" over
  // a type of "pokemon" are kinds of rows; "Pokémon TCG Pocket cards" are all of them).
  bool NameSure(size_t first, size_t end) const {
    bool last = true;
    for (size_t at = end; at-- > first;) {
      if (OwnNoun(at) || AllDigits(Word(at))) continue;
      if (TableWordsOf().InCell(Word(at)) && (last || !Capitalised(at))) return false;
      last = false;
    }
    return true;
  }

  // Takes the tokens `first` to `last`, and records the free words of the name, the tokens
  // from `name` to before `name_end`, as passed over.
  void PassOver(size_t first, size_t last, size_t name, size_t name_end) {
    const size_t start = tokens_[first].start;
    const size_t end = tokens_[last].end;
    std::vector<std::string> passed;
    for (size_t at = name; at < name_end; ++at) {
      if (Free(at) && !AllDigits(Word(at))) {
        passed.emplace_back(
            road_.question.substr(tokens_[at].start, tokens_[at].end - tokens_[at].start));
      }
    }
    road_.Take(start, end);
    for (std::string& word : passed) road_.out.passed_names.push_back(std::move(word));
    road_.out.hints.push_back(
        StrCat("“", road_.question.substr(start, end - start), "” names what ",
               table_.label.empty() ? table_.name : table_.label, " is about"));
  }

  Road& road_;
  const VTable& table_;
  // The table's words, worked out only for a question that may pass some over: most do not.
  const TableWords& TableWordsOf() const {
    if (!words_) words_.emplace(table_);
    return *words_;
  }
  mutable std::optional<TableWords> words_;
  const std::vector<WordRun> tokens_;
};

// True when the token opens with a capital in the question as typed.
bool CapitalAt(const Road& road, const WordRun& token) {
  return absl::ascii_isupper(static_cast<unsigned char>(road.question[token.start]));
}

// True when only spaces stand between the two tokens.
bool OnlySpacesBetween(const Road& road, const WordRun& before, const WordRun& after) {
  for (size_t byte = before.end; byte < after.start; ++byte) {
    if (road.question[byte] != ' ') return false;
  }
  return true;
}

// The spans that may name the collection the rows belong to: two words or more whose last is in
// no sampled cell, between "in the" and a noun for the whole table ("in the Pokémon TCG Pocket
// card list"), or capitalised before a plural noun of the rows ("Pokémon TCG Pocket cards"). A
// single word there ("Pokémon cards", "the Ranged list") names a kind of rows.
std::vector<std::pair<size_t, size_t>> CollectionNameSpans(const Road& road, const VTable& table,
                                                           const std::vector<Hit>& accepted) {
  const std::vector<WordRun> tokens = WordRuns(road.lowered, true);
  const auto word = [&](size_t at) {
    return std::string_view(road.lowered)
        .substr(tokens[at].start, tokens[at].end - tokens[at].start);
  };
  std::optional<TableWords> table_words;
  const auto last_in_cell = [&](size_t at) {
    if (!table_words) table_words.emplace(table);
    return table_words->InCell(word(at));
  };
  std::vector<std::pair<size_t, size_t>> spans;
  for (size_t at = 0; at + 3 < tokens.size(); ++at) {
    if (!OpensCollection(word(at)) || word(at + 1) != "the") continue;
    const size_t name = at + 2;
    for (size_t noun = name + 1; noun < tokens.size() && noun <= name + kMostNameWords; ++noun) {
      if (!CollectionNoun(word(noun))) {
        // "of the German cities in the list": a name never runs across a stop word.
        if (IsStopWord(word(noun))) break;
        continue;
      }
      if (noun > name + 1 && !last_in_cell(noun - 1))
        spans.emplace_back(tokens[name].start, tokens[noun - 1].end);
      break;
    }
  }
  for (const Hit& noun : accepted) {
    if (noun.term->kind != kRowNoun) continue;
    const std::string_view said = std::string_view(road.lowered).substr(noun.a, noun.b - noun.a);
    if (Singular(said) == said) continue;
    size_t at = 0;
    while (at < tokens.size() && tokens[at].start != noun.a) ++at;
    if (at == tokens.size()) continue;
    size_t first = at;
    while (first > 1 && OnlySpacesBetween(road, tokens[first - 1], tokens[first]) &&
           CapitalAt(road, tokens[first - 1])) {
      --first;
    }
    if (at - first < 2 || last_in_cell(at - 1)) continue;
    spans.emplace_back(tokens[first].start, tokens[at - 1].end);
  }
  return spans;
}

}  // namespace

void KeepCollectionNamesFree(const Road& road, const VTable* table, std::vector<Hit>& accepted) {
  if (table == nullptr) return;
  const std::vector<std::pair<size_t, size_t>> spans = CollectionNameSpans(road, *table, accepted);
  if (spans.empty()) return;
  std::erase_if(accepted, [&](const Hit& hit) {
    const bool capitalised = hit.a < road.question.size() &&
                             absl::ascii_isupper(static_cast<unsigned char>(road.question[hit.a]));
    // Only a cell said as written: a demonym ("South African") names its place.
    const bool as_written = hit.term->words == NormalPhrase(hit.term->value);
    return hit.term->kind == "value" && capitalised && as_written &&
           std::any_of(spans.begin(), spans.end(), [&](const auto& span) {
             return span.first <= hit.a && hit.b <= span.second;
           });
  });
}

bool RanksRowsOfOneEach(const Road& road, const VTable* table) {
  const Choices& choices = road.out.choices;
  if (table == nullptr || !choices.top || choices.groupings.size() != 1 ||
      choices.measures.size() != 1 || choices.measures.front().column != "*" ||
      choices.measures.front().agg != "count") {
    return false;
  }
  // Dates grouped by year or month gather many rows each, whatever the days.
  if (!choices.groupings.front().grain.empty()) return false;
  const VColumn* grouped = table->Column(choices.groupings.front().column);
  return grouped != nullptr && (OneRowPerValue(*table, *grouped) ||
                                (grouped->distinct > 0 && grouped->distinct >= table->rows));
}

void PassOverCollectionNames(Road& road, const VTable* table) {
  if (table == nullptr) return;
  CollectionReader reader(road, *table);
  reader.PassOverWholeTableSaid();
  reader.PassOverNamesBeforeRows();
}

}  // namespace ks::answer::internal
