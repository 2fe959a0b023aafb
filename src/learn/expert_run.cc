/*
 * Runs an expert's query and the answer's own query through one shared path, RunView, and compares
 * the two results by row count and fingerprint. ExpertRun drives it: it checks the text, loads the
 * waiting item, opens the source for the user, runs the expert's query, then the answer's, stores
 * the state and last of all tries the proposals. A failure of the expert's query ends the run
 * before anything is stored, while a failure of the answer's query becomes part of the view. The
 * ToJson functions give the shape the editor reads, without the fingerprint.
 */
#include "learn/expert_run.h"

#include <exception>
#include <utility>

#include "base/text.h"
#include "errcodes/error.h"
#include "learn/expert_fixes.h"
#include "learn/review_items.h"
#include "learn/same_rows.h"
#include "store/verified.h"

namespace ks::learn {
namespace {

std::string NameOf(const store::User& user) {
  return user.display_name.empty() ? user.username : user.display_name;
}

// The SQL the answer had used, or "" when the stored text does not parse, is no object or has no
// string under "sql". ExpertRun takes "" as "nothing to compare with" and leaves `ours` unset, so
// bad stored JSON never stops the expert's run.
std::string AssumedSql(const store::ReviewDetail& item) {
  const nlohmann::json assumed = nlohmann::json::parse(item.item.assumed, nullptr, false);
  if (!assumed.is_object() || !assumed.contains("sql") || !assumed["sql"].is_string()) return "";
  return std::string(TrimSpace(assumed["sql"].get<std::string>()));
}

// The answer's own query, run as the expert runs theirs; its failure shows in the view.
ResultView OursView(const Learner& learner, const Context& ctx, const store::User& user,
                    const std::string& session_key, const answer::OpenedSource& opened,
                    const std::string& sql) {
  try {
    return RunView(learner, ctx, user, session_key, opened, sql);
  } catch (...) {
    // Any failure of the answer's query is shown to the expert, never a failure of the run.
    const Error error = answer::QueryError(std::current_exception());
    ErrorView shown{.code = std::string(error.code().id), .detail = error.detail()};
    // The rule is copied only when it is a string, since get<std::string>() throws on another type
    // and that would escape this handler.
    if (error.extra().contains("rule") && error.extra()["rule"].is_string()) {
      shown.rule = error.extra()["rule"].get<std::string>();
    }
    // This view has an error and no fingerprint; SameViews looks at the error first, so it can
    // never count as equal.
    return ResultView{.sql = sql, .error = std::move(shown)};
  }
}

// The counterpart of OursView for the expert's query: the same run, but a failure is logged and
// thrown instead of shown, which ends ExpertRun before the answer's query is tried or the state
// stored.
ResultView ExpertView(const Learner& learner, const Context& ctx, const store::User& user,
                      const std::string& session_key, const store::ReviewDetail& item,
                      const answer::OpenedSource& opened, const std::string& sql) {
  try {
    return RunView(learner, ctx, user, session_key, opened, sql);
  } catch (...) {
    // Every failure of the expert's run leaves as its coded query error, with the SQL tried.
    Error error = answer::QueryError(std::current_exception());
    // The caller gets the trimmed query back with the error; the log line below carries the code
    // and detail but not the SQL.
    error.WithExtra("sql", sql);
    learner.services().log.Info(
        "expert query refused or failed",
        {slog::String("user", user.username), slog::String("source", item.source_name),
         slog::Int("review_id", item.item.id),
         slog::String("error_code", std::string(error.code().id)),
         slog::String("detail", error.detail())});
    throw error;
  }
}

}  // namespace

nlohmann::ordered_json ToJson(const ResultView& view) {
  nlohmann::ordered_json columns = nlohmann::ordered_json::array();
  for (const answer::Column& column : view.columns) columns.push_back(answer::ToJson(column));
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const plugin::Row& row : view.rows) rows.push_back(row);
  nlohmann::ordered_json json = {{"sql", view.sql},
                                 {"columns", std::move(columns)},
                                 {"rows", std::move(rows)},
                                 {"row_count", view.row_count},
                                 {"truncated", view.truncated},
                                 {"query_ms", view.query_millis}};
  if (view.error) {
    nlohmann::ordered_json error = {{"code", view.error->code}, {"detail", view.error->detail}};
    if (!view.error->rule.empty()) error["rule"] = view.error->rule;
    json["error"] = std::move(error);
  }
  return json;
}

nlohmann::ordered_json ToJson(const ExpertRunResult& run) {
  return {{"item_id", run.item_id},
          {"dba", ToJson(run.dba)},
          {"ours", run.ours ? ToJson(*run.ours) : nlohmann::ordered_json(nullptr)},
          {"same", run.same},
          {"state", ToJson(run.state)},
          {"proposals", run.proposals}};
}

std::pair<store::ReviewDetail, ExpertState> ExpertItem(const Learner& learner, const Context& ctx,
                                                       int64_t review_id) {
  store::ReviewDetail item = Detail(learner, ctx, review_id).stored;
  // The status is tested before the source, so a decided item whose source is also gone reports
  // the decision.
  if (item.item.status != "waiting") {
    throw Fail("KS3-2012",
               "decided by " +
                   (item.decided_by.empty() ? std::string("an administrator") : item.decided_by));
  }
  if (item.item.source_id == 0) throw Fail("KS3-3001", "the item's data source was removed");
  // Read before the return moves `item` away; the state is parsed from the item's own text.
  ExpertState state = ExpertStateFromJson(item.expert);
  return {std::move(item), std::move(state)};
}

ResultView RunView(const Learner& learner, const Context& ctx, const store::User& user,
                   const std::string& session_key, const answer::OpenedSource& opened,
                   const std::string& sql) {
  answer::Ran ran = learner.services().run_query(ctx, user, session_key, opened, sql);
  // The digest must take in the rows before they are cut below. With 500 rows fetched, all 500
  // enter the fingerprint and 200 stay in the view; digesting after the cut would let two results
  // that differ only at row 300 pass as the same.
  RowDigest digest;
  for (const plugin::Row& row : ran.rows) digest.Add(row);
  if (ran.rows.size() > kViewRows) ran.rows.resize(kViewRows);
  // Shows the SQL the run reports, which may differ from the SQL asked for, and falls back to the
  // latter when none is reported. `row_count` is also the run's own figure, not the number of rows
  // kept here.
  return ResultView{.sql = ran.ran_sql.empty() ? sql : ran.ran_sql,
                    .columns = std::move(ran.columns),
                    .rows = std::move(ran.rows),
                    .row_count = ran.row_count,
                    .truncated = ran.truncated,
                    .query_millis = ran.query_millis,
                    .fingerprint = digest.Fingerprint()};
}

// A truncated result is never the same as another, even when the fetched rows agree, because the
// rows beyond the cap are unknown. Column names are not compared: two queries that name their
// columns differently can still match.
bool SameViews(const ResultView& expert, const ResultView& ours) {
  return !expert.error && !ours.error && !expert.truncated && !ours.truncated &&
         expert.row_count == ours.row_count && expert.fingerprint == ours.fingerprint;
}

ExpertRunResult ExpertRun(const Learner& learner, const Context& ctx, const store::User& user,
                          const std::string& session_key, int64_t review_id, std::string_view sql) {
  // The trimmed text is what gets measured, run and stored, so blanks around the query do not
  // count towards the limit.
  const std::string query(TrimSpace(sql));
  if (query.empty()) throw Fail("KS3-2006", "write the query first");
  if (CountRunes(query) > kExpertSqlMostChars) {
    throw Fail("KS3-5002", "the query is longer than 20,000 characters");
  }
  auto [item, state] = ExpertItem(learner, ctx, review_id);
  // Opened once for this user and shared by the expert's run, the answer's run and the proposals.
  const answer::OpenedSource opened = learner.services().source_for(ctx, user, item.item.source_id);
  ExpertRunResult run{.item_id = review_id,
                      .dba = ExpertView(learner, ctx, user, session_key, item, opened, query)};
  if (const std::string ours_sql = AssumedSql(item); !ours_sql.empty()) {
    run.ours = OursView(learner, ctx, user, session_key, opened, ours_sql);
    run.same = SameViews(run.dba, *run.ours);
  }
  // Only the fields about the run are replaced. The `sent_` fields keep what the item had, so
  // running a new query does not forget an answer sent earlier.
  state.sql = query;
  state.ran_at = learner.clock().Now();
  state.by = user.id;
  state.by_name = NameOf(user);
  // The list comes from the previous run and would otherwise grow with each one.
  state.columns.clear();
  for (const answer::Column& column : run.dba.columns) state.columns.push_back(column.name);
  state.row_count = run.dba.row_count;
  state.same = run.same;
  // Stored before the proposals are tried, so an error there leaves this run recorded, and before
  // `state` is moved into the result.
  store::SetReviewExpert(*learner.services().store, review_id, ToJson(state).dump());
  run.state = std::move(state);
  for (const ProposalView& view :
       Proposals(learner, ctx, user, session_key, opened, item, query, run.dba)) {
    run.proposals.push_back(ToJson(view));
  }
  return run;
}

}  // namespace ks::learn
