/*
 * Answers questions from stored verified answers, from an expert template on a follow-up, and from
 * a person's corrections that still wait for review. Lookup, Examples and FollowUp each build a
 * fresh Matcher, which calls back into EmbedderFor and ThresholdsOf to decide how to rank and what
 * score is enough. Lookup lets the matcher find a candidate, while FollowUp takes the
 * conversation's last verified answer and only fills its template anew. Both count a use after the
 * match is bound, so an answer that could not be filled is not counted. Pending needs no matcher:
 * it compares normalised questions.
 */
#include "learn/learner.h"

#include "answer/question_compare.h"
#include "base/errors.h"
#include "base/json.h"
#include "base/text.h"
#include "learn/choice.h"
#include "learn/expert_send.h"
#include "llm/errors.h"
#include "llm/factory.h"
#include "store/verified.h"

namespace ks::learn {
namespace {

// A field of a JSON object text; "" when the text does not read or has no such text field.
nlohmann::json FieldOf(const std::string& json, const char* key) {
  // With exceptions turned off, unreadable text parses to a discarded value, which is not an
  // object. Unreadable text, a JSON array and a missing key therefore all end as a null JSON
  // value.
  const nlohmann::json object = nlohmann::json::parse(json, nullptr, false);
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nlohmann::json() : *it;
}

// get<std::string> throws on a value of another type, so the type is tested first; null from
// FieldOf becomes "".
std::string TextOf(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace

// Members are initialised in the order the header declares them: services_ and clock_ have to stay
// declared before embeddings_, which is built from both.
Learner::Learner(LearnerServices services, LearnerOptions options)
    : services_(std::move(services)),
      options_(options),
      clock_(services_.clock != nullptr ? *services_.clock : SystemClock()),
      embeddings_(services_.log, clock_) {}

void Learner::CountUse(int64_t id) const {
  // Only IoError is swallowed; any other exception still reaches the caller.
  try {
    store::VerifiedUsed(*services_.store, id);
  } catch (const IoError& e) {  // logged: the answer it served stands
    services_.log.Warn("the use of a verified answer was not counted",
                       {slog::Int("verified_id", id), slog::String("err", e.what())});
  }
}

Matcher Learner::NewMatcher(const Context& ctx, int64_t source_id, bool force) const {
  return Matcher(*this, ctx, source_id, force);
}

// Null tells the matcher to rank by words. It comes back when no provider is chosen, when the
// settings make no embedder, and when the embedder is held back.
std::unique_ptr<llm::Embedder> Learner::EmbedderFor(const Context&) const {
  const EmbedChoice choice = Choose(*services_.store, *services_.settings);
  if (choice.provider.empty()) return nullptr;
  std::unique_ptr<llm::Embedder> embedder;
  try {
    embedder = llm::NewEmbedder(choice.provider, choice.base_url, choice.model, choice.api_key,
                                choice.api_version);
  } catch (const llm::InvalidSettings&) {
    return nullptr;  // settings that make no model mean matching by words
  } catch (const llm::NoEmbeddings&) {
    return nullptr;
  }
  // The key is taken from the built embedder, so this test has to follow construction. A hold
  // recorded under another model's key does not stop this one.
  if (embeddings_.HeldBack(EmbedKey(*embedder))) return nullptr;
  return embedder;
}

Thresholds Learner::ThresholdsOf(const llm::Embedder* embedder) const {
  if (embedder != nullptr) {
    // A model without calibrated thresholds, and a null embedder, fall through to the options'
    // pair: 0.85 to match and 0.78 for an example by default.
    if (std::optional<Thresholds> calibrated = Calibrated(embedder->Model())) return *calibrated;
  }
  return {.match = options_.embed_threshold, .example = options_.example_embed};
}

std::optional<answer::VerifiedMatch> Learner::Lookup(const Context& ctx, int64_t source_id,
                                                     std::string_view question) {
  Matcher matcher = NewMatcher(ctx, source_id, false);
  std::optional<Match> match = matcher.Find(ctx, question);
  if (!match) {
    // A source without verified answers would log a miss for every question, so only a real miss
    // is logged. why() holds the reason that Find left behind.
    if (!matcher.items().empty()) {
      services_.log.Info("no verified answer matched",
                         {slog::Int("source_id", source_id), slog::String("why", matcher.why())});
    }
    return std::nullopt;
  }
  const Candidate& candidate = *match->candidate;
  // With neither choices nor SQL there is nothing to run, so the match is given up before binding
  // and counting.
  if (!candidate.choices && TrimSpace(candidate.stored.sql).empty()) return std::nullopt;
  std::optional<answer::VerifiedMatch> bound = matcher.BoundMatch(*match, question, nullptr);
  if (!bound) return std::nullopt;
  CountUse(candidate.stored.id);
  services_.log.Info(
      "verified answer matched",
      {slog::Int("source_id", source_id), slog::Int("verified_id", candidate.stored.id),
       slog::String("method", match->method), slog::Float64("score", match->score)});
  return bound;
}

std::vector<answer::VerifiedMatch> Learner::Examples(const Context& ctx, int64_t source_id,
                                                     std::string_view question, int most) {
  Matcher matcher = NewMatcher(ctx, source_id, false);
  return matcher.Examples(ctx, question, most);
}

std::optional<answer::VerifiedMatch> Learner::FollowUp(const Context& ctx, int64_t conversation_id,
                                                       int64_t source_id,
                                                       std::string_view question) {
  const store::LastVerified last =
      store::LastVerifiedInConversation(*services_.store, conversation_id);
  if (last.verified_id == 0) return std::nullopt;
  store::VerifiedAnswer stored;
  try {
    stored = store::Verified(*services_.store, last.verified_id);
  } catch (const NotFound&) {
    return std::nullopt;  // retired and deleted answers give no follow-up
  }
  // The conversation may have moved to another source since, or the answer may have left the
  // active state; either ends the follow-up.
  if (stored.status != "active" || stored.source_id != source_id || stored.params.size() <= 2) {
    return std::nullopt;
  }
  // The matcher has to outlive the uses of candidate and tmpl below, since both point into its
  // items.
  Matcher matcher = NewMatcher(ctx, source_id, true);
  const Candidate* candidate = nullptr;
  for (const Candidate& item : matcher.items()) {
    if (item.stored.id == stored.id) candidate = &item;
  }
  if (candidate == nullptr || candidate->template_ == nullptr) return std::nullopt;
  const Template& tmpl = *candidate->template_;
  // The new question must itself fill at least one changeable part. Otherwise any unrelated
  // question in the conversation would be answered with the earlier values.
  if (tmpl.Bind(*matcher.vocab(), matcher.calendar(), question).empty()) return std::nullopt;
  // The earlier question supplies the parts the new one leaves out. If it bound parts A and B and
  // the new question binds only B, the query runs with the old A and the new B.
  const Bindings earlier = tmpl.Bind(*matcher.vocab(), matcher.calendar(), last.question);
  const Match match{.candidate = candidate, .score = 1, .method = "follow-up"};
  std::optional<answer::VerifiedMatch> bound = matcher.BoundMatch(match, question, &earlier);
  if (!bound) return std::nullopt;
  CountUse(stored.id);
  services_.log.Info("follow-up of an expert answer",
                     {slog::Int("source_id", source_id), slog::Int("verified_id", stored.id)});
  return bound;
}

std::optional<answer::VerifiedMatch> Learner::Pending(const Context&, int64_t user_id,
                                                      int64_t source_id,
                                                      std::string_view question) {
  const std::vector<store::PendingCorrection> items =
      store::PendingCorrections(*services_.store, user_id, source_id);
  // Normalising the question is only worth doing when something is pending.
  if (items.empty()) return std::nullopt;
  const std::string normal = answer::NormaliseQuestion(question);
  // The first hit in the store's order wins; for each correction the expert's query is tried
  // before the choices.
  for (const store::PendingCorrection& item : items) {
    if (std::optional<answer::VerifiedMatch> sent =
            PendingExpert(normal, item.assumed, item.kind, item.expert)) {
      return sent;
    }
    if (std::optional<answer::VerifiedMatch> corrected = PendingChoices(item, normal)) {
      return corrected;
    }
  }
  return std::nullopt;
}

std::optional<answer::VerifiedMatch> Learner::PendingChoices(const store::PendingCorrection& item,
                                                             std::string_view normal) const {
  const std::string asked = TextOf(FieldOf(item.assumed, "question"));
  if (TextOf(FieldOf(item.fix, "kind")) != "choices") return std::nullopt;
  // A correction not yet reviewed serves only the same question after normalising, not one that is
  // merely similar.
  if (answer::NormaliseQuestion(asked) != normal) return std::nullopt;
  const nlohmann::json choices = FieldOf(item.fix, "choices");
  // Missing choices are caught here, because dump() would turn null into the text "null" and hand
  // that to the reader.
  std::optional<answer::Choices> read =
      choices.is_null() ? std::nullopt : answer::ChoicesFromJSON(choices.dump());
  if (!read) return std::nullopt;
  return answer::VerifiedMatch{.question = asked,
                               .choices = std::move(read),
                               .checked_at = item.created_at,
                               .review_id = item.review_id};
}

}  // namespace ks::learn
