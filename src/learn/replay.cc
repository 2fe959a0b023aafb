/*
 * Reads a source's questions twice, against a matcher as it is now and one with the fix applied,
 * and tallies how the readings differ. RunReplayWithRun builds the sandbox, gathers questions from
 * the `before` matcher and the store, and takes both readings through a MatcherLookup, the adapter
 * that lets the answer engine search a matcher. Pairs that need the model on both sides are
 * skipped; the rest count as same or changed, and the changed ones are kept as items. The sandbox
 * has to outlive the loop, because gathered questions point into its candidates.
 */
#include "learn/replay.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_format.h>

#include "answer/question_compare.h"
#include "base/strings.h"
#include "base/text.h"
#include "base/time.h"
#include "store/review.h"

namespace ks::learn {
namespace {

using answer::ReplayReading;

// Bounds on one replay: recent questions reach back 90 days (24 * 90 hours), the store is asked
// for at most 200 of them, and at most 20 expert answers have their figures compared, which takes
// a call to `fingerprint_of` on top of the readings.
constexpr absl::Duration kRecentWindow = absl::Hours(24 * 90);
constexpr int kMostRecent = 200;
constexpr int kMostComparisons = 20;

// A matcher's own candidates as the engine's verified-answer provider; no use is counted.
class MatcherLookup final : public answer::Verified {
 public:
  // Keeps a reference, so the matcher must outlive the lookup. The source id arguments below are
  // ignored: the matcher was already built for one source.
  explicit MatcherLookup(Matcher& matcher) : matcher_(matcher) {}

  std::vector<answer::VerifiedMatch> Examples(const Context& ctx, int64_t,
                                              std::string_view question, int most) override {
    return matcher_.Examples(ctx, question, most);
  }
  std::optional<answer::VerifiedMatch> Lookup(const Context& ctx, int64_t,
                                              std::string_view question) override {
    std::optional<Match> match = matcher_.Find(ctx, question);
    if (!match) return std::nullopt;
    const Candidate& candidate = *match->candidate;
    // A candidate with neither choices nor SQL gives the engine nothing to read, so it counts as
    // no match.
    if (!candidate.choices && TrimSpace(candidate.stored.sql).empty()) return std::nullopt;
    return matcher_.BoundMatch(*match, question, nullptr);
  }

 private:
  Matcher& matcher_;
};

// One question to replay.
struct ToReplay {
  std::string kind;
  int64_t id = 0;
  std::string text;
  std::optional<answer::Choices> choices;
  std::string sql;
  // Points into the `before` matcher's items and stays null for recent questions, so follow it
  // only for a verified entry.
  const Candidate* candidate = nullptr;  // the verified answer, for its expected result
  bool expert = false;
};

std::vector<ToReplay> Gather(const Learner& learner, const Matcher& before, int64_t source_id,
                             const std::string& fixing_normal, std::string_view fixing) {
  std::vector<ToReplay> out;
  absl::flat_hash_set<std::string> taken;
  for (const Candidate& candidate : before.items()) {
    // Verified answers are listed even when two share a normalised question; the set is filled
    // here so that recent questions do not repeat them.
    taken.insert(answer::NormaliseQuestion(candidate.stored.question));
    out.push_back({.kind = "verified",
                   .id = candidate.stored.id,
                   .text = candidate.stored.question,
                   .candidate = &candidate,
                   .expert = candidate.stored.expert});
  }
  const absl::Time since = learner.clock().Now() - kRecentWindow;
  for (store::RecentQuestion& recent :
       store::RecentQuestions(*learner.services().store, source_id, since, kMostRecent)) {
    // The first question with a given normal form stands for later ones. The test has to come
    // before `recent.text` is moved out below.
    if (!taken.insert(answer::NormaliseQuestion(recent.text)).second) continue;
    out.push_back({.kind = "recent",
                   .id = recent.question_id,
                   .text = std::move(recent.text),
                   .choices = answer::ChoicesFromJSON(recent.choices),
                   .sql = std::move(recent.sql)});
  }
  // The question being fixed is replayed even if it is neither verified nor recent; id 0 tells it
  // from stored questions.
  if (!fixing_normal.empty() && !taken.contains(fixing_normal)) {
    out.push_back({.kind = "recent", .id = 0, .text = std::string(fixing)});
  }
  return out;
}

// Wider than the skip test in RunReplayWithRun, which looks for "needs_model" alone: a reading
// that leans on an earlier reading or earlier SQL counts here too.
bool NeedsModel(const ReplayReading& reading) {
  return reading.by == "needs_model" || reading.by == "earlier_reading" ||
         reading.by == "earlier_sql";
}

}  // namespace

nlohmann::ordered_json ToJson(const ReplayItem& item) {
  nlohmann::ordered_json json = {{"kind", item.kind},
                                 {"id", item.id},
                                 {"question", item.question},
                                 {"before", answer::ToJson(item.before)},
                                 {"after", answer::ToJson(item.after)},
                                 {"intended", item.intended}};
  if (item.expert) json["expert"] = true;
  // An absent key means the figures were not compared or could not be; false means they were
  // compared and differ.
  if (item.result_same) json["result_same"] = *item.result_same;
  return json;
}

nlohmann::ordered_json ToJson(const Replay& replay) {
  nlohmann::ordered_json items = nlohmann::ordered_json::array();
  for (const ReplayItem& item : replay.items) items.push_back(ToJson(item));
  nlohmann::ordered_json json = {
      {"source_id", replay.source_id},     {"fix", FixToJson(replay.fix)},
      {"replayed", replay.replayed},       {"same", replay.same},
      {"changed", replay.changed},         {"unexpected", replay.unexpected},
      {"skipped", replay.skipped},         {"verified", replay.verified},
      {"recent", replay.recent},           {"experts", replay.experts},
      {"changed_items", std::move(items)}, {"summary", replay.summary}};
  if (replay.model_check) json["model_check"] = *replay.model_check;
  json["ran_at"] = FormatRFC3339(replay.ran_at);
  json["ms"] = replay.ms;
  return json;
}

std::string ReplaySummary(const Replay& replay) {
  std::string summary = absl::StrFormat("%d replayed, %d same, %d changed", replay.replayed,
                                        replay.same, replay.changed);
  // The difference is the number of intended changes: 3 changed with 2 unexpected adds " (1 the
  // question being fixed)". When no change was intended the two counts are equal and the bracket
  // is left out.
  if (replay.changed > 0 && replay.unexpected < replay.changed) {
    absl::StrAppendFormat(&summary, " (%d the question being fixed)",
                          replay.changed - replay.unexpected);
  }
  if (replay.skipped > 0) {
    absl::StrAppendFormat(&summary, "; %d need the AI model and were not replayed", replay.skipped);
  }
  return summary;
}

std::optional<bool> SameAsApproved(const Learner& learner, const Context& ctx, int64_t source_id,
                                   const Candidate& candidate, std::string_view sql) {
  // Parsing with exceptions off turns malformed or empty text into a discarded value, which fails
  // `is_object` and so ends as "cannot be told".
  const nlohmann::json expected = nlohmann::json::parse(candidate.stored.expected, nullptr, false);
  if (!expected.is_object() || !expected.contains("result") || !expected["result"].is_string()) {
    return std::nullopt;
  }
  const std::string approved = expected["result"].get<std::string>();
  if (approved.empty() || !learner.services().fingerprint_of) return std::nullopt;
  try {
    return learner.services().fingerprint_of(ctx, source_id, sql) == approved;
  } catch (const std::exception&) {  // Best effort: a failed run only leaves the comparison out.
    return std::nullopt;
  }
}

std::pair<Replay, ReplayRun> RunReplayWithRun(const Learner& learner, const Context& ctx,
                                              int64_t source_id, std::string_view question,
                                              const Fix& fix) {
  const absl::Time start = learner.clock().Now();
  // A fix that cannot be applied throws here, before any question is read.
  ReplayRun run{.sandbox = MakeSandbox(learner, ctx, source_id, fix, question), .model_reads = {}};
  Replay replay{.source_id = source_id, .fix = fix, .ran_at = start};
  // The fix's own question wins over the one passed in, unless it is blank. Its normal form
  // decides which changes count as intended.
  const std::string fixing(TrimSpace(fix.question).empty() ? question : fix.question);
  const std::string fixing_normal = answer::NormaliseQuestion(fixing);

  Matcher& before = *run.sandbox.before;
  Matcher& after = *run.sandbox.after;
  MatcherLookup before_lookup(before);
  MatcherLookup after_lookup(after);
  int comparisons = 0;
  for (const ToReplay& q : Gather(learner, before, source_id, fixing_normal, fixing)) {
    // Both readings get the same text, choices and SQL, so what differs between the two calls is
    // the matcher's vocabulary, calendar and candidates.
    ReplayReading was = answer::ReadForReplay(ctx, *before.vocab(), before.calendar(), q.choices,
                                              q.text, &before_lookup, q.sql);
    ReplayReading now = answer::ReadForReplay(ctx, *after.vocab(), after.calendar(), q.choices,
                                              q.text, &after_lookup, q.sql);
    // Several entries can be intended, for instance a verified answer and another with the same
    // normal form. The empty check keeps a question that normalises to nothing from matching a
    // blank fix question.
    const bool intended =
        !fixing_normal.empty() && answer::NormaliseQuestion(q.text) == fixing_normal;
    // Must run before the skip below, which would otherwise drop the very questions the model
    // check is for. A question read as "earlier_sql" on both sides is recorded here and still
    // compared further down.
    if (q.kind == "recent" && !intended && NeedsModel(was) && NeedsModel(now)) {
      run.model_reads.push_back(
          {.id = q.id, .text = q.text, .table = q.choices ? q.choices->table : std::string()});
    }
    if (was.by == "needs_model" && now.by == "needs_model") {
      ++replay.skipped;
      continue;
    }
    // From here the counts stay in step: `replayed` equals `verified` plus `recent`, and also
    // `same` plus `changed`.
    ++replay.replayed;
    if (q.kind == "verified") {
      ++replay.verified;
      if (q.expert) ++replay.experts;
    } else {
      ++replay.recent;
    }
    if (answer::SameQuery(was, now)) {
      ++replay.same;
      continue;
    }
    ++replay.changed;
    if (!intended) ++replay.unexpected;
    ReplayItem item{.kind = q.kind,
                    .id = q.id,
                    .question = q.text,
                    .before = std::move(was),
                    .after = std::move(now),
                    .intended = intended,
                    .expert = q.expert};
    // Only verified entries can have `expert` set, so `q.candidate` is not null here. The SQL is
    // taken from `item.after` because `now` has been moved from. A comparison that yields no
    // answer still uses up one of the 20.
    if (q.expert && !item.after.sql.empty() && comparisons < kMostComparisons) {
      item.result_same = SameAsApproved(learner, ctx, source_id, *q.candidate, item.after.sql);
      ++comparisons;
    }
    replay.items.push_back(std::move(item));
  }
  replay.summary = ReplaySummary(replay);
  replay.ms = absl::ToInt64Milliseconds(learner.clock().Now() - start);
  // Moving the run hands over the matchers' unique_ptrs, so the matchers stay at the same
  // addresses for the model check.
  return {std::move(replay), std::move(run)};
}

Replay RunReplay(const Learner& learner, const Context& ctx, int64_t source_id,
                 std::string_view question, const Fix& fix) {
  // Keeps the replay and drops the run, which destroys both matchers.
  return RunReplayWithRun(learner, ctx, source_id, question, fix).first;
}

}  // namespace ks::learn
