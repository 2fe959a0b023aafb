// The nouns a table's own name gives its rows: people name the rows of birdstrikes.csv "bird
// strikes" or "strikes", and those of Bird Strikes 2019.xlsx the same, though the table the file
// was loaded into is ds_1_bird_strikes_2019.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/calendar.h"
#include "answer/figure_names.h"
#include "answer/reader_participle_nouns.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "answer/unit_names.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The shortest part of a name run together that is taken for a word of its own ("bird").
constexpr size_t kMinPartBytes = 3;
// The shortest last part said alone as the rows' noun ("strike" of birdstrike).
constexpr size_t kMinHeadBytes = 4;
// The most a plural ending adds ("es").
constexpr size_t kPluralBytes = 2;

bool AllDigits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return absl::ascii_isdigit(static_cast<unsigned char>(c));
  });
}

// True when a column's name, or a sampled cell of a text column, says `phrase` (either in the
// singular): the phrase then names that column or value, not the rows.
bool ColumnOrValueSays(const VTable& table, std::string_view phrase) {
  const std::string singular = Singular(phrase);
  // A text much longer or shorter than the phrase and its plural cannot say it: the cheap test
  // keeps the normal forms to the few texts that may.
  const auto says = [&](std::string_view text) {
    if (text.size() > phrase.size() + kPluralBytes || text.size() + kPluralBytes < phrase.size()) {
      return false;
    }
    const std::string normal = NormalPhrase(text);
    return !normal.empty() && (normal == phrase || Singular(normal) == singular);
  };
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (says(column.chat) ||
        (column.name.size() <= phrase.size() + kPluralBytes && says(Words(column.name)))) {
      return true;
    }
    // "copper" of a column copper_ppm: the unit is left out when the figure is said.
    if (column.kind == "number" && says(WordsWithoutUnit(Words(column.name)))) return true;
    if (column.kind != "text" || column.personal) continue;
    if (std::any_of(column.samples.begin(), column.samples.end(), says)) return true;
  }
  return false;
}

}  // namespace

bool FreeRowNoun(const VTable& table, std::string_view phrase) {
  if (phrase.size() < kMinPartBytes ||
      (phrase.find(' ') == std::string_view::npos && IsStopWord(phrase))) {
    return false;
  }
  return !ColumnOrValueSays(table, phrase);
}

namespace {

void AddUnlessNamed(const VTable& table, std::string_view phrase, std::vector<Term>& terms) {
  if (FreeRowNoun(table, phrase)) AddNoun(table, phrase, terms);
}

NameNoun NameNounOf(const VTable& table, std::string phrase) {
  const bool free = FreeRowNoun(table, phrase);
  return NameNoun{.phrase = std::move(phrase), .free = free};
}

void AddIfFree(const VTable& table, const NameNoun& noun, std::vector<Term>& terms) {
  if (noun.free) AddNoun(table, noun.phrase, terms);
}

// "birdstrikes" said as "bird strikes": each cut whose two parts stand apart in the question,
// and the last part alone ("strikes") where the question says it. The cuts whose head a column
// or cell says are none.
std::vector<NameNounTerms::Cut> RunTogetherCuts(const VTable& table, std::string_view word) {
  std::vector<NameNounTerms::Cut> cuts;
  const std::string singular = Singular(word);
  if (singular.size() < 2 * kMinPartBytes) return cuts;
  for (size_t cut = kMinPartBytes; cut + kMinPartBytes <= singular.size(); ++cut) {
    const std::string_view head = std::string_view(singular).substr(cut);
    // "car sales" over carsales and its column sales is that column's figure.
    if (ColumnOrValueSays(table, head)) continue;
    NameNounTerms::Cut said{.head = std::string(head)};
    said.parts = NameNounOf(table, StrCat(singular.substr(0, cut), " ", head));
    if (head.size() >= kMinHeadBytes) said.head_noun = NameNounOf(table, std::string(head));
    cuts.push_back(std::move(said));
  }
  return cuts;
}

void AddRunTogetherParts(const VTable& table, const std::vector<NameNounTerms::Cut>& cuts,
                         const QuestionText& in_question, std::vector<Term>& terms) {
  for (const NameNounTerms::Cut& cut : cuts) {
    if (!in_question.MayHold(cut.head) || !in_question.Holds(cut.head)) continue;
    if (in_question.Holds(cut.parts.phrase)) AddIfFree(table, cut.parts, terms);
    if (!cut.head_noun.phrase.empty()) AddIfFree(table, cut.head_noun, terms);
  }
}

// Words a file's name ends in to say what kind of file it is, never what its rows are. Not
// "table" nor "list": a medal table's rows are nations, not medals.
bool FileWord(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kFileWords = {
      "data", "dataset", "datasets", "extra", "export",
      "raw",  "clean",   "final",    "full",  "complete"};
  return kFileWords.contains(word);
}

// True when a word of a column's name says the word, in the singular ("card" of card_name):
// the word may then name what that column names, not the rows.
bool ColumnNameHolds(const VTable& table, std::string_view singular) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (column.hidden) return false;
    for (const std::string& text : {Words(column.name), column.chat}) {
      for (const absl::string_view word : absl::StrSplit(text, ' ', absl::SkipEmpty())) {
        if (Singular(std::string_view(word.data(), word.size())) == singular) return true;
      }
    }
    return false;
  });
}

// True when another table of the vocabulary has the word in its name: the word then helps
// choose between them, and is left to the terms that do.
bool OtherTableNamed(const Vocab& vocab, const VTable& table, std::string_view singular) {
  return std::any_of(vocab.Tables().begin(), vocab.Tables().end(), [&](const VTable& other) {
    if (&other == &table) return false;
    const std::vector<std::string> words = TableNameWords(other);
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& word) { return Singular(word) == singular; });
  });
}

// The name's words as the label parts them, where the label spells the same name with its
// case kept and a file's ending after it ("bitcoinPrice.csv" for ds_1_bitcoinprice): the stored
// name lost the capitals that parted its words.
std::vector<std::string> SpelledAsLabelled(const VTable& table, std::vector<std::string> words) {
  std::vector<std::string> labelled = absl::StrSplit(Words(table.label), ' ', absl::SkipEmpty());
  if (labelled.size() <= words.size()) return words;
  const std::string joined = absl::StrJoin(words, "");
  if (absl::StrJoin(labelled, "") == joined) return labelled;
  labelled.pop_back();
  if (labelled.size() > words.size() && absl::StrJoin(labelled, "") == joined) return labelled;
  return words;
}

}  // namespace

void AddNounBeforeFileWords(const Vocab& vocab, const VTable& table,
                            const QuestionText& in_question, std::vector<Term>& terms) {
  const std::vector<std::string>& words = table.Terms().name_words;
  size_t before_file_words = words.size();
  while (before_file_words > 0 && FileWord(words[before_file_words - 1])) --before_file_words;
  // Only a name that ends in words about the file ("stock data", "cards extra") has its head
  // noun before them: in "countries currencies" the first word is no noun of the rows.
  if (before_file_words == 0 || before_file_words == words.size()) return;
  const std::string& head = words[before_file_words - 1];
  if (AllDigits(head)) return;
  const std::string singular = Singular(head);
  if (!in_question.MayHold(singular) || !in_question.Holds(singular) ||
      ColumnNameHolds(table, singular) || OtherTableNamed(vocab, table, singular)) {
    return;
  }
  // "the total weight per station" and "the weight of each station" may ask for each station's:
  // the noun is left to the readers that weigh the figure around it. "The average profit per
  // sale" is over the rows.
  const bool typical =
      in_question.Holds("average") || in_question.Holds("mean") || in_question.Holds("median");
  if ((!typical && in_question.Holds(StrCat("per ", singular))) ||
      in_question.Holds(StrCat("each ", singular))) {
    return;
  }
  AddUnlessNamed(table, head, terms);
}

void AddIdentifiedThingNouns(const VTable& table, const QuestionText& in_question,
                             std::vector<Term>& terms) {
  // Which columns identify one thing a row depends on the table alone.
  const std::vector<std::string>& plurals = table.Terms().identified_thing_plurals.Get([&] {
    // The words that end the name of a column identifying a thing, the thing named before them.
    static const RE2 kIdentifierName(R"(^([a-z]+) (?:id|tag|number|no|code|key|ref)$)");
    std::vector<std::string> found;
    for (const VColumn& column : table.Columns()) {
      std::string noun;
      if (column.hidden || column.personal ||
          !RE2::FullMatch(Words(column.name), kIdentifierName, &noun) ||
          noun.size() < kMinPartBytes || IsStopWord(noun)) {
        continue;
      }
      // Only the plural names the rows: "which asset" asks for the identifier, and an
      // identifier that many rows share ("Customer ID" of orders) names things the rows belong
      // to.
      std::string plural = Plural(noun);
      if (plural != noun && EachOnItsOwnRow(table, column)) found.push_back(std::move(plural));
    }
    return found;
  });
  for (const std::string& plural : plurals) {
    if (in_question.MayHold(plural) && in_question.Holds(plural)) {
      AddUnlessNamed(table, plural, terms);
    }
  }
}

const std::vector<std::string>& TableNameWords(const VTable& table) {
  return table.Terms().name_words;
}

std::vector<std::string> WorkOutTableNameWords(const VTable& table) {
  std::vector<std::string> words =
      absl::StrSplit(FoldedLower(Words(table.name)), ' ', absl::SkipEmpty());
  if (words.size() > 2 && words[0] == "ds" && AllDigits(words[1])) {
    words.erase(words.begin(), words.begin() + 2);
  }
  words = SpelledAsLabelled(table, std::move(words));
  // A number run on to the last word ("cars2019", "ships3") says which cut it is, as apart.
  if (!words.empty()) {
    std::string& last = words.back();
    const size_t digits_at = last.find_last_not_of("0123456789") + 1;
    const bool letters_first = std::all_of(last.begin(), last.begin() + digits_at, [](char c) {
      return absl::ascii_isalpha(static_cast<unsigned char>(c));
    });
    if (digits_at >= kMinPartBytes && digits_at < last.size() && letters_first) {
      last.resize(digits_at);
    }
  }
  // "flights log", "orders export", "movies 2006 report": a word after a plural (and a year or
  // a size) that calls the file a record of those things names no rows of its own.
  static const absl::flat_hash_set<std::string_view> kFileWords = {"log",    "logs",    "register",
                                                                   "export", "extract", "report"};
  // "flight log jan", "flight log 2001": a month or a year after the file word says which cut
  // of the log it is.
  while (words.size() > 2 && kFileWords.contains(words[words.size() - 2]) &&
         (MonthNumber(words.back()).has_value() ||
          absl::ascii_isdigit(static_cast<unsigned char>(words.back()[0])))) {
    words.pop_back();
  }
  // "flight log", "call log": a log named by one noun keeps one of those things a row.
  if (words.size() == 2 && (words.back() == "log" || words.back() == "logs") &&
      !AllDigits(words.front()) && Singular(words.front()) == words.front()) {
    words = {Plural(words.front())};
  }
  if (words.size() >= 2 && kFileWords.contains(words.back())) {
    size_t thing = words.size() - 2;
    while (thing > 0 && absl::ascii_isdigit(static_cast<unsigned char>(words[thing][0]))) --thing;
    if (Singular(words[thing]) != words[thing]) words.pop_back();
  }
  // A number or size ("2019", "2k", "10k") at either end says which cut of the rows it is.
  while (!words.empty() && absl::ascii_isdigit(static_cast<unsigned char>(words.back()[0]))) {
    words.pop_back();
  }
  while (words.size() > 1 && AllDigits(words.front())) words.erase(words.begin());
  // "list of cars": a name that calls the file a list of things names its rows by what follows.
  static const absl::flat_hash_set<std::string_view> kListWords = {
      "list", "lists", "catalog", "catalogue", "directory", "register", "table"};
  if (words.size() > 2 && kListWords.contains(words[0]) && words[1] == "of") {
    words.erase(words.begin(), words.begin() + 2);
  }
  // What follows a preposition is what the rows are broken down by or come with, not what they
  // are: "unemployment across industries", "sales by region", "municipalities with provinces".
  static const absl::flat_hash_set<std::string_view> kBreakdown = {
      "across", "by", "per", "of", "in", "for", "from", "to", "vs", "versus", "with"};
  for (size_t at = 1; at < words.size(); ++at) {
    if (kBreakdown.contains(words[at])) {
      words.resize(at);
      break;
    }
  }
  return words;
}

const VColumn* FirstColumnNamingEachRow(const VTable& table) {
  const VColumn* first = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (first == nullptr) first = &column;
    if (&column == first) continue;
    // Another text column of its own value on each row may name them as well ("model" beside
    // "make"): which one a person means is left open.
    if (column.kind == "text" && !column.personal && EachOnItsOwnRow(table, column)) {
      return nullptr;
    }
  }
  // Dates written as text tell events apart, which RowKeyColumn weighs.
  if (first == nullptr || first->kind != "text" || first->personal || first->role == "id" ||
      !first->text_date.empty() || !EachOnItsOwnRow(table, *first)) {
    return nullptr;
  }
  return first;
}

void AddNameNouns(const VTable& table, const QuestionText& in_question, std::vector<Term>& terms) {
  // Which of the name's nouns a column or cell says depends on the table alone.
  const NameNounTerms& kept = table.Terms().name_nouns.Get([&] {
    NameNounTerms nouns;
    const std::vector<std::string>& words = table.Terms().name_words;
    if (words.empty()) return nouns;
    const std::string& last = words.back();
    nouns.whole = NameNounOf(table, absl::StrJoin(words, " "));
    nouns.last_said = ColumnOrValueSays(table, last);
    nouns.last = NameNounOf(table, last);
    if (NamedForParticipleFigure(table)) nouns.last.free = false;
    nouns.last_singular = Singular(last);
    nouns.cuts = RunTogetherCuts(table, last);
    // "birdstrike damage log" with a column Damage: the log keeps the damage of each strike, so
    // the first word is the rows' noun as "flights" is of "flights log".
    if (words.size() == 3 && (last == "log" || last == "logs") && !AllDigits(words[0]) &&
        ColumnOrValueSays(table, words[1])) {
      nouns.logged = NameNounOf(table, words[0]);
      nouns.logged_cuts = RunTogetherCuts(table, words[0]);
    }
    return nouns;
  });
  const std::vector<std::string>& words = table.Terms().name_words;
  if (words.empty()) return;
  // "store sales" over store_sales and its column sales is that column's figure too.
  if (words.size() > 1 && in_question.Holds(kept.whole.phrase) && !kept.last_said) {
    AddIfFree(table, kept.whole, terms);
  }
  // "per flight" names the rows of flights as well as "all flights" does.
  if (in_question.Holds(kept.last.phrase) || in_question.Holds(kept.last_singular)) {
    AddIfFree(table, kept.last, terms);
  }
  AddRunTogetherParts(table, kept.cuts, in_question, terms);
  if (!kept.logged.phrase.empty()) {
    if (in_question.Holds(kept.logged.phrase) || in_question.Holds(Plural(kept.logged.phrase))) {
      AddIfFree(table, kept.logged, terms);
    }
    AddRunTogetherParts(table, kept.logged_cuts, in_question, terms);
  }
  for (const std::string& noun : SubjectRowNouns(table, in_question)) {
    AddUnlessNamed(table, noun, terms);
  }
  // In a table of counts ("flights_airport" with origin, destination, count) a plural word names
  // what the counts count, which ReadCountedColumn adds up.
  for (size_t at = 0; at + 1 < words.size(); ++at) {
    if (in_question.Holds(words[at]) && Singular(words[at]) != words[at] &&
        CountColumn(table) != nullptr) {
      AddUnlessNamed(table, words[at], terms);
    }
  }
}

}  // namespace ks::answer::internal
