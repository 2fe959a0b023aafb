// A PostgreSQL database added as a source of the application: saved, tested (the snapshot is
// stored and handed back at the next opening), queried with personal columns masked.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/queries.h"
#include "app/source_cache.h"
#include "plugin/registry.h"
#include "plugins/live/plugin.h"
#include "store/sources.h"
#include "store/store.h"
#include "support/db_servers.h"
#include "support/temp_dir.h"

namespace ks::plugins::live {
namespace {

TEST(LiveAppTest, AddedTestedAndQueriedThroughTheApplication) {
  auto& pg = ks::testing::Postgres();
  // Bob has no email, which gives the masking below a null to deal with. The reader role is
  // granted only the use of the schema and SELECT on its one table.
  pg.Exec(
      "CREATE SCHEMA crm;"
      "CREATE TABLE crm.people (id int PRIMARY KEY, name text, email text);"
      "INSERT INTO crm.people VALUES (1, 'Alice', 'alice@example.com'), (2, 'Bob', NULL);"
      "CREATE ROLE crm_reader LOGIN PASSWORD 'Crm-pw-1';"
      "GRANT USAGE ON SCHEMA crm TO crm_reader; GRANT SELECT ON crm.people TO crm_reader;");
  if (plugin::Get("postgres") == nullptr) RegisterLivePlugins();

  // Has to outlive the application, which keeps its data below this directory.
  ks::testing::TempDir dir;
  settings::Settings cfg = settings::Parse(
      {{"KS_DATA_DIR", (dir.path() / "data").string()}, {"KS_QUESTIONS_PER_HOUR_USER", "1000"}});
  std::unique_ptr<app::App> app = app::App::Open({.settings = &cfg});
  store::SourceSave form;
  form.name = "CRM";
  form.plugin = "postgres";
  form.settings = {{"host", pg.params().host},
                   {"port", std::to_string(pg.params().port)},
                   {"database", pg.params().database},
                   {"user", "crm_reader"},
                   {"schemas", "crm"},
                   {"encryption", "disable"}};
  form.secrets = {{"password", "Crm-pw-1"}};
  form.enabled = true;
  // The second query runs with the role "user", so the source is opened to that role.
  form.visibility.min_role = "user";
  const int64_t id = app->sources().Save(Context(), 0, form).id;

  // Has to run before FindSnapshot, which reads what this test of the connection stored.
  const plugin::TestReport report = app->sources().Test(Context(), id, "admin", "");
  ASSERT_TRUE(report.ok) << app::FirstFailure(report);
  EXPECT_EQ(store::FindSnapshot(app->store(), id).tables, 1);

  const store::User admin = *app->first_admin().user;
  app::OpenedSource opened = app->sources().Open(Context(), id);
  const app::Ran ran = app::RunQuery(*app, Context(), &admin, "s1", opened,
                                     "SELECT name, email FROM crm.people ORDER BY id", 0);
  ASSERT_EQ(ran.rows.size(), 2u);
  EXPECT_EQ(ran.rows[0][1], "alice@example.com");  // administrators see personal data

  // A copy of the administrator with only the role changed, so the role alone accounts for the
  // masking.
  store::User user = admin;
  user.role = "user";
  const app::Ran masked = app::RunQuery(*app, Context(), &user, "s2", opened,
                                        "SELECT name, email FROM crm.people ORDER BY id", 0);
  EXPECT_EQ(masked.rows[0][0], "Alice");
  // The first and last characters stay, with eight dots between them. The address hides 15
  // characters there, so the mask does not give away its length.
  EXPECT_EQ(masked.rows[0][1], "a••••••••m");
  // A missing value stays null and is not masked, so it cannot be taken for a hidden address.
  EXPECT_TRUE(masked.rows[1][1].is_null());
}

}  // namespace
}  // namespace ks::plugins::live
