// The noun a question calls the rows by, said right before the table itself: "how many web
// anime are in the list", "the southernmost latitude of any stop in the file", "the earliest
// Electron release in the log". Said so, the noun is what every row of the only table is, so it
// is passed over where nothing in the table says it: no column's name, no sampled cell, no kind
// the rows are sorted into. A word before it that no reading took may be a condition ("expensive
// cars", "cancelled orders") and leaves the noun unread. The noun is kept in
// Parsed::passed_names, so that the engine still looks it up in the columns that are not sampled.
// Columns joined before a word for the rows ("make/model/year entries") likewise say what each
// row is, not a breakdown by them.
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/place_names.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The most words of a sampled cell whose words may be values a question names; a longer cell
// is running text.
constexpr size_t kMostCellWords = 4;
// The shortest noun taken for the rows' ("cd" may be a code).
constexpr size_t kShortestNoun = 3;
// The letters a cell's word must share with the noun's start to say it ("stops" and "stopped").
constexpr size_t kStemBytes = 4;

// A reading of the rows counted, or of one figure over them, with nothing grouped or ranked:
// the noun of the rows adds nothing to it.
bool ReadingOverAllRows(const Choices& choices) {
  return choices.groupings.empty() && !choices.top && choices.measures.size() == 1;
}

// True when a word of the text is the noun or its singular, or shares its stem.
bool TextSaysNoun(std::string_view text, std::string_view noun, std::string_view singular) {
  const std::string_view stem = singular.substr(0, std::min(singular.size(), kStemBytes));
  for (const std::string& word : LowerWordsOf(text)) {
    if (word == noun || Singular(word) == singular) return true;
    if (stem.size() == kStemBytes && word.starts_with(stem)) return true;
  }
  return false;
}

// True when the column's name says it sorts the rows into kinds ("type", "category").
bool KindsColumn(const VColumn& column) {
  static const RE2 kKinds(R"((?:^|\s)(?:type|types|kind|kinds|category|categories|class)$)");
  return column.kind == "text" && RE2::PartialMatch(column.words, kKinds);
}

// True when the table may say the noun of some of its rows only: a column's name, a short
// sampled cell, a kind of a column not wholly sampled, or a word of one sex.
bool TableSaysNoun(const VTable& table, std::string_view noun) {
  const std::string singular = Singular(noun);
  const std::string plural = noun.ends_with('s') ? std::string(noun) : StrCat(noun, "s");
  if (SexWordOver(table, noun) || NamesAKindOfAColumn(table, plural)) return true;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (TextSaysNoun(column.words, noun, singular) || TextSaysNoun(column.chat, noun, singular)) {
      return true;
    }
    if (column.kind != "text" || column.personal) continue;
    if (KindsColumn(column) &&
        (column.distinct < 0 || static_cast<size_t>(column.distinct) > column.samples.size())) {
      return true;
    }
    for (const std::string& cell : column.samples) {
      if (WordRuns(cell, true).size() <= kMostCellWords && TextSaysNoun(cell, noun, singular)) {
        return true;
      }
    }
  }
  return false;
}

// True when the table's name calls its rows by another plural ("heliports" over airports): the
// noun may then name only some of them.
bool NameCallsRowsOtherwise(const VTable& table, std::string_view noun) {
  const std::string singular = Singular(noun);
  const std::vector<std::string> name = TableNameWords(table);
  return std::any_of(name.begin(), name.end(), [&](const std::string& word) {
    return word.size() > kShortestNoun && word.ends_with('s') && !word.ends_with("ss") &&
           !word.ends_with("us") && !word.ends_with("is") && Singular(word) != singular;
  });
}

class TableSubjectReader {
 public:
  TableSubjectReader(Road& road, const VTable& table)
      : road_(road), table_(table), tokens_(WordRuns(road.lowered, false)) {}

  void Read() {
    for (size_t at = 1; at < tokens_.size(); ++at) {
      if (NounOfRowsAt(at)) {
        PassOver(at);
        return;
      }
    }
  }

 private:
  std::string_view Word(size_t at) const {
    return std::string_view(road_.lowered)
        .substr(tokens_[at].start, tokens_[at].end - tokens_[at].start);
  }
  bool Free(size_t at) const { return road_.Free(tokens_[at].start, tokens_[at].end); }

  // "how many", "any", "each": words that open the noun of the rows.
  bool OpensNoun(size_t at) const {
    const std::string_view word = Word(at);
    if (word == "many") return at > 0 && Word(at - 1) == "how";
    return word == "any" || word == "each" || word == "every" || word == "all";
  }

  static bool HasVerb(std::string_view word) {
    return word == "have" || word == "has" || word == "had";
  }

  // True when the table itself follows the token: "(are listed) in the list", with every word
  // after it read already.
  bool TableSaidAfter(size_t at) const {
    static const RE2 kTable(
        R"(^\s+(?:(?:are|is|were|was)\s+)?(?:(?:listed|recorded|included|kept|stored|shown|)"
        R"(contained|registered)\s+)?(?:in|on|within)\s+(?:the|this)\s)");
    const std::string_view rest = std::string_view(road_.lowered).substr(tokens_[at].end);
    if (!RE2::PartialMatch(rest, kTable)) return false;
    for (size_t next = at + 1; next < tokens_.size(); ++next) {
      if (Free(next) && !IsStopWord(Word(next))) return false;
    }
    return true;
  }

  bool NounOfRowsAt(size_t at) const {
    const std::string_view word = Word(at);
    const bool capital =
        absl::ascii_isupper(static_cast<unsigned char>(road_.question[tokens_[at].start]));
    if (!Free(at) || capital || word.size() < kShortestNoun || IsStopWord(word) ||
        absl::ascii_isdigit(static_cast<unsigned char>(word.front())) || word.ends_with("ed")) {
      return false;
    }
    if (!TableSaidAfter(at) || NamesPlaceOrPeople(word) || CountColumn(table_) != nullptr ||
        NameCallsRowsOtherwise(table_, word) || TableSaysNoun(table_, word)) {
      return false;
    }
    // After a word the reading took ("web anime", "Electron releases") the noun is what that
    // value is a kind of. A free word before it may be a condition ("expensive cars").
    if (!Free(at - 1)) return true;
    // "how many different companies have filings in the table": the different values counted
    // are those of the rows.
    if (HasVerb(Word(at - 1))) {
      return road_.out.choices.measures.front().agg == "count_distinct";
    }
    if (!OpensNoun(at - 1)) return false;
    // Alone, a plural must be a plain noun of the only table's rows, never one of a quantity or
    // of events; a singular only after "any", "each" or "every" ranges over all of them.
    if (word.ends_with('s') && !word.ends_with("ss")) {
      return PlainRowNounAt(road_, table_, tokens_[at].start, tokens_[at].end);
    }
    return Word(at - 1) != "many" && Word(at - 1) != "all";
  }

  void PassOver(size_t at) {
    const size_t start = tokens_[at].start;
    const size_t end = tokens_[at].end;
    road_.Take(start, end);
    road_.row_nouns.emplace_back(start, end);
    road_.out.passed_names.emplace_back(road_.question.substr(start, end - start));
    road_.out.hints.push_back(
        StrCat("“", road_.question.substr(start, end - start), "” names the rows of ", table_.ref));
  }

  Road& road_;
  const VTable& table_;
  const std::vector<WordRun> tokens_;
};

// True when the word names a column of the table by its whole name ("make", "sex").
bool NamesAColumn(const VTable& table, std::string_view word) {
  const std::string singular = Singular(word);
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    return !column.hidden && (column.words == word || column.words == singular);
  });
}

// True when every word of the compound names a column, and every grouping read is one of them,
// read at a word of the compound.
bool GroupsAllInCompound(const Road& road, const VTable& table, size_t start, size_t end) {
  const std::string_view compound = std::string_view(road.lowered).substr(start, end - start);
  for (const std::string& word : LowerWordsOf(compound)) {
    if (word != "and" && !NamesAColumn(table, word)) return false;
  }
  const Choices& choices = road.out.choices;
  return !choices.groupings.empty() &&
         std::all_of(choices.groupings.begin(), choices.groupings.end(),
                     [&](const Grouping& group) {
                       const auto at = road.out.group_at.find(group.column);
                       return group.grain.empty() && at != road.out.group_at.end() &&
                              at->second >= start && at->second < end;
                     });
}

}  // namespace

void ReadRowsNamedByColumns(Road& road, const VTable* table) {
  // "make/model/year entries", "per name-and-sex entry": columns joined before a word for the
  // rows say what each row is one of, not a breakdown.
  static const RE2 kCompound(R"(\b([a-z]+(?:(?:\s*/\s*|-and-|-|,\s*|\s+and\s+)[a-z]+)+)[\s-]+)"
                             R"((entry|entries|record|records|row|rows)\b)");
  Choices& choices = road.out.choices;
  if (table == nullptr || choices.top || choices.measures.size() != 1) return;
  re2::StringPiece compound, rows;
  if (!RE2::PartialMatch(road.lowered, kCompound, &compound, &rows)) return;
  const size_t start = road.OffsetOf(compound);
  const size_t end = start + compound.size();
  // A total per entry asks for each row's figure; a count of rows per entry counts ones.
  static const RE2 kPerBefore(R"(\b(?:per|each|by|for)\s+$)");
  const std::string& agg = choices.measures.front().agg;
  const bool per = RE2::PartialMatch(std::string_view(road.lowered).substr(0, start), kPerBefore);
  if ((agg == "count" && per) ||
      (agg != "count" && agg != "avg" && agg != "median" && agg != "min" && agg != "max") ||
      !GroupsAllInCompound(road, *table, start, end)) {
    return;
  }
  choices.groupings.clear();
  road.out.group_at.clear();
  choices.output = "number";
  road.out.wants_rank = false;
  road.Take(start, road.OffsetOf(rows) + rows.size());
  road.row_nouns.emplace_back(start, road.OffsetOf(rows) + rows.size());
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start),
                                  "” says what each row is, not a breakdown"));
}

void PassOverTableSubject(Road& road, const VTable* table) {
  if (table == nullptr || road.vocab.Tables().size() != 1 ||
      !ReadingOverAllRows(road.out.choices)) {
    return;
  }
  TableSubjectReader(road, *table).Read();
}

}  // namespace ks::answer::internal
