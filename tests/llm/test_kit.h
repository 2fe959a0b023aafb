// Shared pieces of the model-access tests: an HTTP client whose waits between tries are
// recorded instead of slept, and an observer that keeps every report.
#pragma once

#include <mutex>
#include <vector>

#include "llm/http_client.h"
#include "llm/observer.h"
#include "support/error_text.h"

namespace ks::llm::testing {

class RecordingClient {
 public:
  explicit RecordingClient(absl::Duration total_timeout = absl::Seconds(20))
      : client_({.connect_timeout = absl::Seconds(5),
                 .total_timeout = total_timeout,
                 .pause = [this](const Context& ctx, absl::Duration wait) {
                   std::lock_guard lock(mu_);
                   waits_.push_back(wait);
                   return !ctx.Done();
                 }}) {}

  const HttpClient* get() const { return &client_; }
  std::vector<absl::Duration> waits() const {
    std::lock_guard lock(mu_);
    return waits_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<absl::Duration> waits_;  // guarded by mu_
  HttpClient client_;
};

class SentLog {
 public:
  Observer observer() {
    return [this](const Context&, const Sent& sent) {
      std::lock_guard lock(mu_);
      sent_.push_back(sent);
    };
  }
  std::vector<Sent> sent() const {
    std::lock_guard lock(mu_);
    return sent_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<Sent> sent_;  // guarded by mu_
};

using ::ks::testing::ErrorOf;

}  // namespace ks::llm::testing
