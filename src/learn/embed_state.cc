/*
 * Turns texts into vectors through a cache and remembers whether the model is failing. Embed reads
 * the cache under the lock, calls the model without it, then locks again to record the outcome and
 * store the new vectors. NoteFailure and NoteSuccess keep one failure run at a time, which
 * HeldBack and Down report.
 */
#include "learn/embed_state.h"

#include "base/strings.h"
#include "learn/models.h"

namespace ks::learn {

std::string RoundedDuration(absl::Duration d) {
  // Adds half a second before dividing: 3,725,600 ms becomes 3726 s and prints as "1h2m6s".
  // Negative durations print as "0s".
  int64_t seconds = (absl::ToInt64Milliseconds(d) + 500) / 1000;
  if (seconds < 0) seconds = 0;
  const int64_t hours = seconds / 3600;
  const int64_t minutes = seconds / 60 % 60;
  seconds %= 60;
  if (hours > 0) return StrCat(hours, "h", minutes, "m", seconds, "s");
  if (minutes > 0) return StrCat(minutes, "m", seconds, "s");
  return StrCat(seconds, "s");
}

std::string EmbedState::CacheKey(const std::string& key, const std::string& text) {
  std::string out = key;
  // The zero byte keeps key and text apart; without it "ab" with "c" and "a" with "bc" would share
  // one entry.
  out.push_back('\0');
  out += text;
  return out;
}

std::optional<std::vector<Vector>> EmbedState::Embed(const Context& ctx,
                                                     const llm::Embedder& embedder,
                                                     const std::vector<std::string>& texts,
                                                     absl::Duration limit) {
  const std::string key = EmbedKey(embedder);
  const std::string_view prefix = EmbedPrefixFor(embedder.Model());
  std::vector<Vector> out(texts.size());
  std::vector<size_t> missing;
  std::vector<std::string> sent;
  {
    std::lock_guard lock(mu_);
    for (size_t i = 0; i < texts.size(); ++i) {
      auto it = vectors_.find(CacheKey(key, texts[i]));
      if (it != vectors_.end()) {
        out[i] = it->second;
      } else {
        // Remembers the position, since `sent` is shorter than `texts`: with only the second of
        // three cached, `missing` is 0 and 2, and made[1] belongs in out[2]. The prefix goes to
        // the model but not into the cache key.
        missing.push_back(i);
        sent.push_back(StrCat(prefix, texts[i]));
      }
    }
  }
  if (missing.empty()) return out;

  std::vector<Vector> made;
  std::string error;
  try {
    made = embedder.Embed(ctx.WithTimeout(limit), sent);
    // Vectors are matched to texts by position, so a differing count makes the whole answer
    // unusable.
    if (made.size() != sent.size()) error = "the embedding model gave a vector count that differs";
  } catch (const std::exception& e) {
    // Any failure of the model call means matching by words; it never fails the caller.
    error = e.what();
  }
  std::lock_guard lock(mu_);
  tried_.insert(key);
  if (!error.empty()) {
    NoteFailure(key, error);
    return std::nullopt;
  }
  NoteSuccess(key);
  // Emptied before the new vectors go in, so this call's own are kept; a large batch can take the
  // cache past the limit until the next store.
  if (vectors_.size() > kMaxCachedVectors) vectors_.clear();
  for (size_t j = 0; j < missing.size(); ++j) {
    // Copies into the cache first, because the next line moves the vector away.
    vectors_[CacheKey(key, texts[missing[j]])] = made[j];
    out[missing[j]] = std::move(made[j]);
  }
  return out;
}

void EmbedState::NoteFailure(const std::string& key, const std::string& error) {
  const absl::Time now = clock_.Now();
  // Only the first failure of a run logs and sets `since`; later ones just extend the hold.
  // Failures at 10:00 and 10:06 leave `since` at 10:00 and `until` at 10:11. Another model's
  // failure replaces the run.
  if (!(down_.key == key && down_.down)) {
    log_.Warn(
        "the embedding model is not answering; matching verified answers by words until it "
        "does (tried again every 5 minutes)",
        {slog::String("model", key), slog::Err("err", error)});
    down_.since = now;
    down_.down = true;
  }
  down_.key = key;
  down_.until = now + kDownHold;
}

void EmbedState::NoteSuccess(const std::string& key) {
  // Another model's success does not end this model's failure run.
  if (down_.key != key || !down_.down) return;
  log_.Info("the embedding model is answering again; matching verified answers by meaning",
            {slog::String("model", key),
             slog::String("words_for", RoundedDuration(clock_.Now() - down_.since))});
  down_ = DownState{};
}

bool EmbedState::HeldBack(const std::string& key) const {
  std::lock_guard lock(mu_);
  // The hold lapses by time alone, while `down` stays set until the model succeeds.
  return !down_.key.empty() && down_.key == key && clock_.Now() < down_.until;
}

DownState EmbedState::Down() const {
  std::lock_guard lock(mu_);
  return down_;
}

bool EmbedState::Tried(const std::string& key) const {
  std::lock_guard lock(mu_);
  return tried_.contains(key);
}

}  // namespace ks::learn
