// File: answer/engine/verified.h
//
// Where the engine finds answers a person already checked. `Verified` is the provider the
// engine asks on the road of a question: approved examples for the model and the verified
// answer matched to a question. A provider may also answer follow-ups in a conversation
// (`FollowUps`) and a person's own correction still waiting for review
// (`PendingCorrections`); the engine tests for these at the moment it needs them.
//
// `NoVerified` finds nothing; the engine starts with it until the learning engine takes its
// place. Providers must be safe to call from many questions at once.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "base/context.h"

namespace ks::answer {

// A verified answer (or a waiting correction) matched to a question.
struct VerifiedMatch {
  int64_t id = 0;  // the verified answer; 0 for a correction not yet published
  std::string question;
  std::optional<Choices> choices;
  std::string sql;
  std::string note;
  std::string attention;  // what the nightly check found wrong, or ""
  std::string checked_by;
  absl::Time checked_at;
  bool expert = false;
  int64_t expert_id = 0;  // the expert who wrote its SQL
  int64_t review_id = 0;  // the review item of a waiting correction
};

class Verified {
 public:
  virtual ~Verified() = default;
  // Up to `most` approved examples for the model.
  virtual std::vector<VerifiedMatch> Examples(const Context& ctx, int64_t source_id,
                                              std::string_view question, int most) = 0;
  // The verified answer matched to the question, or none.
  virtual std::optional<VerifiedMatch> Lookup(const Context& ctx, int64_t source_id,
                                              std::string_view question) = 0;
};

// Offered by providers that fill a short follow-up from the conversation's verified answer.
class FollowUps {
 public:
  virtual ~FollowUps() = default;
  virtual std::optional<VerifiedMatch> FollowUp(const Context& ctx, int64_t conversation_id,
                                                int64_t source_id, std::string_view question) = 0;
};

// Offered by providers that know a person's own corrections still waiting for review.
class PendingCorrections {
 public:
  virtual ~PendingCorrections() = default;
  virtual std::optional<VerifiedMatch> Pending(const Context& ctx, int64_t user_id,
                                               int64_t source_id, std::string_view question) = 0;
};

// Finds nothing and fails never.
class NoVerified final : public Verified {
 public:
  std::vector<VerifiedMatch> Examples(const Context&, int64_t, std::string_view, int) override {
    return {};
  }
  std::optional<VerifiedMatch> Lookup(const Context&, int64_t, std::string_view) override {
    return std::nullopt;
  }
};

}  // namespace ks::answer
