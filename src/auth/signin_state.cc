/*
 * Keeps short-lived sign-in state in mutex-guarded maps. Sign-in codes and second steps are stored
 * under random tokens with an expiry, and making a new one sweeps out the expired ones. Tab keys
 * are stored under a hash of the session token and stay until replaced or dropped. The throttle
 * pairs a map of failure times with a list of its keys ordered by last failure, and the two must
 * change together: every key in one is in the other. Its private helpers expect the caller to hold
 * the lock, which the public methods take first.
 */
#include "auth/signin_state.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

#include "base/strings.h"
#include "base/text.h"
#include "store/random.h"
#include "store/users.h"

namespace ks::auth {

using store::ConstantTimeEqual;
using store::HashToken;
using store::NewToken;
namespace {

std::string Key(std::string_view text) { return std::string(text); }

}  // namespace

std::string SignInCodes::New(int64_t user_id) {
  std::string code = NewToken();
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  absl::erase_if(codes_, [&](const auto& entry) { return now > entry.second.expires; });
  // A code is still good at the exact instant it expires; the sweep and Take both test with a
  // strict "later than".
  codes_[code] = Pending{user_id, now + ttl_};
  return code;
}

std::optional<int64_t> SignInCodes::Take(std::string_view code) {
  std::lock_guard lock(mu_);
  const auto it = codes_.find(Key(code));
  if (it == codes_.end()) return std::nullopt;
  const Pending pending = it->second;
  // Erasing under the same lock as the lookup makes the code single-use: of two simultaneous
  // calls, one finds it and the other gets nothing. The entry is copied first because erasing
  // invalidates the iterator.
  codes_.erase(it);
  if (clock_.Now() > pending.expires) return std::nullopt;
  return pending.user_id;
}

std::string TabKeys::Bind(std::string_view session_token, std::string_view key) {
  std::string bound = key.empty() ? NewToken() : std::string(key);
  const std::string hash = HashToken(session_token);
  std::lock_guard lock(mu_);
  // A second Bind for the same session replaces the earlier key, so the tab holding that one no
  // longer passes Check.
  keys_[hash] = bound;
  return bound;
}

std::optional<std::string> TabKeys::Of(std::string_view session_token) {
  const std::string hash = HashToken(session_token);
  std::lock_guard lock(mu_);
  const auto it = keys_.find(hash);
  if (it == keys_.end()) return std::nullopt;
  return it->second;
}

bool TabKeys::Check(std::string_view session_token, std::string_view presented) {
  // Of takes and releases the lock itself. The mutex is not recursive, so calling it with mu_ held
  // would deadlock.
  const std::optional<std::string> bound = Of(session_token);
  if (!bound || presented.empty()) return false;
  return ConstantTimeEqual(*bound, presented);
}

void TabKeys::Drop(std::string_view session_token) {
  const std::string hash = HashToken(session_token);
  std::lock_guard lock(mu_);
  keys_.erase(hash);
}

std::string AccountKey(std::string_view user_name) {
  // Trimmed as the store trims the names it looks up, so " ann\u00a0" counts against "ann".
  std::string name(ks::TrimSpace(user_name));
  absl::AsciiStrToLower(&name);
  return StrCat("account:", name);
}

std::string CanonicalAddress(std::string_view address) {
  // inet_pton needs NUL-terminated text, which a string_view does not promise.
  const std::string text(address);
  in6_addr v6{};
  char out[INET6_ADDRSTRLEN] = {};
  if (::inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
      if (::inet_ntop(AF_INET, &v6.s6_addr[12], out, sizeof out) != nullptr) return out;
    } else if (::inet_ntop(AF_INET6, &v6, out, sizeof out) != nullptr) {
      return out;
    }
  }
  return text;
}

size_t Throttle::Recent(const std::string& key, absl::Time now) {
  const auto it = fails_.find(key);
  if (it == fails_.end()) return 0;
  const absl::Time cutoff = now - kWindow;
  auto& times = it->second.times;
  // Times are appended in order, so the expired ones form a prefix. A failure exactly 15 minutes
  // old is already outside the window.
  times.erase(times.begin(),
              std::find_if(times.begin(), times.end(), [&](absl::Time t) { return t > cutoff; }));
  // An entry never stays behind without times: SweepIfDue calls back() on them, which needs at
  // least one.
  if (times.empty()) {
    Drop(key);
    return 0;
  }
  return times.size();
}

void Throttle::Record(const std::string& key, absl::Time now) {
  auto [it, added] = fails_.try_emplace(key);
  Failures& failures = it->second;
  if (added) {
    failures.age = by_age_.insert(by_age_.end(), key);
  } else {
    // splice moves the existing node without copying the key, so the iterator kept in failures.age
    // stays valid.
    by_age_.splice(by_age_.end(), by_age_, failures.age);
  }
  failures.times.push_back(now);
  // Only whether a limit is reached matters; the newest failures decide that.
  static_assert(kAddressLimit <= kAccountLimit);
  // An eleventh failure pushes out the oldest, leaving ten, which is enough to reach either limit.
  if (failures.times.size() > kAccountLimit) failures.times.erase(failures.times.begin());
  while (fails_.size() > max_keys_) Drop(by_age_.front());
}

void Throttle::Drop(const std::string& key) {
  const auto it = fails_.find(key);
  if (it == fails_.end()) return;
  // The key passed in may be the list node erased here, as when callers pass by_age_.front(). It
  // must not be read after this line, so the map entry is removed through the iterator found
  // earlier.
  by_age_.erase(it->second.age);
  fails_.erase(it);
}

void Throttle::SweepIfDue(absl::Time now) {
  // last_sweep_ starts in the infinite past, so the first recorded failure always sweeps.
  if (now - last_sweep_ < kWindow) return;
  last_sweep_ = now;
  const absl::Time cutoff = now - kWindow;
  // Keys are in the order of their last failure: the stale ones are at the front.
  while (!by_age_.empty() && fails_.at(by_age_.front()).times.back() <= cutoff)
    Drop(by_age_.front());
}

bool Throttle::Blocked(std::string_view address) {
  std::lock_guard lock(mu_);
  return Recent(CanonicalAddress(address), clock_.Now()) >= kAddressLimit;
}

bool Throttle::AccountBlocked(std::string_view user_name) {
  std::lock_guard lock(mu_);
  return Recent(AccountKey(user_name), clock_.Now()) >= kAccountLimit;
}

void Throttle::Fail(std::string_view address) {
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  // Sweeping before recording frees stale keys first, so they are not counted against the key
  // bound.
  SweepIfDue(now);
  Record(CanonicalAddress(address), now);
}

void Throttle::FailAccount(std::string_view user_name) {
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  SweepIfDue(now);
  Record(AccountKey(user_name), now);
}

void Throttle::Clear(std::string_view address) {
  std::lock_guard lock(mu_);
  Drop(CanonicalAddress(address));
}

void Throttle::ClearAccount(std::string_view user_name) {
  std::lock_guard lock(mu_);
  Drop(AccountKey(user_name));
}

size_t Throttle::KeyCount() {
  std::lock_guard lock(mu_);
  return fails_.size();
}

std::string MfaSteps::New(int64_t user_id, std::string next) {
  std::string token = NewToken();
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  absl::erase_if(steps_, [&](const auto& entry) { return now > entry.second.expires; });
  // The try count starts at zero and belongs to the token, so a new step for the same user starts
  // afresh.
  steps_[token] = Pending{Step{user_id, std::move(next)}, now + kLifetime, 0};
  return token;
}

std::optional<MfaSteps::Step> MfaSteps::Peek(std::string_view token) {
  std::lock_guard lock(mu_);
  const auto it = steps_.find(Key(token));
  if (it == steps_.end()) return std::nullopt;
  if (clock_.Now() > it->second.expires) {
    steps_.erase(it);
    return std::nullopt;
  }
  // Returns a copy and leaves the step in place, so a mistyped code can be retried. The step ends
  // through Done, the last allowed Fail, or expiry.
  return it->second.step;
}

void MfaSteps::Fail(std::string_view token) {
  std::lock_guard lock(mu_);
  const auto it = steps_.find(Key(token));
  if (it == steps_.end()) return;
  if (++it->second.tries >= kMaxTries) steps_.erase(it);
}

void MfaSteps::Done(std::string_view token) {
  std::lock_guard lock(mu_);
  steps_.erase(Key(token));
}

}  // namespace ks::auth
