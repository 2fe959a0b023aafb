// File: llm/http_client.h
//
// The HTTP client of the model calls, on libcurl. Every request is bounded three ways: a
// connect time limit, a total time limit, and the caller's context (its deadline and
// cancellation end a transfer within about a second). Replies are read up to a byte budget.
// Only http and https are spoken and redirects are not followed. One client may serve any
// number of concurrent requests.
//
// Example:
//   HttpReply reply = DefaultHttpClient().Send(ctx, {.method = "GET", .url = url}, 1 << 20);
#pragma once

#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/context.h"

namespace ks::llm {

struct HttpRequestSpec {
  std::string method = "POST";  // "GET" sends no body
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpReply {
  // Empty when the exchange completed; else the transport's reason ("Connection refused").
  std::string failure;
  bool timed_out = false;      // the failure is the client's own time limit
  bool context_ended = false;  // the failure is the context's cancellation or deadline
  bool too_large = false;      // the body went beyond the budget; `body` holds budget + 1 bytes
  int status = 0;              // 0 when no status line arrived
  std::string status_line;     // "404 Not Found"
  std::string retry_after;     // the raw Retry-After header, if any
  std::string body;
};

class HttpClient {
 public:
  struct Options {
    absl::Duration connect_timeout = absl::Seconds(15);
    // Local models can take minutes on a long prompt; no call may hang forever.
    absl::Duration total_timeout = absl::Minutes(10);
    // How a wait between tries is spent: returns false when the context ended first. Tests
    // replace it to record the waits instead of sleeping.
    std::function<bool(const Context&, absl::Duration)> pause;
    // Replaces the standard certificate and name check of an https server: receives the
    // certificates it presented (DER, its own first) and throws to refuse it. Absent: the
    // standard check.
    std::function<void(const std::vector<std::string>& der_chain)> verify_peer;
    // Connects straight to the server, whatever proxy the environment names (for this
    // computer's own listeners).
    bool direct = false;
  };

  HttpClient();
  explicit HttpClient(Options options);

  // Sends `request` and reads at most `max_body` + 1 bytes of the reply. Never throws for
  // transport failures: they come back in HttpReply::failure.
  HttpReply Send(const Context& ctx, const HttpRequestSpec& request, size_t max_body) const;

  // Waits `wait`, or less when the context ends first; false in that case.
  bool Pause(const Context& ctx, absl::Duration wait) const;

 private:
  Options options_;
};

// The process's shared client with the default limits.
const HttpClient& DefaultHttpClient();

// Waits for `wait` or until the context is cancelled or its deadline passes; false when the
// context ended first.
bool SleepFor(const Context& ctx, absl::Duration wait);

}  // namespace ks::llm
