// The HTTPS check: one HEAD request through the environment's web proxy, TLS 1.2 at least,
// verified against the system's roots, redirects not followed; a chain that does not verify
// is read as a TLS-inspecting proxy in the way.
#include <absl/strings/str_format.h>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <memory>

#include "base/strings.h"
#include "netmap/check.h"
#include "netmap/check_internal.h"
#include "netmap/url.h"

namespace ks::netmap {
namespace {

// Connecting may use at most half of the 10 seconds a whole request gets, and CheckHttps shortens
// the whole further when the context has less time left.
constexpr long kConnectMs = 5000;
constexpr int64_t kRequestMs = 10000;

// An unset variable and an empty one read alike, so the step from NO_PROXY to no_proxy in
// CheckHttps is also taken when the first is set but empty.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

// "TLSv1.3" as people write it: "TLS 1.3".
std::string TlsName(std::string_view version) {
  // The prefix is four characters long, so "TLSv1.2" keeps "1.2" and becomes "TLS 1.2"; any other
  // name passes through unchanged.
  if (version.starts_with("TLSv")) return StrCat("TLS ", version.substr(4));
  return std::string(version);
}

// Takes the first common name of the issuer (the search starts at -1, before the first entry) and
// returns an empty string when there is none or it does not convert. The name and its entry belong
// to the certificate and must not be freed here; only the UTF-8 buffer is ours.
std::string IssuerCommonName(X509* cert) {
  X509_NAME* issuer = X509_get_issuer_name(cert);
  const int at = X509_NAME_get_index_by_NID(issuer, NID_commonName, -1);
  if (at < 0) return "";
  ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(issuer, at));
  unsigned char* utf8 = nullptr;
  const int size = ASN1_STRING_to_UTF8(&utf8, data);
  if (size < 0) return "";
  std::string out(reinterpret_cast<char*>(utf8), static_cast<size_t>(size));
  OPENSSL_free(utf8);
  return out;
}

// What the transfer learnt of the server's TLS while it ran.
struct Seen {
  // Both pointers are borrowed from CheckHttps, whose locals outlive the transfer; libcurl hands
  // this struct back to the two callbacks as their user pointer.
  CURL* curl = nullptr;
  const Context* ctx = nullptr;
  bool read = false;
  std::string tls_version;
  std::string last_issuer;  // of the last certificate the server sent
};

// Reads the TLS facts once, while the connection is still open (at the first header).
size_t OnHeader(char*, size_t size, size_t count, void* user) {
  auto* seen = static_cast<Seen*>(user);
  // Every path returns the full byte count, because libcurl takes any other number as a write
  // error and ends the transfer.
  if (seen->read) return size * count;
  seen->read = true;
  curl_tlssessioninfo* info = nullptr;
  // The internals pointer is an SSL* only when libcurl runs on OpenSSL, so the backend is checked
  // before the cast.
  if (curl_easy_getinfo(seen->curl, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || info == nullptr ||
      info->backend != CURLSSLBACKEND_OPENSSL || info->internals == nullptr) {
    return size * count;
  }
  SSL* ssl = static_cast<SSL*>(info->internals);
  seen->tls_version = TlsName(SSL_get_version(ssl));
  STACK_OF(X509)* chain = SSL_get_peer_cert_chain(ssl);
  if (chain != nullptr && sk_X509_num(chain) > 0) {
    // Servers usually leave the root out of what they send, so the issuer of the last certificate
    // is what names it. The chain still belongs to the SSL object and is not freed.
    seen->last_issuer = IssuerCommonName(sk_X509_value(chain, sk_X509_num(chain) - 1));
  }
  return size * count;
}

// A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which CheckHttps reports as
// a timeout. This is how a context that ends in mid-transfer stops the request.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Seen*>(user)->ctx->Done() ? 1 : 0;
}

NetFailure FailureOf(CURL* curl, CURLcode code, const std::string& text) {
  using Kind = NetFailure::Kind;
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return {Kind::kResolve, text};
    case CURLE_OPERATION_TIMEDOUT:
      return TimedOut();
    // The system's error number tells more than libcurl's general "could not connect", so it
    // decides the kind of failure when there is one; without it, libcurl's text is passed on.
    case CURLE_COULDNT_CONNECT: {
      long os_error = 0;
      curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_error);
      if (os_error != 0) return FailureFromErrno(static_cast<int>(os_error));
      return {Kind::kNetwork, text};
    }
    default:
      return {Kind::kNetwork, text};
  }
}

std::string RemoteOf(CURL* curl) {
  char* ip = nullptr;
  long port = 0;
  // libcurl can report success and still have no address, when no connection was made; that gives
  // an empty string, not a bare ":0".
  if (curl_easy_getinfo(curl, CURLINFO_PRIMARY_IP, &ip) != CURLE_OK || ip == nullptr ||
      *ip == '\0') {
    return "";
  }
  curl_easy_getinfo(curl, CURLINFO_PRIMARY_PORT, &port);
  const std::string host(ip);
  return host.find(':') != std::string::npos ? StrCat("[", host, "]:", port)
                                             : StrCat(host, ":", port);
}

// The verification failure without curl's own lead-in.
std::string VerifyText(std::string text) {
  constexpr std::string_view kLead = "SSL certificate problem: ";
  if (text.starts_with(kLead)) text.erase(0, kLead.size());
  return text;
}

}  // namespace

Result CheckHttps(const Context& ctx, const Flow& flow, const CheckOptions& options) {
  Result result;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
  if (!handle) {
    result.detail = "the HTTPS client could not be set up";
    return result;
  }
  CURL* curl = handle.get();
  Seen seen{.curl = curl, .ctx = &ctx};
  char error[CURL_ERROR_SIZE] = {};
  const std::string url = flow.url + "/";
  const std::string proxy = RawProxyEnv();
  std::string no_proxy = Env("NO_PROXY");
  if (no_proxy.empty()) no_proxy = Env("no_proxy");
  const int64_t left = absl::ToInt64Milliseconds(ctx.Remaining());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Checks run on several threads at once, and signals belong to the whole process, so libcurl
  // must not use them for its timeouts.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectMs);
  // The limit is the smaller of 10 seconds and the time left: 3000 ms left gives 3000, 60000 gives
  // 10000. It is never below 1, because libcurl reads 0 as no limit at all, which an expired
  // context would otherwise produce.
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                   static_cast<long>(std::max<int64_t>(1, std::min(kRequestMs, left))));
  // The proxy is set explicitly, so that the check uses the variables the map shows.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  if (!no_proxy.empty()) curl_easy_setopt(curl, CURLOPT_NOPROXY, no_proxy.c_str());
  if (!options.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &seen);
  // Despite its name this option must be 0, or libcurl never calls OnProgress and an ended context
  // would go unnoticed until the timeout.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &seen);
  const CURLcode code = curl_easy_perform(curl);
  // Read before the outcome is looked at, so a failed check also shows the address it got to, if
  // any.
  result.address = RemoteOf(curl);
  const std::string text = error[0] != '\0' ? error : curl_easy_strerror(code);
  if (code == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Any HTTP status counts as reached, 404 or 503 included, since an answer proves that the way
    // to the server is open.
    result.ok = true;
    result.detail = absl::StrFormat("answered (HTTP %d)", status);
    if (!seen.tls_version.empty() && !seen.last_issuer.empty()) {
      result.detail += StrCat(", ", seen.tls_version, ", certificate chain to ", seen.last_issuer);
    }
    if (!ProxyEnv().empty()) result.detail += ", through the web proxy";
  } else if (code == CURLE_PEER_FAILED_VERIFICATION) {
    // Here ok stays false although the server was reached; callers tell this case from a plain
    // failure by the intercepted flag.
    result.intercepted = true;
    result.detail = StrCat("reached, but its certificate is not trusted here (", VerifyText(text),
                           "): a TLS-inspecting proxy may be in the way — add its CA to the "
                           "system's, or let ",
                           flow.host, " through uninspected");
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    result.detail = NetError(TimedOut(), flow);
  } else {
    result.detail = NetError(FailureOf(curl, code, text), flow);
  }
  return result;
}

}  // namespace ks::netmap
