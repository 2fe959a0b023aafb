// The industry pack routes over a real application object: a loan book loaded as a files
// source gets the banking pack by itself after its test, and a power user undoes, applies and
// declines it; administrators switch packs and automatic application on and off.
#include "packs/packs.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/server.h"
#include "app/app.h"
#include "app/industry_backend.h"
#include "legal/legal.h"
#include "plugins/files/source.h"
#include "settings/settings.h"
#include "store/rules_measures.h"
#include "store/sessions.h"
#include "store/users.h"
#include "support/temp_dir.h"

namespace ks::api {
namespace {

// One row per loan at one date, so the point-in-time measures apply too.
constexpr char kLoanBook[] =
    "loan_no,principal_outstanding,dpd,disbursed_amount\n"
    "L1,900,40,1000\nL2,2000,120,2000\nL3,500,0,600\n";
// Used in the Content-Type header as well as in the body, which must agree for the upload to be
// split. It must not occur in the loan book itself.
constexpr char kBoundary[] = "kestrane-test-boundary";

// A reply without an error gives "" for both Code and Detail. So does a body that is not JSON:
// Send parses without exceptions, and the discarded value that results contains no members.
struct Reply {
  int status = 0;
  nlohmann::json json;
  std::string Code() const { return json.contains("error") ? json["error"].value("code", "") : ""; }
  std::string Detail() const {
    return json.contains("error") ? json["error"].value("detail", "") : "";
  }
};

// Runs the routes against a real App in a temporary directory, without a socket: Send builds a
// request and hands it to handler_. The constructor works in a fixed order, from plugin and region
// to the app, then the server and its handler, and last the three users, whose sign-in already
// sends a request. AddLoans is the usual start of a test, since uploading the loan book is what
// brings the banking pack in.
class PacksApiTest : public ::testing::Test {
 protected:
  PacksApiTest() : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}})) {
    // A local static is set up once per process, while this constructor runs for every test, so
    // the plugin is registered a single time.
    static const bool kRegistered = [] {
      plugins::files::RegisterFilesPlugin();
      return true;
    }();
    (void)kRegistered;
    // Chooses the region before the app opens; the packs page later reports it as region id "in".
    packs::SetActive("in");
    app_ = app::App::Open({.settings = &cfg_});
    // The view holds pointers into app_, so the app has to outlive the server that is given them.
    AppView view;
    view.generation = NextGeneration();
    view.settings = &app_->settings();
    view.store = &app_->store();
    view.app = app_.get();
    view.sign_in_codes = &app_->sign_in();
    view.tab_keys = &app_->tab_keys();
    view.throttle = &app_->throttle();
    view.mfa_steps = &app_->mfa_steps();
    server_ = std::make_unique<Server>(ServerOptions{.app = view});
    handler_ = server_->BuildHandler();
    // These come last because SignedIn sends a request, which needs handler_ to be in place.
    admin_ = SignedIn("ada", "admin");
    power_ = SignedIn("pat", "power_user");
    user_ = SignedIn("uma", "user");
  }

  // Creates the user and the session directly in the store, which skips the login route, and then
  // accepts the legal documents through the API. The versions are read from legal::Versions(), so
  // a new version of a document needs no change here.
  std::string SignedIn(const std::string& name, const std::string& role) {
    store::User user = store::CreateUser(
        app_->store(), {.username = name, .password = "password-1", .role = role});
    std::string token =
        store::NewSession(app_->store(), user.id, absl::Hours(1), "127.0.0.1", "test");
    nlohmann::json versions = nlohmann::json::object();
    for (const auto& [id, version] : legal::Versions()) versions[id] = version;
    EXPECT_EQ(Send("POST", "/api/legal/accept", token,
                   nlohmann::json{{"agree", true}, {"versions", versions}}.dump())
                  .status,
              200);
    return token;
  }

  Reply Send(std::string_view method, std::string_view target, const std::string& token,
             std::string body = {}, std::string content_type = "application/json") {
    HttpRequest request(http::string_to_verb(method), target, 11);
    request.set(http::field::host, "127.0.0.1:8930");
    // Sent with every request, because those that change state are refused without it.
    request.set("X-KS", "1");
    request.set(http::field::content_type, content_type);
    request.insert(http::field::cookie, "ks3_session=" + token);
    request.body() = std::move(body);
    Call call(request, Peer{"127.0.0.1", false});
    handler_(call);
    // With exceptions turned off, a body that is not JSON gives a discarded value, and the test
    // can still compare the status.
    return {call.status(), nlohmann::json::parse(call.response.body(), nullptr, false)};
  }

  // Uploads the loan book as the files source "Loans" (tested on the way) and returns its id.
  int64_t AddLoans(const std::string& token) {
    // The layout has to be exact: each line ends in \r\n, an empty line parts the headers from the
    // content, and the closing boundary has two more dashes after it.
    std::string body = std::string("--") + kBoundary +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"loans.csv\""
                       "\r\n\r\n" +
                       kLoanBook + "\r\n--" + kBoundary + "--\r\n";
    Reply added = Send("POST", "/api/files", token, body,
                       std::string("multipart/form-data; boundary=") + kBoundary);
    EXPECT_EQ(added.status, 200) << added.json;
    // If the upload failed there is no id, and get throws, which ends the test here instead of
    // letting it run on with a made-up id.
    return added.json["source"]["id"].get<int64_t>();
  }

  // With published_only false the list also has retired measures, so it tells a deleted measure
  // from one that was merely switched off.
  std::vector<std::string> MeasureNames(int64_t source_id, bool published_only) {
    std::vector<std::string> names;
    for (const store::Measure& m : store::Measures(app_->store(), source_id, published_only))
      names.push_back(m.name);
    return names;
  }

  std::string Industry(int64_t source_id) {
    return "/api/dictionary/" + std::to_string(source_id) + "/industry";
  }

  ::ks::testing::TempDir dir_;
  // Must stay below dir_: members are initialised in the order they are declared, and the
  // constructor reads dir_ to build this one.
  settings::Settings cfg_;
  std::unique_ptr<app::App> app_;
  // Declared after app_, so it is destroyed first and never outlasts the app that its view points
  // into.
  std::unique_ptr<Server> server_;
  Handler handler_;
  std::string admin_, power_, user_;
};

TEST_F(PacksApiTest, ATestedLoanBookGetsTheBankingPackAndUndoRemovesExactlyItsMeasures) {
  const int64_t id = AddLoans(power_);
  // Nothing has asked for a pack yet. The record found here comes from the upload, which is why it
  // was made by "system" and not by pat.
  Reply status = Send("GET", Industry(id), power_);
  ASSERT_EQ(status.status, 200) << status.json;
  EXPECT_EQ(status.json["pack"], "bfsi");
  EXPECT_EQ(status.json["record"]["state"], "applied");
  EXPECT_EQ(status.json["record"]["by"], "system");
  // The number is taken from the record, so the pack can grow without breaking the test. The check
  // for more than zero keeps the comparison below from passing on two empty lists.
  const size_t added = status.json["record"]["measures"].size();
  ASSERT_GT(added, 0u);
  EXPECT_EQ(MeasureNames(id, true).size(), added);

  // A person's own measure survives the undo.
  store::PutMeasure(app_->store(), 0,
                    {.source_id = id, .name = "Mine", .expression = "1", .status = "published"});
  Reply undone = Send("POST", Industry(id) + "/undo", power_);
  ASSERT_EQ(undone.status, 200) << undone.json;
  EXPECT_EQ(undone.json["record"]["state"], "undone");
  // Listed with all states, so the pack's measures are gone and not just retired.
  EXPECT_EQ(MeasureNames(id, false), std::vector<std::string>{"Mine"});

  Reply applied = Send("POST", Industry(id), power_, R"({"pack":"bfsi"})");
  ASSERT_EQ(applied.status, 200) << applied.json;
  EXPECT_EQ(applied.json["record"]["by"], "pat");
  // The pack's measures are back and "Mine" is still there, which makes one more than at first.
  EXPECT_EQ(MeasureNames(id, true).size(), added + 1);

  Reply declined = Send("POST", Industry(id) + "/decline", power_, R"({"pack":"bfsi"})");
  ASSERT_EQ(declined.status, 200) << declined.json;
  EXPECT_EQ(declined.json["record"]["state"], "declined");
}

TEST_F(PacksApiTest, Refusals) {
  const int64_t id = AddLoans(power_);
  // An empty detail leaves just the code to compare. The tokens matter as much as the bodies: the
  // dictionary routes refuse a plain user, and the packs page refuses a power user as well.
  struct Case {
    std::string name, method, target, token, body, code, detail;
  } cases[] = {
      {"unknown pack", "POST", Industry(id), power_, R"({"pack":"nope"})", "KS3-5004",
       "no such industry pack"},
      {"unknown key", "POST", Industry(id), power_, R"({"pack":"bfsi","x":1})", "KS3-5002", ""},
      {"bad id", "GET", "/api/dictionary/x/industry", power_, "", "KS3-5002", "bad id"},
      {"missing source", "GET", Industry(id + 100), power_, "", "KS3-3001", ""},
      {"plain user", "GET", Industry(id), user_, "", "KS3-1003", ""},
      {"packs page by a power user", "GET", "/api/admin/packs", power_, "", "KS3-1003", ""},
      {"switching an unknown pack", "PUT", "/api/admin/packs", admin_,
       R"({"auto":false,"enabled":{"nope":true}})", "KS3-5002", "no industry pack nope"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reply reply = Send(c.method, c.target, c.token, c.body);
    EXPECT_EQ(reply.Code(), c.code) << reply.json;
    if (!c.detail.empty()) EXPECT_EQ(reply.Detail(), c.detail);
  }
  // The refused save changed nothing, not even the part that came before the bad key.
  EXPECT_EQ(Send("GET", "/api/admin/packs", admin_).json["auto"], true);
}

TEST_F(PacksApiTest, SwitchingAPackOffRetiresItsMeasuresAndOnPublishesThemAgain) {
  const int64_t id = AddLoans(admin_);
  // Taken while the pack is on, to compare with the number published after it has been off and on
  // again.
  const size_t added = MeasureNames(id, true).size();
  ASSERT_GT(added, 0u);

  Reply off = Send("PUT", "/api/admin/packs", admin_, R"({"auto":false,"enabled":{"bfsi":false}})");
  ASSERT_EQ(off.status, 200) << off.json;
  EXPECT_EQ(off.json["auto"], false);
  EXPECT_EQ(off.json["region"]["id"], "in");
  bool seen = false;
  for (const auto& pack : off.json["industries"]) {
    // Other packs may be in the list, so they are passed over. The flag seen then makes sure that
    // bfsi was found, as the loop would otherwise pass without checking anything.
    if (pack["id"] != "bfsi") continue;
    seen = true;
    EXPECT_EQ(pack["enabled"], false);
    // An ASSERT, because the next line reads the first source and must not do so on an empty list.
    ASSERT_EQ(pack["sources"].size(), 1u);
    EXPECT_EQ(pack["sources"][0]["paused"], true);
  }
  EXPECT_TRUE(seen);
  EXPECT_TRUE(MeasureNames(id, true).empty());
  // A pack that is switched off cannot be applied by hand either.
  EXPECT_EQ(Send("POST", Industry(id), admin_, R"({"pack":"bfsi"})").Code(), "KS3-5002");

  // The body leaves auto out, so one part of the page can be saved without the other.
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"enabled":{"bfsi":true}})").status, 200);
  EXPECT_EQ(MeasureNames(id, true).size(), added);
}

TEST_F(PacksApiTest, AutomaticApplicationOffLeavesATestedSourceAlone) {
  // Has to come before the upload, since the pack is applied in the course of it.
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"auto":false})").status, 200);
  const int64_t id = AddLoans(power_);
  Reply status = Send("GET", Industry(id), power_);
  ASSERT_EQ(status.status, 200) << status.json;
  // Without automatic application the source has no record, but the page still names bfsi as the
  // pack that fits.
  EXPECT_FALSE(status.json.contains("record"));
  EXPECT_EQ(status.json["pack"], "bfsi");
  EXPECT_TRUE(MeasureNames(id, false).empty());
}

TEST_F(PacksApiTest, AStoreTransactionKeepsNothingUntilCommitted) {
  const int64_t id = AddLoans(power_);
  // Removes the measures that the upload brought in, so the lists below hold just what the
  // transactions write.
  ASSERT_EQ(Send("POST", Industry(id) + "/undo", power_).status, 200);
  app::IndustryBackend backend(*app_);
  const industry::NewMeasure measure{
      .name = "Kept", .expression = "COUNT(*)", .table = "loans", .status = "published"};
  {
    // The block ends without Commit, so destroying the transaction must take back both the measure
    // and the setting.
    std::unique_ptr<industry::Transaction> tx = backend.Begin();
    tx->PutMeasure(id, measure);
    // A refused write leaves the transaction usable.
    EXPECT_ANY_THROW(tx->PutMeasure(id, measure));
    // Written after the refused measure, to show that the transaction still takes writes; it must
    // be gone after the block too.
    tx->SetSetting("industry.source.test", "x", "pat");
  }
  EXPECT_TRUE(MeasureNames(id, false).empty());
  EXPECT_EQ(app_->store().Setting("industry.source.test", ""), "");
  {
    std::unique_ptr<industry::Transaction> tx = backend.Begin();
    const int64_t measure_id = tx->PutMeasure(id, measure);
    tx->PutDictEntry(id, {.table = "loans", .column = "dpd", .meaning = "Days past due"});
    // The switch goes through only if the measure is still as the caller last saw it. The stored
    // expression is COUNT(*), so naming SUM(1) changes nothing and gives false; the next call
    // names the right one and retires the measure.
    EXPECT_FALSE(tx->SwitchMeasure(id, measure_id, "SUM(1)", "published", "retired"));
    EXPECT_TRUE(tx->SwitchMeasure(id, measure_id, "COUNT(*)", "published", "retired"));
    tx->Commit();
  }
  EXPECT_EQ(MeasureNames(id, false), std::vector<std::string>{"Kept"});
  // The measure exists, as the line above shows, but retired measures are not in the published
  // list.
  EXPECT_TRUE(MeasureNames(id, true).empty());
  bool found = false;
  for (const industry::DictEntry& entry : backend.Dictionary(id))
    found = found || (entry.column == "dpd" && entry.meaning == "Days past due");
  EXPECT_TRUE(found);
}

TEST(QuoteIdentifier, DoublesTheClosingQuote) {
  struct Case {
    std::string name, left, right, want;
  } cases[] = {
      {"amount", "\"", "\"", "\"amount\""},
      {"a\"b", "\"", "\"", "\"a\"\"b\""},
      {"x`) ; DROP", "`", "`", "`x``) ; DROP`"},
      {"a]b[c", "[", "]", "[a]]b[c]"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::QuoteIdentifier(c.name, c.left, c.right), c.want);
}

}  // namespace
}  // namespace ks::api
