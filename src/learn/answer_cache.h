// File: learn/answer_cache.h
//
// What matching needs of a source's active verified answers, kept between lookups: the
// answers read from app.db with their choices, templates and normal forms (SourceAnswers),
// and the BM25 index of their match tokens (Bm25). Reading and tokenising thousands of
// answers on every lookup costs far more than the ranking itself.
//
// SourceAnswers is rebuilt when the store's VerifiedVersion changes (add, retire, restore);
// the index when the answers, the vocabulary's terms or the calendar change. Both are
// immutable once built and handed out as shared pointers, so a lookup keeps the ones it
// started with while another rebuilds. Thread-safe; nothing is built under the lock.
//
// Example:
//   std::shared_ptr<const SourceAnswers> answers = cache.Answers(store, templates, source_id);
//   std::shared_ptr<const Bm25> words = cache.Words(answers, &vocab, calendar);
#pragma once

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/vocab.h"
#include "learn/rank.h"
#include "learn/templates.h"
#include "store/store.h"
#include "store/verified.h"

namespace ks::learn {

// One verified answer as the matcher sees it.
struct Candidate {
  store::VerifiedAnswer stored;
  std::optional<answer::Choices> choices;     // none when empty, unreadable or without a table
  std::shared_ptr<const Template> template_;  // null for a plain answer
};

// Candidates of stored answers, in the same order.
std::vector<Candidate> CandidatesOf(std::vector<store::VerifiedAnswer> stored,
                                    const TemplateReader& templates);

// The candidate's match tokens without its changeable parts.
Tokens Unvarying(const Candidate& candidate, Tokens tokens);

// The match tokens of every candidate (without changeable parts), indexed.
Bm25 WordIndexOf(const std::vector<Candidate>& items, const answer::Vocab* vocab,
                 const answer::Calendar& calendar);

// A source's active verified answers, ascending id.
struct SourceAnswers {
  int64_t source_id = 0;
  std::string version;  // the store's VerifiedVersion read before them
  std::vector<Candidate> items;
  // Each stored and each computed normal form to the first answer having it.
  absl::flat_hash_map<std::string, size_t> first_by_normal;

  // The first answer whose stored or computed normal form is `normal`.
  std::optional<size_t> Same(const std::string& normal) const;
};

class AnswerCache {
 public:
  // The source's answers as of now. Store errors are thrown as they are.
  std::shared_ptr<const SourceAnswers> Answers(store::Store& store, const TemplateReader& templates,
                                               int64_t source_id);
  // The word index of `answers` under that vocabulary (null: none) and calendar.
  std::shared_ptr<const Bm25> Words(const std::shared_ptr<const SourceAnswers>& answers,
                                    const answer::Vocab* vocab, const answer::Calendar& calendar);

 private:
  struct Entry {
    std::shared_ptr<const SourceAnswers> answers;
    std::string words_key;  // vocabulary terms and calendar the index was made under
    std::shared_ptr<const Bm25> words;
  };

  std::mutex mutex_;
  absl::flat_hash_map<int64_t, Entry> entries_;  // by source id
};

}  // namespace ks::learn
