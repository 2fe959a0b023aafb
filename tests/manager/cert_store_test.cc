// The certificate store's folders and the state file.
#include "manager/cert_store.h"

#include <absl/strings/str_format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "base/files.h"
#include "base/time.h"
#include "certs/describe.h"
#include "certs/generate.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::TempDir;

// Runs the certificate store and its state file against real temporary folders and checks names,
// modes, owners and contents on disk. Storing makes one folder per certificate and second, pruning
// removes old folders that no kept path protects, and the state file must load back as it was
// saved. The time is fixed so that folder names and saved times can be written out in full: this
// one gives the prefix 20260305-143000.
const absl::Time kStoredAt =
    absl::FromCivil(absl::CivilSecond(2026, 3, 5, 14, 30, 0), absl::UTCTimeZone());

// lstat looks at the entry itself and does not follow a link. The mask keeps the permission bits
// together with set-uid, set-gid and sticky, so an unexpected special bit fails the comparison as
// well.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Directory iteration has no fixed order, so the names are collected in a set before they are
// compared.
std::set<std::string> NamesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

TEST(StoreCertificate, MakesOneFolderOfTwoExclusiveFilesPerCertificateAndSecond) {
  TempDir dir;
  const certs::Bundle bundle = certs::SelfSigned({"intranet.example"}, 30, kStoredAt);
  const StoredFiles files = StoreCertificate(dir.path().string(), bundle, kStoredAt);

  const std::string digits = certs::Fingerprint(bundle.leaf.get());
  std::string expected_name = "20260305-143000-";
  // Seventeen characters of the fingerprint are six pairs of digits and five colons. Without the
  // colons and in lower case, AB:CD:EF:01:23:45 becomes abcdef012345, the twelve digits that end
  // the folder's name.
  for (char c : digits.substr(0, 17)) {
    if (c != ':') expected_name += static_cast<char>(std::tolower(c));
  }
  const fs::path folder = dir / "tls" / expected_name;
  EXPECT_EQ(files.cert, (folder / "cert.pem").string());
  EXPECT_EQ(files.key, (folder / "key.pem").string());
  EXPECT_EQ(NamesIn(folder), (std::set<std::string>{"cert.pem", "key.pem"}));
  // Only the owner can enter the store and the new folder. The key is closed to others by its own
  // mode too, while the certificate's mode would let anyone read it.
  EXPECT_EQ(ModeOf(dir / "tls"), 0700u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(files.key), 0600u);
  EXPECT_EQ(ModeOf(files.cert), 0644u);
  EXPECT_EQ(ReadFile(files.cert), certs::CertPem(bundle));
  EXPECT_EQ(ReadFile(files.key), certs::KeyPem(bundle.key.get()));
  EXPECT_TRUE(IsManaged(dir.path().string(), files.cert));
  // The sibling's path also begins with the text of the store's path, so IsManaged has to compare
  // whole path components and not just a prefix.
  EXPECT_FALSE(IsManaged(dir.path().string(), (dir / "tls-other" / "cert.pem").string()));

  // Within the same second the folder exists: refused, the first folder untouched.
  EXPECT_NE(ErrorOf([&] { StoreCertificate(dir.path().string(), bundle, kStoredAt); }), kNoError);
  EXPECT_EQ(ReadFile(files.cert), certs::CertPem(bundle));
  // One second later the time part becomes 143001, so the same certificate gets a second folder
  // beside the first.
  const StoredFiles later =
      StoreCertificate(dir.path().string(), bundle, kStoredAt + absl::Seconds(1));
  EXPECT_NE(later.cert, files.cert);
  EXPECT_EQ(NamesIn(dir / "tls").size(), 2u);
}

TEST(StoreCertificate, RefusesAStoreThatIsNotAFolderAndLeavesNoHalfEntry) {
  const certs::Bundle bundle = certs::SelfSigned({"intranet.example"}, 30, kStoredAt);
  {
    TempDir dir;
    // A plain file takes the store's place, so no folder can be made under that name.
    std::ofstream(dir / "tls") << "a file";
    EXPECT_EQ(ErrorOf([&] { StoreCertificate(dir.path().string(), bundle, kStoredAt); }),
              (dir / "tls").string() + " is not a folder");
  }
  {
    TempDir dir;
    fs::create_directory(dir / "elsewhere");
    // The link leads to a real folder and is refused all the same, with the same message. The
    // target must stay empty, which shows that nothing was written through the link.
    fs::create_directory_symlink(dir / "elsewhere", dir / "tls");
    EXPECT_EQ(ErrorOf([&] { StoreCertificate(dir.path().string(), bundle, kStoredAt); }),
              (dir / "tls").string() + " is not a folder");
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  }
  {
    TempDir dir;
    certs::Bundle no_key = certs::SelfSigned({"intranet.example"}, 30, kStoredAt);
    // Without a key the store is not even created, so the failure comes before the first change on
    // disk.
    no_key.key.reset();
    EXPECT_NE(ErrorOf([&] { StoreCertificate(dir.path().string(), no_key, kStoredAt); }), kNoError);
    EXPECT_FALSE(fs::exists(dir / "tls"));
  }
  {
    // An owner hook whose account cannot be given the files: the new folder goes again.
    TempDir dir;
    // An account other than the test's own. Changing a file's owner to it needs privileges that an
    // ordinary user lacks.
    const OwnerHook refused = [] {
      return FileOwner{static_cast<uid_t>(-2), static_cast<gid_t>(-2)};
    };
    // Root could give the files away, so the refusal can be provoked only under another account.
    if (::geteuid() != 0) {
      const std::string error =
          ErrorOf([&] { StoreCertificate(dir.path().string(), bundle, kStoredAt, refused); });
      EXPECT_TRUE(error.starts_with("giving tls to the app's account: ")) << error;
      // The store folder itself stays. Only the entry begun inside it is taken back.
      EXPECT_TRUE(fs::is_empty(dir / "tls"));
    }
  }
}

TEST(StoreCertificate, GivesTheStoreAndTheNewFilesToTheAppsAccount) {
  TempDir dir;
  const certs::Bundle bundle = certs::SelfSigned({"intranet.example"}, 30, kStoredAt);
  // Root may give files to any account; anyone else only to its own.
  const FileOwner account =
      ::geteuid() == 0 ? FileOwner{12345, 12346} : FileOwner{::geteuid(), ::getegid()};
  const StoredFiles files =
      StoreCertificate(dir.path().string(), bundle, kStoredAt, [&] { return account; });
  // The store folder, the certificate's folder and both files all have to change hands: an account
  // that cannot enter the folders could not reach files it owns.
  for (const fs::path& path : {dir / "tls", fs::path(files.cert).parent_path(),
                               fs::path(files.cert), fs::path(files.key)}) {
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, account.uid) << path;
    EXPECT_EQ(st.st_gid, account.gid) << path;
  }
  EXPECT_FALSE(AppOwner().has_value());
}

TEST(PruneCertificates, KeepsTheNewestFiveAndTheFoldersInUse) {
  struct Case {
    const char* name;
    std::vector<int> keep;  // folder numbers (0 the oldest) whose cert.pem is kept
    std::vector<std::string> extra_keep;
    std::set<int> removed;
  };
  // There are seven folders, 0 to 6, and the newest five are 2 to 6, so without protection 0 and 1
  // go. Keeping 0 in the first case leaves only 1 to remove. It stays in addition to the five and
  // takes no place from them.
  const Case cases[] = {
      {"the oldest kept, though outside the newest five", {6, 0}, {}, {1}},
      {"nothing kept", {}, {}, {0, 1}},
      {"kept paths deeper than a store folder or outside protect nothing",
       {},
       {"tls/20260101-000000-000000000000/deeper/cert.pem", "elsewhere/cert.pem"},
       {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::vector<std::string> names;
    for (int index = 0; index < 7; ++index) {
      // The names have the shape StoreCertificate gives, with the day rising with the index: index
      // 0 gives 20260101-000000-000000000000 and index 6 gives 20260107-000000-000000000006.
      // Sorting by name is therefore sorting by age.
      names.push_back(absl::StrFormat("2026010%d-000000-00000000000%d", index + 1, index));
      fs::create_directories(dir / "tls" / names.back());
      std::ofstream(dir / "tls" / names.back() / "cert.pem") << "x";
    }
    // This name does not have the store's shape, so pruning must neither remove the folder nor
    // count it among the newest five.
    fs::create_directories(dir / "tls" / "made-by-hand");
    fs::create_directories(dir / "tls" / "20260101-000000-000000000000" / "deeper");
    std::vector<std::string> keep;
    for (int index : c.keep) keep.push_back((dir / "tls" / names[index] / "cert.pem").string());
    for (const std::string& extra : c.extra_keep) keep.push_back((dir / extra).string());
    PruneCertificates(dir.path().string(), keep);
    for (int index = 0; index < 7; ++index) {
      EXPECT_EQ(fs::exists(dir / "tls" / names[index]), !c.removed.contains(index)) << index;
    }
    EXPECT_TRUE(fs::exists(dir / "tls" / "made-by-hand"));
  }
  TempDir no_store;
  PruneCertificates(no_store.path().string(), {});  // nothing to prune is no failure
}

TEST(CertState, SavesWhatItLoadsAndLeavesEmptyPartsOut) {
  TempDir dir;
  const std::string path = (dir / "certificate.json").string();
  CertRun run;
  run.id = "1772721000123456789";
  run.kind = "install";
  run.by = "manager";
  run.state = "done";
  // The fraction is saved without trailing zeros: 250 ms becomes 14:30:00.25Z below, while the
  // whole seconds of finished_at are written with no fraction at all.
  run.started_at = kStoredAt + absl::Milliseconds(250);
  run.finished_at = kStoredAt + absl::Seconds(40);
  run.from = {"", "", "", ""};
  run.to = {"/data/tls/a/cert.pem", "/data/tls/a/key.pem", "AB:CD", "intranet.example"};
  run.next = {"https", "", 8931};
  run.attempts = 1;
  // The run, the previous files and a date text are all set, so the comparison after loading
  // covers each part of the state.
  const CertState state{run, CertFiles{"/old/cert.pem", "/old/key.pem", "", ""}, "2026-03-05"};
  SaveCertState(path, state);
  EXPECT_EQ(LoadCertState(path), state);
  EXPECT_EQ(ModeOf(path), 0600u);
  // No temporary file may be left beside the saved one.
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  const nlohmann::json saved = nlohmann::json::parse(ReadFile(path));
  EXPECT_EQ(saved["run"]["started_at"], "2026-03-05T14:30:00.25Z");
  EXPECT_EQ(saved["run"]["finished_at"], "2026-03-05T14:30:40Z");
  EXPECT_FALSE(saved["run"].contains("ip"));
  EXPECT_FALSE(saved["run"].contains("error"));
  EXPECT_FALSE(saved["run"]["from"].contains("sha256"));
  // An empty certificate path is still written, unlike the empty sha256, subject, host, ip and
  // error, which are left out.
  EXPECT_EQ(saved["run"]["from"]["cert"], "");
  EXPECT_FALSE(saved["run"]["next"].contains("host"));
  EXPECT_FALSE(saved["previous"].contains("subject"));
  // An empty state overwrites the earlier one with an empty object, so the old run cannot come
  // back at the next load.
  SaveCertState(path, CertState{});
  EXPECT_EQ(ReadFile(path), "{}\n");
}

TEST(CertState, AnUnreadableOrMalformedFileIsNoState) {
  TempDir dir;
  const std::string path = (dir / "certificate.json").string();
  // The texts fail at different depths: broken JSON, JSON that is no object, a time that does not
  // parse, a number given as text, and an empty file. One bad field discards the whole state, not
  // just that field.
  const char* texts[] = {"{not json", "[]", "{\"run\": {\"started_at\": \"yesterday\"}}",
                         "{\"run\": {\"attempts\": \"three\"}}", ""};
  EXPECT_EQ(LoadCertState(path), CertState{});  // missing
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::ofstream(path, std::ios::trunc) << text;
    EXPECT_EQ(LoadCertState(path), CertState{});
  }
  fs::remove(path);
  // A folder exists under the path but cannot be read as a file, so this covers a failed read and
  // not a failed parse.
  fs::create_directory(path);
  EXPECT_EQ(LoadCertState(path), CertState{});
}

}  // namespace
}  // namespace ks::manager
