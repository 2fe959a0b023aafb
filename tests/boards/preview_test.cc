// Previews of tiles before they are pinned, and the registry that keeps one per person.
#include <gtest/gtest.h>

#include "boards/preview_registry.h"
#include "boards_fixture.h"
#include "store/sources.h"

namespace ks::boards {
namespace {

using testing::BoardsTest;

// Creating a Running registers it for a person and cancels the one that person had before. Persons
// 1 and 2 run side by side to show that the cancelling stays with one person.
TEST(PreviewRegistry, APersonsSecondPreviewCancelsTheFirstOnly) {
  PreviewRegistry registry;
  // Held by pointer so that it can be ended in the middle of the test, while the newer preview is
  // still running.
  auto first = std::make_unique<PreviewRegistry::Running>(registry, 1);
  // Work done under this context learns through Canceled that its preview was replaced.
  const Context first_ctx = first->Within(Context());
  PreviewRegistry::Running other(registry, 2);
  const Context other_ctx = other.Within(Context());
  EXPECT_FALSE(first_ctx.Canceled());

  auto second = std::make_unique<PreviewRegistry::Running>(registry, 1);
  const Context second_ctx = second->Within(Context());
  EXPECT_TRUE(first_ctx.Canceled());
  EXPECT_FALSE(other_ctx.Canceled());
  EXPECT_FALSE(second_ctx.Canceled());

  // The older preview's end leaves the newer one registered: a third still cancels it.
  first.reset();
  EXPECT_FALSE(second_ctx.Canceled());
  // If the end of the first preview had removed whatever was registered for person 1, this third
  // one would find nothing to cancel and second_ctx would go on running.
  PreviewRegistry::Running third(registry, 1);
  EXPECT_TRUE(second_ctx.Canceled());
  EXPECT_FALSE(other_ctx.Canceled());
}

// A context from Within has two reasons to stop: a newer preview by the same person, or the end of
// the request it was made from. This covers the second.
TEST(PreviewRegistry, ThePreviewEndsWithItsRequest) {
  PreviewRegistry registry;
  std::stop_source request;
  PreviewRegistry::Running running(registry, 1);
  const Context ctx = running.Within(Context(request.get_token()));
  EXPECT_FALSE(ctx.Canceled());
  request.request_stop();
  EXPECT_TRUE(ctx.Canceled());
}

TEST_F(BoardsTest, APreviewShowsTheFiguresWithTheBoardsSettingsAndTheRulesItMeets) {
  const store::Board board = MakeBoard(power_);
  BoardIn in{.name = board.name, .visibility = board.visibility};
  Settings settings;
  // The orders have a region column but no channel column, so the first filter applies and the
  // second is skipped and reported.
  settings.filters.push_back({.column = "region", .op = "eq", .values = {"North"}});
  settings.filters.push_back({.column = "channel", .op = "eq", .values = {"Web"}});
  in.settings = settings;
  service_.UpdateBoard(Context(), power_, board.id, in);

  // Passing board_id is what brings the board's settings into the preview. No tile is added to the
  // board.
  const Preview preview = service_.PreviewTile(
      Context(), power_,
      {.source_id = source_.id, .choices = TotalChoices(), .kind = "number", .board_id = board.id});
  EXPECT_EQ(preview.value.status, "ok");
  ASSERT_TRUE(preview.value.value.has_value());
  // Without the region filter the same total is 890.
  EXPECT_DOUBLE_EQ(*preview.value.value, 440);  // the North orders only
  EXPECT_EQ(preview.skipped, std::vector<std::string>{"channel"});
  EXPECT_EQ(preview.facts.kind, "number");
  // The tile is not stored yet, so it has no id and the facts carry 0.
  EXPECT_EQ(preview.facts.id, 0);
  EXPECT_FALSE(preview.question.empty());
  const nlohmann::ordered_json json = ToJson(preview);
  EXPECT_EQ(json["skipped"], nlohmann::ordered_json::array({"channel"}));
  // The key is left out of the JSON here, where the preview is a plain number.
  EXPECT_FALSE(json.contains("chart_note"));
}

TEST_F(BoardsTest, APreviewWhoseRequestEndsEndsWithAnError) {
  std::stop_source request;
  // The request is stopped before the call, so the test does not depend on timing. The preview
  // must throw and not return an empty or partial result.
  request.request_stop();
  EXPECT_ANY_THROW(service_.PreviewTile(Context(request.get_token()), power_,
                                        {.source_id = source_.id, .choices = TotalChoices()}));
}

TEST_F(BoardsTest, APreviewIsRefusedForABadKindSourceChoicesOrBoard) {
  struct Case {
    const char* name;
    PreviewIn in;
    std::string code;
    std::string detail;
  };
  // Owned by an administrator and visible to administrators, so power_ may not see it.
  const store::Board hidden = MakeBoard(admin_, "admin");
  // Each case spoils one input and keeps the ones before it valid, so the expected error can come
  // only from that input. Leaving out the kind is allowed. "[1]" is valid JSON but not an object,
  // and it gets the same answer as empty choices.
  const std::vector<Case> cases = {
      {"kind",
       {.source_id = source_.id, .choices = TotalChoices(), .kind = "pie"},
       "KS3-5002",
       "kind is number, chart or table"},
      {"source", {.source_id = 0, .choices = TotalChoices()}, "KS3-3001", ""},
      {"no choices", {.source_id = source_.id, .choices = ""}, "KS3-5002", "choices are required"},
      {"bad choices",
       {.source_id = source_.id, .choices = "[1]"},
       "KS3-5002",
       "choices are required"},
      {"board",
       {.source_id = source_.id, .choices = TotalChoices(), .board_id = hidden.id},
       "KS3-5004",
       "no such board, or you may not see it"},
  };
  for (const Case& c : cases) {
    // Adds the case name to a failure, since the checks below are shared by all the cases.
    SCOPED_TRACE(c.name);
    const Error e = ErrorOf([&] { service_.PreviewTile(Context(), power_, c.in); });
    EXPECT_EQ(e.code().id, c.code);
    EXPECT_EQ(e.detail(), c.detail);
  }
}

TEST_F(BoardsTest, APreviewForAPowerUserKeepsPersonalColumnsMasked) {
  store::SourceSave form{.name = "Customers", .enabled = true};
  // Power users may see the source, so the preview runs and the masking is the only thing that
  // holds the values back.
  form.visibility.min_role = "user";
  const store::Source customers =
      app_->sources()
          .AddFile(Context(),
                   "customer_email,amount\nann.lee@example.com,10\nbob.ray@example.com,20\n",
                   "customers.csv", "", form, "admin")
          .first;
  // The table's ref is set when the file is added, so it is read from the vocabulary and not
  // written out here.
  const std::string table =
      engine_->vocab().VocabFor(Context(), customers.id).vocab.Tables().at(0).ref;
  answer::Choices choices{.v = 1, .source_id = customers.id, .table = table};
  choices.columns = {"customer_email", "amount"};
  choices.output = "list";

  const Preview preview = service_.PreviewTile(
      Context(), power_, {.source_id = customers.id, .choices = choices.Json(), .kind = "table"});
  ASSERT_EQ(preview.value.status, "ok");
  // The whole table is searched as text, so a value that slipped into any cell would be found.
  // dump leaves characters outside ASCII unescaped, which lets the mask below match.
  const std::string shown = preview.value.table.dump();
  EXPECT_EQ(shown.find("ann.lee@example.com"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("bob.ray@example.com"), std::string::npos) << shown;
  // The column name stays and the values are replaced. These two checks also show that rows came
  // back, since an empty table would pass the two above.
  EXPECT_NE(shown.find("customer_email"), std::string::npos) << shown;
  EXPECT_NE(shown.find("••••••"), std::string::npos) << shown;
}

}  // namespace
}  // namespace ks::boards
