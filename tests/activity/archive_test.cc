/*
 * Tests the signed activity zip from writing to checking. The fixture records a little activity
 * and writes a zip around it; the tests then read members with libzip, verify the signature with
 * the openssl command, and damage copies in chosen ways to see what the check reports. They also
 * cover streaming, a failing reader, an empty span and a signing key that does not open. The unzip
 * and openssl programs must be installed.
 */
#include "activity/archive.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "brand/brand.h"
#include "store/activity.h"
#include "store/ai_calls.h"
#include "store/store_fixture.h"
#include "vault/base64.h"

namespace ks::activity {
namespace {

namespace fs = std::filesystem;

// The bytes of one member of a zip; "<none>" when absent.
std::string Member(const fs::path& zip, const std::string& name) {
  int error = 0;
  zip_t* archive = zip_open(zip.c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) return "<none>";
  std::string out = "<none>";
  if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
    out.clear();
    char buffer[4096];
    for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    zip_fclose(file);
  }
  // The zip was only read, so the handle is dropped without writing anything back.
  zip_discard(archive);
  return out;
}

// A copy of `zip` with member `name` replaced by `bytes`.
fs::path WithMember(const fs::path& zip, const std::string& name, const std::string& bytes) {
  // The member's name is part of the file name, so copies with different members changed can exist
  // side by side. Changing the same member twice in one test overwrites the earlier copy.
  const fs::path copy = zip.parent_path() / ("changed-" + name + ".zip");
  fs::copy_file(zip, copy, fs::copy_options::overwrite_existing);
  int error = 0;
  zip_t* archive = zip_open(copy.c_str(), 0, &error);
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  // The last argument, 0, leaves `bytes` with the caller. libzip reads them only in zip_close, so
  // they must live until then.
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  EXPECT_EQ(zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0), 0);
  EXPECT_EQ(zip_close(archive), 0);
  return copy;
}

// A copy of `zip` without the member `name`.
fs::path WithoutMember(const fs::path& zip, const std::string& name) {
  // Named apart from the changed copies, so one test can use a changed and a shortened zip of the
  // same member.
  const fs::path copy = zip.parent_path() / ("without-" + name + ".zip");
  fs::copy_file(zip, copy, fs::copy_options::overwrite_existing);
  int error = 0;
  zip_t* archive = zip_open(copy.c_str(), 0, &error);
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  EXPECT_EQ(zip_delete(archive, static_cast<zip_uint64_t>(index)), 0);
  EXPECT_EQ(zip_close(archive), 0);
  return copy;
}

// Gives each test a store and a recorder that puts its zips in a folder of its own. Record fills
// the log and Write covers it; a test that skips Record gets a zip with no entries.
class ArchiveTest : public store::testing::StoreTest {
 protected:
  // The base class is built first, so the store and `dir_` are ready when the recorder takes them.
  ArchiveTest() : recorder_(&store(), slog::Logger(), dir_ / "zips") {}

  // Leaves the three entries the tests count on. The question starts with '=' and holds an e-mail
  // address on purpose: one tries the CSV quoting, the other the flagging and masking. Observe and
  // Question are tied together by the context that Begin returns.
  void Record() {
    const store::User ann = AddUser("ann");
    const CallContext asked =
        Recorder::Begin({}, ann, "=SUM(A1), mail ravi@example.com", clock_.Now());
    recorder_.Observe(asked, {.start = clock_.Now(),
                              .provider = "openai",
                              .cloud = true,
                              .status = 200,
                              .request = "ravi@example.com",
                              .response = "ok"});
    recorder_.Question(asked.trace,
                       {.read_by = "model", .status = "ok", .row_count = 1250, .millis = 12});
    recorder_.Event({}, ann, "download", 0, {{"format", "csv"}});
  }

  // The span reaches an hour to either side of the test clock, so entries recorded at its present
  // time fall inside.
  fs::path Write() {
    return WriteZipFile(recorder_, "activity-2026-01.zip", clock_.Now() - absl::Hours(1),
                        clock_.Now() + absl::Hours(1), "monthly backup");
  }

  Recorder recorder_;
};

TEST_F(ArchiveTest, WritesASignedZipThatStandardToolsAccept) {
  Record();
  const fs::path zip = Write();
  EXPECT_FALSE(fs::exists(zip.string() + ".part"));
  EXPECT_EQ(fs::status(zip).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The result is 0 only when the shell found unzip and its test of the whole archive passed.
  EXPECT_EQ(std::system(("unzip -tq '" + zip.string() + "' >/dev/null").c_str()), 0);

  const std::string manifest_text = Member(zip, "MANIFEST.json");
  const nlohmann::json manifest = nlohmann::json::parse(manifest_text);
  EXPECT_EQ(manifest["entries"], 3);
  EXPECT_EQ(manifest["made_by"], "monthly backup");
  // The chain starts empty because no entry comes before the first one here; it ends with the hash
  // stored for entry 3, which ties the manifest to the database.
  EXPECT_EQ(manifest["chain_starts"], "");
  EXPECT_EQ(manifest["chain_ends"], store::ActivityEntryById(store(), 3).hash);
  EXPECT_EQ(manifest["files"].size(), 5u);
  EXPECT_EQ(manifest["key_fingerprint"], Fingerprint(PublicKey(store())));
  EXPECT_EQ(manifest["key_fingerprint"].get<std::string>().size(), 19u);

  // The signature verifies with OpenSSL's command line over the exact bytes.
  const std::string der = std::string("\x30\x2a\x30\x05\x06\x03\x2b\x65\x70\x03\x21\x00", 12) +
                          *vault::Base64Decode(manifest["public_key"].get<std::string>());
  const fs::path work = dir_ / "openssl";
  fs::create_directories(work);
  // Each stream is a temporary that ends with its statement, so the files are flushed and closed
  // before openssl reads them.
  std::ofstream(work / "key.der", std::ios::binary) << der;
  std::ofstream(work / "manifest", std::ios::binary) << manifest_text;
  // Decodes just the first 88 characters, 22 whole groups of four, so whatever follows them in the
  // member stays out of the signature.
  std::ofstream(work / "sig", std::ios::binary)
      << *vault::Base64Decode(Member(zip, "MANIFEST.sig").substr(0, 88));
  // Changing into the folder first lets the file names stay relative. -rawin tells openssl that
  // the input is the message itself and not a digest of it.
  const std::string verify = "cd '" + work.string() +
                             "' && openssl pkeyutl -verify -pubin -inkey key.der -keyform DER "
                             "-rawin -in manifest -sigfile sig >/dev/null";
  EXPECT_EQ(std::system(verify.c_str()), 0);

  const std::string questions = Member(zip, "questions.csv");
  EXPECT_TRUE(questions.starts_with("When (UTC),Person,Source,Question,Asked by,Answered by,"));
  // The apostrophe before '=' keeps a spreadsheet from running the question as a formula, and the
  // comma in the text forces the double quotes. 1250 and 12 are the row count and milliseconds
  // given in Record.
  EXPECT_NE(questions.find(",\"'=SUM(A1), mail ravi@example.com\",,model,ok,1250,12,1,16,true,"),
            std::string::npos)
      << questions;
  // The address must not show up here, although questions.csv keeps the question in full.
  const std::string flags = Member(zip, "flags.csv");
  EXPECT_EQ(flags.find("ravi@example.com"), std::string::npos) << flags;
  EXPECT_NE(flags.find(",E-mail address,openai,true,open,\n"), std::string::npos) << flags;
  EXPECT_NE(Member(zip, "README.txt").find("3 entries."), std::string::npos);
}

TEST_F(ArchiveTest, VerifyFindsWhatChanged) {
  Record();
  const fs::path zip = Write();
  const std::string jsonl = Member(zip, "activity.jsonl");
  // `second` and `third` are the offsets at which lines two and three begin. Leaving out the bytes
  // between them removes exactly the second entry, newline included.
  const size_t second = jsonl.find('\n') + 1;
  const size_t third = jsonl.find('\n', second) + 1;
  std::string questions = Member(zip, "questions.csv");
  // Flips the lowest bit of one byte near the end, which always changes the content but never its
  // length.
  questions[questions.size() - 3] ^= 1;
  const fs::path not_zip = dir_ / "plain.zip";
  std::ofstream(not_zip) << "hello";

  struct Case {
    std::string name;
    fs::path zip;
    bool ok;
    std::string signature, chain;
    std::vector<std::string> problems;
  };
  // A changed member leaves the signature valid, because the signature covers MANIFEST.json and
  // the manifest vouches for the other files. With the middle line gone, entry 3 follows entry 1,
  // so the break is reported at entry 3. Empty signature and chain texts belong to the cases where
  // no manifest could be read.
  const std::vector<Case> cases = {
      {"intact", zip, true, "valid", "ok", {}},
      {"one changed byte",
       WithMember(zip, "questions.csv", questions),
       false,
       "valid",
       "ok",
       {"questions.csv was changed after the zip was made."}},
      {"a removed middle line",
       WithMember(zip, "activity.jsonl", jsonl.substr(0, second) + jsonl.substr(third)),
       false,
       "valid",
       "broken at entry 3",
       {"activity.jsonl was changed after the zip was made.",
        "The chain of entries is broken at entry 3."}},
      {"a changed manifest",
       WithMember(zip, "MANIFEST.json",
                  [&] {
                    std::string m = Member(zip, "MANIFEST.json");
                    // Both texts are 14 characters long, so the manifest stays valid JSON of the
                    // same length and only the signature can give the change away.
                    m.replace(m.find("monthly backup"), 14, "someone else!!");
                    return m;
                  }()),
       false,
       "invalid",
       "ok",
       {"The signature does not match: MANIFEST.json was changed, or it was not made by " +
        brand::Current().product + "."}},
      {"no signature",
       WithoutMember(zip, "MANIFEST.sig"),
       false,
       "missing",
       "ok",
       {"The signature does not match: MANIFEST.json was changed, or it was not made by " +
        brand::Current().product + "."}},
      {"no manifest",
       WithoutMember(zip, "MANIFEST.json"),
       false,
       "",
       "",
       {"MANIFEST.json is missing or unreadable: this is not an activity zip, or it was "
        "changed."}},
      {"not a zip", not_zip, false, "", "", {"This is not a zip file."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ZipCheck check = VerifyZip(store(), c.zip);
    EXPECT_EQ(check.ok, c.ok);
    EXPECT_EQ(check.signature, c.signature);
    EXPECT_EQ(check.chain, c.chain);
    EXPECT_EQ(check.problems, c.problems);
  }
  const ZipCheck intact = VerifyZip(store(), zip);
  EXPECT_TRUE(intact.this_installation);
  EXPECT_EQ(intact.entries, 3);
  EXPECT_EQ(intact.files.size(), 5u);

  // Another installation's key: valid, but not ours; files and chain still checked.
  const std::string fingerprint = Fingerprint(PublicKey(store()));
  // The fingerprint is taken before this line, while the store still holds the key that signed the
  // zip; the message expected below names that key.
  store().DeleteSetting("activity.signing_key");
  const ZipCheck other = VerifyZip(store(), zip);
  EXPECT_FALSE(other.ok);
  EXPECT_EQ(other.signature, "valid");
  EXPECT_FALSE(other.this_installation);
  EXPECT_EQ(other.chain, "ok");
  EXPECT_EQ(other.problems, (std::vector<std::string>{"Signed by another installation (key " +
                                                      fingerprint + "), not this one."}));
}

TEST_F(ArchiveTest, StreamsAZipAndChecksOneHeldInMemory) {
  Record();
  std::ostringstream out;
  WriteZip(recorder_, out, clock_.Now() - absl::Hours(1), clock_.Now() + absl::Hours(1),
           "download");
  EXPECT_TRUE(fs::is_empty(recorder_.dir()));  // the temporary zip is gone
  const std::string bytes = out.str();
  int reads = 0;
  // Returns the count of bytes copied, which is 0 at or past the end. Testing the offset first
  // keeps the subtraction from wrapping: with 100 bytes, a read of 20 at offset 90 copies 10.
  const ReadAt read_at = [&](uint64_t offset, char* into, size_t size) {
    ++reads;
    const size_t n = offset >= bytes.size() ? 0 : std::min(size, bytes.size() - offset);
    std::copy_n(bytes.data() + offset, n, into);
    return n;
  };
  const ZipCheck check = Verify(store(), read_at, bytes.size());
  EXPECT_TRUE(check.ok) << ToJson(check).dump();
  EXPECT_EQ(check.entries, 3);
  EXPECT_EQ(check.made_by, "download");
  // Shows that the data really came through the callback.
  EXPECT_GT(reads, 0);

  // A reader that fails part-way never throws out of Verify.
  const ReadAt failing = [&](uint64_t offset, char* into, size_t size) -> size_t {
    // A zip keeps its directory at the end, so a reader that fails in the second half is hit as
    // soon as the archive is opened.
    if (offset > bytes.size() / 2) throw IoError("disk gone");
    return read_at(offset, into, size);
  };
  EXPECT_FALSE(Verify(store(), failing, bytes.size()).ok);
  // The reader still holds all the bytes; only the stated size of 10 makes the zip look cut off.
  EXPECT_FALSE(Verify(store(), read_at, 10).ok);  // cut short
}

TEST_F(ArchiveTest, AnEmptySpanAndAMissingKey) {
  // Nothing was recorded, so the span holds no entries. The members are still written: an empty
  // activity.jsonl, and flags.csv with its heading row alone.
  const fs::path zip = Write();
  EXPECT_EQ(Member(zip, "activity.jsonl"), "");
  EXPECT_EQ(Member(zip, "flags.csv"),
            "When (UTC),Person,Question (masked),Looks like,Went to,Cloud,Status,Coached by\n");
  const ZipCheck check = VerifyZip(store(), zip);
  // A chain without entries counts as whole, so an empty month does not look damaged.
  EXPECT_TRUE(check.ok);
  EXPECT_EQ(check.chain, "ok");

  // A seed sealed with another vault key cannot be opened: nothing is written.
  const vault::Vault other = vault::Vault::New(std::string(32, 'o'));
  // Well-formed and of the right length, but sealed under a different key, so the failure comes
  // from opening it and not from its shape.
  store().SetSetting("activity.signing_key", other.Seal(std::string(32, 's')), "system");
  EXPECT_EQ(store::testing::ErrorOf(
                [&] { WriteZipFile(recorder_, "x.zip", clock_.Now(), clock_.Now(), "retention"); }),
            "the key that signs activity zips cannot be read (was the vault key replaced?)");
  // The failure must leave neither a partial file nor a finished one that lacks a signature.
  EXPECT_FALSE(fs::exists(recorder_.dir() / "x.zip.part"));
  EXPECT_FALSE(fs::exists(recorder_.dir() / "x.zip"));
}

}  // namespace
}  // namespace ks::activity
