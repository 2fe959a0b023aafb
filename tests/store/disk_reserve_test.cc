#include "store/disk_reserve.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "store/store_fixture.h"

namespace ks::store {
namespace {

class DiskReserveTest : public testing::StoreTest {
 protected:
  std::filesystem::path Reserve() { return store().Path().string() + ".reserve"; }
  int64_t Marks() { return QueryInt("SELECT COUNT(*) FROM settings WHERE key = 'mark'"); }
};

TEST_F(DiskReserveTest, OpeningKeepsTheReserveBesideTheDatabase) {
  EXPECT_EQ(std::filesystem::file_size(Reserve()), kDiskReserveBytes);
  std::filesystem::resize_file(Reserve(), 10);
  KeepDiskReserve(store().Path());  // a cut reserve is made whole again
  EXPECT_EQ(std::filesystem::file_size(Reserve()), kDiskReserveBytes);
}

// The write's first run fails as SQLite fails on a full disk (or with another error); only a
// full disk with the reserve still there earns a second run, which then goes through.
TEST_F(DiskReserveTest, AFullDiskGivesUpTheReserveOnce) {
  const struct {
    const char* name;
    int first_error;
    bool reserve_there;
    bool written;
    bool reserve_after;
  } cases[] = {
      {"full, reserve there", SQLITE_FULL, true, true, false},
      {"full, reserve gone", SQLITE_FULL, false, false, false},
      {"other failure", SQLITE_CONSTRAINT, true, false, true},
  };
  for (const auto& c : cases) {
    KeepDiskReserve(store().Path());
    if (!c.reserve_there) ReleaseDiskReserve(store().Path());
    int runs = 0;
    auto write = [&](Conn& conn) {
      conn.Run(
          "INSERT INTO settings (key, value, updated_by, updated_at) VALUES ('mark', '', '', '')");
      if (++runs == 1) throw SqliteError(c.first_error, c.first_error, "database or disk is full");
    };
    if (c.written) {
      EXPECT_NO_THROW(WriteWithReserve(store(), write)) << c.name;
    } else {
      EXPECT_THROW(WriteWithReserve(store(), write), SqliteError) << c.name;
    }
    EXPECT_EQ(runs, c.written ? 2 : 1) << c.name;
    EXPECT_EQ(Marks(), c.written ? 1 : 0) << c.name;  // the failed run was rolled back
    EXPECT_EQ(std::filesystem::exists(Reserve()), c.reserve_after) << c.name;
    store().Write([](Conn& conn) { conn.Run("DELETE FROM settings WHERE key = 'mark'"); });
  }
}

// Once the disk has room again, the next write that needs no reserve makes it anew.
TEST_F(DiskReserveTest, AWriteWithRoomMakesASpentReserveAgain) {
  ReleaseDiskReserve(store().Path());
  const int64_t id = WriteWithReserve(store(), [](Conn& conn) {
    conn.Run(
        "INSERT INTO settings (key, value, updated_by, updated_at) VALUES ('mark', '', '', '')");
    return conn.LastInsertId();
  });
  EXPECT_GT(id, 0);
  EXPECT_EQ(std::filesystem::file_size(Reserve()), kDiskReserveBytes);
}

}  // namespace
}  // namespace ks::store
