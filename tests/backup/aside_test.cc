/*
 * Builds a data folder with a backups folder inside and checks how restore copies are listed,
 * deleted by name and pruned by age. A copy is recognised by its name, and its time is read from
 * the stamp in that name rather than from the file system. The tests can therefore create copies
 * of any age at once, all measured from one fixed moment.
 */
#include "backup/aside.h"

#include <gtest/gtest.h>

#include "backup/fixture.h"
#include "backup/naming.h"
#include "base/json.h"
#include "support/temp_dir.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;
using testing::WriteText;

// The same zone writes the stamps and reads them back. With two different zones the listed times
// would be shifted against kAsideNow.
const absl::TimeZone kAsideZone = absl::UTCTimeZone();
const absl::Time kAsideNow =
    absl::FromCivil(absl::CivilSecond(2026, 12, 16, 12, 0, 0), absl::UTCTimeZone());

// A restore copy taken `days_ago` days before kAsideNow.
std::string AsideName(int days_ago) {
  return "before-restore-" + Stamp(kAsideNow - absl::Hours(24 * days_ago), kAsideZone);
}

std::vector<std::string> Names(const fs::path& data) {
  std::vector<std::string> names;
  for (const Aside& aside : Asides(data, kAsideZone)) names.push_back(aside.name);
  return names;
}

TEST(Asides, ListsRestoreCopiesNewestFirst) {
  ks::testing::TempDir tmp;
  const fs::path backups = tmp / "backups";
  fs::create_directories(backups / AsideName(3) / "files");
  fs::create_directories(backups / AsideName(1));
  // Without a readable stamp the folder is still listed, with the zero time. It comes first
  // because the order follows the name, and a letter sorts after the digits of a stamp.
  fs::create_directories(backups / "before-restore-someday");
  fs::create_directories(backups / ".restoring-x-0");
  fs::create_directories(backups / Name("20261216-045727"));
  WriteText(backups / "before-restore-file", "x");
  WriteText(backups / AsideName(3) / "app.db", "12345");
  WriteText(backups / AsideName(3) / "files/files.duckdb", "123");
  fs::create_symlink(backups / AsideName(3) / "app.db", backups / AsideName(3) / "link");

  const std::vector<Aside> asides = Asides(tmp.path(), kAsideZone);
  ASSERT_EQ(asides.size(), 3u);
  EXPECT_EQ(asides[0].name, "before-restore-someday");
  EXPECT_EQ(asides[0].created_at, ZeroTime());
  EXPECT_EQ(asides[1].name, AsideName(1));
  EXPECT_EQ(asides[2].created_at, kAsideNow - absl::Hours(72));
  // 5 bytes of app.db and 3 of the nested file; the link to app.db adds nothing.
  EXPECT_EQ(asides[2].bytes, 8);
  EXPECT_EQ(asides[2].path, (backups / AsideName(3)).string());
  EXPECT_EQ(ks::ToJson(ToJson(asides[0])),
            R"({"name":"before-restore-someday","path":")" + (backups / asides[0].name).string() +
                R"(","created_at":"0001-01-01T00:00:00Z","bytes":0})");
  EXPECT_TRUE(Asides(tmp / "none", kAsideZone).empty());
}

TEST(RemoveAside, DeletesOnlyRestoreCopies) {
  ks::testing::TempDir tmp;
  const fs::path backups = tmp / "backups";
  fs::create_directories(backups / AsideName(1) / "files");
  fs::create_directories(backups / "kept");
  fs::create_directories(tmp / "outside");
  WriteText(tmp / "outside/keep", "k");
  // Removal must delete this link itself and not follow it, or the file kept outside would go too.
  fs::create_directory_symlink(tmp / "outside", backups / AsideName(1) / "files/out");
  for (const std::string name :
       {"before-restore-../kept", "before-restore-x\\..\\kept", "before-restore-..", "kept",
        "before-restore-missing", "before-restore-a/b"}) {
    // A well-formed name with no folder behind it is refused with the same exception as a
    // malformed one.
    EXPECT_THROW(RemoveAside(tmp.path(), name), NoSuchAside) << name;
  }
  EXPECT_TRUE(fs::exists(backups / "kept"));
  RemoveAside(tmp.path(), AsideName(1));
  EXPECT_FALSE(fs::exists(backups / AsideName(1)));
  EXPECT_TRUE(fs::exists(tmp / "outside/keep"));
}

TEST(PruneAsides, KeepsTheTwoNewestAndTheYoung) {
  // A copy is pruned only when it is not among the two newest and is at least thirty days old.
  // With ages 1, 2, 30 and 29, the first two stay by rank and 29 stays by age, so only 30 goes.
  // Two copies alone stay however old they are.
  struct Case {
    const char* what;
    std::vector<int> ages;         // days, one restore copy each
    std::vector<int> want_pruned;  // ages of the copies deleted
  } const cases[] = {
      {"all old", {40, 41, 42, 43, 44}, {42, 43, 44}},
      {"third newest young", {2, 3, 10, 40, 41}, {40, 41}},
      {"exactly thirty days", {1, 2, 30, 29}, {30}},
      {"two only", {100, 200}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ks::testing::TempDir tmp;
    for (int age : c.ages) fs::create_directories(tmp / "backups" / AsideName(age));
    // Sorts last, and without a time it is never pruned.
    fs::create_directories(tmp / "backups/before-restore-0-not-a-stamp");
    std::vector<std::string> want;
    for (int age : c.want_pruned) want.push_back(AsideName(age));
    EXPECT_EQ(PruneAsides(tmp.path(), kAsideNow, kAsideZone), want);
    for (const std::string& name : want) EXPECT_FALSE(fs::exists(tmp / "backups" / name));
    // The extra one is the folder without a stamp: in the first case 5 + 1 - 3 leaves 3.
    EXPECT_EQ(Names(tmp.path()).size(), c.ages.size() + 1 - want.size());
  }
}

}  // namespace
}  // namespace ks::backup
