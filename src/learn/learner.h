// File: learn/learner.h
//
// The learning engine's matching side: one Learner per application object answers the
// answer engine's questions about verified answers (Lookup, Examples), follow-ups of an
// expert's template (FollowUp) and a person's own corrections still waiting for review
// (Pending). It matches by meaning through the embedding model of the moment (EmbedderFor)
// and by words when there is none or it is not answering.
//
// Thread-safe: calls run concurrently; the shared state is the embedding cache and down state
// (EmbedState), never locked during a model call, and the kept verified answers and their word
// index (AnswerCache), never locked while read or built. What `services` points to must
// outlive the learner.
//
// Example:
//   auto learner = std::make_shared<Learner>(LearnerServicesOf(app, engine), LearnerOptions{});
//   engine.SetVerified(learner);
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/assembly/source_road.h"
#include "answer/assembly/vocab_source.h"
#include "answer/calendar.h"
#include "answer/engine/card.h"
#include "answer/engine/model_reader.h"
#include "answer/engine/verified.h"
#include "answer/vocab.h"
#include "base/clock.h"
#include "base/context.h"
#include "learn/answer_cache.h"
#include "learn/embed_state.h"
#include "learn/matcher.h"
#include "learn/models.h"
#include "learn/templates.h"
#include "llm/model.h"
#include "logging/slog/slog.h"
#include "settings/settings.h"
#include "store/review.h"
#include "store/store.h"

namespace ks::learn {

struct LearnerOptions {
  double embed_threshold = 0.85;  // by meaning, for a model without calibrated thresholds
  double word_threshold = 0.45;
  double example_embed = 0.78;
  double example_word = 0.38;
  int examples_at_most = 2;  // examples with choices
  bool examples_unrelated = false;
  absl::Duration embed_limit = absl::Seconds(20);  // one embedding call
};

// What the learner uses of the application and the answer engine.
struct LearnerServices {
  store::Store* store = nullptr;
  const settings::Settings* settings = nullptr;  // the settings file's embedding model and address
  slog::Logger log = {};
  const Clock* clock = nullptr;  // the system clock when null
  std::function<answer::Vocab(const Context&, int64_t source_id)> vocab_for;
  std::function<answer::Calendar(const Context&)> calendar;
  // The embedder to use now, or null; the learner's own choice (EmbedderFor) when empty.
  std::function<std::unique_ptr<llm::Embedder>(const Context&)> embedder_for = {};
  std::shared_ptr<const TemplateReader> templates = std::make_shared<NoTemplates>();
  bool desktop = false;  // the desktop edition: one person asks, review texts say so
  // Runs `sql` on the source as the system and gives the fingerprint of its rows; the replay
  // compares an expert's approved figures with it. Empty: results are never compared.
  std::function<std::string(const Context&, int64_t source_id, std::string_view sql)>
      fingerprint_of = {};
  // The source opened for `user` as the application's SourceFor opens it: "KS3-3001" when it
  // does not exist or they may not see it. Needed for an expert's work.
  std::function<answer::OpenedSource(const Context&, const store::User& user, int64_t source_id)>
      source_for = {};
  // Runs `sql` on the opened source for `user` under `session_key` through the application's
  // query road (the usual row cap) and drops what the result area kept. Errors pass through.
  std::function<answer::Ran(const Context&, const store::User& user, const std::string& session_key,
                            const answer::OpenedSource& opened, const std::string& sql)>
      run_query = {};
  // Makes and stores the expert's answer card for the asker (the engine's ExpertAnswer):
  // (ctx, asker, answer id, SQL, expert). Needed to send an expert's query.
  std::function<answer::Card(const Context&, const store::User& asker, int64_t answer_id,
                             std::string_view sql, const store::User& expert)>
      expert_answer = {};
  // Computes an answer for the source as the system (the engine's Compute): the choices when
  // given, else the SQL. Needed to publish verified answers.
  std::function<answer::Card(const Context&, int64_t source_id,
                             const std::optional<answer::Choices>& choices, std::string_view sql)>
      compute = {};
  // The chat model for a model check: null (or no function) when no AI model is chosen; throws
  // when the chosen one cannot be had.
  std::function<std::unique_ptr<llm::Provider>(const Context&)> chat_model = {};
  std::shared_ptr<answer::ModelReader> model_reader = {};
  // The opened source with its vocabulary; the prompts of a model check need both.
  std::function<answer::VocabSource::Assembled(const Context&, int64_t source_id)> assemble = {};
};

class Learner final : public answer::Verified,
                      public answer::FollowUps,
                      public answer::PendingCorrections {
 public:
  Learner(LearnerServices services, LearnerOptions options);

  std::vector<answer::VerifiedMatch> Examples(const Context& ctx, int64_t source_id,
                                              std::string_view question, int most) override;
  std::optional<answer::VerifiedMatch> Lookup(const Context& ctx, int64_t source_id,
                                              std::string_view question) override;
  std::optional<answer::VerifiedMatch> FollowUp(const Context& ctx, int64_t conversation_id,
                                                int64_t source_id,
                                                std::string_view question) override;
  std::optional<answer::VerifiedMatch> Pending(const Context& ctx, int64_t user_id,
                                               int64_t source_id,
                                               std::string_view question) override;

  // A matcher over the source's active verified answers (see Matcher).
  Matcher NewMatcher(const Context& ctx, int64_t source_id, bool force) const;
  // The embedding model to use now: the chosen one unless it is held back after a failure.
  std::unique_ptr<llm::Embedder> EmbedderFor(const Context& ctx) const;
  // The calibrated thresholds of the embedder's model, else the options' pair.
  Thresholds ThresholdsOf(const llm::Embedder* embedder) const;
  // Counts one use of verified answer `id`; a count that cannot be written is logged, since it
  // must not fail the answer it served.
  void CountUse(int64_t id) const;

  // {"by", "provider", "model", "local", "auto", "down", "since", "reason", "note", "text"}
  // for the administration pages; with `test`, a model never called in this process is tried
  // once (8 seconds at most) to learn whether it answers.
  nlohmann::ordered_json MatchingStatus(const Context& ctx, bool test) const;
  // The provider id and the address embedding calls go to; both empty without a provider.
  std::pair<std::string, std::string> EmbeddingEndpoint(const Context& ctx) const;

  EmbedState& embeddings() const { return embeddings_; }
  AnswerCache& answers() const { return answers_; }
  const LearnerOptions& options() const { return options_; }
  const LearnerServices& services() const { return services_; }
  const Clock& clock() const { return clock_; }

 private:
  std::optional<answer::VerifiedMatch> PendingChoices(const store::PendingCorrection& item,
                                                      std::string_view normal) const;

  const LearnerServices services_;
  const LearnerOptions options_;
  const Clock& clock_;
  mutable EmbedState embeddings_;
  mutable AnswerCache answers_;  // kept between calls; rebuilt when the answers change
};

}  // namespace ks::learn
