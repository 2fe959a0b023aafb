// File: learn/embed_state.h
//
// The learner's memory of embedding calls: a cache of vectors by model key and text, the
// down state of the model that last failed (held back for 5 minutes, logged once per failure
// run, recovery logged once), and the keys tried at least once in this process.
//
// Thread-safe. The mutex guards only the cache and the down state and is never held during a
// model call, so two calls may embed one text twice (the later store wins).
//
// Example:
//   EmbedState state(log, clock);
//   auto vectors = state.Embed(ctx, *embedder, {"sales by region"}, absl::Seconds(20));
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/time/time.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/context.h"
#include "llm/model.h"
#include "logging/slog/slog.h"

namespace ks::learn {

using Vector = std::vector<float>;

// How long a failing model is left alone, and how large the cache grows before it is emptied.
inline constexpr absl::Duration kDownHold = absl::Minutes(5);
inline constexpr size_t kMaxCachedVectors = 5000;

// Where a model's failure run stands.
struct DownState {
  std::string key;    // the failing model's key, "" when none
  absl::Time until;   // not offered to new matchers before this
  absl::Time since;   // start of the failure run
  bool down = false;  // `since` is set
};

class EmbedState {
 public:
  // `clock` must outlive the state.
  EmbedState(slog::Logger log, const Clock& clock) : log_(std::move(log)), clock_(clock) {}

  // One vector per text, from the cache where it holds them and else from one call of the
  // embedder limited to `limit` on `ctx`. None when the call fails (the model is then held
  // back); a failure never throws.
  std::optional<std::vector<Vector>> Embed(const Context& ctx, const llm::Embedder& embedder,
                                           const std::vector<std::string>& texts,
                                           absl::Duration limit);

  // Whether `key` is the failing model and its hold has not ended.
  bool HeldBack(const std::string& key) const;
  DownState Down() const;
  bool Tried(const std::string& key) const;

 private:
  static std::string CacheKey(const std::string& key, const std::string& text);
  // REQUIRES: mu_ held.
  void NoteFailure(const std::string& key, const std::string& error);
  // REQUIRES: mu_ held.
  void NoteSuccess(const std::string& key);

  const slog::Logger log_;
  const Clock& clock_;
  mutable std::mutex mu_;
  absl::flat_hash_map<std::string, Vector> vectors_;  // guarded by mu_
  DownState down_;                                    // guarded by mu_
  absl::flat_hash_set<std::string> tried_;            // guarded by mu_
};

// A duration rounded to the second with unit letters from the largest unit down: 45s, 5m30s,
// 2h0m0s.
std::string RoundedDuration(absl::Duration d);

}  // namespace ks::learn
