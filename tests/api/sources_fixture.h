// A real application object with the files kind registered, served without sockets, and
// three signed-in people (an administrator, a power user and a plain user); the shared
// fixture of the data-source, upload, import and set-aside tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/server.h"
#include "app/app.h"
#include "legal/legal.h"
#include "plugins/files/source.h"
#include "settings/settings.h"
#include "store/sessions.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::api::source_testing {

// Three data rows under the header, with North twice, so tests expect 3 loaded rows but only two
// distinct regions.
inline constexpr char kCsv[] = "region,amount\nNorth,10\nSouth,20\nNorth,5\n";
inline constexpr char kBoundary[] = "kestrane-test-boundary";
// The Content-Type of a body made by Form.
inline const std::string kMultipart = std::string("multipart/form-data; boundary=") + kBoundary;

// One field of a form. With an empty file_name, Form writes it as a plain field without a filename
// attribute.
struct Part {
  std::string name;
  std::string value;
  std::string file_name = {};
};

// Builds the body byte by byte as given: values may hold NUL bytes, and neither names nor values
// are escaped. Each part starts with "--" and the boundary, and the closing line adds a trailing
// "--". An empty list gives just that closing line.
inline std::string Form(const std::vector<Part>& parts) {
  std::string body;
  for (const Part& part : parts) {
    body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" +
            part.name + "\"";
    if (!part.file_name.empty()) body += "; filename=\"" + part.file_name + "\"";
    body += "\r\n\r\n" + part.value + "\r\n";
  }
  return body + "--" + kBoundary + "--\r\n";
}

struct Reply {
  int status = 0;
  nlohmann::json json;  // discarded when the body is not JSON
  std::string body;
  HttpResponse response;
  // Gives "" for a reply without an error object, even one that is not JSON, so tests compare with
  // "" to mean "not refused".
  std::string Code() const { return json.contains("error") ? json["error"].value("code", "") : ""; }
  std::string Detail() const {
    return json.contains("error") ? json["error"].value("detail", "") : "";
  }
};

// Requests go straight from Send into handler_ in the test's own thread, so a reply is complete
// when Send returns. The members are declared in dependency order: cfg_ is built from dir_, app_
// holds a pointer to cfg_, and server_ points into app_. Destruction runs the other way, so
// reordering them would leave dangling pointers.
class SourcesApiTest : public ::testing::Test {
 protected:
  SourcesApiTest() : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}})) {
    // The fixture is constructed anew for each test while the registration lasts for the process,
    // so a function-local static runs it just once.
    static const bool kRegistered = [] {
      plugins::files::RegisterFilesPlugin();
      return true;
    }();
    (void)kRegistered;
    app_ = app::App::Open({.settings = &cfg_});
    // Must come before SignedIn, which accepts the terms through handler_.
    BuildServer(false);
    admin_ = SignedIn("ada", "admin");
    power_ = SignedIn("pat", "power_user");
    user_ = SignedIn("uma", "user");
  }

  // (Re)builds the server over the application object, of the desktop or the server edition.
  void BuildServer(bool desktop) {
    AppView view;
    view.generation = NextGeneration();
    view.settings = &app_->settings();
    view.store = &app_->store();
    view.app = app_.get();
    view.desktop = desktop;
    view.sign_in_codes = &app_->sign_in();
    view.tab_keys = &app_->tab_keys();
    view.throttle = &app_->throttle();
    view.mfa_steps = &app_->mfa_steps();
    server_ = std::make_unique<Server>(ServerOptions{.app = view});
    // Taken again after each rebuild; otherwise Send would go on calling the handler of the
    // replaced server.
    handler_ = server_->BuildHandler();
  }

  // A new user of that role with a session that has accepted the current terms.
  std::string SignedIn(const std::string& name, const std::string& role) {
    store::User user = store::CreateUser(
        app_->store(), {.username = name, .password = "password-1", .role = role});
    std::string token =
        store::NewSession(app_->store(), user.id, absl::Hours(1), "127.0.0.1", "test");
    nlohmann::json versions = nlohmann::json::object();
    for (const auto& [id, version] : legal::Versions()) versions[id] = version;
    Reply accepted = Send("POST", "/api/legal/accept", token,
                          nlohmann::json{{"agree", true}, {"versions", versions}}.dump());
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(accepted.status, 200) << accepted.json;
    return token;
  }

  Reply Send(std::string_view method, std::string_view target, const std::string& token,
             std::string body = {}, std::string content_type = "application/json") {
    HttpRequest request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1:8930");
    request.set("X-KS", "1");
    request.set(http::field::content_type, content_type);
    request.insert(http::field::cookie, "ks3_session=" + token);
    request.body() = std::move(body);
    Call call(request, Peer{"127.0.0.1", false});
    handler_(call);
    Reply reply;
    reply.status = call.status();
    // Parsing without exceptions yields a discarded value for a body that is not JSON, so such a
    // reply still reaches the test.
    reply.json = nlohmann::json::parse(call.response.body(), nullptr, false);
    reply.body = call.response.body();
    reply.response = call.response;
    return reply;
  }

  Reply Upload(const std::string& token, const std::vector<Part>& parts,
               std::string_view target = "/api/files") {
    return Send("POST", target, token, Form(parts), kMultipart);
  }

  // Keeps the order of the reply, so tests that compare whole lists also check the order.
  std::vector<std::string> VisibleNames(const std::string& token) {
    std::vector<std::string> names;
    Reply reply = Send("GET", "/api/sources", token);
    for (const auto& source : reply.json["sources"]) {
      names.push_back(source["name"]);
    }
    return names;
  }

  ::ks::testing::TempDir dir_;
  settings::Settings cfg_;
  std::unique_ptr<app::App> app_;
  std::unique_ptr<Server> server_;
  Handler handler_;
  std::string admin_, power_, user_;
};

}  // namespace ks::api::source_testing
