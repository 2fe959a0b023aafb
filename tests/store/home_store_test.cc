/*
 * Exercises the store functions that keep what is worked out for a source: brief cards, refresh
 * state, insights, home state, uses and hidden suggestions. The fixture sets up two users and two
 * sources, and the tests write through the store's functions and read back through their
 * counterparts. Times come from the fixture's clock_, which stands still until a test advances it,
 * so stored times can be compared exactly. Raw SQL is used to force a failure, to insert questions
 * and answers, and to look at stored rows directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "store/briefs.h"
#include "store/home_state.h"
#include "store/insights.h"
#include "store/sources.h"
#include "store/sqlite.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

// The second user and the second source are there to show that one's rows do not turn up in, or
// get cleared with, the other's. GoogleTest builds a new fixture object for each test, so the ids
// are never shared between tests.
class HomeStoreTest : public testing::StoreTest {
 protected:
  HomeStoreTest() {
    user_ = AddUser("uma").id;
    other_ = AddUser("oskar").id;
    source_ = CreateSource(store(), {.name = "Shop", .plugin = "files", .enabled = true}).id;
    other_source_ = CreateSource(store(), {.name = "Stock", .plugin = "files", .enabled = true}).id;
  }

  // Gives the titles in the order Brief returns them, so comparing the result checks the order as
  // well as the content.
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (const BriefCard& card : Brief(store(), source_)) out.push_back(card.title);
    return out;
  }

  int64_t user_ = 0;
  int64_t other_ = 0;
  int64_t source_ = 0;
  int64_t other_source_ = 0;
};

// --- brief cards and refresh state

TEST_F(HomeStoreTest, ReplaceBriefStoresListOrderAsPositionsAndCutsLongTitles) {
  // The positions passed in (5, 5 and 0) disagree with the list order on purpose. The cards must
  // come back as 0, 1 and 2, so a caller's own position has no effect.
  ReplaceBrief(store(), source_,
               {{.kind = "total", .title = "A", .position = 5},
                {.kind = "top", .title = std::string(250, 't'), .position = 5},
                {.kind = "growing", .title = "C", .position = 0}});
  const std::vector<BriefCard> cards = Brief(store(), source_);
  // An ASSERT, because the lines below index into the vector and would run past its end if a card
  // were missing.
  ASSERT_EQ(cards.size(), 3u);
  for (size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i].position, int64_t(i));
  EXPECT_EQ(cards[0].title, "A");
  // The title went in with 250 characters and is cut to the first 200; it is not refused.
  EXPECT_EQ(cards[1].title, std::string(200, 't'));
  EXPECT_EQ(cards[2].title, "C");
  EXPECT_EQ(cards[0].dig_in, "{}");
  EXPECT_EQ(cards[0].refreshed_at, cards[2].refreshed_at);

  // An empty list is not a no-op: it clears the cards of the source.
  ReplaceBrief(store(), source_, {});
  EXPECT_TRUE(Brief(store(), source_).empty());
}

TEST_F(HomeStoreTest, AFailedReplaceKeepsThePreviousCards) {
  ReplaceBrief(store(), source_, {{.kind = "total", .title = "Old"}});
  // A trigger makes the second insert fail, after the delete and the first insert ran.
  store().Write([](Conn& conn) {
    // RAISE(ABORT) undoes just the failing statement and leaves the transaction open. The delete
    // and the first insert are therefore undone only if the replacement itself rolls back.
    conn.Exec(
        "CREATE TRIGGER fail_card BEFORE INSERT ON brief_cards WHEN NEW.title = 'Bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  EXPECT_THROW(ReplaceBrief(store(), source_,
                            {{.kind = "total", .title = "New"}, {.kind = "top", .title = "Bad"}}),
               std::exception);
  // Without one transaction around the whole replacement, this would find "New", or nothing, in
  // place of "Old".
  EXPECT_EQ(Titles(), std::vector<std::string>{"Old"});
}

TEST_F(HomeStoreTest, BriefCardJsonCarriesRawJsonAsValues) {
  ReplaceBrief(store(), source_,
               {{.kind = "total", .title = "T", .dig_in = R"({"measure":"amount"})"}});
  const nlohmann::ordered_json json = ToJson(Brief(store(), source_).front());
  // dig_in is handed over as text, but ToJson has to give it as an object. If it went in as a
  // string, looking up "measure" inside it would fail.
  EXPECT_EQ(json["dig_in"]["measure"], "amount");
  EXPECT_EQ(json["detail"], nlohmann::ordered_json::object());
  // ordered_json keeps keys in the order they were added, so the first key can be checked;
  // nlohmann's default json type sorts them.
  EXPECT_EQ(json.begin().key(), "id");
}

TEST_F(HomeStoreTest, RefreshStateOfASourceNeverWorkedOutIsEmpty) {
  // Nothing has been saved for this source. The read answers with a default state that carries the
  // id asked for, and does not throw.
  const RefreshState state = RefreshStateOf(store(), source_);
  EXPECT_EQ(state.source_id, source_);
  EXPECT_FALSE(state.last_run_at);
  EXPECT_FALSE(state.last_ok_at);
  EXPECT_EQ(state.last_error, "");
  EXPECT_EQ(state.last_ms, 0);
  // A missing time becomes this fixed text in the JSON, not null, so readers of the JSON must
  // treat year 1 as "not yet".
  EXPECT_EQ(ToJson(state)["last_run_at"], "0001-01-01T00:00:00Z");
}

TEST_F(HomeStoreTest, AFailedRunKeepsTheLastSuccessAndItsDates) {
  const absl::Time first = clock_.Now();
  SaveRefreshState(store(), source_,
                   {.last_run_at = first,
                    .last_ok_at = first,
                    .last_ms = 120,
                    .reason = "schedule",
                    .latest = "2024-03-30",
                    .earliest = "2021-01-04"});
  const absl::Time second = first + absl::Hours(1);
  // This run gives no last_ok_at and no dates, so those three must come from the row already
  // stored, while error, duration and reason are overwritten.
  SaveRefreshState(store(), source_,
                   {.last_run_at = second,
                    .last_error = "  " + std::string(1200, 'e') + "\n",
                    .last_ms = 7,
                    .reason = "manual"});
  RefreshState state = RefreshStateOf(store(), source_);
  EXPECT_EQ(state.last_run_at, second);
  EXPECT_EQ(state.last_ok_at, first);
  // The blanks are trimmed before the text is cut to 1000 characters. Cutting first would count
  // the two leading spaces and leave 998 letters.
  EXPECT_EQ(state.last_error, std::string(1000, 'e'));
  EXPECT_EQ(state.last_ms, 7);
  EXPECT_EQ(state.reason, "manual");
  EXPECT_EQ(state.latest, "2024-03-30");
  EXPECT_EQ(state.earliest, "2021-01-04");

  // A later success clears the error; a new latest date with no earliest one replaces both.
  SaveRefreshState(store(), source_,
                   {.last_run_at = second, .last_ok_at = second, .latest = "2024-04-30"});
  state = RefreshStateOf(store(), source_);
  EXPECT_EQ(state.last_error, "");
  EXPECT_EQ(state.last_ok_at, second);
  EXPECT_EQ(state.latest, "2024-04-30");
  EXPECT_EQ(state.earliest, "");
}

// --- insights

InsightRow Finding(std::string key, std::string title, double score = 1,
                   std::string period = "March 2024") {
  // The source is not set here because ReplaceInsights is told it. The defaults for score and
  // period let a test change the title alone.
  return InsightRow{.kind = "change",
                    .key = std::move(key),
                    .title = std::move(title),
                    .score = score,
                    .period = std::move(period)};
}

TEST_F(HomeStoreTest, AFindingFoundAgainKeepsItsIdAndFirstTime) {
  ReplaceInsights(store(), source_, {Finding("k1", "Sales rose"), Finding("k2", "North fell")});
  // Both findings have score 1, so the tie is settled by id and the first one listed is k1.
  const InsightRow first = Insights(store(), user_, {source_}, false).front();
  // Without this step the old and new times would be equal, and a created_at overwritten by the
  // second replacement would go unnoticed.
  clock_.Advance(absl::Minutes(5));
  ReplaceInsights(store(), source_, {Finding("k1", "Sales rose again", 3)});

  const std::vector<InsightRow> rows = Insights(store(), user_, {source_}, false);
  // k2 is absent from the second list, so its row is gone; k1 matched by key and was updated in
  // place.
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, first.id);
  EXPECT_EQ(rows[0].title, "Sales rose again");
  EXPECT_EQ(rows[0].created_at, first.created_at);
  EXPECT_EQ(rows[0].refreshed_at, clock_.Now());

  ReplaceInsights(store(), source_, {});
  // Passing true asks for dismissed findings too, so an empty answer means the rows are gone and
  // not merely hidden.
  EXPECT_TRUE(Insights(store(), user_, {source_}, true).empty());
}

TEST_F(HomeStoreTest, AKeyGivenTwiceKeepsTheLaterValues) {
  // A key repeated within one list is no error: it ends as a single row, so callers need not
  // remove duplicates first.
  ReplaceInsights(store(), source_, {Finding("k", "First"), Finding("k", "Second")});
  const std::vector<InsightRow> rows = Insights(store(), user_, {source_}, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].title, "Second");
}

TEST_F(HomeStoreTest, InsightsAreOrderedByScoreThenId) {
  ReplaceInsights(store(), source_,
                  {Finding("a", "A", 2), Finding("b", "B", 5), Finding("c", "C", 2)});
  ReplaceInsights(store(), other_source_, {Finding("d", "D", 3)});
  std::vector<std::string> titles;
  for (const InsightRow& row : Insights(store(), user_, {source_, other_source_}, false)) {
    titles.push_back(row.title);
  }
  // B has 5 and D has 3; A and C tie at 2 and follow their ids. D belongs to the other source,
  // which shows that the sorting runs across the sources and not within one after the other.
  EXPECT_EQ(titles, (std::vector<std::string>{"B", "D", "A", "C"}));
  // No sources means no rows; an empty list is not read as "all sources".
  EXPECT_TRUE(Insights(store(), user_, {}, true).empty());
}

TEST_F(HomeStoreTest, ADismissalHoldsOnlyWhileTheFindingSaysTheSame) {
  ReplaceInsights(store(), source_, {Finding("k", "Sales rose")});
  InsightRow row = Insights(store(), user_, {source_}, false).front();
  // Seen() gives what the finding says now, and the dismissal stores it. Later reads compare it
  // with the current row, so the dismissal stops matching once "Sales rose" becomes "Sales rose 12
  // %", though the key is still "k".
  DismissInsight(store(), user_, source_, "k", row.Seen(), true);

  EXPECT_TRUE(Insights(store(), user_, {source_}, false).empty());
  EXPECT_EQ(Insights(store(), other_, {source_}, false).size(), 1u);  // only for the dismisser
  const std::vector<InsightRow> marked = Insights(store(), user_, {source_}, true);
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_TRUE(marked[0].dismissed);
  EXPECT_EQ(ToJson(marked[0])["dismissed"], true);

  // The next refresh changes the title: the finding shows again, not dismissed.
  ReplaceInsights(store(), source_, {Finding("k", "Sales rose 12 %")});
  // Asked for with true, so the row would be listed either way and the flag alone tells whether
  // the dismissal still holds.
  const std::vector<InsightRow> back = Insights(store(), user_, {source_}, true);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_FALSE(back[0].dismissed);
  // The key is left out of the JSON when false, so a reader must take a missing "dismissed" as not
  // dismissed.
  EXPECT_FALSE(ToJson(back[0]).contains("dismissed"));
}

TEST_F(HomeStoreTest, BringingBackAFindingNeverDismissedChangesNothing) {
  ReplaceInsights(store(), source_, {Finding("k", "Sales rose")});
  // The last argument false takes a dismissal back. With none stored there is nothing to remove,
  // and the call must neither fail nor hide the finding.
  DismissInsight(store(), user_, source_, "k", "", false);
  EXPECT_EQ(Insights(store(), user_, {source_}, false).size(), 1u);
}

TEST_F(HomeStoreTest, OneInsightByIdOrNotFound) {
  ReplaceInsights(store(), source_, {Finding("k", "Sales rose")});
  const InsightRow listed = Insights(store(), user_, {source_}, false).front();
  EXPECT_EQ(Insight(store(), listed.id).title, "Sales rose");
  EXPECT_THROW(Insight(store(), listed.id + 100), NotFound);
}

TEST_F(HomeStoreTest, ReadsOfSeveralSourcesGiveEachItsOwnRowsAndLeaveOutTheRest) {
  const int64_t never = CreateSource(store(), {.name = "Never", .plugin = "files"}).id;
  ReplaceBrief(store(), source_, {{.kind = "total", .title = "A"}, {.kind = "top", .title = "B"}});
  // Gives the two briefs different times, so rows filed under the wrong source would show up in
  // the refreshed_at checks below.
  clock_.Advance(absl::Minutes(1));
  ReplaceBrief(store(), other_source_, {{.kind = "total", .title = "C"}});
  SaveRefreshState(store(), source_, {.last_run_at = clock_.Now(), .reason = "manual"});
  SaveRefreshState(store(), other_source_, {.last_error = "boom", .reason = "schedule"});
  SaveHomeCards(store(), other_source_, R"([{"kind": "total"}])");

  // The order differs from the order of creation, and the source without rows sits in the middle,
  // so a result that leaned on position would be caught.
  const std::vector<int64_t> ids = {other_source_, never, source_};
  const auto briefs = Briefs(store(), ids);
  // A source without cards has no entry at all, not an empty one. Callers must look before using
  // at(), unlike the single reads, which return a default.
  ASSERT_EQ(briefs.size(), 2u);
  for (int64_t id : {source_, other_source_}) {
    const std::vector<BriefCard> alone = Brief(store(), id);
    const std::vector<BriefCard>& batched = briefs.at(id);
    ASSERT_EQ(batched.size(), alone.size()) << id;
    for (size_t i = 0; i < alone.size(); ++i) {
      EXPECT_EQ(batched[i].title, alone[i].title);
      EXPECT_EQ(batched[i].refreshed_at, alone[i].refreshed_at);
    }
  }
  EXPECT_NE(briefs.at(source_)[0].refreshed_at, briefs.at(other_source_)[0].refreshed_at);

  const auto states = RefreshStatesOf(store(), ids);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states.at(source_).reason, "manual");
  EXPECT_EQ(states.at(other_source_).last_error, "boom");
  EXPECT_FALSE(states.contains(never));

  const auto homes = HomeStatesOf(store(), ids);
  ASSERT_EQ(homes.size(), 1u);
  EXPECT_EQ(homes.at(other_source_).cards, R"([{"kind": "total"}])");
  EXPECT_TRUE(homes.at(other_source_).cards_at);

  EXPECT_TRUE(Briefs(store(), {}).empty());
  EXPECT_TRUE(RefreshStatesOf(store(), {}).empty());
  EXPECT_TRUE(HomeStatesOf(store(), {}).empty());
}

// --- home state, uses, hidden suggestions

TEST_F(HomeStoreTest, HomeStateOfASourceNeverWorkedOutIsEmpty) {
  const HomeState state = HomeStateOf(store(), source_);
  EXPECT_EQ(state.cards, "[]");
  EXPECT_EQ(state.suggestions, "[]");
  EXPECT_FALSE(state.cards_at);
  EXPECT_EQ(state.suggestions_state, "");
}

TEST_F(HomeStoreTest, HomeWritersKeepEachOthersColumns) {
  SaveSuggestions(store(), source_, R"(["sales by month"])", "m1", "ready", "ok", 40);
  const absl::Time first = clock_.Now();
  clock_.Advance(absl::Minutes(1));
  // Blank text is stored as "[]", so the column still holds valid JSON, and cards_at is stamped
  // all the same.
  SaveHomeCards(store(), source_, "  ");
  SetSuggestionsState(store(), source_, "working", std::string(1500, 'n'));

  HomeState state = HomeStateOf(store(), source_);
  EXPECT_EQ(state.cards, "[]");
  EXPECT_EQ(state.cards_at, clock_.Now());
  EXPECT_EQ(state.suggestions, R"(["sales by month"])");
  EXPECT_EQ(state.suggestions_state, "working");
  EXPECT_EQ(state.suggestions_note.size(), 1000u);

  // A failed run records how it went and keeps the last good questions and their time.
  SaveSuggestions(store(), source_, "[]", "m2", "failed", "no reply", 9);
  state = HomeStateOf(store(), source_);
  EXPECT_EQ(state.suggestions, R"(["sales by month"])");
  EXPECT_EQ(state.suggestions_at, first);
  // The model, state and duration now describe the failed run, while the questions and their time
  // still come from the m1 run. The model shown need not be the one that wrote the questions.
  EXPECT_EQ(state.suggestions_model, "m2");
  EXPECT_EQ(state.suggestions_state, "failed");
  EXPECT_EQ(state.suggestions_ms, 9);
}

TEST_F(HomeStoreTest, UsesListGoodAnswersAndSavedAnswersNewestFirst) {
  auto ask = [&](std::string text, std::string asked_by, std::string status,
                 std::string verdict = "") {
    // Moving the clock before each question gives every row its own minute, so "newest first" has
    // one right answer.
    clock_.Advance(absl::Minutes(1));
    store().Write([&](Conn& conn) {
      const std::string now = store().Now();
      conn.Run(
          "INSERT INTO questions (user_id, source_id, text, asked_by, created_at) "
          "VALUES (?, ?, ?, ?, ?)",
          user_, source_, text, asked_by, now);
      // LastInsertId() is evaluated before this insert runs, so it is the question's id; in the
      // feedback insert below the same call gives the answer's id.
      conn.Run(
          "INSERT INTO answers (question_id, source_id, status, choices, created_at) "
          "VALUES (?, ?, ?, '{\"m\":1}', ?)",
          conn.LastInsertId(), source_, status, now);
      if (!verdict.empty()) {
        conn.Run("INSERT INTO feedback (answer_id, verdict, created_at) VALUES (?, ?, ?)",
                 conn.LastInsertId(), verdict, now);
      }
    });
  };
  const absl::Time start = clock_.Now();
  ask("sales by region", "typed", "ok");
  ask("top products", "chip", "ok");
  ask("sales by month", "typed", "ok", "still_wrong");
  ask("sales last week", "typed", "failed");
  ask("margin by store", "typed", "ok", "up");
  clock_.Advance(absl::Minutes(1));
  store().Write([&](Conn& conn) {
    const std::string now = store().Now();
    conn.Run(
        "INSERT INTO saved_answers (user_id, source_id, title, question, created_at) "
        "VALUES (?, ?, 'T', 'kept question', ?)",
        other_, source_, now);
  });

  const std::vector<Use> uses = Uses(store(), {source_}, start);
  // Six rows went in. The chip question, the answer marked "still_wrong" and the failed one are
  // left out, which leaves two typed questions and the saved answer, although that was saved by
  // another user.
  ASSERT_EQ(uses.size(), 3u);
  EXPECT_EQ(uses[0].text, "kept question");
  EXPECT_EQ(uses[0].asked_by, "saved");
  EXPECT_TRUE(uses[0].saved);
  EXPECT_EQ(uses[0].user_id, other_);
  EXPECT_EQ(uses[1].text, "margin by store");
  EXPECT_EQ(uses[2].text, "sales by region");
  EXPECT_EQ(uses[2].choices, R"({"m":1})");
  EXPECT_FALSE(uses[2].saved);

  // The saved answer was written at the current time and the question before it a minute earlier,
  // so a start 30 seconds ago takes in one row.
  EXPECT_EQ(Uses(store(), {source_}, clock_.Now() - absl::Seconds(30)).size(), 1u);
  EXPECT_TRUE(Uses(store(), {}, start).empty());
  EXPECT_TRUE(Uses(store(), {other_source_}, start).empty());
}

TEST_F(HomeStoreTest, HidingAQuestionTwiceKeepsOneRowWithTheLaterTime) {
  HideSuggestion(store(), user_, "sales by region");
  clock_.Advance(absl::Minutes(1));
  HideSuggestion(store(), user_, "sales by region");
  HideSuggestion(store(), other_, "top products");
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM hidden_suggestions WHERE user_id = ?", user_), 1);
  // The second hiding moves the time forward; it does not keep the first time or fail on the
  // existing row.
  EXPECT_EQ(QueryText("SELECT at FROM hidden_suggestions WHERE user_id = ?", user_),
            FormatStoredTime(clock_.Now()));
  EXPECT_EQ(HiddenSuggestions(store(), user_), std::set<std::string>{"sales by region"});

  UnhideSuggestions(store(), user_);
  EXPECT_TRUE(HiddenSuggestions(store(), user_).empty());
  EXPECT_EQ(HiddenSuggestions(store(), other_).size(), 1u);
}

}  // namespace
}  // namespace ks::store
