/*
 * Sends an expert's SQL to the person who asked and finds it again when that person repeats the
 * question. ExpertSend (on request) and SendPublished (after a publication) each choose the SQL
 * and hand it to SendExpert, which has the answer engine make the card and then records the
 * sending in the item's expert state. PendingExpert reads that stored state back and offers the
 * sent query as a match.
 */
#include "learn/expert_send.h"

#include <nlohmann/json.hpp>

#include "answer/question_compare.h"
#include "base/errors.h"
#include "base/text.h"
#include "errcodes/error.h"
#include "learn/expert_run.h"
#include "learn/publish.h"
#include "store/verified.h"

namespace ks::learn {
namespace {

std::string NameOf(const store::User& user) {
  return user.display_name.empty() ? user.username : user.display_name;
}

// Text that does not parse or is no object becomes an empty object, so callers can look up keys
// without checking first.
nlohmann::json Assumed(std::string_view text) {
  nlohmann::json assumed = nlohmann::json::parse(text, nullptr, false);
  return assumed.is_object() ? assumed : nlohmann::json::object();
}

std::string TextAt(const nlohmann::json& json, const char* key) {
  auto it = json.find(key);
  return it != json.end() && it->is_string() ? it->get<std::string>() : "";
}

// Finds the account of the person who asked. An id of 0 and an unknown id give the same
// "KS3-1009"; other store errors pass through unchanged.
store::User Asker(store::Store& store, int64_t user_id) {
  const Error gone = Fail("KS3-1009", "the person who asked no longer has an account");
  if (user_id == 0) throw gone;
  try {
    return store::FindUser(store, user_id);
  } catch (const NotFound&) {
    throw gone;
  }
}

}  // namespace

answer::Card SendExpert(const Learner& learner, const Context& ctx, const store::User& expert,
                        const store::ReviewDetail& item, ExpertState state,
                        const std::string& sql) {
  const LearnerServices& services = learner.services();
  const store::User asker = Asker(*services.store, item.user_id);
  const nlohmann::json assumed = Assumed(item.item.assumed);
  int64_t answer_id = item.item.answer_id;
  // A non-zero integer "answer_id" in the assumed JSON wins over the item's own. With 12 on the
  // item and 40 in the JSON the card is made for answer 40; with 0, a string or no key it stays
  // 12.
  if (auto it = assumed.find("answer_id");
      it != assumed.end() && it->is_number_integer() && it->get<int64_t>() != 0) {
    answer_id = it->get<int64_t>();
  }
  if (!services.expert_answer) {
    throw FailedPrecondition("this server cannot send an expert's answer: no answer engine");
  }
  answer::Card card = services.expert_answer(ctx, asker, answer_id, sql, expert);
  // Recorded only once the card exists: if the engine throws above, the stored state stays as it
  // was.
  state.sent_answer_id = card.answer_id;
  state.sent_at = learner.clock().Now();
  state.sent_sql = sql;
  // No name means no run was recorded, as when SendPublished sends the fix's SQL; the sender then
  // stands as the expert. Otherwise the person who ran the query keeps the credit, whoever sends
  // it.
  if (state.by_name.empty()) {
    state.by = expert.id;
    state.by_name = NameOf(expert);
  }
  store::SetReviewExpert(*services.store, item.item.id, ToJson(state).dump());
  return card;
}

answer::Card ExpertSend(const Learner& learner, const Context& ctx, const store::User& user,
                        int64_t review_id) {
  auto [item, state] = ExpertItem(learner, ctx, review_id);
  if (state.sql.empty()) {
    throw Fail("KS3-5002", "run the query first: only a query that ran can be sent");
  }
  // A copy is needed: `state` is moved in the same call, and SendExpert takes the SQL by
  // reference, so passing `state.sql` itself could hand over an emptied string.
  const std::string sql = state.sql;
  return SendExpert(learner, ctx, user, item, std::move(state), sql);
}

void SendPublished(const Learner& learner, const Context& ctx, const store::User& user,
                   const store::ReviewDetail& item, const Fix& fix, Published& published) {
  // Reads the state straight from the item, since ExpertItem would throw for one that is no longer
  // waiting.
  ExpertState state = ExpertStateFromJson(item.expert);
  if (state.sent_answer_id != 0) {
    published.sent_answer_id = state.sent_answer_id;
    return;
  }
  // The query the expert ran comes before the fix's SQL. A fix without SQL on an item without a
  // run leaves nothing to send, which is no error.
  const std::string sql(TrimSpace(state.sql.empty() ? fix.sql : state.sql));
  if (sql.empty()) return;
  try {
    published.sent_answer_id =
        SendExpert(learner, ctx, user, item, std::move(state), sql).answer_id;
  } catch (const std::exception& e) {
    // Best effort: the fix is published already; the asker can be sent the answer later.
    learner.services().log.Warn(
        "the expert's answer was published but not sent to the person who asked",
        {slog::Int("review_id", item.item.id), slog::String("err", e.what())});
  }
}

std::optional<answer::VerifiedMatch> PendingExpert(std::string_view normal,
                                                   std::string_view assumed, std::string_view kind,
                                                   std::string_view expert) {
  if (kind != "expert") return std::nullopt;
  const ExpertState state = ExpertStateFromJson(expert);
  const std::string question = TextAt(Assumed(assumed), "question");
  // Looks at `sent_sql`, not `sql`: a query that was run but not sent answers nothing, and a later
  // run does not change what the asker gets until it is sent. `normal` must already be in normal
  // form, as only the stored question is normalised here.
  if (TrimSpace(state.sent_sql).empty() || answer::NormaliseQuestion(question) != normal) {
    return std::nullopt;
  }
  return answer::VerifiedMatch{
      .question = question,
      .sql = state.sent_sql,
      .checked_by = TrimSpace(state.by_name).empty() ? std::string("your expert") : state.by_name,
      .checked_at = state.sent_at.value_or(absl::UnixEpoch()),
      .expert = true,
      .expert_id = state.by};
}

}  // namespace ks::learn
