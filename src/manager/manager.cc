/*
 * Sets up the Manager's shared record and answers simple questions about it, apart from the link
 * to the application. The constructor fixes the settings, the TLS choice and two HTTP clients that
 * differ only in their overall time limit. Values that change later are read and written under mu_
 * and handed out as copies. Restart only records the wish and signals the stop source.
 * ResetPassword works without a Manager object, straight on the account store.
 */
#include "manager/manager.h"

#include <absl/strings/str_format.h>
#include <unistd.h>

#include "base/files.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "net/loopback_tls.h"
#include "syslogfwd/config.h"

namespace ks::manager {
namespace {

llm::HttpClient::Options ClientOptions(const settings::Settings& s, absl::Duration total) {
  llm::HttpClient::Options o;
  o.connect_timeout = absl::Seconds(5);
  o.total_timeout = total;
  o.direct = true;
  // The application serves the certificate of KS_TLS_CERT, often under a name that is not
  // the address dialled.
  if (!s.tls_cert.empty()) o.verify_peer = net::LoopbackTls(s.tls_cert).verify;
  return o;
}

std::string HostName() {
  char name[256] = {0};
  // The buffer starts zeroed and its last byte is never offered, so the name is terminated even if
  // the system cuts it short.
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

}  // namespace

// Members are initialised in the order the class declares them. opt_ must stay first, since tls_
// and both clients read it after the parameter has been moved from.
Manager::Manager(Options options, slog::Logger log)
    : opt_(std::move(options)),
      log_(std::move(log)),
      started_(absl::Now()),
      tls_(!opt_.settings.tls_cert.empty()),
      client_(ClientOptions(opt_.settings, absl::Seconds(10))),
      long_client_(ClientOptions(opt_.settings, absl::Hours(24))) {}

void Manager::Restart() {
  {
    std::lock_guard lock(mu_);
    restarting_ = true;
  }
  // The flag is set first, so code woken by the stop already sees a restart. The lock is released
  // by then because stop callbacks run on this thread, and one that took mu_ would deadlock.
  quit_.request_stop();
}

bool Manager::Restarting() const {
  std::lock_guard lock(mu_);
  return restarting_;
}

settings::Settings Manager::AppSettings() const {
  std::lock_guard lock(mu_);
  return app_cfg_ ? *app_cfg_ : cfg();
}

std::string Manager::Account() const {
  std::lock_guard lock(mu_);
  return account_;
}

std::string Manager::ManagerUrl(std::string_view listener) const {
  std::string host, port, listener_host;
  bool split = syslogfwd::SplitHostPort(cfg().manager_listen, &host, &port);
  syslogfwd::SplitHostPort(listener, &listener_host, &port);
  if (!split || host.empty() || host == "0.0.0.0" || host == "::") {
    host = HostName();
    if (host.empty()) host = listener_host;
  }
  if (host.find(':') != std::string::npos) host = StrCat("[", host, "]");
  return StrCat(tls_ ? "https://" : "http://", host, ":", port);
}

std::string PasswordFile(const settings::Settings& s) {
  return (std::filesystem::path(s.ManagerDir()) / "manager-initial-password.txt").string();
}

PasswordReset ResetPassword(const settings::Settings& s, std::string_view by,
                            const OpenStore& open_store) {
  if (!open_store) throw Unavailable("the Manager's account store is not available in this build");
  try {
    EnsureDir(s.ManagerDir());
  } catch (const std::exception&) {  // rethrown, naming the folder
    Wrap(absl::StrFormat("the Manager's folder %s", s.ManagerDir()));
  }
  std::unique_ptr<AccountStore> store =
      open_store((std::filesystem::path(s.ManagerDir()) / "manager.db").string());
  PasswordReset out;
  out.file = PasswordFile(s);
  out.password = store->ResetPassword(out.file, by);
  return out;
}

}  // namespace ks::manager
