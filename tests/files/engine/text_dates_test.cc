/*
 * Covers text columns that hold dates, in two steps: ReadTextDates decides from the values alone
 * whether a column is one and in which order day and month stand, and the engine's TextDates and
 * DatesFromText apply that to a loaded dataset. What TextDates finds is handed on to
 * DatesFromText, so the data can change between the two calls, and one test does just that. After
 * a conversion the table's own column type and the type in the dataset's record have to agree.
 */
#include "files/engine/text_dates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/engine/engine.h"
#include "files/store/datasets.h"
#include "support/temp_dir.h"

namespace ks::files::engine {
namespace {

namespace store = ks::files::store;
namespace core = ks::files::core;

TEST(ReadTextDates, Orders) {
  struct Case {
    std::vector<std::string> values;
    std::optional<std::string> order;  // nullopt: not a date column
  };
  // One value above 12 settles the order for the whole column: 25/12 makes it day first, 12/25
  // month first. Values that contradict each other, or that all fit both ways, give no date
  // column. Dates that start with the year need no order, so theirs is "". In 2008-09 and 2009-10
  // the second part is also the following year, so they do not count as months, while 1940-01 can
  // only be a month.
  const Case cases[] = {
      {{"03/04/2024", "25/12/2024"}, "dmy"},
      {{"03/04/2024", "12/25/2024"}, "mdy"},
      {{"13/01/2024", "01/13/2024"}, std::nullopt},
      {{"03/04/2024", "05/06/2024"}, std::nullopt},
      {{"2024-01-15", "2024-02-01"}, ""},
      {{"05-Mar", "12-Mar", "19-Mar", "26-Mar", "02-Apr"}, std::nullopt},
      {{"2024-01-15", "soon"}, std::nullopt},
      {{"1940-01", "1940-02"}, ""},
      {{"2008-09", "2009-10"}, std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<TextDateColumn> found = ReadTextDates("d", c.values);
    ASSERT_EQ(found.has_value(), c.order.has_value()) << c.values[0] << " " << c.values[1];
    if (found) {
      EXPECT_EQ(found->order, *c.order);
    }
  }
  // The map leads from the text as written to the ISO date. A month without a day becomes its
  // first day, and 1940-01 in the same column is what lets 2011-12 be read as a month.
  EXPECT_EQ(ReadTextDates("d", {"03/04/2024", "25/12/2024"})->values.at("03/04/2024"),
            "2024-04-03");
  EXPECT_EQ(ReadTextDates("d", {"1940-01", "2011-12"})->values.at("2011-12"), "2011-12-01");
}

class TextDatesTest : public ::testing::Test {
 protected:
  void SetUp() override { engine_ = Engine::Open(dir_.path().string()); }
  void TearDown() override { engine_->Close(); }

  // A dataset whose columns are all loaded as text.
  int64_t LoadText(const std::vector<std::string>& names,
                   const std::vector<std::vector<std::string>>& rows) {
    core::Rows table(names);
    for (const auto& row : rows) {
      // The cells are views into the caller's strings, which therefore have to live until Ingest
      // returns.
      table.data.push_back(std::vector<std::string_view>(row.begin(), row.end()));
    }
    std::vector<core::ColumnDef> defs;
    for (const std::string& name : names) {
      core::ColumnDef def;
      def.original_name = name;
      def.name = name;
      def.duck_db_type = "VARCHAR";
      if (name == "email") def.pii = "email";
      defs.push_back(def);
    }
    return engine_->Ingest(ctx_, table, defs, "t.csv", {}).dataset_id;
  }

  // Reads the type from the table itself, while ListedType reads it from the dataset's record.
  // Both give "" for an unknown column, which matches no expected type.
  std::string TypeOf(const std::string& column) {
    for (const auto& c : engine_->St().TableColumns(ctx_, "ds_1_t")) {
      if (c.name == column) return c.type;
    }
    return "";
  }

  std::string ListedType(const std::string& column) {
    for (const auto& entry : store::DatasetColumns(*store::GetDataset(engine_->St(), ctx_, 1))) {
      if (store::Str(entry, "name") == column) return store::Str(entry, "type");
    }
    return "";
  }

  ks::testing::TempDir dir_;
  Context ctx_;
  std::shared_ptr<Engine> engine_;
};

// Only "due" qualifies. "note" holds words beside its date, "single" has one distinct date, and
// "email" has two but is marked as personal data in LoadText. The empty cell in "due" does not
// stand in the way and becomes NULL.
TEST_F(TextDatesTest, FindsAndConvertsDayFirstColumns) {
  int64_t id = LoadText({"due", "note", "single", "email"},
                        {{"03/04/2024", "soon", "2024-01-01", "2024-01-01"},
                         {"25/12/2024", "03/04/2024", "2024-01-01", "2024-01-02"},
                         {"", "x", "", ""}});
  std::vector<TextDateColumn> found = engine_->TextDates(ctx_, id);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "due");
  EXPECT_EQ(found[0].order, "dmy");
  engine_->DatesFromText(ctx_, id, found);
  EXPECT_EQ(TypeOf("due"), "DATE");
  EXPECT_EQ(ListedType("due"), "DATE");
  EXPECT_EQ(TypeOf("note"), "VARCHAR");
  EXPECT_EQ(engine_->St().Int(ctx_, "SELECT COUNT(*) FROM ds_1_t WHERE due = DATE '2024-04-03'"),
            1);
  EXPECT_EQ(engine_->St().Int(ctx_, "SELECT COUNT(*) FROM ds_1_t WHERE due IS NULL"), 1);
}

// A value that arrived after the column was examined is never turned into NULL.
TEST_F(TextDatesTest, UnknownValueKeepsTheColumnAsText) {
  int64_t id = LoadText({"due"}, {{"03/04/2024"}, {"25/12/2024"}});
  std::vector<TextDateColumn> found = engine_->TextDates(ctx_, id);
  ASSERT_EQ(found.size(), 1u);
  // Written straight to the table after the column was examined, so `found` has no date for this
  // value.
  engine_->St().Exec(ctx_, "INSERT INTO ds_1_t VALUES ('next week')");
  try {
    engine_->DatesFromText(ctx_, id, found);
    ADD_FAILURE() << "converted";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()).rfind("due: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(TypeOf("due"), "VARCHAR");
  EXPECT_EQ(ListedType("due"), "VARCHAR");
  EXPECT_EQ(engine_->St().Int(ctx_, "SELECT COUNT(*) FROM ds_1_t WHERE due = 'next week'"), 1);
  EXPECT_THROW(engine_->DatesFromText(ctx_, 9, found), NotFound);
}

}  // namespace
}  // namespace ks::files::engine
