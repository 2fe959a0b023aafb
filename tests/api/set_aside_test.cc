// The set-aside rows download: masking by role (failing closed), reasons scrubbed, the cell
// guard, one header per table, the row cap said in the reply, and who may download.
#include "api/set_aside.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/sources_fixture.h"
#include "app/fake_plugin.h"
#include "files/engine/engine.h"

namespace ks::api {
namespace {

using source_testing::kCsv;
using SourceReply = source_testing::Reply;
using source_testing::SourcesApiTest;

// The expected names show the rules: a space becomes a dash, other characters outside the kept set
// are dropped, and a name left with nothing becomes "source". "Sales 2024 (Q1).xlsx" loses its
// brackets and dot but keeps two dashes, and the two spaces in the third case give two dashes, so
// runs are not merged.
TEST(SafeFileName, KeepsLettersDigitsDashesAndUnderscores) {
  struct Case {
    std::string name;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{{"Sales 2024 (Q1).xlsx", "Sales-2024-Q1xlsx"},
                                         {"a_b-c", "a_b-c"},
                                         {"Ünïcode  name", "ncode--name"},
                                         {"日本", "source"},
                                         {"", "source"}}) {
    EXPECT_EQ(SafeFileName(c.name), c.want) << c.name;
  }
}

// A cell is quoted when it holds a comma, a quote, a line feed or a carriage return, or when it
// starts with a space or a tab. Quotes inside are doubled. An empty cell stays bare, so two empty
// cells give just a comma and the line end.
TEST(AppendCsvRecord, QuotesOnlyWhereNeeded) {
  struct Case {
    std::vector<std::string> cells;
    std::string want;
  };
  for (const Case& c : std::vector<Case>{
           {{"a", "b"}, "a,b\n"},
           {{"x,y", "say \"hi\""}, "\"x,y\",\"say \"\"hi\"\"\"\n"},
           {{"line\nbreak", "cr\r"}, "\"line\nbreak\",\"cr\r\"\n"},
           {{" lead", "\ttab", ""}, "\" lead\",\"\ttab\",\n"},
           {{"", ""}, ",\n"},
       }) {
    // The function appends to the string it is given, so each case needs a fresh one.
    std::string out;
    AppendCsvRecord(out, c.cells);
    EXPECT_EQ(out, c.want);
  }
}

// The tests write the set-aside tables with SQL instead of loading bad rows, so the row numbers,
// reasons and values are exactly what each test inserts.
class SetAsideTest : public SourcesApiTest {
 protected:
  // A files source added by the power user, and its first dataset id.
  std::pair<int64_t, int64_t> AddSource(const std::string& name) {
    SourceReply added = Upload(power_, {{"name", name}, {"file", kCsv, "sales.csv"}});
    // This has to be EXPECT, because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(added.status, 200) << added.json;
    return {added.json["source"]["id"], added.json["load"]["dataset_id"]};
  }
  // Runs in the files engine's own store, the one the download reads its set-aside tables from.
  void Exec(const std::string& sql) { app_->files().St().Exec(Context(), sql); }
  // A set-aside table for `dataset` with the given file columns after the fixed ones.
  void SetAsideTable(int64_t dataset, const std::string& file_columns) {
    // The dataset id in the table name is what ties the table to a source. The inserts below give
    // no column list, so their values must follow this order: the five fixed columns, then the
    // file's own. Callers quote column names that need it, such as "Customer Phone".
    Exec("CREATE TABLE \"_dq_quarantine_" + std::to_string(dataset) +
         "\" (data_row BIGINT, reason VARCHAR, source_file VARCHAR, set_aside_at VARCHAR, "
         "load_id BIGINT, " +
         file_columns + ")");
  }
  SourceReply Download(const std::string& token, int64_t source_id) {
    return Send("GET", "/api/files/sources/" + std::to_string(source_id) + "/set-aside", token);
  }
  // Takes the newest entry by id, so call it right after the request under test. With no entry it
  // parses "{}", and a comparison then fails on the missing keys instead of on a parse error.
  nlohmann::json LastAudit() {
    std::string detail = app_->store().Read([](store::Conn& conn) {
      return conn
          .QueryText(
              "SELECT detail FROM audit WHERE action = 'source.download_set_aside' "
              "ORDER BY id DESC LIMIT 1")
          .value_or("{}");
    });
    return nlohmann::json::parse(detail);
  }
  // Replaces the source's list of dataset ids, given as comma-separated text. A failed ASSERT here
  // leaves only this helper, and the calling test carries on.
  void SetDatasets(int64_t source_id, const std::string& datasets) {
    SourceReply changed = Send("PUT", "/api/admin/sources/" + std::to_string(source_id), admin_,
                               nlohmann::json{{"settings", {{"datasets", datasets}}}}.dump());
    ASSERT_EQ(changed.status, 200) << changed.json;
  }
};

TEST_F(SetAsideTest, MasksPersonalValuesForPowerUsersAndGuardsCells) {
  auto [source, dataset] = AddSource("Sales 2024 (Q1).xlsx");
  SetAsideTable(dataset, "\"Email\" VARCHAR, \"Customer Phone\" VARCHAR, note VARCHAR");
  // Row 7 of load 2 is inserted before row 3 of load 1, so the expected output also proves that
  // the download sorts its rows. The doubled single quotes are SQL escapes for one quote each.
  Exec("INSERT INTO \"_dq_quarantine_" + std::to_string(dataset) +
       "\" VALUES (7, 'amount \"abc\" is not a number', 'a.csv', 't', 2, 'ann@mail.io', "
       "'0123', '=SUM(A1)'), (3, 'date ''x'' unreadable', 'a.csv', 't', 1, NULL, '12345678', "
       "'-4.5')");

  SourceReply power = Download(power_, source);
  ASSERT_EQ(power.status, 200) << power.body;
  EXPECT_EQ(power.response[http::field::content_type], "text/csv; charset=utf-8");
  EXPECT_EQ(power.response[http::field::content_disposition],
            "attachment; filename=\"Sales-2024-Q1xlsx-set-aside.csv\"");
  // Masking keeps the first and last character of a longer value: "12345678" becomes 1, six dots,
  // 8, while the eleven characters of the mail address get only eight dots. The four characters of
  // "0123" are hidden whole, and NULL is an empty cell. In the reasons, the text between quotes
  // becomes "…". The guard puts an apostrophe before "=SUM(A1)" but leaves the number -4.5 alone.
  EXPECT_EQ(power.body,
            "data_row,reason,source_file,set_aside_at,load_id,Email,Customer Phone,note\n"
            "3,date '…' unreadable,a.csv,t,1,,1••••••8,-4.5\n"
            "7,\"amount \"\"…\"\" is not a number\",a.csv,t,2,a••••••••o,••••••,'=SUM(A1)\n");
  // The whole object is compared, so a key added to this audit entry fails the test too.
  EXPECT_EQ(LastAudit(),
            (nlohmann::json{{"source_id", source}, {"rows", 2}, {"masked", true}, {"cut", false}}));

  SourceReply admin = Download(admin_, source);
  ASSERT_EQ(admin.status, 200) << admin.body;
  // Administrators get the reason with its quoted value, the quotes doubled by the CSV writer, and
  // unmasked cells. The formula guard still applies to them.
  EXPECT_NE(admin.body.find("amount \"\"abc\"\" is not a number"), std::string::npos);
  EXPECT_NE(admin.body.find("ann@mail.io,0123,'=SUM(A1)"), std::string::npos) << admin.body;
  EXPECT_EQ(LastAudit()["masked"], false);
}

// A mask keeps the first character, so a masked formula still starts with its trigger. The guard
// has to work on the masked text: "+1-2-3-4-5" becomes "+••••••••5" and then gets its apostrophe.
// Guarding first would make the apostrophe the kept character and hide the plus sign.
TEST_F(SetAsideTest, MaskedValuesPassTheCellGuardToo) {
  auto [source, dataset] = AddSource("formulas");
  SetAsideTable(dataset, "\"Email\" VARCHAR");
  Exec("INSERT INTO \"_dq_quarantine_" + std::to_string(dataset) +
       "\" VALUES (1, 'r', 'a.csv', 't', 1, '=HYPERLINK(\"http://x\")'), "
       "(2, 'r', 'a.csv', 't', 1, '@SUM(A1:A9)'), (3, 'r', 'a.csv', 't', 1, '+1-2-3-4-5')");
  SourceReply power = Download(power_, source);
  ASSERT_EQ(power.status, 200) << power.body;
  EXPECT_EQ(power.body,
            "data_row,reason,source_file,set_aside_at,load_id,Email\n"
            "1,r,a.csv,t,1,'=••••••••)\n"
            "2,r,a.csv,t,1,'@••••••••)\n"
            "3,r,a.csv,t,1,'+••••••••5\n");
}

TEST_F(SetAsideTest, EachTableHasItsOwnHeader) {
  auto [source, dataset] = AddSource("two");
  // No dataset is loaded under this id; only its set-aside table exists.
  const int64_t other = dataset + 1000;
  SetAsideTable(dataset, "region VARCHAR");
  SetAsideTable(other, "city VARCHAR, zone VARCHAR");
  Exec("INSERT INTO \"_dq_quarantine_" + std::to_string(dataset) +
       "\" VALUES (2, 'r', 'a.csv', 't', 1, 'North')");
  Exec("INSERT INTO \"_dq_quarantine_" + std::to_string(other) +
       "\" VALUES (5, 'r', 'b.csv', 't', 1, 'Pune', 'W')");
  // An id with no set-aside table is passed over.
  SetDatasets(source, std::to_string(dataset) + ", 424242, " + std::to_string(other));
  // Downloaded as administrator because the second dataset has no catalogue, and a power user
  // would get its values masked. The tables come out in the order of the source's list, each under
  // a header with its own file columns.
  SourceReply admin = Download(admin_, source);
  ASSERT_EQ(admin.status, 200) << admin.body;
  EXPECT_EQ(admin.body,
            "data_row,reason,source_file,set_aside_at,load_id,region\n"
            "2,r,a.csv,t,1,North\n"
            "data_row,reason,source_file,set_aside_at,load_id,city,zone\n"
            "5,r,b.csv,t,1,Pune,W\n");
}

TEST_F(SetAsideTest, MasksEveryFileValueWhenWhatIsPersonalCannotBeRead) {
  auto [source, dataset] = AddSource("gone");
  // The source's dataset is no longer loaded, so its catalogue cannot be read.
  const int64_t missing = dataset + 77;
  // The column is called note, which a power user sees in plain text when the catalogue can be
  // read, so the mask below can only come from the failed lookup.
  SetAsideTable(missing, "note VARCHAR");
  Exec("INSERT INTO \"_dq_quarantine_" + std::to_string(missing) +
       "\" VALUES (1, 'bad', 'a.csv', 't', 1, 'plain words')");
  // Points the source at the unloaded id alone, so the uploaded dataset plays no part in the
  // reply.
  SetDatasets(source, std::to_string(missing));
  SourceReply power = Download(power_, source);
  ASSERT_EQ(power.status, 200) << power.body;
  // Only the file's own column is masked; the fixed columns, the row number and file name among
  // them, stay readable.
  EXPECT_EQ(power.body,
            "data_row,reason,source_file,set_aside_at,load_id,note\n"
            "1,bad,a.csv,t,1,p••••••••s\n");
  EXPECT_NE(Download(admin_, source).body.find("plain words"), std::string::npos);
}

// The source's page asks for a summary: rows counted per reason (a row's reasons are joined by
// "; "), most rows first, with the first rows masked as in the download but not guarded for a
// spreadsheet, since nothing opens them as one.
TEST_F(SetAsideTest, SummaryCountsRowsPerReason) {
  auto [source, dataset] = AddSource("summed up");
  SetAsideTable(dataset, "\"Email\" VARCHAR, note VARCHAR");
  // Row 9 carries both reasons and counts under each: "Sales: not a number" has rows 4, 9 and 15,
  // "a note, not data" has rows 9 and 12. The counts add up to 5 for 4 rows. The comma in the
  // second reason shows that only "; " splits them.
  Exec("INSERT INTO \"_dq_quarantine_" + std::to_string(dataset) +
       "\" VALUES (4, 'Sales: not a number', 'a.csv', 't', 1, 'ann@mail.io', '=SUM(A1)'), "
       "(9, 'a note, not data; Sales: not a number', 'a.csv', 't', 1, NULL, NULL), "
       "(12, 'a note, not data', 'a.csv', 't', 1, NULL, NULL), "
       "(15, 'Sales: not a number', 'a.csv', 't', 1, NULL, NULL)");

  SourceReply power = Send(
      "GET", "/api/files/sources/" + std::to_string(source) + "/set-aside?format=json", power_);
  ASSERT_EQ(power.status, 200) << power.body;
  EXPECT_EQ(power.json["rows"], 4);
  EXPECT_EQ(power.json["cut"], false);
  EXPECT_EQ(power.json["reasons"],
            (nlohmann::json::array({{{"reason", "Sales: not a number"}, {"rows", 3}},
                                    {{"reason", "a note, not data"}, {"rows", 2}}})));
  ASSERT_EQ(power.json["tables"].size(), 1u);
  const nlohmann::json& table = power.json["tables"][0];
  EXPECT_EQ(table["columns"],
            (nlohmann::json::array({"data_row", "reason", "source_file", "set_aside_at", "load_id",
                                    "Email", "note"})));
  EXPECT_EQ(table["total"], 4);
  // Every cell is sent as text, numbers included. The mail address is masked, while the formula
  // has no apostrophe here.
  EXPECT_EQ(table["rows"][0], (nlohmann::json::array({"4", "Sales: not a number", "a.csv", "t", "1",
                                                      "a••••••••o", "=SUM(A1)"})));
  // A NULL is sent as an empty string, not as a JSON null.
  EXPECT_EQ(table["rows"][1][5], "");
  // The summary is audited under the same action as the download; the "shown" key tells the two
  // apart.
  EXPECT_EQ(
      LastAudit(),
      (nlohmann::json{
          {"source_id", source}, {"rows", 4}, {"masked", true}, {"cut", false}, {"shown", true}}));
}

TEST_F(SetAsideTest, NothingSetAsideGivesTheBareHeader) {
  auto [source, dataset] = AddSource("clean");
  // No set-aside table was created for this source at all. That is a normal reply with the two
  // leading columns, and it is still audited, with zero rows.
  SourceReply reply = Download(power_, source);
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "data_row,reason\n");
  EXPECT_EQ(LastAudit()["rows"], 0);
}

TEST_F(SetAsideTest, SaysWhenRowsWereCut) {
  auto [source, dataset] = AddSource("big");
  SetAsideTable(dataset, "v VARCHAR");
  // range(100001) yields 0 to 100000, which is one row more than the cap.
  Exec("INSERT INTO \"_dq_quarantine_" + std::to_string(dataset) +
       "\" SELECT range, 'r', 'a.csv', 't', 1, 'v' FROM range(100001)");
  SourceReply reply = Download(admin_, source);
  ASSERT_EQ(reply.status, 200);
  EXPECT_EQ(reply.response["X-KS-Rows-Cut"], "100000");
  // The audit counts the rows sent, not the rows found.
  EXPECT_EQ(LastAudit()["rows"], 100000);
  EXPECT_EQ(LastAudit()["cut"], true);
  // Numbering starts at 0, so the last row kept is 99999 and the one cut is 100000. The line break
  // and the comma around the number make the search match a whole first cell.
  EXPECT_NE(reply.body.find("\n99999,r,"), std::string::npos);
  EXPECT_EQ(reply.body.find("\n100000,r,"), std::string::npos);
}

TEST_F(SetAsideTest, OnlyVisibleFilesSources) {
  auto [source, dataset] = AddSource("hidden");
  // The plain user is turned away with a different code from the one for a source that cannot be
  // found. An id of 0 is refused as bad input, while 9999 is merely unknown.
  EXPECT_EQ(Download(user_, source).Code(), "KS3-1003");
  EXPECT_EQ(Download(power_, 9999).Code(), "KS3-3001");
  EXPECT_EQ(Send("GET", "/api/files/sources/0/set-aside", power_).Code(), "KS3-5002");
  SourceReply off = Send("PUT", "/api/admin/sources/" + std::to_string(source), admin_,
                         nlohmann::json{{"enabled", false}}.dump());
  ASSERT_EQ(off.status, 200) << off.json;
  // A disabled source looks to a power user just like an unknown id, but an administrator can
  // still download from it.
  EXPECT_EQ(Download(power_, source).Code(), "KS3-3001");
  EXPECT_EQ(Download(admin_, source).status, 200);

  // The fake plugin must be registered before a source can be created with it. The source is open
  // to every role from user up, so the refusal below comes from its not being a files source.
  app::testing::RegisterFake();
  SourceReply live = Send("POST", "/api/admin/sources", admin_,
                          nlohmann::json{{"plugin", "fake"},
                                         {"name", "Warehouse"},
                                         {"settings", {{"host", "db1"}}},
                                         {"visibility", {{"min_role", "user"}}}}
                              .dump());
  ASSERT_EQ(live.status, 200) << live.json;
  EXPECT_EQ(Download(power_, live.json["source"]["id"]).Code(), "KS3-3001");
}

}  // namespace
}  // namespace ks::api
