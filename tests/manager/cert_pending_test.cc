// Waiting certificate requests: saving, the ten-request limit, ids from outside, and finding
// the key of a certificate that a CA signed.
#include "manager/cert_pending.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "base/errors.h"
#include "base/files.h"
#include "certs/generate.h"
#include "manager/cert_fixture.h"
#include "support/error_text.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using ks::testing::ErrorOf;
using ks::testing::kNoError;
using ks::testing::TempDir;

// The UTC date and time reappear in the ids: this moment gives the prefix csr-20260305-143000-.
const absl::Time kMadeAt =
    absl::FromCivil(absl::CivilSecond(2026, 3, 5, 14, 30, 0), absl::UTCTimeZone());

// The id and the public key's hash are left unset, because Save fills them in on the record it is
// given.
PendingCsr Request(absl::Time at) {
  return {.names = {"intranet.example", "10.0.0.5"},
          .key_type = "ecdsa-p256",
          .subject = "CN=intranet.example",
          .created_at = at,
          .by = "manager"};
}

// Saves one request for `key` made at `at`; its id.
std::string SaveOne(const PendingRequests& pending, EVP_PKEY* key, absl::Time at) {
  PendingCsr request = Request(at);
  pending.Save(key, certs::NewCsr(key, {"intranet.example"}, {}), request);
  return request.id;
}

TEST(PendingRequests, SavesThreeOwnerOnlyFilesUnderAFreshId) {
  TempDir dir;
  // Neither of the two folders exists yet, so Save has to create the whole path.
  const PendingRequests pending((dir / "manager" / "tls-pending").string());
  const certs::KeyPtr key = certs::NewKey("ecdsa-p256");
  const std::string csr = certs::NewCsr(key.get(), {"intranet.example"}, {});
  PendingCsr request = Request(kMadeAt);
  pending.Save(key.get(), csr, request);

  EXPECT_TRUE(IsPendingId(request.id)) << request.id;
  EXPECT_TRUE(request.id.starts_with("csr-20260305-143000-")) << request.id;
  EXPECT_EQ(request.public_key_sha256, SpkiHash(key.get()));
  // A SHA-256 hash is 32 bytes, which makes 64 hexadecimal digits.
  EXPECT_EQ(request.public_key_sha256.size(), 64u);
  const fs::path folder = fs::path(pending.dir()) / request.id;
  for (const char* name : {"key.pem", "csr.pem", "request.json"}) {
    struct stat st {};
    ASSERT_EQ(::stat((folder / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  EXPECT_EQ(ReadFile(folder / "key.pem"), certs::KeyPem(key.get()));
  EXPECT_EQ(pending.Csr(request.id), csr);
  ASSERT_EQ(pending.List().size(), 1u);
  // The record that Save completed in memory must equal the one List reads back from disk, field
  // for field.
  EXPECT_EQ(pending.List()[0], request);
  EXPECT_EQ(SpkiHash(nullptr), "");
}

TEST(PendingRequests, TheEleventhRequestPushesOutTheOldestByIdOrder) {
  TempDir dir;
  const PendingRequests pending(dir.path().string());
  const certs::KeyPtr key = certs::NewKey("ecdsa-p256");
  // Made newest first, so the folders' own times on disk run the other way.
  std::vector<std::string> ids;
  // Index 10 is 14:40 and index 0 is 14:30, so the last one saved has the lowest id and is removed
  // by its own save. Pruning by folder time would have dropped ids[0] instead. List gives the
  // newest first, so ids[9], made for 14:31, comes last.
  for (int index = 10; index >= 0; --index) {
    ids.push_back(SaveOne(pending, key.get(), kMadeAt + absl::Minutes(index)));
  }
  const std::vector<PendingCsr> waiting = pending.List();
  ASSERT_EQ(waiting.size(), 10u);
  EXPECT_EQ(waiting.front().id, ids.front());
  EXPECT_EQ(waiting.back().id, ids[9]);
  EXPECT_FALSE(fs::exists(dir / ids.back()));  // the oldest (made last) is gone
}

TEST(PendingRequests, AFolderWhoseRecordNamesAnotherIdIsNeitherListedNorPruned) {
  TempDir dir;
  const PendingRequests pending(dir.path().string());
  const certs::KeyPtr key = certs::NewKey("ecdsa-p256");
  const std::string stray = SaveOne(pending, key.get(), kMadeAt - absl::Hours(1));
  // The new name fits the id pattern and sorts before all the others, so it would be the first to
  // be pruned if it counted. The record inside still holds the old id, which is what excludes it.
  const std::string renamed = "csr-20260101-000000-0000abcd";
  fs::rename(dir / stray, dir / renamed);
  for (int index = 0; index < 10; ++index)
    SaveOne(pending, key.get(), kMadeAt + absl::Minutes(index));

  EXPECT_EQ(pending.List().size(), 10u);
  for (const PendingCsr& r : pending.List()) EXPECT_NE(r.id, renamed);
  EXPECT_TRUE(fs::exists(dir / renamed));
  // Csr and Remove go by the folder's name, so the renamed request can still be read and deleted
  // by its id.
  EXPECT_NE(pending.Csr(renamed), "");
  pending.Remove(renamed);
  EXPECT_FALSE(fs::exists(dir / renamed));
}

TEST(PendingRequests, IdsOutsideThePatternAreNotFound) {
  TempDir dir;
  const PendingRequests pending((dir / "pending").string());
  fs::create_directories(dir / "pending");
  // This file lies where the id ".." would lead from the pending folder, so a lookup that followed
  // it would find a real csr.pem.
  std::ofstream(dir / "csr.pem") << "outside";
  // Beyond the path tricks, the near misses are capital hex digits, seven hex digits instead of
  // eight, and a date one digit short with a time one digit long, which keeps the total length
  // right.
  const char* ids[] = {"..",
                       "../csr.pem",
                       "csr-20260305-143000-0A1B2C3D",
                       "csr-20260305-143000-0a1b2c3",
                       "csr-2026030-1430000-0a1b2c3d",
                       "csr-20260305-143000-0a1b2c3d/..",
                       ""};
  for (const char* id : ids) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(IsPendingId(id));
    EXPECT_NE(ErrorOf<NotFound>([&] { pending.Csr(id); }), kNoError);
    EXPECT_NE(ErrorOf<NotFound>([&] { pending.Remove(id); }), kNoError);
  }
  // A well-formed id with no folder gives the same error as a malformed one.
  EXPECT_NE(ErrorOf<NotFound>([&] { pending.Remove("csr-20260305-143000-0a1b2c3d"); }), kNoError);
  EXPECT_TRUE(fs::exists(dir / "csr.pem"));
}

TEST(PendingRequests, KeyForFindsTheNewestReadableRequestOfTheSignedKey) {
  TempDir dir;
  const PendingRequests pending((dir / "pending").string());
  const certs::KeyPtr key = certs::NewKey("ecdsa-p256");
  const std::string older = SaveOne(pending, key.get(), kMadeAt);
  const std::string newer = SaveOne(pending, key.get(), kMadeAt + absl::Minutes(1));
  const certs::KeyPtr other_key = certs::NewKey("ecdsa-p256");
  // The newest request of all belongs to another key, so choosing by age alone would return the
  // wrong one.
  SaveOne(pending, other_key.get(), kMadeAt + absl::Minutes(2));
  const certs::CertPtr signed_cert =
      manager::testing::SignedByTestCa(dir.path(), key.get(), {"intranet.example"});

  std::optional<PendingKey> found = pending.KeyFor(signed_cert.get());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, newer);
  EXPECT_EQ(SpkiHash(found->key.get()), SpkiHash(key.get()));

  // The newer request keeps its folder and record but its key can no longer be parsed. The search
  // has to pass over it and go on to the older request instead of failing.
  std::ofstream(dir / "pending" / newer / "key.pem", std::ios::trunc) << "damaged";
  found = pending.KeyFor(signed_cert.get());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, older);

  const certs::KeyPtr stranger = certs::NewKey("ecdsa-p256");
  // The CA in this folder is reused, so the issuer is the same as before and the key is what rules
  // out a match. No match is an empty result, not an exception.
  const certs::CertPtr unrelated =
      manager::testing::SignedByTestCa(dir.path(), stranger.get(), {"elsewhere.example"});
  EXPECT_FALSE(pending.KeyFor(unrelated.get()).has_value());
}

}  // namespace
}  // namespace ks::manager
