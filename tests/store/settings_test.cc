/*
 * Checks the settings table and the text form of stored times. SettingsTest opens a store in a
 * temporary folder with a fake clock at a fixed instant, so update stamps can be compared as
 * literal text. RowOf reads by SQL what Setting and Settings don't return: who wrote a value,
 * when, and in how many rows.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "store/store.h"
#include "support/temp_dir.h"

namespace ks::store {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { store_ = Store::Open(dir_ / "app.db", nullptr, {.clock = &clock_}); }

  struct Row {
    std::string value, by, at;
    int64_t rows;
  };
  Row RowOf(std::string_view key) {
    return store_->Read([&](Conn& conn) {
      Row row{};
      Stmt stmt = conn.Prepare("SELECT value, updated_by, updated_at FROM settings WHERE key = ?");
      stmt.Bind(1, key);
      // This replaces the whole row, count included, so the count has to be filled in afterwards.
      // For an unknown key the texts stay empty.
      if (stmt.Step()) row = {stmt.Text(0), stmt.Text(1), stmt.Text(2), 0};
      row.rows = *conn.QueryInt("SELECT COUNT(*) FROM settings WHERE key = ?", key);
      return row;
    });
  }

  // Members are destroyed in reverse order, so the store goes first, while its folder and the
  // clock it points to still exist.
  ks::testing::TempDir dir_;
  FakeClock clock_{absl::FromUnixSeconds(1772600767) + absl::Milliseconds(250)};
  std::unique_ptr<Store> store_;
};

TEST_F(SettingsTest, SettingFallsBackOnlyWhenAbsent) {
  EXPECT_EQ(store_->Setting("region", "IN"), "IN");
  store_->SetSetting("region", "", "asha");
  EXPECT_EQ(store_->Setting("region", "IN"), "");
  store_->DeleteSetting("region");
  EXPECT_EQ(store_->Setting("region", "IN"), "IN");
  store_->DeleteSetting("never.there");  // no error
}

TEST_F(SettingsTest, SetSettingReplacesValueWhoAndWhenInOneRow) {
  store_->SetSetting("backup.keep", "7", "asha");
  Row first = RowOf("backup.keep");
  EXPECT_EQ(first.value, "7");
  EXPECT_EQ(first.by, "asha");
  EXPECT_EQ(first.at, "2026-03-04T05:06:07.250000000Z");

  clock_.Advance(absl::Hours(1));
  store_->SetSetting("backup.keep", "9", "system");
  Row second = RowOf("backup.keep");
  EXPECT_EQ(second.rows, 1);
  EXPECT_EQ(second.value, "9");
  EXPECT_EQ(second.by, "system");
  EXPECT_EQ(second.at, "2026-03-04T06:06:07.250000000Z");

  store_->SetSetting("region", "IN", "asha");
  EXPECT_EQ(store_->Settings(),
            (std::map<std::string, std::string>{{"backup.keep", "9"}, {"region", "IN"}}));
}

TEST_F(SettingsTest, ReadsOnAClosedStoreGiveDefaults) {
  store_->Close();
  EXPECT_EQ(store_->Setting("region", "IN"), "IN");
  EXPECT_EQ(store_->SchemaVersion(), 0);
  // Settings takes no fallback and throws instead.
  EXPECT_ANY_THROW(store_->Settings());
}

TEST(StoredTime, FormatsFixedFractionAndParsesBothForms) {
  const absl::Time t = absl::FromUnixSeconds(1772600767) + absl::Milliseconds(250);
  // The fraction is always nine digits wide. If zeros were dropped, "07Z" would sort after
  // "07.25Z", because "Z" is greater than ".".
  EXPECT_EQ(FormatStoredTime(t), "2026-03-04T05:06:07.250000000Z");
  EXPECT_EQ(ParseStoredTime("2026-03-04T05:06:07.25Z"), t);
  EXPECT_EQ(ParseStoredTime("2026-03-04T05:06:07.250000000Z"), t);
  EXPECT_EQ(ParseStoredTime("2026-03-04T05:06:07Z"), absl::FromUnixSeconds(1772600767));
  EXPECT_EQ(ParseStoredTime(""), std::nullopt);
  EXPECT_EQ(ParseStoredTime("yesterday"), std::nullopt);
  // Text order is time order within one second too.
  EXPECT_LT(FormatStoredTime(absl::FromUnixSeconds(1772600767)), FormatStoredTime(t));
}

}  // namespace
}  // namespace ks::store
