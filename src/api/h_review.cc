// The review queue and the verified answers: listing and counting the queue, the month's
// learning figures, one item with its suggested fixes, the replay of a fix (with a model check
// when asked), its estimate, publishing, dismissing and reopening; listing verified answers,
// marking an answer verified, retiring and restoring one. The learner does the replays and
// the publishing; these handlers read the requests, write the audit trail and ask for a new
// brief once a rule, measure or view changed how a source reads.
#include <absl/time/clock.h>

#include "api/answer_views.h"
#include "api/reply.h"
#include "api/review_views.h"
#include "api/server.h"
#include "app/app.h"
#include "base/errors.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "learn/check.h"
#include "learn/learner.h"
#include "learn/metrics.h"
#include "learn/model_check.h"
#include "learn/publish.h"
#include "learn/review_items.h"
#include "store/review.h"
#include "store/verified.h"

namespace ks::api {
namespace {

using Json = nlohmann::ordered_json;

// The published kinds after which ReviewPublish reports the source as changed; any other kind
// leaves the briefs alone.
bool ChangesHowASourceReads(std::string_view kind) {
  return kind == "rule" || kind == "measure" || kind == "view";
}

}  // namespace

// The way these handlers reach the learner. The returned reference relies on the application
// keeping its own share, since the local shared_ptr ends here.
learn::Learner& Server::Learning() {
  // Called for its side effect, with the result dropped; it has to come before the lookup, or the
  // first request after a start could find no learner.
  Answers();  // the learner is made with the engine
  std::shared_ptr<learn::Learner> learner = AppObject().Service<learn::Learner>();
  if (learner == nullptr) {
    throw ks::Fail("KS3-5004", "this part of the app is not available in this build");
  }
  return *learner;
}

void Server::ReviewQueue(Call& call) {
  std::string status = call.Query("status");
  // No status means the waiting items, not all of them; listing everything takes an explicit
  // "all".
  if (status.empty()) status = "waiting";
  if (status == "all") {
    // An empty status is how ReviewList is asked for no status filter, so "all" must be turned
    // into it after the default above is applied. In the other order, "all" would end up as
    // "waiting".
    status.clear();
  } else if (status != "waiting" && status != "done" && status != "approved" &&
             status != "dismissed") {
    // A misspelt status is refused here, so it cannot pass for an empty queue.
    throw ks::Fail("KS3-5002", "status is waiting, done, approved, dismissed or all");
  }
  const store::ReviewPage page =
      store::ReviewList(*app().store, {.status = status,
                                       .source_id = QueryInt(call, "source_id"),
                                       .limit = ToInt(QueryInt(call, "limit")),
                                       .offset = ToInt(QueryInt(call, "offset"))});
  Json items = Json::array();
  for (const store::ReviewDetail& item : page.items) items.push_back(store::ToJson(item));
  // "total" belongs to the filtered list, while "waiting" is counted without the status or source
  // filter. A page of dismissed items therefore still carries the figure for the whole queue.
  WriteJson(call, 200,
            {{"items", std::move(items)},
             {"total", page.total},
             {"waiting", store::WaitingCount(*app().store)}});
}

void Server::ReviewCount(Call& call) {
  WriteJson(call, 200, {{"waiting", store::WaitingCount(*app().store)}});
}

void Server::ReviewMetrics(Call& call) {
  // The time comes from the app's clock and the zone from the server's own settings, not from the
  // browser.
  WriteJson(call, 200,
            learn::ToJson(learn::MetricsOf(Learning(), app().clock->Now(), absl::LocalTimeZone())));
}

void Server::ReviewItem(Call& call) {
  const int64_t id = PathId(call, "id");
  WriteJson(call, 200, learn::ItemToJson(learn::Detail(Learning(), call.context, id)));
}

// Tries a fix without publishing it. The body may be left out, and nothing is written to the audit
// trail.
void Server::ReviewReplay(Call& call) {
  const int64_t id = PathId(call, "id");
  const nlohmann::json body = OptionalBody(call, {"fix", "model_check", "model_check_seconds"});
  learn::Check check = BodyCheck(body);
  // Set whatever BodyCheck returned: accepting changes belongs to publishing, and a replay only
  // reports them.
  check.accept = false;
  const learn::Replay replay =
      learn::ReplayWith(Learning(), call.context, id, BodyFix(body), check);
  WriteJson(call, 200, learn::ToJson(replay));
}

// Reads just the fix; the model check options have no part in an estimate.
void Server::ReviewModelCheckEstimate(Call& call) {
  const int64_t id = PathId(call, "id");
  const nlohmann::json body = OptionalBody(call, {"fix"});
  WriteJson(call, 200,
            learn::ToJson(learn::EstimateItem(Learning(), call.context, id, BodyFix(body))));
}

// Publishes first, then audits, then reports the change. If PublishWith throws, neither of the
// later steps happens, so the trail holds only fixes that were published.
void Server::ReviewPublish(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  const nlohmann::json body =
      OptionalBody(call, {"fix", "note", "accept_changes", "model_check", "model_check_seconds"});
  const learn::Check check = BodyCheck(body);
  const learn::Published published = learn::PublishWith(
      Learning(), call.context, user, id, BodyFix(body), TextField(body, "note"), check);
  // "accepted_changes" is true only when acceptance was asked for and the replay did not pass. A
  // request that sends accept_changes with a passing replay is recorded as false, because there
  // was nothing to accept.
  Audit(call, "review.publish", StrCat(id),
        {{"kind", published.kind},
         {"target", published.target},
         {"verified_id", published.verified_id},
         {"rule_id", published.rule_id},
         {"replay", published.replay.summary},
         {"model_check", check.model_check},
         {"accepted_changes", check.accept && !learn::Passes(published.replay)}});
  if (ChangesHowASourceReads(published.kind)) {
    // The source id is taken from the replay, as the request names only the review item.
    AppObject().briefs().Changed(call.context, published.replay.source_id, "rule_published");
  }
  WriteJson(call, 200, learn::ToJson(published));
}

void Server::ReviewDismiss(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  // Body and note are both optional here, and the note goes to the learner and into the audit
  // entry alike.
  const std::string note = TextField(OptionalBody(call, {"note"}), "note");
  learn::Dismiss(Learning(), call.context, user.id, id, note);
  Audit(call, "review.dismiss", StrCat(id), {{"note", note}});
  WriteJson(call, 200, {{"ok", true}});
}

// Reopens a dismissed item. ReopenReview throws the same NotFound for a missing item and for one
// in another state, so a failure needs a second look to choose the message.
void Server::ReviewReopen(Call& call) {
  const int64_t id = PathId(call, "id");
  try {
    store::ReopenReview(*app().store, id);
  } catch (const NotFound&) {
    try {
      // Called only to see whether it throws; the item itself is not used. If it returns, the item
      // exists and its state was the obstacle.
      store::Review(*app().store, id);
    } catch (const NotFound&) {
      throw ks::Fail("KS3-5004", "no such review item");
    }
    throw ks::Fail("KS3-5002", "only a dismissed item can be reopened");
  }
  Audit(call, "review.reopen", StrCat(id));
  WriteJson(call, 200, {{"ok", true}});
}

void Server::VerifiedList(Call& call) {
  // Anything but "all", a missing or misspelt status included, lists only the active answers.
  const bool active_only = call.Query("status") != "all";
  Json list = Json::array();
  for (const store::VerifiedAnswer& answer :
       store::VerifiedFor(*app().store, QueryInt(call, "source_id"), active_only)) {
    list.push_back(VerifiedJson(answer));
  }
  WriteJson(call, 200, {{"verified", std::move(list)}});
}

// Marks an existing answer verified, with the same check options as ReviewPublish. The audit
// target is the published target; the answer's id goes into the details.
void Server::VerifiedCreate(Call& call) {
  const store::User& user = SignedIn(call);
  const nlohmann::json body = Decode(
      call, {"answer_id", "question", "accept_changes", "model_check", "model_check_seconds"});
  const int64_t answer_id = IntField(body, "answer_id");
  const learn::Published published = learn::MarkVerifiedWith(
      Learning(), call.context, user, answer_id, TextField(body, "question"), BodyCheck(body));
  Audit(call, "verified.mark", published.target,
        {{"answer_id", answer_id},
         {"verified_id", published.verified_id},
         {"replay", published.replay.summary}});
  WriteJson(call, 201, learn::ToJson(published));
}

void Server::VerifiedRetire(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  try {
    // The user's id goes along with the answer's, so the store is told who retired it.
    store::RetireVerified(*app().store, id, user.id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "no such verified answer");
  }
  Audit(call, "verified.retire", StrCat(id));
  WriteJson(call, 200, {{"ok", true}});
}

// Restores in three steps: load the answer, make sure no active one on the same source covers the
// same question, then restore. The load comes first because it supplies the source and normalised
// question to compare.
void Server::VerifiedRestore(Call& call) {
  const int64_t id = PathId(call, "id");
  store::VerifiedAnswer answer;
  try {
    answer = store::Verified(*app().store, id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "no such verified answer");
  }
  for (const store::VerifiedAnswer& other :
       store::VerifiedFor(*app().store, answer.source_id, /*active_only=*/true)) {
    // The answer's own id is skipped, so one that is already active does not clash with itself; it
    // goes on to RestoreVerified and gets the "not removed" message. Comparing question_norm
    // catches wordings that differ only before normalising.
    if (other.id != id && other.question_norm == answer.question_norm) {
      throw ks::Fail("KS3-5002", StrCat("a newer verified answer for “", other.question,
                                        "” is in use: remove it first"));
    }
  }
  // The answer was found above, so NotFound at this point is read as "not retired" and gets a
  // different message from the first lookup.
  try {
    store::RestoreVerified(*app().store, id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "this verified answer is not removed");
  }
  Audit(call, "verified.restore", StrCat(id));
  WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::api
