/*
 * Keeps, per source, the verified answers prepared for matching and a word index over them. A
 * caller takes the answers from Answers and hands that same pointer to Words, which recognises
 * them by pointer identity and not by content. Both look in the entry under the mutex, build
 * outside it and lock again to store. Two threads that miss together may therefore both build, and
 * each still gets a usable result.
 */
#include "learn/answer_cache.h"

#include <absl/hash/hash.h>
#include <absl/strings/str_cat.h>

#include <utility>

#include "answer/question_compare.h"
#include "answer/words.h"

namespace ks::learn {
namespace {

// What the match tokens read of a vocabulary: its terms, in order. Two vocabularies with the
// same key give every question the same tokens.
size_t TermsKey(const answer::Vocab& vocab) {
  // Each step hashes the previous key together with the next term, so the order of terms counts as
  // well as their content. Abseil's hash is seeded per process, so the key must not be saved or
  // compared across runs.
  size_t key = 0;
  answer::VisitTerms(vocab, {}, [&](answer::Term& term) {
    key = absl::HashOf(key, term.words, term.kind, term.col != nullptr ? term.col->name : "",
                       term.value, term.meas_id);
  });
  return key;
}

// What the period tokens read of a calendar.
std::string CalendarKey(const answer::Calendar& calendar) {
  // The separators keep neighbouring fields apart: without them 1 then 12 would read the same as
  // 11 then 2. Today's date is part of the key, so an index made yesterday is not reused today.
  const packs::RegionFacts& region = calendar.region;
  return absl::StrCat(calendar.FYStart(), "|", absl::FormatCivilTime(calendar.Today()), "|",
                      region.id, "|", region.fy_start_month, "|", region.date_order, "|",
                      region.fy_label, "|", region.week_start, "|", region.number_style, "|",
                      calendar.data_anchor ? absl::FormatCivilTime(*calendar.data_anchor) : "");
}

std::shared_ptr<const SourceAnswers> Read(store::Store& store, const TemplateReader& templates,
                                          int64_t source_id, std::string version) {
  auto answers = std::make_shared<SourceAnswers>();
  answers->source_id = source_id;
  answers->version = std::move(version);
  answers->items = CandidatesOf(store::VerifiedFor(store, source_id, true), templates);
  for (size_t i = 0; i < answers->items.size(); ++i) {
    const store::VerifiedAnswer& stored = answers->items[i].stored;
    // try_emplace leaves an existing entry alone, so when several answers share a normal form the
    // earliest in the list wins. The computed form is added beside the stored one so that a
    // question is found under either when they differ.
    answers->first_by_normal.try_emplace(stored.question_norm, i);
    answers->first_by_normal.try_emplace(answer::NormaliseQuestion(stored.question), i);
  }
  return answers;
}

}  // namespace

std::vector<Candidate> CandidatesOf(std::vector<store::VerifiedAnswer> stored,
                                    const TemplateReader& templates) {
  std::vector<Candidate> items;
  items.reserve(stored.size());
  for (store::VerifiedAnswer& answer : stored) {
    // Choices and parameters are read before the answer is moved into the candidate; afterwards
    // its strings may be empty.
    Candidate candidate{.choices = answer::ChoicesFromJSON(answer.choices)};
    // A text of at most two characters, such as "{}", can hold no parameters, so the template
    // stays null and the answer counts as plain.
    if (answer.params.size() > 2) candidate.template_ = templates.Read(answer.params);
    candidate.stored = std::move(answer);
    items.push_back(std::move(candidate));
  }
  return items;
}

// Drops the tokens for the parts a template can vary, so that a question differing just in those
// parts is not ranked lower for it. A plain answer keeps all its tokens.
Tokens Unvarying(const Candidate& candidate, Tokens tokens) {
  if (candidate.template_ == nullptr) return tokens;
  const ParamColumns columns = candidate.template_->Columns();
  std::erase_if(tokens, [&](const std::string& token) {
    if (token.starts_with("p:")) return columns.period || columns.date;
    if (token.starts_with("v:")) {
      // The column lies between "v:" and "=": in "v:region=north" the sign is at 8, so six
      // characters from 2 give "region". Without a "=" the rest of the token is taken.
      const std::string column = token.substr(2, token.find('=') - 2);
      return !column.empty() && columns.value_columns.contains(column);
    }
    // When the template's row count can vary, tokens that begin with a digit, such as "10", are
    // dropped.
    return columns.top && !token.empty() && token[0] >= '0' && token[0] <= '9';
  });
  return tokens;
}

Bm25 WordIndexOf(const std::vector<Candidate>& items, const answer::Vocab* vocab,
                 const answer::Calendar& calendar) {
  // Documents are added in the order of the items, so document i of the index belongs to items[i].
  std::vector<Tokens> documents;
  documents.reserve(items.size());
  for (const Candidate& candidate : items) {
    documents.push_back(
        Unvarying(candidate, answer::MatchTokens(vocab, candidate.stored.question, calendar)));
  }
  return Bm25(std::move(documents));
}

// The text is looked up exactly as given, so the caller has to normalise it first.
std::optional<size_t> SourceAnswers::Same(const std::string& normal) const {
  auto it = first_by_normal.find(normal);
  if (it == first_by_normal.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<const SourceAnswers> AnswerCache::Answers(store::Store& store,
                                                          const TemplateReader& templates,
                                                          int64_t source_id) {
  // Read before the answers: a change in between makes the next call read them again.
  std::string version = store::VerifiedVersion(store);
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(source_id);
    if (it != entries_.end() && it->second.answers->version == version) return it->second.answers;
  }
  std::shared_ptr<const SourceAnswers> answers =
      Read(store, templates, source_id, std::move(version));
  std::lock_guard lock(mutex_);
  Entry& entry = entries_[source_id];
  // The whole entry is replaced, which also drops the index made from the older answers; keeping
  // it would pair new answers with old positions.
  entry = Entry{.answers = answers};
  return answers;
}

std::shared_ptr<const Bm25> AnswerCache::Words(const std::shared_ptr<const SourceAnswers>& answers,
                                               const answer::Vocab* vocab,
                                               const answer::Calendar& calendar) {
  const std::string key = absl::StrCat(vocab != nullptr ? absl::StrCat(TermsKey(*vocab)) : "none",
                                       "|", CalendarKey(calendar));
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(answers->source_id);
    // A fresh entry has an empty words_key and a null index. The key built above contains "|" and
    // so is not empty, which means a null index cannot be returned here.
    if (it != entries_.end() && it->second.answers == answers && it->second.words_key == key) {
      return it->second.words;
    }
  }
  auto words = std::make_shared<const Bm25>(WordIndexOf(answers->items, vocab, calendar));
  std::lock_guard lock(mutex_);
  auto it = entries_.find(answers->source_id);
  // Kept only while these answers are the source's latest.
  if (it != entries_.end() && it->second.answers == answers) {
    it->second.words_key = key;
    it->second.words = words;
  }
  // The index fits the answers passed in, so it is returned even when it was not kept.
  return words;
}

}  // namespace ks::learn
