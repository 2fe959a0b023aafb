// The expiry watch: the certificate in use looked at hourly, one notice a local calendar day
// while it ends within 30 days or has ended.
#include "base/time.h"
#include "llm/http_client.h"
#include "manager/cert_apply.h"
#include "manager/store.h"

namespace ks::manager {
namespace {

constexpr absl::Duration kWatchEvery = absl::Hours(1);

}  // namespace

void Certificates::Watch(const Context& ctx) {
  ExpiryCheck(clock_.Now());
  while (llm::SleepFor(ctx, kWatchEvery)) ExpiryCheck(clock_.Now());
}

void Certificates::ExpiryCheck(absl::Time now) {
  std::optional<certs::Info> info;
  try {
    info = CurrentInfo(now);
  } catch (const KindError&) {  // no readable certificate: nothing to warn about here
    return;
  } catch (const WrappedError&) {  // (the same for a read failure)
    return;
  }
  if (!info || !(info->expiring || info->expired)) return;
  const std::string today = absl::FormatTime("%Y-%m-%d", now, absl::LocalTimeZone());
  {
    std::lock_guard lock(mu_);
    CertState state = LoadState();
    // The day in memory keeps the notice daily even when the state file cannot be written.
    if (state.expiry_logged == today || noticed_day_ == today) return;
    noticed_day_ = today;
    state.expiry_logged = today;
    try {
      SaveCertState(StatePath(), state);
    } catch (const std::system_error&) {  // the day in memory still holds for this run
    }
  }
  const std::string& cert_file = m_.cfg().tls_cert;
  m_.log().Warn(info->expired ? "the HTTPS certificate has ended: browsers refuse it; install a "
                                "new one on the Manager's Certificates page"
                              : "the HTTPS certificate ends soon: install its renewal on the "
                                "Manager's Certificates page",
                {slog::Int("days_left", info->days_left),
                 slog::String("not_after", FormatRFC3339(info->not_after)),
                 slog::String("sha256", info->sha256), slog::String("cert_file", cert_file)});
  try {
    AuditRow("manager", info->expired ? "certificate.expired" : "certificate.expiring",
             info->common_name,
             {{"days_left", info->days_left},
              {"not_after", FormatRFC3339(info->not_after)},
              {"sha256", info->sha256}},
             "");
  } catch (const std::exception&) {  // the notice stands in the log without its audit row
  }
}

}  // namespace ks::manager
