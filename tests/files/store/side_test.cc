/*
 * Covers the smaller stores that share the database file: model settings, API keys, configuration,
 * users, health, audit entries, quality records and table export. Each test writes through the
 * public functions and then checks either what they read back or the raw row, the latter where the
 * stored form itself matters, as with sealed keys and values kept as NULL. A small reversible
 * sealer stands in for encryption so that the stored text can be predicted. The baseline test
 * registers datasets as well as quality records, since the search works across both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/store/api_keys.h"
#include "files/store/audit.h"
#include "files/store/datasets.h"
#include "files/store/quality.h"
#include "files/store/settings.h"
#include "support/temp_dir.h"

namespace ks::files::store {
namespace {

using nlohmann::json;

class SideTest : public ::testing::Test {
 protected:
  void SetUp() override { store_ = Store::Open((dir_ / "files.duckdb").string()); }

  testing::TempDir dir_;
  Context ctx_;
  std::unique_ptr<Store> store_;
};

// A failed save keeps the setting that was there.
TEST_F(SideTest, ModelSettingIsReplacedWhole) {
  SaveLlmConfig(*store_, ctx_, "first", "https://a", std::nullopt, std::nullopt);
  SaveLlmConfig(*store_, ctx_, "second", "https://b", "m", 4);
  // Saving replaces the one row rather than adding to it.
  EXPECT_EQ(store_->Int(ctx_, "SELECT COUNT(*) FROM _meta_llm_config"), 1);
  RowMap row = *GetLlmConfig(*store_, ctx_);
  EXPECT_EQ(row["provider"], "second");
  EXPECT_EQ(row["api_key_id"], 4);

  // Rebuilds the table with a CHECK that rejects one provider name, carrying the saved row over
  // through "kept". The save then fails inside the database, and the earlier setting has to
  // survive it.
  store_->Exec(ctx_,
               "CREATE TABLE kept AS SELECT * FROM _meta_llm_config; DROP TABLE _meta_llm_config; "
               "CREATE TABLE _meta_llm_config (id INTEGER PRIMARY KEY DEFAULT 1, provider VARCHAR "
               "NOT NULL CHECK "
               "(provider <> 'refused'), base_url VARCHAR NOT NULL, model_name VARCHAR, updated_at "
               "VARCHAR NOT NULL, "
               "api_key_id INTEGER); INSERT INTO _meta_llm_config SELECT * FROM kept");
  EXPECT_THROW(SaveLlmConfig(*store_, ctx_, "refused", "https://c", std::nullopt, std::nullopt),
               DatabaseError);
  EXPECT_EQ(GetLlmConfig(*store_, ctx_).value()["provider"], "second");
}

TEST(KeyPreview, ShowsAtMostTheLastFour) {
  // Keys of eight characters or fewer are masked whole, one star for each character. From nine on,
  // the last four are shown, as in "123456789" giving "...6789".
  const std::pair<const char*, const char*> cases[] = {{"sk-abcdefgh1234", "...1234"},
                                                       {"123456789", "...6789"},
                                                       {"12345678", "********"},
                                                       {"abc", "***"},
                                                       {"", ""}};
  for (auto [key, preview] : cases) EXPECT_EQ(KeyPreview(key), preview) << key;
}

// Reversing the text makes the stored form differ from the key while staying predictable, so a
// test can tell whether the sealer was used in both directions.
class ReversingSealer : public Sealer {
 public:
  std::string Encrypt(std::string_view plain) override {
    return "sealed:" + std::string(plain.rbegin(), plain.rend());
  }
  std::string Decrypt(std::string_view sealed) override {
    // Skips the seven characters of "sealed:". Shorter input makes substr throw, so this takes
    // just what Encrypt returned.
    std::string body(sealed.substr(7));
    return std::string(body.rbegin(), body.rend());
  }
};

TEST_F(SideTest, ApiKeysStaySealed) {
  ReversingSealer sealer;
  int64_t id = CreateApiKey(*store_, ctx_, sealer, "openai", "sk-secret-value", 0);
  EXPECT_EQ(store_->QueryOne(ctx_, "SELECT key_hash FROM api_keys").value()["key_hash"],
            "sealed:eulav-terces-ks");
  std::vector<RowMap> listed = ListApiKeys(*store_, ctx_);
  ASSERT_EQ(listed.size(), 1u);
  // The listing carries the preview and leaves out even the sealed form.
  EXPECT_FALSE(listed[0].contains("key_hash"));
  EXPECT_EQ(listed[0]["key_preview"], "...alue");
  EXPECT_EQ(DecryptedApiKey(*store_, ctx_, sealer, id), "sk-secret-value");
  // The id stays the same, so whatever refers to the key goes on working with the new value.
  RotateApiKey(*store_, ctx_, sealer, id, "sk-new-value-9");
  EXPECT_EQ(DecryptedApiKey(*store_, ctx_, sealer, id), "sk-new-value-9");
  EXPECT_TRUE(RevokeApiKey(*store_, ctx_, id));
  // A revoked key reads as empty text; it does not throw.
  EXPECT_EQ(DecryptedApiKey(*store_, ctx_, sealer, id), "");
  EXPECT_FALSE(RevokeApiKey(*store_, ctx_, 99));
}

TEST_F(SideTest, SettingsUsersHealthAudit) {
  EXPECT_FALSE(ChatSharingEnabled(*store_, ctx_));
  SetConfig(*store_, ctx_, "chat_visibility", "Shared", 0);
  // Sharing is off when unset, and the value is compared with its case, so "Shared" does not turn
  // it on.
  EXPECT_FALSE(ChatSharingEnabled(*store_, ctx_));
  SetConfig(*store_, ctx_, "chat_visibility", "shared", 3);
  EXPECT_TRUE(ChatSharingEnabled(*store_, ctx_));
  EXPECT_EQ(ListConfig(*store_, ctx_).size(), 1u);
  EXPECT_EQ(GetConfig(*store_, ctx_, "absent", "fallback"), "fallback");

  auto [id, created] = UpsertUser(*store_, ctx_, "  Ana@Example.COM ", "viewer");
  EXPECT_TRUE(created);
  // The address is trimmed and lowercased before the lookup, so this finds the first user and
  // changes the role instead of adding a second one.
  auto [again, created_again] = UpsertUser(*store_, ctx_, "ana@example.com", "admin");
  EXPECT_EQ(again, id);
  EXPECT_FALSE(created_again);
  RowMap user = *store_->QueryOne(ctx_, "SELECT * FROM users");
  EXPECT_EQ(user["role"], "admin");
  // rfind from position 0 is a test for a prefix. The stored hash is a marker, not the hash of a
  // password.
  EXPECT_EQ(user["password_hash"].get<std::string>().rfind("unusable:", 0), 0u);

  RecordHealth(*store_, ctx_, "duckdb", "ok", "");
  RecordHealth(*store_, ctx_, "duckdb", "failing", "disk full");
  EXPECT_EQ(store_->QueryOne(ctx_, "SELECT * FROM system_health").value()["error_message"],
            "disk full");

  Audit(*store_, ctx_, 0, "ana", "ingest", "", "");
  Audit(*store_, ctx_, 2, "Bob", "delete_dataset", "ds_1_a", "x");
  RowMap first = *store_->QueryOne(ctx_, "SELECT * FROM audit_logs WHERE id = 1");
  // A user id of 0 and an empty resource are stored as NULL.
  EXPECT_TRUE(first["user_id"].is_null());
  EXPECT_TRUE(first["resource"].is_null());
  EXPECT_EQ(AuditLogs(*store_, ctx_, 10, 0, "", "").rows[0]["actor_label"], "Bob");
  // The newest entry comes first, and the action filter matches any part of the action without
  // regard to case.
  EXPECT_EQ(AuditLogs(*store_, ctx_, 10, 0, "DELETE", "").total, 1);
  EXPECT_EQ(AuditLogs(*store_, ctx_, 10, 0, "_", "").total, 2);  // "_" is a wildcard
  EXPECT_EQ(CountRecentActions(*store_, ctx_, "ana", "ingest", 1), 1);
}

TEST_F(SideTest, QualityRecords) {
  // The final score wins over the one after cleaning, so 90 and "good" are stored, not 70 and
  // "fair".
  json report = {{"score_after", {{"overall", 70}, {"status", "fair"}}},
                 {"score_final", {{"overall", 90}, {"status", "good"}}}};
  SaveQualityRecord(*store_, ctx_, 1, "a.csv", report, json::object(), 0);
  int64_t id = SaveQualityRecord(
      *store_, ctx_, 1, "a.csv",
      json::parse(R"({"score_after": {"overall": 5, "dimensions": {"b": 1, "a": 2, "c": 3}}})"),
      {{"columns", {{"x", 1}}}}, 7);
  RowMap stored = *store_->QueryOne(ctx_, "SELECT * FROM _meta_dataset_quality WHERE id = 1");
  EXPECT_EQ(stored["score"], 90);
  EXPECT_EQ(stored["status"], "good");
  // An empty summary and a load id of 0 both become NULL.
  EXPECT_TRUE(stored["summary_json"].is_null());
  EXPECT_TRUE(stored["load_id"].is_null());

  // Stored text keeps its member order; read back, the order is the stored one.
  store_->Exec(ctx_, "UPDATE _meta_dataset_quality SET report_json = ? WHERE id = ?",
               {R"({"score_after": {"overall": 5, "dimensions": {"b": 1, "a": 2, "c": 3}}})", id});
  std::vector<QualityRecord> records = QualityRecords(*store_, ctx_, 1);
  ASSERT_EQ(records.size(), 2u);
  // Newest first, so this is the second record. Its text was written directly because
  // nlohmann::json sorts keys and would have stored a, b, c.
  EXPECT_EQ(records[0]["report"]["score_after"]["dimensions"].dump(), R"({"b":1,"a":2,"c":3})");
  EXPECT_TRUE(records[1]["summary"].is_null());
  EXPECT_FALSE(records[0].contains("report_json"));
  EXPECT_EQ(LatestQualityScores(*store_, ctx_)[1]["score"], 5);
}

TEST_F(SideTest, QualityBaseline) {
  // The lock and the connection end with each call, before the records are saved.
  auto dataset = [&](int64_t id, const std::string& file) {
    auto write = store_->Lock();
    Conn conn = store_->Connect();
    DatasetRecord record;
    record.id = id;
    record.table_name = SafeTableName(file, id);
    record.original_filename = file;
    record.columns_json = "[]";
    RegisterDataset(conn, record);
  };
  auto summary = [](std::vector<std::string> columns, std::string sheet = "") {
    json s = {{"columns", json::object()}};
    for (const auto& c : columns) s["columns"][c] = json::object();
    if (!sheet.empty()) s["sheet"] = sheet;
    return s;
  };
  dataset(1, "Sales.csv");
  dataset(2, "other.csv");
  dataset(3, "sales.xlsx");
  SaveQualityRecord(*store_, ctx_, 1, "Sales.csv", json::object(), summary({"a"}), 0);
  SaveQualityRecord(*store_, ctx_, 2, "other.csv", json::object(),
                    summary({"a", "b", "c", "d", "f"}), 0);
  SaveQualityRecord(*store_, ctx_, 3, "sales.xlsx", json::object(), summary({"z"}, "Q2"), 0);

  auto found = [&](std::optional<int64_t> id, const std::string& file, const std::string& sheet,
                   std::vector<std::string> columns) -> int64_t {
    auto record = FindQualityBaseline(*store_, ctx_, id, file, sheet, columns);
    // Ids here start at 1, so 0 can stand for nothing found.
    return record ? (*record)["dataset_id"].get<int64_t>() : 0;
  };
  // A given id with a record decides at once, whatever the file name.
  EXPECT_EQ(found(2, "whatever.csv", "", {}), 2);
  // Names match without case or extension. With no sheet asked for, dataset 3 is chosen; asking
  // for Q1 rules it out, as its sheet is Q2, and leaves Sales.csv, which names none.
  EXPECT_EQ(found(std::nullopt, "Sales.XLSX", "", {}), 3);
  EXPECT_EQ(found(std::nullopt, "Sales.XLSX", "Q1", {}), 1);
  // Dataset 9 has no record and the name is new, so the columns decide. Four of five are shared
  // with dataset 2, which is enough; the three of five below are not.
  EXPECT_EQ(found(9, "new.csv", "", {"a", "b", "c", "d", "e"}), 2);
  EXPECT_EQ(found(std::nullopt, "new.csv", "", {"a", "b", "c", "x", "y"}), 0);
}

TEST_F(SideTest, ExportWritesTheFileEvenThoughQueriesCannot) {
  store_->Exec(ctx_, "CREATE TABLE ds_1_t AS SELECT range AS n, 'v' || range AS s FROM range(3)");
  // The quote in the name checks that the path is escaped when it goes into the SQL.
  std::string csv = (dir_ / "it's.csv").string();
  ExportTable(*store_, ctx_, "ds_1_t", csv, "csv");
  std::ifstream in(csv);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "n,s");
  std::string parquet = (dir_ / "t.parquet").string();
  ExportTable(*store_, ctx_, "ds_1_t", parquet, "parquet");
  EXPECT_GT(std::filesystem::file_size(parquet), 0u);
  try {
    // Format names are matched with their case. ADD_FAILURE catches the case where nothing is
    // thrown.
    ExportTable(*store_, ctx_, "ds_1_t", csv, "CSV");
    ADD_FAILURE();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "unknown export format \"CSV\"");
  }
}

}  // namespace
}  // namespace ks::files::store
