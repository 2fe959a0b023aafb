/*
 * Carries one HTTP exchange at a time over libcurl and reports its outcome as a value. Send builds
 * a fresh handle and header list for each call, and libcurl calls back into the small functions
 * here, which fill the reply, enforce the byte budget and watch the context. The callbacks share a
 * Transfer that points at Send's locals, so it is valid only while the transfer runs. The client
 * itself holds nothing but its options, which is why concurrent calls do not disturb each other.
 * Waits between tries go through Pause, which sleeps unless the options replace it.
 */
#include "llm/http_client.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/strip.h>
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "base/strings.h"

namespace ks::llm {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The local static runs the setup once, even when several threads build clients together. It has
// to come before the first handle: otherwise curl_easy_init starts libcurl itself, which is not
// thread-safe in every build.
void GlobalInit() {
  static const bool kInitialised = [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    return true;
  }();
  (void)kInitialised;
}

struct Transfer {
  const Context* ctx;
  size_t max_body;
  HttpReply* reply;
};

// Keeps one byte beyond the budget as proof of overflow. With a budget of 10 and 8 bytes held, a
// chunk of 5 has room for 3: the body grows to 11 and the transfer stops. A body of exactly 10
// passes. After each accepted chunk the body is within the budget, so the subtraction cannot wrap.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  std::string& body = transfer->reply->body;
  size_t room = transfer->max_body + 1 - body.size();
  body.append(data, std::min(bytes, room));
  if (bytes > room || body.size() > transfer->max_body) {
    transfer->reply->too_large = true;
    return 0;  // stop reading: the reply is over budget
  }
  return bytes;
}

// libcurl hands over one header line at a time, without a terminating zero, hence the explicit
// length. Returning anything but the full size would abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  line = ToStd(absl::StripAsciiWhitespace(ToAbsl(line)));
  if (absl::StartsWith(ToAbsl(line), "HTTP/")) {
    // A new status line (after an interim 100 Continue, say) starts the reply over.
    size_t space = line.find(' ');
    std::string_view rest = space == std::string_view::npos ? "" : line.substr(space + 1);
    transfer->reply->status_line = std::string(rest);
    transfer->reply->retry_after.clear();
    int status = 0;
    // Builds the number digit by digit: "404 Not Found" gives 4, 40, 404. A character that is no
    // digit counts as 0.
    for (char c : rest.substr(0, 3)) status = status * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    transfer->reply->status = status;
  } else if (absl::StartsWithIgnoreCase(ToAbsl(line), "retry-after:")) {
    // 12 is the length of "retry-after:". The blank after the colon stays, so "Retry-After: 30" is
    // kept as " 30".
    transfer->reply->retry_after = std::string(line.substr(12));
  }
  return size * count;
}

// A nonzero result makes libcurl abort. It calls this during idle spells too, so a cancelled
// context ends a transfer in which no bytes arrive.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->ctx->Done() ? 1 : 0;
}

using PeerCheck = std::function<void(const std::vector<std::string>&)>;

// The first i2d_X509 call only measures. The second moves the pointer it is given past the written
// bytes, so it gets a separate cursor.
std::string Der(X509* cert) {
  int size = i2d_X509(cert, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size), '\0');
  auto* cursor = reinterpret_cast<unsigned char*>(out.data());
  i2d_X509(cert, &cursor);
  return out;
}

// Runs the caller's check in place of OpenSSL's chain verification.
int VerifyPeer(X509_STORE_CTX* store, void* arg) {
  const auto* check = static_cast<const PeerCheck*>(arg);
  std::vector<std::string> chain;
  // The leaf goes in first. It normally stands among the presented certificates as well, and the
  // pointer comparison below keeps it from being listed twice. The get0 calls lend their results,
  // so nothing is freed here.
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  if (leaf != nullptr) chain.push_back(Der(leaf));
  if (STACK_OF(X509)* presented = X509_STORE_CTX_get0_untrusted(store)) {
    for (int i = 0; i < sk_X509_num(presented); ++i) {
      X509* cert = sk_X509_value(presented, i);
      if (cert != leaf) chain.push_back(Der(cert));
    }
  }
  try {
    (*check)(chain);
    return 1;
  } catch (const std::exception&) {  // a C callback: the refusal becomes a failed handshake
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
  }
}

CURLcode OnSslContext(CURL*, void* ssl_ctx, void* arg) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(ssl_ctx), VerifyPeer, arg);
  return CURLE_OK;
}

// The lower bound matters: libcurl reads 0 as "no limit" or "default limit", so a nearly spent
// context must still give 1. The cap of 2^30 ms, about 12 days, lets an infinite duration fit into
// a long.
long Millis(absl::Duration d) {
  return static_cast<long>(std::clamp<int64_t>(absl::ToInt64Milliseconds(d), 1, 1L << 30));
}

}  // namespace

HttpClient::HttpClient() : HttpClient(Options{}) {}

HttpClient::HttpClient(Options options) : options_(std::move(options)) { GlobalInit(); }

HttpReply HttpClient::Send(const Context& ctx, const HttpRequestSpec& request,
                           size_t max_body) const {
  HttpReply reply;
  if (ctx.Done()) {
    reply.context_ended = true;
    reply.failure = "context ended before sending";
    return reply;
  }
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (curl == nullptr) {
    reply.failure = "the HTTP client could not start";
    return reply;
  }
  std::unique_ptr<curl_slist, SlistDeleter> headers;
  auto add_header = [&headers](const std::string& line) {
    // On success the list keeps its head; on failure the old list is still ours to free.
    if (curl_slist* grown = curl_slist_append(headers.get(), line.c_str())) {
      (void)headers.release();
      // The release comes first because the grown list usually has the same head pointer; a bare
      // reset would free the list it is about to hold.
      headers.reset(grown);
      return true;
    }
    return false;
  };
  bool built = true;
  for (const auto& [name, value] : request.headers) built &= add_header(StrCat(name, ": ", value));
  // curl adds "Expect: 100-continue" to larger bodies; a plain request is simpler for servers.
  built &= add_header("Expect:");
  if (!built) {
    reply.failure = "out of memory building the request";
    return reply;
  }

  Transfer transfer{&ctx, max_body, &reply};
  char error_text[CURL_ERROR_SIZE] = {0};
  absl::Duration total = std::min(options_.total_timeout, ctx.Remaining());
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // A 3xx status comes back as an ordinary reply, and the request's headers go to no second
  // address.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which does not work in a process with
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, Millis(options_.connect_timeout));
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, Millis(total));
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  // Progress calls are off by default; without this line OnProgress would never run.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  if (options_.direct) curl_easy_setopt(handle, CURLOPT_NOPROXY, "*");
  // Peer verification has to stay on, or OpenSSL would carry on with the handshake after a
  // refusal. Concurrent sends share this one function, so it must bear being called from several
  // threads.
  if (options_.verify_peer) {
    // The check answers for the peer; the name in the address need not be in its certificate.
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, OnSslContext);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &options_.verify_peer);
  }
  if (request.method == "GET") {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    // libcurl does not copy the body; the request outlives the transfer. The explicit size lets
    // the body contain zero bytes.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }
  CURLcode code = curl_easy_perform(handle);
  // Stopping at the budget makes libcurl report a write error, but it is returned without a
  // failure text, so callers must look at too_large. An HTTP error status is a completed exchange
  // too.
  if (code == CURLE_OK || reply.too_large) return reply;
  reply.timed_out = code == CURLE_OPERATION_TIMEDOUT;
  // The transfer's limit was the context's deadline when that came first.
  reply.context_ended = ctx.Done() || (reply.timed_out && total < options_.total_timeout);
  // The buffer starts zeroed, so an empty one means libcurl wrote no detail and the generic text
  // is used.
  reply.failure = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
  return reply;
}

bool HttpClient::Pause(const Context& ctx, absl::Duration wait) const {
  if (options_.pause) return options_.pause(ctx, wait);
  return SleepFor(ctx, wait);
}

const HttpClient& DefaultHttpClient() {
  static const HttpClient kClient;
  return kClient;
}

bool SleepFor(const Context& ctx, absl::Duration wait) {
  std::mutex mu;
  std::condition_variable_any woken;
  std::unique_lock lock(mu);
  // A wait of 10 s with 3 s left on the context stops at the deadline.
  absl::Time until = std::min(absl::Now() + wait, ctx.deadline());
  std::stop_token stop = ctx.stop_token();
  // Nothing notifies this local condition; only the stop token or the time ends the wait. The
  // constant false predicate sends spurious wakeups back to sleep.
  woken.wait_until(lock, stop, absl::ToChronoTime(until), [] { return false; });
  return !ctx.Done() && absl::Now() >= until;
}

}  // namespace ks::llm
