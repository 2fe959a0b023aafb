// A column whose name runs its words together ("budgetyear", "forecastyear": a file's
// "budgetYear" once its names are lower-cased) answers to its words written apart where the
// question writes them so ("which budget year"). Only the question says where the name breaks,
// so no word list is needed, and each part must be a word of three letters or more. The other
// way too: a name of two words ("AirBags", "zip_code") answers to them run together where the
// question runs them so ("cars with no airbags", "how many zipcodes"), as people often type them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"
#include "answer/reader_road.h"
#include "answer/table_terms.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

constexpr size_t kShortestPart = 3;

bool AllLetters(std::string_view word) {
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The column said by `words`, as a measure where that is its role.
Term ColumnTerm(const VTable& table, const VColumn& column, const std::string& words) {
  return Term{.words = words,
              .kind = column.role == "measure" ? "measure" : "column",
              .table = &table,
              .col = &column,
              .from = column.from_dict ? "dictionary" : "user"};
}

// True when the column's name is one word in small letters, long enough for two parts.
bool MaySayApart(const VColumn& column) {
  return !column.hidden && !column.personal && column.name.size() >= 2 * kShortestPart &&
         AllLetters(column.name);
}

void AddColumnTerms(const VTable& table, const VColumn& column, const QuestionText& in_question,
                    std::vector<Term>& terms) {
  // A name of one word in small letters (MaySayApart) whose two ends stand in the question.
  const std::string_view name = column.name;
  if (!in_question.Holds(name.substr(0, kShortestPart)) ||
      !in_question.Holds(name.substr(name.size() - kShortestPart))) {
    return;
  }
  const std::string_view words = name;
  for (size_t cut = kShortestPart; cut + kShortestPart <= words.size(); ++cut) {
    const std::string apart = StrCat(words.substr(0, cut), " ", words.substr(cut));
    if (!in_question.Holds(apart) || AnyColumnIs(table, column, apart)) continue;
    terms.push_back(ColumnTerm(table, column, apart));
    return;
  }
}

// True when the column's name is two words that may be said run together.
bool MaySayJoined(const VColumn& column, const NameForms& forms) {
  // Not a date: "week end" run together is the weekend, a time of the week, not the column.
  return !column.hidden && !column.personal && column.name.size() >= 2 * kShortestPart &&
         (column.kind == "text" || column.kind == "number") && !forms.run_together.empty();
}

void AddJoinedTerms(const VTable& table, const VColumn& column, const NameForms& forms,
                    const QuestionText& in_question, std::vector<Term>& terms) {
  const std::string& joined = forms.run_together;
  // The plural is said as written ("zipcodes"): a name run together has no plural of its own.
  for (const std::string& said : {joined, StrCat(joined, "s")}) {
    if (!in_question.Holds(said) || AnyColumnIs(table, column, said)) continue;
    terms.push_back(ColumnTerm(table, column, said));
    return;
  }
}

}  // namespace

std::string RunTogetherName(std::string_view words) {
  constexpr size_t kShortestFirst = 2;
  const size_t space = words.find(' ');
  if (space == std::string::npos || space < kShortestFirst ||
      words.find(' ', space + 1) != std::string::npos || words.size() - space - 1 < kShortestPart) {
    return "";
  }
  std::string joined = StrCat(words.substr(0, space), words.substr(space + 1));
  return AllLetters(joined) ? joined : "";
}

namespace {

// The columns of the table said apart or run together, in column order.
std::vector<RunTogetherColumn> WorkOutRunTogetherColumns(const VTable& table) {
  std::vector<RunTogetherColumn> columns;
  const std::vector<NameForms>& name_forms = table.Terms().name_forms;
  for (size_t column_idx = 0; column_idx < table.Columns().size(); ++column_idx) {
    const VColumn& column = table.Columns()[column_idx];
    const RunTogetherColumn said{.column = static_cast<uint32_t>(column_idx),
                                 .apart = MaySayApart(column),
                                 .joined = MaySayJoined(column, name_forms[column_idx])};
    if (said.apart || said.joined) columns.push_back(said);
  }
  return columns;
}

}  // namespace

std::vector<Term> RunTogetherTerms(const Vocab& vocab, const QuestionText& in_question) {
  std::vector<Term> terms;
  for (const VTable& table : vocab.Tables()) {
    // Most columns are said neither way whatever the question: the table keeps the few that are.
    const std::vector<RunTogetherColumn>& columns =
        table.Terms().run_together_columns.Get([&] { return WorkOutRunTogetherColumns(table); });
    const std::vector<NameForms>& name_forms = table.Terms().name_forms;
    for (const RunTogetherColumn& said : columns) {
      const VColumn& column = table.Columns()[said.column];
      if (said.apart) AddColumnTerms(table, column, in_question, terms);
      if (said.joined) AddJoinedTerms(table, column, name_forms[said.column], in_question, terms);
    }
  }
  return terms;
}

}  // namespace ks::answer::internal
