#include "base/text.h"
#include "auth/signin_state.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include "store/random.h"
#include "store/users.h"
#include "base/strings.h"

namespace ks::auth {

using store::NewToken;
using store::HashToken;
using store::ConstantTimeEqual;
namespace {

std::string Key(std::string_view text) { return std::string(text); }

}  // namespace

std::string SignInCodes::New(int64_t user_id) {
  std::string code = NewToken();
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  absl::erase_if(codes_, [&](const auto& entry) { return now > entry.second.expires; });
  codes_[code] = Pending{user_id, now + ttl_};
  return code;
}

std::optional<int64_t> SignInCodes::Take(std::string_view code) {
  std::lock_guard lock(mu_);
  const auto it = codes_.find(Key(code));
  if (it == codes_.end()) return std::nullopt;
  const Pending pending = it->second;
  codes_.erase(it);
  if (clock_.Now() > pending.expires) return std::nullopt;
  return pending.user_id;
}

std::string TabKeys::Bind(std::string_view session_token, std::string_view key) {
  std::string bound = key.empty() ? NewToken() : std::string(key);
  const std::string hash = HashToken(session_token);
  std::lock_guard lock(mu_);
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

size_t Throttle::Recent(const std::string& key, absl::Time now) {
  const auto it = fails_.find(key);
  if (it == fails_.end()) return 0;
  const absl::Time cutoff = now - kWindow;
  auto& times = it->second;
  while (!times.empty() && times.front() <= cutoff) times.pop_front();
  if (times.empty()) {
    fails_.erase(it);
    return 0;
  }
  return times.size();
}

void Throttle::SweepIfDue(absl::Time now) {
  if (now - last_sweep_ < kWindow) return;
  last_sweep_ = now;
  const absl::Time cutoff = now - kWindow;
  absl::erase_if(fails_, [&](const auto& entry) { return entry.second.back() <= cutoff; });
}

bool Throttle::Blocked(std::string_view address) {
  std::lock_guard lock(mu_);
  return Recent(Key(address), clock_.Now()) >= kAddressLimit;
}

bool Throttle::AccountBlocked(std::string_view user_name) {
  std::lock_guard lock(mu_);
  return Recent(AccountKey(user_name), clock_.Now()) >= kAccountLimit;
}

void Throttle::Fail(std::string_view address) {
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  SweepIfDue(now);
  fails_[Key(address)].push_back(now);
}

void Throttle::FailAccount(std::string_view user_name) {
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  SweepIfDue(now);
  fails_[AccountKey(user_name)].push_back(now);
}

void Throttle::Clear(std::string_view address) {
  std::lock_guard lock(mu_);
  fails_.erase(Key(address));
}

void Throttle::ClearAccount(std::string_view user_name) {
  std::lock_guard lock(mu_);
  fails_.erase(AccountKey(user_name));
}

size_t Throttle::KeyCount() {
  std::lock_guard lock(mu_);
  return fails_.size();
}

std::string MFASteps::New(int64_t user_id, std::string next) {
  std::string token = NewToken();
  std::lock_guard lock(mu_);
  const absl::Time now = clock_.Now();
  absl::erase_if(steps_, [&](const auto& entry) { return now > entry.second.expires; });
  steps_[token] = Pending{Step{user_id, std::move(next)}, now + kLifetime, 0};
  return token;
}

std::optional<MFASteps::Step> MFASteps::Peek(std::string_view token) {
  std::lock_guard lock(mu_);
  const auto it = steps_.find(Key(token));
  if (it == steps_.end()) return std::nullopt;
  if (clock_.Now() > it->second.expires) {
    steps_.erase(it);
    return std::nullopt;
  }
  return it->second.step;
}

void MFASteps::Fail(std::string_view token) {
  std::lock_guard lock(mu_);
  const auto it = steps_.find(Key(token));
  if (it == steps_.end()) return;
  if (++it->second.tries >= kMaxTries) steps_.erase(it);
}

void MFASteps::Done(std::string_view token) {
  std::lock_guard lock(mu_);
  steps_.erase(Key(token));
}

}  // namespace ks::auth
