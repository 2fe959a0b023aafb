// The import wizard's routes: uploads into a new import (or one that replaces a files source's
// file), the person's imports, their items, decision screens, decisions, adding the decided
// items as sources, and undoing a source's last replace or append. The wizard itself is the
// application's imports::Manager; these handlers read and check the request, call it as the
// signed-in person and write its answer.
#include <charconv>

#include "api/reply.h"
#include "api/server.h"
#include "api/source_json.h"
#include "api/uploads.h"
#include "app/app.h"
#include "base/strings.h"
#include "errcodes/error.h"
#include "imports/manager.h"

namespace ks::api {
namespace {

// Handlers here read the path, query or body, make a call on the Manager that Imports() returns,
// and write the answer only after that call has come back. Errors travel as exceptions, so a
// refused request never reaches the success reply. Person supplies the signed-in user and throws
// KS3-1001 when the call has none. The upload routes share ReceiveUploads, which holds a slot,
// stages the files and hands them to a callback that picks Create or AddFiles. Most other routes
// answer with the whole session, while the item routes that show or decide answer with a single
// item view.
const store::User& Person(const Call& call) {
  if (!call.user) throw ks::Fail("KS3-1001");
  return *call.user;
}

// The item id of the path: a decimal whole number (an optional sign allowed) above 0.
int64_t ItemId(const Call& call) {
  std::string text = call.Param("item");
  // std::from_chars takes a leading minus but no plus, so the plus is cut off by hand. The view
  // points into `text`, which has to stay alive until parsing is done.
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  int64_t id = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The whole text must be used up: "+7" gives 7, "7x" stops before the x and is refused, and "-7"
  // parses but fails the test for above 0. A number too large for int64_t sets `ec`.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || id <= 0) {
    throw ks::Fail("KS3-5002", "bad item id");
  }
  return id;
}

nlohmann::ordered_json SessionReply(const imports::Session& session) {
  return {{"session", imports::ToJson(session)}};
}

// Absent or null params leave the map empty. Undo, redo, all_recommended and an action are not
// checked against each other here; the Manager gets them as sent.
imports::DecideRequest DecideRequestOf(const nlohmann::json& body) {
  imports::DecideRequest request;
  request.issue = TextField(body, "issue");
  request.action = TextField(body, "action");
  if (auto it = body.find("params"); it != body.end() && !it->is_null()) {
    if (!it->is_object()) throw BadBody("params must be an object of texts");
    for (const auto& [name, value] : it->items()) {
      // Values are not converted: {"params": {"rate": 2}} is refused with "params.rate must be a
      // text", while "2" in quotes passes.
      if (!value.is_string()) throw BadBody(StrCat("params.", name, " must be a text"));
      request.params[name] = value.get<std::string>();
    }
  }
  request.undo = BoolField(body, "undo");
  request.redo = BoolField(body, "redo");
  request.all_recommended = BoolField(body, "all_recommended");
  return request;
}

// A body without "items", one with null and one with an empty list all give the Manager the same
// empty list.
imports::AddRequest AddRequestOf(const nlohmann::json& body) {
  imports::AddRequest request;
  if (auto it = body.find("items"); it != body.end() && !it->is_null()) {
    if (!it->is_array()) throw BadBody("items must be a list of item ids");
    for (const auto& id : *it) {
      // The JSON type decides, not the value: 3 passes, but 3.0 is a floating-point number and is
      // refused, as is "3".
      if (!id.is_number_integer()) throw BadBody("items must be a list of item ids");
      request.items.push_back(id.get<int64_t>());
    }
  }
  // An absent or null flag leaves request.remember as AddRequest initializes it; only a value that
  // was sent overwrites it.
  if (auto it = body.find("remember"); it != body.end() && !it->is_null()) {
    request.remember = BoolField(body, "remember");
  }
  return request;
}

// Gives the audit action for one added item. Any mode other than "replace" or "append" is recorded
// as a newly created source.
std::string_view AddAction(std::string_view mode) {
  if (mode == "replace") return "source.replace_file";
  if (mode == "append") return "source.append_file";
  return "source.create";
}

}  // namespace

imports::Manager& Server::Imports() const { return imports::ManagerOf(AppObject()); }

imports::GateSlot Server::Slot(const Call& call, std::string_view kind) {
  try {
    return Imports().Gate(call.context, kind, Person(call).id);
  } catch (const ks::Error&) {
    throw;
  } catch (const std::exception&) {
    // The gate stops a waiting upload by failing its wait, whatever the reason.
    throw ks::Fail("KS3-5002", "the upload was stopped");
  }
}

void Server::ReceiveUploads(
    Call& call, const std::function<imports::Session(std::vector<imports::Upload>)>& take) {
  imports::Manager& manager = Imports();
  // Taken before ReadUploads, so the staging runs while the slot is held. Locals are destroyed in
  // reverse order, so moving this line below `staged` would give the slot back before the staged
  // copies are removed.
  std::shared_ptr<imports::GateSlot> slot = UploadSlot(call);
  // ReadUploads asks the Manager through these two callbacks where to stage and whether there is
  // room for a number of bytes. Both borrow `manager` by reference and are meant for use during
  // this call.
  StagedUploads staged =
      ReadUploads(call, AppObject().MaxUpload(),
                  {.dir = [&manager] { return manager.StageDir(); },
                   .room_for = [&manager](int64_t bytes) { return manager.RoomFor(bytes); }});
  // The staged copies the Manager did not move are removed with `staged`, whatever it answers;
  // the slot is given back after that.
  WriteJson(call, 200, SessionReply(take(std::move(staged.uploads))));
}

void Server::ImportCreate(Call& call) {
  ReceiveUploads(call, [&](std::vector<imports::Upload> uploads) {
    // The last argument is the source whose file is replaced; 0 stands for none, so this makes a
    // new import. ImportReplace calls the same method with a real id.
    return Imports().Create(call.context, Person(call), std::move(uploads), 0);
  });
}

void Server::ImportAddFiles(Call& call) {
  const std::string id = call.Param("id");
  // Capturing `id` and `call` by reference works because ReceiveUploads runs the callback before
  // it returns.
  ReceiveUploads(call, [&](std::vector<imports::Upload> uploads) {
    return Imports().AddFiles(call.context, Person(call), id, std::move(uploads));
  });
}

void Server::ImportReplace(Call& call) {
  // Parsed before ReceiveUploads, so an id that PathId rejects ends the request before any file is
  // staged.
  const int64_t source_id = PathId(call, "id");
  ReceiveUploads(call, [&](std::vector<imports::Upload> uploads) {
    return Imports().Create(call.context, Person(call), std::move(uploads), source_id);
  });
}

void Server::ImportList(Call& call) {
  // Starting from an explicit array makes a person without imports get [] rather than null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const imports::Session& session : Imports().List(call.context, Person(call))) {
    list.push_back(imports::ToJson(session));
  }
  WriteJson(call, 200, {{"sessions", list}});
}

void Server::ImportGet(Call& call) {
  WriteJson(call, 200, SessionReply(Imports().Get(call.context, Person(call), call.Param("id"))));
}

void Server::ImportCancel(Call& call) {
  Imports().Cancel(call.context, Person(call), call.Param("id"));
  WriteJson(call, 200, {{"ok", true}});
}

void Server::ImportAddItem(Call& call) {
  nlohmann::json body = Decode(call, {"file_id", "sheet"});
  WriteJson(call, 200,
            SessionReply(Imports().AddItem(call.context, Person(call), call.Param("id"),
                                           IntField(body, "file_id"), TextField(body, "sheet"))));
}

void Server::ImportUpdateItem(Call& call) {
  // The path is checked before the body is decoded, so a bad item id is the error reported when
  // both are wrong.
  const int64_t item = ItemId(call);
  nlohmann::json body =
      Decode(call, {"sheet", "name", "mode", "on_upload", "visibility", "remember", "step"});
  imports::ItemUpdate update;
  try {
    update = imports::ItemUpdateFromJson(body);
  } catch (const InvalidArgument& e) {
    throw BadBody(e.what());
  }
  // Must come before UpdateItem, so that a refused visibility leaves the item unchanged.
  RefuseSharedOnDesktop(app().desktop, update.visibility);
  WriteJson(call, 200,
            SessionReply(
                Imports().UpdateItem(call.context, Person(call), call.Param("id"), item, update)));
}

void Server::ImportRemoveItem(Call& call) {
  const int64_t item = ItemId(call);
  WriteJson(call, 200,
            SessionReply(Imports().RemoveItem(call.context, Person(call), call.Param("id"), item)));
}

void Server::ImportItem(Call& call) {
  const int64_t item = ItemId(call);
  imports::ItemView view = Imports().Item(call.context, Person(call), call.Param("id"), item);
  WriteJson(call, 200, {{"item", imports::ToJson(view)}});
}

void Server::ImportScreen(Call& call) {
  const int64_t item = ItemId(call);
  std::map<std::string, std::string> preview;
  // Only these three query fields go into the preview, and an empty one counts as not sent:
  // "?rate=0.5&value_name=" gives a map with just rate.
  for (const char* name : {"rate", "period_name", "value_name"}) {
    if (std::string value = call.Query(name); !value.empty()) preview[name] = std::move(value);
  }
  WriteJson(call, 200,
            {{"screen", Imports().Screen(call.context, Person(call), call.Param("id"), item,
                                         call.Query("issue"), preview)}});
}

void Server::ImportDecide(Call& call) {
  const int64_t item = ItemId(call);
  imports::DecideRequest request = DecideRequestOf(
      Decode(call, {"issue", "action", "params", "undo", "redo", "all_recommended"}));
  imports::ItemView view =
      Imports().Decide(call.context, Person(call), call.Param("id"), item, request);
  WriteJson(call, 200, {{"item", imports::ToJson(view)}});
}

void Server::ImportAdd(Call& call) {
  imports::AddRequest request = AddRequestOf(Decode(call, {"items", "remember"}));
  imports::AddOutcome outcome =
      Imports().Add(call.context, Person(call), call.Param("id"), request);
  // Every item added is audited, also when a later one failed.
  nlohmann::ordered_json added = nlohmann::ordered_json::array();
  // The outcome can hold both added items and an error, so the finished items are worked through
  // before the error is looked at.
  for (const imports::AddResult& result : outcome.added) {
    Audit(call, AddAction(result.mode), result.source_name,
          {{"plugin", "files"},
           {"rows", result.rows_loaded},
           {"rejected", result.rows_rejected},
           {"set_aside", result.set_aside},
           {"totals_removed", result.totals_removed},
           {"personal", result.personal},
           {"remembered", result.remembered}});
    added.push_back(imports::ToJson(result));
    // As with a direct add: the reader needs the file's main measure, date and grouping.
    GuessFileRoles(result.source_id);
  }
  // Rethrown only after the loop. If two items were added and a third failed, both are audited and
  // have their roles guessed, yet the client gets the error and no "added" list.
  if (outcome.error) std::rethrow_exception(outcome.error);
  WriteJson(call, 200, {{"session", imports::ToJson(outcome.session)}, {"added", added}});
}

void Server::UndoLastLoad(Call& call) {
  const int64_t source_id = PathId(call, "id");
  std::string undone = Imports().UndoLastLoad(call.context, Person(call), source_id);
  WriteJson(call, 200, {{"ok", true}, {"undone", undone}});
}

}  // namespace ks::api
