// The data-source routes and the direct file routes over a real application object.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/server.h"
#include "api/sources_fixture.h"
#include "app/app.h"
#include "app/fake_plugin.h"
#include "legal/legal.h"
#include "plugin/registry.h"
#include "plugins/files/source.h"
#include "settings/settings.h"
#include "store/sessions.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::api {
namespace {

using source_testing::Form;
using source_testing::kBoundary;
using source_testing::kCsv;
using SourceReply = source_testing::Reply;
using source_testing::SourcesApiTest;

// A file added at once reaches everyone, as a wizard import does, unless the form keeps it to
// fewer people.
TEST_F(SourcesApiTest, DirectAddIsSeenByEveryoneUnlessKeptNarrower) {
  // The name comes from the sent file name with its folders and extension dropped:
  // "C:\data\sales.csv" becomes "sales", although the path uses backslashes.
  SourceReply added = Upload(power_, {{"file", kCsv, "C:\\data\\sales.csv"}});
  ASSERT_EQ(added.status, 200) << added.json;
  EXPECT_EQ(added.json["source"]["name"], "sales");
  EXPECT_EQ(added.json["source"]["visibility"]["min_role"], "user");
  EXPECT_EQ(added.json["source"]["visible_to"], "Everyone");
  EXPECT_EQ(added.json["source"]["schedule"], "when_replaced");
  EXPECT_EQ(added.json["load"]["rows_loaded"], 3);

  // The role is given here by its label with a space and capitals, and it is accepted. The two
  // lists below then differ by "Kept" alone: the plain user lacks it, the power user has it.
  ASSERT_EQ(Upload(power_, {{"name", "Kept"}, {"min_role", "Power User"}, {"file", kCsv, "b.csv"}})
                .status,
            200);
  EXPECT_EQ(VisibleNames(user_), std::vector<std::string>{"sales"});
  EXPECT_EQ(VisibleNames(power_), (std::vector<std::string>{"Kept", "sales"}));
}

// Each case is refused for a single reason with its own code and detail; the cases run against one
// application, so the check at the end covers what all of them left behind.
TEST_F(SourcesApiTest, DirectAddRefusals) {
  // Lowers the limit to 1,048,576 bytes, so the oversized case needs a file of just 1,048,577
  // bytes and the detail reads "the limit is 1 MB".
  app_->SetMaxUpload(1 << 20);
  struct Case {
    std::string label;
    std::string body;
    std::string content_type;
    std::string code;
    std::string detail;
  };
  const std::string multipart = std::string("multipart/form-data; boundary=") + kBoundary;
  const std::vector<Case> cases = {
      {"not multipart", kCsv, "text/csv", "KS3-5002", "send the file as multipart/form-data"},
      {"no file", Form({{"name", "x"}}), multipart, "KS3-5002",
       "no file was sent (form field \"file\")"},
      {"file without a name", Form({{"file", kCsv, ""}}), multipart, "KS3-5002",
       "no file was sent (form field \"file\")"},
      {"bad role", Form({{"min_role", "boss"}, {"file", kCsv, "a.csv"}}), multipart, "KS3-5002",
       "unknown role \"boss\" (user, power_user or admin)"},
      {"one byte over the limit", Form({{"file", std::string((1 << 20) + 1, 'a'), "a.csv"}}),
       multipart, "KS3-3010", "the limit is 1 MB"},
  };
  for (const Case& c : cases) {
    // Send is used instead of Upload because the first case needs a body and a Content-Type that
    // are not multipart.
    SourceReply reply = Send("POST", "/api/files", power_, c.body, c.content_type);
    EXPECT_EQ(reply.Code(), c.code) << c.label << " " << reply.json;
    EXPECT_EQ(reply.Detail(), c.detail) << c.label;
  }
  // The same file that a power user may add is refused for a plain user, so the code here comes
  // from the role and not from the form.
  EXPECT_EQ(Upload(user_, {{"file", kCsv, "a.csv"}}).Code(), "KS3-1003");
  // A body the transport cut off for its size is answered as a file over the limit.
  HttpRequest request(http::verb::post, "/api/files", 11);
  // This request carries no session cookie and no body. It is still answered with 413, which pins
  // that the size answer does not depend on a sign-in.
  request.set(http::field::host, "127.0.0.1:8930");
  request.set("X-KS", "1");
  Call call(request, Peer{"127.0.0.1", false});
  // Set by hand in place of the transport, since the fixture opens no sockets that could cut a
  // body off.
  call.body_too_large = true;
  handler_(call);
  EXPECT_EQ(call.status(), 413);
  EXPECT_NE(call.response.body().find("the limit is 1 MB"), std::string::npos);
  // Read as the administrator, so a source stored by mistake with a narrow visibility would show
  // up too.
  EXPECT_TRUE(Send("GET", "/api/admin/sources", admin_).json["sources"].empty());
}

TEST_F(SourcesApiTest, PreviewStoresNothing) {
  SourceReply preview = Upload(power_, {{"file", kCsv, "sales.csv"}}, "/api/files/preview");
  ASSERT_EQ(preview.status, 200) << preview.json;
  EXPECT_EQ(preview.json["preview"]["rows"], 3);
  EXPECT_TRUE(Send("GET", "/api/admin/sources", admin_).json["sources"].empty());
  // The length is passed explicitly because the first byte is NUL; built from the literal alone,
  // the string would be empty and the case would no longer test unreadable content.
  SourceReply unreadable =
      Upload(power_, {{"file", std::string("\x00\x01\x02", 3), "x.xlsx"}}, "/api/files/preview");
  EXPECT_EQ(unreadable.Code(), "KS3-3009") << unreadable.json;
}

// The file is cut out of the body wherever its part lies among the fields, to the byte: a
// last row without a line end keeps its last cell whole.
TEST_F(SourcesApiTest, FileReadFromAnyPlaceInTheForm) {
  // There is no line end after "last cell", so the bytes that follow it in the body are the form's
  // own CRLF and boundary. A cut one byte short or long would change that cell.
  const std::string csv = "region,note\nNorth,first\nSouth,last cell";
  const source_testing::Part file{"file", csv, "notes.csv"};
  const std::vector<std::vector<source_testing::Part>> forms = {
      {file},
      {{"name", "Notes A"}, file, {"sheet", ""}},
      {{"sheet", ""}, {"name", "Notes B"}, file},
  };
  // The file stands alone, between two fields and last in turn; the trace prints the index of the
  // failing form.
  for (size_t f = 0; f < forms.size(); ++f) {
    SCOPED_TRACE(f);
    SourceReply preview = Upload(power_, forms[f], "/api/files/preview");
    ASSERT_EQ(preview.status, 200) << preview.json;
    EXPECT_EQ(preview.json["preview"]["rows"], 2);
    // Index 1 is the second data row, as the header is not among the rows: North is 0 and South is
    // 1.
    EXPECT_EQ(preview.json["preview"]["first_rows"][1]["note"], "last cell");
  }
  // Repeats the middle form on the route that stores, where the name field wins over the file
  // name: "Notes A" and not "notes".
  SourceReply added = Upload(power_, forms[1]);
  ASSERT_EQ(added.status, 200) << added.json;
  EXPECT_EQ(added.json["source"]["name"], "Notes A");
  EXPECT_EQ(added.json["load"]["rows_loaded"], 2);
}

TEST_F(SourcesApiTest, SampleCatalogueAndDelete) {
  SourceReply added = Upload(power_, {{"file", kCsv, "sales.csv"}});
  ASSERT_EQ(added.status, 200) << added.json;
  int64_t id = added.json["source"]["id"];
  std::string base = "/api/admin/sources/" + std::to_string(id);
  std::string table = added.json["load"]["table"];

  // A count of 0 does not mean an empty answer: both regions come back, and North is listed once
  // although it fills two rows.
  SourceReply sample =
      Send("POST", base + "/sample", admin_,
           nlohmann::json{{"table", table}, {"column", "region"}, {"n", 0}}.dump());
  ASSERT_EQ(sample.status, 200) << sample.json;
  EXPECT_EQ(sample.json["values"], (nlohmann::json{"North", "South"}));
  // Leaves the count out and names a foreign table, which must be refused before any values are
  // returned.
  SourceReply missing = Send("POST", base + "/sample", admin_,
                             nlohmann::json{{"table", "nope"}, {"column", "region"}}.dump());
  EXPECT_EQ(missing.Code(), "KS3-2004");
  EXPECT_NE(missing.Detail().find("is not part of this source"), std::string::npos);

  SourceReply catalog = Send("GET", base + "/catalog", admin_);
  ASSERT_EQ(catalog.status, 200) << catalog.json;
  EXPECT_EQ(catalog.json["available"], nlohmann::json::array());
  EXPECT_EQ(catalog.json["chosen"], "");

  SourceReply detail = Send("GET", base, admin_);
  EXPECT_TRUE(detail.json.contains("report")) << detail.json;
  // The order matters from here on: the first delete succeeds, and the later requests check what a
  // deleted source answers. A second delete and a read give KS3-3001, while the catalogue route
  // gives KS3-3004.
  EXPECT_EQ(Send("DELETE", base, admin_).json, (nlohmann::json{{"ok", true}}));
  EXPECT_EQ(Send("DELETE", base, admin_).Code(), "KS3-3001");
  EXPECT_EQ(Send("GET", base, admin_).Code(), "KS3-3001");
  EXPECT_EQ(Send("GET", base + "/catalog", admin_).Code(), "KS3-3004");
}

TEST_F(SourcesApiTest, SaveRefusals) {
  SourceReply added = Upload(power_, {{"file", kCsv, "sales.csv"}});
  ASSERT_EQ(added.status, 200) << added.json;
  // The id is a JSON number, so dump() gives bare digits that fit in the path.
  std::string files_source = "/api/admin/sources/" + added.json["source"]["id"].dump();
  struct Case {
    std::string label;
    std::string method;
    std::string target;
    nlohmann::json body;
    std::string code;
    std::string detail;
  };
  // Some cases break two rules at once to pin which check comes first. "number setting" names an
  // unknown kind too, yet it expects KS3-5002 for the setting's type and not KS3-3008 for the
  // kind. "weekly" expects no error because a files source accepts the field and ignores it; the
  // check after the loop shows that the schedule did not move.
  const std::vector<Case> cases = {
      {"files by upload only",
       "POST",
       "/api/admin/sources",
       {{"plugin", "files"}, {"name", "x"}},
       "KS3-3005",
       "files are added by uploading them (POST /api/files)"},
      {"unknown kind",
       "POST",
       "/api/admin/sources",
       {{"plugin", "nosuch"}, {"name", "x"}},
       "KS3-3008",
       "nosuch"},
      {"number setting",
       "POST",
       "/api/admin/sources",
       {{"plugin", "nosuch"}, {"settings", {{"port", 5432}}}},
       "KS3-5002",
       ""},
      {"unknown key",
       "POST",
       "/api/admin/sources",
       {{"plugin", "x"}, {"colour", "red"}},
       "KS3-5002",
       ""},
      {"weekly", "PUT", files_source, {{"schedule", "weekly"}}, "", ""},
      {"bad id", "PUT", "/api/admin/sources/0", {{"name", "x"}}, "KS3-5002", "bad id"},
      {"no such source", "PUT", "/api/admin/sources/999", {{"name", "x"}}, "KS3-3001", ""},
  };
  for (const Case& c : cases) {
    SourceReply reply = Send(c.method, c.target, admin_, c.body.dump());
    EXPECT_EQ(reply.Code(), c.code) << c.label << " " << reply.json;
    // An empty detail in the table means that only the code is compared.
    if (!c.detail.empty()) {
      EXPECT_EQ(reply.Detail(), c.detail) << c.label;
    }
  }
  // A files source keeps its own schedule whatever is sent.
  EXPECT_EQ(Send("GET", files_source, admin_).json["source"]["schedule"], "when_replaced");
}

TEST_F(SourcesApiTest, AChangeWhoseTestFailsKeepsTheSaveAndAnswersTheReport) {
  SourceReply added = Upload(power_, {{"file", kCsv, "sales.csv"}});
  ASSERT_EQ(added.status, 200) << added.json;
  std::string base = "/api/admin/sources/" + added.json["source"]["id"].dump();
  // One request renames the source, points it at a dataset it does not have and asks for a test.
  // The save is not rolled back when the test fails: the reply is 200 with a failing report, and a
  // later read still finds the new name.
  SourceReply changed = Send(
      "PUT", base, admin_,
      nlohmann::json{{"name", "renamed"}, {"settings", {{"datasets", "987654"}}}, {"test", true}}
          .dump());
  ASSERT_EQ(changed.status, 200) << changed.json;
  EXPECT_EQ(changed.json["report"]["ok"], false);
  EXPECT_EQ(changed.json["source"]["status"], "failing");
  EXPECT_EQ(Send("GET", base, admin_).json["source"]["name"], "renamed");
}

TEST_F(SourcesApiTest, VisibleToLine) {
  int64_t finance = store::CreateGroup(app_->store(), "Finance", "").id;
  int64_t sales = store::CreateGroup(app_->store(), "Sales", "").id;
  // Puts the later group first and a word that is no id in the middle. With ids 1 for Finance and
  // 2 for Sales, "2, x,1" comes back as [1, 2]: the blank is tolerated, "x" is dropped and the
  // order is settled.
  std::string groups = std::to_string(sales) + ", x," + std::to_string(finance);
  SourceReply added = Upload(
      power_, {{"name", "s"}, {"min_role", "admin"}, {"groups", groups}, {"file", kCsv, "a.csv"}});
  ASSERT_EQ(added.status, 200) << added.json;
  EXPECT_EQ(added.json["source"]["visibility"]["groups"], (nlohmann::json{finance, sales}));
  EXPECT_EQ(added.json["source"]["visible_to"], "Admins, Finance, Sales");
  // Every reader of the data list is told the same line.
  SourceReply listed = Send("GET", "/api/sources", admin_);
  ASSERT_EQ(listed.json["sources"].size(), 1u) << listed.json;
  EXPECT_EQ(listed.json["sources"][0]["visible_to"], "Admins, Finance, Sales");
}

TEST_F(SourcesApiTest, SavesAuditSecretsByNameAndTestOnRequest) {
  app::testing::RegisterFake();
  {
    // The fake's state is shared by the process, so it is changed under its mutex. The block ends
    // before the request, because Send runs the handler in this same thread and must not find the
    // lock held.
    std::lock_guard lock(app::testing::World().mu);
    // Assigning a fresh report first clears whatever an earlier test in the process may have left.
    app::testing::World().report = plugin::TestReport();
    app::testing::World().report.ok = false;
  }
  SourceReply created =
      Send("POST", "/api/admin/sources", admin_,
           nlohmann::json{{"plugin", "fake"},
                          {"name", "Warehouse"},
                          {"settings", {{"host", "db1"}, {"tables", "a"}}},
                          {"secrets", {{"password", ""}, {"wallet_password", "s3cret"}}},
                          {"test", true}}
               .dump());
  ASSERT_EQ(created.status, 200) << created.json;
  EXPECT_EQ(created.json["report"]["ok"], false);
  EXPECT_EQ(created.json["source"]["status"], "failing");
  EXPECT_EQ(created.json["source"]["visible_to"], "Admins");
  // A braced list of one string makes an array of one element, so a list is expected here and not
  // a bare string. The password sent empty is not counted as stored.
  EXPECT_EQ(created.json["source"]["secrets_stored"], (nlohmann::json{"wallet_password"}));

  // Reads the audit row from the store itself, so the check covers what was written and not what a
  // route chooses to show.
  std::string detail = app_->store().Read([](store::Conn& conn) {
    return conn.QueryText("SELECT detail FROM audit WHERE action = 'source.create'").value_or("");
  });
  nlohmann::json audit = nlohmann::json::parse(detail);
  EXPECT_EQ(audit["secrets_set"], (nlohmann::json{"wallet_password"}));
  EXPECT_EQ(audit["host"], "db1");
  EXPECT_FALSE(audit.contains("tables"));
  // Searches the raw text, so the secret would be found under any key or nesting.
  EXPECT_EQ(detail.find("s3cret"), std::string::npos);

  std::string base = "/api/admin/sources/" + created.json["source"]["id"].dump();
  // Sends one field only; the name and the host checked below must survive, so a field left out of
  // a change means "keep" and not "clear".
  SourceReply off = Send("PUT", base, admin_, nlohmann::json{{"enabled", false}}.dump());
  ASSERT_EQ(off.status, 200) << off.json;
  EXPECT_EQ(off.json["source"]["status"], "off");
  EXPECT_EQ(off.json["source"]["name"], "Warehouse");
  EXPECT_EQ(off.json["source"]["settings"]["host"], "db1");
  struct Case {
    std::string schedule;
    std::string code;
  };
  // The cases change the same source one after another. 23:59 is the last accepted minute and
  // 24:00 is past the range, while " hourly" shows that blanks are not trimmed.
  for (const Case& c : std::vector<Case>{{"weekly", "KS3-5002"},
                                         {" hourly", "KS3-5002"},
                                         {"daily 24:00", "KS3-5002"},
                                         {"daily 23:59", ""},
                                         {"hourly", ""},
                                         {"off", ""}}) {
    SourceReply reply = Send("PUT", base, admin_, nlohmann::json{{"schedule", c.schedule}}.dump());
    EXPECT_EQ(reply.Code(), c.code) << c.schedule << " " << reply.json;
  }
  EXPECT_EQ(VisibleNames(admin_), std::vector<std::string>{});  // switched off
}

// A kind of source whose form always passes and that never opens.
class UnopenablePlugin : public plugin::Plugin {
 public:
  plugin::Description Describe() const override {
    plugin::Description description;
    description.id = "unopenable";
    description.name = "Unopenable";
    return description;
  }
  // Throws when the source is opened, so the failure comes after the form has passed.
  std::unique_ptr<plugin::Source> Open(const plugin::Config&) const override {
    throw std::runtime_error("connection refused");
  }
  // Accepts any form, so a refusal in the test below cannot come from validation.
  void Validate(const plugin::Config&) const override {}
};

TEST_F(SourcesApiTest, ASaveWhoseTestCannotRunSaysTheSourceWasSaved) {
  // Registered once per process, since the registry outlives the fixture.
  static const bool kRegistered = [] {
    plugin::Register(std::make_unique<UnopenablePlugin>());
    return true;
  }();
  (void)kRegistered;
  SourceReply created = Send("POST", "/api/admin/sources", admin_,
                             nlohmann::json{{"plugin", "unopenable"},
                                            {"name", "Never"},
                                            {"settings", {{"host", "db1"}}},
                                            {"test", true}}
                                 .dump());
  // The reply is an error although the source exists. The extra fields tell the client so, and
  // give the id to continue with instead of creating a second source.
  EXPECT_EQ(created.Code(), "KS3-3005") << created.json;
  EXPECT_NE(created.Detail().find("connection refused"), std::string::npos);
  EXPECT_EQ(created.json["error"]["extra"]["saved"], true);
  const nlohmann::json listed = Send("GET", "/api/admin/sources", admin_).json["sources"];
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(created.json["error"]["extra"]["source_id"], listed[0]["id"]);
  EXPECT_EQ(listed[0]["name"], "Never");
}

}  // namespace
}  // namespace ks::api
