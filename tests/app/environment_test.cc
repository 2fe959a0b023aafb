/*
 * Covers the environment report in its two forms, the JSON that EnvironmentReport builds from an
 * App and the text that EnvironmentText writes from that JSON. The fixture opens an App on a
 * temporary data directory with the fake data-source kind registered, so its tests can shape what
 * a source says about itself. The plain tests need no App: they feed hand-made JSON to
 * EnvironmentText and Scalar.
 */
#include "app/environment.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/source_cache.h"
#include "fake_plugin.h"
#include "store/sources.h"
#include "support/temp_dir.h"

namespace ks::app {
namespace {

using nlohmann::json;

class EnvironmentTest : public ::testing::Test {
 protected:
  EnvironmentTest()
      : cfg_(settings::Parse({{"KS_DATA_DIR", (dir_ / "data").string()},
                              {"KS_LOG_DIR", (dir_ / "no-logs").string()}})) {
    testing::RegisterFake();
    app_ = App::Open({.settings = &cfg_, .version = "3.1.0"});
  }

  ::ks::testing::TempDir dir_;
  // Declared before app_, which is given its address, so the settings are destroyed after the App.
  settings::Settings cfg_;
  std::unique_ptr<App> app_;
};

TEST_F(EnvironmentTest, ANewInstallation) {
  const json report = EnvironmentReport(*app_, "admin");
  EXPECT_EQ(report["report"], "Kestrane environment report");
  EXPECT_EQ(report["generated_by"], "admin");
  EXPECT_EQ(report["kestrane"]["version"], "3.1.0");
  EXPECT_EQ(report["kestrane"]["edition"], "server");
  EXPECT_EQ(report["sources"], json::array());
  EXPECT_EQ(report["disk"]["logs_bytes"], 0);
  EXPECT_EQ(report["disk"]["results_bytes"], 0);
  EXPECT_GT(report["disk"]["app_db_bytes"].get<int64_t>(), 0);
  EXPECT_EQ(report["model"]["provider"], "ollama");
  const std::string text = EnvironmentText(report);
  // With no sources the heading stays and only a blank line separates it from the next one.
  EXPECT_NE(text.find("\n== Data sources\n\n== Disk\n"), std::string::npos) << text;
}

TEST_F(EnvironmentTest, SourcesShowTheirLastTestWithoutSecrets) {
  store::SourceSave form;
  form.name = "Sales";
  form.plugin = "fake";
  form.settings = {{"host", "db.internal.example"}};
  form.secrets = {{"password", "hunter2-secret"}};
  const int64_t tested = store::CreateSource(app_->store(), form).id;
  // The second source shares the settings and the secret but is never tested, so its entry must
  // have no server and no environment.
  form.name = "Stock";
  store::CreateSource(app_->store(), form);

  plugin::TestReport report;
  report.ok = true;
  report.server = "Fake 1.0";
  // The password sits inside a value the source itself reports, so the search for "hunter2" below
  // also catches a secret echoed back by a source. The null note must come out as a dash.
  report.environment = {{"dsn", "postgres://reader:hunter2-secret@db/sales"}, {"note", nullptr}};
  report.notes = {"all good"};
  report.snapshot = plugin::Snapshot();
  {
    // The scope ends before Test is called because FakeSource::Test locks the same mutex, and a
    // std::mutex cannot be locked twice by one thread.
    std::lock_guard lock(testing::World().mu);
    testing::World().report = report;
  }
  app_->sources().Test(Context(), tested, "admin", "");

  const json got = EnvironmentReport(*app_, "admin");
  ASSERT_EQ(got["sources"].size(), 2u);
  const json& sales = got["sources"][0];
  EXPECT_EQ(sales.value("server", ""), "Fake 1.0");
  EXPECT_EQ(sales.value("notes", json()), json::array({"all good"}));
  EXPECT_FALSE(got["sources"][1].contains("server"));
  EXPECT_FALSE(got["sources"][1].contains("environment"));
  const std::string text = EnvironmentText(got);
  for (const std::string& shown : {got.dump(), text}) {
    EXPECT_EQ(shown.find("hunter2"), std::string::npos) << shown;
  }
  EXPECT_NE(text.find("\n    note: —\n"), std::string::npos) << text;
}

TEST(EnvironmentText, WritesNestedValuesInKeyOrder) {
  // The keys are given as notes, name, checks, but the JSON library keeps object keys sorted, so
  // the text has checks first. List entries that are objects are numbered from 1.
  const json sources =
      json::array({{{"notes", json::array()},
                    {"name", "Sales"},
                    {"checks", json::array({{{"status", "ok"}, {"check", "c1"}}})}}});
  const json report = {{"sources", sources}, {"generated_at", "t"}, {"generated_by", "me"}};
  const std::string text = EnvironmentText(report);
  EXPECT_NE(
      text.find("== Data sources\n- 1\n  checks:\n    - 1\n      check: c1\n      status: ok\n"
                "  name: Sales\n  notes: (none)\n"),
      std::string::npos)
      << text;
}

TEST(EnvironmentText, Scalars) {
  struct Case {
    json value;
    std::string want;
  };
  // Whole doubles lose their fraction, and 1234567.5 keeps all its digits, where six significant
  // digits would give 1.23457e+06.
  for (const Case& c : std::vector<Case>{{json(), "—"},
                                         {12.0, "12"},
                                         {int64_t{123456789012}, "123456789012"},
                                         {0.5, "0.5"},
                                         {1234567.5, "1.2345675e+06"},
                                         {0.00001, "1e-05"},
                                         {true, "true"},
                                         {"text", "text"}}) {
    EXPECT_EQ(Scalar(c.value), c.want) << c.value.dump();
  }
}

}  // namespace
}  // namespace ks::app
