/*
 * Tests the manifest code from its text to its signature: Parse, CleanPath and Few on fixed
 * inputs, Manifest::Check against entries held in memory, and Verify with signatures made by
 * sign-tool. Negative cases often start from a good text or signature, spoil one thing and compare
 * the whole error message, so rewording a message breaks them. ListOf makes the manifest and
 * MemoryEntries the package contents that Check compares. The last test puts the same signatures
 * to a second implementation.
 */
#include "release/manifest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "release/fixtures.h"
#include "support/error_text.h"
#include "support/temp_dir.h"
#include "vault/base64.h"

namespace ks::release {
namespace {

using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::TempDir;
using testing::ManifestFields;
using testing::ManifestJson;
using testing::Sha256Hex;

// Computed before main. Sha256Hex relies on no namespace-scope object of its own file, so the
// order in which files are initialised does not matter. The hashed text is one byte long, hence
// the size 1 in the manifests below.
const std::string kDigest = Sha256Hex("x");

// A manifest of one file "a.txt" with the given JSON spliced over its fields.
std::string With(std::string_view field_json) {
  std::string json = R"({"format":1,"brand":"kestrane","product":"Kestrane","edition":"server",)"
                     R"("version":"3.0.0","platform":"linux-x64","package":"p","files":[)"
                     R"({"path":"a.txt","sha256":")" +
                     kDigest + R"(","size":1}])";
  // The field is appended, not substituted, so a name may stand twice in the object. The cases
  // rely on the later one counting: with "format":2 added, Parse must complain of format 2
  // although format 1 comes first.
  if (!field_json.empty()) json += "," + std::string(field_json);
  return json + "}";
}

TEST(ParseManifest, ReadsStrictlyWithKeysInAnyCase) {
  const Manifest m = Parse(With(R"("channel":"intl")"));
  EXPECT_EQ(m.brand, "kestrane");
  EXPECT_EQ(m.channel, "intl");
  ASSERT_EQ(m.files.size(), 1u);
  EXPECT_EQ(m.files[0].size, 1);

  // "Files" with a capital is "files"; only the first JSON value is read.
  std::string capital = With("");
  // The 7 counts the quotes, so exactly the key is replaced.
  capital.replace(capital.find("\"files\""), 7, "\"Files\"");
  EXPECT_EQ(Parse(capital + " trailing words {").files.size(), 1u);
}

TEST(ParseManifest, RefusesEachFaultWithItsMessage) {
  std::string upper = With("");
  // Hex digits in upper case are a valid digest, so the first case below expects no error.
  upper.replace(upper.find(kDigest), kDigest.size(), testing::Upper(kDigest));
  // The digest cases cover 63 digits, 65 digits, and 64 characters of which the first is no hex
  // digit. A size of -1 gets the same message as a bad digest. A null channel is accepted, while
  // an unknown key such as "file" is refused.
  const struct {
    std::string json;
    std::string error;
  } cases[] = {
      {upper, kNoError},
      {With(R"("file":[])"), R"(MANIFEST.json cannot be read: json: unknown field "file")"},
      {With(R"("format":2)"), "MANIFEST.json is format 2; this program reads format 1"},
      {With(R"("format":"1")"),
       "MANIFEST.json cannot be read: json: cannot read string into the "
       "field \"format\" of type integer"},
      {With(R"("brand":"")"), "MANIFEST.json lacks the brand, version, platform or package name"},
      {With(R"("channel":null)"), kNoError},
      {With(R"("edition":"advisory")"), R"(MANIFEST.json names the edition "advisory")"},
      {With(R"("files":[])"), "MANIFEST.json lists no files"},
      {With(R"("files":[{"path":"MANIFEST.sig","sha256":")" + kDigest + R"(","size":1}])"),
       R"(MANIFEST.json lists the file "MANIFEST.sig", which cannot be in a package)"},
      {With(R"("files":[{"path":"a/../b","sha256":")" + kDigest + R"(","size":1}])"),
       R"(MANIFEST.json lists the file "a/../b", which cannot be in a package)"},
      {With(R"("files":[{"path":"a","sha256":")" + kDigest + R"(","size":1},)" +
            R"({"path":"a","sha256":")" + kDigest + R"(","size":1}])"),
       "MANIFEST.json lists a twice"},
      {With(R"("files":[{"path":"a","sha256":")" + kDigest.substr(1) + R"(","size":1}])"),
       "MANIFEST.json has no proper SHA-256 for a"},
      {With(R"("files":[{"path":"a","sha256":")" + kDigest + R"(0","size":1}])"),
       "MANIFEST.json has no proper SHA-256 for a"},
      {With(R"("files":[{"path":"a","sha256":"g)" + kDigest.substr(1) + R"(","size":1}])"),
       "MANIFEST.json has no proper SHA-256 for a"},
      {With(R"("files":[{"path":"a","sha256":")" + kDigest + R"(","size":-1}])"),
       "MANIFEST.json has no proper SHA-256 for a"},
      {"[1]", "MANIFEST.json cannot be read: json: cannot read array as an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ErrorOf([&] { Parse(c.json); }), c.error);
  }
  // A text that breaks off is checked by the start of its message only, leaving the parser's own
  // wording free to change.
  EXPECT_NE(ErrorOf([] { Parse("{\"format\":"); }).find("MANIFEST.json cannot be read: "),
            std::string::npos);
}

TEST(CleanPath, AcceptsOnlyCleanRelativePaths) {
  // Dots inside a name are fine, as in "a..b.txt"; a whole part of "." or ".." is not, nor is an
  // empty part, which covers "a//b", "a/" and "/a". A backslash is refused wherever a reader might
  // take it for a separator.
  const std::pair<const char*, bool> cases[] = {
      {"a.txt", true}, {"docs/x/y.txt", true}, {"a..b.txt", true}, {"", false},
      {".", false},    {"..", false},          {"../a", false},    {"a/../b", false},
      {"./a", false},  {"a/./b", false},       {"a//b", false},    {"a/", false},
      {"/a", false},   {"a\\b", false},        {"a/..", false},
  };
  for (const auto& [path, clean] : cases) {
    EXPECT_EQ(CleanPath(path), clean) << path;
  }
}

TEST(Few, NamesFiveAndCountsTheRest) {
  EXPECT_EQ(Few({"a", "b"}), "a, b");
  // Five names are the limit: no count follows them, and seven names give five and "2 more".
  EXPECT_EQ(Few({"a", "b", "c", "d", "e"}), "a, b, c, d, e");
  EXPECT_EQ(Few({"a", "b", "c", "d", "e", "f", "g"}), "a, b, c, d, e and 2 more");
}

// Entries held in memory; each open counts, so a test can see which files were read.
class MemoryEntries {
 public:
  void Add(const std::string& path, std::string content) { files_[path] = std::move(content); }
  // Each entry's opener keeps `this` and its own copy of the path, so this object must outlive the
  // entries and stay where it is. The size is fixed now, while the content is looked up when the
  // entry is opened.
  Entries Get() {
    Entries entries;
    for (const auto& [path, content] : files_) {
      entries[path] = Entry{static_cast<int64_t>(content.size()), [this, path] {
                              ++opened_[path];
                              return Open(files_[path]);
                            }};
    }
    return entries;
  }
  // Indexing adds a zero for a path never opened, which is why this method is not const.
  int opened(const std::string& path) { return opened_[path]; }

 private:
  struct StringReader : Reader {
    explicit StringReader(std::string text) : text(std::move(text)) {}
    size_t Read(char* buffer, size_t size) override {
      // `at` never passes the end, so the subtraction cannot wrap. "three" read with a 4-byte
      // buffer gives 4, then 1, then 0 for the end.
      const size_t n = std::min(size, text.size() - at);
      std::copy_n(text.data() + at, n, buffer);
      at += n;
      return n;
    }
    std::string text;
    size_t at = 0;
  };
  static std::unique_ptr<Reader> Open(const std::string& text) {
    return std::make_unique<StringReader>(text);
  }
  std::map<std::string, std::string> files_;
  std::map<std::string, int> opened_;
};

// Goes through the JSON text, so Check is tested on a manifest that Parse built.
Manifest ListOf(const std::map<std::string, std::string>& files) {
  return Parse(ManifestJson(ManifestFields{}, files));
}

TEST(CheckManifest, NamesChangedMissingAndAddedFilesTogether) {
  const std::map<std::string, std::string> signed_files = {
      {"a", "one"}, {"b", "two"}, {"c", "three"}, {"d", "four"}};
  MemoryEntries entries;
  entries.Add("a", "one");
  entries.Add("b", "TWO");    // same size, other content
  entries.Add("c", "3");      // other size: never read
  entries.Add("z", "added");  // not listed
  entries.Add("MANIFEST.json", "{}");
  entries.Add("MANIFEST.sig", "x");
  const Manifest manifest = ListOf(signed_files);
  // One message carries all three groups, and the two MANIFEST entries are not reported as added
  // although the list does not name them.
  EXPECT_EQ(ErrorOf([&] { manifest.Check(entries.Get()); }),
            "changed since it was signed: b, c; missing: d; not in the signed list (added): z");
  EXPECT_EQ(entries.opened("a"), 1);
  // The size already tells that "c" changed, so its content need not be opened.
  EXPECT_EQ(entries.opened("c"), 0);

  MemoryEntries same;
  for (const auto& [path, content] : signed_files) same.Add(path, content);
  EXPECT_EQ(ErrorOf([&] { manifest.Check(same.Get()); }), kNoError);
  EXPECT_EQ(manifest.HashOf("a"), Sha256Hex("one"));
  // Paths match by exact case, and an unlisted one gives an empty hash.
  EXPECT_EQ(manifest.HashOf("A"), "");
}

TEST(CheckManifest, ShortensLongListsAndStopsAtAFileThatCannotBeRead) {
  std::map<std::string, std::string> files;
  for (char c = 'a'; c <= 'g'; ++c) files[std::string(1, c)] = "x";
  // No entries at all, so each of the seven listed files is missing and the list is cut after
  // five.
  EXPECT_EQ(ErrorOf([&] { ListOf(files).Check({}); }), "missing: a, b, c, d, e and 2 more");

  Entries broken;
  // The size 1 agrees with the listed "x"; with another size the file would count as changed and
  // not be opened. The failed open must end the check with its own message, not add to the groups.
  broken["a"] = Entry{1, []() -> std::unique_ptr<Reader> { throw IoError("gone"); }};
  EXPECT_EQ(ErrorOf([&] { ListOf({{"a", "x"}}).Check(broken); }), "a cannot be read: gone");
}

TEST(CheckManifest, UpperCaseDigestMatchesLowerCase) {
  std::string json = ManifestJson(ManifestFields{}, {{"a", "one"}});
  const std::string digest = Sha256Hex("one");
  json.replace(json.find(digest), digest.size(), testing::Upper(digest));
  MemoryEntries entries;
  entries.Add("a", "one");
  EXPECT_EQ(ErrorOf([&] { Parse(json).Check(entries.Get()); }), kNoError);
  // The hash comes back in lower case although the manifest has it in upper case.
  EXPECT_EQ(Parse(json).HashOf("a"), digest);
}

// The leading :: is needed: inside ks::release, plain `testing` means the fixtures' namespace, not
// GoogleTest's. Each test gets a new folder and key. dir_ must be declared before key_, which
// writes its files there and is built after it.
class VerifyManifest : public ::testing::Test {
 protected:
  TempDir dir_;
  testing::SigningKey key_{dir_.path()};
  const std::string manifest_ = ManifestJson(ManifestFields{}, {{"a", "one"}});
};

TEST_F(VerifyManifest, HoldsOnlyForTheExactBytesUnderTheKey) {
  const std::string signature = key_.Sign(manifest_);
  ASSERT_TRUE(signature.ends_with("\n"));
  const std::string bare = signature.substr(0, signature.size() - 1);
  // 64 signature bytes make 22 groups of four, the last one ending in "==".
  ASSERT_EQ(bare.size(), 88u);
  std::string url_safe = bare;
  for (char& c : url_safe) c = c == '+' ? '-' : (c == '/' ? '_' : c);
  PublicKey other = key_.public_key();
  other[0] ^= 1;
  // 63 bytes encode to 84 digits without padding: proper Base64, but one byte short of a
  // signature.
  const std::string short_signature = vault::Base64Encode(vault::Base64Decode(bare)->substr(0, 63));
  // Blanks and line breaks around or within the signature are allowed, but cutting it to 86
  // digits, which removes only the padding, is refused. Public keys are more lenient and may lack
  // theirs.
  const struct {
    std::string manifest, signature;
    PublicKey key;
    std::string error;
  } cases[] = {
      {manifest_, signature, key_.public_key(), kNoError},
      {manifest_, "  " + bare.substr(0, 40) + "\r\n" + bare.substr(40) + "\n\n", key_.public_key(),
       kNoError},
      {manifest_ + " ", signature, key_.public_key(), "the signature does not match"},
      {manifest_, signature, other, "the signature does not match"},
      {manifest_, bare.substr(0, 86), key_.public_key(), "MANIFEST.sig is not a signature"},
      {manifest_, short_signature, key_.public_key(), "MANIFEST.sig is not a signature"},
      {manifest_, "", key_.public_key(), "MANIFEST.sig is not a signature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signature);
    EXPECT_EQ(ErrorOf([&] { Verify(c.manifest, c.signature, c.key); }), c.error);
  }
  // A signature without "+" or "/" reads the same in both alphabets, and then there is nothing to
  // refuse. The next test searches for one that differs.
  if (url_safe != bare) {
    EXPECT_EQ(ErrorOf([&] { Verify(manifest_, url_safe, key_.public_key()); }),
              "MANIFEST.sig is not a signature");
  }
  // PublicKey holds 32 bytes, so a shorter key can only be given as a span. It is reported as a
  // mismatch, not as a fault of the signature text.
  const std::string wrong_length_key(31, 'k');
  EXPECT_EQ(ErrorOf([&] {
              Verify(manifest_, signature,
                     std::span(reinterpret_cast<const uint8_t*>(wrong_length_key.data()), 31));
            }),
            "the signature does not match");
}

TEST_F(VerifyManifest, AURLSafeSignatureIsRefused) {
  // Sign texts until one's signature holds a "+" or "/", which URL-safe Base64 writes otherwise.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // Ed25519 gives the same signature for the same text and key, so each try adds a space. About
    // one signature in fifteen has neither character, so the first tries nearly always suffice.
    const std::string manifest = manifest_ + std::string(attempt, ' ');
    std::string signature = key_.Sign(manifest);
    if (signature.find_first_of("+/") == std::string::npos) continue;
    for (char& c : signature) c = c == '+' ? '-' : (c == '/' ? '_' : c);
    EXPECT_EQ(ErrorOf([&] { Verify(manifest, signature, key_.public_key()); }),
              "MANIFEST.sig is not a signature");
    return;
  }
  FAIL() << "no signature with \"+\" or \"/\" in 50 tries";
}

// Every signature made here, tampered ones included, judged by Node's crypto.verify too.
TEST_F(VerifyManifest, AgreesWithASecondImplementation) {
  struct Case {
    std::string message, signature;  // the signature as raw bytes
    PublicKey key;
  };
  std::vector<Case> cases;
  const TempDir other_dir;
  // Needs a folder of its own, because a SigningKey keeps its private key under a fixed file name.
  const testing::SigningKey other(other_dir.path());
  for (const std::string& message :
       {manifest_, std::string("{}"), std::string("one line\n"), std::string(5000, 'z')}) {
    // The first 88 characters leave out the line break at the end.
    const std::string raw = *vault::Base64Decode(key_.Sign(message).substr(0, 88));
    cases.push_back({message, raw, key_.public_key()});
    cases.push_back({message + " ", raw, key_.public_key()});
    cases.push_back({message, raw, other.public_key()});
    // One flipped bit at either end of both halves: bytes 0 to 31 are R, 32 to 63 are S.
    for (size_t at : {size_t{0}, size_t{31}, size_t{32}, size_t{63}}) {
      std::string flipped = raw;
      flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
      cases.push_back({message, flipped, key_.public_key()});
    }
    // S pushed past the group order (non-canonical): a malleated signature.
    std::string high = raw;
    // S is stored low byte first, so byte 63 is its highest. The group order has 0x10 there, and
    // 0xf0 takes S well above it.
    high[63] = static_cast<char>(high[63] | 0xf0);
    cases.push_back({message, high, key_.public_key()});
    cases.push_back({message, std::string(64, '\0'), key_.public_key()});
  }
  nlohmann::json list = nlohmann::json::array();
  std::vector<bool> ours;
  for (const Case& c : cases) {
    const std::string key(reinterpret_cast<const char*>(c.key.data()), c.key.size());
    list.push_back({{"key", vault::Base64Encode(key)},
                    {"message", vault::Base64Encode(c.message)},
                    {"signature", vault::Base64Encode(c.signature)}});
    ours.push_back(ErrorOf([&] { Verify(c.message, vault::Base64Encode(c.signature), c.key); }) ==
                   kNoError);
  }
  const auto file = dir_ / "cases.json";
  // The unnamed stream is closed at the end of this statement, so the file is complete before Node
  // reads it.
  std::ofstream(file) << list.dump();
  const std::string judged =
      testing::Run(std::string(KS_NODE) + " " + KS_SOURCE_DIR +
                   "/tests/release/ed25519_verify.mjs '" + file.string() + "'");
  std::vector<bool> theirs;
  // Expects one line per case, in order; a line other than exactly "valid" counts as refused. For
  // "valid" and a line break, `end` is 5 and the next line starts at 6. A last line without a
  // break is still taken.
  for (size_t at = 0; at < judged.size();) {
    const size_t end = judged.find('\n', at);
    theirs.push_back(judged.substr(at, end - at) == "valid");
    at = end == std::string::npos ? judged.size() : end + 1;
  }
  // Stops here when the counts differ, since the loop below uses one index for both lists.
  ASSERT_EQ(theirs.size(), ours.size()) << judged;
  int valid = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(ours[i], theirs[i]) << "case " << i;
    valid += ours[i] ? 1 : 0;
  }
  // Agreement alone would also hold if both sides refused everything.
  EXPECT_EQ(valid, 4);  // the untouched signature of each message
}

}  // namespace
}  // namespace ks::release
