// "Total unemployed count in finance" over a table named for unemployment: a word of another
// form of a word of the table's name says what the whole table is about, as the name's own word
// would, and adds nothing to a figure or count over its rows. A word some sampled cell or
// column name also says may pick some of the rows, and is left unread.
#include <re2/re2.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/reader_road.h"
#include "answer/word_form_names.h"
#include "answer/words.h"

namespace ks::answer::internal {
namespace {

// The shortest stem two forms share to be taken for one word ("unemploy" of unemployed and
// unemployment); shorter stems join unrelated words.
constexpr size_t kShortestStem = 6;

// True when a column's name or a sampled cell of the table holds a word of `stem`.
bool TableSaysStem(const VTable& table, std::string_view stem) {
  const auto says = [&](std::string_view text) {
    const std::vector<std::string> words = LowerWordsOf(text);
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& word) { return word.starts_with(stem); });
  };
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    if (says(column.words) || says(column.chat)) return true;
    if (column.kind != "text") continue;
    if (std::any_of(column.samples.begin(), column.samples.end(), says)) return true;
  }
  return false;
}

}  // namespace

void TakeFormsOfTableName(Road& road, const VTable* table) {
  if (table == nullptr) return;
  const Choices& choices = road.out.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.top) return;
  std::vector<std::string_view> name_stems;
  for (const std::string& word : TableNameWords(*table)) {
    const std::string_view stem = WordFormStem(word);
    if (stem.size() >= kShortestStem && stem.size() < word.size()) name_stems.push_back(stem);
  }
  if (name_stems.empty()) return;
  static const RE2 kWord(R"(\b([a-z]+)\b)");
  re2::StringPiece rest(road.lowered), word;
  while (RE2::FindAndConsume(&rest, kWord, &word)) {
    const size_t start = road.OffsetOf(word);
    if (!road.Free(start, start + word.size())) continue;
    const std::string_view text(word.data(), word.size());
    const std::string_view stem = WordFormStem(text);
    if (stem.size() == text.size() ||
        std::find(name_stems.begin(), name_stems.end(), stem) == name_stems.end() ||
        TableSaysStem(*table, stem)) {
      continue;
    }
    road.Take(start, start + word.size());
  }
}

}  // namespace ks::answer::internal
