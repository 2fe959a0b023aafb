// File: learn/model_check.h
//
// The model check of a fix: the recent questions only the AI model reads are read by the
// model with the prompts as they are and as they would be with the fix, within a time budget,
// and the questions whose reading would change are counted. A finished check is kept for 30
// minutes (in this process only) so that publishing right after a check asks nothing again.
//
// Thread-safe: the kept checks sit under one process-wide lock that is never held during a
// model call; within one check the calls run one after another under the budget's deadline.
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "answer/engine/replay_reading.h"
#include "base/context.h"
#include "learn/fix.h"
#include "learn/learner.h"
#include "learn/replay.h"

namespace ks::learn {

inline constexpr absl::Duration kDefaultCheckBudget = absl::Seconds(300);
inline constexpr absl::Duration kMostCheckBudget = absl::Seconds(1200);
inline constexpr size_t kMostAsked = 40;

struct ModelCheckItem {
  int64_t id = 0;
  std::string question;
  answer::ReplayReading before;
  answer::ReplayReading after;
  bool unsteady = false;
};

struct ModelCheck {
  std::string model;
  int candidates = 0;
  int unaffected = 0;
  int affected = 0;
  int asked = 0;
  int same = 0;
  int changed = 0;
  int unsteady = 0;
  int failed = 0;
  int not_checked = 0;
  std::vector<ModelCheckItem> items;  // the changed ones, then the unsteady ones
  std::string summary;
  int64_t budget_seconds = 0;
  int64_t ms = 0;
  bool out_of_time = false;
};

nlohmann::ordered_json ToJson(const ModelCheckItem& item);
nlohmann::ordered_json ToJson(const ModelCheck& check);
std::string ModelCheckSummary(const ModelCheck& check);

// One question to ask.
struct CheckQuestion {
  ModelReadQuestion read;
  std::vector<answer::VerifiedMatch> before_examples;
  std::vector<answer::VerifiedMatch> after_examples;
  bool related = false;  // names something the fix touches
};

// The lower-case words a fix touches (tables, columns, words), each also with "_" as blanks.
std::set<std::string> TouchedBy(const Fix& fix);
// At most 40 questions: related ones first, then one per earlier table in turn.
std::vector<CheckQuestion> Spread(std::vector<CheckQuestion> questions);
// The budget used: `requested`, the default when 0 or less, at most the cap.
absl::Duration CheckBudget(absl::Duration requested);

struct PreparedCheck {
  answer::VocabSource::Assembled assembled;
  std::vector<CheckQuestion> chosen;
  int candidates = 0;
  int unaffected = 0;
  int affected = 0;
};
PreparedCheck PrepareCheck(const Learner& learner, const Context& ctx, int64_t source_id,
                           ReplayRun& run, const Fix& fix);

// Runs the check with `model`; errors of the preparation are thrown, failed calls counted.
ModelCheck RunModelCheck(const Learner& learner, const Context& ctx, int64_t source_id,
                         ReplayRun& run, const Fix& fix, const llm::Provider& model,
                         absl::Duration budget);

// The kept check of this source, fix and state, or none (see the file comment). The key is
// made of the source and the fix's JSON; the state of the verified answers and rules the
// replay's before side holds.
std::optional<ModelCheck> KeptCheck(const Learner& learner, int64_t source_id, const Fix& fix,
                                    const ReplayRun& run);
void KeepCheck(const Learner& learner, int64_t source_id, const Fix& fix, const ReplayRun& run,
               const ModelCheck& check);

struct ModelCheckEstimate {
  bool available = false;
  std::string model;
  std::string problem;
  bool no_model = false;
  int candidates = 0;
  int unaffected = 0;
  int to_ask = 0;
  int64_t seconds = 0;
  int64_t budget_seconds = 300;
};
nlohmann::ordered_json ToJson(const ModelCheckEstimate& estimate);
ModelCheckEstimate EstimateModelCheck(const Learner& learner, const Context& ctx, int64_t source_id,
                                      std::string_view question, const Fix& fix);

}  // namespace ks::learn
