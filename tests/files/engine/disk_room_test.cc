// A direct add on a disk short of space: refused before reading without room for it, and
// refused in plain words when the disk fills while it loads, leaving the database usable.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "errcodes/error.h"
#include "files/engine/engine.h"
#include "files/engine/engine_fixture.h"
#include "files/store/datasets.h"
#include "support/temp_dir.h"

namespace ks::files::engine {
namespace {

namespace store = ks::files::store;
namespace core = ks::files::core;

using testing::kSales;

constexpr uint64_t kPlenty = 1ull << 40;

// The appender loader, with each load first failing as the disk would while `failures` last.
class FillingDiskLoader : public TypedLoader {
 public:
  explicit FillingDiskLoader(std::string error) : error_(std::move(error)) {}

  IngestResult Ingest(const Context& ctx, store::Store& st, const core::Rows& rows,
                      const std::vector<core::ColumnDef>& columns, const std::string& filename,
                      const IngestOptions& options) override {
    ++calls;
    if (failures > 0) {
      --failures;
      // Half-built, as a load that stops mid-way leaves it: the table exists, no rows are in.
      store::Conn conn = st.Connect();
      store::Transaction tx(conn);
      conn.Exec("CREATE TABLE half_built (v INTEGER)");
      throw store::DatabaseError(error_);
    }
    return real_->Ingest(ctx, st, rows, columns, filename, options);
  }

  int failures = 0;
  int calls = 0;

 private:
  std::string error_;
  std::unique_ptr<TypedLoader> real_ = NewAppenderLoader();
};

struct Opened {
  ks::testing::TempDir dir;
  FillingDiskLoader* loader = nullptr;
  std::shared_ptr<Engine> engine;
};

std::unique_ptr<Opened> Open(std::optional<uint64_t> free_bytes,
                             std::string error =
                                 "Failed to append: Could not write file "
                                 "\"files.duckdb\": No space left on device") {
  auto opened = std::make_unique<Opened>();
  auto loader = std::make_unique<FillingDiskLoader>(std::move(error));
  opened->loader = loader.get();
  opened->engine = Engine::Open(opened->dir.path().string(), {}, std::move(loader),
                                [free_bytes](const std::filesystem::path&) { return free_bytes; });
  return opened;
}

TEST(EngineDiskRoom, RefusesBeforeReadingWithoutTwiceTheFileFree) {
  const uint64_t size = std::string_view(kSales).size();
  const struct {
    std::optional<uint64_t> free;
    std::string detail;  // empty: the load goes ahead
  } cases[] = {
      {std::nullopt, "the free disk space could not be read; try again shortly"},
      {2 * size - 1,
       "there is not enough free disk space for it (0 MB free; an upload needs twice its size)"},
      {2 * size, ""},
  };
  for (const auto& c : cases) {
    auto opened = Open(c.free);
    if (c.detail.empty()) {
      EXPECT_EQ(opened->engine->Load(Context(), kSales, "sales.csv", "", {}).rows_loaded, 3);
    } else {
      try {
        opened->engine->Load(Context(), kSales, "sales.csv", "", {});
        ADD_FAILURE() << c.detail;
      } catch (const Error& e) {
        EXPECT_EQ(e.id(), "KS3-3010");
        EXPECT_EQ(e.detail(), c.detail);
      }
      EXPECT_EQ(opened->loader->calls, 0);
    }
    opened->engine->Close();
  }
}

// The disk fills during the load: the person hears so, nothing is added, the half-built table
// goes with the rolled-back transaction, and the next load works once there is room again.
TEST(EngineDiskRoom, ALoadThatRunsOutOfSpaceSaysTheDiskIsFull) {
  for (uint64_t free : {kPlenty, uint64_t{1} << 20}) {  // with and without room to checkpoint
    auto opened = Open(free);
    opened->loader->failures = 1;
    try {
      opened->engine->Load(Context(), kSales, "sales.csv", "", {});
      ADD_FAILURE() << "the load went through";
    } catch (const Error& e) {
      EXPECT_EQ(e.id(), "KS3-3010");
      EXPECT_EQ(e.detail(),
                "the disk is full; nothing was added. Free some disk space, then try again");
    }
    store::Store& st = opened->engine->St();
    EXPECT_TRUE(store::ListDatasets(st, Context()).empty());
    EXPECT_FALSE(st.TableExists(Context(), "half_built"));
    EXPECT_EQ(opened->engine->Load(Context(), kSales, "sales.csv", "", {}).rows_loaded, 3);
    opened->engine->Close();
  }
}

TEST(EngineDiskRoom, OtherDatabaseFailuresTravelUnchanged) {
  auto opened = Open(kPlenty, "Constraint Error: duplicate key");
  opened->loader->failures = 1;
  EXPECT_THROW(opened->engine->Load(Context(), kSales, "sales.csv", "", {}), store::DatabaseError);
}

}  // namespace
}  // namespace ks::files::engine
