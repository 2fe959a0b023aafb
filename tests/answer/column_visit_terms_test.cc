// The names and cell forms a question's visit of a table's columns finds, with the parts that
// need no question kept by the table, and found afresh once the table's columns change.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"
#include "answer/words.h"

namespace ks::answer {
namespace {

VColumn VisitCol(std::string name, std::string kind, std::vector<std::string> samples = {}) {
  VColumn column;
  column.name = std::move(name);
  column.chat = Words(column.name);
  column.kind = std::move(kind);
  column.samples = std::move(samples);
  return column;
}

// Each kind of name the visit keeps a part of: a product with its size last, a person's name
// written surname first, a one-letter code said after its column's name, initials, a unit,
// a "value" word, a name cut short, and the fields of a flattened record.
Vocab VisitVocab() {
  VTable table;
  table.ref = table.name = "orders";
  table.AddColumn(VisitCol("Item", "text", {"Hawaiian Pizza Large", "Latte"}));
  table.AddColumn(VisitCol("Player Name", "text", {"Doe, Jane", "Smith, Bob"}));
  table.AddColumn(VisitCol("grade", "text", {"A", "B"}));
  table.AddColumn(VisitCol("Hours_Played_Weekly", "number"));
  table.AddColumn(VisitCol("distance_km", "number"));
  table.AddColumn(VisitCol("carbonIntensity_value", "number"));
  table.AddColumn(VisitCol("life_expect", "number"));
  table.AddColumn(VisitCol("life_birth_year", "number"));
  table.AddColumn(VisitCol("life_death_year", "number"));
  Vocab vocab;
  vocab.AddTable(std::move(table));
  return vocab;
}

struct FoundTerm {
  std::string words;
  std::string column;
  std::string value;
  bool operator==(const FoundTerm&) const = default;
};

std::vector<FoundTerm> TermsForQuestion(const Vocab& vocab, const std::string& question) {
  const QuestionText text(question);
  std::vector<FoundTerm> found;
  VisitTerms(
      vocab, {},
      [&](Term& term) {
        found.push_back({term.words, term.col == nullptr ? "" : term.col->name, term.value});
      },
      &text);
  return found;
}

bool HasTerm(const std::vector<FoundTerm>& terms, const FoundTerm& wanted) {
  return std::find(terms.begin(), terms.end(), wanted) != terms.end();
}

TEST(ColumnVisitTermsTest, FindsEachKeptForm) {
  const Vocab vocab = VisitVocab();
  const struct {
    std::string question;
    FoundTerm term;
  } kCases[] = {
      {"how many large hawaiian pizza were sold",
       {"large hawaiian pizza", "Item", "Hawaiian Pizza Large"}},
      {"points of jane doe", {"jane doe", "Player Name", "Doe, Jane"}},
      {"how many students are in grade b", {"grade b", "grade", "B"}},
      {"average hpw", {"hpw", "Hours_Played_Weekly", ""}},
      {"total distance", {"distance", "distance_km", ""}},
      {"highest carbon intensity", {"carbon intensity", "carbonIntensity_value", ""}},
      {"average life expectancy", {"life expectancy", "life_expect", ""}},
      {"earliest birth year", {"birth year", "life_birth_year", ""}},
  };
  for (const auto& test : kCases) {
    // Asked twice: the second reading takes the kept parts.
    for (int reading = 0; reading < 2; ++reading) {
      EXPECT_TRUE(HasTerm(TermsForQuestion(vocab, test.question), test.term))
          << test.question << " -> " << test.term.words;
    }
  }
}

// What the table keeps must follow its cells: a cell with its size last found after the column
// is changed, and the one it replaced no more.
TEST(ColumnVisitTermsTest, FollowsChangedCells) {
  Vocab vocab = VisitVocab();
  const FoundTerm pizza{"large hawaiian pizza", "Item", "Hawaiian Pizza Large"};
  const FoundTerm latte{"extra large latte", "Item", "Latte Extra Large"};
  ASSERT_TRUE(HasTerm(TermsForQuestion(vocab, "how many large hawaiian pizza"), pizza));
  ASSERT_FALSE(HasTerm(TermsForQuestion(vocab, "how many extra large latte"), latte));
  vocab.MutableTables().front().MutableColumns().front().samples = {"Latte Extra Large", "Tea"};
  EXPECT_TRUE(HasTerm(TermsForQuestion(vocab, "how many extra large latte"), latte));
  EXPECT_FALSE(HasTerm(TermsForQuestion(vocab, "how many large hawaiian pizza"), pizza));
}

// A question that says none of the names or cells is given none of them.
TEST(ColumnVisitTermsTest, QuestionSayingNoneGetsNone) {
  const Vocab vocab = VisitVocab();
  EXPECT_TRUE(TermsForQuestion(vocab, "how many rows are there").empty());
}

}  // namespace
}  // namespace ks::answer
