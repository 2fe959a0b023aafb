// A question typed over a PostgreSQL source gives the same figures as over the same data
// loaded from a CSV file.
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <cctype>

#include "answer/engine/engine.h"
#include "app/app.h"
#include "app/engine_services.h"
#include "app/source_cache.h"
#include "plugin/registry.h"
#include "plugins/files/source.h"
#include "plugins/live/plugin.h"
#include "store/sources.h"
#include "support/db_servers.h"
#include "support/temp_dir.h"

namespace ks::plugins::live {
namespace {

// Holds the same seven rows as the INSERT in the test, so the two must be changed together. The
// sums are North 10.5 + 5 + 2 = 17.5, South 20 + 1 = 21 and East 7.25 + 3 = 10.25.
constexpr char kCsv[] =
    "region,revenue\nNorth,10.5\nSouth,20\nNorth,5\nEast,7.25\nSouth,1\nEast,3\nNorth,2\n";

// Flattens a card to one text line per row, with a space after each cell. Row order is kept, so
// comparing two results also compares their sorting.
std::string Figures(const answer::Card& card) {
  std::string text;
  for (const plugin::Row& row : card.rows) {
    // Text that starts with a digit goes through stod, so "21.00" and 21 both print as 21. Other
    // text keeps its JSON quotes, as in "South". The cast is needed because isdigit is undefined
    // for negative char values.
    for (const nlohmann::json& cell : row) {
      // Numbers compare by value: a database may give 15.5 where the file store gives 15.50.
      text += cell.is_string() && !cell.get<std::string>().empty() &&
                      std::isdigit(static_cast<unsigned char>(cell.get<std::string>()[0]))
                  ? absl::StrCat(std::stod(cell.get<std::string>()))
              : cell.is_number() ? absl::StrCat(cell.get<double>())
                                 : cell.dump();
      text += " ";
    }
    text += "\n";
  }
  return text;
}

TEST(LiveAnswerTest, TypedQuestionMatchesTheSameDataFromACsv) {
  auto& pg = ks::testing::Postgres();
  pg.Exec(
      "CREATE SCHEMA shop;"
      "CREATE TABLE shop.sales (region text, revenue numeric(10,2));"
      "INSERT INTO shop.sales VALUES ('North',10.5),('South',20),('North',5),('East',7.25),"
      "  ('South',1),('East',3),('North',2);"
      "ANALYZE shop.sales;"
      "CREATE ROLE shop_reader LOGIN PASSWORD 'Shop-pw-1';"
      "GRANT USAGE ON SCHEMA shop TO shop_reader; GRANT SELECT ON shop.sales TO shop_reader;");
  // The registry may already hold these plugins from another test in the same process.
  if (plugin::Get("files") == nullptr) files::RegisterFilesPlugin();
  if (plugin::Get("postgres") == nullptr) RegisterLivePlugins();

  // Declared before the application so that the directory is removed only after the application is
  // destroyed.
  ks::testing::TempDir dir;
  settings::Settings cfg = settings::Parse(
      {{"KS_DATA_DIR", (dir.path() / "data").string()}, {"KS_QUESTIONS_PER_HOUR_USER", "1000"}});
  std::unique_ptr<app::App> app = app::App::Open({.settings = &cfg});

  store::SourceSave file_form;
  file_form.name = "Sales file";
  file_form.enabled = true;
  const int64_t file_id =
      app->sources().AddFile(Context(), kCsv, "sales.csv", "", file_form, "admin").first.id;

  store::SourceSave form;
  form.name = "Sales database";
  form.plugin = "postgres";
  form.settings = {{"host", pg.params().host},
                   {"port", std::to_string(pg.params().port)},
                   {"database", pg.params().database},
                   {"user", "shop_reader"},
                   {"schemas", "shop"},
                   {"encryption", "disable"}};
  form.secrets = {{"password", "Shop-pw-1"}};
  form.enabled = true;
  const int64_t live_id = app->sources().Save(Context(), 0, form).id;
  const plugin::TestReport report = app->sources().Test(Context(), live_id, "admin", "");
  // A failed connection ends the test here with its own message, instead of showing up later as
  // figures that differ.
  ASSERT_TRUE(report.ok) << app::FirstFailure(report);

  answer::Engine engine(app::EngineServicesOf(*app));
  const store::User admin = *app->first_admin().user;
  // Both questions differ only in the source id, so a difference in the cards comes from the
  // source.
  auto ask = [&](int64_t source_id) {
    return engine.Ask(Context(), {.user = admin,
                                  .session_key = "s",
                                  .question = "revenue by region",
                                  .source_id = source_id,
                                  .asked_by = "typed"});
  };
  const answer::Card from_file = ask(file_id);
  const answer::Card from_database = ask(live_id);
  EXPECT_EQ(from_file.status, "ok");
  EXPECT_EQ(from_database.status, "ok") << from_database.headline;
  EXPECT_EQ(from_database.source.plugin, "postgres");
  EXPECT_EQ(from_database.row_count, 3);
  // The rows come largest sum first: 21, 17.5, 10.25. Pinning the file's figures to literals keeps
  // the next comparison from passing on two equally wrong or empty cards.
  EXPECT_EQ(Figures(from_file), "\"South\" 21 \n\"North\" 17.5 \n\"East\" 10.25 \n");
  EXPECT_EQ(Figures(from_database), Figures(from_file));
  EXPECT_EQ(from_database.headline, from_file.headline);
}

}  // namespace
}  // namespace ks::plugins::live
