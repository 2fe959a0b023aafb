// The dictionary and industry pack routes over a real application object: a loan book loaded
// as a files source gets the banking pack by itself after its test; its page, rules and
// measures; a power user undoes, applies and declines the pack; administrators switch packs
// and automatic application on and off.
#include <absl/strings/str_format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "api/server.h"
#include "api/sources_fixture.h"
#include "app/app.h"
#include "app/industry_backend.h"
#include "app/model_status.h"
#include "base/errors.h"
#include "base/strings.h"
#include "legal/legal.h"
#include "llm/model.h"
#include "packs/packs.h"
#include "plugins/files/source.h"
#include "settings/settings.h"
#include "store/audit.h"
#include "store/rules_measures.h"
#include "store/saved_views.h"
#include "store/sessions.h"
#include "store/sources.h"
#include "store/users.h"
#include "support/model_server/fake_model_server.h"
#include "support/temp_dir.h"

namespace ks::api {
namespace {

// One row per loan at one date, so the point-in-time measures apply too.
constexpr char kLoanBook[] =
    "loan_no,principal_outstanding,dpd,disbursed_amount\n"
    "L1,900,40,1000\nL2,2000,120,2000\nL3,500,0,600\n";
using source_testing::Part;
using SourceReply = source_testing::Reply;

// Drives the dictionary and pack routes over a real application, mostly with one small uploaded
// CSV file. An upload is also tested, and that test applies the banking pack to a loan book, so
// tests that need a source without measures switch "auto" off first or undo the pack. Who asks
// matters: what a power user writes waits as a draft until an administrator publishes it. Outcomes
// are read back from the page, the store, the audit trail or the brief scheduler. Some tests
// replace the application's model, and the last ones check helper functions without the fixture.
class DataSetupTest : public source_testing::SourcesApiTest {
 protected:
  // The region is set through a free function, not on app_, so setting it here gives each test the
  // same start whatever ran before it.
  DataSetupTest() { packs::SetActive("in"); }

  // Uploads a CSV file as a files source (tested on the way) and returns its id.
  int64_t AddLoans(const std::string& token, std::string_view file_name = "loans.csv",
                   std::string_view csv = kLoanBook) {
    SourceReply added =
        Upload(token, {Part{"file", std::string(csv), std::string(file_name)}}, "/api/files");
    // An ASSERT cannot be used in a function that returns a value. After a failed upload the id
    // below is missing too, and reading it throws.
    EXPECT_EQ(added.status, 200) << added.json;
    return added.json["source"]["id"].get<int64_t>();
  }

  std::vector<std::string> MeasureNames(int64_t source_id, bool published_only) {
    // With published_only the list leaves out drafts and retired measures; without it they are
    // included.
    std::vector<std::string> names;
    for (const store::Measure& m : store::Measures(app_->store(), source_id, published_only))
      names.push_back(m.name);
    return names;
  }

  std::string Industry(int64_t source_id) {
    return "/api/dictionary/" + std::to_string(source_id) + "/industry";
  }
};

TEST_F(DataSetupTest, ATestedLoanBookGetsTheBankingPackAndUndoRemovesExactlyItsMeasures) {
  // Nothing here asks for the pack: the test made during the upload applies it, which is why the
  // record below names "system".
  const int64_t id = AddLoans(power_);
  SourceReply status = Send("GET", Industry(id), power_);
  ASSERT_EQ(status.status, 200) << status.json;
  EXPECT_EQ(status.json["pack"], "bfsi");
  EXPECT_EQ(status.json["record"]["state"], "applied");
  EXPECT_EQ(status.json["record"]["by"], "system");
  // The number of measures is taken from the pack's own record, so the test holds when the pack
  // gains or loses some.
  const size_t added = status.json["record"]["measures"].size();
  ASSERT_GT(added, 0u);
  EXPECT_EQ(MeasureNames(id, true).size(), added);

  // A person's own measure survives the undo.
  store::PutMeasure(app_->store(), 0,
                    {.source_id = id, .name = "Mine", .expression = "1", .status = "published"});
  SourceReply undone = Send("POST", Industry(id) + "/undo", power_);
  ASSERT_EQ(undone.status, 200) << undone.json;
  EXPECT_EQ(undone.json["record"]["state"], "undone");
  // Drafts and retired measures are asked for too, so this shows that the pack's measures are gone
  // and not just unpublished.
  EXPECT_EQ(MeasureNames(id, false), std::vector<std::string>{"Mine"});

  SourceReply applied = Send("POST", Industry(id), power_, R"({"pack":"bfsi"})");
  ASSERT_EQ(applied.status, 200) << applied.json;
  EXPECT_EQ(applied.json["record"]["by"], "pat");
  // The pack's measures are back in full, and "Mine" makes one more.
  EXPECT_EQ(MeasureNames(id, true).size(), added + 1);

  SourceReply declined = Send("POST", Industry(id) + "/decline", power_, R"({"pack":"bfsi"})");
  ASSERT_EQ(declined.status, 200) << declined.json;
  EXPECT_EQ(declined.json["record"]["state"], "declined");
}

TEST_F(DataSetupTest, Refusals) {
  const int64_t id = AddLoans(power_);
  // An empty detail in a case means that only the code is compared.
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
    SourceReply reply = Send(c.method, c.target, c.token, c.body);
    EXPECT_EQ(reply.Code(), c.code) << reply.json;
    if (!c.detail.empty()) {
      EXPECT_EQ(reply.Detail(), c.detail);
    }
  }
  // The refused save changed nothing, not even the part that came before the bad key.
  EXPECT_EQ(Send("GET", "/api/admin/packs", admin_).json["auto"], true);
}

TEST_F(DataSetupTest, SwitchingAPackOffRetiresItsMeasuresAndOnPublishesThemAgain) {
  const int64_t id = AddLoans(admin_);
  const size_t added = MeasureNames(id, true).size();
  ASSERT_GT(added, 0u);

  // Both switches go off in one save, so nothing can be applied automatically while the pack is
  // off.
  SourceReply off =
      Send("PUT", "/api/admin/packs", admin_, R"({"auto":false,"enabled":{"bfsi":false}})");
  ASSERT_EQ(off.status, 200) << off.json;
  EXPECT_EQ(off.json["auto"], false);
  EXPECT_EQ(off.json["region"]["id"], "in");
  // Without this flag the test would pass when the pack is missing from the list, as the checks
  // inside the loop would never run.
  bool seen = false;
  for (const auto& pack : off.json["industries"]) {
    if (pack["id"] != "bfsi") continue;
    seen = true;
    EXPECT_EQ(pack["enabled"], false);
    ASSERT_EQ(pack["sources"].size(), 1u);
    EXPECT_EQ(pack["sources"][0]["paused"], true);
  }
  EXPECT_TRUE(seen);
  EXPECT_TRUE(MeasureNames(id, true).empty());
  // A pack that is switched off cannot be applied by hand either, not even by an administrator.
  EXPECT_EQ(Send("POST", Industry(id), admin_, R"({"pack":"bfsi"})").Code(), "KS3-5002");

  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"enabled":{"bfsi":true}})").status, 200);
  // Switching the pack on is enough to bring back as many published measures as before; no request
  // applies it again.
  EXPECT_EQ(MeasureNames(id, true).size(), added);
}

TEST_F(DataSetupTest, AutomaticApplicationOffLeavesATestedSourceAlone) {
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"auto":false})").status, 200);
  const int64_t id = AddLoans(power_);
  SourceReply status = Send("GET", Industry(id), power_);
  ASSERT_EQ(status.status, 200) << status.json;
  // The source is still recognised as a loan book and the pack is still named; there is just no
  // record of its having been applied.
  EXPECT_FALSE(status.json.contains("record"));
  EXPECT_EQ(status.json["pack"], "bfsi");
  EXPECT_TRUE(MeasureNames(id, false).empty());
}

TEST_F(DataSetupTest, AStoreTransactionKeepsNothingUntilCommitted) {
  const int64_t id = AddLoans(power_);
  // Takes away what the upload's test applied, so the measure lists below show only what the
  // transactions write.
  ASSERT_EQ(Send("POST", Industry(id) + "/undo", power_).status, 200);
  app::IndustryBackend backend(*app_);
  const industry::NewMeasure measure{
      .name = "Kept", .expression = "COUNT(*)", .table = "loans", .status = "published"};
  {
    // This transaction is never committed. It ends with the block, and the measure and the setting
    // written in it must both be gone afterwards.
    std::unique_ptr<industry::Transaction> tx = backend.Begin();
    tx->PutMeasure(id, measure);
    // A refused write leaves the transaction usable.
    EXPECT_ANY_THROW(tx->PutMeasure(id, measure));
    tx->SetSetting("industry.source.test", "x", "pat");
  }
  EXPECT_TRUE(MeasureNames(id, false).empty());
  EXPECT_EQ(app_->store().Setting("industry.source.test", ""), "");
  {
    // A new transaction can store the same name, since the first one left nothing behind.
    std::unique_ptr<industry::Transaction> tx = backend.Begin();
    const int64_t measure_id = tx->PutMeasure(id, measure);
    tx->PutDictEntry(id, {.table = "loans", .column = "dpd", .meaning = "Days past due"});
    // A switch takes effect only if the expression and the status are still the ones the caller
    // expects. "SUM(1)" is not this measure's expression, so nothing changes; the next call
    // matches both and retires it. This keeps a measure that was edited in the meantime from being
    // switched by mistake.
    EXPECT_FALSE(tx->SwitchMeasure(id, measure_id, "SUM(1)", "published", "retired"));
    EXPECT_TRUE(tx->SwitchMeasure(id, measure_id, "COUNT(*)", "published", "retired"));
    tx->Commit();
  }
  // The retired measure is still stored, so it appears in the full list and is missing from the
  // published one.
  EXPECT_EQ(MeasureNames(id, false), std::vector<std::string>{"Kept"});
  EXPECT_TRUE(MeasureNames(id, true).empty());
  bool found = false;
  for (const industry::DictEntry& entry : backend.Dictionary(id))
    found = found || (entry.column == "dpd" && entry.meaning == "Days past due");
  EXPECT_TRUE(found);
}

std::string Dict(int64_t source_id) { return "/api/dictionary/" + std::to_string(source_id); }

TEST_F(DataSetupTest, ThePageShowsTablesColumnsMeasuresAndThePack) {
  const int64_t id = AddLoans(power_);
  SourceReply page = Send("GET", Dict(id), power_);
  ASSERT_EQ(page.status, 200) << page.json;
  EXPECT_EQ(page.json["source"]["plugin"], "files");
  ASSERT_EQ(page.json["tables"].size(), 1u);
  // This refers into page.json, so page has to stay alive while columns is used.
  const nlohmann::json& columns = page.json["tables"][0]["columns"];
  ASSERT_EQ(columns.size(), 4u);
  EXPECT_EQ(columns[0]["name"], "loan_no");
  EXPECT_EQ(columns[0]["default_chat_name"], "Loan no");
  EXPECT_EQ(page.json["pack"], "bfsi");
  // The two counts agree because nobody has added a measure of their own: all of them came from
  // the pack.
  EXPECT_EQ(page.json["pack_measures"].size(), page.json["measures"].size());
  EXPECT_EQ(page.json["counts"]["columns"], 4);
  // The page tells the caller whether they may publish. The same source gives false to a power
  // user and true to an administrator.
  EXPECT_EQ(page.json["can_publish"], false);
  EXPECT_EQ(page.json["model"]["cloud"], false);
  EXPECT_EQ(Send("GET", Dict(id), admin_).json["can_publish"], true);
}

TEST_F(DataSetupTest, Rules) {
  const int64_t id = AddLoans(power_);
  const std::string rules = Dict(id) + "/rules";
  // Details are compared whole. A form without a kind is read as having an empty one, which is why
  // that detail ends in a space.
  struct Case {
    std::string name, token, body, code, detail;
  } cases[] = {
      {"blank sentence", power_, R"({"sentence":"  "})", "KS3-5002",
       "write the rule as a sentence"},
      {"array form", power_, R"({"sentence":"s","machine":[1]})", "KS3-5002",
       "machine must be a JSON object"},
      {"form without kind", power_, R"({"sentence":"s","machine":{"x":1}})", "KS3-5002",
       "unknown kind of rule "},
      {"every source by a power user", power_, R"({"sentence":"s","all_sources":true})", "KS3-1003",
       "only an administrator writes rules for every source"},
      {"unknown rule", power_, R"({"id":999,"sentence":"s"})", "KS3-5004", "no such rule"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceReply reply = Send("POST", rules, c.token, c.body);
    EXPECT_EQ(reply.Code(), c.code) << reply.json;
    EXPECT_EQ(reply.Detail(), c.detail);
  }

  // The spaces around the sentence are trimmed before it is stored, as the check of the published
  // sentence further down shows. With no machine form sent, an empty object is kept.
  SourceReply own = Send("POST", rules, power_, R"({"sentence":" Sales means net sales "})");
  ASSERT_EQ(own.status, 200) << own.json;
  ASSERT_EQ(own.json["rules"].size(), 1u);
  EXPECT_EQ(own.json["rules"][0]["machine"], nlohmann::json::object());
  EXPECT_EQ(own.json["rules"][0]["status"], "draft");
  EXPECT_EQ(own.json["rules"][0]["created_by"], "pat");
  SourceReply global =
      Send("POST", rules, admin_,
           R"({"sentence":"dates","machine":{"kind":"date_column"},"all_sources":true})");
  ASSERT_EQ(global.status, 200) << global.json;
  const int64_t global_id = global.json["rules"][1]["id"];
  // Source 0 stands for every source. The rule is second in the list because the power user's own
  // rule was stored first.
  EXPECT_EQ(global.json["rules"][1]["source_id"], 0);

  // An id that names no source retires nothing, not even a rule for every source.
  const std::string retire = "/rules/" + std::to_string(global_id);
  EXPECT_EQ(Send("DELETE", Dict(id + 100) + retire, admin_).Code(), "KS3-3001");
  EXPECT_EQ(Send("GET", Dict(id), admin_).json["rules"][1]["status"], "draft");
  // A power user's edit of a published rule leaves it applying until an administrator
  // publishes; retiring stays an administrator's.
  ASSERT_EQ(Send("POST", Dict(id) + "/publish", admin_).status, 200);
  const int64_t own_id = own.json["rules"][0]["id"];
  // Sending the id makes this an edit. The published sentence stays as it was, and the new text is
  // held under "pending".
  SourceReply edited =
      Send("POST", rules, power_,
           nlohmann::json{{"id", own_id}, {"sentence", "Sales means gross"}}.dump());
  ASSERT_EQ(edited.status, 200) << edited.json;
  EXPECT_EQ(edited.json["rules"][0]["status"], "published");
  EXPECT_EQ(edited.json["rules"][0]["sentence"], "Sales means net sales");
  EXPECT_EQ(edited.json["rules"][0]["pending"]["sentence"], "Sales means gross");
  EXPECT_EQ(Send("DELETE", rules + "/" + std::to_string(own_id), power_).status, 403);
  SourceReply retired = Send("DELETE", Dict(id) + retire, admin_);
  ASSERT_EQ(retired.status, 200) << retired.json;
  // Retiring does not remove the rule; it stays in the list with its new status.
  EXPECT_EQ(retired.json["rules"][1]["status"], "retired");
}

TEST_F(DataSetupTest, MeasuresRunOnlyOnTheirOwnSource) {
  // Keeps the banking pack away, so the measures found below are only those this test saves.
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"auto":false})").status, 200);
  const int64_t id = AddLoans(power_);
  // The second file has a salary column that the first one lacks, so an expression that reads it
  // must reach outside its own source.
  const int64_t other = AddLoans(power_, "salaries.csv", "person,salary\nA,10\nB,20\n");
  // Table names are read from the page, because the test cannot know in advance what the
  // application calls a loaded file.
  const std::string table = Send("GET", Dict(id), power_).json["tables"][0]["ref"];
  const std::string other_table = Send("GET", Dict(other), power_).json["tables"][0]["ref"];
  const std::string measures = Dict(id) + "/measures";
  auto body = [&](std::string name, std::string expression) {
    return nlohmann::json{{"name", name}, {"expression", expression}, {"table_ref", table}}.dump();
  };
  // The text after this prefix is about the particular expression, so only the beginning of the
  // detail is compared.
  const std::string not_run = "the expression does not work on this data: ";
  struct Case {
    std::string name, token, body, detail_prefix;
  } cases[] = {
      {"missing column", power_, body("Bad", "SUM(nope)"), not_run},
      {"a subquery into another source", admin_,
       body("Peek", "(SELECT SUM(salary) FROM \"" + other_table + "\")"), not_run},
      {"unknown table", power_,
       nlohmann::json{{"name", "X"}, {"expression", "1"}, {"table_ref", "nope"}}.dump(),
       "no column  in nope"},
  };
  // The subquery is sent as an administrator on purpose: that role does not let a measure read
  // another source's table.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SourceReply reply = Send("POST", measures, c.token, c.body);
    EXPECT_EQ(reply.Code(), "KS3-5002") << reply.json;
    EXPECT_EQ(reply.Detail().substr(0, c.detail_prefix.size()), c.detail_prefix);
  }
  // A measure whose trial failed is not stored even as a draft, but the attempt is in the audit
  // trail.
  EXPECT_TRUE(MeasureNames(id, false).empty());
  const store::AuditPageResult trail =
      store::AuditPage(app_->store(), {.action = "dictionary.measure_draft"});
  ASSERT_FALSE(trail.entries.empty());
  EXPECT_EQ(trail.entries[0].detail["trial"], "failed");

  SourceReply saved = Send("POST", measures, power_, body("Book", "SUM(principal_outstanding)"));
  ASSERT_EQ(saved.status, 200) << saved.json;
  ASSERT_EQ(saved.json["measures"].size(), 1u);
  EXPECT_EQ(saved.json["measures"][0]["status"], "draft");
  EXPECT_EQ(saved.json["counts"]["draft_measures"], 1);
  // Names are compared after trimming, so "  Book " collides with "Book" although the expression
  // differs.
  EXPECT_EQ(Send("POST", measures, power_, body("  Book ", "COUNT(*)")).Detail(),
            "a measure with that name already exists");

  const int64_t measure_id = saved.json["measures"][0]["id"];
  const std::string one = measures + "/" + std::to_string(measure_id);
  // Publishes straight in the database, so that the edit below meets a published measure before
  // the publish route has been used.
  app_->store().DB().Acquire()->Run("UPDATE measures SET status = 'published' WHERE id = ?",
                                    measure_id);
  // A power user's edit waits for an administrator: the published measure stays in force and
  // stays out of the power user's reach for deletion.
  nlohmann::json edit = nlohmann::json::parse(body("Book", "COUNT(*)"));
  // With the id the body is an edit of the measure. Without it, the same name would be refused as
  // a duplicate, as above.
  edit["id"] = measure_id;
  SourceReply edited = Send("POST", measures, power_, edit.dump());
  ASSERT_EQ(edited.status, 200) << edited.json;
  EXPECT_EQ(edited.json["measures"][0]["status"], "published");
  EXPECT_EQ(edited.json["measures"][0]["expression"], "SUM(principal_outstanding)");
  EXPECT_EQ(edited.json["measures"][0]["pending"]["expression"], "COUNT(*)");
  // A waiting edit counts as a draft even though the measure's own status is still "published".
  EXPECT_EQ(edited.json["counts"]["draft_measures"], 1);
  EXPECT_EQ(MeasureNames(id, true), std::vector<std::string>{"Book"});
  EXPECT_EQ(Send("DELETE", one, power_).Code(), "KS3-1003");
  EXPECT_EQ(Send("POST", Dict(id) + "/publish", power_).status, 403);
  SourceReply published = Send("POST", Dict(id) + "/publish", admin_);
  ASSERT_EQ(published.status, 200) << published.json;
  // Publishing moves the waiting expression into place and empties "pending".
  EXPECT_EQ(published.json["measures"][0]["expression"], "COUNT(*)");
  EXPECT_TRUE(published.json["measures"][0]["pending"].is_null());
  EXPECT_EQ(Send("DELETE", one, power_).Code(), "KS3-1003");
  ASSERT_EQ(Send("DELETE", one, admin_).status, 200);
  EXPECT_TRUE(MeasureNames(id, false).empty());
  // Deleting a measure that does not exist is answered with success, even for a power user.
  EXPECT_EQ(Send("DELETE", measures + "/999", power_).status, 200);
}

TEST_F(DataSetupTest, ColumnDraftsArePublishedOrDiscarded) {
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"auto":false})").status, 200);
  const int64_t id = AddLoans(power_);
  const std::string table = Send("GET", Dict(id), power_).json["tables"][0]["ref"];
  auto column = [&](std::string name, nlohmann::json fields) {
    return nlohmann::json{{"table", table}, {"column", name}, {"fields", fields}}.dump();
  };
  const std::string columns = Dict(id) + "/columns";
  // Column names are matched with their case: the file has "dpd", so "DPD" is unknown.
  EXPECT_EQ(Send("PUT", columns, power_, column("DPD", {{"meaning", "x"}})).Detail(),
            "no column DPD in " + table);
  EXPECT_EQ(Send("PUT", columns, power_, column("dpd", {{"role", "amount"}})).Detail(),
            "unknown role or format");

  // The request claims that the text was suggested, but the draft is stored with suggested false:
  // the flag is not taken from a person's save.
  SourceReply saved = Send("PUT", columns, power_,
                           column("dpd", {{"meaning", "Days past due"}, {"suggested", true}}));
  ASSERT_EQ(saved.status, 200) << saved.json;
  // Columns keep the order of the file, so index 2 is dpd, after loan_no and
  // principal_outstanding.
  const nlohmann::json& dpd = saved.json["tables"][0]["columns"][2];
  EXPECT_EQ(dpd["draft"]["meaning"], "Days past due");
  EXPECT_EQ(dpd["draft"]["suggested"], false);
  EXPECT_EQ(dpd["draft_by"], "pat");
  EXPECT_EQ(dpd["published"], nullptr);
  EXPECT_EQ(saved.json["counts"]["draft_columns"], 1);
  // Of the four columns only dpd has a meaning, and a draft is enough for it to be counted.
  EXPECT_EQ(saved.json["counts"]["no_meaning"], 3);

  SourceReply list = Send("GET", "/api/dictionary", power_);
  ASSERT_EQ(list.json["sources"].size(), 1u);
  EXPECT_EQ(list.json["sources"][0]["drafts"], 1);
  EXPECT_EQ(list.json["sources"][0]["tested"], true);

  EXPECT_EQ(Send("POST", Dict(id) + "/publish", power_).Code(), "KS3-1003");
  SourceReply published = Send("POST", Dict(id) + "/publish", admin_);
  ASSERT_EQ(published.status, 200) << published.json;
  const nlohmann::json& after = published.json["tables"][0]["columns"][2];
  EXPECT_EQ(after["published"]["meaning"], "Days past due");
  EXPECT_EQ(after["draft"], nullptr);
  EXPECT_EQ(published.json["counts"]["draft_columns"], 0);

  // A blank meaning is accepted as a draft over the published one. Discarding it must bring back
  // the published text untouched.
  ASSERT_EQ(Send("PUT", columns, power_, column("dpd", {{"meaning", "  "}})).status, 200);
  SourceReply discarded = Send("POST", Dict(id) + "/discard", power_);
  ASSERT_EQ(discarded.status, 200) << discarded.json;
  EXPECT_EQ(discarded.json["tables"][0]["columns"][2]["draft"], nullptr);
  EXPECT_EQ(discarded.json["tables"][0]["columns"][2]["published"]["meaning"], "Days past due");
}

// A store write that fails for a reason of the store's own (here a trigger raising SQLite's
// disk error) is not the person's doing: the reply is the plain "KS3-5001" without the store's
// text, and nothing of the change is kept.
TEST_F(DataSetupTest, AFailingStoreWriteAnswersAnUnexpectedErrorAndKeepsNothing) {
  const int64_t id = AddLoans(power_);
  // With the pack undone, the pack cases below have real measures and entries to write.
  ASSERT_EQ(Send("POST", Industry(id) + "/undo", power_).status, 200);
  const std::string table = Send("GET", Dict(id), power_).json["tables"][0]["ref"];
  struct Case {
    std::string name, failing_table, method, target, body;
  } cases[] = {
      {"column draft", "dictionary", "PUT", Dict(id) + "/columns",
       nlohmann::json{{"table", table}, {"column", "dpd"}, {"fields", {{"meaning", "Days"}}}}
           .dump()},
      {"rule", "rules", "POST", Dict(id) + "/rules", R"({"sentence":"Sales means net sales"})"},
      {"measure", "measures", "POST", Dict(id) + "/measures",
       nlohmann::json{{"name", "Book"}, {"expression", "SUM(dpd)"}, {"table_ref", table}}.dump()},
      // The pack's measures are written before its dictionary entries, so these go back too.
      {"pack, its dictionary entries", "dictionary", "POST", Industry(id), R"({"pack":"bfsi"})"},
      {"pack, its measures", "measures", "POST", Industry(id), R"({"pack":"bfsi"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both whole pages are compared before and after, so a leftover in any part they show fails
    // the case, not just one in the table that was blocked.
    const nlohmann::json page_before = Send("GET", Dict(id), admin_).json;
    const nlohmann::json pack_before = Send("GET", Industry(id), admin_).json;
    const std::string trigger = "fail_" + c.failing_table;
    // One trigger for each kind of write, since a save may add a row or change one.
    for (const char* event : {"INSERT", "UPDATE"}) {
      // RAISE(ABORT) undoes only the statement that failed and leaves the transaction open, so the
      // writes made before it are undone only if the application rolls back.
      app_->store().DB().Acquire()->Exec(
          absl::StrFormat("CREATE TRIGGER %s_%s BEFORE %s ON %s BEGIN "
                          "SELECT RAISE(ABORT, 'disk I/O error'); END",
                          trigger, event, event, c.failing_table));
    }
    SourceReply reply = Send(c.method, c.target, power_, c.body);
    // The triggers are dropped before the checks, so a failed check cannot leave them in the way
    // of the next case.
    for (const char* event : {"INSERT", "UPDATE"}) {
      app_->store().DB().Acquire()->Exec(absl::StrFormat("DROP TRIGGER %s_%s", trigger, event));
    }
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.Code(), "KS3-5001") << reply.json;
    EXPECT_EQ(reply.Detail(), "");
    EXPECT_EQ(reply.body.find("disk I/O"), std::string::npos) << reply.body;
    EXPECT_EQ(Send("GET", Dict(id), admin_).json, page_before);
    EXPECT_EQ(Send("GET", Industry(id), admin_).json, pack_before);
  }
  // The same writes go through once the store is well again.
  EXPECT_EQ(Send("POST", Industry(id), power_, R"({"pack":"bfsi"})").status, 200);
}

TEST_F(DataSetupTest, PublishingTellsTheBriefSchedulerWhichSourcesChanged) {
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"auto":false})").status, 200);
  const int64_t id = AddLoans(power_);
  const int64_t other = AddLoans(power_, "other.csv");
  app::BriefScheduler& briefs = app_->briefs();
  // Empties the queue of whatever the two uploads put there, so later checks see only what
  // publishing adds.
  while (briefs.Next()) {
  }
  // Takes the waiting requests out of the queue as it lists them, so each call reports only what
  // has come in since the last one.
  auto told = [&] {
    std::vector<std::pair<int64_t, std::string>> out;
    while (std::optional<app::BriefScheduler::Request> next = briefs.Next())
      out.emplace_back(next->source_id, next->reason);
    return out;
  };
  using Told = std::vector<std::pair<int64_t, std::string>>;

  ASSERT_EQ(Send("POST", Dict(id) + "/publish", admin_).status, 200);
  EXPECT_EQ(told(), Told{}) << "nothing was pending";

  const std::string table = Send("GET", Dict(id), admin_).json["tables"][0]["ref"];
  const std::string draft =
      nlohmann::json{{"table", table}, {"column", "dpd"}, {"fields", {{"meaning", "Days late"}}}}
          .dump();
  ASSERT_EQ(Send("PUT", Dict(id) + "/columns", admin_, draft).status, 200);
  ASSERT_EQ(Send("POST", Dict(id) + "/publish", admin_).status, 200);
  // The second source has not changed and is not queued.
  EXPECT_EQ(told(), (Told{{id, "dictionary_published"}}));

  // A rule for every source may change every other source's figures too.
  ASSERT_EQ(
      Send("POST", Dict(id) + "/rules", admin_, R"({"sentence":"s","all_sources":true})").status,
      200);
  ASSERT_EQ(Send("POST", Dict(id) + "/publish", admin_).status, 200);
  EXPECT_EQ(told(), (Told{{other, "dictionary_published"}}));

  // Only a switched-on, healthy source is queued; a second change of a waiting source is
  // covered by the refresh already waiting, and a full queue refuses another source.
  EXPECT_FALSE(briefs.Changed(Context(), 9999, "dictionary_published"));
  // A scheduler with room for one source. The second call for the same source is accepted while
  // the count stays at 1; the other source finds the queue full.
  app::BriefScheduler small(app_->store(), slog::Logger{}, 1);
  EXPECT_TRUE(small.Changed(Context(), id, "industry_pack"));
  EXPECT_TRUE(small.Changed(Context(), id, "industry_pack"));
  EXPECT_FALSE(small.Changed(Context(), other, "industry_pack"));
  EXPECT_EQ(small.Pending(), 1u);
  store::SetSourceStatus(app_->store(), other, "failing", "down");
  // This queue was emptied by the last call of told and has room, so the refusal comes from the
  // source's failing status and not from a full queue.
  EXPECT_FALSE(briefs.Changed(Context(), other, "dictionary_published"));
}

TEST_F(DataSetupTest, ApplyingAPackTellsTheBriefScheduler) {
  // With automatic application off, the upload leaves the pack unapplied and the request below is
  // what applies it.
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"auto":false})").status, 200);
  const int64_t id = AddLoans(power_);
  // The upload may have queued a refresh of its own; it is cleared so that the next request taken
  // is the pack's.
  while (app_->briefs().Next()) {
  }
  ASSERT_EQ(Send("POST", Industry(id), power_, R"({"pack":"bfsi"})").status, 200);
  std::optional<app::BriefScheduler::Request> next = app_->briefs().Next();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->source_id, id);
  EXPECT_EQ(next->reason, "industry_pack");
}

TEST_F(DataSetupTest, ANeverTestedSourceAsksForATest) {
  // The source is written straight to the store, so no connection test has ever run for it.
  const int64_t id =
      store::CreateSource(app_->store(), {.name = "Warehouse", .plugin = "files", .enabled = true})
          .id;
  SourceReply list = Send("GET", "/api/dictionary", admin_);
  ASSERT_EQ(list.status, 200) << list.json;
  ASSERT_EQ(list.json["sources"].size(), 1u);
  EXPECT_EQ(list.json["sources"][0]["tested"], false);
  // The tables are not known yet, so the list leaves the column count out instead of showing zero.
  EXPECT_FALSE(list.json["sources"][0].contains("columns"));

  const std::string detail = "test the source first: its tables are found by the connection test";
  SourceReply page = Send("GET", Dict(id), admin_);
  EXPECT_EQ(page.status, 409);
  EXPECT_EQ(page.Code(), "KS3-3004");
  EXPECT_EQ(page.Detail(), detail);
  // Saving is refused with the same code as the page, so the made-up table and column names do not
  // matter here.
  SourceReply save = Send("PUT", Dict(id) + "/columns", admin_,
                          R"({"table":"t","column":"c","fields":{"meaning":"m"}})");
  EXPECT_EQ(save.Code(), "KS3-3004");
}

TEST_F(DataSetupTest, PublishedSavedViewsFollowTheTables) {
  const int64_t id = AddLoans(power_);
  store::SavedView view;
  view.source_id = id;
  view.name = "Top customers";
  view.ref = "top_customers";
  view.sql = "SELECT 1";
  view.description = "The biggest borrowers";
  view.columns = {{"loan_no", "text", "VARCHAR"}};
  store::AddSavedView(app_->store(), view);
  store::SavedView retired = view;
  retired.ref = "old_view";
  store::AddSavedView(app_->store(), retired);
  // Retires the second view by the id that AddSavedView left in it. Of the two views only the
  // first may then be shown.
  store::RetireSavedView(app_->store(), retired.id);

  SourceReply page = Send("GET", Dict(id), power_);
  ASSERT_EQ(page.status, 200) << page.json;
  // The loaded file and the one view that is still published.
  ASSERT_EQ(page.json["tables"].size(), 2u);
  const nlohmann::json& shown = page.json["tables"][1];
  EXPECT_EQ(shown["ref"], "top_customers");
  EXPECT_EQ(shown["label"], "Top customers (saved view)");
  EXPECT_EQ(shown["rows"], -1);
  ASSERT_EQ(shown["columns"].size(), 1u);
  EXPECT_EQ(shown["columns"][0]["db_type"], "VARCHAR");
  // The view's single column is counted along with the four of the file.
  EXPECT_EQ(page.json["counts"]["columns"], 5);
}

// A model that records each prompt and answers with `reply`.
class FakeModel final : public llm::Provider {
 public:
  // The prompts are kept through a shared pointer because the application owns the model: the test
  // can read them after the model is gone, and Complete can add to them although it is const.
  FakeModel(std::string name, std::string reply, std::shared_ptr<std::vector<std::string>> prompts)
      : name_(std::move(name)), reply_(std::move(reply)), prompts_(std::move(prompts)) {}
  llm::Response Complete(const Context&, const llm::Request& request) const override {
    prompts_->push_back(request.messages.back().content);
    return {.text = reply_, .model = "fake"};
  }
  std::string Model() const override { return "fake-1"; }
  std::string Name() const override { return name_; }

 private:
  std::string name_, reply_;
  std::shared_ptr<std::vector<std::string>> prompts_;
};

TEST_F(DataSetupTest, SuggestedMeaningsBecomeDraftsAndSamplesStayOnThisMachine) {
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"auto":false})").status, 200);
  const int64_t id = AddLoans(power_, "people.csv", "email,region,amount\na@b.in,North,10\n");
  // The list comes after some prose and inside an object, as a model may send it. It names a
  // column the file does not have and gives four synonyms, so the checks can show what is dropped
  // and what is cut.
  const std::string reply =
      R"(Here you are: {"x": [{"column": "region", "chat_name": "Region", "meaning": "Sales area.",
      "synonyms": ["zone", "area", "territory", "patch"]}, {"column": "nope", "meaning": "x"}]})";
  // Sample values may go out only if the model is of a local kind and its address is on this
  // machine. The second case has the right kind but a remote address, so it gets none.
  struct Case {
    std::string name, provider, base_url;
    bool samples;
  } cases[] = {
      {"local model on loopback", "ollama", "http://127.0.0.1:11434", true},
      {"local kind at a remote address", "ollama", "http://10.1.2.3:11434", false},
      {"cloud service", "openai", "", false},
  };
  // Another region than the fixture's, so that a prompt naming India would show that the region in
  // force was not used.
  packs::SetActive("us");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto prompts = std::make_shared<std::vector<std::string>>();
    // The function refers to locals of this loop, so each turn replaces it before using the model,
    // and it is cleared after the last turn.
    app_->models().SetModel(
        [&](const Context&) { return std::make_unique<FakeModel>(c.provider, reply, prompts); });
    app_->store().SetSetting("model.base_url", c.base_url, "test");
    // Removes the draft left by the turn before, so each turn starts with no drafts and can count
    // one suggestion.
    ASSERT_EQ(Send("POST", Dict(id) + "/discard", power_).status, 200);
    SourceReply answer = Send("POST", Dict(id) + "/suggest", power_, R"({"table":""})");
    ASSERT_EQ(answer.status, 200) << answer.json;
    EXPECT_EQ(answer.json["suggested"], 1);
    // The email column is passed over as personal, and not even its name may appear in the prompt.
    EXPECT_EQ(answer.json["skipped_personal"], 1);
    ASSERT_EQ(prompts->size(), 1u);
    const std::string& prompt = (*prompts)[0];
    EXPECT_EQ(prompt.find("email"), std::string::npos);
    // "North" is a value from the file's only row, so finding it means that samples were sent.
    EXPECT_EQ(prompt.find("North") != std::string::npos, c.samples) << prompt;
    EXPECT_EQ(prompt.find("India"), std::string::npos) << prompt;
  }
  packs::SetActive("in");
  app_->models().SetModel({});
  // Copied, not referred to, because the reply it comes from is a temporary that ends with this
  // statement.
  const nlohmann::json region = Send("GET", Dict(id), power_).json["tables"][0]["columns"][1];
  EXPECT_EQ(region["draft"]["meaning"], "Sales area.");
  EXPECT_EQ(region["draft"]["suggested"], true);
  // Only the first three of the four synonyms are kept.
  EXPECT_EQ(region["draft"]["synonyms"], (nlohmann::json{"zone", "area", "territory"}));
}

// A model whose every call fails with text that names an internal address.
class FailingModel final : public llm::Provider {
 public:
  llm::Response Complete(const Context&, const llm::Request&) const override {
    throw std::runtime_error("POST http://127.0.0.1:11434/api/chat: upstream refused");
  }
  std::string Model() const override { return "fake-1"; }
  std::string Name() const override { return "ollama"; }
};

// The person is told the model failed; the address and the failure go to the log only.
TEST_F(DataSetupTest, AModelsFailureTextStaysOutOfTheReply) {
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"auto":false})").status, 200);
  const int64_t id = AddLoans(power_, "areas.csv", "region,amount\nNorth,10\n");
  app_->models().SetModel([](const Context&) { return std::make_unique<FailingModel>(); });
  // The two routes here that turn to a model. The question uses made-up words, so that it cannot
  // be read without one.
  struct Case {
    std::string name, target, body;
  } cases[] = {
      {"suggested meanings", Dict(id) + "/suggest", R"({"table":""})"},
      {"reading a question", "/api/ask/read",
       R"({"question":"blorp the fizzbang quarkily","source_id":)" + std::to_string(id) + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceReply reply = Send("POST", c.target, power_, c.body);
    EXPECT_EQ(reply.Code(), "KS3-4001") << reply.body;
    // The host, the port and a word of the failure text are looked for one by one, so a partly
    // shortened message is caught too.
    for (const char* plumbing : {"127.0.0.1", "11434", "upstream"}) {
      EXPECT_EQ(reply.body.find(plumbing), std::string::npos) << plumbing << " in " << reply.body;
    }
  }
  app_->models().SetModel({});
}

// The reading shown before asking counts "last month" as the answer will: from the latest
// date of a file whose data ended long ago.
TEST_F(DataSetupTest, TheReadingOfOldDataCountsRelativePeriodsFromItsLatestDate) {
  const int64_t id = AddLoans(power_, "takings.csv",
                              "day,region,amount\n2019-02-10,North,10\n2019-03-30,South,5\n");
  const SourceReply read =
      Send("POST", "/api/ask/read", power_,
           R"({"question":"how many rows last month","use_model":false,"source_id":)" +
               std::to_string(id) + "}");
  ASSERT_EQ(read.status, 200) << read.body;
  ASSERT_TRUE(read.json["choices"].contains("period")) << read.json;
  // The latest day in the file is 2019-03-30, so "last month" is February 2019 and starts on
  // 2019-02-01, whatever today's date is.
  EXPECT_EQ(read.json["choices"]["period"]["start"], "2019-02-01") << read.json;
}

// Without a model, the reading shown before asking says what was understood and what was not,
// as the answer's decline does.
TEST_F(DataSetupTest, TheReadingWithoutAModelSaysWhatWasUnderstood) {
  const int64_t id = AddLoans(power_, "takings.csv",
                              "day,region,amount\n2019-02-10,North,10\n2019-03-30,South,5\n");
  // No model is set up and the request does not decline one, so the word that cannot be read ends
  // in an error instead of a partial reading.
  const SourceReply read =
      Send("POST", "/api/ask/read", power_,
           R"({"question":"amount by region quarkily","source_id":)" + std::to_string(id) + "}");
  ASSERT_EQ(read.Code(), "KS3-4004") << read.body;
  const nlohmann::json& extra = read.json["error"]["extra"];
  // The grouping is reported as the phrase "by region", not as a bare column name.
  EXPECT_EQ(extra["understood"], nlohmann::json::parse(R"(["amount", "by region"])")) << extra;
  EXPECT_EQ(extra["not_understood"], nlohmann::json::parse(R"(["quarkily"])")) << extra;
}

// The reading shown before asking holds the figure of the row a condition is set against,
// looked up as the answer will; a name on two rows is a problem of the reading.
TEST_F(DataSetupTest, TheReadingLooksUpTheFigureOfANamedRow) {
  const int64_t id = AddLoans(power_, "canals.csv",
                              "canal,length\nMonkland Canal,12.5\nUnion Canal,31.5\n"
                              "Bude Canal,20\nBude Canal,22\n");
  // The question is pasted into the JSON text as it is, so it must not contain quotes or
  // backslashes.
  const auto read = [&](const std::string& question) {
    return Send("POST", "/api/ask/read", power_,
                R"({"use_model":false,"question":")" + question + R"(","source_id":)" +
                    std::to_string(id) + "}");
  };
  const SourceReply named = read("how many canals are longer than the monkland canal?");
  ASSERT_EQ(named.status, 200) << named.body;
  EXPECT_FALSE(named.json.contains("problems")) << named.json;
  // The length in the Monkland Canal row becomes the value of the filter. The question writes the
  // name in lower case, so the row is found regardless of case.
  EXPECT_EQ(named.json["choices"]["filters"][0]["values"][0], 12.5) << named.json;
  const SourceReply twice = read("how many canals are longer than the bude canal?");
  // A name that fits two rows does not fail the request: the reply is still 200 and the doubt is
  // put into words under "problems".
  ASSERT_EQ(twice.status, 200) << twice.body;
  EXPECT_NE(twice.json.value("problems", "").find("stands on 2 rows"), std::string::npos)
      << twice.json;
}

TEST_F(DataSetupTest, SuggestionsComeOverTheWireFromAnOpenAICompatibleServer) {
  ASSERT_EQ(Send("PUT", "/api/admin/packs", admin_, R"({"auto":false})").status, 200);
  const int64_t id = AddLoans(power_, "people.csv", "region,amount\nNorth,10\n");
  ::ks::testing::FakeModelServer model;
  // Only settings are changed here and no model is put in by hand, so the application builds its
  // own client and talks to the fake server over HTTP.
  app_->store().SetSetting("model.provider", "lm_studio", "test");
  app_->store().SetSetting("model.base_url", model.url(), "test");
  const std::string item = R"({"column": "region", "meaning": "Sales area."})";
  // The same suggestion as a bare list and wrapped in an object; both must be understood.
  for (const std::string& reply : {"[" + item + "]", R"({"suggestions": [)" + item + "]}"}) {
    SCOPED_TRACE(reply);
    model.Queue("/v1/chat/completions",
                {.body = ::ks::testing::FakeModelServer::OpenAIChat(reply)});
    ASSERT_EQ(Send("POST", Dict(id) + "/discard", power_).status, 200);
    SourceReply answer = Send("POST", Dict(id) + "/suggest", power_, R"({"table":""})");
    ASSERT_EQ(answer.status, 200) << answer.json;
    EXPECT_EQ(answer.json["suggested"], 1);
  }
  const std::vector<::ks::testing::RecordedRequest> sent = model.Requests();
  // One request for each turn, so neither reply shape caused a second try.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].body.find("North"), std::string::npos) << "a loopback model sees samples";
  EXPECT_EQ(Send("GET", Dict(id), power_).json["tables"][0]["columns"][0]["draft"]["meaning"],
            "Sales area.");
}

TEST_F(DataSetupTest, SuggestionsAreLimitedPerHour) {
  const int64_t id = AddLoans(power_);
  SourceReply last;
  // Thirty calls use up the hour and the 31st is refused. No model is set up, so calls that cannot
  // succeed count towards the limit as well.
  for (int i = 0; i < 31; ++i) last = Send("POST", Dict(id) + "/suggest", power_, "{}");
  EXPECT_EQ(last.Code(), "KS3-1016");
  EXPECT_EQ(last.Detail(), "the limit is 30 an hour");
}

TEST(ReadSuggestions, ListsPlainOrWrappedAndRefusesNone) {
  // The element at 0 is "a" although "b" stands first in the text, so the result is ordered by
  // column. The next check shows that an entry without a meaning is kept.
  EXPECT_EQ(ReadSuggestions(R"([{"column":"b"},{"column":"a","meaning":" m "}])")[0].meaning, "m");
  EXPECT_EQ(ReadSuggestions(R"({"items": [{"column":"a"}]})").size(), 1u);
  // No brackets at all, a closing bracket before the opening one, and a list that is never closed.
  for (const char* bad : {"no list", "] then [", "[1, 2"}) {
    EXPECT_THROW(ReadSuggestions(bad), InvalidArgument) << bad;
  }
}

TEST(ChatName, ReadsLikeWords) {
  // Underscores, dots and runs of spaces become one space, and the rest is lowered after a first
  // capital. "___" would leave nothing, so the column name is returned as it is. The last case
  // shows that letters outside ASCII keep or change their case correctly too.
  struct Case {
    std::string column, want;
  } cases[] = {{"customer_name", "Customer name"},
               {"INV.DATE", "Inv date"},
               {"  net   sales ", "Net sales"},
               {"___", "___"},
               {"ÉTAT_civil", "État civil"}};
  for (const Case& c : cases) EXPECT_EQ(ChatName(c.column), c.want) << c.column;
}

TEST(QuoteIdentifier, DoublesTheClosingQuote) {
  // Only the closing quote is doubled, as it alone could end the name early: in "a]b[c" the "]"
  // becomes "]]" and the "[" stays. Where both quotes are the same character, each one inside the
  // name is doubled.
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
