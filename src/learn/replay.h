// File: learn/replay.h
//
// The replay of a fix: every verified answer and recent typed question of a source is read as
// the system reads it today and as it would read it with the fix, without asking the language
// model, and the queries are compared. A change to the question being fixed is intended; any
// other change is unexpected and stops publishing unless accepted. The fix is applied only to
// a private copy of the vocabulary and verified answers (the sandbox); nothing is stored.
//
// Functions of a learner; replays of one source may run side by side. Errors of the sandbox
// and of reading the recent questions end a replay ("KS3-5002", "KS3-2010", "KS3-2013", store
// errors); readings never fail.
//
// Example:
//   Replay replay = RunReplay(learner, ctx, source_id, "sales lately", fix);
//   if (replay.unexpected > 0) Show(replay.summary);
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/engine/replay_reading.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "learn/fix.h"
#include "learn/learner.h"
#include "learn/matcher.h"

namespace ks::learn {

// One changed question.
struct ReplayItem {
  std::string kind;  // "verified" or "recent"
  int64_t id = 0;    // the verified answer's or question's id; 0 for a question never asked
  std::string question;
  answer::ReplayReading before;
  answer::ReplayReading after;
  bool intended = false;            // the question being fixed
  bool expert = false;              // a verified answer an expert wrote
  std::optional<bool> result_same;  // set only when the expert's figures were compared
};

struct Replay {
  int64_t source_id = 0;
  Fix fix;
  int replayed = 0;
  int same = 0;
  int changed = 0;
  int unexpected = 0;
  int skipped = 0;  // need the model on both sides
  int verified = 0;
  int recent = 0;
  int experts = 0;
  std::vector<ReplayItem> items;
  std::string summary;
  std::optional<nlohmann::ordered_json> model_check;  // the model check's outcome, when one ran
  absl::Time ran_at;
  int64_t ms = 0;
};

nlohmann::ordered_json ToJson(const ReplayItem& item);
// Keys in the order of the fields ("changed_items" for the items, "ms" for the time).
nlohmann::ordered_json ToJson(const Replay& replay);

// The two matchers of a replay: `before` as the source is now, `after` with the fix applied.
struct Sandbox {
  std::unique_ptr<Matcher> before;
  std::unique_ptr<Matcher> after;
};

// A recent question only the model can read, for the model check.
struct ModelReadQuestion {
  int64_t id = 0;
  std::string text;
  std::string table;  // of its earlier choices; "" when it had none
};

// What the model check needs of a replay.
struct ReplayRun {
  Sandbox sandbox;
  std::vector<ModelReadQuestion> model_reads;
};

// Builds the sandbox for `fix`; `question` stands in for a verified fix's blank question.
Sandbox MakeSandbox(const Learner& learner, const Context& ctx, int64_t source_id, const Fix& fix,
                    std::string_view question);

// Applies a word fix to a vocabulary: a synonym of the published measure `measure_id`, else of
// the first table's column that the fix names (only the named table when it names one).
void AddWord(answer::Vocab& vocab, const Fix& fix);

// Whether `sql` still gives the figures the expert approved for `candidate`; none when that
// cannot be told (no stored fingerprint, no way to run, or the run failed).
std::optional<bool> SameAsApproved(const Learner& learner, const Context& ctx, int64_t source_id,
                                   const Candidate& candidate, std::string_view sql);

// The replay with what the model check needs of it.
std::pair<Replay, ReplayRun> RunReplayWithRun(const Learner& learner, const Context& ctx,
                                              int64_t source_id, std::string_view question,
                                              const Fix& fix);
Replay RunReplay(const Learner& learner, const Context& ctx, int64_t source_id,
                 std::string_view question, const Fix& fix);

// "%d replayed, %d same, %d changed", with the intended changes and skipped questions.
std::string ReplaySummary(const Replay& replay);

}  // namespace ks::learn
