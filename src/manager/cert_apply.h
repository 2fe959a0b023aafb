// File: manager/cert_apply.h
//
// Changing the certificate the application and the Manager serve. A change never touches a
// running listener: `StartApply` records it in certificate.json, writes KS_TLS_CERT and
// KS_TLS_KEY into the settings file and the Manager restarts (`Apply` answers the page and
// restarts 300 ms later). The restarted Manager's `Preflight` looks at the unfinished change
// before it listens; once it listens, `Check` proves that the application answers over the new
// certificate and that the Manager's own port serves it, and `Rollback` writes the earlier
// paths back otherwise. `Watch` looks at the certificate in use hourly and gives one expiry
// notice a day.
//
// One Certificates lives for one run of the Manager and is reached through
// `Manager::certificates()`. Thread safety: every read-change-write of the state file holds
// the object's lock (`UpdateState`, `ExpiryCheck`); `LoadState` takes none, so a reader may see
// the state between two updates. Callers keep a second change, a restore or an upgrade from
// starting meanwhile (the page holds the Manager's busy slot around `Apply`).
//
// Example:
//   CertRun run = m.certificates()->StartApply({.kind = "install", .by = "manager",
//                                                   .cert = files.cert, .key = files.key,
//                                                   .sha256 = info.sha256,
//                                                   .common_name = info.common_name});
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "api/call.h"
#include "base/clock.h"
#include "base/context.h"
#include "certs/describe.h"
#include "errcodes/error.h"
#include "manager/cert_store.h"
#include "manager/manager.h"

namespace ks::manager {

class Store;

// How long the check waits for the application to run when the Manager sets no other wait.
inline constexpr absl::Duration kCertWait = absl::Minutes(2);
// More unfinished starts than this roll the change back.
inline constexpr int64_t kMaxCertAttempts = 3;

// One change as a page or the command line asks for it.
struct ApplyRequest {
  std::string kind;  // kKindInstall, kKindSelfSigned, kKindRollback or kKindRemove
  std::string by;    // the Manager account, or the command-line label
  std::string ip;    // the client's address; empty from the command line
  std::string cert;  // the new pair; both empty for kKindRemove
  std::string key;
  std::string sha256;
  std::string common_name;
  nlohmann::json detail = nlohmann::json::object();  // more of the audit row's detail
};

class Certificates {
 public:
  // `audit` receives the audit rows; null: none are written. REQUIRES: `m` and `audit` outlive
  // this object.
  Certificates(Manager& m, Store* audit, const Clock& clock = SystemClock());
  // Waits for a restart task that Apply started.
  ~Certificates();
  Certificates(const Certificates&) = delete;
  Certificates& operator=(const Certificates&) = delete;

  // The state file: "<data>/manager/certificate.json".
  std::string StatePath() const;
  CertState LoadState() const { return LoadCertState(StatePath()); }
  // Loads the state, lets `change` modify it and saves it, under the lock. A failed save is
  // logged as "certificate state not saved"; returns whether the state was saved.
  bool UpdateState(const std::function<void(CertState&)>& change);

  // Why certificates cannot be changed from this Manager (KS3-5010: no settings file; KS3-5011:
  // the environment sets KS_TLS_CERT or KS_TLS_KEY), or nothing.
  std::optional<Error> Locked() const;
  // The certificate the Manager's settings name, described for `now`; nothing when HTTPS is
  // off. Throws the file's read error or the description's refusal.
  std::optional<certs::Info> CurrentInfo(absl::Time now) const;

  // Records the change as "restarting" and writes the new pair into the settings file. Throws
  // Locked's error; KS3-5010 for a settings file that cannot be read; the state file's failure
  // when the change cannot be recorded (nothing is written then); after a failed write the run
  // is "failed" and KS3-5002 (settings file not writable) or "writing FILE: ..." is thrown.
  CertRun StartApply(ApplyRequest request);
  // The page's side: StartApply with the request's client address (and `by`, "?" when empty),
  // the answer {"ok", "run", "next"} (or the coded error), and the Manager's restart 300 ms
  // later.
  void Apply(api::Call& call, ApplyRequest request);

  // Before the restarted Manager listens: takes up an unfinished change. Returns true when it
  // rolled the change back, so the Manager must restart at once instead of listening.
  bool Preflight();
  // Once the Manager listens: proves the change Preflight left "checking", or rolls it back
  // and restarts. Returns early, recording nothing, when `ctx` ends.
  void Check(const Context& ctx);
  // Writes the run's earlier pair back and records it "rolled_back" (true) or "failed" when
  // even that write fails (false).
  bool Rollback(CertRun run, const std::string& why);
  // Whether the Manager's own port serves the certificate of its settings; passes without
  // HTTPS or before it listens. Throws "the Manager's own port does not serve the new
  // certificate: ...".
  void CheckOwnTls() const;

  // Runs ExpiryCheck now and every hour until `ctx` ends.
  void Watch(const Context& ctx);
  // Gives the expiry notice (log line and audit row) for the certificate in use when it ends
  // within 30 days or has ended, at most once per local calendar day.
  void ExpiryCheck(absl::Time now);

 private:
  void AuditRow(std::string_view actor, std::string_view action, std::string_view target,
                const nlohmann::json& detail, std::string_view ip) const;
  // Writes the settings file with exactly the TLS pair. Throws what WriteFile throws.
  void WritePair(const std::string& cert, const std::string& key) const;
  // The preflight's reason to go back, or empty.
  std::string PreflightReason(const CertRun& run) const;
  // The check's reason to go back, or empty; nullopt when `ctx` ended meanwhile.
  std::optional<std::string> CheckReason(const Context& ctx) const;
  void Confirm(CertRun run);

  Manager& m_;
  Store* const audit_;
  const Clock& clock_;
  std::mutex mu_;                 // over every read-change-write of the state file
  std::optional<CertRun> taken_;  // the run Preflight left "checking", even when not saved
  std::string noticed_day_;       // guarded by mu_: the day of this run's last expiry notice
  std::jthread restart_;          // Apply's delayed restart
};

// The Manager's address after a change: "https" when `tls`; the host left empty when `listen`
// names every address.
ManagerAddress AddressOf(std::string_view listen, bool tls);

}  // namespace ks::manager
