// A column whose name runs its words together ("budgetyear", "forecastyear": a file's
// "budgetYear" once its names are lower-cased) answers to its words written apart where the
// question writes them so ("which budget year"). Only the question says where the name breaks,
// so no word list is needed, and each part must be a word of three letters or more.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr size_t kShortestPart = 3;

bool AllLetters(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

void AddColumnTerms(const VTable& table, const VColumn& column, const QuestionText& in_question,
                    std::vector<Term>& terms) {
  // Cheap tests first: this runs for every column on every question. A name of one word in small
  // letters whose two ends stand in the question.
  const std::string_view name = column.name;
  if (column.hidden || column.personal || name.size() < 2 * kShortestPart || !AllLetters(name) ||
      !in_question.Holds(name.substr(0, kShortestPart)) ||
      !in_question.Holds(name.substr(name.size() - kShortestPart))) {
    return;
  }
  const std::string_view words = name;
  for (size_t cut = kShortestPart; cut + kShortestPart <= words.size(); ++cut) {
    const std::string apart = StrCat(words.substr(0, cut), " ", words.substr(cut));
    if (!in_question.Holds(apart) || AnyColumnIs(table, column, apart)) continue;
    terms.push_back(Term{.words = apart,
                         .kind = column.role == "measure" ? "measure" : "column",
                         .table = &table,
                         .col = &column,
                         .from = column.from_dict ? "dictionary" : "user"});
    return;
  }
}

}  // namespace

std::vector<Term> RunTogetherTerms(const Vocab& vocab, const QuestionText& in_question) {
  std::vector<Term> terms;
  for (const VTable& table : vocab.Tables()) {
    for (const VColumn& column : table.Columns()) {
      AddColumnTerms(table, column, in_question, terms);
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
