/*
 * Ranks a source's verified answers against a question and turns the chosen one into an answer
 * with its changeable parts filled in. Find takes an identical question at once; otherwise it
 * walks the ranking from the best score down and takes the first candidate whose anchors do not
 * conflict. Rank compares embeddings when it can and falls back to word scores when there is no
 * embedder or a call fails. BoundMatch then fills the template, and Examples uses the same ranking
 * with its own threshold and filters. Items come either from the shared kept list or, with an
 * embedder, from the matcher's own copy, whose vectors it may change.
 */
#include "learn/matcher.h"

#include <absl/strings/ascii.h>

#include <algorithm>

#include "answer/engine/engine.h"
#include "answer/value_policy.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "learn/learner.h"

namespace ks::learn {
namespace {

// Applies per call to Examples and is separate from the cap on examples with choices.
constexpr int kMostSqlExamples = 2;
constexpr char kIndexPurpose[] = "index verified answers by meaning";

// The column of a value anchor: its text up to the first of = ! < >, lower case.
std::string ValueColumn(const std::string& value) {
  // "Region=West" and "Region!=West" both give "region". Text without an operator, or starting
  // with one, is kept whole in lower case.
  const size_t at = value.find_first_of("=!<>");
  return absl::AsciiStrToLower(at == std::string::npos || at == 0 ? value : value.substr(0, at));
}

// Leaves out of the anchors what a template lets change.
void StripChangeable(const Template& tmpl, answer::Anchors& anchors) {
  // Has to be applied to the anchors of both questions: stripping one side only would leave the
  // other's period or value to conflict with nothing.
  const ParamColumns columns = tmpl.Columns();
  if (columns.period || columns.date) anchors.periods.clear();
  if (columns.top) anchors.numbers.clear();
  std::erase_if(anchors.values, [&](const std::string& value) {
    return columns.value_columns.contains(ValueColumn(value));
  });
  // Names that are values the template already knows are changeable too, so they must not tell two
  // questions apart.
  const std::vector<std::string> known = tmpl.KnownValues();
  std::erase_if(anchors.names, [&](const std::string& name) {
    return std::find(known.begin(), known.end(), name) != known.end();
  });
}

}  // namespace

Matcher::Matcher(const Learner& learner, const Context& ctx, int64_t source_id, bool force)
    : learner_(learner) {
  const LearnerServices& services = learner.services();
  answers_ = learner.answers().Answers(*services.store, *services.templates, source_id);
  // Points into answers_, which therefore has to be held as long as items_ is used.
  items_ = &answers_->items;
  calendar_ = services.calendar(ctx);
  // Leaves vocab_ unset, so methods that dereference it must first return on an empty list, as
  // Find and Examples do.
  if (items_->empty() && !force) return;
  vocab_ = services.vocab_for(ctx, source_id);
  embedder_ = services.embedder_for ? services.embedder_for(ctx) : learner.EmbedderFor(ctx);
  if (embedder_ != nullptr) {
    // Vectors and Reindexed write to the candidates. The kept list is shared between calls, so
    // ranking by meaning works on a private copy.
    own_ = CandidatesOf(store::VerifiedFor(*services.store, source_id, true), *services.templates);
    // items_ now points at a member of this object; a memberwise copy or move of the matcher would
    // leave it aimed at the old one.
    items_ = &own_;
  }
}

// Makes sure every own candidate has a vector from the present model, embedding only those that
// lack one. False sends Rank to word scores.
bool Matcher::Vectors(const Context& ctx) {
  if (embedder_ == nullptr) return false;
  const std::string key = EmbedKey(*embedder_);
  std::vector<Candidate*> stale;
  for (Candidate& candidate : own_) {
    // A vector of another model, or one that did not decode to this model's length, is
    // indexed again rather than ranked.
    const store::VerifiedAnswer& stored = candidate.stored;
    if (stored.embedding.empty() || stored.embedding_cut || stored.embedding_model != key) {
      stale.push_back(&candidate);
    }
  }
  if (stale.empty()) return true;
  std::vector<std::string> questions;
  // Questions go out in the order of stale, so vector i below belongs to stale[i].
  for (const Candidate* candidate : stale) questions.push_back(candidate->stored.question);
  std::optional<std::vector<Vector>> vectors = learner_.embeddings().Embed(
      llm::WithPurpose(ctx, kIndexPurpose), *embedder_, questions, learner_.options().embed_limit);
  if (!vectors) {
    // Dropping the embedder keeps this matcher on words from now on, instead of waiting for a
    // failing model again on the next ranking.
    embedder_.reset();
    return false;
  }
  for (size_t i = 0; i < stale.size(); ++i) {
    store::VerifiedAnswer& stored = stale[i]->stored;
    stored.embedding = std::move((*vectors)[i]);
    stored.embedding_cut = false;
    stored.embedding_model = key;
    // A candidate without a stored id has no row to save to; its vector serves this matcher only.
    if (stored.id <= 0) continue;
    try {
      store::SetVerifiedEmbedding(*learner_.services().store, stored.id, stored.embedding, key);
    } catch (const std::exception&) {
      // Best effort: an unsaved vector is made again on a later ranking.
    }
  }
  return true;
}

// Takes the length of the question's vector as the measure. If it has 1024 numbers and a stored
// one has 768, the stored vector is cleared, which makes Vectors embed it again even though the
// model key still agrees.
bool Matcher::Reindexed(const Context& ctx, size_t length) {
  bool stale = false;
  for (Candidate& candidate : own_) {
    if (candidate.stored.embedding.size() != length) {
      candidate.stored.embedding.clear();
      stale = true;
    }
  }
  return !stale || Vectors(ctx);
}

Matcher::Ranking Matcher::Rank(const Context& ctx, std::string_view question) {
  // Candidates are indexed before the question is embedded. A failure at any of the three steps
  // falls through to the word ranking.
  if (Vectors(ctx)) {
    std::optional<std::vector<Vector>> asked = learner_.embeddings().Embed(
        ctx, *embedder_, {std::string(question)}, learner_.options().embed_limit);
    if (asked && Reindexed(ctx, asked->front().size())) {
      const Vector& vector = asked->front();
      Ranking ranking{.method = "embedding"};
      for (const Candidate& candidate : own_) {
        ranking.scored.push_back({&candidate, Cosine(vector, candidate.stored.embedding)});
      }
      // The stable sort keeps candidates with equal scores in list order, so the same question
      // gives the same winner.
      std::stable_sort(ranking.scored.begin(), ranking.scored.end(),
                       [](const Scored& a, const Scored& b) { return a.score > b.score; });
      return ranking;
    }
  }
  return RankByWords(question);
}

Matcher::Ranking Matcher::RankByWords(std::string_view question) const {
  const answer::Vocab* vocab = this->vocab();
  const std::vector<Candidate>& items = *items_;
  // The cache's index is built over the kept answers, so it fits only while items_ is that list.
  // Otherwise an index is built for this call. Either way, position i in the index is items[i].
  std::shared_ptr<const Bm25> index =
      kept() ? learner_.answers().Words(answers_, vocab, calendar_)
             : std::make_shared<const Bm25>(WordIndexOf(items, vocab, calendar_));
  const Tokens asked = answer::MatchTokens(vocab, question, calendar_);
  // Prepared once for all candidates without a template. A template needs its own preparation,
  // since Unvarying gives different tokens for each candidate.
  const Bm25::Prepared plain = index->Prepare(asked);
  Ranking ranking{.method = "words"};
  // Only answers sharing a token can score above 0; the rest follow in id order, as a stable
  // sort of every score would leave them.
  std::vector<bool> positive(items.size(), false);
  for (size_t i : index->Sharing(asked)) {
    const Candidate& candidate = items[i];
    const double score = candidate.template_ == nullptr
                             ? index->Similarity(plain, i)
                             : index->Similarity(index->Prepare(Unvarying(candidate, asked)), i);
    if (score <= 0) continue;
    ranking.scored.push_back({&candidate, score});
    positive[i] = true;
  }
  std::stable_sort(ranking.scored.begin(), ranking.scored.end(),
                   [](const Scored& a, const Scored& b) { return a.score > b.score; });
  ranking.scored.reserve(items.size());
  // With scores 0, 0.2, 0 and 0.6 for items 0 to 3, the sorted part is 3, 1 and this loop adds 0,
  // 2.
  for (size_t i = 0; i < items.size(); ++i) {
    if (!positive[i]) ranking.scored.push_back({&items[i], 0});
  }
  return ranking;
}

// Word scores and cosine values lie on different scales, so the threshold follows the method that
// really ranked, not the one hoped for. By default words need 0.45, and meaning needs 0.85 without
// calibration.
double Matcher::MatchThreshold(const std::string& method) const {
  if (method == "words") return learner_.options().word_threshold;
  return learner_.ThresholdsOf(embedder_.get()).match;
}

double Matcher::ExampleThreshold(const std::string& method) const {
  if (method == "words") return learner_.options().example_word;
  return learner_.ThresholdsOf(embedder_.get()).example;
}

// Empty means the two questions agree; otherwise the text says what differs and ends up in why().
std::string Matcher::Conflicts(const answer::Anchors& asked, const Candidate& candidate) const {
  answer::Anchors kept = answer::AnchorsOf(*vocab_, candidate.stored.question, calendar_);
  if (candidate.template_ == nullptr) return asked.Conflicts(kept);
  // A copy, because Find compares the same anchors with the next candidate. Without the stripping,
  // a template would be refused for asking about another period, which is just what it lets
  // change.
  answer::Anchors stripped = asked;
  StripChangeable(*candidate.template_, stripped);
  StripChangeable(*candidate.template_, kept);
  return stripped.Conflicts(kept);
}

const Candidate* Matcher::Same(const std::string& normal) const {
  if (kept()) {
    // The index found in answers_ is valid in items_ only because both are the same list here.
    std::optional<size_t> at = answers_->Same(normal);
    return at ? &(*items_)[*at] : nullptr;
  }
  for (const Candidate& candidate : *items_) {
    // The stored normal form is compared first; normalising the stored question again also finds
    // one whose stored form differs from today's.
    if (candidate.stored.question_norm == normal ||
        answer::NormaliseQuestion(candidate.stored.question) == normal) {
      return &candidate;
    }
  }
  return nullptr;
}

std::optional<Match> Matcher::Find(const Context& ctx, std::string_view question) {
  if (items_->empty()) {
    why_ = "no verified answers on this source";
    return std::nullopt;
  }
  // An identical question skips ranking, threshold and conflict check, and so needs no call to the
  // model.
  if (const Candidate* same = Same(answer::NormaliseQuestion(question))) {
    why_ = "the same question";
    return Match{.candidate = same, .score = 1, .method = "exact"};
  }
  const Ranking ranking = Rank(ctx, question);
  const double threshold = MatchThreshold(ranking.method);
  const answer::Anchors asked = answer::AnchorsOf(*vocab_, question, calendar_);
  std::vector<std::string> vetoed;
  for (const Scored& scored : ranking.scored) {
    // Scores fall from here on, so no later candidate can reach the threshold.
    if (scored.score < threshold) break;
    // A conflict rules out one candidate, not the search. With a threshold of 0.85, a conflicting
    // 0.93 is passed over and a clean 0.88 after it is returned.
    const std::string conflict = Conflicts(asked, *scored.candidate);
    if (conflict.empty()) {
      why_ = StrCat(ranking.method, " ", Ftoa(scored.score));
      return Match{.candidate = scored.candidate, .score = scored.score, .method = ranking.method};
    }
    vetoed.push_back(StrCat("#", scored.candidate->stored.id, ": ", conflict));
  }
  // The best score includes vetoed candidates, so it can lie above the threshold named in the same
  // message; the "close but" part then explains the miss.
  const double best = ranking.scored.empty() ? 0 : ranking.scored.front().score;
  why_ = StrCat(ranking.method, ": best ", Ftoa(best), " (needs ", Ftoa(threshold), ")");
  if (!vetoed.empty()) {
    why_ += "; close but ";
    for (size_t i = 0; i < vetoed.size(); ++i) why_ += (i > 0 ? "; " : "") + vetoed[i];
  }
  return std::nullopt;
}

// Gives nothing when the answer was deleted meanwhile or its template cannot be filled. `extra`
// holds bindings from an earlier question and may be null.
std::optional<answer::VerifiedMatch> Matcher::BoundMatch(const Match& match,
                                                         std::string_view question,
                                                         const Bindings* extra) const {
  const Candidate& candidate = *match.candidate;
  std::optional<store::VerifiedAnswer> fresh;
  if (kept()) {
    // Kept answers miss changes that leave the version alone (the nightly check's verdict,
    // the checker's name), so the one given out is read again.
    try {
      fresh = store::Verified(*learner_.services().store, candidate.stored.id);
    } catch (const NotFound&) {
      return std::nullopt;  // deleted since it was kept
    }
  }
  // Stored fields come from the fresh row when there is one; the choices and the template still
  // come from the candidate.
  const store::VerifiedAnswer& stored = fresh ? *fresh : candidate.stored;
  answer::VerifiedMatch out{
      .id = stored.id,
      .question = stored.question,
      .choices = candidate.choices,
      .sql = stored.sql,
      .attention = stored.attention,
      .checked_by = TrimSpace(stored.verified_by_name).empty() ? std::string("your admin")
                                                               : stored.verified_by_name,
      .checked_at = stored.verified_at,
      .expert = stored.expert,
  };
  if (candidate.template_ == nullptr) return out;
  Bindings bindings = candidate.template_->Bind(*vocab_, calendar_, question);
  if (extra != nullptr) bindings.insert(extra->begin(), extra->end());  // the question's win
  auto filled = candidate.template_->Fill(stored.sql, bindings);
  // Fill returns either the filled query or a text saying why not. The unfilled SQL must not be
  // given out in its place.
  if (const std::string* why = std::get_if<std::string>(&filled)) {
    learner_.services().log.Info("an expert answer's changeable parts could not be filled",
                                 {slog::Int("verified_id", stored.id), slog::String("why", *why)});
    return std::nullopt;
  }
  Filled& made = std::get<Filled>(filled);
  out.sql = std::move(made.sql);
  out.note = std::move(made.note);
  return out;
}

// Two questions are related when they share at least one token starting with "c:" or "m:" and are
// not opposites. Other shared words do not count, however many there are.
bool Matcher::Related(std::string_view asked, const Candidate& candidate) const {
  const answer::Anchors mine = answer::AnchorsOf(*vocab_, asked, calendar_);
  const answer::Anchors theirs = answer::AnchorsOf(*vocab_, candidate.stored.question, calendar_);
  if (mine.Opposite(theirs)) return false;
  const Tokens kept = answer::MatchTokens(&*vocab_, candidate.stored.question, calendar_);
  for (const std::string& token : answer::MatchTokens(&*vocab_, asked, calendar_)) {
    if (!token.starts_with("c:") && !token.starts_with("m:")) continue;
    if (std::find(kept.begin(), kept.end(), token) != kept.end()) return true;
  }
  return false;
}

std::optional<std::string> Matcher::ExampleSql(const Candidate& candidate,
                                               std::string_view question) const {
  if (candidate.template_ == nullptr) return candidate.stored.sql;
  const Match match{.candidate = &candidate, .score = 1, .method = "words"};
  if (std::optional<answer::VerifiedMatch> bound = BoundMatch(match, question, nullptr)) {
    return bound->sql;
  }
  // When the question's own values cannot be bound, the template is filled with no bindings at
  // all; if that fails too, the candidate gives no example.
  auto filled = candidate.template_->Fill(candidate.stored.sql, {});
  if (const Filled* made = std::get_if<Filled>(&filled)) return made->sql;
  return std::nullopt;
}

std::vector<answer::VerifiedMatch> Matcher::Examples(const Context& ctx, std::string_view question,
                                                     int wanted) {
  if (items_->empty()) return {};
  const LearnerOptions& options = learner_.options();
  size_t choice_cap = static_cast<size_t>(std::max(options.examples_at_most, 0));
  // `wanted` can lower the cap but not raise it. With examples_at_most at 2, wanted 1 gives 1,
  // while wanted 0 or 5 gives 2. The SQL examples do not depend on it.
  if (wanted > 0 && wanted <= options.examples_at_most) choice_cap = wanted;
  const Ranking ranking = Rank(ctx, question);
  const double threshold = ExampleThreshold(ranking.method);
  std::vector<answer::VerifiedMatch> with_choices, with_sql;
  for (const Scored& scored : ranking.scored) {
    if (scored.score < threshold) break;
    // One full list is not enough to stop, as a lower candidate may still fit the other.
    if (with_choices.size() >= choice_cap && with_sql.size() >= kMostSqlExamples) break;
    const Candidate& candidate = *scored.candidate;
    if (!options.examples_unrelated && !Related(question, candidate)) continue;
    // A candidate with choices is used for them alone, even if it also has SQL.
    if (candidate.choices) {
      if (with_choices.size() >= choice_cap ||
          answer::ChoicesNamePersonalValue(&*vocab_, &*candidate.choices)) {
        continue;
      }
      // The candidate may belong to the shared list, so the dates are refreshed and the notes
      // cleared on a clone.
      answer::Choices choices = candidate.choices->Clone();
      answer::RefreshRelative(choices, calendar_);
      choices.notes.clear();
      with_choices.push_back(
          {.question = candidate.stored.question, .choices = std::move(choices)});
      continue;
    }
    if (!candidate.stored.expert || TrimSpace(candidate.stored.sql).empty() ||
        with_sql.size() >= kMostSqlExamples) {
      continue;
    }
    // The check for personal values runs on the filled SQL, because filling can bring in values
    // from the question.
    std::optional<std::string> sql = ExampleSql(candidate, question);
    if (!sql || answer::SqlNamesPersonalValue(&*vocab_, *sql)) continue;
    with_sql.push_back({.question = candidate.stored.question, .sql = *std::move(sql)});
  }
  // Examples with choices come first, each group best first, so the joined list is not in order of
  // score.
  with_choices.insert(with_choices.end(), std::make_move_iterator(with_sql.begin()),
                      std::make_move_iterator(with_sql.end()));
  return with_choices;
}

}  // namespace ks::learn
