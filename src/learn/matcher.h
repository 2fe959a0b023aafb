// File: learn/matcher.h
//
// The matching state of one call on one source: the source's active verified answers as
// candidates, its vocabulary and calendar, and the embedding model in use. `Match` finds the
// verified answer that asks the same as a question (the same normal form, else the best
// ranked by meaning or by words at or above the threshold whose anchors agree) and explains
// itself in `why()`; `Examples` picks the approved examples for the model.
//
// Made for one call and dropped; not safe to share between threads. The learner outlives it.
// Without an embedding model it works on the learner's kept answers and word index (see
// AnswerCache); with one it reads the answers afresh, since it may store new vectors on them.
//
// Example:
//   Matcher m = learner.NewMatcher(ctx, source_id, false);
//   if (auto match = m.Find(ctx, "sales by region")) Use(*match);
//   else Log(m.why());
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/engine/verified.h"
#include "answer/question_compare.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "learn/answer_cache.h"
#include "learn/rank.h"
#include "learn/templates.h"
#include "llm/model.h"
#include "store/verified.h"

namespace ks::learn {

class Learner;

struct Match {
  const Candidate* candidate = nullptr;
  double score = 0;
  std::string method;  // "exact", "embedding", "words" or "follow-up"
};

class Matcher {
 public:
  // Takes the source's active verified answers (the learner's kept ones, else read) and the
  // calendar; with any answer (or `force`) also the vocabulary and the embedder. Store and
  // vocabulary errors are thrown as they are.
  Matcher(const Learner& learner, const Context& ctx, int64_t source_id, bool force);
  // Not copied or moved: `items_` may point into the matcher's own candidates.
  Matcher(const Matcher&) = delete;
  Matcher& operator=(const Matcher&) = delete;

  std::optional<Match> Find(const Context& ctx, std::string_view question);
  // The answer of a match, or none when a template cannot be filled for the question.
  std::optional<answer::VerifiedMatch> BoundMatch(const Match& match, std::string_view question,
                                                  const Bindings* extra) const;
  std::vector<answer::VerifiedMatch> Examples(const Context& ctx, std::string_view question,
                                              int wanted);

  const std::string& why() const { return why_; }
  const std::vector<Candidate>& items() const { return *items_; }
  bool has_embedder() const { return embedder_ != nullptr; }
  const answer::Vocab* vocab() const { return vocab_ ? &*vocab_ : nullptr; }
  const answer::Calendar& calendar() const { return calendar_; }

  // For a replay's private copy only: the vocabulary a fix changes (null when the matcher was
  // made without one) and the candidates a fix adds. Either leaves the learner's kept answers
  // and word index for a copy of its own, so the change never reaches other lookups.
  answer::Vocab* mutable_vocab() {
    Detach();
    return vocab_ ? &*vocab_ : nullptr;
  }
  void AddCandidate(Candidate candidate) {
    Detach();
    own_.push_back(std::move(candidate));
  }

 private:
  struct Scored {
    const Candidate* candidate;
    double score;
  };
  struct Ranking {
    std::vector<Scored> scored;  // highest first; ties keep ascending id
    std::string method;          // "embedding" or "words"
  };

  // Gives every candidate a vector of the current model; false when there is no model or
  // it failed (the rest of this matcher's work is then by words).
  bool Vectors(const Context& ctx);
  // Makes every vector `length` long: a stored vector of another length (a cut blob, another
  // model's) is treated as missing and indexed again. False when that indexing failed.
  bool Reindexed(const Context& ctx, size_t length);
  Ranking Rank(const Context& ctx, std::string_view question);
  Ranking RankByWords(std::string_view question) const;
  // The first candidate whose stored or computed normal form is `normal`, or null.
  const Candidate* Same(const std::string& normal) const;
  std::string Conflicts(const answer::Anchors& asked, const Candidate& candidate) const;
  double MatchThreshold(const std::string& method) const;
  double ExampleThreshold(const std::string& method) const;
  bool Related(std::string_view asked, const Candidate& candidate) const;
  std::optional<std::string> ExampleSql(const Candidate& candidate,
                                        std::string_view question) const;

  // Whether the candidates are the learner's kept ones rather than this matcher's own.
  bool kept() const { return answers_ != nullptr && items_ == &answers_->items; }
  // Makes the candidates this matcher's own copy, ranked without the kept word index.
  void Detach() {
    if (!kept()) return;
    own_ = answers_->items;
    items_ = &own_;
  }

  const Learner& learner_;
  std::optional<answer::Vocab> vocab_;
  answer::Calendar calendar_;
  std::shared_ptr<const SourceAnswers> answers_;
  std::vector<Candidate> own_;  // read afresh when there is an embedding model
  const std::vector<Candidate>* items_ = nullptr;
  std::unique_ptr<llm::Embedder> embedder_;
  std::string why_;
};

}  // namespace ks::learn
