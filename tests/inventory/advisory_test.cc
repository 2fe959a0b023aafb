// Security advisories: reading ADVISORY.json, proving the zip, matching the findings, and the
// store that keeps the newest one.
#include "inventory/advisory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "inventory/advisory_fixture.h"
#include "release/fixtures.h"
#include "release/version.h"
#include "support/temp_dir.h"

namespace ks::inventory {
namespace {

using release::testing::SigningKey;
using release::testing::ZipItem;
using testing::AdvisorySpec;
using testing::AdvisoryZip;

// Runs `f` and gives the exception's text, or a fixed marker when nothing was thrown, so a call
// that wrongly succeeds fails the comparison instead of passing with an empty string. An exception
// not derived from std::exception passes through.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ParseAdvisory, RefusesWithTheFirstFault) {
  // Used only by the date loop below, which needs a finding that parses.
  const std::string ok_finding = R"({"id":"CVE-1","component":"zlib","versions":["1.0"]})";
  const struct {
    std::string json, error;
  } cases[] = {
      {"{", "ADVISORY.json cannot be read: "},
      {R"({"format":1,"id":"a","brand":"b","published":"2025-03-01","extra":1})",
       R"(ADVISORY.json cannot be read: json: unknown field "extra")"},
      {R"({"format":2,"id":"a","brand":"b","published":"2025-03-01"})",
       "ADVISORY.json is format 2; this program reads format 1"},
      {R"({"format":1,"id":"a","brand":"","published":"2025-03-01"})",
       "ADVISORY.json lacks its id, brand or date"},
      {R"({"format":1,"id":"a","brand":"b","published":"01/03/2025"})",
       R"(ADVISORY.json: the date "01/03/2025" is not YYYY-MM-DD)"},
      {R"({"format":1,"id":"a","brand":"b","published":"2025-02-30"})",
       R"(ADVISORY.json: the date "2025-02-30" is not YYYY-MM-DD)"},
      {R"({"format":1,"id":"a","brand":"b","published":"2025-03-01","findings":[{"id":"CVE-1"}]})",
       "ADVISORY.json lists a finding without its id or component"},
      {R"({"format":1,"id":"a","brand":"b","published":"2025-03-01","findings":[{"id":"CVE-1","component":"z"}]})",
       "ADVISORY.json: CVE-1 names no affected versions"},
      {R"({"format":1,"id":"a","brand":"b","published":"2025-03-01","findings":[{"id":"CVE-1","component":"z","versions":["1"],"severity":{"level":"high","cvss":1}}]})",
       R"(ADVISORY.json cannot be read: json: unknown field "cvss")"},
  };
  // Only the start is compared, since a message such as the one for a lone "{" goes on with the
  // parser's own words.
  for (const auto& c : cases)
    EXPECT_TRUE(ErrorOf([&] { ParseAdvisory(c.json); }).starts_with(c.error)) << c.json;
  // A plain date, a UTC time and a time with an offset are all accepted. 2025-02-30 above has the
  // right shape but is refused because that day does not exist.
  for (const char* date : {"2025-03-01", "2025-03-01T10:00:00Z", "2025-03-01T10:00:00+02:00"}) {
    const std::string json = std::string(R"({"format":1,"id":"a","brand":"b","published":")") +
                             date + R"(","findings":[)" + ok_finding + "]}";
    EXPECT_EQ(ParseAdvisory(json).findings.size(), 1u) << date;
  }
}

// The rows fix these rules: number parts compare as numbers (rc.2 before rc.10), a pre-release
// comes before its release, a numeric pre-release part comes before a word, build metadata after
// "+" is ignored, missing parts count as zero (2.0 equals 2.0.0), and leading text such as "GNU "
// or "v" is skipped. A distribution suffix counts as a pre-release, so 3.0.15-1~deb12u1 sorts
// before 3.0.15.
TEST(CompareComponentVersions, OrdersNumbersThenPreReleases) {
  const struct {
    std::string a, b;
    int want;
  } cases[] = {
      {"1.2.3-rc.1", "1.2.3", -1},
      {"1.2.3-alpha", "1.2.3-beta", -1},
      {"1.2.3-rc.2", "1.2.3-rc.10", -1},
      {"1.2.3-1", "1.2.3-alpha", -1},
      {"1.2.3+build.5", "1.2.3", 0},
      {"GNU 12.2.0", "GNU 12.10.0", -1},
      {"v1.4.1", "1.4.2", -1},
      {"2.0", "2.0.0", 0},
      {"1.2.3-rc", "1.2.3-rc.1", -1},
      {"3.0.15-1~deb12u1", "3.0.15", -1},
      {"10.0", "9.9", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareComponentVersions(c.a, c.b), c.want) << c.a << " vs " << c.b;
    // Swapping the arguments must flip the sign. The result is compared exactly, so the function
    // has to return -1, 0 or 1 and not just any negative or positive number.
    EXPECT_EQ(CompareComponentVersions(c.b, c.a), -c.want) << c.b << " vs " << c.a;
  }
}

// A patch suffix is joined with "-" to a plain release and with "." to one that already has a
// pre-release part, as in 3.1.0-intl.patch.1. An empty release fits nothing, not even a bare
// "-patch.1".
TEST(SameRelease, APatchFitsItsReleaseAndThatReleasesPatches) {
  EXPECT_TRUE(SameRelease("3.1.0", "3.1.0"));
  EXPECT_TRUE(SameRelease("3.1.0", "3.1.0-patch.2"));
  EXPECT_TRUE(SameRelease("3.1.0-intl", "3.1.0-intl.patch.1"));
  EXPECT_FALSE(SameRelease("3.1.0", "3.1.1"));
  EXPECT_FALSE(SameRelease("", "-patch.1"));
}

// Wraps one finding in an otherwise fixed advisory, so Match gives one result and the tests can
// read index 0.
Advisory WithFinding(AdvisoryFinding f) {
  return Advisory{.format = 1,
                  .id = "a",
                  .brand = "kestrane",
                  .published = "2026-03-01",
                  .findings = {std::move(f)}};
}

// The name is spelled "OpenSSL" while the findings say "openssl", so each match on it also proves
// that case is ignored. The ecosystem property is what a finding's own ecosystem is held against.
BOM Bill() {
  BOM bom;
  Component ssl{.type = "library",
                .name = "OpenSSL",
                .version = "1.4.1",
                .properties = {{"ks:ecosystem", "c"}}};
  bom.components = {
      ssl,
      {.type = "library", .name = "two", .version = "2.0", .properties = {{"ks:ecosystem", "c"}}}};
  return bom;
}

// A range runs from its first version up to, but not including, its second: 1.4.1 lies in {"0",
// "1.4.2"} but not in {"1.4.2", ""}. Finding 4 has a range open at both ends and still does not
// match, because its ecosystem is npm and the component's is c. In finding 5 one fitting range is
// enough, yet the reason lists every range and then every version.
TEST(Match, SaysWhetherAndWhyTheProgramIsAffected) {
  const BOM bom = Bill();
  const struct {
    AdvisoryFinding finding;
    bool affects;
    std::string installed, why;
  } cases[] = {
      {{.id = "1", .component = "openssl", .ecosystem = "c", .affected = {{"0", "1.4.2"}}},
       true,
       "1.4.1",
       "This program has openssl 1.4.1, an affected version (before 1.4.2)."},
      {{.id = "2", .component = "openssl", .affected = {{"1.4.2", ""}}},
       false,
       "1.4.1",
       "This program has openssl 1.4.1, which is not an affected version."},
      {{.id = "3", .component = "two", .versions = {"2.0.0"}},
       true,
       "2.0",
       "This program has two 2.0, an affected version (2.0.0)."},
      {{.id = "4", .component = "openssl", .ecosystem = "npm", .affected = {{}}},
       false,
       "",
       "openssl is not in this program."},
      {{.id = "5",
        .component = "two",
        .affected = {{"1.0", "2.1"}, {"", ""}, {"3", ""}},
        .versions = {"9", "10"}},
       true,
       "2.0",
       "This program has two 2.0, an affected version (from 1.0 before 2.1; every version; no fix "
       "yet; from 3; no fix yet; 9, 10)."},
  };
  for (const auto& c : cases) {
    const auto matches = Match(WithFinding(c.finding), &bom, "3.1.0", nullptr);
    // Each finding yields a result even when it does not affect the program, so callers can show
    // why.
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].affects, c.affects) << c.finding.id;
    EXPECT_EQ(matches[0].installed, c.installed) << c.finding.id;
    EXPECT_EQ(matches[0].why, c.why) << c.finding.id;
  }
  // With no bill of materials at all, the finding is still reported, worded as for a component
  // that is absent.
  const auto none = Match(WithFinding({.id = "6", .component = "openssl", .versions = {"1"}}),
                          nullptr, "3.1.0", nullptr);
  EXPECT_EQ(none[0].why, "openssl is not in this program.");
  const auto json = ToJson(Match(WithFinding(cases[0].finding), &bom, "3.1.0", nullptr)[0]);
  EXPECT_EQ(json["component"], "openssl") << "the finding's keys stand at the top level";
  EXPECT_EQ(json["affects"], true);
}

// Two of the three patches are for 3.1.0, and the later one wins. The patch for 3.0.0 stands last
// in the list, so picking the last entry without checking its release would fail here.
TEST(Match, OffersTheLastFittingPatchWhileTheReleaseIsBeforeIt) {
  AdvisoryFinding f{.id = "1", .component = "openssl", .versions = {"1.4.1"}};
  f.patches = {{.for_release = "3.1.0", .version = "3.1.0-patch.1"},
               {.for_release = "3.1.0", .version = "3.1.0-patch.3"},
               {.for_release = "3.0.0", .version = "3.0.0-patch.9"}};
  const BOM bom = Bill();
  const VersionOrder order = [](std::string_view a, std::string_view b) {
    return release::CompareVersions(a, b);
  };
  const auto patch_of = [&](std::string_view release, const VersionOrder& compare) -> std::string {
    const auto m = Match(WithFinding(f), &bom, release, compare)[0];
    return m.patch ? m.patch->version : "none";
  };
  // Without an order function, fitting the release is enough for a patch to be offered.
  EXPECT_EQ(patch_of("3.1.0", nullptr), "3.1.0-patch.3");
  EXPECT_EQ(patch_of("3.1.0", order), "3.1.0-patch.3");
  EXPECT_EQ(patch_of("3.1.0-patch.2", order), "3.1.0-patch.3");
  // The release must come strictly before the patch: 3.1.0-patch.2 is still offered patch.3, but
  // 3.1.0-patch.3 is not.
  EXPECT_EQ(patch_of("3.1.0-patch.3", order), "none") << "already at the patch";
  EXPECT_EQ(patch_of("3.1.1", order), "none");
  EXPECT_EQ(patch_of("3.1.0-patch.2",
                     [](std::string_view, std::string_view) -> int {
                       throw InvalidArgument("cannot order");
                     }),
            "3.1.0-patch.3")
      << "an order that fails offers the patch";
}

class AdvisoryZipTest : public ::testing::Test {
 protected:
  ks::testing::TempDir dir_;
  // Members are built in declaration order and the key takes the folder's path, so `dir_` has to
  // stay above it.
  SigningKey key_{dir_.path()};
  std::string Zip(const AdvisorySpec& spec = {}) { return AdvisoryZip(dir_.path(), key_, spec); }
  // A zip holding ADVISORY.json twice (libzip itself writes a name once), written by hand.
  std::string Twice() {
    // Size and checksum are right for both copies. The zip has no manifest or signature either, so
    // the expected message also shows that the repeated name is reported before those are missed.
    const std::string advisory = testing::AdvisoryJson({});
    std::vector<release::testing::RawItem> items;
    for (int copy = 0; copy < 2; ++copy) {
      items.push_back({.name = "Kestrane-advisory-2026-03/ADVISORY.json",
                       .data = advisory,
                       .stated_size = static_cast<uint32_t>(advisory.size()),
                       .crc = release::testing::Crc32(advisory)});
    }
    return release::testing::RawZip(items);
  }
  // The error VerifyAdvisory gives for a zip under the fixture's own key, or ErrorOf's marker if
  // the zip is accepted.
  std::string Refusal(const std::string& zip, std::string_view brand = "kestrane") {
    return ErrorOf([&] { VerifyAdvisory(zip, key_.public_key(), brand); });
  }
};

TEST_F(AdvisoryZipTest, ASignedAdvisoryIsProvedInOneFolder) {
  const auto [advisory, files] = VerifyAdvisory(Zip(), key_.public_key(), "kestrane");
  EXPECT_EQ(advisory.id, "2026-03");
  EXPECT_EQ(files.size(), 3u);
  // An empty string is a set value here and differs from leaving the folder unset, which would
  // give the default one.
  AdvisorySpec top{.folder = ""};
  EXPECT_EQ(VerifyAdvisory(Zip(top), key_.public_key(), "kestrane").first.id, "2026-03")
      << "files at the top level";
  // These entries are added after signing and stand in no manifest, and "__MACOSX" would count as
  // a second folder. The zip passes because they are dropped before those checks, which is why
  // three files remain.
  AdvisorySpec litter{
      .extra = {{"__MACOSX/Kestrane-advisory-2026-03/._ADVISORY.json", "x", std::nullopt},
                {"Kestrane-advisory-2026-03/._MANIFEST.json", "x", std::nullopt}}};
  EXPECT_EQ(VerifyAdvisory(Zip(litter), key_.public_key(), "kestrane").second.size(), 3u)
      << "archive tools' litter";
}

TEST_F(AdvisoryZipTest, RefusesWhatIsNotTheSignedAdvisory) {
  // The second key is made in a folder of its own, apart from the fixture's key. Only the zip's
  // bytes leave the lambda.
  const std::string other_key_zip = [&] {
    std::filesystem::create_directories(dir_.path() / "other");
    SigningKey other(dir_.path() / "other");
    return AdvisoryZip(dir_.path(), other, {});
  }();
  // Most rows start from a properly signed zip and change one thing, so the message names the
  // check that caught it. With `brand` set to "other", manifest and ADVISORY.json still agree with
  // each other and only the expected brand differs. In the last row the manifest is made over the
  // replaced text, so signature and file list hold, and the refusal comes from id 2026-04 against
  // 2026-03.
  const struct {
    std::string name, zip, error;
  } cases[] = {
      {"no zip", "plain text",
       "it is not a zip file (an advisory is a .zip with ADVISORY.json inside)"},
      {"two folders", Zip({.extra = {{"Other/notes.txt", "x", std::nullopt}}}),
       "it holds more than one folder: an advisory is one folder"},
      {"too deep", Zip({.extra = {{"Kestrane-advisory-2026-03/a/b.txt", "x", std::nullopt}}}),
       "it holds Kestrane-advisory-2026-03/a/b.txt: an advisory holds ADVISORY.json and its "
       "signature only"},
      {"climbing", Zip({.extra = {{"../x", "x", std::nullopt}}}),
       "it holds ../x: an advisory holds ADVISORY.json"},
      {"a link", Zip({.extra = {{"Kestrane-advisory-2026-03/link", "/etc/passwd", 0120777}}}),
       "it holds Kestrane-advisory-2026-03/link:"},
      {"an unlisted file",
       Zip({.extra = {{"Kestrane-advisory-2026-03/notes.txt", "x", std::nullopt}}}),
       "its files are not as signed: "},
      {"twice", Twice(), "it holds ADVISORY.json twice"},
      {"another key", other_key_zip,
       "its signature is not valid for the release key built into this program ("},
      {"a package", Zip({.platform = "linux-x64"}),
       "it is signed as a package (linux-x64), not as an advisory"},
      {"another brand", Zip({.brand = "other"}), "it is an advisory for another product (other)"},
      {"a folder for another id", Zip({.folder = "Kestrane-advisory-2026-02"}),
       "its folder Kestrane-advisory-2026-02 is not named for the advisory 2026-03"},
      {"an advisory unlike its manifest",
       Zip({.advisory_json =
                R"({"format":1,"id":"2026-04","brand":"kestrane","published":"2026-03-01"})"}),
       "ADVISORY.json does not match its signed manifest (brand or id)"},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(Refusal(c.zip).starts_with(c.error)) << c.name << ": " << Refusal(c.zip);
  // Having no key is an error of its own, so a zip is never accepted unproved.
  EXPECT_EQ(ErrorOf([&] { VerifyAdvisory(Zip(), std::nullopt, "kestrane"); }),
            "this build cannot verify advisories: no release key is built into this program (a "
            "development build)");
}

TEST_F(AdvisoryZipTest, FourMebibytesAreReadAndOneByteMoreIsNot) {
  std::string big = Zip();
  // Zero bytes pad the zip to one past the limit. The subtraction is unsigned, so the made zip
  // must itself be smaller than the limit.
  EXPECT_TRUE(
      Refusal(big + std::string(kMaxAdvisoryBytes + 1 - big.size(), '\0'))
          .starts_with("it is larger than 4 MB: an advisory is small; is it the right file?"));
  // Trailing bytes hide the zip's end record, so on exactly 4 MiB only the size check is asserted.
  EXPECT_FALSE(
      Refusal(big + std::string(kMaxAdvisoryBytes - big.size(), '\0')).starts_with("it is larger"));
}

// The zeros deflate to little, so the zip as a whole stays under the size limit and the refusal
// has to come from the entry's size.
TEST_F(AdvisoryZipTest, AnEntryStatingMoreThanFourMebibytesIsRefused) {
  const std::string zip = release::testing::RawZip(
      {{.name = "Kestrane-advisory-2026-03/ADVISORY.json",
        .data = release::testing::DeflatedZeros(kMaxAdvisoryBytes + (1 << 20)),
        .deflated = true,
        .stated_size = static_cast<uint32_t>(kMaxAdvisoryBytes + 1),
        .crc = 0}});
  EXPECT_EQ(Refusal(zip), "ADVISORY.json is too large");
}

class AdvisoryStoreTest : public AdvisoryZipTest {
 protected:
  // Neither "manager" nor "advisory" is created here, so the first Save has to make both. Each
  // call returns a new store on the same folder, as the kept advisory lives on disk.
  AdvisoryStore Store() const {
    return {.dir = (dir_.path() / "manager" / "advisory").string(),
            .key = key_.public_key(),
            .brand = "kestrane"};
  }
};

TEST_F(AdvisoryStoreTest, KeepsTheNewestAndRefusesAnOlderOne) {
  const AdvisoryStore store = Store();
  // An empty store is a normal state: Load returns no value and does not throw.
  EXPECT_FALSE(store.Load().has_value()) << "nothing kept yet";
  // Save returns what it kept and what it replaced. The time is fixed to a whole second so that it
  // can be compared exactly after going through the disk.
  const auto [kept, previous] = store.Save(Zip({.id = "2026-03", .published = "2026-03-01"}),
                                           "manager", absl::FromUnixSeconds(1772400000));
  EXPECT_FALSE(previous.has_value());
  EXPECT_EQ(kept.fingerprint, release::Fingerprint(key_.public_key()));
  const auto loaded = store.Load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->advisory.id, "2026-03");
  EXPECT_EQ(loaded->loaded_by, "manager");
  EXPECT_EQ(loaded->loaded_at, absl::FromUnixSeconds(1772400000));
  // The folder must be open to its owner alone, with no group or other bits.
  EXPECT_EQ(std::filesystem::status(store.dir).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);

  // Caught by type and not through ErrorOf, since callers tell an older advisory apart from other
  // failures. Any other exception leaves the test and fails it.
  try {
    store.Save(Zip({.id = "2026-02", .published = "2026-02-01T10:00:00Z"}), "manager", absl::Now());
    ADD_FAILURE() << "an older advisory was kept";
  } catch (const OlderAdvisory& e) {
    EXPECT_EQ(std::string(e.what()),
              "older advisory: 2026-02 was published 2026-02-01T10:00:00Z, before the advisory "
              "loaded now (2026-03, "
              "2026-03-01); the newest is kept");
  }
  // A refused Save must leave the kept advisory as it was.
  EXPECT_EQ(store.Load()->advisory.id, "2026-03");
  // Only a strictly earlier date is refused. 2026-03b has the same date as 2026-03, so it takes
  // its place, and the replaced one comes back as `previous`.
  const auto same_day =
      store.Save(Zip({.id = "2026-03b", .published = "2026-03-01"}), "", absl::Now());
  ASSERT_TRUE(same_day.second.has_value());
  EXPECT_EQ(same_day.second->advisory.id, "2026-03");
  EXPECT_EQ(store.Load()->advisory.id, "2026-03b") << "the same date replaces";
  // Neither the ".old" folder nor a ".advisory-" one may remain beside the store once Save has
  // returned.
  EXPECT_FALSE(std::filesystem::exists(store.dir + ".old"));
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "manager")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".advisory-"))
        << "no temporary folder is left";
  }
}

TEST_F(AdvisoryStoreTest, AFileEditedOnDiskIsReportedAndDoesNotBlockANewUpload) {
  const AdvisoryStore store = Store();
  store.Save(Zip(), "manager", absl::Now());
  // One added space leaves the JSON valid, so only the comparison with the signed manifest can
  // notice it. The stream is a temporary that closes at the end of the statement, so the byte is
  // on disk before Load reads.
  std::ofstream(std::filesystem::path(store.dir) / "ADVISORY.json", std::ios::app) << " ";
  const std::string error = ErrorOf([&] { store.Load(); });
  EXPECT_TRUE(error.starts_with("the advisory kept in " + store.dir +
                                " no longer checks: its files are not as signed: "))
      << error;
  // 2026-01-01 is before the kept 2026-03-01 and would be refused as older if the damaged advisory
  // still counted.
  const auto [kept, previous] =
      store.Save(Zip({.id = "2026-01", .published = "2026-01-01"}), "manager", absl::Now());
  EXPECT_FALSE(previous.has_value()) << "a kept advisory that no longer checks counts as none";
  EXPECT_EQ(store.Load()->advisory.id, "2026-01");

  // The same folder now holds a valid advisory, but `key` is left unset, so Load must fail and not
  // return it unproved.
  const AdvisoryStore keyless{.dir = store.dir, .brand = "kestrane"};
  EXPECT_EQ(ErrorOf([&] { keyless.Load(); }),
            "this build cannot verify advisories: no release key is built into this program (a "
            "development build)");
}

TEST_F(AdvisoryStoreTest, TenUploadsAtOnceKeepTheNewest) {
  std::vector<std::string> zips;
  // All zips are made before the threads start, so only Save runs at once. Dates are padded to two
  // digits but ids are not: as text "2026-04-10" sorts before "2026-04-2", so ordering by id would
  // keep the wrong one.
  for (int day = 1; day <= 10; ++day) {
    const std::string date = absl::StrFormat("2026-04-%02d", day);
    zips.push_back(Zip({.id = "2026-04-" + std::to_string(day), .published = date}));
  }
  const AdvisoryStore store = Store();
  std::vector<std::thread> uploads;
  // The newest is started first, so the older ones tend to arrive after it, though the real order
  // is up to the scheduler. Whichever way it falls, day 10 must be what stays.
  for (int i = 9; i >= 0; --i) {
    // `i` is copied because the loop changes it while threads run. The store and zips are taken by
    // reference, which holds because every thread is joined before they go out of scope.
    uploads.emplace_back([&, i] {
      try {
        // Being refused as older is an expected outcome. Any other exception would leave the
        // thread and end the whole test program.
        store.Save(zips[static_cast<size_t>(i)], "manager", absl::Now());
      } catch (const OlderAdvisory&) {  // a newer one came first
      }
    });
  }
  for (std::thread& t : uploads) t.join();
  EXPECT_EQ(store.Load()->advisory.id, "2026-04-10");
}

}  // namespace
}  // namespace ks::inventory
