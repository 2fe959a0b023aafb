// The certificates page record and the overview's certificate line.
#include "manager/cert_page.h"

#include <absl/strings/str_format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "base/files.h"
#include "base/strings.h"
#include "base/time.h"
#include "certs/generate.h"
#include "certs/names.h"
#include "syslogfwd/config.h"

namespace ks::manager {
namespace {

using Json = nlohmann::ordered_json;

// The text of what `describe` throws while reading or describing a file; empty when it passes.
template <class F>
std::string ProblemOf(F&& describe) {
  // Only the two error types caught below turn into text; any other exception from the callback,
  // such as std::bad_alloc, goes on to the caller.
  try {
    describe();
    return "";
  } catch (const KindError& e) {  // shown as the certificate's problem
    return e.what();
  } catch (const WrappedError& e) {  // the same, for a file that cannot be read
    return e.what();
  }
}

// stat follows a symbolic link, so the mode shown is that of the file it points to. When stat
// fails the result is empty and ToJson leaves "key_mode" out.
std::string KeyMode(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  // The mask drops the file type and keeps the permission, set-ID and sticky bits: st_mode 0100600
  // prints as "0600".
  return absl::StrFormat("%04o", st.st_mode & 07777);
}

// The paths, source and managed flag are set before the certificate is read, so a page with an
// unreadable file still says which file is meant. The certificate's names are appended to `names`
// for CertPageOf to offer.
CertCurrent CurrentOf(const Manager& m, const Certificates& certificates, absl::Time now,
                      std::vector<std::string>& names) {
  const settings::Settings& s = m.cfg();
  CertCurrent current;
  current.cert_file = s.tls_cert;
  current.key_file = s.tls_key;
  current.source = std::getenv("KS_TLS_CERT") != nullptr ? "environment" : "file";
  current.managed = IsManaged(s.data_dir, s.tls_cert);
  current.problem = ProblemOf([&] {
    if (std::optional<certs::Info> info = certificates.CurrentInfo(now)) current.info = *info;
    names.insert(names.end(), current.info.names.begin(), current.info.names.end());
  });
  current.key_mode = KeyMode(s.tls_key);
  return current;
}

CertPrevious PreviousOf(const CertFiles& files, absl::Time now) {
  CertPrevious previous{.files = files};
  // An empty path means that going back would switch HTTPS off: there is no file to read, so
  // neither info nor a problem is set.
  if (!previous.https()) return previous;
  // Reading and parsing sit in one callback, so a missing file and a damaged one both end up as
  // problem text with `info` absent.
  previous.problem = ProblemOf(
      [&] { previous.info = certs::ReadFile(ReadFile(files.cert, certs::kMaxInputBytes), now); });
  return previous;
}

// The host of the Manager's listen setting, or this computer's name for an any-address one.
std::string OfferedHost(std::string_view manager_listen) {
  std::string host, port;
  if (syslogfwd::SplitHostPort(manager_listen, &host, &port) && !host.empty() &&
      host != "0.0.0.0" && host != "::") {
    return host;
  }
  // The zero fill and the length one short of the buffer keep a final NUL in place even if
  // gethostname cuts a long name without ending it.
  char name[256] = {0};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// The certificate's own fields and the ones added here share one flat object, whereas the
// CertPrevious overload nests them under "info".
Json ToJson(const CertCurrent& c) {
  Json j = certs::ToJson(c.info);
  j["cert_file"] = c.cert_file;
  j["key_file"] = c.key_file;
  j["source"] = c.source;
  if (!c.key_mode.empty()) j["key_mode"] = c.key_mode;
  if (!c.problem.empty()) j["problem"] = c.problem;
  j["managed"] = c.managed;
  return j;
}

Json ToJson(const CertPrevious& p) {
  Json j = {{"cert", p.files.cert},
            {"key", p.files.key},
            {"sha256", p.files.sha256},
            {"subject", p.files.subject},
            {"https", p.https()}};
  if (p.info) j["info"] = certs::ToJson(*p.info);
  if (!p.problem.empty()) j["problem"] = p.problem;
  return j;
}

}  // namespace

Json ToJson(const CertPage& page) {
  Json j;
  j["app_https"] = page.app_https;
  j["manager_https"] = page.manager_https;
  j["current"] = page.current ? ToJson(*page.current) : Json(nullptr);
  j["previous"] = page.previous ? ToJson(*page.previous) : Json(nullptr);
  j["pending"] = Json::array();
  for (const PendingCsr& p : page.pending) j["pending"].push_back(ToJson(p));
  j["run"] = page.run ? ToJson(*page.run) : Json(nullptr);
  if (!page.locked.empty()) j["locked"] = page.locked;
  if (!page.locked_code.empty()) j["locked_code"] = page.locked_code;
  j["names"] = page.names;
  j["folder"] = page.folder;
  j["key_kinds"] = Json::array();
  for (std::string_view kind : certs::kKeyKinds) j["key_kinds"].push_back(kind);
  if (!page.busy.empty()) j["busy"] = page.busy;
  j["manager_listen"] = page.manager_listen;
  j["app_listen"] = page.app_listen;
  j["warn_days"] = kCertWarnDays;
  // A null says the trail was not available, an empty array that it gave no rows; a reader of the
  // page can tell the two apart.
  if (page.history) {
    j["history"] = Json::array();
    for (const AuditEntry& e : *page.history) j["history"].push_back(e.ToJson());
  } else {
    j["history"] = nullptr;
  }
  return j;
}

CertPage CertPageOf(Manager& m, const Certificates& certificates, Store* audit, absl::Time now) {
  const settings::Settings& s = m.cfg();
  CertPage page;
  page.app_https = !m.AppSettings().tls_cert.empty();
  page.manager_https = m.tls();
  page.pending = PendingRequests(PendingRequests::DirOf(s)).List();
  page.folder = StorePath(s.data_dir);
  page.busy = m.busy().Now();
  page.manager_listen = s.manager_listen;
  page.app_listen = s.listen;
  if (std::optional<Error> locked = certificates.Locked()) {
    page.locked = locked->detail();
    page.locked_code = std::string(locked->id());
  }
  std::vector<std::string> names;
  if (!s.tls_cert.empty()) page.current = CurrentOf(m, certificates, now, names);
  // One load serves both the run and the previous certificate, so the two come from the same
  // reading of the state.
  const CertState state = certificates.LoadState();
  page.run = state.run;
  if (state.previous) page.previous = PreviousOf(*state.previous, now);
  if (std::string host = OfferedHost(s.manager_listen); !host.empty()) names.push_back(host);
  page.names = certs::CleanNames(names).cleaned;
  if (audit != nullptr) {
    try {
      page.history = audit->AuditRows("certificate.", "", kCertHistoryRows);
    } catch (const std::exception&) {  // the page stands without its history
    }
  }
  return page;
}

Json ToJson(const CertSummary& c) {
  return {{"subject", c.subject},     {"not_after", FormatRFC3339(c.not_after)},
          {"days_left", c.days_left}, {"expired", c.expired},
          {"expiring", c.expiring},   {"sha256", c.sha256}};
}

// The cause of a failure is dropped here; CertPageOf keeps it in the current certificate's
// `problem`.
std::optional<CertSummary> CertSummaryOf(const Certificates& certificates, absl::Time now) {
  std::optional<certs::Info> info;
  try {
    info = certificates.CurrentInfo(now);
  } catch (const KindError&) {  // an unreadable certificate has no summary
    return std::nullopt;
  } catch (const WrappedError&) {
    return std::nullopt;
  }
  if (!info) return std::nullopt;
  return CertSummary{info->common_name, info->not_after, info->days_left,
                     info->expired,     info->expiring,  info->sha256};
}

}  // namespace ks::manager
