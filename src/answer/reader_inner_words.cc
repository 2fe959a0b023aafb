// A word inside a long column name may be what people call the column: "airline" for Aircraft
// Airline Operator, "make" for Aircraft Make Model. Its first word tends to qualify and its last
// is read elsewhere (the head noun), so only the words between are offered, each only where no
// other column's name holds it.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The fewest words a name needs to have a word between its first and its last.
constexpr size_t kMinNameWords = 3;
// The shortest inner word taken to name a column.
constexpr size_t kMinWordBytes = 4;

// True when the raw name has at least two separators, cheaply, before its words are made.
bool MayHaveInnerWords(std::string_view name) {
  return std::count_if(name.begin(), name.end(),
                       [](char c) { return c == ' ' || c == '_' || c == '-'; }) >= 2;
}

// Words that say what kind of cell or figure a column holds rather than what it is about.
bool KindWord(std::string_view word) {
  static const absl::flat_hash_set<std::string_view> kWords = {
      "name", "names",  "code",  "codes", "date",  "time",  "number",
      "type", "amount", "total", "count", "value", "level", "status"};
  return kWords.contains(word);
}

// True when a column of `table` other than `column` has `word` among the words of its name.
bool OtherColumnSays(const VTable& table, const VColumn& column, std::string_view word) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& other) {
    if (&other == &column) return false;
    const std::string words = " " + Words(other.name) + " ";
    return words.find(StrCat(" ", word, " ")) != std::string::npos;
  });
}

// The words between the first and the last of each long name of a text column that may name
// it, whatever the question, in column order.
std::vector<InnerNameWord> WorkOutInnerNameWords(const VTable& table) {
  std::vector<InnerNameWord> found;
  for (size_t column_idx = 0; column_idx < table.Columns().size(); ++column_idx) {
    const VColumn& column = table.Columns()[column_idx];
    if (column.kind != "text" || column.hidden || column.personal ||
        !MayHaveInnerWords(column.name)) {
      continue;
    }
    const std::vector<std::string> words =
        absl::StrSplit(Words(column.name), ' ', absl::SkipEmpty());
    if (words.size() < kMinNameWords) continue;
    for (size_t at = 1; at + 1 < words.size(); ++at) {
      const std::string& word = words[at];
      if (word.size() < kMinWordBytes || IsStopWord(word) || KindWord(word) ||
          OtherColumnSays(table, column, word)) {
        continue;
      }
      found.push_back({static_cast<uint32_t>(column_idx), word});
    }
  }
  return found;
}

}  // namespace

std::vector<Term> InnerWordTerms(const Vocab& vocab, const QuestionText& in_question) {
  std::vector<Term> terms;
  for (const VTable& table : vocab.Tables()) {
    // Which words may name a column depends on the table alone: only whether the question
    // holds them is asked here.
    const std::vector<InnerNameWord>& inner =
        table.Terms().inner_name_words.Get([&] { return WorkOutInnerNameWords(table); });
    for (const InnerNameWord& word : inner) {
      if (!in_question.Holds(word.word)) continue;
      terms.push_back(Term{.words = word.word,
                           .kind = "column",
                           .table = &table,
                           .col = &table.Columns()[word.column],
                           .from = "user"});
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
