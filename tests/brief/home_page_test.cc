// The home step of a refresh and the home page built from what it stored.
#include <gtest/gtest.h>

#include <string>

#include "scheduler_fixture.h"
#include "store/home_state.h"
#include "support/error_text.h"

namespace ks::brief {
namespace {

// Adds the model provider and ready-made suggestions to the scheduler fixture, so that the page
// can be tested without running a model.
class HomePageTest : public SchedulerTest {
 protected:
  void SuggestionsOnWith(std::string_view provider) {
    app_->store().SetSetting("model.provider", provider, "test");
  }

  // Stored model suggestions of the source, as a finished run leaves them.
  void StoreSuggestions(const std::vector<std::string>& questions) {
    std::vector<SuggestedQuestion> list;
    for (const std::string& text : questions) {
      list.push_back({.question = text, .source_id = source_.id, .kind = "ai"});
    }
    // The state and the note are fixed texts. The note says two questions whatever the length of
    // the list, so it must not be read as a count.
    store::SaveSuggestions(app_->store(), source_.id, nlohmann::json(list).dump(), "m1", "ready",
                           "2 suggested, 2 kept (m1, 0.1 s)", 100);
  }
};

TEST_F(HomePageTest, ARefreshStoresTheHomeCardsThePageShows) {
  auto scheduler = Make();
  // Id 0 asks for all sources of the person. Nothing has been stored yet, hence "not_ready".
  EXPECT_EQ(scheduler->Home(Context(), user_, 0).state, "not_ready");

  const Result result = scheduler->Refresh(Context(), source_.id, "manual");
  ASSERT_GT(result.home_cards, 0);
  // Renamed after the refresh, so the stored cards were made under the old name and the page has
  // to look up the current one.
  store::UpdateSource(app_->store(), source_.id,
                      {.name = "Orders 2025", .enabled = true, .visibility = source_.visibility});

  const HomePage page = scheduler->Home(Context(), user_, source_.id);
  EXPECT_EQ(page.state, "ready");
  // A refresh may store more cards than the page shows; the page stops at 8.
  ASSERT_EQ(static_cast<int>(page.cards.size()), std::min(result.home_cards, 8));
  EXPECT_EQ(page.sources, 1);
  for (const HomeCard& card : page.cards) {
    EXPECT_EQ(card.source_name, "Orders 2025");  // the current name, not the stored one
    EXPECT_FALSE(card.question.empty());
    EXPECT_FALSE(card.choices.table.empty()) << card.title;  // its reading comes along
  }
  EXPECT_FALSE(page.ai.on);
  EXPECT_EQ(page.ai.state, "off");
  const nlohmann::ordered_json json = ToJson(page);
  EXPECT_EQ(json["ai"]["state"], "off");
  EXPECT_TRUE(json["suggested"].is_array());
}

TEST_F(HomePageTest, APageReadAfterNewCardsOrQuestionsAreStoredShowsTheNewOnes) {
  SuggestionsOnWith("ollama");
  auto scheduler = Make();
  // Writes to the store directly, without a refresh, so the scheduler is not told about the change
  // and must notice it on the next read.
  auto store_cards = [&](const std::string& title) {
    HomeCard card{.kind = "total", .title = title, .question = title, .source_id = source_.id};
    card.choices = {.v = 1, .source_id = source_.id, .table = "orders", .output = "number"};
    store::SaveHomeCards(app_->store(), source_.id,
                         nlohmann::json(std::vector<HomeCard>{card}).dump());
  };
  // Puts each card's title and table and then the questions into one string, so a stale card, a
  // lost reading or a stale question all show up in one comparison.
  auto shown = [&] {
    const HomePage page = scheduler->Home(Context(), user_, source_.id);
    std::string out;
    for (const HomeCard& card : page.cards) out += card.title + "/" + card.choices.table + " ";
    for (const SuggestedQuestion& question : page.suggested) out += question.question + " ";
    return out;
  };
  store_cards("Orders this month");
  StoreSuggestions({"orders by region"});
  EXPECT_EQ(shown(), "Orders this month/orders orders by region ");
  EXPECT_EQ(shown(), "Orders this month/orders orders by region ");  // read again, unchanged

  store_cards("Orders this week");
  EXPECT_EQ(shown(), "Orders this week/orders orders by region ");
  StoreSuggestions({"orders by channel"});
  EXPECT_EQ(shown(), "Orders this week/orders orders by channel ");
  // A stored text that is not a list of cards shows none, and the next good one shows again.
  store::SaveHomeCards(app_->store(), source_.id, R"({"kind": "total"})");
  EXPECT_EQ(shown(), "orders by channel ");
  store_cards("Orders today");
  EXPECT_EQ(shown(), "Orders today/orders orders by channel ");
}

TEST_F(HomePageTest, ASourceThatCannotBeShownIsRefused) {
  auto scheduler = Make();
  store::UpdateSource(app_->store(), source_.id,
                      {.name = "Orders", .enabled = false, .visibility = source_.visibility});
  // A switched-off source and an id that does not exist give the same error, so the answer does
  // not tell a user which of the two it was.
  for (int64_t id : {source_.id, int64_t{999}}) {
    EXPECT_EQ(::ks::testing::CodeOf([&] { scheduler->Home(Context(), user_, id); }),
              "KS3-3001 no such data source, or you may not see it")
        << id;
  }
  // An administrator may open a switched-off source by its id, but the page over all sources
  // leaves it out. That page is then "ready" with no cards, not "not_ready".
  EXPECT_EQ(scheduler->Home(Context(), admin_, source_.id).state, "not_ready");
  // Every source of a person shows the switched-on ones only, for administrators too.
  const HomePage all = scheduler->Home(Context(), admin_, 0);
  EXPECT_EQ(all.state, "ready");
  EXPECT_TRUE(all.cards.empty());
}

TEST_F(HomePageTest, SuggestionsAreQueuedOnceAndAScheduledRefreshLeavesGoodOnesAlone) {
  SuggestionsOnWith("ollama");
  auto scheduler = Make([](const Context&, int64_t, std::string_view) { return 0; });
  EXPECT_TRUE(scheduler->SuggestionsOn());
  EXPECT_TRUE(scheduler->QueueSuggestions(source_.id));
  EXPECT_FALSE(scheduler->QueueSuggestions(source_.id));  // already waiting
  EXPECT_EQ(store::HomeStateOf(app_->store(), source_.id).suggestions_state, "working");
  EXPECT_EQ(scheduler->Home(Context(), user_, 0).ai.state, "working");

  auto other = Make();
  // Puts the state back from "working" to "ready", the starting point for comparing the two kinds
  // of refresh.
  StoreSuggestions({"orders by region"});
  other->RefreshHome(Context(), source_.id, "schedule");
  EXPECT_EQ(store::HomeStateOf(app_->store(), source_.id).suggestions_state, "ready");
  // Asking by hand queues new suggestions even though good ones are stored, which the scheduled
  // refresh just before did not do.
  other->RefreshHome(Context(), source_.id, "manual");
  EXPECT_EQ(store::HomeStateOf(app_->store(), source_.id).suggestions_state, "working");
}

TEST_F(HomePageTest, SwitchedOffSuggestionsAreNeitherQueuedNorShown) {
  // The setting is read without regard to case or surrounding spaces.
  for (const char* setting : {"off", "OFF", " Off "}) {
    // A provider is set, so the setting alone is what switches the suggestions off.
    SuggestionsOnWith("ollama");
    app_->store().SetSetting("home.suggestions", setting, "test");
    auto scheduler = Make();
    StoreSuggestions({"orders by region"});
    EXPECT_FALSE(scheduler->QueueSuggestions(source_.id)) << setting;
    // The refused call also replaces the stored "ready" with "off".
    EXPECT_EQ(store::HomeStateOf(app_->store(), source_.id).suggestions_state, "off");
    const HomePage page = scheduler->Home(Context(), user_, source_.id);
    EXPECT_EQ(page.ai.state, "off");
    EXPECT_TRUE(page.suggested.empty()) << setting;
  }
}

TEST_F(HomePageTest, TheModelsQuestionsShowWithoutTheHiddenOnes) {
  SuggestionsOnWith("ollama");
  auto scheduler = Make();
  StoreSuggestions({"Orders by region", "average order by month"});
  // Hidden in lower case although the stored question starts with a capital: the match ignores
  // case.
  store::HideSuggestion(app_->store(), user_.id, "orders by region");

  const HomePage page = scheduler->Home(Context(), user_, source_.id);
  ASSERT_EQ(page.suggested.size(), 1u);
  EXPECT_EQ(page.suggested[0].question, "average order by month");
  // The stored suggestion carries no source name, so the page fills it in.
  EXPECT_EQ(page.suggested[0].source_name, "Orders");
  EXPECT_EQ(page.hidden, 1);
  EXPECT_EQ(page.ai.state, "ready");
  EXPECT_EQ(page.ai.model, "m1");
  EXPECT_EQ(page.ai.note, "2 suggested, 2 kept (m1, 0.1 s)");
  // Hiding applies to one person, so the administrator still sees both questions.
  EXPECT_EQ(scheduler->Home(Context(), admin_, source_.id).suggested.size(), 2u);
}

}  // namespace
}  // namespace ks::brief
