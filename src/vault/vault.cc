/*
 * Seals and opens secrets with AES-256-GCM and looks after the file that holds the key. The
 * sealing methods meet in SealWith and the opening ones in OpenWith; both sides build the
 * authenticated data with FormAAD, so form byte and context must match for a value to open. At
 * start the key file is read or, when absent, created through a staging file, and a lost creation
 * race leads back to reading. Rights on the file and its folder are narrowed after the key has
 * been loaded.
 */
#include "vault/vault.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>

#include "base/files.h"
#include "vault/base64.h"

namespace ks::vault {
namespace {

constexpr uint8_t kFormPlain = 1;
constexpr uint8_t kFormBound = 2;
constexpr int kCreateRetries = 3;
// Anything much larger than a key is refused without reading it whole.
constexpr off_t kMaxKeyFileBytes = 4096;

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// errno is copied first because building the message allocates and may change it. For the same
// reason a caller must let nothing else run between the failed call and this one.
[[noreturn]] void ThrowErrno(const std::string& op, const std::filesystem::path& path) {
  int err = errno;
  throw std::system_error(err, std::generic_category(), op + " " + path.string());
}

// Joins the form byte and the context: form 2 with context "ab" gives the bytes 02 61 62. As the
// form always takes exactly one byte, two different pairs never give the same result.
std::string FormAAD(uint8_t version, std::string_view context) {
  std::string aad(1, static_cast<char>(version));
  aad.append(context);
  return aad;
}

// Throws instead of returning a status, so no caller can go on with the zeros its buffer started
// with.
void RandomBytes(uint8_t* out, size_t n) {
  if (RAND_bytes(out, static_cast<int>(n)) != 1) {
    throw Internal("vault: the secure random source failed");
  }
}

// Reads the key file; nullopt-like signal through `missing` when absent.
std::string ReadKeyFile(const std::filesystem::path& path, bool* missing) {
  *missing = false;
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    // A missing parent folder reports ENOENT as well, so a first start takes the same path as a
    // deleted file. Other errors must not look like absence, or a new key would be made beside an
    // unreadable one.
    if (errno == ENOENT) {
      *missing = true;
      return {};
    }
    ThrowErrno("open", path);
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) ThrowErrno("stat", path);
  if (st.st_size > kMaxKeyFileBytes) {
    throw InvalidArgument("vault key must be 32 bytes, got " + std::to_string(st.st_size));
  }
  std::string data;
  char buf[kMaxKeyFileBytes];
  for (;;) {
    ssize_t got = ::read(fd.get(), buf, sizeof buf);
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("read", path);
    }
    if (got == 0) break;
    data.append(buf, static_cast<size_t>(got));
    // The file may have grown since fstat, so the limit is checked again here. What was read is
    // then longer than 32 bytes, and Vault::New refuses it.
    if (data.size() > static_cast<size_t>(kMaxKeyFileBytes)) break;
  }
  return data;
}

// write may take fewer bytes than offered, so the loop goes on from the count taken so far.
void WriteFully(int fd, std::string_view data, const std::filesystem::path& path) {
  size_t written = 0;
  while (written < data.size()) {
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write", path);
    }
    written += static_cast<size_t>(n);
  }
  // Losing the key loses every sealed secret: make it durable before use.
  if (::fsync(fd) != 0) ThrowErrno("sync", path);
}

// A taken name is an ordinary outcome and not an exception: the caller answers it by reading the
// other process's key.
enum class CreateResult { kCreated, kExists };

// Creates `path` holding `key`, failing with kExists when the file exists.
//
// The key is written in full to a private staging file and then hard-linked
// into place, which fails when the name is taken. So a racing opener either
// finds no file or the complete key: never a half-written file, which would
// read as a key of the wrong length. File systems without hard links fall
// back to writing the exclusively created file in place.
CreateResult CreateKeyFile(const std::filesystem::path& path, std::string_view key) {
  // Eight random bytes become 16 hex digits, so racing processes get different staging names. The
  // name extends `path` itself because a hard link needs both names on one file system.
  std::array<uint8_t, 8> tag{};
  RandomBytes(tag.data(), tag.size());
  std::string staging = path.string() + ".new-";
  for (uint8_t byte : tag) {
    static constexpr char kHex[] = "0123456789abcdef";
    staging += kHex[byte >> 4];
    staging += kHex[byte & 15];
  }
  {
    // Mode 0600 is given at creation, so there is no moment at which others could open the key.
    UniqueFd fd(::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0) ThrowErrno("open", staging);
    try {
      WriteFully(fd.get(), key, staging);
      // Some file systems report a failed write only on close, so this result counts as much as
      // that of the write.
      if (fd.Close() != 0) ThrowErrno("close", staging);
    } catch (...) {
      // Whatever failed, the half-written staging file must not stay behind.
      ::unlink(staging.c_str());
      throw;
    }
  }
  const int rc = ::link(staging.c_str(), path.c_str());
  // Kept aside because the unlink below may overwrite errno. Removing the staging name does not
  // touch a key that was linked: the file lives on under `path`.
  const int link_errno = errno;
  ::unlink(staging.c_str());
  if (rc == 0) {
    SyncDir(path.parent_path());  // the key's name must survive a power cut too
    return CreateResult::kCreated;
  }
  if (link_errno == EEXIST) return CreateResult::kExists;
  // These three codes are taken to mean that hard links are not on offer here, and lead to the
  // fallback; any other is a real failure.
  if (link_errno != EPERM && link_errno != EOPNOTSUPP && link_errno != ENOSYS) {
    errno = link_errno;
    ThrowErrno("link", path);
  }

  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    if (errno == EEXIST) return CreateResult::kExists;
    ThrowErrno("open", path);
  }
  WriteFully(fd.get(), key, path);  // a failed write leaves what was written
  if (fd.Close() != 0) ThrowErrno("close", path);
  SyncDir(path.parent_path());
  return CreateResult::kCreated;
}

// `retry` counts lost races. Starting at 0 with kCreateRetries at 3, the file is read at most four
// times. A file that exists with a wrong length, even an empty one, throws in Vault::New and is
// never replaced by a fresh key.
Vault OpenKeyFile(const std::filesystem::path& path, int retry) {
  bool missing = false;
  std::string key = ReadKeyFile(path, &missing);
  if (!missing) return Vault::New(key);

  std::array<uint8_t, kKeySize> fresh{};
  RandomBytes(fresh.data(), fresh.size());
  std::string fresh_text(reinterpret_cast<const char*>(fresh.data()), fresh.size());
  OPENSSL_cleanse(fresh.data(), fresh.size());

  // The folder must be there first, since the staging file is created inside it.
  MakeOwnerOnlyDirs(path.parent_path());
  CreateResult created = CreateKeyFile(path, fresh_text);
  if (created == CreateResult::kExists) {
    OPENSSL_cleanse(fresh_text.data(), fresh_text.size());
    if (retry < kCreateRetries) return OpenKeyFile(path, retry + 1);
    // errno is set by hand because ThrowErrno reads it and the calls since the lost race may have
    // changed it.
    errno = EEXIST;
    ThrowErrno("open", path);
  }
  Vault vault = Vault::New(fresh_text);
  OPENSSL_cleanse(fresh_text.data(), fresh_text.size());
  return vault;
}

}  // namespace

// The length check must come before the copy, which would otherwise run past the 32-byte array.
// The local array is wiped once the vault has its own copy.
Vault Vault::New(std::string_view key) {
  if (key.size() != kKeySize) {
    throw InvalidArgument("vault key must be 32 bytes, got " + std::to_string(key.size()));
  }
  std::array<uint8_t, kKeySize> raw{};
  std::copy(key.begin(), key.end(), raw.begin());
  Vault vault(raw);
  OPENSSL_cleanse(raw.data(), raw.size());
  return vault;
}

// Copies of a Vault hold the key separately, so each wipes its own when it ends.
Vault::~Vault() { OPENSSL_cleanse(key_.data(), key_.size()); }

std::string Vault::Seal(std::string_view secret) const {
  return SealWith(kFormPlain, FormAAD(kFormPlain, {}), secret);
}

std::string Vault::SealFor(std::string_view secret, std::string_view context) const {
  return SealWith(kFormBound, FormAAD(kFormBound, context), secret);
}

std::string Vault::Open(std::string_view sealed) const {
  return OpenWith(kFormPlain, FormAAD(kFormPlain, {}), sealed);
}

std::string Vault::OpenFor(std::string_view sealed, std::string_view context) const {
  return OpenWith(kFormBound, FormAAD(kFormBound, context), sealed);
}

// Writes everything into one buffer before encoding. A 5-byte secret takes 34 bytes: version at 0,
// nonce at 1 to 12, ciphertext at 13 to 17, tag at 18 to 33; as Base64 that is 48 characters.
std::string Vault::SealWith(uint8_t version, std::string_view aad, std::string_view secret) const {
  std::string raw(kOverhead + secret.size(), '\0');
  auto* out = reinterpret_cast<uint8_t*>(raw.data());
  out[0] = version;
  uint8_t* nonce = out + 1;
  // GCM loses its protection when a nonce repeats under one key, so each call draws a new one.
  // Sealing the same secret twice therefore gives different texts.
  RandomBytes(nonce, kNonceSize);
  uint8_t* cipher = nonce + kNonceSize;

  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The order matters: cipher, nonce length, then key and nonce, then the authenticated data,
  // which the null output marks as such. The first failure skips the rest.
  bool ok =
      ctx != nullptr &&
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(aad.data()),
                        static_cast<int>(aad.size())) == 1;
  if (ok && !secret.empty()) {
    ok = EVP_EncryptUpdate(ctx.get(), cipher, &len, reinterpret_cast<const uint8_t*>(secret.data()),
                           static_cast<int>(secret.size())) == 1;
  }
  // The tag can be fetched only after the final step. GCM adds no padding, so that step writes
  // nothing and the tag lands directly behind the ciphertext.
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipher + secret.size(), &len) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + secret.size()) == 1;
  if (!ok) throw Internal("vault: sealing failed");
  std::string text = Base64Encode(raw);
  OPENSSL_cleanse(raw.data(), raw.size());
  return text;
}

std::string Vault::OpenWith(uint8_t version, std::string_view aad, std::string_view sealed) const {
  std::optional<std::string> raw = Base64Decode(sealed);
  // The size check also guards the subtraction below, which would wrap for fewer than 29 bytes.
  // Exactly 29 is a sealed empty secret and passes.
  if (!raw || raw->size() < kOverhead || static_cast<uint8_t>((*raw)[0]) != version) {
    throw DecryptError();
  }
  const auto* in = reinterpret_cast<const uint8_t*>(raw->data());
  const uint8_t* nonce = in + 1;
  const uint8_t* cipher = nonce + kNonceSize;
  const size_t cipher_len = raw->size() - kOverhead;
  const uint8_t* tag = cipher + cipher_len;

  std::string plain(cipher_len, '\0');
  auto* out = reinterpret_cast<uint8_t*>(plain.data());
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok =
      ctx != nullptr &&
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) == 1 &&
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(aad.data()),
                        static_cast<int>(aad.size())) == 1;
  if (ok && cipher_len > 0) {
    ok = EVP_DecryptUpdate(ctx.get(), out, &len, cipher, static_cast<int>(cipher_len)) == 1;
  }
  // The tag has to be set before the final step, which compares it. Until that succeeds the bytes
  // in `plain` are unproven, so on failure they are wiped and not handed out.
  ok = ok &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, const_cast<uint8_t*>(tag)) ==
           1 &&
       EVP_DecryptFinal_ex(ctx.get(), out + cipher_len, &len) == 1;
  if (!ok) {
    OPENSSL_cleanse(plain.data(), plain.size());
    throw DecryptError();
  }
  return plain;
}

Vault Open(const std::filesystem::path& path, const slog::Logger& log) {
  Vault vault = OpenKeyFile(path, 0);
  // A key file or folder left open to others (by an older program, a restore or a
  // hand) is closed now: the key opens every stored secret.
  namespace fs = std::filesystem;
  // Runs after the key is loaded, so a key file just created is covered too. NarrowMode hands back
  // the earlier rights when it changed something: a folder that had 0755 is logged with 0755 as
  // before and 0755 & 0700 = 0700 as now.
  for (const auto& [target, allowed] :
       {std::pair{path.parent_path(), fs::perms::owner_all}, std::pair{path, kOwnerReadWrite}}) {
    if (const std::optional<fs::perms> had = NarrowMode(target, allowed)) {
      log.Warn("vault: rights narrowed to the owner only",
               {slog::String("path", target.string()), slog::String("was", ModeText(*had)),
                slog::String("now", ModeText(*had & allowed))});
    }
  }
  return vault;
}

// Looks at the form byte alone and proves nothing about the rest: a damaged form-2 value still
// gives true and then fails in OpenFor.
bool Bound(std::string_view sealed) {
  std::optional<std::string> raw = Base64Decode(sealed);
  return raw && !raw->empty() && static_cast<uint8_t>((*raw)[0]) == kFormBound;
}

}  // namespace ks::vault
