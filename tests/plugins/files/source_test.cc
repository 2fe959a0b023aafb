/*
 * Checks how the files plugin turns its "datasets" setting into ids, how it describes itself, and
 * how a source opened from it reports when no engine is open. The tests get their configuration
 * from WithDatasets, and bad settings are expected to surface as plugin::Invalid with a field and
 * a reason.
 */
#include "plugins/files/source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::plugins::files {
namespace {

using ::testing::ElementsAre;

// A null setting leaves the key out altogether, which differs from an empty value; the refusal is
// the same for both.
plugin::Config WithDatasets(const char* setting) {
  plugin::Config config;
  if (setting != nullptr) config.settings["datasets"] = setting;
  return config;
}

TEST(DatasetIds, Settings) {
  // Blank items are skipped, while repeated ids are kept in the order written.
  EXPECT_THAT(DatasetIds(WithDatasets(" 3 , , 7 ")), ElementsAre(3, 7));
  EXPECT_THAT(DatasetIds(WithDatasets("3,3")), ElementsAre(3, 3));
  struct Case {
    const char* setting;
    const char* reason;
  };
  const Case cases[] = {
      {"0", "\"0\" is not a dataset id"},
      {"1, x", "\"x\" is not a dataset id"},
      {"-2", "\"-2\" is not a dataset id"},
      {"", "no file has been loaded for this source"},
      {" , ", "no file has been loaded for this source"},
      {nullptr, "no file has been loaded for this source"},
  };
  for (const Case& c : cases) {
    try {
      DatasetIds(WithDatasets(c.setting));
      // Reached only when nothing was thrown; without it an accepted bad setting would pass
      // unnoticed.
      ADD_FAILURE() << c.setting;
    } catch (const plugin::Invalid& e) {
      EXPECT_EQ(e.field(), "datasets");
      EXPECT_EQ(e.reason(), c.reason);
    }
  }
}

TEST(FilesPlugin, DescribesItself) {
  plugin::Description d = FilesPlugin().Describe();
  EXPECT_EQ(d.id, "files");
  EXPECT_EQ(d.kind, "file");
  EXPECT_EQ(d.order, 0);
  EXPECT_THAT(d.formats, ElementsAre(".csv", ".parquet", ".pq", ".tsv", ".txt", ".xls", ".xlsm",
                                     ".xlsx", ".xltx"));
  // Must stop here on a mismatch, since fields[3] is read below.
  ASSERT_EQ(d.fields.size(), 4u);
  EXPECT_EQ(d.fields[0].name, "datasets");
  EXPECT_TRUE(d.fields[3].advanced);
  EXPECT_THROW(FilesPlugin().Validate(WithDatasets("")), plugin::Invalid);
}

TEST(FilesSource, WithoutEngineEveryReadSaysSo) {
  // Opening succeeds without an engine; the failure shows only once the source is used.
  auto source = FilesPlugin().Open(WithDatasets("1"));
  plugin::TestReport report = source->Test(Context());
  EXPECT_FALSE(report.ok);
  ASSERT_EQ(report.checks.size(), 2u);
  EXPECT_EQ(report.checks[0].status, "fail");
  EXPECT_EQ(report.checks[0].detail, "the files engine is not open");
  EXPECT_EQ(report.checks[1].status, "skip");
  EXPECT_EQ(report.checks[1].detail, "Not checked: fix the step above first.");
  EXPECT_FALSE(report.snapshot.has_value());
  EXPECT_EQ(source->GetHealth(Context()).status, "failing");
}

}  // namespace
}  // namespace ks::plugins::files
