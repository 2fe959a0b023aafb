/*
 * Exercises sealing with AES-256-GCM and the key file behind it. Values have two stored forms,
 * told apart by their first byte: Seal writes form 1, which Open reads back, and SealFor writes
 * form 2, which also authenticates a context that OpenFor must be given again. The first tests use
 * an in-memory key from TestVault; the VaultFile tests go through the free function Open, which
 * creates or reads a key file in a temporary folder.
 */
#include "vault/vault.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <future>
#include <vector>

#include "support/memory_log.h"
#include "support/temp_dir.h"
#include "vault/base64.h"

using namespace std::string_literals;

namespace ks::vault {
namespace {

namespace fs = std::filesystem;

// The default fill gives the key that the pinned values below were sealed with; another fill gives
// an unrelated key.
Vault TestVault(char fill = 'k') { return Vault::New(std::string(kKeySize, fill)); }

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST(Vault, SealOpensAndUsesFreshNonces) {
  Vault vault = TestVault();
  for (std::string secret :
       {std::string(), std::string("hunter2"), std::string("a\0b", 3), std::string(5000, 'x')}) {
    std::string first = vault.Seal(secret);
    std::string second = vault.Seal(secret);
    EXPECT_NE(first, second);
    EXPECT_EQ(vault.Open(first), secret);
    EXPECT_EQ(vault.Open(second), secret);
    // The overhead is 29 bytes: one for the version, 12 for the nonce and 16 for the tag, so even
    // the empty secret seals to 29.
    EXPECT_EQ(Base64Decode(first)->size(), secret.size() + kOverhead);

    std::string bound = vault.SealFor(secret, "ctx");
    EXPECT_EQ(vault.OpenFor(bound, "ctx"), secret);
  }
}

// Every refusal gives the one fixed error, whatever went wrong.
// Values written by another AES-256-GCM implementation (key "k" x 32, nonce
// 00..0b) open: the stored layout and the authenticated data of both forms
// are pinned, so values already in a database keep opening.
TEST(Vault, OpensValuesSealedElsewhere) {
  Vault vault = TestVault();
  // Decoded, this is 31 bytes: version 01, the nonce, two bytes of ciphertext, then the tag. The
  // form 2 value below carries the same ciphertext, 1a aa, but another tag, because the context is
  // authenticated and not encrypted.
  EXPECT_EQ(vault.Open("AQABAgMEBQYHCAkKCxqqjmVO425QGgLNesDn9d75uA=="), "pw");
  EXPECT_EQ(vault.OpenFor("AgABAgMEBQYHCAkKCxqqV7bncjW4HTmEzpY7Wf0xtQ==",
                          "source\0postgres\0password\0{}"s),
            "pw");
}

TEST(Vault, RefusalsGiveTheFixedError) {
  Vault vault = TestVault();
  const std::string form1 = vault.Seal("secret");
  const std::string form2 = vault.SealFor("secret", "source\0pg"s.substr(0, 9));
  std::string tampered = *Base64Decode(form2);
  // The six-byte secret puts the ciphertext in bytes 13 to 18, so byte 20 lies in the tag.
  tampered[20] ^= 1;
  std::string tampered_version = *Base64Decode(form1);
  tampered_version[0] = 2;  // a form-1 value relabelled as form 2
  // The version byte is a valid form 1, but the length is one below the minimum.
  const std::string short_value(kOverhead - 1, '\x01');

  struct Case {
    std::string name;
    std::function<std::string()> open;
  };
  // The truncated case drops one whole group: 48 characters become 44, still well-formed Base64 of
  // 33 bytes, so the length check cannot catch it and the tag has to.
  const std::vector<Case> cases = {
      {"tampered",
       [&] { return vault.OpenFor(Base64Encode(tampered), "source\0pg"s.substr(0, 9)); }},
      {"wrong context", [&] { return vault.OpenFor(form2, "source\0my"s.substr(0, 9)); }},
      {"form 1 given to OpenFor", [&] { return vault.OpenFor(form1, ""); }},
      {"form 2 given to Open", [&] { return vault.Open(form2); }},
      {"relabelled version", [&] { return vault.OpenFor(Base64Encode(tampered_version), ""); }},
      {"28 bytes", [&] { return vault.Open(Base64Encode(short_value)); }},
      {"truncated text", [&] { return vault.Open(form1.substr(0, form1.size() - 4)); }},
      {"not base64", [&] { return vault.Open("not base64!"); }},
      {"empty", [&] { return vault.Open(""); }},
      {"url-safe alphabet",
       [&] {
         // 30 bytes pass the minimum length and encode without padding, and the run of 0xfb yields
         // both '+' and '/', so the swap really changes the text.
         std::string url = Base64Encode("\x01" + std::string(kOverhead, '\xfb'));
         for (char& c : url) c = c == '+' ? '-' : c == '/' ? '_' : c;
         return vault.Open(url);
       }},
      {"unpadded", [&] { return vault.Open(Base64Encode(std::string(30, 'a')).substr(0, 38)); }},
      {"wrong key", [&] { return TestVault('z').Open(form1); }},
  };
  for (const Case& c : cases) {
    try {
      c.open();
      ADD_FAILURE() << c.name << ": opened";
    } catch (const DecryptError& e) {
      // One message for each cause keeps a caller from telling a wrong key from damaged data.
      EXPECT_EQ(std::string(e.what()), kDecryptMessage) << c.name;
    }
  }
}

TEST(Vault, LineBreaksInsideSealedTextAreSkipped) {
  Vault vault = TestVault();
  std::string sealed = vault.Seal("wrapped");
  sealed.insert(8, "\r\n");
  EXPECT_EQ(vault.Open(sealed), "wrapped");
}

TEST(Vault, FormOneValueReadsAndReSealsBound) {
  Vault vault = TestVault();
  const std::string legacy = vault.Seal("pw");
  EXPECT_FALSE(Bound(legacy));
  // Moving a value to form 2 takes opening it and sealing it again; changing the version byte is
  // not enough, as the relabelled case above shows.
  const std::string rebound = vault.SealFor(vault.Open(legacy), "ctx");
  EXPECT_TRUE(Bound(rebound));
  EXPECT_EQ(vault.OpenFor(rebound, "ctx"), "pw");
}

TEST(Vault, BoundNeedsNoKey) {
  Vault vault = TestVault();
  EXPECT_FALSE(Bound(""));
  EXPECT_FALSE(Bound("***"));
  EXPECT_FALSE(Bound(vault.Seal("x")));
  EXPECT_TRUE(Bound(vault.SealFor("x", "")));
  // A single byte is far too short to open, yet counts as bound: Bound answers from the version
  // and does not promise that the value opens.
  EXPECT_TRUE(Bound(Base64Encode("\x02")));
}

TEST(Vault, NewRefusesWrongKeyLengths) {
  // 16 is a valid AES key length but is refused too, and 31 and 33 sit on either side of the
  // accepted one.
  for (size_t length : {size_t{0}, size_t{16}, size_t{31}, size_t{33}, size_t{64}}) {
    try {
      Vault::New(std::string(length, 'k'));
      ADD_FAILURE() << length;
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(std::string(e.what()), "vault key must be 32 bytes, got " + std::to_string(length));
    }
  }
}

TEST(VaultFile, CreatesMissingKeyOwnerOnlyAndReadsItBack) {
  testing::TempDir dir;
  const fs::path key = dir / "data/deeper/vault.key";
  Vault created = Open(key);
  EXPECT_EQ(fs::file_size(key), kKeySize);
  EXPECT_EQ(ModeOf(key), 0600u);
  EXPECT_EQ(ModeOf(dir / "data"), 0700u);
  EXPECT_EQ(ModeOf(dir / "data/deeper"), 0700u);

  const std::string sealed = created.Seal("kept");
  EXPECT_EQ(Open(key).Open(sealed), "kept");
}

TEST(VaultFile, WrongLengthKeyFileGivesLengthError) {
  testing::TempDir dir;
  struct Case {
    std::string content;
    std::string message;
  };
  // The file is taken byte for byte, so a trailing newline after a good key makes 33. An empty
  // file is an error and is not treated as a missing key to create.
  for (const Case& c : {Case{std::string(33, 'k'), "vault key must be 32 bytes, got 33"},
                        Case{std::string(32, 'k') + "\n", "vault key must be 32 bytes, got 33"},
                        Case{"", "vault key must be 32 bytes, got 0"},
                        Case{std::string(100000, 'k'), "vault key must be 32 bytes, got 100000"}}) {
    WriteBytes(dir / "vault.key", c.content);
    try {
      Open(dir / "vault.key");
      ADD_FAILURE() << c.message;
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(fs::file_size(dir / "vault.key"), c.content.size());  // never rewritten
  }
}

// An existing key file and folder that others could read are narrowed to the owner, and the
// log says so; the key itself is kept.
TEST(VaultFile, ExistingWideKeyAndFolderAreNarrowedAndLogged) {
  testing::TempDir dir;
  const fs::path data = dir / "data";
  const fs::path key = data / "vault.key";
  fs::create_directory(data);
  WriteBytes(key, std::string(kKeySize, 'k'));
  ASSERT_EQ(::chmod(key.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
  testing::MemoryLog log;
  const Vault vault = Open(key, log.logger());
  EXPECT_EQ(vault.Open(TestVault().Seal("s")), "s");
  EXPECT_EQ(ModeOf(key), 0600u);
  EXPECT_EQ(ModeOf(data), 0700u);
  EXPECT_NE(log.text().find("\"path\":\"" + key.string() + "\",\"was\":\"0644\""),
            std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("\"path\":\"" + data.string() + "\",\"was\":\"0755\""),
            std::string::npos)
      << log.text();
}

TEST(VaultFile, UnreadableKeyFileIsAnError) {
  testing::TempDir dir;
  fs::create_directory(dir / "vault.key");  // exists, but cannot be read as a file
  EXPECT_THROW(Open(dir / "vault.key"), std::system_error);
}

// A racing opener never reads a half-written key file: every opener ends up
// with the one key that was created.
TEST(VaultFile, ConcurrentCreatorsAgreeOnOneKey) {
  testing::TempDir dir;
  const fs::path key = dir / "vault.key";
  constexpr int kOpeners = 8;
  std::vector<std::future<std::string>> sealed;
  for (int i = 0; i < kOpeners; ++i) {
    // The async policy starts each opener on its own thread; the default policy could defer them
    // until get() and run them one after another, with no race.
    sealed.push_back(std::async(std::launch::async, [&] { return Open(key).Seal("same"); }));
  }
  Vault final_vault = Open(key);
  // get() waits for each opener and rethrows its error, so all have finished before the folder is
  // counted. A value sealed with a different key would throw DecryptError here.
  for (auto& value : sealed) EXPECT_EQ(final_vault.Open(value.get()), "same");
  // No staging file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  EXPECT_EQ(ModeOf(key), 0600u);
}

}  // namespace
}  // namespace ks::vault
