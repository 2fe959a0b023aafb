// The administrators' network map over a real application object: the flows this installation
// needs (each live source's endpoints, the AI model), this computer's addresses on the map
// only, a check of the checkable flows with its audit row, and the hourly limit of checks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>

#include "api/app_view_of.h"
#include "api/sources_fixture.h"
#include "plugin/registry.h"
#include "plugins/live/plugin.h"

namespace ks::api {
namespace {

using NetworkReply = source_testing::Reply;

class AdminNetworkTest : public source_testing::SourcesApiTest {
 protected:
  AdminNetworkTest() {
    if (plugin::Get("postgres") == nullptr) plugins::live::RegisterLivePlugins();
    server_ = std::make_unique<Server>(ServerOptions{.app = ViewOfApp(*app_, NextGeneration())});
    handler_ = server_->BuildHandler();
  }

  std::set<std::string> FlowIds(const nlohmann::json& map) {
    std::set<std::string> ids;
    for (const nlohmann::json& flow : map["flows"]) ids.insert(flow["id"].get<std::string>());
    return ids;
  }

  // A PostgreSQL source on a loopback port nobody listens on: its check fails at once.
  void AddLocalSource() {
    const NetworkReply saved = Send(
        "POST", "/api/admin/sources", admin_,
        nlohmann::json{
            {"plugin", "postgres"},
            {"name", "Warehouse"},
            {"settings", {{"host", "127.0.0.1"}, {"port", "9"}, {"database", "d"}, {"user", "u"}}},
            {"secrets", {{"password", "not-used"}}}}
            .dump());
    ASSERT_EQ(saved.status, 200) << saved.body;
  }
};

TEST_F(AdminNetworkTest, TheMapListsEachSourceAndTheModel) {
  NetworkReply files_only = Send("GET", "/api/admin/network", admin_);
  ASSERT_EQ(files_only.status, 200) << files_only.body;
  EXPECT_TRUE(FlowIds(files_only.json).contains("sources")) << "a placeholder, no source flow";
  EXPECT_TRUE(FlowIds(files_only.json).contains("model"));
  EXPECT_TRUE(files_only.json.contains("edition"));
  EXPECT_FALSE(files_only.json.contains("partial")) << "the application's map is complete";

  AddLocalSource();
  app_->store().SetSetting("model.provider", "none", "test");
  const NetworkReply map = Send("GET", "/api/admin/network", admin_);
  const std::set<std::string> ids = FlowIds(map.json);
  EXPECT_TRUE(ids.contains("source-1-0")) << map.body;
  EXPECT_FALSE(ids.contains("sources"));
  for (const nlohmann::json& flow : map.json["flows"]) {
    if (flow["id"] == "model") {
      EXPECT_EQ(flow["to"], "No AI model") << "none is chosen";
    }
  }

  EXPECT_EQ(Send("GET", "/api/admin/network", user_).status, 403);
}

TEST_F(AdminNetworkTest, ACheckTriesTheFlowsAuditsAndIsLimitedByTheHour) {
  AddLocalSource();
  const NetworkReply check = Send("POST", "/api/admin/network/check", admin_, "{}");
  ASSERT_EQ(check.status, 200) << check.body;
  EXPECT_FALSE(check.json["map"].contains("this_computer"));
  // Only checkable flows are tried: the model's address here, never the loopback source.
  std::set<std::string> checkable;
  for (const nlohmann::json& flow : check.json["map"]["flows"]) {
    if (flow.value("checkable", false)) checkable.insert(flow["id"].get<std::string>());
  }
  ASSERT_FALSE(check.json["results"].empty()) << check.body;
  for (const nlohmann::json& result : check.json["results"]) {
    EXPECT_TRUE(checkable.contains(result["id"].get<std::string>())) << result;
    EXPECT_FALSE(result["ok"].get<bool>()) << "nothing listens here: " << result;
  }
  const std::string audit = app_->store().Read([](store::Conn& conn) {
    return conn.QueryText("SELECT detail FROM audit WHERE action = 'network.check'").value_or("");
  });
  EXPECT_NE(audit.find("\"checked\":"), std::string::npos) << audit;

  for (int i = 2; i <= 30; ++i) {
    ASSERT_EQ(Send("POST", "/api/admin/network/check", admin_, "{}").status, 200) << i;
  }
  const NetworkReply limited = Send("POST", "/api/admin/network/check", admin_, "{}");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.Code(), "KS3-1016");
  EXPECT_EQ(limited.Detail(), "the limit is 30 an hour");
}

}  // namespace
}  // namespace ks::api
