// A column's meaning is a description: saving or clearing it leaves how questions read alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "answer/assembly/vocab_source.h"
#include "answer/check.h"
#include "answer/reader.h"
#include "orders_app.h"
#include "store/dictionary.h"
#include "store/dictionary_pages.h"

namespace ks::answer {
namespace {

using testing::kOrdersCsv;
using testing::OrdersApp;

class MeaningTest : public ::testing::Test {
 protected:
  MeaningTest() : vocabs_(env_.services()) {
    orders_ = env_.AddCsv(kOrdersCsv, "orders.csv").id;
    // As after an upload: the main measure, date and grouping are guessed and stored.
    vocabs_.GuessRoles(Context(), orders_, /*force=*/true);
    ref_ = vocabs_.VocabFor(Context(), orders_).vocab.Tables()[0].ref;
  }

  // Saves `fields` as the draft of `column` and publishes the source.
  void Publish(const std::string& column, const nlohmann::json& fields) {
    store::SaveDictDraft(env_.app().store(), orders_, ref_, column, env_.Admin().id, fields);
    store::PublishSource(env_.app().store(), orders_, env_.Admin().id);
  }

  // How "top 5 customers by amount" reads now: the first measure and grouping chosen and the
  // check's complaint (empty when none).
  struct Reading {
    std::string measure;
    std::string grouping;
    std::string problem;
  };
  Reading TopCustomersByAmount() {
    const Vocab vocab = vocabs_.VocabFor(Context(), orders_).vocab;
    const Calendar calendar = vocabs_.Calendar(Context());
    Parsed parsed = Parse(vocab, "top 5 customers by amount", calendar);
    Reading out;
    if (!parsed.choices.measures.empty()) out.measure = parsed.choices.measures[0].column;
    if (!parsed.choices.groupings.empty()) out.grouping = parsed.choices.groupings[0].column;
    if (auto invalid = Check(vocab, parsed.choices, calendar)) out.problem = invalid->what();
    return out;
  }

  store::DictEntry Entry(const std::string& column) {
    for (const store::DictEntry& entry : store::Dictionary(env_.app().store(), orders_)) {
      if (entry.column == column) return entry;
    }
    ADD_FAILURE() << "no dictionary row for " << column;
    return {};
  }

  OrdersApp env_;
  VocabSource vocabs_;
  int64_t orders_ = 0;
  std::string ref_;
};

TEST_F(MeaningTest, SavingOrClearingAMeaningKeepsTheColumnsRole) {
  const Reading before = TopCustomersByAmount();
  ASSERT_EQ(before.measure, "amount");
  ASSERT_EQ(before.problem, "");
  const store::DictEntry guessed = Entry("amount");
  ASSERT_EQ(guessed.role, "measure");
  ASSERT_TRUE(guessed.guessed);

  for (const std::string meaning : {"Order value", ""}) {
    SCOPED_TRACE("meaning \"" + meaning + "\"");
    Publish("amount", {{"meaning", meaning}});
    const store::DictEntry now = Entry("amount");
    EXPECT_EQ(now.meaning, meaning);
    EXPECT_EQ(now.role, guessed.role);
    EXPECT_EQ(now.is_main, guessed.is_main);
    EXPECT_EQ(now.format, guessed.format);
    EXPECT_EQ(now.guessed, guessed.guessed);
    const Reading after = TopCustomersByAmount();
    EXPECT_EQ(after.measure, before.measure);
    EXPECT_EQ(after.grouping, before.grouping);
    EXPECT_EQ(after.problem, "");
  }

  // Still a guess: a later guess may replace it, and the meaning stays.
  EXPECT_TRUE(vocabs_.GuessRoles(Context(), orders_, /*force=*/true));
  Publish("amount", {{"meaning", "Order value"}});
  EXPECT_TRUE(vocabs_.GuessRoles(Context(), orders_, /*force=*/true));
  EXPECT_EQ(Entry("amount").meaning, "Order value");
  EXPECT_EQ(Entry("amount").role, "measure");
}

TEST_F(MeaningTest, FieldsLeftOutKeepThePendingDraftOrThePublishedValues) {
  store::Store& st = env_.app().store();
  const int64_t admin = env_.Admin().id;
  // A person's role, published; then a draft that names a format only.
  Publish("qty", {{"role", "measure"}, {"chat_name", "Units"}});
  EXPECT_FALSE(Entry("qty").guessed);
  store::SaveDictDraft(st, orders_, ref_, "qty", admin, {{"format", "number"}});
  store::SaveDictDraft(st, orders_, ref_, "qty", admin, {{"meaning", "Units sold"}});
  store::PublishSource(st, orders_, admin);
  const store::DictEntry qty = Entry("qty");
  EXPECT_EQ(qty.role, "measure");
  EXPECT_EQ(qty.chat_name, "Units");
  EXPECT_EQ(qty.format, "number");
  EXPECT_EQ(qty.meaning, "Units sold");
  EXPECT_FALSE(qty.guessed);

  // Naming a role, even the guessed one, makes it the person's.
  Publish("amount", {{"role", "measure"}});
  EXPECT_FALSE(Entry("amount").guessed);
  EXPECT_FALSE(vocabs_.GuessRoles(Context(), orders_, /*force=*/true));

  EXPECT_THROW(store::SaveDictDraft(st, orders_, ref_, "qty", admin, {{"role", "amount"}}),
               InvalidArgument);
}

}  // namespace
}  // namespace ks::answer
