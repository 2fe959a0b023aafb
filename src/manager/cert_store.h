// File: manager/cert_store.h
//
// The Manager's certificate store on disk: one folder per stored certificate under the data
// folder's "tls" (`StoreCertificate`, `PruneCertificates`), and the certificate state file
// "certificate.json" in the Manager's folder with the records it holds (`CertRun`, the change
// under way or the last one; `CertFiles`, a certificate and key pair; `CertState`).
//
// Every store operation works through a confined root on the data folder, so no name or link
// leads outside it; files are created exclusively and never overwritten. The functions keep no
// state and may run on any thread; two writers never share a file because store folders are
// named by the second and the certificate's fingerprint. The state file is replaced in one
// rename; callers that read, change and write it hold their own lock (manager/cert_apply.h).
//
// Example:
//   StoredFiles files = StoreCertificate(s.data_dir, bundle, absl::Now());
//   PruneCertificates(s.data_dir, {files.cert, previous_cert});
#pragma once

#include <absl/time/time.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "certs/certs.h"

namespace ks::manager {

// Store folders and files.
inline constexpr std::string_view kStoreFolder = "tls";
inline constexpr std::string_view kStoreCertFile = "cert.pem";
inline constexpr std::string_view kStoreKeyFile = "key.pem";
// Pruning leaves this many newest store folders, besides those it is told to keep.
inline constexpr size_t kKeptStoreFolders = 5;

// The kinds and states of a certificate change.
inline constexpr std::string_view kKindInstall = "install";
inline constexpr std::string_view kKindSelfSigned = "self_signed";
inline constexpr std::string_view kKindRollback = "rollback";
inline constexpr std::string_view kKindRemove = "remove";
inline constexpr std::string_view kStateRestarting = "restarting";
inline constexpr std::string_view kStateChecking = "checking";
inline constexpr std::string_view kStateDone = "done";
inline constexpr std::string_view kStateRolledBack = "rolled_back";
inline constexpr std::string_view kStateFailed = "failed";

// A certificate file and its key; both paths empty when HTTPS was off.
struct CertFiles {
  std::string cert;
  std::string key;
  std::string sha256;   // Fingerprint form; may be empty
  std::string subject;  // the certificate's common name; may be empty

  friend bool operator==(const CertFiles&, const CertFiles&) = default;
};

// Where the Manager answers after a change.
struct ManagerAddress {
  std::string scheme;  // "http" or "https"
  std::string host;    // empty when it listens on every address
  int port = 0;

  friend bool operator==(const ManagerAddress&, const ManagerAddress&) = default;
};

// One certificate change.
struct CertRun {
  std::string id;  // the start's Unix time in nanoseconds
  std::string kind;
  std::string by;
  std::string ip;  // empty from the command line
  std::string state;
  absl::Time started_at = absl::UnixEpoch();
  std::optional<absl::Time> finished_at;
  CertFiles from;
  CertFiles to;
  ManagerAddress next;
  std::string error;
  int64_t attempts = 0;

  // Whether the change has not reached a final state.
  bool Unfinished() const { return state == kStateRestarting || state == kStateChecking; }
  friend bool operator==(const CertRun&, const CertRun&) = default;
};

// What certificate.json holds; every part may be empty.
struct CertState {
  std::optional<CertRun> run;
  std::optional<CertFiles> previous;
  std::string expiry_logged;  // local date "2026-03-05" of the last expiry notice

  friend bool operator==(const CertState&, const CertState&) = default;
};

// The JSON forms, with empty members left out.
nlohmann::ordered_json ToJson(const CertFiles& files);
nlohmann::ordered_json ToJson(const ManagerAddress& address);
nlohmann::ordered_json ToJson(const CertRun& run);
nlohmann::ordered_json ToJson(const CertState& state);

// The state held in the file at `path`. Never fails: a missing, unreadable or malformed file
// gives an empty state.
CertState LoadCertState(const std::string& path);
// Writes `state` to `path` + ".tmp" (mode 0600, replacing an earlier temporary file) and renames
// it over `path`. Throws the file system's error.
void SaveCertState(const std::string& path, const CertState& state);

// The user and group that stored files are given to.
struct FileOwner {
  uid_t uid = 0;
  gid_t gid = 0;
};
using OwnerHook = std::function<std::optional<FileOwner>()>;
// The application's account when it differs from the Manager's. On Linux the application runs
// under the Manager's own account, so there is none.
std::optional<FileOwner> AppOwner();

// The store folder of `data_dir`.
std::string StorePath(const std::string& data_dir);
// Whether `cert_path` lies in the store of `data_dir` (its path begins with the store's path and
// a separator).
bool IsManaged(const std::string& data_dir, std::string_view cert_path);
// Whether `name` is a store folder's name: "20260305-143000-" and twelve lower-case hex digits.
bool IsStoreName(std::string_view name);
// Whether `name` is a UTC stamp "20260305-143000-" followed by exactly `hex_digits` lower-case
// hexadecimal digits: the form of store folders and (after "csr-") of request ids.
bool IsStampedName(std::string_view name, size_t hex_digits);

struct StoredFiles {
  std::string cert;
  std::string key;
};
// Stores `bundle` (its key required) in a new folder named by `now` in UTC and the leaf's
// fingerprint, and gives it to `owner`'s account when that reports one. Throws: the key's
// encoding failure before anything is touched; "the certificates folder %s: ...", "%s is not a
// folder", "giving %s to the app's account: ...", or the file system's error (EEXIST when the
// same certificate was stored within the same second). A failure after the new folder exists
// removes it.
StoredFiles StoreCertificate(const std::string& data_dir, const certs::Bundle& bundle,
                             absl::Time now, const OwnerHook& owner = AppOwner);

// Removes store folders beyond the five newest, except the folders directly under the store
// that hold a path of `keep`. Folders of other names are never touched. Never fails.
void PruneCertificates(const std::string& data_dir, const std::vector<std::string>& keep);

// Creates `path`, which must not exist, writes `bytes`, sets `mode` and closes it. Throws
// std::system_error naming the path.
void WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace ks::manager
