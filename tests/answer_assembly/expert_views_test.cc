// Published saved views on a loaded CSV: they reach the vocabulary, the reader and the model's
// reading prompt.
#include <gtest/gtest.h>

#include "answer/assembly/vocab_source.h"
#include "answer/engine/model_reading.h"
#include "answer/reader.h"
#include "answer/saved_views_vocab.h"
#include "answer/value_policy.h"
#include "orders_app.h"
#include "store/saved_views.h"

namespace ks::answer {
namespace {

using testing::kOrdersCsv;
using testing::OrdersApp;

// Loads one CSV as a source and keeps the reference of its table, which the views select from.
// That takes one assembly before any view is published, so the later VocabFor calls must pick up
// views added since.
class ExpertViewsTest : public ::testing::Test {
 protected:
  ExpertViewsTest() : vocabs_(env_.services()) {
    orders_ = env_.AddCsv(kOrdersCsv, "orders.csv");
    table_ref_ = vocabs_.VocabFor(Context(), orders_.id).vocab.Tables()[0].ref;
  }

  // Stores a view and, if asked, the result of its check: the columns with their types and the
  // sample values of region. Without that result the view does not reach the vocabulary.
  store::SavedView Publish(std::string name, std::string ref, std::vector<std::string> synonyms,
                           bool with_columns) {
    store::SavedView view;
    view.source_id = orders_.id;
    view.name = std::move(name);
    view.ref = std::move(ref);
    view.sql = "SELECT order_date, region, amount FROM \"" + table_ref_ + "\" WHERE amount > 400";
    view.synonyms = std::move(synonyms);
    store::AddSavedView(env_.app().store(), view);
    if (with_columns) {
      // The id is not set in this function, so it has to come from AddSavedView, and the check can
      // only be stored after it. Callers use the id of the returned copy as well, for instance to
      // retire the view.
      store::SetViewCheck(env_.app().store(), view.id,
                          std::vector<store::ViewColumn>{{"order_date", "date", "DATE"},
                                                         {"region", "text", "VARCHAR"},
                                                         {"amount", "number", "DOUBLE"}},
                          {{"region", {"North", "South", "East"}}}, "");
    }
    return view;
  }

  // Must stay above vocabs_: members are initialised in the order of declaration, and vocabs_ is
  // built from env_.services().
  OrdersApp env_;
  VocabSource vocabs_;
  store::Source orders_;
  std::string table_ref_;
};

TEST_F(ExpertViewsTest, APublishedViewIsReadAgainstByItsSynonym) {
  Publish("Invoiced orders", "view_invoiced_orders", {"billed orders"}, true);
  Publish("Unchecked", "view_unchecked", {}, false);
  const store::SavedView retired = Publish("Old orders", "view_old_orders", {}, true);
  store::RetireSavedView(env_.app().store(), retired.id);

  VocabSource::Assembled got = vocabs_.VocabFor(Context(), orders_.id);
  // Of the three views only the checked one that is still published remains. The other two each
  // fail on one point: one was never checked, the other was retired.
  ASSERT_EQ(got.vocab.Views().size(), 1u);
  EXPECT_EQ(got.vocab.Table("view_unchecked"), nullptr);
  EXPECT_EQ(got.vocab.Table("view_old_orders"), nullptr);
  const VTable* view = got.vocab.Table("view_invoiced_orders");
  ASSERT_NE(view, nullptr);
  // These are the values stored with the check, in the same order.
  EXPECT_EQ(view->Column("region")->samples, (std::vector<std::string>{"North", "South", "East"}));

  const Calendar calendar = vocabs_.Calendar(Context());
  // Uses the synonym "billed orders", not the view's name, so the match can only come through the
  // synonym.
  const std::string question = "show billed orders by month";
  const Parsed parsed = Parse(got.vocab, question, calendar);
  EXPECT_EQ(parsed.choices.table, "view_invoiced_orders");

  // The model is told about the view only when the question names it.
  const std::string prompt = ReadingPrompt(got.vocab, question, parsed, calendar, {}, AllValues());
  EXPECT_NE(prompt.find("view_invoiced_orders"), std::string::npos);
  // Shares just the word "orders" with the view's name and synonym, which is not enough to bring
  // the view into the prompt.
  const std::string other = "show orders by region";
  EXPECT_EQ(
      ReadingPrompt(got.vocab, other, Parse(got.vocab, other, calendar), calendar, {}, AllValues())
          .find("view_invoiced_orders"),
      std::string::npos);
}

TEST_F(ExpertViewsTest, ADraftUnderACatalogueReferenceStandsInForTheTable) {
  // A published view cannot take a catalogue table's place...
  Publish("Orders", table_ref_, {}, true);
  VocabSource::Assembled got = vocabs_.VocabFor(Context(), orders_.id);
  // An empty view_sql shows that the reference still leads to the loaded table, although the view
  // was published with its columns checked.
  EXPECT_TRUE(got.vocab.Table(table_ref_)->view_sql.empty());
  // ...but a draft being tried does.
  got.vocab.AddView(NewViewTable(-1, "Orders", table_ref_,
                                 "SELECT region FROM \"" + table_ref_ + "\"", nullptr,
                                 {{"region", "text", "VARCHAR"}}, {}));
  // The draft was given the id -1, so finding it here shows that the lookup now returns the draft
  // in place of the table.
  EXPECT_EQ(got.vocab.Table(table_ref_)->view_id, -1);
}

}  // namespace
}  // namespace ks::answer
