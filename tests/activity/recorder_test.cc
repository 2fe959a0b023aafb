/*
 * Drives a Recorder over the fixture's store and reads the results back through the store's query
 * functions. Ask opens a context for a question, Call reports a model call under it, and Question
 * or Event then writes an activity entry. Calls made with one context share its trace, so a test
 * keeps the context for as long as its calls belong together. Written entries also reach the
 * forward callback, so forwarded_ shows the payload that goes out beside the row that stays. The
 * free functions for cutting text, naming who answered and matching result values are called
 * directly.
 */
#include "activity/recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "store/activity.h"
#include "store/ai_calls.h"
#include "store/random.h"
#include "store/store_fixture.h"

namespace ks::activity {
namespace {

// The base class comes first, so store(), dir_ and clock_ are ready when the members below are
// built. ann_ is added to the store before recorder_ is created, and tests rely on her being a
// stored user.
class RecorderTest : public store::testing::StoreTest {
 protected:
  RecorderTest() : recorder_(&store(), slog::Logger(), dir_ / "activity-backups") {
    // Set in the constructor body, when forwarded_ already exists. The expectations inside run for
    // each forwarded entry in every test of this fixture, so a wrong severity or message id fails
    // whichever test caused it.
    recorder_.set_forward([this](int severity, std::string_view msg_id, const nlohmann::json& j) {
      EXPECT_EQ(severity, 6);
      EXPECT_EQ(msg_id, "activity");
      forwarded_.push_back(j);
    });
  }

  // Begin is called on the class and not on recorder_, so a context can be made without a store.
  // The time comes from the fixture's clock, which keeps the result repeatable.
  CallContext Ask(std::string_view question) {
    return Recorder::Begin({}, ann_, question, clock_.Now());
  }

  // Varies just the request body and the cloud flag. The call succeeds with status 200 and has no
  // error text, so the entry it leaves has no "error" key.
  void Call(const CallContext& context, std::string request, bool cloud = true) {
    recorder_.Observe(context, {.start = clock_.Now(),
                                .took = absl::Milliseconds(1500),
                                .provider = "openai",
                                .model = "m",
                                .host = "api.example.com",
                                .cloud = cloud,
                                .status = 200,
                                .request = std::move(request),
                                .response = R"({"choices":[]})"});
  }

  store::User ann_ = AddUser("ann");
  Recorder recorder_;
  std::vector<nlohmann::json> forwarded_;
};

// Two of the three requests carry the address typed in the question, yet they share a trace and so
// give a single flag. The third request carries no address and adds nothing.
TEST_F(RecorderTest, AQuestionRaisesOneFlag) {
  const CallContext first = Ask("  orders of ravi@example.com last month ");
  EXPECT_EQ(first.trace->id().size(), 24u);
  EXPECT_EQ(first.trace->question(), "orders of ravi@example.com last month");
  Call(first, R"({"messages":[{"role":"user","content":"orders of ravi@example.com"}]})");
  Call(first, R"({"messages":[{"role":"user","content":"again ravi@example.com"}]})");
  Call(first, R"({"messages":[{"role":"user","content":"no address"}]})");
  store::FlagPage flags = store::Flags(store(), {});
  ASSERT_EQ(flags.total, 1);
  // The flag points at the call that raised it, the first one; the second call repeats the value
  // without moving the link.
  EXPECT_EQ(flags.flags[0].ai_call_id, first.trace->Calls()[0].id);
  // The range counts from 0 and excludes its end: "orders of " takes 10 bytes and the address 16,
  // giving 10 to 26. Counted in the question as typed, with its two leading spaces, it would be 12
  // to 28.
  EXPECT_EQ(flags.flags[0].found, (std::vector<store::FlagFound>{{"email", 10, 26}}));
  EXPECT_EQ(flags.flags[0].username, "ann");
  EXPECT_TRUE(flags.flags[0].cloud);

  // Another question may raise its own; one typed across a line break is
  // found in its escaped form; a local model raises it too.
  const CallContext second = Ask("call 98765\n43210 today");
  // In this raw literal \n stays two characters, a backslash and an n, as JSON writes a line
  // break. The question above is an ordinary literal and holds the real line break, so a plain
  // search for its text would miss.
  Call(second, R"({"input":"call 98765\n43210"})", /*cloud=*/false);
  flags = store::Flags(store(), {});
  ASSERT_EQ(flags.total, 2);
  // Flags come newest first: index 0 is now the second question's flag, and the first question's
  // has moved to index 1.
  EXPECT_EQ(flags.flags[0].trace, second.trace->id());
  EXPECT_FALSE(flags.flags[0].cloud);

  // Values the request does not carry raise nothing.
  const CallContext third = Ask("mail ravi@example.com");
  // The question holds an address but the request says "someone". A flag needs the value in both,
  // so the total stays at 2.
  Call(third, R"({"input":"mail someone"})");
  EXPECT_EQ(store::Flags(store(), {}).total, 2);
}

TEST_F(RecorderTest, StoresCallsAndTheirEntries) {
  // Three-byte characters, so that the byte limit falls inside one.
  std::string big;
  while (big.size() < 600 * 1024) big += "\u20b9";
  // An empty context has no user, trace or purpose. The user then reads "system", the trace is
  // empty, and the purpose comes from the embed flag.
  recorder_.Observe({}, {.start = clock_.Now(),
                         .embed = true,
                         .provider = "local",
                         .request = big,
                         .error = std::string(700, 'e')});
  const store::AiCall call = store::AiCallById(store(), 1);
  EXPECT_EQ(call.username, "system");
  EXPECT_EQ(call.trace, "");
  EXPECT_EQ(call.purpose, "match the question by meaning");
  EXPECT_EQ(call.kind, "embed");
  // Size and hash describe the whole request, 614,400 bytes here, although the stored text is cut.
  // A copy of what was sent can therefore still be matched to this row.
  EXPECT_EQ(call.request_bytes, static_cast<int64_t>(big.size()));
  EXPECT_EQ(call.request_sha256, store::Sha256Hex(big));
  EXPECT_TRUE(IsValidUtf8(call.request));
  EXPECT_TRUE(call.request.ends_with(kCutNotice));
  EXPECT_LE(call.request.size() - kCutNotice.size(), kMaxStoredText);
  // Together with the line above this pins the cut: at most two bytes are given up, because a
  // three-byte character that does not fit leaves no more than that unused. The notice is added on
  // top of the limit.
  EXPECT_GT(call.request.size() - kCutNotice.size(), kMaxStoredText - 3);
  EXPECT_EQ(call.error, std::string(500, 'e') + "\u2026");

  // One observed call writes two rows, the call and an activity entry that names it by id. In a
  // fresh store both start at 1.
  const store::ActivityEntry entry = store::ActivityEntryById(store(), 1);
  EXPECT_EQ(entry.kind, "ai_call");
  EXPECT_EQ(entry.username, "system");
  EXPECT_EQ(entry.detail["call_id"], 1);
  EXPECT_EQ(entry.detail["embed"], true);
  EXPECT_EQ(entry.detail["request_sha256"], call.request_sha256);
  EXPECT_TRUE(entry.detail.contains("error"));
  ASSERT_EQ(forwarded_.size(), 1u);
  EXPECT_EQ(forwarded_[0]["user"], "system");
  // Without a trace the key is left out of the payload, not sent as an empty string.
  EXPECT_FALSE(forwarded_[0].contains("trace"));

  // A purpose set in the context wins over the default. The next call has neither a purpose nor
  // the embed flag and gets the general wording.
  Call({.purpose = "write the SQL"}, "{}");
  EXPECT_EQ(store::AiCallById(store(), 2).purpose, "write the SQL");
  Call({}, "{}");
  EXPECT_EQ(store::AiCallById(store(), 3).purpose, "AI model");
  EXPECT_FALSE(store::ActivityEntryById(store(), 3).detail.contains("error"));
}

TEST_F(RecorderTest, CutsOnCharacterBoundaries) {
  struct Case {
    std::string text;
    size_t max;
    std::string want;
  };
  // The limit counts bytes of text and leaves out the mark: "abcd" with 3 gives "abc~", four
  // bytes. Two rupee signs with 5 keep one, since the second would end at byte 6. Bytes that are
  // not UTF-8 are cut singly, so bad input still ends at the limit.
  const Case cases[] = {
      {"abc", 3, "abc"},
      {"abcd", 3, "abc~"},
      {"a\u00e9b", 2, "a~"},  // é takes two bytes and does not fit
      {"\u20b9\u20b9", 5, "\u20b9~"},
      {"\xff\xfe", 1, "\xff~"},
  };
  for (const Case& c : cases) EXPECT_EQ(CutText(c.text, c.max, "~"), c.want) << c.text;
}

TEST(AnsweredByTest, Rules) {
  struct Case {
    std::string status, read_by;
    bool please_check;
    std::string want;
  };
  // Status decides first, then read_by. A failure with no reader named is a refusal, while one
  // with a reader is a question left unanswered. please_check changes the outcome for "model" but
  // not for "verified".
  const Case cases[] = {
      {"failed", "", false, "refused"},
      {"failed", "reader", false, "not_answered"},
      {"unanswerable", "model", false, "not_answered"},
      {"ok", "verified", true, "verified"},
      {"ok", "model", true, "model_check"},
      {"ok", "model", false, "model"},
      {"ok", "sql", false, "saved_sql"},
      {"ok", "rules", false, "reader"},
      {"ok", "", false, "reader"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsweredBy(c.status, c.read_by, c.please_check), c.want) << c.status << c.read_by;
  }
}

TEST(ResultValuesTest, OnlyWordsTheModelWasShown) {
  const std::vector<std::string> values = {"1,250.00", "2024-03-31", "abc",          " Mumbai ",
                                           "Mumbai",   "Pune City",  "\u20b9 1,200", "Delhi"};
  // Amounts, dates and "abc" are left out. " Mumbai " is trimmed and then equals the next
  // "Mumbai", so one remains, and the order of first appearance is kept.
  EXPECT_EQ(DistinctValues(values), (std::vector<std::string>{"Mumbai", "Pune City", "Delhi"}));
  // Matching ignores case. Delhi is in the request too, but the question already names it, so its
  // presence does not show that a result value was sent.
  EXPECT_EQ(ValuesIn(R"({"content":"rows: mumbai, pune city, delhi"})", values, "sales in Delhi"),
            (std::vector<std::string>{"Mumbai", "Pune City"}));
  EXPECT_TRUE(ValuesIn("", values, "").empty());
}

TEST_F(RecorderTest, QuestionEntries) {
  // No model call is made under this trace, so "sql" counts as saved SQL. Further down the same
  // read_by with calls on the trace is recorded as "model".
  const CallContext saved = Ask("top customers");
  auto entry = recorder_.Question(saved.trace, {.read_by = "sql", .status = "ok"});
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->detail["answered_by"], "saved_sql");
  // No values were passed, so the key is missing; a 0 would read as a check that found nothing.
  EXPECT_FALSE(entry->detail.contains("result_values_checked"));
  EXPECT_EQ(entry->detail["ai_calls"], nlohmann::json::array());

  std::vector<std::string> values;
  std::string request = "rows:";
  for (int i = 0; i < 25; ++i) {
    values.push_back("City" + std::to_string(i));
    request += " city" + std::to_string(i);
  }
  const CallContext asked = Ask("sales by city");
  Call(asked, request);
  // One local call beside a cloud one: sent_to_cloud is true as soon as one call went there, while
  // sent_bytes adds up both, hence the 2 for "{}".
  Call(asked, "{}", /*cloud=*/false);
  entry = recorder_.Question(asked.trace, {.question_id = 9,
                                           .answer_id = 4,
                                           .source_name = "Sales",
                                           .read_by = "sql",
                                           .status = "ok",
                                           .error_code = "KS3-0001",
                                           .error = std::string(700, 'x'),
                                           .sql = "SELECT 'a@b.co'",
                                           .values = values});
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->detail["read_by"], "model");
  EXPECT_EQ(entry->detail["answered_by"], "model");
  EXPECT_EQ(entry->detail["ai_calls"].size(), 2u);
  EXPECT_EQ(entry->detail["sent_to_cloud"], true);
  EXPECT_EQ(entry->detail["sent_bytes"], static_cast<int64_t>(request.size() + 2));
  EXPECT_EQ(entry->detail["result_values_checked"], 25);
  // All 25 names occur in the request, but the stored list stops at 20. The checked count above
  // still gives the full 25.
  EXPECT_EQ(entry->detail["result_values_in_request"].size(), 20u);
  EXPECT_EQ(entry->detail["error"], std::string(500, 'x') + "\u2026");
  EXPECT_EQ(entry->text, "sales by city");
  EXPECT_EQ(entry->user_id, ann_.id);

  const std::optional<store::AnswerTrust> trust = TrustOf(entry);
  ASSERT_TRUE(trust.has_value());
  EXPECT_EQ(trust->entry_id, entry->id);
  EXPECT_EQ(trust->ai_calls, 2);
  EXPECT_TRUE(trust->cloud);
  // No entry gives no trust, so the result of Question can be passed on without testing it first.
  EXPECT_FALSE(TrustOf(std::nullopt).has_value());

  // The last payload belongs to the Question call above. It carries less than the stored entry:
  // the list of values shrinks to its length, 20, and the address inside the SQL literal does not
  // appear.
  const nlohmann::json& payload = forwarded_.back();
  EXPECT_EQ(payload["detail"]["result_values_in_request"], 20);
  EXPECT_EQ(payload["detail"]["sql"].get<std::string>().find("a@b.co"), std::string::npos);
  EXPECT_EQ(payload["question_id"], 9);
  EXPECT_EQ(payload["source"], "Sales");
  EXPECT_TRUE(store::CheckActivityChain(store(), true).ok);
}

TEST_F(RecorderTest, EventsAndAMissingStore) {
  const CallContext context = Ask("q");
  recorder_.Event(context, ann_, "download", 7, {{"format", "csv"}});
  const store::ActivityEntry entry = store::ActivityEntryById(store(), 1);
  EXPECT_EQ(entry.kind, "download");
  EXPECT_EQ(entry.question_id, 7);
  EXPECT_EQ(entry.trace, context.trace->id());
  // The detail is kept as the exact JSON text that was written, beside its parsed form.
  EXPECT_EQ(entry.raw_detail, R"({"format":"csv"})");

  // A refused kind is logged, not thrown.
  recorder_.Event({}, std::nullopt, "bogus", 0, nullptr);
  // The count is still 1, so the refused event left no row. The range runs an hour past the clock
  // to take in an entry written at the present moment.
  EXPECT_EQ(store::CountActivity(store(), absl::UnixEpoch(), clock_.Now() + absl::Hours(1)), 1);

  // With no store, Event and Observe return quietly and Question gives nullopt, so callers need no
  // check of their own.
  Recorder idle(nullptr, slog::Logger(), "");
  idle.Event({}, std::nullopt, "view", 0, nullptr);
  idle.Observe(context, {});
  EXPECT_FALSE(idle.Question(context.trace, {}).has_value());
}

}  // namespace
}  // namespace ks::activity
