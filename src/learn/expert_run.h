// File: learn/expert_run.h
//
// An expert's query on a review item, run beside the query the item's answer had used: both
// results side by side, whether they hold the same figures, and the expert's work kept with
// the item. Every run goes through the learner's `run_query` (the application's query road),
// so the source's gate and guard refuse what they must, and nothing stays kept.
//
// Thread-safe: no state of its own; see Learner.
//
// Example:
//   ExpertRunResult run = ExpertRun(learner, ctx, user, session_key, review_id, sql);
//   if (run.same) ...
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/assembly/source_road.h"
#include "base/context.h"
#include "learn/expert_state.h"
#include "learn/learner.h"
#include "plugin/records.h"
#include "store/review.h"
#include "store/users.h"

namespace ks::learn {

// The expert's SQL is refused above this many characters (not bytes).
inline constexpr size_t kExpertSqlMostChars = 20000;
// The rows a result view keeps for display.
inline constexpr size_t kViewRows = 200;

struct ErrorView {
  std::string code;
  std::string detail;
  std::string rule = {};
};

// The rows of one run as the expert's editor shows them.
struct ResultView {
  std::string sql;
  std::vector<answer::Column> columns = {};
  std::vector<plugin::Row> rows = {};  // the first kViewRows
  int64_t row_count = 0;
  bool truncated = false;
  int64_t query_millis = 0;
  std::optional<ErrorView> error = {};
  std::string fingerprint = {};  // of every row the run gave, not only those kept; not shown
};

// {"sql", "columns", "rows", "row_count", "truncated", "query_ms", "error" (left out when none)}.
nlohmann::ordered_json ToJson(const ResultView& view);

struct ExpertRunResult {
  int64_t item_id = 0;
  ResultView dba;
  std::optional<ResultView> ours;  // none when the answer had no SQL
  bool same = false;
  ExpertState state;
  nlohmann::ordered_json proposals = nlohmann::ordered_json::array();
};

// {"item_id", "dba", "ours" (null when none), "same", "state", "proposals"}.
nlohmann::ordered_json ToJson(const ExpertRunResult& run);

// A waiting item that still has a data source, with its expert state (empty when it has none
// or it does not read). "KS3-2012" ("decided by ...") for a decided item, "KS3-3001" for an
// item whose source was removed; the errors of Detail pass through.
std::pair<store::ReviewDetail, ExpertState> ExpertItem(const Learner& learner, const Context& ctx,
                                                       int64_t review_id);

// Runs `sql` on the opened source for `user` and makes its view: every row fingerprinted, the
// first kViewRows kept. The run's error passes through.
ResultView RunView(const Learner& learner, const Context& ctx, const store::User& user,
                   const std::string& session_key, const answer::OpenedSource& opened,
                   const std::string& sql);

// Whether two views hold the same figures: neither failed nor was cut by the source's row cap,
// and every row of the two whole results agrees.
bool SameViews(const ResultView& expert, const ResultView& ours);

// Runs the expert's query and the answer's own, stores the expert's state with the item and
// returns both. "KS3-2006" for a blank query, "KS3-5002" for one over kExpertSqlMostChars
// characters, both before anything is read; the errors of opening the source (the expert must
// be allowed to see it) pass through; a failed expert run throws its coded error with
// the SQL under "sql" and stores nothing.
ExpertRunResult ExpertRun(const Learner& learner, const Context& ctx, const store::User& user,
                          const std::string& session_key, int64_t review_id, std::string_view sql);

}  // namespace ks::learn
