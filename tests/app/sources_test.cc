/*
 * Takes sources through their whole life in an App: save, open, test, forget, delete and retest.
 * The sources use a fake plugin that answers with the report held in the global World(), so a test
 * changes what the "database" says by replacing that report under its mutex and calling Test
 * again. The hook set by the fixture writes each call into hooks_, which shows both whether a test
 * was announced and whether it counted as a change.
 */
#include "store/sources.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/source_cache.h"
#include "fake_plugin.h"
#include "store/store.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::app {
namespace {

using ::ks::testing::CodeOf;

using testing::World;

plugin::Check CheckOf(std::string label, std::string status, std::string detail = "",
                      std::string advice = "") {
  plugin::Check check;
  // The id has to be copied before the next line moves label away.
  check.id = label;
  check.label = std::move(label);
  check.status = std::move(status);
  check.detail = std::move(detail);
  check.advice = std::move(advice);
  return check;
}

plugin::TestReport Passing(std::vector<plugin::Table> tables) {
  plugin::TestReport report;
  report.ok = true;
  report.server = "Fake 1.0";
  plugin::Snapshot snapshot;
  snapshot.catalog.tables = std::move(tables);
  snapshot.tested_at = absl::Now();
  // The counts are taken from the catalogue just stored, as tables was moved from and is empty or
  // unspecified by now. This keeps the report's totals in step with its snapshot.
  const plugin::CatalogSummary summary = plugin::Summarise(snapshot.catalog);
  report.tables = summary.tables;
  report.columns = summary.columns;
  report.rows = summary.rows;
  report.snapshot = snapshot;
  report.checks = {CheckOf("Reached", "pass")};
  return report;
}

plugin::Table TableOf(std::string name, int64_t rows) {
  plugin::Table table;
  table.name = std::move(name);
  // The row estimate is part of what is compared between tests: going from 10 to 11 is enough to
  // count as a change.
  table.row_estimate = rows;
  plugin::Column id;
  id.name = "id";
  id.db_type = "BIGINT";
  id.kind = "number";
  table.columns = {id};
  return table;
}

class SourcesTest : public ::testing::Test {
 protected:
  SourcesTest() : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}})) {
    // Forms below name the plugin "fake"; a kind that is not registered is refused with KS3-3008.
    testing::RegisterFake();
    app_ = App::Open({.settings = &cfg_, .desktop = true});
    app_->OnTested([this](const Context&, const store::Source& source, bool changed) {
      hooks_.push_back(source.name + (changed ? " changed" : " same"));
    });
    // World() outlives the fixture, so the report left by the test before is replaced here.
    std::lock_guard lock(World().mu);
    World().report = Passing({TableOf("sales", 10)});
  }

  int64_t NewSource(std::string name, std::string host = "db1") {
    store::SourceSave form;
    form.name = std::move(name);
    form.plugin = "fake";
    form.settings = {{"host", std::move(host)}};
    form.secrets = {{"password", "pw"}};
    form.enabled = true;
    // An id of 0 creates a source; any other id edits that one. Names must be unique, so a second
    // call with the same name throws KS3-3007.
    return app_->sources().Save(ctx_, 0, form).id;
  }

  ::ks::testing::TempDir dir_;
  settings::Settings cfg_;
  std::unique_ptr<App> app_;
  Context ctx_;
  std::vector<std::string> hooks_;
};

TEST_F(SourcesTest, OpenReusesUntilTheSourceOrItsTestChanges) {
  const int64_t id = NewSource("Sales");
  auto first = app_->sources().Open(ctx_, id).source;
  // The same pointer means that the open source was reused.
  EXPECT_EQ(app_->sources().Open(ctx_, id).source, first);
  EXPECT_EQ(app_->sources().Open(ctx_, id).stored.secrets.at("password"), "pw");

  store::SourceSave form;
  form.name = "Sales";
  // max_rows is the only setting added, yet the save alone must lead to a newly opened source.
  form.settings = {{"host", "db1"}, {"max_rows", "10"}};
  form.enabled = true;
  app_->sources().Save(ctx_, id, form);
  auto after_save = app_->sources().Open(ctx_, id).source;
  // first is still held, so the new source cannot be given its address, and different pointers
  // really mean different sources. The same goes for after_save and after_test.
  EXPECT_NE(after_save, first);

  app_->sources().Test(ctx_, id, "admin", "");
  auto after_test = app_->sources().Open(ctx_, id).source;
  EXPECT_NE(after_test, after_save);
  app_->sources().Forget(id);
  EXPECT_NE(app_->sources().Open(ctx_, id).source, after_test);
}

TEST_F(SourcesTest, ADroppedSourceStaysOpenWhileHeld) {
  const int64_t id = NewSource("Sales");
  std::shared_ptr<plugin::Source> held = app_->sources().Open(ctx_, id).source;
  // The counter is global and may have been raised by other tests, so only its growth is compared.
  const int closed_before = World().closed;
  app_->sources().Forget(id);
  EXPECT_EQ(World().closed, closed_before);  // still in use
  EXPECT_NO_THROW(held->Introspect(ctx_));
  // Forget gave up the cache's share; this is the last one, and the source closes as it goes.
  held.reset();
  EXPECT_EQ(World().closed, closed_before + 1);
}

TEST_F(SourcesTest, TestRecordsStatusSnapshotAndCallsHooksWithTheChangedFlag) {
  const int64_t id = NewSource("Sales");
  app_->sources().Test(ctx_, id, "admin", "");
  app_->sources().Test(ctx_, id, "admin", "");
  {
    std::lock_guard lock(World().mu);
    World().report = Passing({TableOf("sales", 11)});
  }
  app_->sources().Test(ctx_, id, "admin", "");
  {
    std::lock_guard lock(World().mu);
    World().report = Passing({TableOf("sales", 11), TableOf("stock", 1)});
  }
  app_->sources().Test(ctx_, id, "admin", "");
  // The first test has no earlier snapshot and so counts as changed, the second finds the same
  // catalogue, the third a new row estimate and the fourth a new table.
  EXPECT_EQ(hooks_, (std::vector<std::string>{"Sales changed", "Sales same", "Sales changed",
                                              "Sales changed"}));
  store::Source stored = store::FindSource(app_->store(), id, false);
  EXPECT_EQ(stored.status, "healthy");
  EXPECT_EQ(stored.status_detail, "Fake 1.0");
  EXPECT_EQ(store::FindSnapshot(app_->store(), id).tables, 2);
}

TEST_F(SourcesTest, AStoredSnapshotThatDoesNotDecodeCountsAsNone) {
  // Not JSON, and JSON of the wrong shape: both are read as no snapshot, so the source still
  // opens and the next test counts as a change.
  for (const std::string damaged : {"not json", R"({"catalog": 5})", "[1]"}) {
    SCOPED_TRACE(damaged);
    hooks_.clear();
    // The damaged text goes into the name because each round needs a name not yet taken.
    const int64_t id = NewSource("Sales " + damaged);
    app_->sources().Test(ctx_, id, "admin", "");
    store::SourceSnapshot stored = store::FindSnapshot(app_->store(), id);
    // Only the snapshot text is replaced; the rest of the record goes back as it was read.
    stored.snapshot = damaged;
    store::SaveSnapshot(app_->store(), stored);
    EXPECT_NO_THROW(app_->sources().Open(ctx_, id));
    // The fake's report has not changed since the first test, so a snapshot that could still be
    // read would give "same" here.
    app_->sources().Test(ctx_, id, "admin", "");
    EXPECT_EQ(hooks_, (std::vector<std::string>{"Sales " + damaged + " changed",
                                                "Sales " + damaged + " changed"}));
  }
}

TEST_F(SourcesTest, AFailingTestRecordsItsFirstFailureAndCallsNoHook) {
  const int64_t id = NewSource("Sales");
  plugin::TestReport failing;
  // The first failing check supplies the status: its detail is cut to the first line with text and
  // trimmed, which gives "Signed in: password refused". The later "Read-only" failure is not
  // mentioned.
  failing.checks = {CheckOf("Reached", "pass"),
                    CheckOf("Signed in", "fail", "\n\n  password refused  \nmore"),
                    CheckOf("Read-only", "fail", "", "x")};
  {
    std::lock_guard lock(World().mu);
    World().report = failing;
  }
  app_->sources().Test(ctx_, id, "admin", "");
  EXPECT_TRUE(hooks_.empty());
  store::Source stored = store::FindSource(app_->store(), id, false);
  EXPECT_EQ(stored.status, "failing");
  EXPECT_EQ(stored.status_detail, "Signed in: password refused");
  // A failing test stores no snapshot, and none was there before.
  EXPECT_THROW(store::FindSnapshot(app_->store(), id), NotFound);
}

TEST_F(SourcesTest, CodedErrorsOfTheSourceMethods) {
  const int64_t id = NewSource("Sales");
  store::SourceSave blank;
  blank.name = "   ";
  blank.plugin = "fake";
  EXPECT_EQ(CodeOf([&] { app_->sources().Save(ctx_, 0, blank); }),
            "KS3-3005 name: a name for chat is required");
  // The copy changes just the name and the plugin, so the blank name no longer hides the unknown
  // kind.
  store::SourceSave unknown = blank;
  unknown.name = "X";
  unknown.plugin = "nosuchkind";
  EXPECT_EQ(CodeOf([&] { app_->sources().Save(ctx_, 0, unknown); }), "KS3-3008 nosuchkind");
  EXPECT_EQ(CodeOf([&] { NewSource("Sales"); }), "KS3-3007");
  EXPECT_EQ(CodeOf([&] { NewSource("Bad", "bad"); }), "KS3-3005 host: no such host");
  // The database is new and holds one source, so id + 100 belongs to none.
  EXPECT_EQ(CodeOf([&] { app_->sources().Open(ctx_, id + 100); }), "KS3-3001");
  EXPECT_EQ(CodeOf([&] { app_->sources().Delete(ctx_, id + 100); }), "KS3-3001");
  EXPECT_EQ(CodeOf([&] { app_->sources().TestUnsaved(ctx_, "postgres", {}, {}, id); }),
            "KS3-3008 postgres");
  // Delete returns the source it removed, so its name can still be used afterwards.
  EXPECT_EQ(app_->sources().Delete(ctx_, id).name, "Sales");
  EXPECT_EQ(CodeOf([&] { app_->sources().Open(ctx_, id); }), "KS3-3001");
}

TEST(SourceRules, FirstLineAndFailure) {
  // Lines with only spaces are skipped, and the line found is trimmed at both ends.
  EXPECT_EQ(FirstLine("\n \n  refused here  \nnext"), "refused here");
  EXPECT_EQ(FirstLine(" \n "), "");
  plugin::TestReport report;
  EXPECT_EQ(FirstFailure(report), "");
  report.checks = {CheckOf("Reached", "fail", "x", "Open port 5432")};
  // Advice is preferred to detail: "Open port 5432" is shown and "x" is not. Detail is used when
  // the advice is empty.
  EXPECT_EQ(FirstFailure(report), "Reached: Open port 5432");
}

}  // namespace
}  // namespace ks::app

namespace ks::app {
namespace {

TEST_F(SourcesTest, RetestSkipsSourcesThatAreOffOrNeverTested) {
  const int64_t tested = NewSource("Tested");
  const int64_t untested = NewSource("Untested");
  const int64_t off = NewSource("Off");
  app_->sources().Test(ctx_, tested, "admin", "");
  // This source is tested while it is still on, so that being switched off is the only reason left
  // to skip it.
  app_->sources().Test(ctx_, off, "admin", "");
  store::SourceSave form;
  form.name = "Off";
  form.settings = {{"host", "db1"}};
  form.enabled = false;
  app_->sources().Save(ctx_, off, form);
  // Drops the "changed" entries of the two tests above, leaving only what the retest adds.
  hooks_.clear();
  app_->RetestSources(ctx_);
  EXPECT_EQ(hooks_, std::vector<std::string>{"Tested same"});
  EXPECT_EQ(store::FindSource(app_->store(), untested, false).status, "not_tested");
}

}  // namespace
}  // namespace ks::app
