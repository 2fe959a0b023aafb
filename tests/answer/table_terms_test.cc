#include "answer/table_terms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "answer/check.h"
#include "answer/everyday_column_names.h"
#include "answer/words.h"

namespace ks::answer {
namespace {

VColumn Col(std::string name, std::string kind, std::vector<std::string> samples = {}) {
  VColumn column;
  column.name = std::move(name);
  column.kind = std::move(kind);
  column.samples = std::move(samples);
  return column;
}

// A stock table (its closes are closing prices), a pay column (the payroll), a code whose
// length names it, a founding year and a two-word figure with a word run together.
VTable Stocks() {
  VTable table;
  table.ref = table.name = "stock_prices";
  for (const char* name : {"open", "high", "low", "close"}) table.AddColumn(Col(name, "number"));
  table.AddColumn(Col("salary", "number"));
  table.AddColumn(Col("iso2", "text", {"FR", "DE"}));
  table.AddColumn(Col("Founded", "number", {"1999", "2004"}));
  table.AddColumn(Col("habitat yearround", "number"));
  return table;
}

// The question holds exactly these phrases.
std::function<bool(std::string_view)> Says(std::vector<std::string> phrases) {
  return [phrases = std::move(phrases)](std::string_view phrase) {
    for (const std::string& said : phrases) {
      if (said == phrase) return true;
    }
    return false;
  };
}

// The kept names of a table's own column are those its copy outside the table is given afresh,
// whatever the question says. The pay column is left out: only the table's own is the payroll.
TEST(TableTermsTest, KeptNamesAreTheFreshOnes) {
  const VTable table = Stocks();
  const std::vector<std::function<bool(std::string_view)>> questions = {
      Says({}),
      Says({"payroll"}),
      Says({"code", "codes"}),
      Says({"price"}),
      Says({"year-round", "year-round habitat"}),
      Says({"year round"})};
  for (const VColumn& column : table.Columns()) {
    if (&column == PayColumn(table)) continue;
    const VColumn alone = column;  // not of the table: worked out afresh
    EXPECT_EQ(EverydayColumnNames(table, column, column.words, nullptr),
              EverydayColumnNames(table, alone, alone.words, nullptr))
        << column.name;
    for (const auto& said : questions) {
      EXPECT_EQ(EverydayColumnNames(table, column, column.words, &said),
                EverydayColumnNames(table, alone, alone.words, &said))
          << column.name;
    }
    EXPECT_EQ(KeptYearNumber(table, column), YearNumber(column)) << column.name;
  }
}

// The names a question must say are given only when it says them; those of the table alone
// whatever it says.
TEST(TableTermsTest, NamesThatNeedWordsWaitForThem) {
  const VTable table = Stocks();
  const VColumn& close = table.Columns()[3];
  const VColumn& salary = table.Columns()[4];
  const auto none = Says({});
  const auto payroll = Says({"payroll"});
  const std::vector<std::string> close_names = EverydayColumnNames(table, close, "close", &none);
  EXPECT_NE(std::find(close_names.begin(), close_names.end(), "closing price"), close_names.end());
  const auto has_payroll = [&](const std::function<bool(std::string_view)>* said) {
    const std::vector<std::string> names = EverydayColumnNames(table, salary, "salary", said);
    return std::find(names.begin(), names.end(), "payroll") != names.end();
  };
  EXPECT_FALSE(has_payroll(&none));
  EXPECT_TRUE(has_payroll(&payroll));
  EXPECT_TRUE(has_payroll(nullptr));
}

// A copy changed for one reading works out its own terms; the table it was copied from keeps
// its.
TEST(TableTermsTest, ChangedCopyWorksOutItsOwn) {
  const VTable table = Stocks();
  const VColumn& founded = table.Columns()[6];
  ASSERT_TRUE(KeptYearNumber(table, founded));
  ASSERT_EQ(table.Terms().figure_words.size(), 7u);

  VTable copy = table;
  copy.MutableColumns()[6].samples = {"12", "40"};  // no years: a plain count
  copy.MutableColumns()[4].hidden = true;
  EXPECT_FALSE(KeptYearNumber(copy, copy.Columns()[6]));
  EXPECT_EQ(copy.Terms().figure_words.size(), 6u);
  EXPECT_TRUE(KeptYearNumber(table, founded));
  EXPECT_EQ(table.Terms().figure_words.size(), 7u);

  Vocab vocab;
  vocab.AddTable(table);
  ASSERT_TRUE(KeptYearNumber(vocab.Tables()[0], vocab.Tables()[0].Columns()[6]));
  vocab.MutableTables()[0].MutableColumns()[6].kind = "text";
  EXPECT_FALSE(KeptYearNumber(vocab.Tables()[0], vocab.Tables()[0].Columns()[6]));
}

// The words of the terms for `column_name` that a reading of `question` (lower case) finds.
std::vector<std::string> TermWordsFor(const Vocab& vocab, std::string_view question,
                                      std::string_view column_name) {
  const QuestionText in_question(question);
  std::vector<std::string> words;
  VisitTerms(
      vocab, {},
      [&](Term& term) {
        if (term.col != nullptr && term.col->name == column_name) words.push_back(term.words);
      },
      &in_question);
  std::sort(words.begin(), words.end());
  return words;
}

bool Holds(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The names a column's table gives it and the other forms of its cells are kept by the table;
// a copy changed for one reading names its columns afresh, and the table it was copied from
// keeps its names.
TEST(TableTermsTest, ChangedCopyNamesItsColumnsAfresh) {
  VTable films;
  films.ref = films.name = "films";
  films.AddColumn(Col("Major Genre", "text", {"Drama", "Comedy"}));
  films.AddColumn(Col("Studio City", "text", {"Tokyo", "Paris"}));
  films.AddColumn(Col("Gross", "number"));
  Vocab vocab;
  vocab.source_id = 1;
  vocab.AddTable(films);
  constexpr std::string_view kQuestion = "gross of japanese films by genre";
  EXPECT_TRUE(Holds(TermWordsFor(vocab, kQuestion, "Major Genre"), "genre"));
  EXPECT_FALSE(Holds(TermWordsFor(vocab, kQuestion, "Studio City"), "japanese"));

  Vocab changed = vocab;
  std::vector<VColumn>& columns = changed.MutableTables()[0].MutableColumns();
  columns[1].samples = {"Japan", "France"};  // a place now: "japanese" names its cell
  columns[2].chat = "genre";                 // another column is called "genre" now
  EXPECT_TRUE(Holds(TermWordsFor(changed, kQuestion, "Studio City"), "japanese"));
  EXPECT_FALSE(Holds(TermWordsFor(changed, kQuestion, "Major Genre"), "genre"));

  EXPECT_TRUE(Holds(TermWordsFor(vocab, kQuestion, "Major Genre"), "genre"));
  EXPECT_FALSE(Holds(TermWordsFor(vocab, kQuestion, "Studio City"), "japanese"));
}

// Readings on several threads at once over one table ask for its terms together: each gets the
// same terms, worked out once.
TEST(TableTermsTest, ThreadsShareOneWorkingOut) {
  const VTable table = Stocks();
  constexpr int kThreads = 8;
  std::vector<const TableTerms*> seen(kThreads, nullptr);
  std::vector<std::vector<std::string>> names(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int at = 0; at < kThreads; ++at) {
      threads.emplace_back([&, at] {
        seen[at] = &table.Terms();
        names[at] = EverydayColumnNames(table, table.Columns()[3], "close", nullptr);
      });
    }
  }
  for (int at = 1; at < kThreads; ++at) {
    EXPECT_EQ(seen[at], seen[0]);
    EXPECT_EQ(names[at], names[0]);
  }
}

}  // namespace
}  // namespace ks::answer
