// Model-suggested home questions: the prompt, the reading of the model's reply, and whole runs
// against a fake model service on loopback.
#include <gtest/gtest.h>

#include <string>

#include "brief/suggest_prompt.h"
#include "home_fixture.h"
#include "llm/factory.h"
#include "packs/packs.h"
#include "scheduler_fixture.h"
#include "store/home_state.h"
#include "support/error_text.h"
#include "support/model_server/fake_model_server.h"

namespace ks::brief {
namespace {

using ::ks::testing::FakeModelServer;

// Used both to set the fake server's reply and to look up what was sent to it, so the two cannot
// drift apart.
constexpr char kChat[] = "/v1/chat/completions";

TEST(ReadSuggestionsTest, RepliesAndWhatIsReadFromThem) {
  struct Case {
    std::string name;
    std::string reply;
    std::vector<std::string> read;
    std::string error;
  };
  // The list is found between brackets, so a fence and words around it do no harm. Blank texts are
  // dropped, and so are repeats that differ just in case, spacing or punctuation. An object gives
  // its text under question, q or text, and one without these is skipped. A list holding nothing
  // but numbers is an error, not an empty result.
  const Case cases[] = {
      {"a list of texts",
       R"(["Sales by region?", "top 5 products"])",
       {"Sales by region?", "top 5 products"},
       ""},
      {"a fenced list with words around it",
       "Here:\n```json\n[\"sales by month\", \" \", \"Sales  by month!\"]\n```\nThat is all.",
       {"sales by month"},
       ""},
      {"objects",
       R"([{"question": "a"}, {"q": "b"}, {"text": "c"}, {"other": "d"}])",
       {"a", "b", "c"},
       ""},
      {"numbers", "[1, 2, 3]", {}, "the model's list could not be read: "},
      {"no list", "I cannot help with that.", {}, "the model did not answer with a list"},
      {"brackets the wrong way", "] and [", {}, "the model did not answer with a list"},
      {"garbage inside", "[oops, \"x\"]", {}, "the model's list could not be read: "},
  };
  for (const Case& c : cases) {
    // A reply that reads well leaves the error unused and is read again for its contents; a bad
    // one is judged by the error's opening words.
    const std::string error = ::ks::testing::ErrorOf([&] { ReadSuggestions(c.reply); });
    if (c.error.empty()) {
      EXPECT_EQ(ReadSuggestions(c.reply), c.read) << c.name;
    } else {
      EXPECT_TRUE(error.starts_with(c.error)) << c.name << ": " << error;
    }
  }
  // Each looped entry ends with a comma and the last text closes the list, which keeps it valid
  // JSON. Of the 13 texts, 10 come back.
  std::string many = "[";
  for (int i = 0; i < 12; ++i) many += "\"question " + std::to_string(i) + "\",";
  many += "\"" + std::string(201, 'x') + "\"]";
  EXPECT_EQ(ReadSuggestions(many).size(), 10u);
}

// The region values carry the awkward cases: surrounding spaces, an apostrophe and an empty text.
// The email column is there to be left out of the prompt.
answer::Vocab ShopVocab() {
  answer::VColumn amount = NumberColumn("amount", "money", "measure");
  amount.is_main = true;
  answer::VColumn email = TextColumn("email", "", {"a@example.com"});
  answer::VColumn product = TextColumn("product", "product", {"Tea", "Coffee"});
  return HomeVocab({HomeTable(
      "sales", {amount, TextColumn("region", "geography", {" North ", "O'Neill", ""}, "grouping"),
                product, email, DateColumn("sold_on", "", "date")})});
}

TEST(SuggestPromptTest, DescribesTheBusinessTheTablesAndTheCardsShown) {
  const answer::Vocab vocab = ShopVocab();
  const HomeCard card{.question = "amount by region, last quarter"};
  // Has values switched on, so that columns without listed values below are left bare by the
  // prompt's own choice and not by this setting.
  const PromptBusiness us{
      .region = "United States", .currency = "USD", .symbol = "$", .fy_start = 1, .values = true};
  const std::string prompt = SuggestPrompt(vocab, {card}, us);
  EXPECT_TRUE(prompt.starts_with(
      "The data source \"Shop\" of a business in United States (amounts in USD ($) unless a "
      "column says otherwise; the financial year runs January to December).\n\n"))
      << prompt;
  EXPECT_TRUE(absl::StrContains(prompt, "Table \"sales\" (about 100 rows):\n")) << prompt;
  EXPECT_TRUE(absl::StrContains(prompt, "  - amount (number; money; main measure)\n")) << prompt;
  // Values are trimmed, blank ones dropped, and an apostrophe is doubled inside the quotes: "
  // North " becomes 'North' and O'Neill becomes 'O''Neill'.
  EXPECT_TRUE(absl::StrContains(prompt,
                                "  - region (text; geography; grouping) values: 'North', "
                                "'O''Neill'\n"))
      << prompt;
  EXPECT_TRUE(absl::StrContains(prompt, "  - product (text; product)\n")) << prompt;  // no values
  // The whole column is missing, its name as well as its values.
  EXPECT_FALSE(absl::StrContains(prompt, "email")) << prompt;
  EXPECT_TRUE(
      absl::StrContains(prompt, "do not repeat them:\n  - amount by region, last quarter\n"));
  EXPECT_TRUE(prompt.ends_with("Answer with a JSON array of the questions (strings) only."));

  // The year ends in the month before it starts: 4 gives April to March, as 1 gave January to
  // December. With values off and no cards, both the value lists and the "do not repeat" part
  // disappear.
  const std::string april = SuggestPrompt(vocab, {}, {.fy_start = 4, .values = false});
  EXPECT_TRUE(absl::StrContains(april, "runs April to March")) << april;
  EXPECT_FALSE(absl::StrContains(april, "values:")) << april;
  EXPECT_FALSE(absl::StrContains(april, "do not repeat")) << april;
}

TEST(SuggestValuesTest, LongValuesAreCutAndTooManyAreNotShown) {
  // The value has 41 characters but 43 bytes, since é takes two in UTF-8. The cut keeps 40
  // characters and adds an ellipsis; a cut at 40 bytes would split the first é.
  answer::VColumn long_values = TextColumn("note", "", {std::string(39, 'a') + "éé"});
  EXPECT_EQ(SuggestValues(long_values), std::vector<std::string>{std::string(39, 'a') + "é…"});
  // Thirteen values are too many, and the result is an empty list, not the first few.
  EXPECT_TRUE(SuggestValues(TextColumn("city", "", Numbered(13, "c"))).empty());
  answer::VColumn personal = TextColumn("city", "", {"Leeds"});
  // The same column with a single short value would be easy to list; the personal flag alone keeps
  // it out.
  personal.personal = true;
  EXPECT_TRUE(SuggestValues(personal).empty());
  EXPECT_TRUE(SuggestValues(NumberColumn("qty", "quantity")).empty());
}

// Adds a fake model server to the loaded file, so a run goes through the real scheduler, store and
// HTTP client code. A test points the settings at the server and sets a reply before it starts a
// run.
class SuggestRunTest : public SchedulerTest {
 protected:
  void UseFakeModel() {
    // The provider and address are read from stored settings by the scheduler's own runs, so these
    // must be saved before SuggestNow or the worker needs a model.
    app_->store().SetSetting("model.provider", "lm_studio", "test");
    app_->store().SetSetting("model.base_url", model_.url(), "test");
  }
  void Reply(const std::string& text) {
    model_.Always(kChat, {.body = FakeModelServer::OpenAIChat(text)});
  }
  std::string SentPrompt() const {
    const std::vector<::ks::testing::RecordedRequest> sent = model_.Requests(kChat);
    if (sent.empty()) return "";
    // Takes the first request recorded, not the latest, and its second message, which holds the
    // prompt. Later runs in the same test do not change the result, so they have to be checked in
    // another way.
    return sent.front().Json()["messages"][1]["content"].get<std::string>();
  }

  FakeModelServer model_;
};

TEST_F(SuggestRunTest, WhatTheModelAnswersDecidesTheStoredState) {
  struct Case {
    std::string name;
    std::string reply;
    std::string state;
    std::string note_starts;
  };
  // The order matters: the good replies come first, so the failing ones meet a stored list that
  // they must leave alone. Two wordings of one question count as one suggested. The expected notes
  // stop after the model's name because the rest is not fixed here.
  const Case cases[] = {
      {"a list", R"(["total amount by region", "total amount by region?"])", "ready",
       "1 suggested, 1 kept (fake-model, "},
      {"a fenced list", "```json\n[\"total amount by region\"]\n```", "ready",
       "1 suggested, 1 kept (fake-model, "},
      {"objects", R"([{"question": "total amount by region"}])", "ready",
       "1 suggested, 1 kept (fake-model, "},
      {"numbers", "[1, 2]", "failed", "the model's list could not be read: "},
      {"garbage", "no idea", "failed", "the model did not answer with a list"},
  };
  UseFakeModel();
  // The refresh settles the file's main measure, date and grouping, which the reader follows.
  auto scheduler = Make([](const Context&, int64_t, std::string_view) { return 0; });
  ASSERT_TRUE(scheduler->Refresh(Context(), source_.id, "manual").ok);
  for (const Case& c : cases) {
    Reply(c.reply);
    std::string dropped;
    // A failing run throws, and catching it here lets the loop go on to check the stored state.
    // The run's JSON is collected just to explain a failed check.
    const std::string error = ::ks::testing::ErrorOf([&] {
      if (auto run = scheduler->SuggestNow(Context(), source_.id))
        dropped = nlohmann::json(*run).dump();
    });
    const store::HomeState state = store::HomeStateOf(app_->store(), source_.id);
    EXPECT_EQ(state.suggestions_state, c.state) << c.name << ": " << error << dropped;
    EXPECT_TRUE(state.suggestions_note.starts_with(c.note_starts))
        << c.name << ": " << state.suggestions_note;
    if (c.state == "ready") {
      const std::vector<SuggestedQuestion> kept = DecodeSuggestions(state.suggestions);
      // Stops the test before the indexing below if nothing was kept.
      ASSERT_EQ(kept.size(), 1u) << c.name << dropped;
      EXPECT_EQ(kept[0].read_by, "parser");
      EXPECT_EQ(kept[0].kind, "ai");
      EXPECT_EQ(kept[0].source_id, source_.id);
    }
  }
  // A failed run keeps the questions of the last good one.
  EXPECT_EQ(DecodeSuggestions(store::HomeStateOf(app_->store(), source_.id).suggestions).size(),
            1u);
}

TEST_F(SuggestRunTest, TheBusinessIsTheActiveRegionsAndACloudModelSeesNoValues) {
  UseFakeModel();
  // An empty list is a valid answer, so the run succeeds with nothing suggested, and the test can
  // look at the prompt alone.
  Reply("[]");
  packs::SetActive("us");
  auto scheduler = Make();
  scheduler->SuggestNow(Context(), source_.id);
  // The active region is set outside the fixture, so it is switched on to "in" right after the
  // run; the value "us" could otherwise reach later tests in the same process.
  packs::SetActive("in");
  const std::string local = SentPrompt();
  EXPECT_TRUE(absl::StrContains(local, "amounts in USD ($)")) << local;
  EXPECT_TRUE(absl::StrContains(local, "runs January to December")) << local;
  EXPECT_TRUE(absl::StrContains(local, "'North'")) << local;

  // The provider's kind decides whether values are sent, not its address: this one talks to the
  // same loopback server as the local model did.
  const std::unique_ptr<llm::Provider> cloud = llm::New("openai", model_.url(), "gpt", "key", "");
  const SuggestRun run = SuggestQuestions(*engine_, Context(), source_.id, *cloud, {});
  EXPECT_FALSE(absl::StrContains(run.prompt, "values:")) << run.prompt;
  EXPECT_FALSE(absl::StrContains(run.prompt, "North")) << run.prompt;
  // The first 20 characters cover both counts and leave out the model's name and what follows it.
  EXPECT_EQ(run.Note().substr(0, 20), "0 suggested, 0 kept ");
}

TEST_F(SuggestRunTest, AnUnreachableModelFailsTheRunWithTheModelsError) {
  app_->store().SetSetting("model.provider", "lm_studio", "test");
  // Nothing is expected to listen on port 1 of the loopback address, so the connection fails
  // without leaving the machine.
  app_->store().SetSetting("model.base_url", "http://127.0.0.1:1", "test");
  auto scheduler = Make();
  EXPECT_TRUE(::ks::testing::CodeOf([&] {
                scheduler->SuggestNow(Context(), source_.id);
              }).starts_with("KS3-4001"));
  // The error is both thrown to the caller and recorded, so the source does not stay in a working
  // state.
  EXPECT_EQ(store::HomeStateOf(app_->store(), source_.id).suggestions_state, "failed");
}

TEST_F(SuggestRunTest, ARunTheFullQueueRefusedIsFailedNotWorking) {
  UseFakeModel();
  auto scheduler = Make();
  // No Run loop is started, so nothing leaves the queue while it fills. Each entry has its own
  // source, which keeps it from being taken for a repeat of an earlier one.
  for (size_t i = 0; i < SuggestQueue::kCapacity; ++i) {
    const store::Source other =
        store::CreateSource(app_->store(), {.name = "S" + std::to_string(i), .plugin = "files"});
    ASSERT_TRUE(scheduler->QueueSuggestions(other.id));
  }
  // The refusal has to show in the return value and in the stored state. Left as "working", the
  // source would wait for a run that no worker is going to pick up.
  EXPECT_FALSE(scheduler->QueueSuggestions(source_.id));
  const store::HomeState state = store::HomeStateOf(app_->store(), source_.id);
  EXPECT_EQ(state.suggestions_state, "failed");
  EXPECT_FALSE(state.suggestions_note.empty());
}

TEST_F(SuggestRunTest, TheWorkerRunsWhatIsQueued) {
  UseFakeModel();
  Reply(R"(["total amount by region"])");
  auto scheduler = Make([](const Context&, int64_t, std::string_view) { return 0; });
  std::stop_source stop;
  // Declared after the scheduler and the stop source, so it is destroyed first, and its destructor
  // joins the thread while both still exist. Run ends through the separate stop source, since the
  // lambda takes no token from the jthread.
  std::jthread run([&] { scheduler->Run(Context(stop.get_token())); });
  ASSERT_TRUE(scheduler->QueueSuggestions(source_.id));
  // Relies on QueueSuggestions having stored "working" before it returned; otherwise the loop
  // could end before the run began. It gives up after about 120 seconds (6000 times 20 ms).
  for (int i = 0;
       i < 6000 && store::HomeStateOf(app_->store(), source_.id).suggestions_state == "working";
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop.request_stop();
  EXPECT_EQ(store::HomeStateOf(app_->store(), source_.id).suggestions_state, "ready");
}

}  // namespace
}  // namespace ks::brief
