// The studio's desktop rule over a desktop application object: a board made in the studio is
// for the one person, so any wider visibility is refused before any work.
#include <gtest/gtest.h>

#include "sources_fixture.h"

namespace ks::api {
namespace {

class StudioDesktopTest : public source_testing::SourcesApiTest {
 protected:
  StudioDesktopTest() {
    BuildServer(true);
    // The desktop keeps one acceptance of the terms for the installation.
    nlohmann::json versions = nlohmann::json::object();
    for (const auto& [id, version] : legal::Versions()) versions[id] = version;
    const source_testing::Reply accepted =
        DesktopPost("/api/legal/accept", {{"agree", true}, {"versions", versions}});
    EXPECT_EQ(accepted.status, 200) << accepted.json;
  }

  // A request of the signed-in power user from the desktop program's tab.
  source_testing::Reply DesktopPost(std::string_view target, const nlohmann::json& body) {
    HttpRequest request(http::verb::post, target, 11);
    request.set(http::field::host, "127.0.0.1:8930");
    request.set("X-KS", "1");
    request.set("X-KS-Tab", app_->tab_keys().Bind(power_));
    request.set(http::field::content_type, "application/json");
    request.insert(http::field::cookie, "ks3_session=" + power_);
    request.body() = body.dump();
    Call call(request, Peer{"127.0.0.1", false});
    handler_(call);
    return {.status = call.status(),
            .json = nlohmann::json::parse(call.response.body(), nullptr, false)};
  }

  source_testing::Reply PostStudioBoard(const nlohmann::json& visibility) {
    return DesktopPost("/api/studio/boards", {{"source_id", 1},
                                              {"starter", ""},
                                              {"audience", ""},
                                              {"name", "Mine"},
                                              {"visibility", visibility}});
  }
};

TEST_F(StudioDesktopTest, AStudioBoardForMoreThanTheOnePersonIsRefused) {
  const nlohmann::json wider[] = {{{"min_role", "power_user"}, {"groups", nlohmann::json::array()}},
                                  {{"min_role", "user"}, {"groups", {3}}}};
  for (const nlohmann::json& visibility : wider) {
    const source_testing::Reply reply = PostStudioBoard(visibility);
    EXPECT_EQ(reply.status, 403) << reply.json;
    EXPECT_EQ(reply.Code(), "KS3-1014");
    EXPECT_EQ(reply.Detail(), "who can see it: the desktop edition has one person");
    EXPECT_EQ(reply.json["error"]["extra"]["field"], "visibility");
  }
  // The one person's own board gets past the rule (to the source check).
  const source_testing::Reply own =
      PostStudioBoard({{"min_role", "user"}, {"groups", nlohmann::json::array()}});
  EXPECT_EQ(own.Code(), "KS3-3001") << own.json;
}

}  // namespace
}  // namespace ks::api
