/*
 * Checks how executive briefs and their findings are stored: ordering and page positions, partial
 * updates, refreshes of figures, and edits that must succeed or fail as one. Each test starts from
 * a brief with three named pages, adds findings to it and reads the result back, often as a
 * compact list of title, page and position. Several tests add a second brief, to show that a call
 * made with one brief's id leaves the findings of another alone.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/errors.h"
#include "store/exec_briefs.h"
#include "store/sources.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

class ExecBriefsStoreTest : public testing::StoreTest {
 protected:
  ExecBriefsStoreTest() {
    owner_ = AddUser("olga").id;
    source_ = CreateSource(store(), {.name = "Shop", .plugin = "files", .enabled = true}).id;
    brief_ = NewBrief("Sales review");
  }

  // An owner of 0 stands for the fixture's own user. CreateExecBrief writes the new id into the
  // brief it is given, which is where the returned id comes from.
  int64_t NewBrief(std::string title, int64_t owner = 0) {
    ExecBrief brief{.owner_id = owner == 0 ? owner_ : owner, .title = std::move(title)};
    brief.settings = R"({"pages":["One","Two","Three"]})";
    CreateExecBrief(store(), brief);
    return brief.id;
  }

  // A brief of 0 means the fixture's brief. AddFinding updates the finding in place with its id,
  // its final page and its position, so tests can check the returned copy without reading the
  // store.
  Finding Add(int64_t page, std::string title = "f", int64_t brief = 0) {
    Finding f{.brief_id = brief == 0 ? brief_ : brief, .page = page, .source_id = source_};
    f.title = std::move(title);
    AddFinding(store(), f);
    return f;
  }

  // "title@page.position" of each finding, in store order.
  std::vector<std::string> Layout(int64_t brief = 0) {
    std::vector<std::string> out;
    for (const Finding& f : Findings(store(), brief == 0 ? brief_ : brief)) {
      out.push_back(f.title + "@" + std::to_string(f.page) + "." + std::to_string(f.position));
    }
    return out;
  }

  int64_t owner_ = 0;
  int64_t source_ = 0;
  int64_t brief_ = 0;
};

using Places = std::vector<std::string>;
using testing::ErrorOf;

TEST_F(ExecBriefsStoreTest, BriefsAreListedNewestChangeFirstWithTheirFindingCounts) {
  const int64_t other = NewBrief("Collections");
  Add(1);
  // The test clock moves only when told to. The touch therefore gets a later time than the
  // creation of "Collections" and brings the older brief to the front.
  clock_.Advance(absl::Seconds(5));
  // Without the refreshed flag the touch counts as a change but leaves refreshed_at unset.
  TouchExecBrief(store(), brief_, /*refreshed=*/false);

  const std::vector<ExecBrief> briefs = ExecBriefs(store(), owner_);
  ASSERT_EQ(briefs.size(), 2u);
  EXPECT_EQ(briefs[0].id, brief_);
  EXPECT_EQ(briefs[0].findings, 1);
  EXPECT_FALSE(briefs[0].refreshed_at.has_value());
  EXPECT_EQ(briefs[1].id, other);
  EXPECT_EQ(briefs[1].findings, 0);
  EXPECT_FALSE(ToJson(briefs[1]).contains("refreshed_at"));
  EXPECT_TRUE(ToJson(briefs[1])["settings"]["pages"].is_array());

  TouchExecBrief(store(), other, /*refreshed=*/true);
  EXPECT_TRUE(ExecBriefByID(store(), other).refreshed_at.has_value());
  EXPECT_TRUE(ExecBriefs(store(), AddUser("piet").id).empty());
}

TEST_F(ExecBriefsStoreTest, UpdatingACoverKeepsOwnerAndTemplateAndMissingRowsAreNotFound) {
  ExecBrief brief = ExecBriefByID(store(), brief_);
  brief.title = "Renamed";
  // Empty settings are stored as "{}", so the column still holds a JSON object.
  brief.settings = "";
  brief.template_id = "collections";  // not a cover field
  UpdateExecBrief(store(), brief);
  const ExecBrief read = ExecBriefByID(store(), brief_);
  EXPECT_EQ(read.title, "Renamed");
  EXPECT_EQ(read.settings, "{}");
  // The brief was created without a template and so has "blank"; the update ignores the changed
  // template_id.
  EXPECT_EQ(read.template_id, "blank");
  EXPECT_EQ(read.owner_id, owner_);

  brief.id = 9999;
  EXPECT_EQ(ErrorOf([&] { UpdateExecBrief(store(), brief); }), "not found");
  EXPECT_EQ(ErrorOf([&] { ExecBriefByID(store(), 9999); }), "not found");
  EXPECT_EQ(ErrorOf([&] { DeleteFinding(store(), brief_, 9999); }), "not found");
  EXPECT_EQ(ErrorOf([&] { EditExecBrief(store(), 9999, [](ExecBrief&) {}); }), "not found");
  TouchExecBrief(store(), 9999, true);  // no error
  DeleteExecBrief(store(), 9999);       // no error
}

TEST_F(ExecBriefsStoreTest, FindingsAppendToTheirPageAndGoWithTheirBrief) {
  // Pages below 1 are raised to 1, so page 0 and page -3 both mean page 1. That is why the second
  // finding gets position 1, while the one on page 2 starts again at 0.
  EXPECT_EQ(Add(0, "a").page, 1);
  EXPECT_EQ(Add(-3, "b").position, 1);
  EXPECT_EQ(Add(2, "c").position, 0);
  // A gap stays a gap: the next position follows the largest one.
  Finding moved = Findings(store(), brief_)[0];
  moved.position = 7;
  UpdateFinding(store(), moved);
  // The largest position on page 1 is now 7, so the next is 8. Using the count of findings would
  // give 2 and put "d" before "a".
  EXPECT_EQ(Add(1, "d").position, 8);
  EXPECT_EQ(Layout(), (Places{"b@1.1", "a@1.7", "d@1.8", "c@2.0"}));

  const int64_t other = NewBrief("Other");
  const Finding theirs = Add(1, "x", other);
  // The finding exists, but a delete must match both the brief and the finding. A mismatch is an
  // error here, whereas the update below passes silently.
  EXPECT_EQ(ErrorOf([&] { DeleteFinding(store(), brief_, theirs.id); }), "not found");
  // An update through another brief's id touches nothing.
  Finding stray = theirs;
  stray.brief_id = brief_;
  stray.title = "hijacked";
  UpdateFinding(store(), stray);
  EXPECT_EQ(Layout(other), (Places{"x@1.0"}));

  DeleteExecBrief(store(), brief_);
  EXPECT_TRUE(Findings(store(), brief_).empty());
  // Counting in the table shows that the rows are really gone; the one left belongs to the other
  // brief.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM exec_brief_findings"), 1);
}

TEST_F(ExecBriefsStoreTest, AFindingOfAnUnknownOriginIsRefusedByTheDatabase) {
  Finding f{.brief_id = brief_, .origin = "rumour"};
  // ErrorOf gives "no error" when nothing is thrown. The message comes from the database, so the
  // test does not fix its wording.
  EXPECT_NE(ErrorOf([&] { AddFinding(store(), f); }), "no error");
  EXPECT_TRUE(Findings(store(), brief_).empty());
}

TEST_F(ExecBriefsStoreTest, RefreshesFollowTheFiguresAndKeepRewrittenWordsAndTheLastGoodValue) {
  Finding f = Add(1);
  // With no rewrite yet, the generated sentence goes into both text and auto_text.
  SetFindingValue(store(), f.id, R"({"number":1})", "Sales rose.", "");
  Finding read = Findings(store(), brief_)[0];
  EXPECT_EQ(read.text, "Sales rose.");
  EXPECT_EQ(read.auto_text, "Sales rose.");
  ASSERT_TRUE(read.refreshed_at.has_value());

  read.text = "My words";
  // The flag is what makes later refreshes leave text alone. The value and auto_text still follow
  // the figures.
  read.text_edited = true;
  read.edited_from = read.auto_text;
  UpdateFinding(store(), read);
  SetFindingValue(store(), f.id, R"({"number":2})", "Sales fell.", "");
  read = Findings(store(), brief_)[0];
  EXPECT_EQ(read.text, "My words");
  EXPECT_EQ(read.auto_text, "Sales fell.");
  EXPECT_EQ(read.value, R"({"number":2})");

  // A non-empty last argument marks a failed refresh: the error is recorded, while the new value
  // and sentence are discarded. The figure from the last good run, 2, stays.
  SetFindingValue(store(), f.id, R"({"number":3})", "ignored", "source is down");
  read = Findings(store(), brief_)[0];
  EXPECT_EQ(read.value, R"({"number":2})");
  EXPECT_EQ(read.auto_text, "Sales fell.");
  EXPECT_EQ(ToJson(read)["error"], "source is down");

  // A refresh without an error clears the stored one, and an empty value is saved as "{}".
  SetFindingValue(store(), f.id, "", "Back.", "");
  read = Findings(store(), brief_)[0];
  EXPECT_EQ(read.value, "{}");
  EXPECT_FALSE(ToJson(read).contains("error"));
}

TEST_F(ExecBriefsStoreTest, ReorderingNumbersEachPageInListOrder) {
  const Finding a = Add(1, "a");
  const Finding b = Add(1, "b");
  const Finding c = Add(2, "c");
  Add(3, "u");
  const Finding foreign = Add(1, "x", NewBrief("Other"));
  // The other brief's finding is not moved but still takes its place in page 1's count.
  ReorderFindings(store(), brief_, {{a.id, 1}, {b.id, 2}, {foreign.id, 1}, {c.id, 1}});
  // Each page counts from 0 in list order. On page 1, a takes 0, the foreign finding uses up 1 and
  // c gets 2; b is the first on page 2. The unlisted u keeps its place.
  EXPECT_EQ(Layout(), (Places{"a@1.0", "c@1.2", "b@2.0", "u@3.0"}));
  EXPECT_EQ(Layout(foreign.brief_id), (Places{"x@1.0"}));
}

TEST_F(ExecBriefsStoreTest, AFailureBeforeThePageListIsStoredLeavesFindingsAndPagesAsTheyWere) {
  Add(1, "a");
  const Finding b = Add(2, "b");
  const Places before = Layout();
  // The callback throws after the move has been asked for, so an unchanged layout shows that the
  // moves and the brief's edit share one transaction. Otherwise b could sit on page 1 while the
  // page list still had its old form.
  EXPECT_EQ(ErrorOf([&] {
              ReorderFindingsAndEdit(store(), brief_, {{b.id, 1}},
                                     [](ExecBrief&) { throw std::runtime_error("disk full"); });
            }),
            "disk full");
  EXPECT_EQ(Layout(), before);
  EXPECT_EQ(ExecBriefByID(store(), brief_).settings, R"({"pages":["One","Two","Three"]})");

  const ExecBrief after = ReorderFindingsAndEdit(
      store(), brief_, {{b.id, 1}},
      [](ExecBrief& brief) { brief.settings = R"({"pages":["One","Three"]})"; });
  EXPECT_EQ(after.settings, R"({"pages":["One","Three"]})");
  // Only listed findings are renumbered: b is the first listed for page 1 and gets 0, and a keeps
  // its own 0.
  EXPECT_EQ(Layout(), (Places{"a@1.0", "b@1.0"}));
}

// Each edit must read and write the brief within one step. If a thread could write back a brief it
// had read earlier, it would restore an old value of the field the other thread had just set.
TEST_F(ExecBriefsStoreTest, ConcurrentEditsOfDifferentFieldsBothStay) {
  constexpr int kRounds = 20;
  std::thread titles([&] {
    for (int i = 0; i < kRounds; ++i) {
      EditExecBrief(store(), brief_, [&](ExecBrief& b) { b.title = "T" + std::to_string(i); });
    }
  });
  std::thread summaries([&] {
    for (int i = 0; i < kRounds; ++i) {
      EditExecBrief(store(), brief_, [&](ExecBrief& b) { b.summary = "S" + std::to_string(i); });
    }
  });
  // Both threads must end before the read. The last round has i = 19, so the final values are
  // "T19" and "S19".
  titles.join();
  summaries.join();
  const ExecBrief read = ExecBriefByID(store(), brief_);
  EXPECT_EQ(read.title, "T" + std::to_string(kRounds - 1));
  EXPECT_EQ(read.summary, "S" + std::to_string(kRounds - 1));
}

}  // namespace
}  // namespace ks::store
