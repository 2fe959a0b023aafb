// File: manager/cert_page.h
//
// What the certificates page shows and `manage cert show` prints: the certificate in use, what
// going back would restore, the waiting requests, the last change, whether changes are refused
// here, names to offer, and the certificate history of the audit trail (`CertPage`); and the
// short line of the overview and health endpoint (`CertSummary`).
//
// Building either never fails: a part that cannot be read is left empty or carries its problem.
// Reads files and the database only; any thread.
//
// Example:
//   const CertPage page = CertPageOf(m, *m.certificates(), store, absl::Now());
//   api::WriteJson(call, 200, ToJson(page));
#pragma once

#include <absl/time/time.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "certs/describe.h"
#include "manager/cert_apply.h"
#include "manager/cert_pending.h"
#include "manager/cert_store.h"
#include "manager/manager.h"
#include "manager/store.h"

namespace ks::manager {

// The page warns this many days before a certificate ends.
inline constexpr int kCertWarnDays = 30;
// The most history rows the page shows.
inline constexpr int64_t kCertHistoryRows = 200;

// The certificate named by the Manager's KS_TLS_CERT.
struct CertCurrent {
  certs::Info info;  // all empty when the file cannot be described
  std::string cert_file;
  std::string key_file;
  std::string source;    // "environment" or "file"
  std::string key_mode;  // "0600"; empty when the key file cannot be looked at
  std::string problem;   // why the certificate cannot be read or described
  bool managed = false;  // the file lies in the store
};

// What going back would restore.
struct CertPrevious {
  CertFiles files;
  std::optional<certs::Info> info;  // absent without HTTPS or when it cannot be described
  std::string problem;
  bool https() const { return !files.cert.empty(); }
};

struct CertPage {
  bool app_https = false;
  bool manager_https = false;
  std::optional<CertCurrent> current;
  std::optional<CertPrevious> previous;
  std::vector<PendingCsr> pending;  // newest first
  std::optional<CertRun> run;
  std::string locked;       // why changes are refused here; empty when they are not
  std::string locked_code;  // "KS3-5010" or "KS3-5011" with `locked`
  std::vector<std::string> names;
  std::string folder;
  std::string busy;
  std::string manager_listen;
  std::string app_listen;
  std::optional<std::vector<AuditEntry>> history;  // absent when the trail cannot be read
};

nlohmann::ordered_json ToJson(const CertPage& page);

// The page at `now`; `audit` null gives no history.
CertPage CertPageOf(Manager& m, const Certificates& certificates, Store* audit, absl::Time now);

// The overview's certificate line.
struct CertSummary {
  std::string subject;  // the common name
  absl::Time not_after;
  int64_t days_left = 0;
  bool expired = false;
  bool expiring = false;
  std::string sha256;
};

nlohmann::ordered_json ToJson(const CertSummary& summary);

// The certificate in use described at `now`; nothing when HTTPS is off or it cannot be read.
std::optional<CertSummary> CertSummaryOf(const Certificates& certificates, absl::Time now);

}  // namespace ks::manager
