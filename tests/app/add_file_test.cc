/*
 * Checks adding an uploaded file as a source, through a desktop App opened on a fresh temporary
 * folder for each test. Add passes bytes and a file name to AddFile and returns the saved source
 * with the load report, so a test can compare the two and then look in the store and the files
 * engine. All data lies under dir_, so an App opened again with the same cfg_ finds what the
 * previous one left.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/source_cache.h"
#include "files/engine/engine.h"
#include "files/store/datasets.h"
#include "plugins/files/source.h"
#include "store/sources.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::app {
namespace {

using ::ks::testing::CodeOf;

constexpr char kCsv[] = "region,amount\nNorth,10\nSouth,20\n";

class AddFileTest : public ::testing::Test {
 protected:
  AddFileTest() : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()}})) {
    // A function-local static runs its initialiser once per process, so the plugin is registered a
    // single time although the fixture is built anew for each test. It comes before Open because
    // opening can already test saved file sources.
    static const bool kRegistered = [] {
      plugins::files::RegisterFilesPlugin();
      return true;
    }();
    (void)kRegistered;
    app_ = App::Open({.settings = &cfg_, .desktop = true});
  }

  std::pair<store::Source, ks::files::engine::LoadReport> Add(const std::string& bytes,
                                                              const std::string& file_name,
                                                              const std::string& name = "") {
    store::SourceSave form;
    // An empty name leaves the source to be named after the file.
    form.name = name;
    form.enabled = true;
    return app_->sources().AddFile(Context(), bytes, file_name, "", form, "admin");
  }

  ::ks::testing::TempDir dir_;
  // Built from dir_ and handed to the App by pointer, so the order dir_, cfg_, app_ matters both
  // for construction and for teardown, which runs in reverse.
  settings::Settings cfg_;
  std::unique_ptr<App> app_;
};

TEST_F(AddFileTest, NamesTheSourceAfterTheFileAndTestsIt) {
  auto [source, report] = Add(kCsv, "sales.2024.csv");
  EXPECT_EQ(source.name, "sales.2024");
  EXPECT_EQ(source.plugin, "files");
  EXPECT_EQ(source.settings.at("datasets"), std::to_string(report.dataset_id));
  EXPECT_EQ(source.settings.at("filename"), "sales.2024.csv");
  EXPECT_EQ(report.rows_loaded, 2);
  EXPECT_EQ(source.status, "healthy") << source.status_detail;
  // Only the last extension is cut, and a name that is nothing but an extension is kept whole
  // instead of becoming empty.
  EXPECT_EQ(Add(kCsv, ".csv").first.name, ".csv");
}

TEST_F(AddFileTest, RefusalsComeBeforeAnythingIsLoaded) {
  Add(kCsv, "sales.csv", "Sales");
  // Matches "Sales" only once the spaces are trimmed and case is ignored.
  EXPECT_EQ(CodeOf([&] { Add(kCsv, "other.csv", "  SALES "); }), "KS3-3007");
  app_->SetMaxUpload(1048576);
  // One byte over the limit of 1048576, which the message gives as 1 MB.
  EXPECT_EQ(CodeOf([&] { Add(std::string(1048577, 'a'), "big.csv"); }),
            "KS3-3010 the limit is 1 MB");
  EXPECT_EQ(CodeOf([&] { Add("not a workbook", "broken.xlsx"); }).substr(0, 8), "KS3-3009");
  // Only "Sales" is there; the three refused adds left no source behind.
  EXPECT_EQ(store::Sources(app_->store()).size(), 1u);
}

TEST_F(AddFileTest, DeletingAFilesSourceDropsItsDatasets) {
  auto [source, report] = Add(kCsv, "sales.csv");
  // Pieces that do not read as ids are passed over.
  store::SourceSettings settings = source.settings;
  settings["datasets"] = std::to_string(report.dataset_id) + ", ,x";
  settings["previous_datasets"] = "";
  store::SetSourceSettings(app_->store(), source.id, settings);
  // Shows the dataset exists first, so its absence later can only come from the delete.
  ASSERT_TRUE(files::store::GetDataset(app_->files().St(), Context(), report.dataset_id));
  app_->sources().Delete(Context(), source.id);
  EXPECT_FALSE(files::store::GetDataset(app_->files().St(), Context(), report.dataset_id));
  auto [again, second] = Add(kCsv, "sales.csv");
  EXPECT_EQ(app_->sources().DatesFromText(Context(), again.id), std::vector<std::string>{});
}

// An add stopped after the source was saved and before its first test leaves every row loaded:
// the next start tests it, so the file answers again without anyone testing it by hand.
TEST_F(AddFileTest, TheNextStartTestsAFileSavedButNeverTested) {
  // Loading and saving separately goes around AddFile, which would have tested the source at once.
  const ks::files::engine::LoadReport report = app_->files().Load(
      Context(), kCsv, "sales.csv", "", {.actor = "admin", .description = "sales"});
  store::SourceSave form;
  form.name = "sales";
  form.enabled = true;
  form.plugin = "files";
  form.settings = {{"datasets", std::to_string(report.dataset_id)}, {"filename", "sales.csv"}};
  const store::Source saved = app_->sources().Save(Context(), 0, form);
  ASSERT_EQ(store::FindSource(app_->store(), saved.id, false).status, "not_tested");

  // The first App is closed and destroyed before the second opens, so the two never hold the same
  // folder together.
  app_->Close();
  app_.reset();
  app_ = App::Open({.settings = &cfg_, .desktop = true});
  const store::Source reopened = store::FindSource(app_->store(), saved.id, false);
  EXPECT_EQ(reopened.status, "healthy") << reopened.status_detail;
}

}  // namespace
}  // namespace ks::app
