// File: base/context.h
//
// A Context carries cancellation, a deadline and a few named values down a call chain: the
// signed-in user, the background job's name, and the purpose of a model call. It is a small
// value; With* return a copy with one thing changed. Long work calls Check() between steps.
//
// Example:
//   std::jthread worker([](std::stop_token stop) {
//     ks::Context ctx = ks::Context(stop).WithTimeout(absl::Seconds(30)).WithJob("brief");
//     for (...) { ctx.Check(); ... }
//   });
#pragma once

#include <absl/time/time.h>

#include <memory>
#include <stop_token>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "base/clock.h"

namespace ks {

class Context {
 public:
  Context() = default;
  explicit Context(std::stop_token stop) : stop_(std::move(stop)) {}

  // A deadline only ever moves earlier: the parent's deadline still holds.
  Context WithDeadline(absl::Time deadline) const;
  Context WithTimeout(absl::Duration timeout, const Clock& clock = SystemClock()) const;
  Context WithStop(std::stop_token stop) const;
  Context WithUser(std::string user) const;
  Context WithJob(std::string job) const;
  Context WithPurpose(std::string purpose) const;
  // Carries one value of type T for the code that owns T; the type itself is the key, so
  // another area cannot read or replace it by accident. A later value of T hides an earlier one.
  template <class T>
  Context WithValue(std::shared_ptr<const T> value) const {
    Context copy = *this;
    copy.values_.emplace_back(std::type_index(typeid(T)), std::move(value));
    return copy;
  }

  bool Canceled() const { return stop_.stop_requested(); }
  bool Expired(const Clock& clock = SystemClock()) const { return clock.Now() >= deadline_; }
  bool Done(const Clock& clock = SystemClock()) const { return Canceled() || Expired(clock); }

  // Throws ks::Canceled "context canceled" or ks::Timeout "context deadline exceeded".
  void Check(const Clock& clock = SystemClock()) const;

  const std::stop_token& stop_token() const { return stop_; }
  absl::Time deadline() const { return deadline_; }
  // Time left before the deadline (InfiniteDuration when there is none; zero when passed).
  absl::Duration Remaining(const Clock& clock = SystemClock()) const;
  const std::string& user() const { return user_; }
  const std::string& job() const { return job_; }
  const std::string& purpose() const { return purpose_; }
  // The latest value of type T carried, or null.
  template <class T>
  const T* Value() const {
    for (auto it = values_.rbegin(); it != values_.rend(); ++it) {
      if (it->first == std::type_index(typeid(T))) return static_cast<const T*>(it->second.get());
    }
    return nullptr;
  }

 private:
  std::stop_token stop_;
  absl::Time deadline_ = absl::InfiniteFuture();
  std::string user_;
  std::string job_;
  std::string purpose_;
  std::vector<std::pair<std::type_index, std::shared_ptr<const void>>> values_;
};

}  // namespace ks
