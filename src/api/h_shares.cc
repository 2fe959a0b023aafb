// The share-link routes: make a link, list the links one gave or received (and, for
// administrators, every link), open one by its token or by id, and withdraw one. The boards
// service holds the share logic; these handlers decode, call, audit and answer.
#include "api/answer_views.h"
#include "api/reply.h"
#include "api/server.h"
#include "base/errors.h"
#include "base/strings.h"
#include "boards/service.h"
#include "errcodes/error.h"
#include "store/roles.h"
#include "store/shares.h"

namespace ks::api {
namespace {

using Json = nlohmann::ordered_json;

// Gives the three listing routes one reply shape, an object with a "shares" list, which is an
// empty list when there are none.
Json SharesJson(const std::vector<boards::MyShare>& shares) {
  Json list = Json::array();
  for (const boards::MyShare& share : shares) list.push_back(boards::ToJson(share));
  return {{"shares", std::move(list)}};
}

}  // namespace

void Server::ShareCreate(Call& call) {
  const nlohmann::json body =
      Decode(call, {"kind", "item_id", "to_user_id", "note", "expires_in_days"});
  const boards::ShareIn in{.kind = TextField(body, "kind"),
                           .item_id = IntField(body, "item_id"),
                           .to_user_id = IntField(body, "to_user_id"),
                           .note = TextField(body, "note"),
                           .expires_in_days = IntField(body, "expires_in_days")};
  // The service may refuse by throwing, and then no audit entry is written and no 201 is sent.
  const boards::Created created = BoardService().Share(call.context, SignedIn(call), in);
  // The kind is the audit target, with the ids in the details. The sender's note is left out of
  // the trail.
  Audit(call, "share.create", in.kind,
        {{"share_id", created.share.id},
         {"item_id", in.item_id},
         {"to_user", in.to_user_id},
         {"expires_in_days", in.expires_in_days}});
  WriteJson(call, 201, boards::ToJson(created));
}

void Server::SharesMine(Call& call) {
  WriteJson(call, 200, SharesJson(BoardService().Mine(call.context, SignedIn(call))));
}

void Server::SharePeople(Call& call) {
  Json people = Json::array();
  for (const boards::Person& person : BoardService().People(call.context, SignedIn(call))) {
    // Fields are picked by hand, so one added to boards::Person does not reach the browser until
    // it is named here.
    people.push_back(
        {{"id", person.id}, {"username", person.username}, {"display_name", person.display_name}});
  }
  WriteJson(call, 200, {{"people", std::move(people)}});
}

void Server::SharesReceived(Call& call) {
  WriteJson(call, 200, SharesJson(BoardService().Received(call.context, SignedIn(call))));
}

void Server::SharesAll(Call& call) {
  WriteJson(call, 200, SharesJson(BoardService().All(call.context, SignedIn(call))));
}

// Opens by the token in the path; ShareOpenReceived does so by the link's id. Both leave the audit
// entry and the reply to AuditOpened.
void Server::ShareOpen(Call& call) {
  const boards::Opened opened =
      BoardService().Open(call.context, SignedIn(call), call.Param("token"));
  AuditOpened(call, opened);
}

void Server::ShareOpenReceived(Call& call) {
  const boards::Opened opened =
      BoardService().OpenReceived(call.context, SignedIn(call), PathId(call, "id"));
  AuditOpened(call, opened);
}

// The common end of both opening routes. It writes the response too, so a caller must not write
// one of its own. It runs after the open has succeeded, and the entry identifies the link by its
// id, not its token.
void Server::AuditOpened(Call& call, const boards::Opened& opened) {
  Audit(call, "share.open", opened.share.kind,
        {{"share_id", opened.share.id},
         {"item_id", opened.share.item_id},
         {"from_user", opened.share.from_user}});
  WriteJson(call, 200, boards::ToJson(opened));
}

void Server::ShareRevoke(Call& call) {
  const store::User& user = SignedIn(call);
  const int64_t id = PathId(call, "id");
  // An administrator withdraws any link; everyone else only their own.
  const int64_t from_user = user.role == store::kRoleAdmin ? 0 : user.id;
  try {
    store::RevokeShare(*app().store, id, from_user);
  } catch (const NotFound&) {
    // One message serves a missing link and one that belongs to somebody else, so the reply does
    // not tell which it was.
    throw ks::Fail("KS3-5004", "no such link");
  }
  Audit(call, "share.revoke", StrCat(id));
  WriteJson(call, 200, {{"ok", true}});
}

}  // namespace ks::api
