// A desktop program started on a temporary data folder, and requests served through its
// handler as the listener would pass them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop/desktop_app.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace ks::desktop {

// Holds copies, so it stays valid after the request and the call inside Send are gone.
struct Reply {
  int status = 0;
  std::string body;
  api::HttpResponse response;
};

class DeskTest : public ::testing::Test {
 protected:
  // Keeps a port or idle time set in the developer's shell from changing how the program starts.
  DeskTest() : no_port_("KS_DESKTOP_PORT", nullptr), no_idle_("KS_DESKTOP_IDLE_MINUTES", nullptr) {}

  std::filesystem::path data() const { return dir_ / "data"; }

  // Starts the program on data(); `change` adjusts the options first.
  std::unique_ptr<DesktopApp> Start(const std::function<void(DesktopOptions&)>& change = {}) {
    // An existing folder is no error, so a test can start the program again on the same data.
    std::filesystem::create_directories(data());
    // The program gets pointers to the fixture's streams, so it must not be used after the fixture
    // is gone. A test that keeps it in a local variable meets this.
    DesktopOptions options{.data_dir = data(),
                           .no_browser = true,
                           .version = "3.0.0-test",
                           .out = &out_,
                           .err = &err_};
    // Runs last, so a test can override any of the values above, even the folder.
    if (change) change(options);
    return DesktopApp::Start(std::move(options));
  }

  static Reply Send(DesktopApp& desk, std::string_view method, std::string_view target,
                    std::vector<std::pair<std::string, std::string>> headers = {},
                    std::string body = {}) {
    api::HttpRequest request{api::http::string_to_verb(std::string(method)), std::string(target),
                             11};
    // The host carries the port of this very program, as in a browser's request to it.
    request.set(api::http::field::host, "127.0.0.1:" + std::to_string(desk.port()));
    // Set after the host, so a test can pass its own Host header and replace the one above.
    for (const auto& [name, value] : headers) request.set(name, value);
    // Set after the caller's headers, so a request with a body is sent as JSON whatever type they
    // gave.
    if (!body.empty()) request.set(api::http::field::content_type, "application/json");
    request.body() = std::move(body);
    // Must follow the body, because it works out the Content-Length from it.
    request.prepare_payload();
    api::Call call(request, {"127.0.0.1"});
    desk.Serve(call);
    return {call.status(), call.response.body(), call.response};
  }

  // A browser tab signed in through a fresh link: its cookie and tab key.
  struct Tab {
    std::string cookie;
    std::string key;
  };
  // Without a link it asks the program for one; passing a link lets a test try the same one twice.
  // A failed status check is recorded but does not stop the function.
  static Tab SignIn(DesktopApp& desk, std::string link = {}) {
    Reply reply = Send(desk, "GET", link.empty() ? desk.Link() : link);
    EXPECT_EQ(reply.status, 303);
    std::string set_cookie(reply.response[api::http::field::set_cookie]);
    std::string location(reply.response[api::http::field::location]);
    Tab tab;
    // Keeps only name=value, the part a browser sends back, and drops the attributes after the
    // first semicolon.
    tab.cookie = set_cookie.substr(0, set_cookie.find(';'));
    size_t key_at = location.find("#kst=");
    // Skips the five characters of "#kst=", so "/#kst=abc" gives "abc". Without that mark the key
    // stays empty.
    if (key_at != std::string::npos) tab.key = location.substr(key_at + 5);
    return tab;
  }
  // The headers a page of the program itself would send; a test can change or drop one to see it
  // refused.
  static std::vector<std::pair<std::string, std::string>> AsTab(const Tab& tab) {
    return {{"Cookie", tab.cookie},
            {"X-KS-Tab", tab.key},
            {"X-KS", "1"},
            {"Sec-Fetch-Site", "same-origin"}};
  }

  ks::testing::TempDir dir_;
  ks::testing::ScopedEnv no_port_;
  ks::testing::ScopedEnv no_idle_;
  std::ostringstream out_, err_;
};

}  // namespace ks::desktop
