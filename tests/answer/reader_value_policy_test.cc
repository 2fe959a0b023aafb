/*
 * Checks which cell values of a column may be shown to a model, and when a query names a value
 * from a personal column. Text is first cut into plain words, and a value counts as named when its
 * words stand in the question. ValuesFor picks between all samples and only the named ones by
 * where the model runs. The last tests work on one small vocabulary, where a column is personal by
 * its name or by its mark, and apply that to structured choices and to raw SQL.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answer/value_policy.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Case is folded and accents stay, while a run of other characters becomes one space, with none
// left at the ends: the comma and space in "São-Paulo, BR!" give a single gap.
TEST(ValueWords, KeepsLettersAndDigits) {
  EXPECT_EQ(ValueWords("São-Paulo, BR!"), "são paulo br");
  EXPECT_EQ(ValueWords("  --  "), "");
  EXPECT_EQ(ValueWords("Tier 1"), "tier 1");
}

// Plurals match in both directions for "laptop", but "city" in the question does not name
// "Cities", though "cities" names "City". A value without letters or digits is never named, else
// "---" would match every question.
TEST(NamesValue, MatchesWholeWordsWithPluralForms) {
  struct Case {
    const char* question;
    const char* value;
    bool named;
  };
  const Case cases[] = {
      {"sales in new york last month", "New York", true},
      {"sales in new york last month", "York City", false},
      {"city sales", "Cities", false},
      {"cities", "City", true},
      {"northern sales", "North", false},
      {"boxes shipped", "Box", true},
      {"sale of laptops", "Laptop", true},
      {"laptop sales", "Laptops", true},
      {"anything", "---", false},
      {"anything", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NamesValue(QuestionWords(c.question), c.value), c.named)
        << c.question << " / " << c.value;
  }
}

// The "---" sample has no words, so it shows up only where the whole list is passed on.
VColumn Cities() {
  VColumn column;
  column.name = "city";
  column.samples = {"Mumbai", "New York", "---", "Pune"};
  return column;
}

// Both the provider and the host decide: a loopback address is not enough for "openai", and
// "ollama" with an empty or unreadable address is not taken as local.
TEST(ValuesFor, SendsEveryValueOnlyToAModelOnThisMachine) {
  const std::string question = "sales in Mumbai";
  struct Case {
    std::string provider, base_url;
    bool all;
  };
  const Case cases[] = {
      {"ollama", "http://localhost:11434", true},
      {"ollama", "http://127.0.0.1:11434/", true},
      {"ollama", "http://[::1]:11434", true},
      // A local server kind on another machine: the values travel over the network.
      {"ollama", "http://gpu-box.internal:11434", false},
      {"ollama", "http://10.0.0.7:11434", false},
      {"ollama", "", false},
      {"ollama", "not an address", false},
      {"openai", "", false},
      {"openai", "http://localhost:8080", false},  // a cloud service stays a cloud service
      {"somethingelse", "http://localhost:9000", true},
      {"somethingelse", "https://models.example.com", false},
  };
  for (const Case& c : cases) {
    const ModelPlace model{.provider = c.provider, .base_url = c.base_url};
    const std::vector<std::string> shown = ValuesFor(&model, question)(Cities());
    if (c.all) {
      EXPECT_EQ(shown, Cities().samples) << c.provider << " " << c.base_url;
    } else {
      EXPECT_THAT(shown, ElementsAre("Mumbai")) << c.provider << " " << c.base_url;
    }
  }
  // With no model given, nothing is held back.
  EXPECT_EQ(ValuesFor(nullptr, question)(Cities()), Cities().samples);
  EXPECT_THAT(ValuesInQuestion("sales")(Cities()), IsEmpty());
  EXPECT_EQ(AllValues()(Cities()), Cities().samples);
}

// "region" is marked personal in staff but not in orders, so the answer depends on the table
// named; "phone" has no mark and can be caught only by its name.
Vocab People() {
  return reader::VocabFromJson(nlohmann::json::parse(R"({
    "tables": [
      {"ref": "orders", "columns": [{"name": "region", "kind": "text"}, {"name": "phone", "kind": "text"},
                                    {"name": "company", "kind": "text"}, {"name": "holder", "kind": "text", "personal": true}]},
      {"ref": "staff", "columns": [{"name": "region", "kind": "text", "personal": true}]}]})"));
}

// "company" holds the letters "pan" and is still not personal, while "PAN card" is.
TEST(PersonalColumn, ReadsNamesMarksAndTheNamedTable) {
  const Vocab vocab = People();
  EXPECT_TRUE(PersonalColumn(vocab, "", "Customer Email"));
  EXPECT_FALSE(PersonalColumn(vocab, "", "company"));
  EXPECT_TRUE(PersonalColumn(vocab, "", "PAN card"));
  EXPECT_FALSE(PersonalColumn(vocab, "orders", "region"));
  // With no table named, a mark in one table is enough: staff makes "region" personal here.
  EXPECT_TRUE(PersonalColumn(vocab, "", "region"));
  EXPECT_TRUE(PersonalColumn(vocab, "orders", "holder"));
}

bool Names(const Vocab* vocab, const Choices& choices) {
  return ChoicesNamePersonalValue(vocab, &choices);
}

TEST(ChoicesNamePersonalValue, LooksAtFiltersWithValues) {
  const Vocab vocab = People();
  // Setting share_of puts the filters in that list instead of the main one, as a personal value in
  // either must be found.
  const auto with = [](std::string table, std::vector<Filter> filters, bool share_of = false) {
    Choices choices;
    choices.table = std::move(table);
    (share_of ? choices.share_of : choices.filters) = std::move(filters);
    return choices;
  };
  const Filter holder_is{.column = "holder", .op = "=", .values = {"Asha"}};
  // A null check carries no value, so it names nobody even on a personal column.
  const Filter holder_null{.column = "holder", .op = "is_null"};
  const Filter region_is{.column = "region", .op = "=", .values = {"North"}};
  EXPECT_TRUE(Names(&vocab, with("orders", {holder_is})));
  EXPECT_TRUE(Names(&vocab, with("orders", {holder_is}, true)));
  EXPECT_FALSE(Names(&vocab, with("orders", {holder_null})));
  EXPECT_FALSE(Names(&vocab, with("orders", {region_is})));
  EXPECT_TRUE(Names(&vocab, with("", {region_is})));
  EXPECT_FALSE(Names(nullptr, with("", {region_is})));
  EXPECT_FALSE(ChoicesNamePersonalValue(&vocab, nullptr));
  // The row right after a named holder names that holder.
  Choices after = with("orders", {});
  after.row_place = RowPlace{.place = "after", .column = "holder", .value = "Asha"};
  EXPECT_TRUE(Names(&vocab, after));
  // Assigning a fresh RowPlace also drops the column and value set above.
  after.row_place = RowPlace{.place = "first"};
  EXPECT_FALSE(Names(&vocab, after));
}

// The literal need not be compared with the personal column: selecting phone where company =
// 'North' already counts. The number 5 does not count as a literal here, and SQL that cannot be
// read is taken as naming a person.
TEST(SqlNamesPersonalValue, NeedsALiteralAndAPersonalColumn) {
  const Vocab vocab = People();
  const std::pair<const char*, bool> cases[] = {
      {"SELECT phone FROM orders", false},
      {"SELECT phone FROM orders WHERE company = 'North'", true},
      {"SELECT \"phone\" FROM orders WHERE company = 'x'", true},
      {"SELECT company FROM orders WHERE company = 'x'", false},
      {"SELECT phone FROM orders WHERE id = 5", false},
      {"SELECT phone FROM orders WHERE company = 'open", true},  // unreadable
  };
  for (const auto& [sql, want] : cases) EXPECT_EQ(SqlNamesPersonalValue(&vocab, sql), want) << sql;
  EXPECT_FALSE(SqlNamesPersonalValue(nullptr, "SELECT phone FROM t WHERE a = 'x'"));
}

}  // namespace
}  // namespace ks::answer
