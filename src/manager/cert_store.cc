// The certificate store: storing a bundle in a folder of its own through a confined root, and
// pruning old folders.
#include "manager/cert_store.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_replace.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "backup/root.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/strings.h"
#include "certs/describe.h"
#include "certs/generate.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;
using backup::Root;

constexpr size_t kFingerprintDigits = 12;

bool AllOf(std::string_view text, bool (*accept)(char)) {
  return std::all_of(text.begin(), text.end(), accept);
}
bool Digit(char c) { return c >= '0' && c <= '9'; }
bool LowerHex(char c) { return Digit(c) || (c >= 'a' && c <= 'f'); }

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Creates `name` beneath `folder` exclusively, writes, sets the mode and flushes it; the first
// failure among those is thrown, else a failure to close.
void WriteStoreFile(const Root& folder, std::string_view name, std::string_view bytes,
                    mode_t mode) {
  const std::string path = (folder.path() / name).string();
  UniqueFd fd = folder.OpenAt(name, O_WRONLY | O_CREAT | O_EXCL, mode);
  WriteAll(fd.get(), bytes);
  if (::fchmod(fd.get(), mode) != 0 || ::fsync(fd.get()) != 0) ThrowErrno(path);
  if (fd.Close() != 0) ThrowErrno(path);
}

void GiveTo(const Root& parent, std::string_view name, const FileOwner& owner,
            const std::string& relative) {
  if (::fchownat(parent.fd(), std::string(name).c_str(), owner.uid, owner.gid,
                 AT_SYMLINK_NOFOLLOW) == 0) {
    return;
  }
  try {
    ThrowErrno(relative);
  } catch (const std::system_error&) {  // rethrown with the Part's words around it
    Wrap(absl::StrFormat("giving %s to the app's account", relative));
  }
}

std::string FolderName(const certs::Bundle& bundle, absl::Time now) {
  std::string digits = absl::StrReplaceAll(certs::Fingerprint(bundle.leaf.get()), {{":", ""}});
  return StrCat(absl::FormatTime("%Y%m%d-%H%M%S", now, absl::UTCTimeZone()), "-",
                absl::AsciiStrToLower(digits.substr(0, kFingerprintDigits)));
}

// Makes the store folder beneath `data` and opens it, refusing anything but a folder.
Root OpenStore(const Root& data, const std::string& store_path) {
  try {
    data.MakeFolder(kStoreFolder, 0700);
  } catch (const std::system_error&) {  // rethrown naming the store
    Wrap(absl::StrFormat("the certificates folder %s", store_path));
  }
  const std::optional<struct stat> st = data.Look(kStoreFolder);
  if (!st || !S_ISDIR(st->st_mode)) Errorf<FailedPrecondition>("%s is not a folder", store_path);
  return data.OpenFolder(kStoreFolder);
}

}  // namespace

std::optional<FileOwner> AppOwner() { return std::nullopt; }

std::string StorePath(const std::string& data_dir) {
  return (fs::path(data_dir) / kStoreFolder).string();
}

bool IsManaged(const std::string& data_dir, std::string_view cert_path) {
  const std::string prefix = StorePath(data_dir) + "/";
  return cert_path.starts_with(prefix);
}

bool IsStampedName(std::string_view name, size_t hex_digits) {
  constexpr size_t kStamp = 8 + 1 + 6 + 1;  // 20260305-143000-
  return name.size() == kStamp + hex_digits && name[8] == '-' && name[15] == '-' &&
         AllOf(name.substr(0, 8), Digit) && AllOf(name.substr(9, 6), Digit) &&
         AllOf(name.substr(kStamp), LowerHex);
}

bool IsStoreName(std::string_view name) { return IsStampedName(name, kFingerprintDigits); }

StoredFiles StoreCertificate(const std::string& data_dir, const certs::Bundle& bundle,
                             absl::Time now, const OwnerHook& owner) {
  if (!bundle.leaf || !bundle.key) throw InvalidArgument("a certificate and its key are needed");
  const std::string key_pem = certs::KeyPem(bundle.key.get());
  const std::string cert_pem = certs::CertPem(bundle);
  const Root data = Root::Open(data_dir);
  const std::string store_path = StorePath(data_dir);
  const Root store = OpenStore(data, store_path);
  const std::string name = FolderName(bundle, now);
  if (!store.MakeFolder(name, 0700)) {
    throw std::system_error(EEXIST, std::generic_category(), (store.path() / name).string());
  }
  try {
    const Root folder = store.OpenFolder(name);
    WriteStoreFile(folder, kStoreKeyFile, key_pem, 0600);
    WriteStoreFile(folder, kStoreCertFile, cert_pem, 0644);
    if (std::optional<FileOwner> account = owner ? owner() : std::nullopt) {
      const std::string relative = StrCat(kStoreFolder, "/", name);
      GiveTo(data, kStoreFolder, *account, std::string(kStoreFolder));
      GiveTo(store, name, *account, relative);
      GiveTo(folder, kStoreKeyFile, *account, StrCat(relative, "/", kStoreKeyFile));
      GiveTo(folder, kStoreCertFile, *account, StrCat(relative, "/", kStoreCertFile));
    }
  } catch (...) {  // no half-written entry stays behind; the failure goes on as it is
    try {
      store.RemoveTree(name);
    } catch (const std::system_error&) {  // the first failure is the one to report
    }
    throw;
  }
  const fs::path folder_path = fs::path(store_path) / name;
  return {(folder_path / kStoreCertFile).string(), (folder_path / kStoreKeyFile).string()};
}

void PruneCertificates(const std::string& data_dir, const std::vector<std::string>& keep) {
  const std::string store_path = StorePath(data_dir);
  std::set<std::string> kept;
  for (const std::string& path : keep) {
    if (path.empty()) continue;
    const fs::path folder = fs::path(path).parent_path();
    if (folder.parent_path().string() == store_path) kept.insert(folder.filename().string());
  }
  try {
    const Root store = Root::Open(data_dir).OpenFolder(kStoreFolder);
    std::vector<std::string> names = store.Names();
    std::erase_if(names, [](const std::string& n) { return !IsStoreName(n); });
    std::sort(names.rbegin(), names.rend());
    for (size_t index = kKeptStoreFolders; index < names.size(); ++index) {
      if (kept.contains(names[index])) continue;
      try {
        store.RemoveTree(names[index]);
      } catch (const std::system_error&) {  // a folder that will not go is tried next time
      }
    }
  } catch (const std::system_error&) {  // no store to prune
  }
}

void WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.valid()) ThrowErrno(path);
  WriteAll(fd.get(), bytes);
  if (::fchmod(fd.get(), mode) != 0) ThrowErrno(path);
  if (fd.Close() != 0) ThrowErrno(path);
}

}  // namespace ks::manager
