// The board studio routes: the starters of a source, a board made from one, a tile previewed
// before it is pinned, and the design fixes of a board. The boards service does the work; these
// handlers read the request, apply the desktop rule and the limits, audit and answer.
#include <absl/strings/numbers.h>

#include "api/answer_views.h"
#include "api/board_fields.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "base/strings.h"
#include "boards/service.h"
#include "errcodes/error.h"

namespace ks::api {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMostFlags = 100;

// A missing or unreadable id reads as 0, which no source has.
int64_t QueryId(const Call& call, std::string_view key) {
  int64_t id = 0;
  if (!absl::SimpleAtoi(call.Query(key), &id)) return 0;
  return id;
}

std::vector<std::string> FlagsOf(const nlohmann::json& body) {
  std::vector<std::string> flags;
  auto it = body.find("flags");
  if (it == body.end() || it->is_null()) return flags;
  if (!it->is_array()) throw BadBody("flags is a list of flag ids");
  for (const nlohmann::json& flag : *it) {
    if (!flag.is_string()) throw BadBody("flags is a list of flag ids");
    flags.push_back(flag.get<std::string>());
  }
  return flags;
}

}  // namespace

void Server::StudioStarters(Call& call) {
  Json starters = Json::array();
  for (const boards::Starter& starter : BoardService().Starters(
           call.context, SignedIn(call), QueryId(call, "source_id"), call.Query("audience"))) {
    starters.push_back(boards::ToJson(starter));
  }
  WriteJson(call, 200, {{"starters", std::move(starters)}});
}

void Server::StudioBoard(Call& call) {
  const nlohmann::json body =
      Decode(call, {"source_id", "starter", "audience", "name", "visibility"});
  const boards::StudioIn in{.source_id = IntField(body, "source_id"),
                            .starter = TextField(body, "starter"),
                            .audience = TextField(body, "audience"),
                            .name = TextField(body, "name"),
                            .visibility = VisibilityOf(body)};
  CheckDesktopVisibility(app().desktop, in.visibility);
  const boards::BoardView view = BoardService().StudioBoard(call.context, SignedIn(call), in);
  Audit(call, "board.create", view.board.name,
        {{"board_id", view.board.id},
         {"made_in", "studio"},
         {"starter", in.starter},
         {"audience", in.audience},
         {"tiles", view.tiles.size()}});
  WriteJson(call, 201, boards::ToJson(view));
}

void Server::StudioPreview(Call& call) {
  const nlohmann::json body = Decode(call, {"source_id", "choices", "kind", "board_id"});
  boards::PreviewIn in{.source_id = IntField(body, "source_id"),
                       .kind = TextField(body, "kind"),
                       .board_id = IntField(body, "board_id")};
  if (auto it = body.find("choices"); it != body.end() && !it->is_null()) in.choices = it->dump();
  WriteJson(call, 200,
            boards::ToJson(BoardService().PreviewTile(call.context, SignedIn(call), in)));
}

void Server::BoardFix(Call& call) {
  const nlohmann::json body = Decode(call, {"flags", "all"});
  const boards::FixIn in{.flags = FlagsOf(body), .all = BoolField(body, "all")};
  // Refused before the board is even read: the fixes of a call are bounded.
  if (in.flags.size() > kMostFlags) throw ks::Fail("KS3-5002", "at most 100 flags");
  const int64_t id = PathId(call, "id");
  const boards::Fixed fixed = BoardService().Fix(call.context, SignedIn(call), id, in);
  Audit(call, "board.fix", fixed.board.board.name,
        {{"board_id", id}, {"flags", in.flags}, {"all", in.all}});
  WriteJson(call, 200, boards::ToJson(fixed));
}

}  // namespace ks::api
