/*
 * Runs VocabSource against a test app with small CSV files, from a stored source to the vocabulary
 * that questions are read with. The vocabulary comes from the stored snapshot of the last source
 * test, from sample values queried from the source, and from what people stored about it (names,
 * roles, meanings, measures, rules, views). The tests check what is kept between calls and what
 * makes it new, that guesses give way to a person's choice, and how a source, a calendar and the
 * builder's lists are chosen.
 */
#include "answer/assembly/vocab_source.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "answer/assembly/choice_words.h"
#include "answer/assembly/templates.h"
#include "answer/check.h"
#include "answer/suggest.h"
#include "errcodes/error.h"
#include "orders_app.h"
#include "store/column_semantics.h"
#include "store/dictionary.h"
#include "store/rules_measures.h"
#include "store/saved_views.h"
#include "store/sources.h"
#include "store/store.h"
#include "support/error_text.h"

namespace ks::answer {
namespace {

using testing::CountingSource;
using testing::kOrdersCsv;
using testing::kTicketsCsv;
using testing::OrdersApp;

using ::ks::testing::CodeOf;

class VocabSourceTest : public ::testing::Test {
 protected:
  VocabSourceTest() : vocabs_(env_.services()) {}

  // Members are built in the order of declaration, and vocabs_ takes its services from env_, so
  // env_ has to stay first.
  OrdersApp env_;
  VocabSource vocabs_;
};

TEST_F(VocabSourceTest, OrdersReadAsMoneyByDateAndRegion) {
  store::Source orders = env_.AddCsv(kOrdersCsv, "orders.csv");
  // VocabFor opens the source by its id and returns the opened source together with the
  // vocabulary. Vocab, used further down, takes a source that is already open.
  VocabSource::Assembled got = vocabs_.VocabFor(Context(), orders.id);
  ASSERT_EQ(got.vocab.Tables().size(), 1u);
  const VTable& table = got.vocab.Tables()[0];
  EXPECT_EQ(got.vocab.kind, "file");
  EXPECT_EQ(got.opened.stored.id, orders.id);

  std::optional<MainMeasureOf> main = MainMeasure(got.vocab);
  ASSERT_TRUE(main);
  EXPECT_EQ(main->measure.column, "amount");
  EXPECT_EQ(main->table->Column("amount")->ColumnFormat().format, "money");
  const VColumn* date = DefaultDate(got.vocab, table);
  // Stops the test here if no date is found, because the next line reads through the pointer.
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->name, "order_date");
  std::vector<const VColumn*> groupings = Dimensions(table);
  ASSERT_FALSE(groupings.empty());
  EXPECT_EQ(groupings[0]->name, "region");

  // The grain comes from counting values: invoice_no is different in each of the 6 rows, while
  // customer_id has only 3 values, so it is listed as repeating.
  EXPECT_EQ(table.grain,
            "one row per invoice_no; customer_id repeats (3 different values in 6 rows: several "
            "rows per customer_id)");
  EXPECT_EQ(table.repeats, std::vector<std::string>{"customer_id"});
  std::vector<std::string> regions = table.Column("region")->samples;
  // Sorted first, so that the check does not depend on the order in which the samples came back.
  std::sort(regions.begin(), regions.end());
  EXPECT_EQ(regions, (std::vector<std::string>{"East", "North", "South"}));
  EXPECT_EQ(table.Column("amount")->semantic, "money");
  EXPECT_EQ(table.Column("region")->semantic, "geography");
  EXPECT_TRUE(table.Column("region")->semantic_guessed);
}

// "Test" in the name means a test of the source, marked by tested_at in its snapshot, not a test
// case.
TEST_F(VocabSourceTest, SamplesAreTakenOncePerTestAndUnderTheirOwnLimit) {
  store::Source orders = env_.AddCsv(kOrdersCsv, "orders.csv");
  OpenedSource opened = env_.app().sources().Open(Context(), orders.id);
  // Wraps the real source and counts the calls that reach it, so an answer from kept samples shows
  // as an unchanged count.
  auto counting = std::make_shared<CountingSource>(opened.source);
  OpenedSource wrapped{counting, opened.stored};

  // Taken before the call, because the deadline is set somewhere during it. It must then lie
  // between this time plus kSampleTimeout and the time after the call plus kSampleTimeout.
  absl::Time before = absl::Now();
  vocabs_.Vocab(Context(), wrapped);
  // Text columns invoice_no, customer_id and region are sampled; one grain query.
  EXPECT_EQ(counting->samples.load(), 3);
  EXPECT_EQ(counting->queries.load(), 1);
  // The caller set no deadline; each sample query still has one of its own.
  EXPECT_LE(counting->last_deadline, absl::Now() + kSampleTimeout);
  EXPECT_GE(counting->last_deadline, before + kSampleTimeout);

  // The second call finds the samples and the grain of the same source test and sends no query.
  vocabs_.Vocab(Context(), wrapped);
  EXPECT_EQ(counting->samples.load(), 3);
  EXPECT_EQ(counting->queries.load(), 1);

  // A new test (a later tested_at) takes the samples again.
  store::SourceSnapshot snapshot = store::FindSnapshot(env_.app().store(), orders.id);
  nlohmann::json json = nlohmann::json::parse(snapshot.snapshot);
  plugin::Snapshot parsed = plugin::SnapshotFromJson(json);
  // One second is enough to count as a new test. The new time goes into the store only; wrapped is
  // unchanged, so the call has to read the snapshot from the store to notice it.
  parsed.tested_at += absl::Seconds(1);
  snapshot.snapshot = plugin::ToJson(parsed).dump();
  store::SaveSnapshot(env_.app().store(), snapshot);
  vocabs_.Vocab(Context(), wrapped);
  // Three text columns sampled twice make 6.
  EXPECT_EQ(counting->samples.load(), 6);
}

TEST_F(VocabSourceTest, ConcurrentAssembliesAgree) {
  store::Source orders = env_.AddCsv(kOrdersCsv, "orders.csv");
  // Sized before the threads start. Each thread writes its own element, so the vector needs no
  // lock.
  std::vector<std::vector<std::string>> regions(4);
  {
    // A jthread joins when it is destroyed, so the end of this block waits for all four before
    // regions is read.
    std::vector<std::jthread> tasks;
    for (size_t i = 0; i < regions.size(); ++i) {
      // The index is captured by value, because the loop goes on changing i while the threads run.
      tasks.emplace_back([&, i] {
        VocabSource::Assembled got = vocabs_.VocabFor(Context(), orders.id);
        regions[i] = got.vocab.Tables()[0].Column("region")->samples;
      });
    }
  }
  for (const std::vector<std::string>& samples : regions) {
    EXPECT_EQ(samples.size(), 3u);
    // Compared without sorting: the threads must agree on the order of the samples too, not only
    // on the values.
    EXPECT_EQ(samples, regions[0]);
  }
}

// The vocabulary is kept between questions; each change to what it is built from shows in the
// next one.
TEST_F(VocabSourceTest, KeptVocabularyShowsEveryChangeToItsInputs) {
  store::Source orders = env_.AddCsv(kOrdersCsv, "orders.csv");
  // Not const, because the last change below renames the source in this object and writes nothing
  // to the store.
  OpenedSource opened = env_.app().sources().Open(Context(), orders.id);
  // Copied into a string of its own, so it does not depend on the vocabulary it was read from.
  const std::string ref = vocabs_.Vocab(Context(), opened).Tables()[0].ref;
  store::Store& st = env_.app().store();
  const int64_t admin = env_.Admin().id;
  auto column = [](const Vocab& vocab, std::string_view name) {
    return vocab.Tables()[0].Column(name);
  };
  // One input to change: make applies the change and shows tells whether a vocabulary reflects it.
  // For the loop to prove anything, shows has to be false before make runs.
  struct Change {
    std::string what;
    std::function<void()> make;
    std::function<bool(const Vocab&)> shows;
  };
  // The changes pile up on one source, in this order. A new entry must not already be visible
  // through an earlier one.
  const std::vector<Change> changes = {
      {"a chat name in the dictionary",
       [&] {
         store::PutDictEntry(st, {.source_id = orders.id,
                                  .table_ref = ref,
                                  .column = "region",
                                  .chat_name = "territory"});
       },
       [&](const Vocab& v) { return column(v, "region")->chat == "territory"; }},
      {"a role",
       [&] {
         store::SetGuessedRoles(st, orders.id,
                                {{.table_ref = ref, .column = "qty", .role = "measure"}});
       },
       [&](const Vocab& v) { return column(v, "qty")->role == "measure"; }},
      {"a person's semantic",
       [&] { store::SetPersonSemantic(st, orders.id, ref, "amount", "none"); },
       [&](const Vocab& v) { return !column(v, "amount")->semantic_guessed; }},
      {"a published measure",
       [&] {
         store::PutMeasure(st, admin,
                           {.source_id = orders.id,
                            .name = "Takings",
                            .expression = "SUM(amount)",
                            .table_ref = ref,
                            .status = "published"});
       },
       [](const Vocab& v) { return v.MeasureNamed("Takings") != nullptr; }},
      {"a rule",
       [&] {
         store::PutRule(st, admin,
                        {.source_id = orders.id,
                         .sentence = "Questions cover last month unless they say otherwise.",
                         .machine = R"({"kind":"default_period","phrase":"last month"})",
                         .status = "published"});
       },
       [](const Vocab& v) { return !v.rules.empty(); }},
      {"a published saved view",
       [&] {
         store::SavedView view{
             .source_id = orders.id,
             .name = "Big orders",
             .ref = "view_big_orders",
             .sql = "SELECT region, amount FROM \"" + ref + "\" WHERE amount > 400"};
         // The view is added first, because its check is stored under view.id.
         store::AddSavedView(st, view);
         store::SetViewCheck(st, view.id,
                             std::vector<store::ViewColumn>{{"region", "text", "VARCHAR"},
                                                            {"amount", "number", "DOUBLE"}},
                             {}, "");
       },
       [](const Vocab& v) { return !v.Views().empty(); }},
      {"the last test's table list",
       [&] {
         store::SourceSnapshot snapshot = store::FindSnapshot(st, orders.id);
         plugin::Snapshot parsed =
             plugin::SnapshotFromJson(nlohmann::json::parse(snapshot.snapshot));
         // tested_at stays the same here, so a vocabulary kept by that time alone would miss the
         // new comment.
         parsed.catalog.tables[0].comment = "one row per invoice";
         snapshot.snapshot = plugin::ToJson(parsed).dump();
         store::SaveSnapshot(st, snapshot);
       },
       [](const Vocab& v) { return v.Tables()[0].comment == "one row per invoice"; }},
      {"the source's name", [&] { opened.stored.name = "Sales"; },
       [](const Vocab& v) { return v.source_name == "Sales"; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Holding this pointer keeps the old vocabulary alive. Its address therefore cannot be reused,
    // and comparing pointers below really shows that the same object came back.
    std::shared_ptr<const Vocab> before = vocabs_.SharedVocab(Context(), opened);
    ASSERT_FALSE(change.shows(*before));
    EXPECT_EQ(vocabs_.SharedVocab(Context(), opened), before);  // kept while nothing changed
    change.make();
    // Both ways to get the vocabulary are checked, since a stale copy could come from either.
    EXPECT_TRUE(change.shows(*vocabs_.SharedVocab(Context(), opened)));
    EXPECT_TRUE(change.shows(vocabs_.Vocab(Context(), opened)));
  }
}

TEST_F(VocabSourceTest, NeverTestedOrUnreadableSnapshotIsRefused) {
  store::Source orders = env_.AddCsv(kOrdersCsv, "orders.csv");
  // Opened while the snapshot is still good, and only the Vocab call stands inside CodeOf, so the
  // error comes from building the vocabulary and not from opening the source.
  OpenedSource opened = env_.app().sources().Open(Context(), orders.id);
  store::SourceSnapshot snapshot = store::FindSnapshot(env_.app().store(), orders.id);
  snapshot.snapshot = "{not json";
  store::SaveSnapshot(env_.app().store(), snapshot);
  EXPECT_EQ(CodeOf([&] { vocabs_.Vocab(Context(), opened); }),
            "KS3-3004 the last test's table list is unreadable; test the source again");
  // A missing snapshot is refused with the same code as an unreadable one.
  store::DropSnapshot(env_.app().store(), orders.id);
  EXPECT_EQ(CodeOf([&] { vocabs_.Vocab(Context(), opened); }), "KS3-3004");
}

TEST_F(VocabSourceTest, GuessedRolesAreStoredAndNeverOverAPersonsRole) {
  store::Source orders = env_.AddCsv(kOrdersCsv, "orders.csv");
  // The last argument forces a guess although roles exist. An empty result means that nothing was
  // guessed.
  std::optional<RoleGuess> guess = vocabs_.GuessRoles(Context(), orders.id, false);
  ASSERT_TRUE(guess);
  EXPECT_EQ(guess->measure, "amount");
  EXPECT_EQ(guess->format, "money");
  EXPECT_EQ(guess->quantity, "qty");
  EXPECT_EQ(guess->date, "order_date");
  EXPECT_EQ(guess->grouping, "region");

  // A new vocabulary shows the roles, so the guess was stored and not only returned. It stays
  // marked as guessed, which tells it apart from a person's role.
  VocabSource::Assembled got = vocabs_.VocabFor(Context(), orders.id);
  const VColumn* amount = got.vocab.Tables()[0].Column("amount");
  EXPECT_EQ(amount->role, "measure");
  EXPECT_TRUE(amount->is_main);
  EXPECT_TRUE(amount->guessed);

  // Roles exist now: guessed again only when forced.
  EXPECT_FALSE(vocabs_.GuessRoles(Context(), orders.id, false));
  EXPECT_TRUE(vocabs_.GuessRoles(Context(), orders.id, true));

  // customer_id was not among the guessed columns, yet a role that a person gave it is enough to
  // stop even a forced guess for the source.
  store::PutDictEntry(env_.app().store(), {.source_id = orders.id,
                                           .table_ref = got.vocab.Tables()[0].ref,
                                           .column = "customer_id",
                                           .role = "filter"});
  EXPECT_FALSE(vocabs_.GuessRoles(Context(), orders.id, true));
}

TEST_F(VocabSourceTest, GuessedSemanticsKeepAPersonsChoice) {
  store::Source orders = env_.AddCsv(kOrdersCsv, "orders.csv");
  std::string ref = vocabs_.VocabFor(Context(), orders.id).vocab.Tables()[0].ref;
  // Stored before the guessing starts. By its name region would be guessed as geography, so "none"
  // is a choice that a guess could overwrite.
  store::SetPersonSemantic(env_.app().store(), orders.id, ref, "region", "none");
  std::vector<store::ColumnSemantic> stored = vocabs_.GuessSemantics(Context(), orders.id);
  std::map<std::string, std::string> by_column;
  for (const store::ColumnSemantic& row : stored) by_column[row.column] = row.semantic;
  EXPECT_EQ(by_column["amount"], "money");
  EXPECT_EQ(by_column["qty"], "quantity");
  EXPECT_EQ(by_column["invoice_no"], "order");
  // Asked with contains, because reading by_column["region"] would add the key and make the check
  // fail.
  EXPECT_FALSE(by_column.contains("region"));

  VocabSource::Assembled got = vocabs_.VocabFor(Context(), orders.id);
  const VColumn* region = got.vocab.Tables()[0].Column("region");
  EXPECT_EQ(region->semantic, "");
  EXPECT_FALSE(region->semantic_guessed);
}

TEST_F(VocabSourceTest, PicksTheSourceWhoseWordsTheQuestionUses) {
  store::User admin = env_.Admin();
  // Runs before any file is added, so there is no source to choose from and the call is refused.
  EXPECT_EQ(CodeOf([&] { vocabs_.PickSource(Context(), &admin, "amount", vocabs_.Calendar({})); }),
            "KS3-3001 no data source is ready to answer; add one under Admin → Data sources");
  store::Source orders = env_.AddCsv(kOrdersCsv, "orders.csv");
  Calendar calendar = vocabs_.Calendar(Context());
  // No word of the question fits the orders, but a lone source is taken anyway.
  EXPECT_EQ(vocabs_.PickSource(Context(), &admin, "hours by team", calendar), orders.id);

  store::Source tickets = env_.AddCsv(kTicketsCsv, "tickets.csv");
  // With two sources ready, the words decide: amount and region belong to the orders, hours, team
  // and priority to the tickets.
  EXPECT_EQ(vocabs_.PickSource(Context(), &admin, "total amount by region", calendar), orders.id);
  EXPECT_EQ(vocabs_.PickSource(Context(), &admin, "hours by team and priority", calendar),
            tickets.id);
  // An empty question takes the first ready source by name.
  EXPECT_EQ(vocabs_.PickSource(Context(), &admin, "  ", calendar), orders.id);
}

TEST_F(VocabSourceTest, PickSourceScoresHintsOverLeftoverWords) {
  // The names begin with a_ and b_, so the order by name is the same as the order in which they
  // were added.
  store::Source first = env_.AddCsv(kOrdersCsv, "a_orders.csv");
  store::Source second = env_.AddCsv(kTicketsCsv, "b_tickets.csv");
  store::User admin = env_.Admin();
  // Builds a VocabSource whose scoring function returns prepared scores by source id. The question
  // "anything" therefore plays no part in the choice.
  auto pick = [&](std::map<int64_t, ReadingScore> scores) {
    VocabSource picker(env_.services(), [&](const Vocab& vocab, std::string_view, const Calendar&) {
      return scores[vocab.source_id];
    });
    return picker.PickSource(Context(), &admin, "anything", picker.Calendar(Context()));
  };
  // A hint counts 10 and a leftover word takes 1 away: {1, 0} gives 10 and {2, 3} gives 20 - 3 =
  // 17.
  EXPECT_EQ(pick({{first.id, {1, 0}}, {second.id, {2, 3}}}), second.id);  // 10 against 17
  EXPECT_EQ(pick({{first.id, {1, 0}}, {second.id, {1, 0}}}), first.id);   // a tie: the earlier
  // These are -2 and -1. The second is higher, but a score below 0 wins nothing, so the first
  // source is taken.
  EXPECT_EQ(pick({{first.id, {0, 2}}, {second.id, {0, 1}}}), first.id);   // all below 0
}

TEST_F(VocabSourceTest, CalendarTakesAValidStartMonthElseTheRegions) {
  struct Case {
    const char* setting;
    int month;
  };
  // Only a whole month from 1 to 12 is accepted: "0", "13" and "april" fall back to the region's
  // month, which is 4 here.
  for (const Case& c :
       {Case{"4", 4}, Case{"1", 1}, Case{"0", 4}, Case{"13", 4}, Case{"april", 4}, Case{"", 4}}) {
    // The same VocabSource is used throughout, so the setting has to be read again on each call
    // for the new month to show.
    env_.app().store().SetSetting("fy.start_month", c.setting, "test");
    EXPECT_EQ(vocabs_.Calendar(Context()).FYStart(), c.month) << c.setting;
  }
  // The third argument replaces the clock. The instant is made in the local time zone, so the
  // calendar reads back the same day wherever the test runs.
  VocabSource fixed(env_.services(), {}, [] {
    return absl::FromCivil(absl::CivilDay(2025, 6, 15), absl::LocalTimeZone());
  });
  EXPECT_EQ(fixed.Calendar(Context()).Today(), absl::CivilDay(2025, 6, 15));
}

TEST_F(VocabSourceTest, BuilderVocabularyOfOrders) {
  store::Source orders = env_.AddCsv(kOrdersCsv, "orders.csv");
  store::User admin = env_.Admin();
  nlohmann::ordered_json got = vocabs_.Vocabulary(Context(), &admin, orders.id);
  std::vector<std::string> keys;
  // Collected before any lookup with [], which would add a missing key with a null value. The JSON
  // object keeps its insertion order, so the comparison checks the order of the keys too.
  for (auto it = got.begin(); it != got.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"source", "roles", "tables", "measures", "periods",
                                            "cards", "aggregations", "operators", "outputs",
                                            "charts", "data_range", "builder_periods", "grains",
                                            "shortcuts", "fy_start_month"}));
  EXPECT_EQ(got["source"]["plugin"], "files");
  EXPECT_EQ(got["source"]["kind"], "file");
  EXPECT_EQ(got["roles"]["measure"], "amount");
  // Roles are given by their chat names: the column is order_date, the word shown is "order date".
  EXPECT_EQ(got["roles"]["date"], "order date");
  EXPECT_EQ(got["roles"]["grouping"], "region");
  // The list of keys above already proved that this key exists, so null is its real value here and
  // not the result of a missing key.
  EXPECT_EQ(got["data_range"], nullptr);
  std::vector<std::string> cards;
  for (const auto& card : got["cards"]) cards.push_back(card["id"]);
  EXPECT_EQ(cards, (std::vector<std::string>{"winning", "changed", "slipping", "compare", "trend",
                                             "lookup"}));
  // An id that belongs to no source gives the same code as having no source ready.
  EXPECT_EQ(CodeOf([&] { vocabs_.Vocabulary(Context(), &admin, orders.id + 100); }), "KS3-3001");
}

}  // namespace
}  // namespace ks::answer
