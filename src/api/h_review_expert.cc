// An expert's work on a review item (the source's schema, a run of their own SQL beside the
// system's) and what the nightly check watches: the expert answers and saved views, a check
// run now, and retiring or restoring a saved view. Every expert run is audited, failed or not,
// with its SQL cut to 2000 bytes and fingerprinted whole.
#include <string>

#include "answer/assembly/scrub.h"
#include "api/answer_views.h"
#include "api/reply.h"
#include "api/review_views.h"
#include "api/server.h"
#include "app/app.h"
#include "base/errors.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "learn/check_experts.h"
#include "learn/expert_fixes.h"
#include "learn/expert_run.h"
#include "learn/expert_schema.h"
#include "learn/expert_send.h"
#include "learn/fix.h"
#include "store/saved_views.h"
#include "store/verified.h"

namespace ks::api {
namespace {

using Json = nlohmann::ordered_json;

// Shared by ViewRetire and ViewRestore, which throw what it returns.
Error NoSuchView() { return ks::Fail("KS3-5004", "no such saved view"); }

}  // namespace

void Server::ExpertSchema(Call& call) {
  const int64_t id = PathId(call, "id");
  WriteJson(call, 200, learn::ToJson(learn::Schema(Learning(), call.context, SignedIn(call), id)));
}

// Runs the expert's SQL and leaves one audit entry either way. A failed run's entry has "error"; a
// finished one has "rows" and "same" instead.
void Server::ExpertRun(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  const std::string sql = TextField(Decode(call, {"sql"}), "sql");
  // Built before the run, so that the failure and success entries carry the same fingerprint and
  // cut text.
  Json detail = {{"sql_sha", SqlSha(sql)}, {"sql", AuditedSql(sql)}};
  learn::ExpertRunResult run;
  try {
    run = learn::ExpertRun(Learning(), call.context, user, SessionKeyOf(call), id, sql);
  } catch (
      const std::exception& e) {  // every tried query stays in the trail, then the error goes on
    // The database's message goes through the scrubber, together with the SQL, before it enters
    // the audit trail.
    detail["error"] = answer::ScrubDbErrorNames(e.what(), sql, std::nullopt);
    Audit(call, "review.expert_run", StrCat(id), std::move(detail));
    // A bare throw passes on the original exception with its type, so callers further up can still
    // tell the kinds of error apart.
    throw;
  }
  detail["rows"] = run.dba.row_count;
  detail["same"] = run.same;
  Audit(call, "review.expert_run", StrCat(id), std::move(detail));
  WriteJson(call, 200, learn::ToJson(run));
}

// Takes no body: the item's id and the signed-in user are all it works from. The reply holds just
// enough of the card to find the new answer and its conversation.
void Server::ExpertSend(Call& call) {
  const int64_t id = PathId(call, "id");
  const answer::Card card = learn::ExpertSend(Learning(), call.context, SignedIn(call), id);
  Audit(call, "review.expert_send", StrCat(id),
        {{"answer_id", card.answer_id}, {"conversation_id", card.conversation_id}});
  WriteJson(call, 200,
            {{"answer_id", card.answer_id},
             {"conversation_id", card.conversation_id},
             {"headline", card.headline}});
}

void Server::ExpertTry(Call& call) {
  const nlohmann::json body = Decode(call, {"fix"});
  const auto fix = body.find("fix");
  // A null fix counts as missing. The test must precede FixFromJson below, which dereferences the
  // iterator.
  if (fix == body.end() || fix->is_null()) throw ks::Fail("KS3-5002", "fix is required");
  const int64_t id = PathId(call, "id");
  WriteJson(call, 200,
            learn::ToJson(learn::ExpertTry(Learning(), call.context, SignedIn(call),
                                           SessionKeyOf(call), id, learn::FixFromJson(*fix))));
}

// Lists the answers and views the nightly check watches, for one source_id filter.
void Server::ExpertList(Call& call) {
  const int64_t source_id = QueryInt(call, "source_id");
  Json answers = Json::array();
  for (const store::VerifiedAnswer& answer :
       store::VerifiedFor(*app().store, source_id, /*active_only=*/true)) {
    // VerifiedFor returns every active verified answer, so those not made by an expert are dropped
    // here.
    if (answer.expert) answers.push_back(VerifiedJson(answer));
  }
  Json views = Json::array();
  // Only all=1 brings in the retired views; the expert answers above stay limited to active ones
  // whatever "all" says.
  const bool published_only = call.Query("all") != "1";
  for (const store::SavedView& view : store::SavedViews(*app().store, source_id, published_only)) {
    views.push_back(view.ToJson());
  }
  WriteJson(call, 200,
            {{"expert_answers", std::move(answers)},
             {"views", std::move(views)},
             {"last_check", app().store->Setting("expert.last_check", "")}});
}

// Runs the check within the request and replies with its report.
void Server::ExpertCheck(Call& call) {
  const int64_t source_id = IntField(OptionalBody(call, {"source_id"}), "source_id");
  // Must come before the lookup, as in Learning: the call is made for its side effect.
  Answers();  // the checker is made with the engine
  std::shared_ptr<learn::ExpertChecker> checker = AppObject().Service<learn::ExpertChecker>();
  if (checker == nullptr) {
    throw ks::Fail("KS3-5004", "this part of the app is not available in this build");
  }
  // With views_only false, the expert answers are checked as well as the saved views.
  const learn::CheckReport report =
      checker->CheckExperts(call.context, source_id, /*views_only=*/false);
  Audit(call, "expert.check", StrCat(source_id),
        {{"checked", report.checked}, {"attention", report.attention}});
  WriteJson(call, 200, learn::ToJson(report));
}

void Server::ViewRetire(Call& call) {
  const int64_t id = PathId(call, "id");
  try {
    store::RetireSavedView(*app().store, id);
  } catch (const NotFound&) {
    throw NoSuchView();
  }
  Audit(call, "view.retire", StrCat(id));
  WriteJson(call, 200, {{"ok", true}});
}

// Follows the same steps as VerifiedRestore: load the view, look for a clash among the published
// ones of its source, then restore.
void Server::ViewRestore(Call& call) {
  const int64_t id = PathId(call, "id");
  store::SavedView view;
  try {
    view = store::SavedViewById(*app().store, id);
  } catch (const NotFound&) {
    throw NoSuchView();
  }
  for (const store::SavedView& other :
       store::SavedViews(*app().store, view.source_id, /*published_only=*/true)) {
    // Either clash is enough: the same name once folded, or the same ref under another name. The
    // view's own id is skipped, so one still published falls through to the "not retired" message
    // below.
    if (other.id != id && (SameFolded(other.name, view.name) || other.ref == view.ref)) {
      throw ks::Fail("KS3-5002", StrCat("another saved view named “", other.name,
                                        "” is in use on this data source: retire it first"));
    }
  }
  // The view was loaded above, so NotFound now speaks of its state and not of a wrong id.
  try {
    store::RestoreSavedView(*app().store, id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "this saved view is not retired");
  }
  Audit(call, "view.restore", StrCat(id));
  WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::api
