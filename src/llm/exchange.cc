/*
 * Sends a planned Call until a try succeeds, fails for good or leaves no time for another. Post
 * loops over DoPost, which makes one send and sorts the outcome into a body or an error, with
 * Refusal handling the statuses outside 2xx. Errors travel as exception_ptr values, so that a try
 * can be reported through ReportTry and judged for a retry before anything is thrown. Post throws
 * only the error of the last try, after removing the key from it.
 */
#include "llm/exchange.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>

#include <optional>

#include "base/ascii.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/text.h"
#include "llm/catalogue.h"
#include "llm/errors.h"
#include "llm/kept_reply.h"
#include "llm/observer.h"
#include "llm/redact.h"

namespace ks::llm {
namespace {

constexpr absl::Duration kFirstWait = absl::Seconds(1);
// With three tries there are at most two waits: 1 s, then 3 s, unless the server asks for another.
constexpr int kWaitGrowth = 3;
// A retry needs its wait and this much more before the context's deadline.
constexpr absl::Duration kRetryHeadroom = absl::Seconds(5);
constexpr int kMaxReplyMegabytes = 8;

// The outcome of one try.
struct Try {
  std::string body;          // the reply of a 2xx try
  std::exception_ptr error;  // none on success
  // Set only by Refusal, so connection failures, timeouts and oversized replies are not retried.
  bool transient = false;    // the failure may pass on another try
  absl::Duration after;      // the wait the server asked for
};

std::exception_ptr TimeoutError(const Context& ctx, std::string_view cause) {
  std::string text = StrCat("the model did not answer in time: ", cause);
  // Cancellation wins over a timeout, even when the transport was the one to report the time
  // limit.
  if (ctx.Canceled()) return std::make_exception_ptr(ks::Canceled(text));
  return std::make_exception_ptr(ks::Timeout(text));
}

std::exception_ptr UnavailableError(std::string_view detail) {
  return std::make_exception_ptr(Unavailable(StrCat(kUnavailableText, ": ", detail)));
}

std::string_view ContextCause(const Context& ctx) {
  return ctx.Canceled() ? "context canceled" : "context deadline exceeded";
}

// The error of a reply that is not 2xx, and whether it may pass on another try.
Try Refusal(const Call& call, const HttpReply& reply, const std::string& text, bool key_refused) {
  Try result;
  int status = reply.status;
  // key_refused brings in the 400 replies that name a bad key. They must be taken here, before the
  // general case below turns a 400 into the HttpError that SamplingRejected looks for.
  if (status == 401 || status == 403 || key_refused) {
    result.error = UnavailableError(absl::StrFormat(
        "%s refused the API key (HTTP %d) — check it, or rotate it on the settings page",
        call.provider, status));
  } else if (status == 404) {
    result.error = UnavailableError(
        absl::StrFormat("%s has no model %s at this address (HTTP 404) — check the model name: %s",
                        call.provider, Quote(call.model), Truncate(text)));
  } else if (status == 429) {
    result.error = UnavailableError(
        absl::StrFormat("%s is rate-limiting this key or its quota is used up (HTTP 429): %s",
                        call.provider, Truncate(text)));
    result.transient = true;
  } else if (status < 500) {
    result.error = std::make_exception_ptr(HttpError(call.provider, status, text));
  } else {
    result.error = UnavailableError(absl::StrFormat("%s had a server error (HTTP %d): %s",
                                                    call.provider, status, Truncate(text)));
    // 501 means the server does not implement the request, so another try would meet the same
    // answer.
    result.transient = status != 501;
  }
  if (result.transient) result.after = RetryAfter(reply.retry_after);
  return result;
}

std::string ErrorText(const std::exception_ptr& error) {
  if (error == nullptr) return "";
  // Rethrowing is the only standard way to read the text behind an exception_ptr.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // only reads the text of an error already caught
    return e.what();
  } catch (...) {  // not a std::exception: no text to read
    return "unknown error";
  }
}

Try DoPost(const Context& ctx, const HttpClient& client, const Call& call) {
  bool get = call.method == "GET";
  HttpRequestSpec request;
  request.method = get ? "GET" : "POST";
  request.url = call.url;
  if (!get) {
    request.body = ToJson(call.body, {.escape_html = false});
    request.headers.emplace_back("Content-Type", "application/json");
  }
  for (const auto& [name, value] : call.headers) request.headers.emplace_back(name, value);
  absl::Time started = absl::Now();

  HttpReply reply = client.Send(ctx, request, kMaxReplyBytes);
  Try result;
  // A copy, because the success path below moves the body out before the try is reported.
  std::string observed = reply.body;
  // These are the failures with no usable answer: no status came, or time ran out, possibly
  // halfway through the body. A connection that broke after the status arrived goes to the next
  // branch.
  if (!reply.failure.empty() && (reply.status == 0 || reply.context_ended || reply.timed_out)) {
    if (reply.context_ended) {
      result.error = TimeoutError(ctx, ContextCause(ctx));
    } else if (reply.timed_out) {
      result.error = TimeoutError(ctx, reply.failure);
    } else {
      result.error = UnavailableError(absl::StrFormat(
          "could not reach %s at %s — is the address right and the service running? (%s)",
          call.provider, HostOf(call.url), reply.failure));
    }
    if (reply.status == 0) observed.clear();
  } else if (!reply.failure.empty()) {
    result.error =
        UnavailableError(absl::StrFormat("reading %s's answer: %s", call.provider, reply.failure));
  } else if (reply.too_large) {
    result.error = std::make_exception_ptr(ModelError(
        absl::StrFormat("%s sent more than %d MB; is the address pointing at the right service?",
                        call.provider, kMaxReplyMegabytes)));
  } else {
    std::string text = RedactText(ToStd(absl::StripAsciiWhitespace(ToAbsl(reply.body))), call.key);
    // Tested on the whole text, before KeptReply reduces it and might drop the words looked for.
    bool key_refused = KeyRejected(reply.status, text);
    bool success = reply.status >= 200 && reply.status < 300;
    if (!success && !call.key.empty()) {
      text = KeptReply(text);
      observed = text;
    }
    if (success) {
      // The body is handed over as received; the stripped and redacted text serves only for checks
      // and messages.
      result.body = std::move(reply.body);
    } else {
      result = Refusal(call, reply, text, key_refused);
    }
  }
  // Runs for each POST try, including those Post will repeat, so one call can leave up to three
  // records.
  if (!get) ReportTry(ctx, call, request.body, observed, reply.status, result.error, started);
  return result;
}

}  // namespace

std::string Post(const Context& ctx, const HttpClient* client, const Call& call) {
  const HttpClient& transport = client != nullptr ? *client : DefaultHttpClient();
  absl::Duration wait = kFirstWait;
  for (int tries = 1;; ++tries) {
    Try attempt = DoPost(ctx, transport, call);
    if (attempt.error == nullptr) return std::move(attempt.body);
    bool retry = tries < kMaxTries && attempt.transient;
    // The server's wait replaces the planned one: a Retry-After of 20 becomes 8 s, while 2 gives 2
    // s now and 6 s next time if the server then names none.
    if (retry && attempt.after > absl::ZeroDuration())
      wait = std::min(attempt.after, kMaxRetryWait);
    // The first retry needs at least 6 s left, 1 s to wait and 5 s to work; with less, the caller
    // gets the present error at once.
    if (retry && ctx.Remaining() < wait + kRetryHeadroom) retry = false;
    // If the pause does not complete, the last try's error is thrown, not a timeout.
    if (retry && !transport.Pause(ctx, wait)) retry = false;
    if (!retry) {
      std::exception_ptr error = attempt.error;
      if (!call.key.empty()) error = Redact(error, call.key);
      std::rethrow_exception(error);
    }
    wait *= kWaitGrowth;
  }
}

void ReportTry(const Context& ctx, const Call& call, const std::string& request,
               const std::string& response, int status, std::exception_ptr error,
               absl::Time started) {
  Sent sent;
  // Redacted first, because both sent.err and sent.error are taken from it below.
  if (error != nullptr && !call.key.empty()) error = Redact(error, call.key);
  sent.duration = absl::Now() - started;
  sent.request = RedactBytes(request, call.key);
  sent.response = RedactBytes(response, call.key);
  sent.embed = call.embed;
  sent.provider = call.provider;
  sent.model = call.model;
  sent.status = status;
  sent.err = error;
  sent.error = ErrorText(error);
  sent.started = started;
  sent.host = HostOf(call.url);
  // Looked up by label, since a Call carries the display label and not the provider id.
  sent.cloud = CloudByLabel(call.provider);
  Observe(ctx, sent);
}

absl::Duration RetryAfter(std::string_view header) {
  int64_t seconds = 0;
  // " 7 " gives 7 s; a date, "1.5", "0" or a missing value gives zero, which makes Post keep its
  // own wait.
  if (!absl::SimpleAtoi(absl::StripAsciiWhitespace(ToAbsl(header)), &seconds) || seconds < 1) {
    return absl::ZeroDuration();
  }
  return absl::Seconds(seconds);
}

bool KeyRejected(int status, std::string_view reply) {
  return status == 400 && (absl::StrContains(ToAbsl(reply), "API_KEY_INVALID") ||
                           absl::StrContains(ToAbsl(reply), "API key not valid"));
}

bool SamplingRejected(const std::exception& error) {
  const HttpError* refusal = As<HttpError>(error);
  if (refusal == nullptr || refusal->status() != 400) return false;
  // With a key in use this is already the text reduced by KeptReply; lowering it lets
  // "Temperature" match too.
  std::string lowered = AsciiLower(refusal->body());
  return absl::StrContains(lowered, "temperature") || absl::StrContains(lowered, "seed");
}

}  // namespace ks::llm
