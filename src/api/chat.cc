// The conversation routes (list and search, open, rename, delete, clear), a person's own
// corrections waiting for review, the administrators' review queue, and the kept results of a
// browser session with the further read-only queries power users run over one of them. Apart
// from the review queue, everything works only on the signed-in person's own things:
// conversations and corrections by owner, results by browser session.
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>

#include <algorithm>
#include <limits>

#include "access/visibility.h"
#include "api/answer_views.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "app/queries.h"
#include "base/errors.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "plugin/errors.h"
#include "resultarea/area.h"
#include "store/activity_figures.h"
#include "store/conversations.h"
#include "store/review.h"

namespace ks::api {
namespace {

using Json = nlohmann::ordered_json;

// Shared by open, rename and delete, so a conversation of another person and one that does not
// exist get the same reply.
Error NoSuchConversation() { return ks::Fail("KS3-5004", "no such conversation"); }

// Gives a kept result and a further query over it the same column form, so the page can show
// either in one way.
Json ColumnsJson(const std::vector<plugin::ResultColumn>& columns) {
  Json out = Json::array();
  for (const plugin::ResultColumn& column : columns) {
    out.push_back({{"name", column.name}, {"db_type", column.db_type}, {"kind", column.kind}});
  }
  return out;
}

}  // namespace

void Server::Conversations(Call& call) {
  const store::User& user = SignedIn(call);
  // The search text and both paging values come from the query string; the total goes out beside
  // the rows of this page.
  auto [rows, total] =
      store::ConversationList(*app().store, user.id, call.Query("q"),
                              ToInt(QueryInt(call, "limit")), ToInt(QueryInt(call, "offset")));
  Json list = Json::array();
  for (const store::ConversationRow& row : rows) list.push_back(store::ToJson(row));
  WriteJson(call, 200, {{"conversations", std::move(list)}, {"total", total}});
}

void Server::Conversation(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  store::Conversation conversation;
  try {
    // The lookup takes the user's id as well as the conversation's. It has to stay ahead of the
    // item and question reads below, which take only the conversation id and so do not check the
    // owner themselves.
    conversation = store::GetConversation(*app().store, id, user.id);
  } catch (const NotFound&) {
    throw NoSuchConversation();
  }
  const std::vector<store::ConversationItem> items = store::ConversationItems(*app().store, id);
  Json items_json = Json::array();
  std::vector<int64_t> answer_ids;
  // One object serves the whole conversation; each answer's view is built first and then passed to
  // it for its additions.
  ReopenedReadings readings(Answers(), call.context, user);
  for (const store::ConversationItem& item : items) {
    Json one = store::ToJson(item);
    if (item.answer) {
      one["answer"] = AnswerView(*item.answer, user);
      readings.AddTo(one["answer"], *item.answer);
      // Ids are gathered here so that the trust figures of all answers come from a single store
      // call after the loop.
      answer_ids.push_back(item.answer->id);
    }
    items_json.push_back(std::move(one));
  }
  Json trust = Json::object();
  try {
    for (const auto& [answer_id, figures] : store::TrustOfAnswers(*app().store, answer_ids)) {
      // JSON object keys are text, so the figures of answer 7 stand under "7".
      trust[StrCat(answer_id)] = TrustJson(figures);
    }
  } catch (const std::exception&) {
    // Best effort: the conversation is shown without trust figures.
    trust = nullptr;
  }
  WriteJson(call, 200,
            {{"conversation", store::ToJson(conversation)},
             {"items", std::move(items_json)},
             {"trust", std::move(trust)},
             {"total", store::ConversationQuestions(*app().store, id)}});
}

void Server::ConversationRename(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  const std::string title = TextField(Decode(call, {"title"}), "title");
  // White space is stripped for the test only: a title of blanks is refused, while " Sales " is
  // stored with its blanks as sent.
  if (absl::StripAsciiWhitespace(title).empty()) {
    throw ks::Fail("KS3-5002", "a conversation needs a title");
  }
  try {
    store::RenameConversation(*app().store, id, user.id, title);
  } catch (const NotFound&) {
    throw NoSuchConversation();
  }
  WriteJson(call, 200, {{"ok", true}});
}

void Server::ConversationDelete(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  try {
    store::DeleteConversations(*app().store, id, user.id);
  } catch (const NotFound&) {
    throw NoSuchConversation();
  }
  // Recorded after the delete has returned, so a conversation that was not found leaves no entry
  // in the trail.
  Audit(call, "conversation.delete", StrCat(id));
  WriteJson(call, 200, {{"ok", true}});
}

void Server::ConversationsClear(Call& call) {
  const store::User& user = SignedIn(call);
  // The id 0 stands for all of this person's conversations; ConversationDelete passes a real id to
  // the same function. Clearing an empty list is no error here and is recorded with the count that
  // the store returns.
  const int64_t deleted = store::DeleteConversations(*app().store, 0, user.id);
  Audit(call, "conversation.clear", user.username, {{"conversations", deleted}});
  WriteJson(call, 200, {{"ok", true}, {"deleted", deleted}});
}

void Server::MyCorrections(Call& call) {
  const store::User& user = SignedIn(call);
  Json list = Json::array();
  for (const store::MyCorrection& correction : store::MyCorrections(*app().store, user.id)) {
    list.push_back(store::ToJson(correction));
  }
  WriteJson(call, 200, {{"corrections", std::move(list)}});
}

void Server::MyCorrectionWithdraw(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  try {
    // The user's id goes along with the correction's, and NotFound becomes a message about waiting
    // corrections, as only those can be withdrawn.
    store::WithdrawCorrection(*app().store, id, user.id);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "no such correction waiting");
  }
  Audit(call, "correction.withdraw", StrCat(id));
  WriteJson(call, 200, {{"ok", true}});
}

void Server::Result(Call& call) {
  const store::User& user = SignedIn(call);
  // The result is looked up under the browser session's key, not the person's id. Column
  // descriptions come from the stored result, the rows from the second part, which the "limit"
  // value bounds.
  auto [stored, result] = app::Result(AppObject(), call.context, SessionKeyOf(call),
                                      call.Param("id"), QueryInt(call, "limit"));
  nlohmann::ordered_json kept = resultarea::ToJson(stored);
  // The SQL behind a result is shown by the same rule as an answer's.
  if (!access::SeesSql(&user)) kept["sql"] = "";
  WriteJson(call, 200,
            {{"result", std::move(kept)},
             {"columns", ColumnsJson(stored.columns)},
             {"rows", result.rows}});
}

void Server::ResultQuery(Call& call) {
  // Called for its check alone; the query itself is tied to the session key.
  SignedIn(call);
  const nlohmann::json body = Decode(call, {"sql", "max_rows"});
  const std::string sql = TextField(body, "sql");
  const int max_rows = ToInt(IntField(body, "max_rows"));
  const std::string key = SessionKeyOf(call);
  const std::string id = call.Param("id");
  app::Result(AppObject(), call.context, key, id, 1);  // the session still holds it
  plugin::Result ran;
  try {
    // The handlers below go from the narrowest type to the widest. A refusal shows its own reason
    // under KS3-2001, an Error that already carries a code passes unchanged, and what is left
    // counts as the source's failure. With the last handler first, it would take the other two
    // cases as well.
    ran = AppObject().results().Query(call.context, key, id, sql, max_rows);
  } catch (const plugin::Refused& e) {
    throw ks::Fail("KS3-2001", e.reason());
  } catch (const Error&) {
    throw;
  } catch (const std::exception& e) {
    // The source's own failure to run the query is its answer, told as such.
    throw ks::Fail("KS3-2004", e.what());
  }
  WriteJson(
      call, 200,
      {{"columns", ColumnsJson(ran.columns)}, {"rows", ran.rows}, {"truncated", ran.truncated}});
}

}  // namespace ks::api
