// The activity record's pages as each kind of viewer sees them: who may open what, whose texts
// are masked, who receives SQL, and which openings are audited; the flags; the overview's
// figures and its five-minute cache.
#include "store/activity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/api_fixture.h"
#include "base/strings.h"
#include "store/ai_calls.h"
#include "store/audit.h"
#include "store/users.h"

namespace ks::api {
namespace {

using nlohmann::json;
using testing::Reply;

// The same address is put into the question, its SQL and the model request, so one search through
// a reply's body shows whether it came through unmasked.
constexpr char kMail[] = "olga.k@example.com";

// Sets up five kinds of viewer over the same records: olga owns the main ones, paul is a plain
// user, pam a power user, aude a user with audit access and ada an administrator. The tests ask
// for the same page as different viewers and compare what each one receives and which audit rows
// result.
class ActivityApiTest : public testing::ApiTest {
 protected:
  ActivityApiTest() {
    owner_ = AddReadyUser("olga");
    plain_ = AddReadyUser("paul");
    power_ = AddReadyUser("pam", "power_user");
    // AddReadyUser is given a name and a role here, so the user with audit access is created
    // through the store and accepts the terms in a separate step.
    store::User auditor = store::CreateUser(
        store(),
        store::NewUser{
            .username = "aude", .password = "password-1", .role = "user", .audit_access = true});
    AcceptTerms(auditor);
    AddReadyUser("ada", "admin");
    // Each AddQuestion appends two entries, so the record starts with four; the chain check and
    // the totals below rely on that.
    olga_question_ = AddQuestion(owner_, "t-olga", StrCat("mail me at ", kMail));
    pam_question_ = AddQuestion(power_, "t-pam", "sales by region");
    olga_call_ = AddCall(owner_, "t-olga");
  }

  // Writes a model-call entry and then the question entry under the same trace, which is how the
  // question's page can show the call in its trail. Returns the id of the question, not of the
  // call.
  int64_t AddQuestion(const store::User& user, std::string trace, std::string text) {
    store::ActivityEntry call_entry{.user_id = user.id,
                                    .username = user.username,
                                    .kind = "ai_call",
                                    .trace = trace,
                                    .text = text,
                                    .detail = {{"sql", "SELECT 1"}}};
    store::AppendActivity(store(), call_entry);
    // Two values are stored in a form that the page changes: a row_count of 3.9 is shown as 3, and
    // the list of one call under ai_calls is shown as the number 1.
    store::ActivityEntry entry{
        .user_id = user.id,
        .username = user.username,
        .kind = "question",
        .trace = trace,
        .source_name = "sales",
        .text = text,
        .detail = {{"sql", StrCat("SELECT * FROM t WHERE mail = '", kMail, "'")},
                   {"answered_by", "model"},
                   {"status", "ok"},
                   {"ai_calls", {1}},
                   {"row_count", 3.9}}};
    store::AppendActivity(store(), entry);
    // AppendActivity has written the new id into the entry.
    return entry.id;
  }

  // Stores one model call with three things to look for in a reply: a table schema in the system
  // message, the address in the user message, and SQL in the model's answer.
  int64_t AddCall(const store::User& user, std::string trace) {
    store::AiCall call{
        .trace = trace,
        .user_id = user.id,
        .username = user.username,
        .purpose = "sql",
        .provider = "ollama",
        .model = "m",
        .host = "localhost",
        .request = json({{"messages",
                          {{{"role", "system"}, {"content", "schema: CREATE TABLE t"}},
                           {{"role", "user"}, {"content", kMail}}}}})
                       .dump(),
        .response = json({{"message", {{"content", "SELECT secret FROM t"}}}}).dump(),
        .status = 200};
    store::AddAiCall(store(), call);
    return call.id;
  }

  // Signs the viewer in again for each request, so tests can switch viewers freely. Tests that
  // send several requests as one person keep a token instead.
  Reply Get(std::string_view viewer, std::string target) {
    return Send("GET", target, "", {.cookie = SignIn(viewer)});
  }

  // With an empty target the first half of the condition is true for every row, so all rows of the
  // action count. The target is bound twice because it fills two placeholders.
  int64_t AuditCount(std::string_view action, std::string_view target = "") {
    return QueryInt("SELECT COUNT(*) FROM audit WHERE action = ? AND (? = '' OR target = ?)",
                    std::string(action), std::string(target), std::string(target));
  }

  store::User owner_, plain_, power_;
  int64_t olga_question_ = 0, pam_question_ = 0, olga_call_ = 0;
};

TEST_F(ActivityApiTest, EachViewerSeesEntriesAndCallsAsTheirRightsAllow) {
  // Masking and SQL are separate rights: olga reads her own text unmasked but gets no SQL, while
  // aude gets the SQL with the address masked.
  struct Case {
    std::string viewer;
    bool olga_entry;  // may open olga's question and model call
    bool masked;      // olga's texts come masked
    bool sql;         // SQL (entry detail, call request and reply) is sent
    bool pam_sql;     // SQL of pam's own question is sent to the viewer (when visible)
  } cases[] = {
      {"olga", true, false, false, false}, {"paul", false, false, false, false},
      {"pam", false, false, false, true},  {"aude", true, true, true, true},
      {"ada", true, true, true, true},
  };
  for (const Case& c : cases) {
    // Adds the viewer's name to any failure in this round of the loop.
    SCOPED_TRACE(c.viewer);
    Reply entry = Get(c.viewer, StrCat("/api/activity/entries/", olga_question_));
    Reply call = Get(c.viewer, StrCat("/api/activity/ai-calls/", olga_call_));
    // A viewer without the right gets the same 404 as for a missing record, so the reply does not
    // tell that the record exists.
    if (!c.olga_entry) {
      EXPECT_EQ(entry.status, 404);
      EXPECT_EQ(entry.Json()["error"]["detail"], "no such question in the activity");
      EXPECT_EQ(call.status, 404);
      EXPECT_EQ(call.Json()["error"]["detail"], "no such request in the activity");
    } else {
      ASSERT_EQ(entry.status, 200) << entry.body;
      ASSERT_EQ(call.status, 200) << call.body;
      json e = entry.Json();
      json k = call.Json();
      EXPECT_EQ(e["item"]["row_count"], 3);
      EXPECT_EQ(e["item"]["ai_calls"], 1);
      EXPECT_EQ(e["entry"]["detail"].contains("sql"), c.sql);
      // The trail is a second place where SQL could slip out, so the rule is checked there as well
      // as on the entry itself.
      EXPECT_EQ(e["trail"][0]["detail"].contains("sql"), c.sql);
      EXPECT_EQ(k["call"].contains("request"), c.sql);
      EXPECT_EQ(k.contains("reply"), c.sql);
      EXPECT_EQ(k["masked"], c.masked);
      // Masked or not, the address is never half-shown: it is there whole or not at all.
      EXPECT_EQ(entry.body.find(kMail) != std::string::npos, !c.masked);
      EXPECT_EQ(call.body.find(kMail) != std::string::npos, !c.masked);
      // "mail me at " is 11 characters long, so the masked address starts at index 11, with its
      // first letter followed by bullets. In unmasked text that pair is not found at all.
      EXPECT_EQ(e["item"]["question"].get<std::string>().find("o\u2022"),
                c.masked ? 11u : std::string::npos);
      // Searching the whole body also catches SQL under a field that the checks above do not name.
      // The schema from the system message counts as SQL here.
      if (!c.sql) {
        EXPECT_EQ(entry.body.find("SELECT"), std::string::npos);
        EXPECT_EQ(call.body.find("SELECT"), std::string::npos);
        EXPECT_EQ(call.body.find("CREATE TABLE"), std::string::npos);
      } else {
        // The reply is the text taken out of the stored response, message.content, not the raw
        // JSON.
        EXPECT_EQ(k["reply"], "SELECT secret FROM t");
        EXPECT_EQ(k["parts"][0]["role"], "system");
      }
    }
    // This shows the two ways to SQL on pam's question: pam sees it as the power user who asked,
    // aude through audit access.
    if (c.viewer == "pam" || c.viewer == "aude") {
      Reply own = Get(c.viewer, StrCat("/api/activity/entries/", pam_question_));
      ASSERT_EQ(own.status, 200);
      EXPECT_EQ(own.Json()["entry"]["detail"].contains("sql"), c.pam_sql);
    }
  }
  // Only the looks at olga's record by others were audited, each naming her.
  EXPECT_EQ(AuditCount("activity.view", std::to_string(olga_question_)), 2);
  // Two rows each, from aude and ada. Olga's look at her own record and the refused tries of paul
  // and pam add none.
  EXPECT_EQ(AuditCount("activity.view_ai_call", std::to_string(olga_call_)), 2);
  EXPECT_EQ(QueryText("SELECT detail FROM audit WHERE action = 'activity.view' LIMIT 1"),
            R"({"of":"olga"})");
}

TEST_F(ActivityApiTest, OnlyQuestionsOpenAsEntries) {
  // The download has a valid id of its own, so its 404 below comes from its kind and not from a
  // missing row.
  int64_t download = 0;
  store::ActivityEntry entry{.user_id = owner_.id,
                             .username = "olga",
                             .kind = "download",
                             .question_id = 9,
                             .text = "sales.csv"};
  store::AppendActivity(store(), entry);
  download = entry.id;
  EXPECT_EQ(Get("ada", StrCat("/api/activity/entries/", download)).status, 404);
  // Text and zero are no valid ids and are refused as bad input, unlike a well-formed id that
  // leads to no question.
  EXPECT_EQ(Get("ada", "/api/activity/entries/abc").Code(), "KS3-5002");
  EXPECT_EQ(Get("ada", "/api/activity/entries/0").Code(), "KS3-5002");
}

TEST_F(ActivityApiTest, QuestionListsMaskOthersAndAuditTheOpeningOnceAnHour) {
  Reply mine = Get("olga", "/api/activity/mine");
  ASSERT_EQ(mine.status, 200) << mine.body;
  // Two entries carry olga's name, but the model call is not counted as a question.
  ASSERT_EQ(mine.Json()["total"], 1);
  EXPECT_NE(mine.body.find(kMail), std::string::npos);
  // The list of people belongs to the page on everyone's questions, so her own page leaves it out.
  EXPECT_FALSE(mine.Json().contains("people"));

  Reply all = Get("aude", "/api/activity/questions");
  ASSERT_EQ(all.status, 200) << all.body;
  EXPECT_EQ(all.Json()["total"], 2);
  EXPECT_EQ(all.body.find(kMail), std::string::npos);
  // All five accounts appear in alphabetical order, including the three that have asked nothing.
  EXPECT_EQ(all.Json()["people"], json({"ada", "aude", "olga", "pam", "paul"}));
  // A second look within the hour, with other parameters, adds no audit row.
  Get("aude", "/api/activity/questions?limit=0");
  EXPECT_EQ(AuditCount("activity.open", "questions"), 1);
  // 61 minutes is just past the hour, so the next look is audited again and the count goes from 1
  // to 2.
  clock_.Advance(absl::Minutes(61));
  Get("aude", "/api/activity/questions");
  EXPECT_EQ(AuditCount("activity.open", "questions"), 2);

  Reply nobody = Get("ada", "/api/activity/questions?user=nobody");
  // An unknown name gives an empty list rather than an error. The whole body is compared, so
  // nothing else may be in it, not even the people.
  EXPECT_EQ(nobody.Json(), json({{"items", json::array()}, {"total", 0}}));
  EXPECT_EQ(Get("ada", "/api/activity/questions?user=pam").Json()["total"], 1);
  // The list as a whole is refused openly with 403, while a single entry that paul may not see
  // gives 404.
  EXPECT_EQ(Get("paul", "/api/activity/questions").status, 403);
}

TEST_F(ActivityApiTest, DownloadsOfEveryoneOnlyForThoseWhoSeeTheActivity) {
  // One download each for olga and paul and none for aude, which the last check of this test
  // depends on.
  for (const store::User& user : {owner_, plain_}) {
    store::ActivityEntry entry{.user_id = user.id,
                               .username = user.username,
                               .kind = "download",
                               .text = "file.csv",
                               .detail = {{"format", "csv"}}};
    store::AppendActivity(store(), entry);
  }
  // For paul all=1 has no effect: he gets his own single download without an error, and nothing is
  // audited.
  EXPECT_EQ(Get("paul", "/api/activity/downloads?all=1").Json()["total"], 1);
  EXPECT_EQ(AuditCount("activity.open", "downloads"), 0);
  Reply all = Get("aude", "/api/activity/downloads?all=1");
  EXPECT_EQ(all.Json()["total"], 2);
  EXPECT_EQ(all.Json()["items"][0]["detail"], json({{"format", "csv"}}));
  EXPECT_EQ(AuditCount("activity.open", "downloads"), 1);
  // The value has to be exactly 1. With "true" aude gets her own downloads, of which there are
  // none.
  EXPECT_EQ(Get("aude", "/api/activity/downloads?all=true").Json()["total"], 0);
}

TEST_F(ActivityApiTest, FlagsAreListedMaskedCoachedReopenedAndRevealedToAdministrators) {
  const std::string question = StrCat("write to ", kMail, " now");
  // The range under `found` counts characters and its end is one past the last. "write to " is 9
  // long and the address 18, so it runs from 9 to 27.
  store::ActivityFlag flag{.user_id = owner_.id,
                           .username = "olga",
                           .question = question,
                           .found = {{"email", 9, 9 + static_cast<int64_t>(strlen(kMail))}},
                           .cloud = true,
                           .provider = "openai"};
  store::AddFlag(store(), flag);

  Reply list = Get("aude", "/api/activity/flags");
  ASSERT_EQ(list.status, 200) << list.body;
  json item = list.Json()["items"][0];
  // The question's text is left empty in the list; the masked version travels in its own field.
  EXPECT_EQ(item["question"], "");
  EXPECT_EQ(item["kinds"], json({"E-mail address"}));
  const std::string masked = item["masked"];
  // Masking keeps the first and last letters of the address, "o" and "m", and leaves the words
  // around it untouched.
  EXPECT_TRUE(masked.starts_with("write to o\u2022")) << masked;
  EXPECT_TRUE(masked.ends_with("m now")) << masked;
  EXPECT_EQ(list.Json()["open_by_person"], json({{"olga", 1}}));
  Get("aude", "/api/activity/flags");
  // The list was asked for twice within the hour, which makes one audited opening.
  EXPECT_EQ(AuditCount("activity.open", "flags"), 1);

  const std::string coached = StrCat("/api/activity/flags/", flag.id, "/coached");
  std::string token = SignIn("aude");
  // An empty body means coached; the flag is reopened by sending false explicitly.
  EXPECT_EQ(Post(coached, json::object(), {.cookie = token}).status, 200);
  EXPECT_EQ(QueryText("SELECT status FROM activity_flags"), "coached");
  EXPECT_EQ(Post(coached, {{"coached", false}}, {.cookie = token}).status, 200);
  EXPECT_EQ(QueryText("SELECT status FROM activity_flags"), "open");
  // An unknown key is refused rather than ignored, as ignoring it would mark the flag coached by
  // default.
  EXPECT_EQ(Post(coached, {{"other", 1}}, {.cookie = token}).Code(), "KS3-5002");
  EXPECT_EQ(Post("/api/activity/flags/999/coached", json::object(), {.cookie = token}).status, 404);
  // One row for each change that took effect; the refused request and the one for the missing flag
  // add none.
  EXPECT_EQ(AuditCount("activity.flag_coached"), 1);
  EXPECT_EQ(AuditCount("activity.flag_reopened"), 1);

  const std::string reveal = StrCat("/api/activity/flags/", flag.id, "/reveal");
  // Audit access is enough to list and coach flags, but the full question is shown to the
  // administrator alone.
  EXPECT_EQ(Get("aude", reveal).status, 403);
  Reply shown = Get("ada", reveal);
  EXPECT_EQ(shown.Json(), json({{"question", question}}));
  EXPECT_EQ(AuditCount("activity.flag_reveal", std::to_string(flag.id)), 1);
  EXPECT_EQ(Get("ada", "/api/activity/flags/999/reveal").status, 404);
}

TEST_F(ActivityApiTest, TheChainCheckAuditsAFullCheck) {
  Reply quick = Get("aude", "/api/activity/chain");
  ASSERT_EQ(quick.status, 200) << quick.body;
  EXPECT_TRUE(quick.Json()["ok"]);
  EXPECT_EQ(AuditCount("activity.chain_full"), 0);
  Reply full = Get("aude", "/api/activity/chain?full=1");
  EXPECT_TRUE(full.Json()["full"]);
  // Two questions with two entries each. Looking at the pages writes to the audit and not to this
  // record, so the number stays at four.
  EXPECT_EQ(full.Json()["entries"], 4);
  EXPECT_EQ(AuditCount("activity.chain_full"), 1);
}

// Forty question entries: 25 answered by the model (10 of them sending values to a cloud
// model), 10 by SQL and 5 refused, over three days and three people.
class OverviewTest : public testing::ApiTest {
 protected:
  // The groups nest by index: 0 to 24 by the model, 0 to 9 of those sent to the cloud, 0 to 3 with
  // values checked, 0 to 1 with values found. Changing a bound changes the figure expected below.
  OverviewTest() {
    AddReadyUser("ada", "admin");
    for (int i = 0; i < 40; ++i) {
      const char* by = i < 25 ? "model" : i < 35 ? "sql" : "refused";
      json detail = {{"answered_by", by}, {"status", i < 35 ? "ok" : "refused"}};
      if (i < 25) detail["ai_calls"] = {i};
      if (i < 10) detail["sent_to_cloud"] = true;
      if (i < 4) detail["result_values_checked"] = true;
      if (i < 2) detail["result_values_in_request"] = {"North"};
      // The remainder of 3 deals the questions out in turn: 14 to olga and 13 each to paul and
      // pam.
      const std::string who = i % 3 == 0 ? "olga" : i % 3 == 1 ? "paul" : "pam";
      store::ActivityEntry entry{.username = who,
                                 .kind = "question",
                                 .source_name = "sales",
                                 .text = StrCat("question ", i % 7),
                                 .detail = detail};
      store::AppendActivity(store(), entry);
      // The clock moves on a day after entries 13 and 27, which spreads the 40 over three days as
      // 14, 14 and 12.
      if (i % 14 == 13) clock_.Advance(absl::Hours(24));
    }
    // The first call is the cloud one and the last is the failed one, marked by status 0. At 100
    // bytes each the requests come to 300.
    for (int i = 0; i < 3; ++i) {
      store::AiCall call{.provider = i == 0 ? "openai" : "ollama",
                         .host = i == 0 ? "api" : "local",
                         .cloud = i == 0,
                         .request_bytes = 100,
                         .response_bytes = 10,
                         .status = i == 2 ? 0 : 200};
      store::AddAiCall(store(), call);
    }
    // The overview takes the model it names from this setting, not from the calls above.
    store().SetSetting("model.provider", "openai", "test");
  }

  int64_t OpeningsAudited() {
    return QueryInt("SELECT COUNT(*) FROM audit WHERE action = 'activity.open'");
  }
};

TEST_F(OverviewTest, FiguresMatchTheRecordAndAreKeptForFiveMinutes) {
  std::string token = SignIn("ada");
  Reply first = Send("GET", "/api/activity/overview", "", {.cookie = token});
  ASSERT_EQ(first.status, 200) << first.body;
  json o = first.Json();
  EXPECT_EQ(o["days"], 30);
  EXPECT_EQ(o["questions"], 40);
  EXPECT_EQ(o["answered_by"], json({{"model", 25}, {"refused", 5}, {"sql", 10}}));
  EXPECT_EQ(o["questions_with_ai"], 25);
  // Checked and found are counted apart: four questions had their result values checked, and two
  // of those had some in the request.
  EXPECT_EQ(o["values_checked"], 4);
  EXPECT_EQ(o["values_found"], 2);
  EXPECT_EQ(o["ai"]["calls"], 3);
  EXPECT_EQ(o["ai"]["cloud"], 1);
  EXPECT_EQ(o["ai"]["failed"], 1);
  EXPECT_EQ(o["ai"]["request_bytes"], 300);
  EXPECT_EQ(o["model"], json({{"provider", "openai"}, {"label", "OpenAI"}, {"cloud", true}}));
  EXPECT_EQ(o["usage"]["by_day"].size(), 3u);
  EXPECT_EQ(o["flags_open"], 0);
  EXPECT_EQ(OpeningsAudited(), 1);

  clock_.Advance(absl::Minutes(4));
  // Changed while the first overview is still kept, so a reply that was worked out again would
  // show the difference.
  store().SetSetting("model.provider", "none", "test");
  // Zero days falls back to the default of 30, so this request gets the kept reply, byte for byte,
  // with the old provider in it.
  Reply kept = Send("GET", "/api/activity/overview?days=0", "", {.cookie = token});
  EXPECT_EQ(kept.body, first.body);
  // Nothing is kept for one day yet, so this overview is worked out now. It covers fewer questions
  // and already shows the new setting, with an empty label.
  Reply other = Send("GET", "/api/activity/overview?days=1", "", {.cookie = token});
  EXPECT_EQ(other.Json()["days"], 1);
  EXPECT_LT(other.Json()["questions"], 40);
  EXPECT_EQ(other.Json()["model"]["label"], "");
  // fresh=1 passes over the kept overview. Four minutes have gone by on the test's clock, so the
  // time it was worked out must differ.
  Reply fresh = Send("GET", "/api/activity/overview?fresh=1", "", {.cookie = token});
  EXPECT_NE(fresh.Json()["worked_out"], o["worked_out"]);
  // This is now six minutes after the first overview but two after the fresh one. Getting the
  // fresh one's time back shows that it replaced the kept overview and began a new five minutes.
  clock_.Advance(absl::Minutes(2));
  Reply later = Send("GET", "/api/activity/overview?days=30", "", {.cookie = token});
  EXPECT_EQ(later.Json()["worked_out"], fresh.Json()["worked_out"]);
  // One opening audited within the hour, however often the page was asked for.
  EXPECT_EQ(OpeningsAudited(), 1);
}

}  // namespace
}  // namespace ks::api
