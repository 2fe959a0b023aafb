// Shaping items: another sheet as an item, changing an item, removing one.
#include <gmock/gmock.h>

#include <filesystem>

#include "imports/fixture.h"

namespace ks::imports {
namespace {

using ::testing::ElementsAre;
using testing::ManagerTest;
using testing::Refusal;

// Fixture for tests that change items through the manager. Sessions belong to ann_, and each call
// returns the session as it stands afterwards, so a test reads its result from the return value
// and not from the session it started with.
class ItemsTest : public ManagerTest {
 protected:
  // Uploads one workbook of three sheets. The new session holds one file and a single item, which
  // reads Sheet1; the other two sheets are left free for AddItem or for a change of sheet.
  Session Book() {
    return Create(ann_, {Workbook("report.xlsx", {{"Sheet1", {{"A"}, {"1"}}},
                                                  {"Sheet2", {{"A"}, {"2"}}},
                                                  {"Sheet3", {{"A"}, {"3"}}}})});
  }
  // Keeps the order of the session's items, because the tests compare the names by position.
  std::vector<std::string> Names(const Session& s) {
    std::vector<std::string> out;
    for (const Item& item : s.state.items) out.push_back(item.name);
    return out;
  }
};

// With two items from one workbook, the file's name alone no longer tells them apart. AddItem
// therefore also renames the first item, which nobody had named, so both end in their sheet.
TEST_F(ItemsTest, ASecondSheetRenamesItemsThatKeptTheirDefaultName) {
  const Session book = Book();
  const int64_t file = book.state.files[0].id;
  Session s = manager().AddItem(ctx_, ann_, book.id, file, "Sheet2");
  EXPECT_THAT(Names(s), ElementsAre("Report \u2013 Sheet1", "Report \u2013 Sheet2"));
  EXPECT_EQ(s.state.items[1].sheet, "Sheet2");
  EXPECT_TRUE(s.state.items[1].remember);

  // These refusals come in order: a sheet that an item already reads, a sheet the workbook lacks,
  // and a file id the session lacks. The last gets the general answer to start a new import.
  EXPECT_EQ(Refusal([&] { manager().AddItem(ctx_, ann_, book.id, file, "Sheet2"); }),
            "KS3-5002: that sheet is already in this import");
  EXPECT_EQ(Refusal([&] { manager().AddItem(ctx_, ann_, book.id, file, "Nope"); }),
            "KS3-5002: the workbook has no sheet called Nope");
  EXPECT_EQ(Refusal([&] { manager().AddItem(ctx_, ann_, book.id, 99, "Sheet2"); }),
            "KS3-3012: Upload the file again to start a new import.");
  // Another item of the same file may read a sheet already in use.
  EXPECT_NO_THROW(
      manager().UpdateItem(ctx_, ann_, book.id, s.state.items[0].id, {.sheet = "Sheet2"}));
}

// A name set through UpdateItem is trimmed and counts as chosen, so the renaming that comes with a
// second sheet passes over it. The added item still gets the default name with its sheet.
TEST_F(ItemsTest, AnItemNamedByThePersonKeepsItsName) {
  const Session book = Book();
  manager().UpdateItem(ctx_, ann_, book.id, book.state.items[0].id, {.name = "  Plan  "});
  const Session s = manager().AddItem(ctx_, ann_, book.id, book.state.files[0].id, "Sheet3");
  EXPECT_THAT(Names(s), ElementsAre("Plan", "Report \u2013 Sheet3"));
}

TEST_F(ItemsTest, UpdateAppliesEachGivenValue) {
  const Session book = Book();
  const int64_t id = book.state.items[0].id;
  // 125 plain letters and five accented ones make 130 characters. The stored name is cut to 120,
  // which leaves just the x's.
  const std::string long_name = std::string(125, 'x') + "\u00e9\u00e9\u00e9\u00e9\u00e9";
  // One call carries several fields, and the ones given must all arrive. The step belongs to the
  // session and not to the item, so it is read back from the state, as is the current item.
  Session s = manager().UpdateItem(ctx_, ann_, book.id, id,
                                   {.name = long_name,
                                    .on_upload = "append",
                                    .visibility = store::Visibility{"power_user", {}},
                                    .remember = false,
                                    .step = "review"});
  const Item& item = s.state.items[0];
  EXPECT_EQ(item.name, std::string(120, 'x'));
  EXPECT_EQ(item.on_upload, "append");
  EXPECT_EQ(item.visibility.min_role, "power_user");
  EXPECT_FALSE(item.remember);
  EXPECT_EQ(s.state.step, "review");
  EXPECT_EQ(s.state.current_item, id);

  // An unknown step is passed over without a refusal, unlike an unknown mode or on_upload value,
  // and the session stays at the step it had.
  s = manager().UpdateItem(ctx_, ann_, book.id, id, {.step = "elsewhere"});
  EXPECT_EQ(s.state.step, "review");
}

TEST_F(ItemsTest, ChangingTheSheetStartsTheItemAfresh) {
  const Session book = Book();
  const int64_t id = book.state.items[0].id;
  // Writes the item's progress straight into the stored row, past the manager, so the test needs
  // no real analysis or decisions to have something that can be cleared.
  store::ImportSession row = store::GetImportSession(store(), book.id);
  State state = StateFromJson(row.state);
  // A reference into `state`, so the edits below are part of what ToJson writes. A copy would
  // leave the stored row unchanged and the test would prove nothing.
  Item& item = *state.FindItem(id);
  item.decisions["x"] = Decision("keep", {}, "you");
  item.profile_checked = item.analysed = true;
  item.remembered = item.profile_id = 4;
  item.hints["x"] = "hint";
  row.state = ToJson(state).dump();
  store::SaveImportSession(store(), row);

  // Naming the sheet the item already reads is no change, so the decision made on it survives.
  Session same = manager().UpdateItem(ctx_, ann_, book.id, id, {.sheet = "Sheet1"});
  EXPECT_EQ(same.state.items[0].decisions.size(), 1u);
  // Copies the item out, since the session returned here is a temporary that ends with this
  // statement. Moving to Sheet3 must drop whatever was worked out from Sheet1: decisions, checks,
  // hints and the remembered profile.
  const Item fresh =
      manager().UpdateItem(ctx_, ann_, book.id, id, {.sheet = "Sheet3"}).state.items[0];
  EXPECT_EQ(fresh.sheet, "Sheet3");
  EXPECT_TRUE(fresh.decisions.empty());
  EXPECT_FALSE(fresh.profile_checked);
  EXPECT_FALSE(fresh.analysed);
  EXPECT_EQ(fresh.remembered, 0);
  EXPECT_EQ(fresh.profile_id, 0);
  EXPECT_TRUE(fresh.hints.empty());
}

TEST_F(ItemsTest, RefusedChangesStoreNothing) {
  const Session book = Book();
  const int64_t id = book.state.items[0].id;
  // One update and the exact text it must be refused with. The cases share one session, so a
  // change that slipped through in any of them would show in the comparison after the loop.
  struct Case {
    ItemUpdate update;
    std::string refusal;
  };
  const Case cases[] = {
      {{.sheet = "Nope"}, "KS3-5002: the workbook has no sheet called Nope"},
      {{.name = " \t "}, "KS3-3005: give it a name people will recognise in chat"},
      {{.mode = "replace"}, "KS3-5002: only a replaced file can replace or add rows"},
      {{.mode = "merge"}, "KS3-5002: mode is new, replace or append"},
      {{.on_upload = "ignore"}, "KS3-5002: on_upload is replace or append"},
      {{.visibility = store::Visibility{"guest", {}}},
       "KS3-5002: min_role is user, power_user or admin"},
      // The first refusal ends the call: the valid name before it is not kept either.
      {{.name = "Kept?", .mode = "append"},
       "KS3-5002: only a replaced file can replace or add rows"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Refusal([&] { manager().UpdateItem(ctx_, ann_, book.id, id, c.update); }), c.refusal);
  }
  // Compares the whole state as JSON text, so a change to any field written there is caught, not
  // just to the fields the cases name.
  EXPECT_EQ(ToJson(manager().Get(ctx_, ann_, book.id).state).dump(), ToJson(book.state).dump());
  // The update is empty, so the refusal can come just from the unknown item id.
  EXPECT_EQ(Refusal([&] { manager().UpdateItem(ctx_, ann_, book.id, 77, {}); }),
            "KS3-3012: Upload the file again to start a new import.");
}

TEST_F(ItemsTest, ModeOfAReplacingItem) {
  // The source exists before the import and its id is handed to Create, which makes this an import
  // that replaces that source's file.
  const int64_t source =
      store::CreateSource(
          store(),
          {.name = "Budget", .plugin = "files", .enabled = true, .visibility = {"user", {}}})
          .id;
  const Session s = Create(ann_, {SalesCsv()}, source);
  const int64_t id = s.state.items[0].id;
  // The mirror of an ordinary import: there replace and append are refused, here new is.
  EXPECT_EQ(Refusal([&] { manager().UpdateItem(ctx_, ann_, s.id, id, {.mode = "new"}); }),
            "KS3-5002: this import replaces an existing source's file");
  // The name in this update is passed over without a refusal, while the mode given with it is
  // applied.
  const Session changed =
      manager().UpdateItem(ctx_, ann_, s.id, id, {.name = "Other", .mode = "append"});
  EXPECT_EQ(changed.state.items[0].mode, "append");
  EXPECT_EQ(changed.state.items[0].name, "Budget");  // a replaced source keeps its name
  EXPECT_EQ(Refusal([&] { manager().AddItem(ctx_, ann_, s.id, s.state.files[0].id, ""); }),
            "KS3-5002: this import replaces one source's file");
}

TEST_F(ItemsTest, RemovingTheLastItemOfAFileDeletesItsStoredCopy) {
  const Session book = Book();
  const FileEntry file = book.state.files[0];
  Session s = manager().AddItem(ctx_, ann_, book.id, file.id, "Sheet2");
  const std::filesystem::path stored = SessionDir(book) / "1.xlsx";
  // Sheet2's item still reads the file, so the stored copy has to stay. The removal also moves
  // that item to position 0, which is why the next call can use items[0] again.
  s = manager().RemoveItem(ctx_, ann_, book.id, s.state.items[0].id);
  EXPECT_EQ(s.state.files.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(stored));
  // No item reads the file any more, so its entry leaves the state and the copy leaves the disk.
  s = manager().RemoveItem(ctx_, ann_, book.id, s.state.items[0].id);
  EXPECT_TRUE(s.state.files.empty());
  EXPECT_TRUE(s.state.items.empty());
  EXPECT_FALSE(std::filesystem::exists(stored));
}

TEST_F(ItemsTest, AnAddedItemCannotBeRemovedAndAClosedSessionNotChanged) {
  const Session s = Create(ann_, {SalesCsv(), SalesCsv()});
  store::ImportSession row = store::GetImportSession(store(), s.id);
  State state = StateFromJson(row.state);
  // Marks the first item as added by hand while the session itself stays open, so the first
  // refusal comes from the item alone.
  state.items[0].added = AddResult{.source_id = 3, .mode = "new"};
  row.state = ToJson(state).dump();
  store::SaveImportSession(store(), row);
  EXPECT_EQ(Refusal([&] { manager().RemoveItem(ctx_, ann_, s.id, state.items[0].id); }),
            "KS3-5002: this file has already been added");

  // Now the session as a whole is closed. The next call names the second item, which was never
  // added, so its refusal must come from the session's status.
  row.status = "added";
  store::SaveImportSession(store(), row);
  EXPECT_EQ(Refusal([&] { manager().RemoveItem(ctx_, ann_, s.id, state.items[1].id); }),
            "KS3-3012: This import has already been added.");
  EXPECT_EQ(Refusal([&] { manager().AddFiles(ctx_, ann_, s.id, {SalesCsv()}); }),
            "KS3-3012: This import has already been added.");
  // A closed session can still be read; just changes are refused.
  EXPECT_NO_THROW(manager().Get(ctx_, ann_, s.id));
}

}  // namespace
}  // namespace ks::imports
