/*
 * Checks the life of a saved view: it is published under a reference, listed, retired, restored
 * and checked again. The fixture makes two sources, so the tests can tell rules that hold within
 * one source from rules across them. AddSavedView fills in the caller's record, and the id it sets
 * there is what the later calls use to find the view.
 */
#include "store/saved_views.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "store/sources.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class SavedViewsTest : public testing::StoreTest {
 protected:
  SavedViewsTest() {
    source_ = CreateSource(store(), {.name = "Shop", .plugin = "files", .enabled = true}).id;
    other_ = CreateSource(store(), {.name = "Other", .plugin = "files", .enabled = true}).id;
  }

  // Returns the record after AddSavedView has filled it in, so the caller can read its new id.
  SavedView Publish(int64_t source_id, std::string ref, std::string name = "A view") {
    SavedView view;
    view.source_id = source_id;
    view.name = std::move(name);
    view.ref = std::move(ref);
    view.sql = "SELECT 1";
    AddSavedView(store(), view);
    return view;
  }

  int64_t source_ = 0;
  int64_t other_ = 0;
};

// The limits apply to the stored copy: a name of 250 characters is stored as 200 and a description
// of 2500 as 2000, while the caller's name keeps its 250. Synonyms are trimmed, and blank ones are
// dropped.
TEST_F(SavedViewsTest, PublishingStoresTheCutTextsAndKeepsTheCallersRecordWhole) {
  SavedView view;
  view.source_id = source_;
  view.name = std::string(250, 'n');
  view.ref = "top_customers";
  view.sql = "SELECT customer, SUM(amount) FROM sales GROUP BY 1";
  view.description = std::string(2500, 'd');
  view.synonyms = {"  best buyers ", " ", "top"};
  view.columns = {{"customer", "text", "VARCHAR"}};
  AddSavedView(store(), view);
  EXPECT_GT(view.id, 0);
  EXPECT_EQ(view.status, "published");
  EXPECT_EQ(view.name.size(), 250u);
  // Publishing counts as the first check.
  EXPECT_EQ(view.checked_at, view.created_at);

  const SavedView stored = SavedViewById(store(), view.id);
  EXPECT_EQ(stored.name.size(), 200u);
  EXPECT_EQ(stored.description.size(), 2000u);
  EXPECT_EQ(stored.synonyms, (std::vector<std::string>{"best buyers", "top"}));
  ASSERT_EQ(stored.columns.size(), 1u);
  EXPECT_EQ(stored.columns[0].db_type, "VARCHAR");

  const nlohmann::ordered_json json = stored.ToJson();
  EXPECT_FALSE(json.contains("samples"));
  EXPECT_TRUE(json["synonyms"].is_array());
}

TEST_F(SavedViewsTest, AReferenceIsUniqueAmongPublishedViewsOfOneSourceOnly) {
  const SavedView first = Publish(source_, "top");
  SavedView clash;
  clash.source_id = source_;
  clash.ref = "top";
  EXPECT_THROW(AddSavedView(store(), clash), AlreadyExists);
  Publish(other_, "top");  // another source may use it

  RetireSavedView(store(), first.id);
  const SavedView second = Publish(source_, "top");  // a retired view frees the reference
  // The second view now holds "top", so restoring the first must fail and leave it retired.
  EXPECT_THROW(RestoreSavedView(store(), first.id), std::exception);
  EXPECT_EQ(SavedViewById(store(), first.id).status, "retired");

  // NotFound also covers a view that exists but is in the wrong state for the call.
  EXPECT_THROW(RetireSavedView(store(), first.id), NotFound);    // already retired
  EXPECT_THROW(RestoreSavedView(store(), second.id), NotFound);  // not retired
  EXPECT_THROW(SavedViewById(store(), 9999), NotFound);
}

TEST_F(SavedViewsTest, ListsBySourceAndStatusInIdOrder) {
  const SavedView a = Publish(source_, "a");
  const SavedView b = Publish(other_, "b");
  const SavedView c = Publish(source_, "c");
  RetireSavedView(store(), c.id);
  auto ids = [](const std::vector<SavedView>& views) {
    std::vector<int64_t> out;
    for (const SavedView& v : views) out.push_back(v.id);
    return out;
  };
  // The flag limits the list to published views, and a source id of 0 means views of any source.
  // The retired c is therefore missing from the first list and present in the other two.
  EXPECT_EQ(ids(SavedViews(store(), source_, true)), (std::vector<int64_t>{a.id}));
  EXPECT_EQ(ids(SavedViews(store(), source_, false)), (std::vector<int64_t>{a.id, c.id}));
  EXPECT_EQ(ids(SavedViews(store(), 0, false)), (std::vector<int64_t>{a.id, b.id, c.id}));
}

TEST_F(SavedViewsTest, AFailedCheckKeepsTheColumnsAndSamplesAndMovesTheCheckTime) {
  const SavedView view = Publish(source_, "v");
  SetViewCheck(store(), view.id, std::vector<ViewColumn>{{"region", "text", "VARCHAR"}},
               {{"region", {"North", "South"}}}, "");
  // No columns (nullopt) means the check failed: the earlier columns and samples stay, even though
  // an empty sample map is passed. The message is cut from 1500 to 1000 characters.
  SetViewCheck(store(), view.id, std::nullopt, {}, std::string(1500, 'x'));
  const SavedView after = SavedViewById(store(), view.id);
  ASSERT_EQ(after.columns.size(), 1u);
  EXPECT_EQ(after.samples.at("region").size(), 2u);
  EXPECT_EQ(after.attention.size(), 1000u);
  // Not strictly greater, as both times may be equal.
  EXPECT_GE(after.checked_at, view.checked_at);
}

}  // namespace
}  // namespace ks::store
