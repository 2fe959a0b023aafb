/*
 * Files correction items in a test store and checks the suggestions, fixes and decisions that come
 * out of them. The fixture writes an item as JSON text, the learner reads it back by id with its
 * suggestions worked out, and a fix is then chosen from them or the item is dismissed. What the
 * answer assumed and what the person picked are both built as choices text, so a case differs from
 * its neighbour only in the period, filter or measure column under test. The tests of rule
 * sentences and of a fix's JSON form need no store.
 */
#include "learn/review_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "learn/learn_fixture.h"
#include "store/review.h"

namespace ks::learn {
namespace {

using ks::testing::CodeOf;
using testing::LearnTest;

// Choices of the invoices fixture: sales (or another measure column), with a period and filters.
std::string ChoicesText(std::string period = "", std::string filters = "",
                        std::string column = "amount") {
  // Period and filters are pasted in as ready JSON, so an empty argument leaves its key out
  // instead of writing an empty value. The object is closed only on return, after the optional
  // keys.
  std::string text =
      R"({"table":"invoices","measures":[{"name":"","column":")" + column + R"(","agg":"sum"}])";
  if (!period.empty()) text += R"(,"period":)" + period;
  if (!filters.empty()) text += R"(,"filters":)" + filters;
  return text + "}";
}
// The end is the first day after the period: last month ends on 2025-06-01, the very day this
// month starts.
const std::string kThisMonth = R"({"phrase":"this month","start":"2025-06-01","end":"2025-07-01"})";
const std::string kLastMonth = R"({"phrase":"last month","start":"2025-05-01","end":"2025-06-01"})";
const std::string kNotWest = R"([{"column":"region","op":"!=","values":["West"]}])";

// Adds to the learner fixture a way to put an item of a chosen shape into the store, and one to
// read its suggestion labels in order.
class ReviewItemsTest : public LearnTest {
 protected:
  // Files a waiting item on the fixture's source; `assumed_choices` and `picked` as JSON text
  // ("" for none).
  int64_t File(std::string question, std::string assumed_choices, std::string picked,
               std::string sql = "", std::string kind = "correction", std::string expert = "") {
    // Question, headline and answer_id are written for every item; choices and sql only when
    // given, so an item can stand for an answer built from choices or for one from a written
    // query.
    nlohmann::json assumed = {{"question", question}, {"headline", "Sales: 10"}, {"answer_id", 7}};
    if (!assumed_choices.empty()) assumed["choices"] = nlohmann::json::parse(assumed_choices);
    if (!sql.empty()) assumed["sql"] = sql;
    // With nothing picked the fix is stored as an empty object, {}, not as null or empty text.
    nlohmann::json fix = nlohmann::json::object();
    if (!picked.empty()) {
      fix = {{"kind", "choices"},
             {"choices", nlohmann::json::parse(picked)},
             {"answer_id", 8},
             {"headline", "Sales: 12"}};
    }
    store::ReviewItem item{
        .source_id = source_, .assumed = assumed.dump(), .fix = fix.dump(), .kind = kind};
    // This has to run before item.id is used: the update below and the return value both take the
    // id from the item passed in here.
    store::AddReviewItem(store(), item);
    if (!expert.empty()) {
      // The expert state is set by a separate update of its column, because the item built above
      // does not carry it.
      store().Write([&](store::Conn& conn) {
        conn.Run("UPDATE review_items SET expert = ? WHERE id = ?", expert, item.id);
      });
    }
    return item.id;
  }

  // Keeps the order of the suggestions, so comparing with a list of labels also checks which one
  // comes first.
  static std::vector<std::string> Labels(const Item& item) {
    std::vector<std::string> labels;
    for (const Suggestion& s : item.suggestions) labels.push_back(s.label);
    return labels;
  }
};

// Compares the labels of each case as a whole list, so a missing, extra or reordered suggestion
// fails. Where an alternative was picked, saving it comes first, and a rule or word follows only
// if the difference between assumed and picked can be put as one. In "sales this month lately",
// moved to last month, the measure and the period phrase explain all words but "lately", so that
// word is tied to last month.
TEST_F(ReviewItemsTest, SuggestionsFollowWhatThePersonCorrected) {
  struct Case {
    const char* name;
    // The cases are filled by position and these six fields are all strings, so two swapped values
    // would still compile and test something else. An empty string leaves that part out of the
    // filed item.
    std::string question, assumed, picked, sql, kind, expert;
    std::vector<std::string> labels;
  };
  const std::string save = "Save the corrected answer as verified";
  // The filter cases mark where a filter becomes a rule: != West does, = West does not, and a
  // filter that was already assumed does not, even with the column spelled REGION, so case is
  // ignored there. The measure cases do the same for words: "lately" is tied to customer only
  // because the picked column differs from the assumed amount.
  const std::vector<Case> cases = {
      {"no alternative picked, choices ran", "sales", ChoicesText(), "", "", "correction", "", {}},
      {"a query the model wrote",
       "sales",
       "",
       "",
       "SELECT 1",
       "correction",
       "",
       {"Save a corrected query as verified"}},
      {"a leftover word and a found period",
       "sales this month lately",
       ChoicesText(kThisMonth),
       ChoicesText(kLastMonth),
       "",
       "correction",
       "",
       {save, "Add a rule: \u201clately\u201d means last month"}},
      {"no period phrase and no leftover words",
       "sales",
       ChoicesText(kThisMonth),
       ChoicesText(kLastMonth),
       "",
       "correction",
       "",
       {save, "Add a rule: questions without a period mean last month"}},
      {"a != filter",
       "sales",
       ChoicesText(),
       ChoicesText("", kNotWest),
       "",
       "correction",
       "",
       {save, "Add a rule: In answers from invoices, keep only rows where region is not West."}},
      {"an = filter",
       "sales",
       ChoicesText(),
       ChoicesText("", R"([{"column":"region","op":"=","values":["West"]}])"),
       "",
       "correction",
       "",
       {save}},
      {"a filter already assumed",
       "sales",
       ChoicesText("", kNotWest),
       ChoicesText("", R"([{"column":"REGION","op":"!=","values":["West"]}])"),
       "",
       "correction",
       "",
       {save}},
      {"the same measure with leftover words",
       "sales lately",
       ChoicesText(),
       ChoicesText(),
       "",
       "correction",
       "",
       {save}},
      {"another measure with leftover words",
       "sales lately",
       ChoicesText(),
       ChoicesText("", "", "customer"),
       "",
       "correction",
       "",
       {save, "Add a word: \u201clately\u201d means customer"}},
      {"an expert's query goes first",
       "sales",
       "",
       "",
       "SELECT 1",
       "expert",
       R"({"sql":"SELECT 2","by_name":"Eve"})",
       {"Publish the expert's query as a verified answer", "Save a corrected query as verified"}},
      {"an expert state without a query",
       "sales",
       "",
       "",
       "SELECT 1",
       "expert",
       R"({"by_name":"Eve"})",
       {"Save a corrected query as verified"}},
  };
  // Built without a model, so the labels must come from the stored item alone. Items of earlier
  // cases stay in the same store; each case reads its own by id.
  auto learner = MakeLearner({}, /*with_model=*/false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t id = File(c.question, c.assumed, c.picked, c.sql, c.kind, c.expert);
    const Item item = Detail(*learner, ctx_, id);
    EXPECT_EQ(Labels(item), c.labels);
    const nlohmann::ordered_json json = ItemToJson(item);
    // An item without suggestions, as in the first case, must still give an empty array and not
    // null.
    EXPECT_TRUE(json["suggestions"].is_array());
    EXPECT_EQ(json["question"], c.question);
  }
}

// Labels are what a person reads; here the fix behind each suggestion is compared as dumped text,
// which also pins the order of keys and shows that unset fields are left out.
TEST_F(ReviewItemsTest, SuggestedFixesCarryWhatTheyPublish) {
  auto learner = MakeLearner({}, false);
  const Item sql = Detail(*learner, ctx_, File("sales", "", "", "SELECT 1"));
  // ASSERT and not EXPECT, since the next line indexes the list and must not run if it is empty.
  ASSERT_EQ(sql.suggestions.size(), 1u);
  EXPECT_EQ(FixToJson(sql.suggestions[0].fix).dump(),
            R"({"kind":"verified","question":"sales","sql":"SELECT 1"})");

  const Item filter =
      Detail(*learner, ctx_, File("sales", ChoicesText(), ChoicesText("", kNotWest)));
  ASSERT_EQ(filter.suggestions.size(), 2u);
  EXPECT_EQ(FixToJson(filter.suggestions[1].fix).dump(),
            R"({"kind":"rule","rule":{"kind":"default_filter","table":"invoices","filter":)"
            R"({"column":"region","op":"!=","values":["West"]}},"sentence":"In answers from )"
            R"(invoices, keep only rows where region is not West."})");
  // "corrected" takes the headline of the picked alternative, Sales: 12, not the assumed Sales:
  // 10.
  const nlohmann::ordered_json json = ItemToJson(filter);
  EXPECT_EQ(json["corrected"], "Sales: 12");
  EXPECT_EQ(json["suggestions"][0]["detail"],
            "Everyone asking this question (or the same in other words) gets this answer, with "
            "the Verified badge.");
  // A rule suggestion has no detail and its key is left out. The check uses contains because
  // operator[] on a mutable object would add the key.
  EXPECT_FALSE(json["suggestions"][1].contains("detail"));

  const Item word =
      Detail(*learner, ctx_, File("sales lately", ChoicesText(), ChoicesText("", "", "customer")));
  // The picked measure is a column of the table, so the word points to table and column, and no
  // measure_id is written.
  EXPECT_EQ(FixToJson(word.suggestions[1].fix).dump(),
            R"({"kind":"word","word":"lately","table":"invoices","column":"customer"})");
}

// Without a fix from the caller, ItemFix takes the item's first suggestion and throws if there is
// none. A fix that is passed in wins, even for an item with no suggestions. The expert item holds
// two queries, SELECT 1 from the answer and SELECT 2 from the expert; the expert's suggestion is
// listed first, so SELECT 2 is chosen.
TEST_F(ReviewItemsTest, ItemFixChoosesTheFirstSuggestionOrRefuses) {
  auto learner = MakeLearner({}, false);
  const int64_t nothing = File("sales", ChoicesText(), "");
  EXPECT_EQ(CodeOf([&] { ItemFix(*learner, ctx_, nothing, std::nullopt); }),
            "KS3-5002 choose a fix: this item has no correction to save as verified");
  EXPECT_EQ(ItemFix(*learner, ctx_, nothing, Fix{.kind = "rule"}).second.kind, "rule");

  const int64_t expert = File("sales", "", "", "SELECT 1", "expert", R"({"sql":"SELECT 2"})");
  const auto [item, fix] = ItemFix(*learner, ctx_, expert, std::nullopt);
  EXPECT_EQ(fix.sql, "SELECT 2");
  EXPECT_EQ(item.suggestions[0].detail,
            "This question, and others that mean the same, get the answer of the query the "
            "expert wrote.");
  EXPECT_EQ(CodeOf([&] { ItemFix(*learner, ctx_, 999, std::nullopt); }),
            "KS3-5004 no such review item");
}

// A dismissal sets the status, keeps the note and records its kind in the published field. The
// order of calls matters: the second Dismiss fails with KS3-2012 because the first has already
// decided the item.
TEST_F(ReviewItemsTest, DismissDecidesOnceAndKeepsTheFix) {
  auto learner = MakeLearner({}, false);
  const int64_t id = File("sales", ChoicesText(), ChoicesText(kLastMonth));
  const store::User admin = AddUser("admin", "admin");
  Dismiss(*learner, ctx_, admin.id, id, "not a fault");
  const store::ReviewDetail stored = store::Review(store(), id);
  EXPECT_EQ(stored.item.status, "dismissed");
  EXPECT_EQ(stored.note, "not a fault");
  // Compared as parsed JSON, so spacing in the stored text makes no difference.
  EXPECT_EQ(nlohmann::json::parse(stored.published), nlohmann::json({{"kind", "dismissed"}}));
  // The picked period is still in the fix text, so dismissing an item does not wipe what the
  // person corrected.
  EXPECT_NE(stored.item.fix.find("last month"), std::string::npos);

  EXPECT_EQ(CodeOf([&] { Dismiss(*learner, ctx_, admin.id, id, ""); }), "KS3-2012");
  EXPECT_EQ(CodeOf([&] { Dismiss(*learner, ctx_, admin.id, 999, ""); }),
            "KS3-5004 no such review item");
}

// The wording depends on the kind and on which fields are filled. A word rule with both a measure
// and a phrase reads as the period, as "lately" shows; without a phrase it names the measure or
// the column. An unknown kind, or a default_filter without a filter, falls back to the bare name
// of the kind.
TEST(RuleSentence, ReadsEachKindOfRule) {
  const answer::Filter not_west{.column = "region", .op = "!=", .values = {"West"}};
  // One value is an integer and the other a double, yet both print without decimals, and the
  // column loses its underscore: "order year is none of 2023, 2024".
  const answer::Filter years{.column = "order_year", .op = "not_in", .values = {2023, 2024.0}};
  // This operator has no wording of its own: it is printed as it stands, followed by both values.
  const answer::Filter between{.column = "amount", .op = "between", .values = {1, 2}};
  struct Case {
    answer::RuleMachine rule;
    std::string sentence;
  };
  // A filter rule with a table begins "In answers from sales", one without a table "In every
  // answer".
  const std::vector<Case> cases = {
      {{.kind = "date_column", .table = "sales", .column = "ship_date"},
       "Periods in sales apply to ship_date."},
      {{.kind = "default_period", .phrase = "last month"},
       "A question that names no period means last month."},
      {{.kind = "default_filter", .table = "sales", .filter = not_west},
       "In answers from sales, keep only rows where region is not West."},
      {{.kind = "default_filter", .filter = years},
       "In every answer, keep only rows where order year is none of 2023, 2024."},
      {{.kind = "default_filter", .filter = between},
       "In every answer, keep only rows where amount between 1, 2."},
      {{.kind = "default_filter"}, "default_filter"},
      {{.kind = "word", .word = "lately", .measure = "revenue", .phrase = "last month"},
       "\u201clately\u201d means last month."},
      {{.kind = "word", .word = "takings", .measure = "revenue"},
       "\u201ctakings\u201d means the measure revenue."},
      {{.kind = "word", .word = "buyer", .column = "customer"},
       "\u201cbuyer\u201d means the column customer."},
      {{.kind = "mystery"}, "mystery"},
  };
  for (const Case& c : cases) EXPECT_EQ(RuleSentence(c.rule), c.sentence);
}

// Set fields are written in a fixed order and empty ones left out, except kind: a blank Fix still
// gives {"kind":""}. Comparing the dumps before and after the trip catches a field that is written
// but not read back.
TEST(FixJson, KeysInOrderAndReadBack) {
  Fix fix{.kind = "word",
          .question = "q",
          .word = "takings",
          .table = "t",
          .column = "c",
          .measure_id = 4,
          .also_verified = true};
  // The nested rule drops its unset fields in the same way, so only kind, word and column appear
  // inside it.
  fix.rule = answer::RuleMachine{.kind = "word", .word = "takings", .column = "c"};
  EXPECT_EQ(FixToJson(fix).dump(),
            R"({"kind":"word","question":"q","rule":{"kind":"word","word":"takings","column":"c"},)"
            R"("word":"takings","table":"t","column":"c","measure_id":4,"also_verified":true})");
  EXPECT_EQ(FixToJson(Fix{}).dump(), R"({"kind":""})");
  // Plain json sorts its keys, so the second dump can match only because FixToJson sets the order
  // itself.
  const Fix back = FixFromJson(nlohmann::json::parse(FixToJson(fix).dump()));
  EXPECT_EQ(FixToJson(back).dump(), FixToJson(fix).dump());
  // Choices that name no table read as none.
  EXPECT_FALSE(FixFromJson(nlohmann::json::parse(R"({"kind":"verified","choices":{}})")).choices);
}

}  // namespace
}  // namespace ks::learn
