// A status said by its word over a column of one-letter codes whose name spells the words the
// codes stand for: "how many candidates are incumbents" over Incumbent_Challenger_Status (I, C,
// O) keeps the rows of I. The name must give two codes at least, each by one word's initial
// alone, and every cell of the column must be sampled, so that no other code the word begins is
// unseen. Where the question names the column by more of its words, the word names the column,
// not one of its codes.
#include "answer/reader_status_initials.h"

#include <absl/container/flat_hash_map.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/table_terms.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

using std::string_view_literals::operator""sv;

constexpr int64_t kFewestCodes = 2;
// The initials the name must spell: one only might be any word that begins like a code.
constexpr size_t kFewestSpelledCodes = 2;

// Words of a column's name that say what it is, not what its codes stand for.
bool KindWord(std::string_view word) {
  static constexpr std::array kWords = {"status"sv, "code"sv,      "flag"sv,  "type"sv,
                                        "kind"sv,   "indicator"sv, "class"sv, "category"sv,
                                        "cd"sv,     "ind"sv,       "id"sv,    "group"sv};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// True when every cell of the column was sampled and each is one capital letter.
bool OneLetterCodes(const VColumn& column) {
  if (column.kind != "text" || column.hidden || column.personal || column.distinct < kFewestCodes ||
      static_cast<int64_t>(column.samples.size()) != column.distinct) {
    return false;
  }
  return std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
    const std::string_view code = TrimSpace(cell);
    return code.size() == 1 && code[0] >= 'A' && code[0] <= 'Z';
  });
}

// The words of the column's name that spell its codes by their initials; empty when fewer than
// kFewestSpelledCodes do, or when two words begin with one code.
SpelledCodeColumn SpelledCodes(const VColumn& column, size_t index) {
  SpelledCodeColumn spelled;
  spelled.column = index;
  absl::flat_hash_map<char, int> words_of_initial;
  spelled.words = absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
  for (const std::string& word : spelled.words) {
    if (word.size() < 2 || KindWord(word)) continue;
    ++words_of_initial[static_cast<char>(word[0] - 'a' + 'A')];
  }
  for (const std::string& word : spelled.words) {
    if (word.size() < 2 || KindWord(word) || word[0] < 'a' || word[0] > 'z') continue;
    const std::string code(1, static_cast<char>(word[0] - 'a' + 'A'));
    const bool sampled = std::any_of(column.samples.begin(), column.samples.end(),
                                     [&](const std::string& s) { return TrimSpace(s) == code; });
    if (sampled && words_of_initial[code[0]] == 1) spelled.code_of_word.emplace(word, code);
  }
  if (spelled.code_of_word.size() < kFewestSpelledCodes) spelled.code_of_word.clear();
  return spelled;
}

// True when the question says a word of the column's name other than `word`: then it names the
// column itself ("the incumbent challenger status of ...").
bool SaysMoreOfName(const Road& road, const SpelledCodeColumn& spelled, std::string_view word) {
  return std::any_of(spelled.words.begin(), spelled.words.end(), [&](const std::string& other) {
    return other != word && !WordIndex(road.lowered, other).empty();
  });
}

struct CodeOfWord {
  const VColumn* column = nullptr;
  std::string code;
};

// The one column and code the word at [start, end) stands for, as said or in the singular;
// nullopt for none or several, or where the question says more of the column's name.
std::optional<CodeOfWord> CodeSaidAt(const Road& road, const VTable& table,
                                     const std::vector<SpelledCodeColumn>& columns, size_t start,
                                     size_t end) {
  const std::string_view as_said = std::string_view(road.lowered).substr(start, end - start);
  const std::string singular = Singular(as_said);
  const SpelledCodeColumn* holder = nullptr;
  std::string code;
  std::string word;
  int found = 0;
  for (const SpelledCodeColumn& spelled : columns) {
    for (const std::string& form : {std::string(as_said), singular}) {
      const auto known = spelled.code_of_word.find(form);
      if (known == spelled.code_of_word.end()) continue;
      ++found;
      holder = &spelled;
      word = form;
      code = known->second;
      break;
    }
  }
  if (found != 1 || SaysMoreOfName(road, *holder, word)) return std::nullopt;
  return CodeOfWord{&table.Columns()[holder->column], code};
}

void AddCode(Road& road, const CodeOfWord& said, size_t start, size_t end) {
  road.Take(start, end);
  AddValueFilter(road.out.choices, said.column->name, ReadNegation(road, start, end), said.code);
  road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” is the value '",
                                  said.code, "' of ", said.column->name));
}

}  // namespace

std::vector<SpelledCodeColumn> WorkOutSpelledCodeColumns(const VTable& table) {
  std::vector<SpelledCodeColumn> columns;
  for (size_t index = 0; index < table.Columns().size(); ++index) {
    const VColumn& column = table.Columns()[index];
    if (!OneLetterCodes(column)) continue;
    SpelledCodeColumn spelled = SpelledCodes(column, index);
    if (!spelled.code_of_word.empty()) columns.push_back(std::move(spelled));
  }
  return columns;
}

void ReadStatusWordsOfColumns(Road& road, const VTable* table, std::vector<Hit>& column_hits) {
  if (table == nullptr) return;
  const std::vector<SpelledCodeColumn>& columns = KeptSpelledCodes(*table);
  if (columns.empty()) return;
  std::erase_if(column_hits, [&](const Hit& hit) {
    if (hit.term->col == nullptr) return false;
    const std::optional<CodeOfWord> said = CodeSaidAt(road, *table, columns, hit.a, hit.b);
    if (!said || said->column->name != hit.term->col->name) return false;
    const std::string read_as_column = StrCat("“", road.question.substr(hit.a, hit.b - hit.a),
                                              "” is the column ", hit.term->col->name);
    std::erase_if(road.out.hints,
                  [&](const std::string& hint) { return hint.starts_with(read_as_column); });
    AddCode(road, *said, hit.a, hit.b);
    return true;
  });
}

void ReadStatusInitials(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const std::vector<SpelledCodeColumn>& columns = KeptSpelledCodes(*table);
  if (columns.empty()) return;
  static const RE2 kWord(R"(\b([a-z]{3,})\b)");
  re2::StringPiece rest(road.lowered);
  re2::StringPiece said;
  while (RE2::FindAndConsume(&rest, kWord, &said)) {
    const size_t start = road.OffsetOf(said);
    const size_t end = start + said.size();
    if (!road.Free(start, end)) continue;
    if (const std::optional<CodeOfWord> code = CodeSaidAt(road, *table, columns, start, end)) {
      AddCode(road, *code, start, end);
    }
  }
}

}  // namespace ks::answer::internal
