/*
 * Checks backup names, manifest text, and the listing and lookup of backups against small folders
 * built in a temporary directory. ManifestText and MakeBackup produce the input, and the List and
 * Find tests build their folder names through Name, so the naming and manifest tests cover what
 * the later ones rest on. The expected sizes are computed from the same manifest text that was
 * written to disk, so they follow the encoder.
 */
#include "backup/listing.h"

#include <gtest/gtest.h>

#include <fstream>

#include "backup/fixture.h"
#include "backup/manifest.h"
#include "backup/naming.h"
#include "base/json.h"
#include "base/time.h"
#include "brand/brand.h"
#include "support/temp_dir.h"

namespace ks::backup {
namespace {

namespace fs = std::filesystem;
using testing::WriteText;

// Two hours ahead of UTC, so local and UTC readings of one moment differ: the stamp
// 20261216-045727 here is 02:57:27Z, the time the manifests below carry.
const absl::TimeZone kListingZone = absl::FixedTimeZone(2 * 3600);

std::string ManifestText(std::string_view reason, std::string_view created_at) {
  Manifest manifest;
  // The result is dereferenced unchecked, so created_at must be valid RFC 3339 text.
  manifest.created_at = *ParseRFC3339(created_at);
  manifest.reason = std::string(reason);
  manifest.version = "3.0.1";
  // Four different non-zero numbers, so swapped fields or dropped counts show up in the comparison
  // at the end of ReadsEachKindOfFolder.
  manifest.counts = {.users = 2, .sources = 1, .datasets = 3, .dataset_rows = 40};
  manifest.files = {"app.db"};
  return EncodeManifest(manifest);
}

// A backup folder with `files` (name to text) inside `dir`.
fs::path MakeBackup(const fs::path& dir, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& files) {
  // Creates missing parents and accepts a folder that exists, which lets a test nest a sub-folder
  // in a backup it has already made.
  fs::create_directories(dir / name);
  for (const auto& [file, text] : files) WriteText(dir / name / file, text);
  return dir / name;
}

TEST(Naming, StampReadsOnlyRealMoments) {
  const absl::Time t = absl::FromCivil(absl::CivilSecond(2026, 12, 16, 4, 57, 27), kListingZone);
  EXPECT_EQ(Stamp(t, kListingZone), "20261216-045727");
  EXPECT_EQ(ParseStamp("20261216-045727", kListingZone), t);
  // In turn: empty, a digit short, a wrong separator, month 13 with day 40, hour 24 with minute
  // 60, a letter among the digits, a digit too many. The month and hour cases have the right
  // shape, and absl civil times would roll them over to a later moment instead of failing.
  for (const char* bad : {"", "20261216-04572", "20261216T045727", "20261340-000000",
                          "20261216-246000", "2026121a-045727", "20261216-0457270"}) {
    EXPECT_EQ(ParseStamp(bad, kListingZone), std::nullopt) << bad;
  }
  EXPECT_EQ(Name("20261216-045727", "before-restore"),
            brand::Current().backup_prefix + "20261216-045727-before-restore");
}

TEST(Manifest, EncodesInTheFixedForm) {
  Manifest manifest;
  manifest.created_at = *ParseRFC3339("2026-12-16T04:57:27.5062Z");
  manifest.reason = "manual";
  manifest.version = "3.0<1>&";
  manifest.files = {"app.db", "vault.key"};
  manifest.restore = RestoreText(brand::Current());
  const std::string text = EncodeManifest(manifest);
  // These 50 characters run to the quote that opens the second key, so they fix the two-space
  // indent, created_at as the first key and a fraction without padding zeros.
  EXPECT_EQ(text.substr(0, 50), "{\n  \"created_at\": \"2026-12-16T04:57:27.5062Z\",\n  \"");
  EXPECT_NE(text.find("\"version\": \"3.0\\u003c1\\u003e\\u0026\""), std::string::npos) << text;
  EXPECT_NE(text.find("restore \\u003cthis folder\\u003e"), std::string::npos);
  EXPECT_NE(text.find("\"counts\": {\n    \"users\": 0,"), std::string::npos);
  EXPECT_NE(text.back(), '\n');

  // A whole second is written with no fraction at all.
  manifest.created_at = *ParseRFC3339("2026-12-16T04:57:27Z");
  EXPECT_NE(EncodeManifest(manifest).find("\"2026-12-16T04:57:27Z\""), std::string::npos);

  // Decoding must undo the escapes and keep the fraction of a second.
  const std::optional<Manifest> back = DecodeManifest(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->created_at, *ParseRFC3339("2026-12-16T04:57:27.5062Z"));
  EXPECT_EQ(back->version, "3.0<1>&");
  EXPECT_EQ(back->files, manifest.files);
}

TEST(Manifest, DecodesPartsAndRefusesWrongTypes) {
  // An unknown key is ignored, and a missing one leaves its field at the default, which for
  // created_at is ZeroTime().
  const std::optional<Manifest> partial = DecodeManifest(R"({"reason":"manual","extra":1})");
  ASSERT_TRUE(partial);
  EXPECT_EQ(partial->reason, "manual");
  EXPECT_EQ(partial->created_at, ZeroTime());
  // One bad value refuses the whole manifest: no field falls back to its default because its type
  // is wrong or its time cannot be read.
  for (const char* bad : {"", "[]", "{", R"({"reason":3})", R"({"counts":{"users":"2"}})",
                          R"({"created_at":"yesterday"})"}) {
    EXPECT_EQ(DecodeManifest(bad), std::nullopt) << bad;
  }
}

TEST(List, MissingEmptyOrLinkedFolderListsNothing) {
  ks::testing::TempDir tmp;
  EXPECT_TRUE(List(tmp / "missing").empty());
  fs::create_directory(tmp / "backups");
  EXPECT_TRUE(List(tmp / "backups").empty());
  // The folder behind the link holds a backup, so an empty list can only mean that the link was
  // not followed.
  MakeBackup(tmp / "real", Name("20261216-045727"), {{"app.db", "x"}});
  fs::create_directory_symlink(tmp / "real", tmp / "linked");
  EXPECT_TRUE(List(tmp / "linked").empty());
  WriteText(tmp / "file", "x");
  EXPECT_TRUE(List(tmp / "file").empty());
}

TEST(List, ReadsEachKindOfFolder) {
  ks::testing::TempDir tmp;
  const fs::path dir = tmp / "backups";
  fs::create_directory(dir);
  const std::string manual = Name("20261216-045727");
  const std::string before_restore = Name("20261216-045727", kBeforeRestore);
  const std::string upgrade = Name("20261215-100000", "before-upgrade-3.1.0");
  const std::string no_manifest = Name("20261214-080000");
  const std::string no_app_db = Name("20261213-080000");
  const std::string not_stamp = Name("someday");
  MakeBackup(
      dir, manual,
      {{"app.db", "12345"}, {"manifest.json", ManifestText("manual", "2026-12-16T02:57:27.5Z")}});
  MakeBackup(
      dir, before_restore,
      {{"app.db", "1"}, {"manifest.json", ManifestText("restore", "2026-12-16T02:57:27.1Z")}});
  // The year 1 time is ZeroTime(), which counts as no time given, so created_at has to come from
  // the stamp in the folder's name.
  MakeBackup(dir, upgrade,
             {{"app.db", "1"}, {"manifest.json", ManifestText("upgrade", "0001-01-01T00:00:00Z")}});
  MakeBackup(dir, no_manifest, {{"app.db", "1"}});
  MakeBackup(dir, no_app_db, {{"manifest.json", ManifestText("schedule", "2026-12-13T06:00:00Z")}});
  MakeBackup(dir, not_stamp, {{"app.db", "1"}, {"manifest.json", "{}"}});
  // A sub-folder adds nothing to `bytes`; a link or file named like a backup is not one.
  MakeBackup(dir / manual, "sub", {{"big", std::string(1000, 'x')}});
  // Both names carry valid stamps from 2099, so an entry wrongly accepted would change the list of
  // names compared below.
  fs::create_directory_symlink(dir / manual, dir / Name("20991231-000000"));
  WriteText(dir / Name("20991230-000000"), "x");
  // Neither are the folders a backup or restore works in.
  fs::create_directory(dir / ".partial-123");
  fs::create_directory(dir / ".restoring-20261216-045727-0");
  fs::create_directory(dir / "before-restore-20261216-045727");

  // The order is by name, descending, not by created_at. "someday" comes first because letters
  // sort after digits, although its time is zero; the before-restore backup precedes the manual
  // one because a longer name sorts above its own prefix, although its manifest is 0.4 seconds
  // older.
  const std::vector<Info> list = List(dir, kListingZone);
  std::vector<std::string> names;
  for (const Info& info : list) names.push_back(info.name);
  EXPECT_EQ(names, (std::vector<std::string>{not_stamp, before_restore, manual, upgrade,
                                             no_manifest, no_app_db}));

  const auto stamp_time = [](std::string_view stamp) { return *ParseStamp(stamp, kListingZone); };
  const auto manifest_size = [](std::string_view reason, std::string_view created_at) {
    return static_cast<int64_t>(ManifestText(reason, created_at).size());
  };
  // What one listed backup should hold; the entries of `wants` stand in the same order as the
  // names above.
  struct Want {
    std::string reason, upgrade_to;
    absl::Time created_at;
    int64_t bytes;
    bool damaged;
  };
  // The bytes are the sizes of the files directly in the folder: 1 for app.db plus 2 for "{}" in
  // the first entry. A backup is damaged when manifest.json or app.db is missing, while an empty
  // manifest or a name without a stamp does not make it so.
  const std::vector<Want> wants{
      {"", "", ZeroTime(), 1 + 2, false},
      {"restore", "", *ParseRFC3339("2026-12-16T02:57:27.1Z"),
       1 + manifest_size("restore", "2026-12-16T02:57:27.1Z"), false},
      {"manual", "", *ParseRFC3339("2026-12-16T02:57:27.5Z"),
       5 + manifest_size("manual", "2026-12-16T02:57:27.5Z"), false},
      {"upgrade", "3.1.0", stamp_time("20261215-100000"),
       1 + manifest_size("upgrade", "0001-01-01T00:00:00Z"), false},
      {"", "", stamp_time("20261214-080000"), 1, true},
      {"schedule", "", *ParseRFC3339("2026-12-13T06:00:00Z"),
       manifest_size("schedule", "2026-12-13T06:00:00Z"), true},
  };
  for (size_t at = 0; at < wants.size(); ++at) {
    SCOPED_TRACE(list[at].name);
    EXPECT_EQ(list[at].reason, wants[at].reason);
    EXPECT_EQ(list[at].upgrade_to, wants[at].upgrade_to);
    EXPECT_EQ(list[at].created_at, wants[at].created_at);
    EXPECT_EQ(list[at].bytes, wants[at].bytes);
    EXPECT_EQ(list[at].damaged, wants[at].damaged);
    EXPECT_EQ(list[at].path, (dir / list[at].name).string());
  }
  // Without a manifest the counts are zero; a damaged backup that still has one reports its
  // counts.
  EXPECT_EQ(list[4].counts, Counts{});
  EXPECT_EQ(list[5].counts, (Counts{.users = 2, .sources = 1, .datasets = 3, .dataset_rows = 40}));
}

TEST(List, InfoJsonKeepsItsKeyOrder) {
  Info info{.name = "n",
            .path = "/b/n",
            .created_at = ZeroTime(),
            .reason = "upgrade",
            .upgrade_to = "3.1.0",
            .version = "3.0.0",
            .bytes = 7};
  // The inner ToJson builds the object and the outer one turns it into text, so this comparison
  // also fixes the order of the keys. `damaged` is false here and is left out.
  EXPECT_EQ(ks::ToJson(ToJson(info)),
            R"({"name":"n","path":"/b/n","created_at":"0001-01-01T00:00:00Z","reason":"upgrade",)"
            R"("upgrade_to":"3.1.0","version":"3.0.0","bytes":7,"counts":{"users":0,"sources":0,)"
            R"("datasets":0,"dataset_rows":0}})");
  info.upgrade_to.clear();
  info.damaged = true;
  const std::string json = ks::ToJson(ToJson(info));
  EXPECT_EQ(json.find("upgrade_to"), std::string::npos);
  EXPECT_NE(json.find(R"(,"damaged":true})"), std::string::npos);
}

TEST(Find, MatchesTheExactNameOnly) {
  ks::testing::TempDir tmp;
  const std::string older = Name("20261215-100000"), newer = Name("20261216-100000");
  MakeBackup(tmp.path(), older, {{"app.db", "1"}});
  MakeBackup(tmp.path(), newer, {{"app.db", "1"}});
  // Positions count from 0 in the listing's order, so the newer backup is 0 and the older one 1.
  const Found found = Find(tmp.path(), older, kListingZone);
  EXPECT_TRUE(found.found);
  EXPECT_EQ(found.position, 1);
  EXPECT_EQ(found.info.name, older);
  // The stamp has no letters, so the two names differ only if the brand's prefix has a lower-case
  // letter. A lookup by path could still find the folder on a file system that ignores case.
  std::string upper = older;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Found missing = Find(tmp.path(), upper, kListingZone);
  EXPECT_FALSE(missing.found);
  EXPECT_EQ(missing.position, -1);
  EXPECT_EQ(missing.info.name, "");
}

}  // namespace
}  // namespace ks::backup
