// The administrators' health pages over a real application object: the at-a-glance answer, the
// environment report download, source schedules and their refusals, the health details, the
// free-space fix over real backups and the desktop's upload limit.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "api/app_view_of.h"
#include "api/sources_fixture.h"
#include "backup/manager.h"
#include "plugin/records.h"
#include "store/sources.h"

namespace ks::api {
namespace {

namespace fs = std::filesystem;
using HealthReply = source_testing::Reply;

// Adds a real backup manager, driven by a fake clock, to the application object. Tests seed
// sources straight into the store or through an upload, then read the result from the reply, the
// store and the audit table.
class AdminHealthTest : public source_testing::SourcesApiTest {
 protected:
  AdminHealthTest() {
    // The limit of 100 kept backups is far above the six a test makes, so a removal seen there
    // comes from the free-space request. Waiting moves the fake clock on instead of sleeping. The
    // manager holds the address of clock_, which is why clock_ is declared before backups_ and
    // destroyed after it.
    backups_ = std::make_unique<backup::Manager>(backup::ManagerOptions{
        .dir = fs::path(cfg_.data_dir) / "backups",
        .data_dir = cfg_.data_dir,
        .keep = 100,
        .version = "9.9.9-test",
        .copy_app_db = [this](const fs::path& target) { app_->store().Backup(target); },
        .clock = &clock_,
        .wait =
            [this](const Context&, absl::Duration d) {
              clock_.Advance(d);
              return true;
            }});
    // Must come after backups_ is filled, because Serve hands the manager's raw pointer to the
    // view.
    Serve(false);
  }

  // The server over the application object with the test's backups, of either edition.
  void Serve(bool desktop) {
    AppView view = ViewOfApp(*app_, NextGeneration());
    view.backups = backups_.get();
    view.desktop = desktop;
    server_ = std::make_unique<Server>(ServerOptions{.app = view});
    handler_ = server_->BuildHandler();
    desktop_ = desktop;
  }

  // A body left out is a JSON null and is sent as no text at all, rather than as the word "null".
  // The desktop branch needs the loopback peer, the session cookie and the tab key bound to that
  // session.
  HealthReply Admin(std::string_view method, std::string_view target,
                    const nlohmann::json& body = {}) {
    if (!desktop_) return Send(method, target, admin_, body.is_null() ? "" : body.dump());
    HttpRequest request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1:8930");
    request.set("X-KS", "1");
    request.set("X-KS-Tab", app_->tab_keys().Bind(admin_));
    request.set(http::field::content_type, "application/json");
    request.insert(http::field::cookie, "ks3_session=" + admin_);
    request.body() = body.is_null() ? "" : body.dump();
    Call call(request, Peer{"127.0.0.1", false});
    handler_(call);
    return {.status = call.status(),
            .json = nlohmann::json::parse(call.response.body(), nullptr, false),
            .body = call.response.body(),
            .response = call.response};
  }

  // Writes the row straight to the store instead of posting to the sources route, so a test needs
  // no connection settings or password for it.
  int64_t LiveSource(const std::string& name) {
    return store::CreateSource(app_->store(), {.name = name, .plugin = "postgres"}).id;
  }

  // Returns the newest row for the action as "target detail". The coalesce is needed because
  // joining a NULL detail would make the whole text NULL. With an empty target the result starts
  // with a space, which the upload limit test relies on.
  std::string LastAudit(std::string_view action) {
    return app_->store().Read([&](store::Conn& conn) {
      return conn
          .QueryText(
              "SELECT target || ' ' || coalesce(detail, '') FROM audit WHERE action = ? "
              "ORDER BY id DESC LIMIT 1",
              action)
          .value_or("<none>");
    });
  }

  FakeClock clock_;
  std::unique_ptr<backup::Manager> backups_;
  bool desktop_ = false;
};

TEST_F(AdminHealthTest, TheGlanceAnswerNamesTheBuildAndItsSources) {
  HealthReply health = Admin("GET", "/api/admin/health");
  ASSERT_EQ(health.status, 200) << health.body;
  // With no sources the field is an empty array, not null, so a page can loop over it without a
  // check.
  EXPECT_EQ(health.json["sources"], nlohmann::json::array());
  EXPECT_EQ(health.json["os"], "linux");
  EXPECT_EQ(health.json["edition"], "server");
  EXPECT_EQ(health.json["data_dir"], cfg_.data_dir);
  EXPECT_EQ(health.json["default_port"], 8930);
  EXPECT_TRUE(health.json["compiler"].get<std::string>().starts_with("g++ "));
  EXPECT_TRUE(health.json["model"].contains("state"));
  EXPECT_EQ(health.json["matching"]["by"], "words");

  LiveSource("Sales");
  // 1000 bytes is less than one whole megabyte of 1,048,576, so the reported figure is rounded
  // down to 0 and not up to 1.
  app_->SetMaxUpload(1000);  // below 1 MiB
  health = Admin("GET", "/api/admin/health");
  ASSERT_EQ(health.json["sources"].size(), 1u);
  EXPECT_FALSE(health.json["sources"][0].contains("checked_at")) << "never checked";
  EXPECT_EQ(health.json["max_upload_mb"], 0);

  // The same route with an ordinary user's session is refused.
  EXPECT_EQ(Send("GET", "/api/admin/health", user_).status, 403);
}

TEST_F(AdminHealthTest, TheEnvironmentReportDownloadsAsTextUnlessJsonIsAskedExactly) {
  struct Case {
    const char* query;
    const char* ending;
    const char* type;
  } cases[] = {
      {"", ".txt\"", "text/plain; charset=utf-8"},
      {"?format=JSON", ".txt\"", "text/plain; charset=utf-8"},
      {"?format=json", ".json\"", "application/json"},
  };
  // The format is matched by exact case: "JSON" is not refused but falls back to the text report,
  // and just "json" changes both the file ending and the content type.
  for (const Case& c : cases) {
    const HealthReply reply = Admin("GET", std::string("/api/admin/environment-report") + c.query);
    ASSERT_EQ(reply.status, 200) << c.query;
    const std::string disposition(reply.response[http::field::content_disposition]);
    EXPECT_TRUE(disposition.starts_with("attachment; filename=\"kestrane-environment-"))
        << disposition;
    EXPECT_TRUE(disposition.ends_with(c.ending)) << disposition;
    EXPECT_TRUE(std::string(reply.response[http::field::content_type]).starts_with(c.type))
        << c.query;
  }
  EXPECT_NE(LastAudit("environment.report"), "<none>");
}

TEST_F(AdminHealthTest, SchedulesFollowThePatternAndFileSourcesHaveNone) {
  const int64_t live = LiveSource("Warehouse");
  struct Case {
    const char* schedule;
    const char* stored;  // null: refused with the schedule sentence
  } cases[] = {
      {"daily 06:00", "daily 06:00"}, {"hourly", "hourly"},     {"off", "off"},
      {"daily 23:59", "daily 23:59"}, {"  hourly ", "hourly"},  {"daily 24:00", nullptr},
      {"daily 6:00", nullptr},        {"Daily 06:00", nullptr}, {"weekly", nullptr},
  };
  // The accepted cases overwrite the schedule of one and the same source, so their order matters
  // to the audit check after the loop. The table covers trimming ("  hourly " is stored as
  // "hourly"), the hour's range (24:00 is refused), the two-digit hour (6:00 is refused) and exact
  // case ("Daily" is refused).
  for (const Case& c : cases) {
    const HealthReply reply =
        Admin("PUT", "/api/admin/sources/" + std::to_string(live) + "/schedule",
              {{"schedule", c.schedule}});
    if (c.stored == nullptr) {
      EXPECT_EQ(reply.Code(), "KS3-5002") << c.schedule;
      EXPECT_EQ(reply.Detail(), "a schedule is “daily HH:MM”, “hourly” or “off”");
      // The refusal names the input at fault, so a form can mark the right field.
      EXPECT_EQ(reply.json["error"]["extra"]["field"], "schedule");
      // The pattern is checked before the source is looked up.
      EXPECT_EQ(Admin("PUT", "/api/admin/sources/999/schedule", {{"schedule", c.schedule}}).Code(),
                "KS3-5002");
      continue;
    }
    ASSERT_EQ(reply.status, 200) << c.schedule << reply.body;
    EXPECT_EQ(store::FindSource(app_->store(), live, false).schedule, c.stored);
    EXPECT_EQ(reply.json["sources"][0]["schedule"], c.stored) << "the reply is the details";
  }
  // With a valid schedule the request gets past the pattern check and fails on the unknown source,
  // hence the different code.
  EXPECT_EQ(Admin("PUT", "/api/admin/sources/999/schedule", {{"schedule", "off"}}).Code(),
            "KS3-3001");
  // The last accepted case is "  hourly ", so the newest row must hold the trimmed "hourly". A
  // later row written for one of the refused schedules would hide it and fail this check.
  EXPECT_NE(LastAudit("source.schedule").find(R"("schedule":"hourly")"), std::string::npos);

  ASSERT_EQ(Upload(admin_, {{"file", source_testing::kCsv, "sales.csv"}}).status, 200);
  const int64_t file_id = store::Sources(app_->store()).front().id;
  // Confirms that the first source listed is the uploaded file and not "Warehouse"; otherwise the
  // refusal below would be tested on the wrong kind.
  ASSERT_EQ(store::FindSource(app_->store(), file_id, false).plugin, "files");
  const HealthReply refused =
      Admin("PUT", "/api/admin/sources/" + std::to_string(file_id) + "/schedule",
            {{"schedule", "hourly"}});
  EXPECT_EQ(refused.Code(), "KS3-5002");
  EXPECT_EQ(refused.Detail(),
            "a source loaded from a file has no schedule: its brief and boards are worked out "
            "again when the file is replaced");
}

TEST_F(AdminHealthTest, DetailsShowTheLastTestWhenItReads) {
  const int64_t broken = LiveSource("Alpha");
  const int64_t failing = LiveSource("Beta");
  // A stored report that does not parse must not break the page: the reply still lists Alpha and
  // leaves out its last_test.
  store::SaveLastReport(app_->store(), broken, "{not json");
  plugin::TestReport report;
  report.duration_ms = 42;
  // One check passes and two fail. The details give the label of the first failure, so
  // "Connection" is expected, neither the passed "Network" nor the second failure "Later".
  report.checks = {
      {.id = "reached", .label = "Network", .status = std::string(plugin::kCheckPass)},
      {.id = "signed_in", .label = "Connection", .status = std::string(plugin::kCheckFail)},
      {.id = "version",
       .label = "Later",
       .status = std::string(plugin::kCheckFail),
       .advice = "never shown"}};
  store::SaveLastReport(app_->store(), failing, plugin::ToJson(report).dump());
  ASSERT_EQ(Upload(admin_, {{"file", source_testing::kCsv, "sales.csv"}}).status, 200);

  const HealthReply details = Admin("GET", "/api/admin/health/sources");
  ASSERT_EQ(details.status, 200) << details.body;
  // Indexed by name so that the checks do not depend on the order of the reply. The three entries
  // are Alpha, Beta and the uploaded file.
  std::map<std::string, nlohmann::json> by_name;
  for (const nlohmann::json& s : details.json["sources"]) by_name[s["name"]] = s;
  ASSERT_EQ(by_name.size(), 3u);
  EXPECT_FALSE(by_name["Alpha"].contains("last_test"));
  // No schedule was set for Alpha, so this is the default that the reply also gives as
  // default_schedule.
  EXPECT_EQ(by_name["Alpha"]["schedule"], "daily 06:00");
  EXPECT_EQ(by_name["Beta"]["last_test"]["failed"], "Connection");
  EXPECT_EQ(by_name["Beta"]["last_test"]["ms"], 42);
  for (const auto& [name, s] : by_name) {
    // The uploaded source is found by its plugin, so the test does not depend on the name the
    // upload gave it.
    if (s["plugin"] != "files") continue;
    EXPECT_EQ(s["schedule"], "when_replaced");
    EXPECT_TRUE(s.contains("plugin_name")) << "the files kind is registered";
  }
  EXPECT_EQ(details.json["default_schedule"], "daily 06:00");
  EXPECT_TRUE(details.json["errors"].is_array());
}

TEST_F(AdminHealthTest, FreeSpaceKeepsTheNewestTwoBackups) {
  std::vector<backup::Info> made;
  // The clock moves a minute after each backup, which gives the six distinct times and makes
  // made[4] and made[5] the newest two.
  for (int i = 0; i < 6; ++i) {
    made.push_back(backups_->BackUp(Context(), "manual"));
    clock_.Advance(absl::Minutes(1));
  }
  HealthReply reply = Admin("POST", "/api/admin/health/free-space");
  ASSERT_EQ(reply.status, 200) << reply.body;
  std::vector<std::string> removed = reply.json["removed"];
  // Just the reply is sorted, so the expected list must already be in ascending order; it is,
  // because the names of later backups sort after those of earlier ones.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed,
            (std::vector<std::string>{made[0].name, made[1].name, made[2].name, made[3].name}));
  int64_t bytes = 0;
  for (int i = 0; i < 4; ++i) bytes += made[i].bytes;
  EXPECT_EQ(reply.json["bytes"], bytes);
  EXPECT_EQ(backups_->List().size(), 2u);
  // Once the space is freed, no remaining problem may still offer the same fix.
  for (const nlohmann::json& p : reply.json["problems"]) {
    EXPECT_NE(p["fix"].value("action", ""), "free_space") << p;
  }

  reply = Admin("POST", "/api/admin/health/free-space");
  // With two backups left there is nothing to remove, and the list is then null rather than an
  // empty array. Code that reads this reply has to accept both.
  EXPECT_TRUE(reply.json["removed"].is_null()) << reply.body;
  EXPECT_EQ(reply.json["bytes"], 0);
  EXPECT_NE(LastAudit("backup.free_space"), "<none>");
}

TEST_F(AdminHealthTest, TheUploadLimitIsTheDesktopsToSet) {
  // Still the server edition here: the request is refused with a pointer to the Manager, whatever
  // the number.
  EXPECT_EQ(Admin("PUT", "/api/admin/limits/upload", {{"mb", 500}}).Detail(),
            "on a server, set the upload limit in the Manager (Settings): it is the settings "
            "file's");
  Serve(true);
  // The desktop keeps one acceptance of the terms for the installation.
  nlohmann::json versions = nlohmann::json::object();
  for (const auto& [id, version] : legal::Versions()) versions[id] = version;
  ASSERT_EQ(Admin("POST", "/api/legal/accept", {{"agree", true}, {"versions", versions}}).status,
            200);
  // The first values outside the range on either side; 10 and 2048 themselves are accepted in the
  // steps below.
  for (int mb : {9, 2049}) {
    const HealthReply refused = Admin("PUT", "/api/admin/limits/upload", {{"mb", mb}});
    EXPECT_EQ(refused.Code(), "KS3-5002") << mb;
    EXPECT_EQ(refused.Detail(), "10 to 2048 MB");
  }
  // 200 × 1,048,576 bytes. This is where the first step's from_mb of 200 comes from.
  ASSERT_EQ(app_->MaxUpload(), 209715200) << "the settings file's default";
  struct Step {
    int mb;
    const char* audit;
  } steps[] = {{10, R"({"from_mb":200,"to_mb":10})"},
               {2048, R"({"from_mb":10,"to_mb":2048})"},
               {500, R"({"from_mb":2048,"to_mb":500})"}};
  // The steps form a chain, 200 to 10 to 2048 to 500, in which each from_mb is the limit left by
  // the step before. Reordering them breaks the expected audit texts.
  for (const Step& step : steps) {
    const HealthReply set = Admin("PUT", "/api/admin/limits/upload", {{"mb", step.mb}});
    ASSERT_EQ(set.status, 200) << set.body;
    EXPECT_EQ(set.json["max_upload_mb"], step.mb);
    // The leading space is LastAudit's separator after an empty target: this change concerns no
    // named object.
    EXPECT_EQ(LastAudit("settings.upload_limit"), std::string(" ") + step.audit);
  }
  // The application holds the limit in bytes, 500 × 1,048,576 = 524,288,000, while the store keeps
  // the megabytes as text.
  EXPECT_EQ(app_->MaxUpload(), 524288000);
  EXPECT_EQ(app_->store().Setting("files.max_upload_mb", ""), "500");
}

}  // namespace
}  // namespace ks::api
