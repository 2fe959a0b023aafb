// The administrators' general settings and region list: what a save accepts and refuses, that
// a refused save stores nothing, and that a saved region takes effect for the whole process.
#include <gtest/gtest.h>

#include "api/api_fixture.h"
#include "packs/packs.h"

namespace ks::api {
namespace {

using testing::Reply;

// The active region pack belongs to the whole process, not to the test's store. It is set to "in"
// before each test and again afterwards, so a region saved by one test cannot change the formats
// another sees.
class SettingsAdminTest : public testing::ApiTest {
 protected:
  SettingsAdminTest() {
    packs::SetActive("in");
    // These two values come back as the page's model defaults, so the first test can compare
    // against them.
    settings_.ollama_url = "http://127.0.0.1:11434";
    settings_.model = "llama3.1:8b";
    AddReadyUser("boss", "admin");
    admin_ = SignIn("boss");
  }
  ~SettingsAdminTest() override { packs::SetActive("in"); }

  Reply Get(std::string_view path) { return Send("GET", path, {}, {.cookie = admin_}); }
  // Takes the body as raw text, which lets a test send broken JSON. Unlike Get, it adds the X-KS
  // header.
  Reply Put(const std::string& body) {
    return Send("PUT", "/api/admin/settings", body, {.headers = {{"X-KS", "1"}}, .cookie = admin_});
  }
  // Rows of the keys this page edits.
  int64_t StoredRows() {
    // Reads the table itself, because the page fills in defaults and would not show whether a
    // value was stored.
    return QueryInt(
        "SELECT COUNT(*) FROM settings WHERE key LIKE 'model.%' OR key IN ('voice.enabled',"
        " 'home.suggestions', 'brief.default_schedule', 'fy.start_month', 'region')");
  }

  std::string admin_;
};

TEST_F(SettingsAdminTest, UnsavedKeysReadAsTheirDefaults) {
  Reply reply = Get("/api/admin/settings");
  ASSERT_EQ(reply.status, 200) << reply.body;
  nlohmann::json page = reply.Json();
  // With nothing stored, the two objects must match key for key. Values are text even for the
  // month: "4" is the start month of the "in" pack made active by the fixture.
  EXPECT_EQ(page["settings"], page["defaults"]);
  EXPECT_EQ(page["defaults"]["model.base_url"], "http://127.0.0.1:11434");
  EXPECT_EQ(page["defaults"]["model.model"], "llama3.1:8b");
  EXPECT_EQ(page["defaults"]["brief.default_schedule"], "daily 06:00");
  EXPECT_EQ(page["defaults"]["region"], "in");
  EXPECT_EQ(page["defaults"]["fy.start_month"], "4");
  // A key added to or dropped from the page changes this count.
  EXPECT_EQ(page["settings"].size(), 9u);
  EXPECT_TRUE(page["voice_note"].get<std::string>().starts_with("When voice input is on"));
}

TEST_F(SettingsAdminTest, AcceptedValuesAreStoredTrimmed) {
  struct Case {
    std::string key, sent, stored;
  };
  // The cases share one store and run in order, so a later value for a key replaces the earlier
  // one. Outer spaces go, but nothing else is rewritten: "+12" stays "+12". The last case must
  // stay last, since the audit check after the loop reads its entry.
  const Case cases[] = {
      {"brief.default_schedule", "daily 06:00", "daily 06:00"},
      {"brief.default_schedule", "  daily 23:59 ", "daily 23:59"},
      {"brief.default_schedule", "hourly", "hourly"},
      {"brief.default_schedule", "off", "off"},
      {"fy.start_month", " 4 ", "4"},
      {"fy.start_month", "+12", "+12"},
      {"voice.enabled", "true", "true"},
      {"home.suggestions", "off", "off"},
      {"model.provider", "none", "none"},
      {"model.model", " any text ", "any text"},
  };
  for (const Case& c : cases) {
    Reply reply = Put(nlohmann::json{{c.key, c.sent}}.dump());
    ASSERT_EQ(reply.status, 200) << c.key << "=" << c.sent << ": " << reply.body;
    EXPECT_EQ(reply.Json()["settings"][c.key], c.stored) << c.key << "=" << c.sent;
  }
  // The audit holds the value as it was sent, spaces included, while the store holds it trimmed.
  EXPECT_EQ(QueryText("SELECT detail FROM audit WHERE action = 'settings.save' ORDER BY id DESC"
                      " LIMIT 1"),
            R"({"changed":{"model.model":" any text "}})");
}

TEST_F(SettingsAdminTest, RefusedValuesNameTheirRule) {
  struct Case {
    std::string key, value, code, detail;
  };
  const std::string schedule = "brief.default_schedule is \"daily HH:MM\", \"hourly\" or \"off\"";
  // Several cases sit just past a limit: 24:00 follows 23:59, minute 60 follows 59, and months 0
  // and 13 lie either side of 1 to 12. The hour needs two digits. Switch values must match
  // exactly, so "TRUE", "Off" and even " true" are refused, although spaces around a schedule or
  // month are trimmed. An unknown provider has its own error code.
  const Case cases[] = {
      {"brief.default_schedule", "daily 24:00", "KS3-5002", schedule},
      {"brief.default_schedule", "daily 6:00", "KS3-5002", schedule},
      {"brief.default_schedule", "daily 06:60", "KS3-5002", schedule},
      {"brief.default_schedule", "weekly", "KS3-5002", schedule},
      {"fy.start_month", "13", "KS3-5002", "fy.start_month is a month number, 1 to 12"},
      {"fy.start_month", "0", "KS3-5002", "fy.start_month is a month number, 1 to 12"},
      {"fy.start_month", "April", "KS3-5002", "fy.start_month is a month number, 1 to 12"},
      {"voice.enabled", "TRUE", "KS3-5002", "voice.enabled is true or false"},
      {"voice.enabled", " true", "KS3-5002", "voice.enabled is true or false"},
      {"home.suggestions", "Off", "KS3-5002", "home.suggestions is on or off"},
      {"model.provider", "OpenAI", "KS3-4002", "unknown provider OpenAI"},
      {"region", "fr", "KS3-5002", "no region fr"},
      {"theme", "dark", "KS3-5002", "unknown setting theme"},
  };
  for (const Case& c : cases) {
    Reply reply = Put(nlohmann::json{{c.key, c.value}}.dump());
    EXPECT_EQ(reply.status, 400) << c.key << "=" << c.value;
    EXPECT_EQ(reply.Code(), c.code) << c.key << "=" << c.value;
    EXPECT_EQ(reply.Json()["error"]["detail"], c.detail) << c.key << "=" << c.value;
  }
  // Checked once after the loop, so a row left behind by one of these refusals would show up here.
  EXPECT_EQ(StoredRows(), 0);
}

TEST_F(SettingsAdminTest, OneBadKeyStoresNone) {
  // The bad key sorts last, so the good ones would be written first if writes came first.
  Reply reply = Put(R"({"fy.start_month":"5","home.suggestions":"off","region":"fr"})");
  EXPECT_EQ(reply.Code(), "KS3-5002");
  EXPECT_EQ(StoredRows(), 0);
  // A refused save leaves no audit entry either, whereas an accepted save with no keys does.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM audit WHERE action = 'settings.save'"), 0);
}

TEST_F(SettingsAdminTest, MalformedBodiesAreRefused) {
  // Three ways to fail: a value that is not text, an array where an object belongs, and JSON that
  // breaks off. They share the opening of the error detail, and only that part is compared.
  for (std::string body : {R"({"voice.enabled":true})", R"(["region"])", R"({"region":)"}) {
    Reply reply = Put(body);
    EXPECT_EQ(reply.Code(), "KS3-5002") << body;
    EXPECT_TRUE(reply.Json()["error"]["detail"].get<std::string>().starts_with(
        "the request body is not valid JSON for this endpoint: "))
        << body;
  }
  EXPECT_EQ(StoredRows(), 0);
}

TEST_F(SettingsAdminTest, EmptySaveIsAuditedAndAnswersTheSettings) {
  Reply reply = Put("{}");
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.Json()["settings"]["region"], "in");
  // The query needs no ordering, because this is the only save in the test.
  EXPECT_EQ(QueryText("SELECT detail FROM audit WHERE action = 'settings.save'"),
            R"({"changed":{}})");
}

TEST_F(SettingsAdminTest, SavedRegionSwitchesFormatsAtOnce) {
  // Must be read before the save, which replaces the active pack.
  std::string money_in = packs::ExampleOf(*packs::Active()).money;
  Reply reply = Put(R"({"region":" us "})");
  ASSERT_EQ(reply.status, 200) << reply.body;
  // The pack changes within the same process as soon as the save returns, with no restart, and the
  // region is trimmed before it is looked up.
  EXPECT_EQ(packs::Active()->id, "us");
  EXPECT_EQ(packs::ActiveFacts().date_display, "mdy");
  EXPECT_NE(packs::ExampleOf(*packs::Active()).money, money_in);
  nlohmann::json page = reply.Json();
  EXPECT_EQ(page["settings"]["region"], "us");
  // The month default follows the new pack while the month itself is not stored.
  EXPECT_EQ(page["defaults"]["fy.start_month"], std::to_string(packs::Active()->fy_start_month));

  Reply regions = Get("/api/admin/regions");
  ASSERT_EQ(regions.status, 200) << regions.body;
  // The region list has to agree with the pack now in use, not with the one the process started
  // with.
  EXPECT_EQ(regions.Json()["active"], "us");
  EXPECT_EQ(regions.Json()["fy_start_month"], packs::Active()->fy_start_month);
  EXPECT_GE(regions.Json()["regions"].size(), 2u);
}

TEST_F(SettingsAdminTest, CalendarStartFallsBackToThePack) {
  struct Case {
    std::string stored;
    int want;
  };
  // Expected values of 4 are the "in" pack's month. Unlike a save, this reader does not trim, so "
  // 7" falls back to 4, as do 13 and a word. A leading plus is accepted, so "+1" gives 1.
  const Case cases[] = {{"7", 7}, {" 7", 4}, {"13", 4}, {"seven", 4}, {"+1", 1}};
  for (const Case& c : cases) {
    // Written straight to the store, because the settings page would refuse or trim some of these
    // values.
    store_->SetSetting("fy.start_month", c.stored, "test");
    EXPECT_EQ(CalendarStart(*store_), c.want) << c.stored;
  }
}

}  // namespace
}  // namespace ks::api
