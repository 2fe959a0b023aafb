// Waiting certificate requests: saving, listing, finding a key for a signed certificate,
// reading and removing by id.
#include "manager/cert_pending.h"

#include <absl/strings/escaping.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/time.h"
#include "certs/certs.h"
#include "certs/generate.h"
#include "manager/cert_store.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxRequestBytes = 64 << 10;
constexpr std::string_view kRequestFile = "request.json";
constexpr std::string_view kCsrFile = "csr.pem";
constexpr std::string_view kKeyFile = "key.pem";

// Only "id" must be present: at() throws without it, while the other fields fall back to a
// default. A field present with the wrong type throws too, so the whole record is dropped and List
// passes over the folder.
std::optional<PendingCsr> ReadRecord(const fs::path& folder) {
  try {
    const nlohmann::json j =
        nlohmann::json::parse(ReadFile(folder / kRequestFile, kMaxRequestBytes));
    PendingCsr r;
    r.id = j.at("id").get<std::string>();
    r.names = j.value("names", std::vector<std::string>{});
    r.key_type = j.value("key_type", "");
    r.subject = j.value("subject", "");
    r.created_at = ParseRFC3339(j.value("created_at", "")).value_or(absl::UnixEpoch());
    r.by = j.value("by", "");
    r.public_key_sha256 = j.value("public_key_sha256", "");
    return r;
  } catch (const nlohmann::json::exception&) {  // a damaged record is no request
    return std::nullopt;
  } catch (const KindError&) {  // nor is one that cannot be read
    return std::nullopt;
  } catch (const WrappedError&) {  // (a read failure other than a missing file)
    return std::nullopt;
  }
}

// Gives two digits per byte, so the 4 bytes Save asks for make the eight digits IsPendingId
// expects.
std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
    throw Internal("the random source failed");
  }
  return absl::BytesToHexString(raw);
}

// Refuses a text that is not a request id as a missing request.
void CheckId(std::string_view id) {
  // Callers run this before joining the id to dir_, so a text such as "../x" never becomes part of
  // a path.
  if (!IsPendingId(id)) throw NotFound(StrCat("no certificate request ", id));
}

}  // namespace

// ReadRecord looks up these same keys: a key renamed here alone would read back as its default,
// and a renamed "id" would hide the request from List.
nlohmann::ordered_json ToJson(const PendingCsr& r) {
  return {{"id", r.id},
          {"names", r.names},
          {"key_type", r.key_type},
          {"subject", r.subject},
          {"created_at", FormatRFC3339Nano(r.created_at)},
          {"by", r.by},
          {"public_key_sha256", r.public_key_sha256}};
}

std::string SpkiHash(EVP_PKEY* key) {
  // A private key and the certificate signed for it encode the same SubjectPublicKeyInfo, so their
  // hashes match; KeyFor relies on this.
  if (key == nullptr) return "";
  // Given a null pointer, i2d_PUBKEY allocates the buffer itself, which is why it is released with
  // OPENSSL_free.
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  if (length <= 0) return "";
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(der, static_cast<size_t>(length), digest);
  OPENSSL_free(der);
  return absl::BytesToHexString(
      absl::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

bool IsPendingId(std::string_view id) {
  // csr-20260305-143000-0a1b2c3d
  constexpr std::string_view kPrefix = "csr-";
  constexpr size_t kRandomDigits = 8;
  return id.starts_with(kPrefix) && IsStampedName(id.substr(kPrefix.size()), kRandomDigits);
}

std::string PendingRequests::DirOf(const settings::Settings& s) {
  return (fs::path(s.ManagerDir()) / "tls-pending").string();
}

void PendingRequests::Save(EVP_PKEY* key, std::string_view csr_pem, PendingCsr& request) const {
  // Filled in the caller's record before anything is written, so MakeRequest can report the id
  // even when a later step throws.
  request.id =
      StrCat("csr-", absl::FormatTime("%Y%m%d-%H%M%S", request.created_at, absl::UTCTimeZone()),
             "-", RandomHex(4));
  request.public_key_sha256 = SpkiHash(key);
  const std::string key_pem = certs::KeyPem(key);
  const std::string record = ToJson(request).dump(2) + "\n";
  const fs::path folder = fs::path(dir_) / request.id;
  EnsureDir(folder);
  try {
    WriteNewFile((folder / kKeyFile).string(), key_pem, 0600);
    WriteNewFile((folder / kCsrFile).string(), csr_pem, 0600);
    // The record goes last: until it decodes, List skips the folder, so a concurrent reader does
    // not pick up a request whose key is still missing.
    WriteNewFile((folder / kRequestFile).string(), record, 0600);
  } catch (const std::system_error&) {  // no request is left half written
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    throw;
  }
  const std::vector<PendingCsr> waiting = List();
  // List is newest first, so with eleven waiting, index 10, the oldest, goes. Folders that List
  // skips are neither counted nor removed.
  for (size_t index = kMaxPendingRequests; index < waiting.size(); ++index) {
    std::error_code ignored;
    fs::remove_all(fs::path(dir_) / waiting[index].id, ignored);
  }
}

std::vector<PendingCsr> PendingRequests::List() const {
  std::vector<PendingCsr> out;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_, ec)) {
    const std::string name = entry.path().filename().string();
    // is_directory follows links, so a link to a folder needs its own test.
    if (!IsPendingId(name) || !entry.is_directory(ec) || entry.is_symlink(ec)) continue;
    std::optional<PendingCsr> record = ReadRecord(entry.path());
    // Save and KeyFor build paths from the record's id, so it must be the folder's own name.
    if (record && record->id == name) out.push_back(std::move(*record));
  }
  // The UTC stamp has a fixed width, so text order is time order: csr-20260305-143000 sorts ahead
  // of csr-20260305-142959. Within one second the random digits decide.
  std::sort(out.begin(), out.end(),
            [](const PendingCsr& a, const PendingCsr& b) { return a.id > b.id; });
  return out;
}

std::string PendingRequests::Csr(std::string_view id) const {
  CheckId(id);
  return ReadFile(fs::path(dir_) / id / kCsrFile, kMaxRequestBytes);
}

std::optional<PendingKey> PendingRequests::KeyFor(X509* cert) const {
  const std::string hash = SpkiHash(X509_get0_pubkey(cert));
  // Without this, a key that cannot be encoded, hashing to "", would match records that lack a
  // hash.
  if (hash.empty()) return std::nullopt;
  for (const PendingCsr& request : List()) {
    if (request.public_key_sha256 != hash) continue;
    try {
      std::string pem = ReadFile(fs::path(dir_) / request.id / kKeyFile, kMaxRequestBytes);
      return PendingKey{request.id, certs::ParsePrivateKey(pem, "")};
    } catch (const KindError&) {     // a damaged key.pem: an older request may still hold the key
    } catch (const WrappedError&) {  // the same for a key.pem that cannot be read
    }
  }
  return std::nullopt;
}

void PendingRequests::Remove(std::string_view id) const {
  CheckId(id);
  const fs::path folder = fs::path(dir_) / id;
  // symlink_status does not follow a link, so a link is reported as missing, just as List skips
  // it.
  if (!fs::is_directory(fs::symlink_status(folder))) {
    throw NotFound(StrCat("no certificate request ", id));
  }
  fs::remove_all(folder);
}

}  // namespace ks::manager
