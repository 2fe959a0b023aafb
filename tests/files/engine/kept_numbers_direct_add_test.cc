// A column of places over a grand total or a note whose word sits in that column: once the row
// is left out of the load, the places are whole numbers, not text.
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <string>

#include "files/engine/engine.h"
#include "files/store/store.h"
#include "support/temp_dir.h"

namespace ks::files::engine {
namespace {

namespace store = ks::files::store;

// "Rank,Nation,Points" over 24 nations, the cell of rank 7 given by `seventh`, then `last`.
std::string PlacesCsv(const std::string& seventh, const std::string& last) {
  std::string csv = "Rank,Nation,Points\n";
  int sum = 0;
  for (int i = 1; i <= 24; i++) {
    absl::StrAppend(&csv, i == 7 ? seventh : std::to_string(i), ",Nation ", i, ",", 200 - i, "\n");
    sum += 200 - i;
  }
  absl::StrAppend(&csv, last == "total" ? absl::StrCat("Total,Total,", sum) : last, "\n");
  return csv;
}

std::string TypeOfPlaces(store::Store& st, const LoadReport& report) {
  for (const store::Column& c : st.TableColumns(Context(), report.table)) {
    if (c.name == "rank") return c.type;
  }
  return "";
}

TEST(KeptNumbersDirectAdd, PlacesTypedOnceTheLeftOutRowIsGone) {
  struct Case {
    std::string seventh;
    std::string last;
    int64_t loaded;
    std::string want;
  };
  const Case cases[] = {
      {"7", "total", 24, "BIGINT"},                              // a grand total under the data
      {"7", "Source: the national federation,,", 24, "BIGINT"},  // a note under the data
      {"=7", "total", 24, "VARCHAR"},  // a kept row's place is written as a word
  };
  for (const Case& c : cases) {
    ks::testing::TempDir dir;
    std::shared_ptr<Engine> engine = Engine::Open((dir.path() / "files").string());
    const LoadReport report =
        engine->Load(Context(), PlacesCsv(c.seventh, c.last), "places.csv", "", {.actor = "ana"});
    EXPECT_EQ(report.rows_loaded, c.loaded) << c.last;
    EXPECT_EQ(report.rows_set_aside, 1) << c.last;
    const std::string type = TypeOfPlaces(engine->St(), report);
    EXPECT_EQ(type, c.want) << c.seventh << " / " << c.last;
    if (type == "BIGINT") {
      // Ten and above sort after nine as numbers do.
      EXPECT_EQ(engine->St().Int(Context(), "SELECT MAX(rank) FROM " + report.table), 24);
    }
    engine->Close();
  }
}

}  // namespace
}  // namespace ks::files::engine
