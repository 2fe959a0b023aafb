// File: auth/signin_state.h
//
// What the sign-in endpoints keep in memory between requests: one-time sign-in codes (the
// desktop's sign-in link), browser-tab keys, the failed-sign-in throttle and pending second
// steps. Each record has its own lock; no operation holds two locks or does I/O under one.
// Nothing is written to disk: a restart forgets everything here. All classes are thread-safe.
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>
#include <absl/time/time.h>

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace ks::auth {

// One-time sign-in codes: each works once, within its lifetime.
class SignInCodes {
 public:
  explicit SignInCodes(absl::Duration ttl, const Clock& clock = SystemClock())
      : ttl_(ttl), clock_(clock) {}

  // A new code for `user_id`; expired codes are swept first.
  std::string New(int64_t user_id);
  // The user of a live code. The code is removed whether or not it was valid.
  std::optional<int64_t> Take(std::string_view code);

 private:
  struct Pending {
    int64_t user_id;
    absl::Time expires;
  };
  const absl::Duration ttl_;
  const Clock& clock_;
  std::mutex mu_;
  absl::flat_hash_map<std::string, Pending> codes_;  // guarded by mu_
};

// The desktop's binding of a session to one browser tab, keyed by the session token's hash.
class TabKeys {
 public:
  // Binds `key` (a new random key when empty) to the session; returns the key now bound.
  std::string Bind(std::string_view session_token, std::string_view key = {});
  std::optional<std::string> Of(std::string_view session_token);
  // False when nothing is bound or `presented` is empty; otherwise a constant-time comparison.
  bool Check(std::string_view session_token, std::string_view presented);
  void Drop(std::string_view session_token);

 private:
  std::mutex mu_;
  absl::flat_hash_map<std::string, std::string> keys_;  // guarded by mu_
};

// Failed sign-ins per client address and per account within a 15-minute window. An address is
// blocked at 5 recent failures, an account at 10. Addresses count by their canonical form, so
// every spelling of one IPv6 address is one key. The table holds at most `max_keys` keys: past
// that, the key whose last failure is oldest is dropped, so failures under ever new names and
// addresses cannot grow it without bound.
class Throttle {
 public:
  static constexpr absl::Duration kWindow = absl::Minutes(15);
  static constexpr size_t kAddressLimit = 5;
  static constexpr size_t kAccountLimit = 10;
  static constexpr size_t kDefaultMaxKeys = 100000;

  explicit Throttle(const Clock& clock = SystemClock(), size_t max_keys = kDefaultMaxKeys)
      : clock_(clock), max_keys_(max_keys) {}

  bool Blocked(std::string_view address);
  bool AccountBlocked(std::string_view user_name);
  void Fail(std::string_view address);
  void FailAccount(std::string_view user_name);
  void Clear(std::string_view address);
  void ClearAccount(std::string_view user_name);

  // Number of keys held (for tests of the sweep and the bound).
  size_t KeyCount();

 private:
  struct Failures {
    // The newest failures, oldest first: no more than the larger limit, kept inline so that a
    // key costs a fixed, small amount of memory.
    absl::InlinedVector<absl::Time, kAccountLimit> times;
    std::list<std::string>::iterator age;  // this key's place in by_age_
  };
  // Failures of `key` strictly inside the window; drops the key when none is left.
  // REQUIRES: mu_ held.
  size_t Recent(const std::string& key, absl::Time now);
  // Records a failure of `key` at `now`, dropping the stalest key past the bound.
  // REQUIRES: mu_ held.
  void Record(const std::string& key, absl::Time now);
  // REQUIRES: mu_ held.
  void Drop(const std::string& key);
  // Drops every key whose failures have all left the window, at most once per window, so that
  // failures under names nobody checks again cannot pile up. REQUIRES: mu_ held.
  void SweepIfDue(absl::Time now);

  const Clock& clock_;
  const size_t max_keys_;
  std::mutex mu_;
  absl::flat_hash_map<std::string, Failures> fails_;  // guarded by mu_
  std::list<std::string> by_age_;  // guarded by mu_: keys, the one failed least recently first
  absl::Time last_sweep_ = absl::InfinitePast();  // guarded by mu_
};

// The canonical text of an IP address (IPv6 compressed in lower case, an IPv4-mapped IPv6
// address as plain IPv4); any other text as it is.
std::string CanonicalAddress(std::string_view address);

// The key under which an account's failures are counted: "account:" and the trimmed,
// lower-cased name.
std::string AccountKey(std::string_view user_name);

// Second steps waiting for a code after a correct password: five minutes, five wrong codes.
class MfaSteps {
 public:
  static constexpr absl::Duration kLifetime = absl::Minutes(5);
  static constexpr int kMaxTries = 5;

  explicit MfaSteps(const Clock& clock = SystemClock()) : clock_(clock) {}

  struct Step {
    int64_t user_id;
    std::string next;
  };

  std::string New(int64_t user_id, std::string next);
  // The live step of `token`; an expired one is removed and reported absent.
  std::optional<Step> Peek(std::string_view token);
  // Counts a wrong code; the fifth removes the step.
  void Fail(std::string_view token);
  void Done(std::string_view token);

 private:
  struct Pending {
    Step step;
    absl::Time expires;
    int tries = 0;
  };
  const Clock& clock_;
  std::mutex mu_;
  absl::flat_hash_map<std::string, Pending> steps_;  // guarded by mu_
};

}  // namespace ks::auth
