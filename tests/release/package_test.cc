/*
 * Builds small zips, runs Inspect on them and compares the resulting Package, or the exact refusal
 * text, with what is expected. The fixture's helpers share one path: items are written to a zip in
 * a temporary folder, opened, and inspected for the test brand on linux/amd64; one helper returns
 * the Package, the other only the error's text. Raw zips made in memory serve the cases with
 * stated sizes of gigabytes and a NUL in a name. The smaller functions, such as Escapes and
 * PackageVersion, are called directly, and the readers of notes and patches work on a Package from
 * the fixture.
 */
#include "release/package.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "release/fixtures.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::release {
namespace {

using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::TempDir;
using testing::RawItem;
using testing::ZipItem;

// Ends in linux-x64 to fit the linux/amd64 the fixture inspects for; a folder ending in
// windows-x64 is refused further down.
constexpr char kFolder[] = "Kestrane3-server-3.0.0-intl-rc.9-linux-x64";

// The three entries every server package needs, under `prefix`.
std::vector<ZipItem> Needed(const std::string& prefix = std::string(kFolder) + "/") {
  // The text "notes" is five bytes long, which the ReadAll limits of 4 and 5 in the last test rely
  // on.
  return {{prefix + "INSTALL-SERVER.txt", "notes", {}},
          {prefix + "kestrane.env.example", "KS_PORT=1", {}},
          {prefix + "Kestrane", "program", {}}};
}

// Takes `items` by value, so the caller's list stays as it was. The extra items go to the end,
// which matters where a test expects `odd` in order or needs an entry to be the second of its
// name.
std::vector<ZipItem> Plus(std::vector<ZipItem> items, const std::vector<ZipItem>& more) {
  items.insert(items.end(), more.begin(), more.end());
  return items;
}

class InspectPackage : public ::testing::Test {
 protected:
  // The zip gets a real file name because the name is part of the result: it supplies the
  // package's name when there is no single top folder, and it opens the refusals.
  Package Inspected(const std::vector<ZipItem>& items, const std::string& zip_name = "pkg.zip") {
    const auto path = dir_ / zip_name;
    testing::WriteZip(path, items);
    return Inspect(Zip::Open(path), path, testing::TestBrand(), "linux", "amd64");
  }
  // Drops the Package and keeps the error's text, or kNoError when the zip passes.
  std::string Refusal(const std::vector<ZipItem>& items, const std::string& zip_name = "pkg.zip") {
    return ErrorOf([&] { Inspected(items, zip_name); });
  }
  TempDir dir_;
};

TEST_F(InspectPackage, NamesThePackageAfterItsOneTopFolder) {
  // The zip's name shares nothing with the folder's, so the name and platform expected below can
  // only come from the folder. The entry for the folder itself must not turn up among the files.
  const Package pkg =
      Inspected(Plus({{std::string(kFolder) + "/", "", {}}}, Needed()), "download (1).zip");
  EXPECT_EQ(pkg.name, kFolder);
  EXPECT_TRUE(pkg.top);
  EXPECT_EQ(pkg.platform, "linux-x64");
  ASSERT_TRUE(pkg.program.has_value());
  EXPECT_EQ(pkg.program->name, std::string(kFolder) + "/Kestrane");
  std::vector<std::string> paths;
  for (const auto& [path, entry] : pkg.files) paths.push_back(path);
  // Keys are paths below the top folder, in byte order: capitals sort before small letters, so
  // Kestrane precedes kestrane.env.example although it was added after it.
  EXPECT_EQ(paths,
            (std::vector<std::string>{"INSTALL-SERVER.txt", "Kestrane", "kestrane.env.example"}));
  EXPECT_TRUE(pkg.odd.empty());
}

TEST_F(InspectPackage, TakesTheNameFromTheZipWithoutOneTopFolder) {
  const std::pair<std::vector<ZipItem>, std::string> cases[] = {
      {Needed(""), "Kestrane3-server-3.0.1-linux-x64.zip"},
      // No ".zip": everything from the last "." goes.
      {Needed(""), "Kestrane3-server-3.0.0-rc.9"},
      // A top folder and a file at the root: no single top.
      {Plus(Needed(""), {{"extra/readme.txt", "x", {}}}), "Kestrane3-server-3.0.1-linux-x64.zip"},
  };
  // names[i] belongs to cases[i], so a new case needs its name at the same place; the loop takes
  // its length from `cases` alone.
  const std::string names[] = {"Kestrane3-server-3.0.1-linux-x64", "Kestrane3-server-3.0.0-rc",
                               "Kestrane3-server-3.0.1-linux-x64"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].second);
    const Package pkg = Inspected(cases[i].first, cases[i].second);
    EXPECT_EQ(pkg.name, names[i]);
    EXPECT_FALSE(pkg.top);
  }
  // The name was cut to Kestrane3-server-3.0.0-rc, which ends in no platform; that gives an empty
  // platform, not an error.
  EXPECT_EQ(Inspected(Needed(""), "Kestrane3-server-3.0.0-rc.9").platform, "");
}

TEST_F(InspectPackage, PutsEntriesThatDoNotBelongInOdd) {
  const std::string top = std::string(kFolder) + "/";
  const Package pkg = Inspected(Plus(Needed(), {{"__MACOSX/", "", {}},
                                                {"__MACOSX/._Kestrane", "x", {}},
                                                {top + "docs/._guide.txt", "x", {}},
                                                {"./" + top + "INSTALL-SERVER.txt", "again", {}}}));
  EXPECT_TRUE(pkg.top);  // "__MACOSX/" is no second top
  // `odd` keeps full zip names in the order of the entries. Without its leading "./" the last
  // entry has the same path as the first INSTALL-SERVER.txt, hence "(twice)".
  EXPECT_EQ(pkg.odd,
            (std::vector<std::string>{"__MACOSX/", "__MACOSX/._Kestrane", top + "docs/._guide.txt",
                                      "./" + top + "INSTALL-SERVER.txt (twice)"}));
  // Of two entries for one path, the later one is kept in `files`.
  EXPECT_EQ(pkg.files.at("INSTALL-SERVER.txt").name, "./" + top + "INSTALL-SERVER.txt");
}

TEST_F(InspectPackage, RefusesWhatCannotBeAServerPackageInStepOrder) {
  // The cases follow the order of the checks. Both desktop zips also lack INSTALL-SERVER.txt, so
  // their message shows that the edition is judged before that file is missed. The Other-server
  // zip has the file and gets further, to a message that joins its three faults with "; ".
  const std::string top = std::string(kFolder) + "/";
  const std::string n = "pkg.zip is refused: ";
  const struct {
    // The mode in an item's third field makes an entry a link or a FIFO, whatever its content.
    std::vector<ZipItem> items;
    std::string error;
  } cases[] = {
      {Plus(Needed(), {{top + "lib", "target", S_IFLNK | 0777}}),
       n + top + "lib is not a plain file (a link?); a package holds plain files only"},
      {Plus(Needed(), {{top + "fifo", "", S_IFIFO | 0644}}),
       n + top + "fifo is not a plain file (a link?); a package holds plain files only"},
      {Plus(Needed(), {{"../x", "x", {}}}),
       n + "the entry ../x names a place outside the package's folder"},
      {Plus(Needed(), {{"C:x", "x", {}}}),
       n + "the entry C:x names a place outside the package's folder"},
      {Plus(Needed(), {{"/etc/x", "x", {}}}),
       n + "the entry /etc/x names a place outside the package's folder"},
      {Plus(Needed(), {{"\\x", "x", {}}}),
       n + "the entry \\x names a place outside the package's folder"},
      {Plus(Needed(), {{top + "a\\..\\..\\x", "x", {}}}),
       n + "the entry " + top + "a\\..\\..\\x names a place outside the package's folder"},
      {{{top + "README-FIRST.txt", "", {}}, {top + "kestrane.env.example", "", {}}},
       "pkg.zip is the desktop edition's package; the server needs the server package, "
       "Kestrane3-server-<version>-linux-x64.zip"},
      {{{top + "Kestrane 3.app/Contents/Info.plist", "", {}}},
       "pkg.zip is the desktop edition's package; the server needs the server package, "
       "Kestrane3-server-<version>-linux-x64.zip"},
      {{{top + "notes.txt", "", {}}},
       "pkg.zip is not a Kestrane server package: it has no INSTALL-SERVER.txt"},
      {{{"Other-server-1.0.0-linux-x64/INSTALL-SERVER.txt", "", {}}},
       "pkg.zip is not a Kestrane server package for this computer (another brand's, or another "
       "system's): its name does not start with Kestrane3-server-; it has no kestrane.env.example; "
       "it has no program called Kestrane"},
      {Needed("Kestrane3-server-3.0.0-intl-rc.9-windows-x64/"),
       "pkg.zip is for windows-x64; this computer needs the linux-x64 package"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(Refusal(c.items), c.error);
  }
  // A package for Windows needs the program with ".exe"; an app bundle beside
  // INSTALL-SERVER.txt does not matter; no platform in the name passes.
  EXPECT_EQ(Refusal(Plus(Needed(), {{top + "Tray.app/x", "", {}}})), kNoError);
  EXPECT_EQ(Refusal(Needed("Kestrane3-server-3.0.0/")), kNoError);
}

TEST_F(InspectPackage, CountsEntriesBeforeLookingAtAny) {
  std::vector<ZipItem> items = Needed();
  const std::filesystem::path folder = std::filesystem::path(kFolder) / "f";
  // Grows the list from 3 entries to exactly 10000, the largest count that passes. The current
  // size doubles as a unique file name, from f/3 to f/9999.
  while (items.size() < 10000) {
    items.push_back({(folder / std::to_string(items.size())).string(), "", {}});
  }
  EXPECT_EQ(Refusal(items), kNoError);
  // This name would be refused by itself, so getting the count message proves that the count comes
  // first.
  items.push_back({"../escapes", "", {}});
  EXPECT_EQ(Refusal(items),
            "pkg.zip is not a Kestrane server package: it has 10001 entries (a package has a few)");
}

TEST_F(InspectPackage, LimitsTheStatedSizesToTwoGigabytes) {
  constexpr uint32_t kGiB = 1u << 30;
  // The raw entries state a size without holding the bytes, so gigabytes can be tested with empty
  // content.
  auto zip_stating = [&](uint32_t last) {
    const std::string top = std::string(kFolder) + "/";
    return testing::RawZip({{top + "INSTALL-SERVER.txt", "", false, kGiB, 0},
                            {top + "kestrane.env.example", "", false, 0, 0},
                            {top + "Kestrane", "", false, last, 0}});
  };
  // "p.zip" only names the package in messages; the bytes come from memory and no such file is
  // written.
  auto refusal = [&](uint32_t last) {
    return ErrorOf([&] {
      Inspect(Zip::FromBytes(zip_stating(last)), "p.zip", testing::TestBrand(), "linux", "amd64");
    });
  };
  // 1 GiB + 1 GiB is 2147483648 bytes, exactly the limit, and passes; one byte more is refused.
  EXPECT_EQ(refusal(kGiB), kNoError);
  EXPECT_EQ(refusal(kGiB + 1),
            "p.zip is not a Kestrane server package: its files unpack to more than 2 GB");
  // One entry can break the limit alone: 2 * kGiB + 1 is 2147483649 and still fits in uint32_t.
  // The zip also lacks INSTALL-SERVER.txt, so the sizes are judged before the needed files.
  const std::string one_entry = ErrorOf([&] {
    Inspect(Zip::FromBytes(testing::RawZip({{"Kestrane", "", false, 2 * kGiB + 1, 0}})), "p.zip",
            testing::TestBrand(), "linux", "amd64");
  });
  EXPECT_EQ(one_entry,
            "p.zip is not a Kestrane server package: its files unpack to more than 2 GB");
}

TEST_F(InspectPackage, ChecksTheWholeNameOfAnEntryWithANul) {
  // The zip library shows a NUL in a name as a blank, so what follows it is still checked.
  const std::string name = std::string(kFolder) + std::string("/a\0/../../x", 11);
  const std::string zip = testing::RawZip({{name, "x", false, 1, testing::Crc32("x")}});
  EXPECT_EQ(ErrorOf([&] {
              Inspect(Zip::FromBytes(zip), "p.zip", testing::TestBrand(), "linux", "amd64");
            }),
            "p.zip is refused: the entry " + std::string(kFolder) +
                "/a /../../x names a place outside the package's folder");
}

TEST(Escapes, FindsNamesThatClimbOut) {
  // ".." counts only as a whole part between slashes or backslashes, so "a..b" and "..a/b" pass.
  // "a/../b" is refused even though it would end up inside the folder again.
  const std::pair<const char*, bool> cases[] = {
      {"a/b", false}, {"a..b", false}, {"..a/b", false}, {"..", true},  {"a/../b", true},
      {"a/..", true}, {"/a", true},    {"\\a", true},    {"C:a", true}, {"a\\..\\b", true},
  };
  for (const auto& [name, escapes] : cases) EXPECT_EQ(Escapes(name), escapes) << name;
}

TEST(PackageVersion, ReadsTheVersionFromThePackageName) {
  // The version is what remains between "Kestrane3-server-" and "-windows-x64".
  EXPECT_EQ(PackageVersion("Kestrane3-server-3.0.1-windows-x64", "Kestrane3", "windows-x64"),
            "3.0.1");
  EXPECT_EQ(PackageVersion("Kestrane3-server-3.0.0-rc.9-linux-x64", "Kestrane3", "linux-x64"),
            "3.0.0-rc.9");
  // Without a platform the end of the version cannot be told, so the answer is empty, as it is for
  // a name with another start.
  EXPECT_EQ(PackageVersion("Kestrane3-server-3.0.1-linux-x64", "Kestrane3", ""), "");
  EXPECT_EQ(PackageVersion("Other-server-3.0.1-linux-x64", "Kestrane3", "linux-x64"), "");
  EXPECT_EQ(Platform("darwin", "arm64"), "macos-apple-silicon");
  EXPECT_EQ(Platform("linux", "riscv64"), "");
  // Ties this test to linux-x64 machines; elsewhere the expectation does not hold.
  EXPECT_EQ(Platform(ThisOs(), ThisArch()), "linux-x64");
}

TEST_F(InspectPackage, ReadsTheSmallFilesWithinTheirLimits) {
  const std::string top = std::string(kFolder) + "/";
  const std::string patch =
      R"({"format":1,"base":"3.0.0","version":"3.0.0-patch.1","changes":[{"name":"a","to":"2"}]})";
  Package pkg = Inspected(Plus(Needed(), {{top + "RELEASE-NOTES.txt", std::string(70000, 'n'), {}},
                                          {top + "RELEASE-NOTES.md", "\n # News \n", {}},
                                          {top + "PATCH.json", patch, {}}}));
  // The notes come from the .md file although a 70000-byte .txt lies beside it, and the blanks and
  // line breaks around them are cut off.
  EXPECT_EQ(ReleaseNotes(pkg), "# News");
  ASSERT_TRUE(PatchNotes(pkg).has_value());
  EXPECT_EQ(PatchNotes(pkg)->Summary(),
            "Patch for 3.0.0: a (new) → 2; fixes no known vulnerability");
  // The limit itself is allowed: five bytes fail against 4 and pass against 5.
  EXPECT_EQ(ErrorOf([&] { ReadAll(*pkg.zip, pkg.files.at("INSTALL-SERVER.txt"), 4); }),
            top + "INSTALL-SERVER.txt is too big");
  EXPECT_EQ(ReadAll(*pkg.zip, pkg.files.at("INSTALL-SERVER.txt"), 5), "notes");

  pkg = Inspected(Plus(Needed(), {{top + "PATCH.json", "{\"format\":3}", {}}}));
  EXPECT_EQ(ReleaseNotes(pkg), "");
  // A PATCH.json that cannot be read is an error, while a package without one gives an empty
  // optional, so callers can tell the two apart.
  EXPECT_EQ(ErrorOf([&] { PatchNotes(pkg); }),
            "PATCH.json is format 3; this program reads format 1");
  EXPECT_FALSE(PatchNotes(Inspected(Needed())).has_value());
}

}  // namespace
}  // namespace ks::release
