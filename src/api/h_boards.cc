// The saved-answer and board routes. The boards service decides who may see or change what;
// these handlers read the request, add the desktop edition's refusal of shared visibility,
// write the audit trail for every board change, and answer with the service's records.
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <unicode/uchar.h>

#include <mutex>

#include "access/visibility.h"
#include "activity/recorder.h"
#include "answer/engine/card.h"
#include "api/answer_views.h"
#include "api/board_fields.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "base/strings.h"
#include "base/text.h"
#include "boards/service.h"
#include "docs/office_file.h"
#include "docs/pdf/board.h"
#include "errcodes/error.h"
#include "store/users.h"

namespace ks::api {
namespace {

using Json = nlohmann::ordered_json;

// BoardCreate and BoardUpdate both hand this list to Decode and then read the body through
// BoardInOf, so a new board field needs its key here as well as its read there.
const std::initializer_list<std::string_view> kBoardKeys = {"name", "description", "visibility",
                                                            "audience", "settings"};
// Shared by TileAdd and TileUpdate; every key here has its matching read in TileInOf.
const std::initializer_list<std::string_view> kTileKeys = {
    "saved_answer_id", "answer_id", "source_id", "choices", "page",
    "position",        "width",     "height",    "title",   "kind"};

// Audience is set only when its key was sent, so a missing key stays distinct from an empty text.
// Name, description and visibility are filled in on each call, whether sent or not.
boards::BoardIn BoardInOf(const nlohmann::json& body) {
  boards::BoardIn in{.name = TextField(body, "name"),
                     .description = TextField(body, "description"),
                     .visibility = VisibilityOf(body)};
  if (body.contains("audience")) in.audience = TextField(body, "audience");
  if (auto it = body.find("settings"); it != body.end()) {
    // Any sent value, null included, goes to the parser. An empty result becomes a bad-body error
    // here, before the service is called.
    in.settings = boards::ParseSettings(*it);
    if (!in.settings) throw BadBody("settings are not readable");
  }
  return in;
}

boards::TileIn TileInOf(const nlohmann::json& body) {
  boards::TileIn in{.saved_answer_id = IntField(body, "saved_answer_id"),
                    .answer_id = IntField(body, "answer_id"),
                    .source_id = IntField(body, "source_id"),
                    .page = IntField(body, "page"),
                    .title = TextField(body, "title"),
                    .kind = TextField(body, "kind"),
                    .position = IntField(body, "position"),
                    .width = IntField(body, "width"),
                    .height = IntField(body, "height")};
  // The choices are not interpreted here but passed on as JSON text. An explicit null counts as
  // not sent; without that test dump() would give the four-letter text "null".
  if (auto it = body.find("choices"); it != body.end() && !it->is_null()) in.choices = it->dump();
  return in;
}

// Letters and numbers of any script, blanks, ".", "_" and "-" may stay in a download's name.
bool KeptInDisplayName(char32_t rune) {
  // None of these four is a letter or a number in Unicode terms, so the category test below would
  // drop them.
  if (rune == ' ' || rune == '.' || rune == '_' || rune == '-') return true;
  // The mask has one bit for the character's general category, and the L and N masks cover all
  // letter and number categories. Quotes, semicolons, slashes, percent signs and control
  // characters fall outside both, which PercentEncoded and the quoted header value rely on.
  // Combining marks are category M and are dropped: "e" followed by U+0301 comes out as "e".
  return (U_GET_GC_MASK(static_cast<UChar32>(rune)) & (U_GC_L_MASK | U_GC_N_MASK)) != 0;
}

// The range test has to come first: the cast to unsigned char keeps only the low byte, so U+0141
// would turn into 0x41 and pass as the letter "A".
bool KeptInPlainName(char32_t rune) {
  return rune < 0x80 && (absl::ascii_isalnum(static_cast<unsigned char>(rune)) || rune == ' ' ||
                         rune == '.' || rune == '_' || rune == '-');
}

// Works by character, not by byte: DecodeRune reports how many bytes it used, and that group is
// kept or dropped together. Trimming comes last because dropping characters can leave a blank at
// either end: "* Sales" becomes " Sales", then "Sales".
std::string KeepRunes(std::string_view text, bool (*kept)(char32_t)) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t size = 1;
    const char32_t rune = DecodeRune(text.substr(at), &size);
    if (kept(rune)) out.append(text.substr(at, size));
    at += size;
  }
  return std::string(TrimSpace(out));
}

// A document's names: the ASCII one for old browsers and the display one, percent-encoded,
// for the rest. Neither can break out of the header's quotes or parameters.
struct DownloadNames {
  // Goes inside the quotes of filename=, with the extension added later.
  std::string plain;
  // Still plain UTF-8 here; WriteDocument encodes it for filename*=.
  std::string display;
};

// The plain name is cut from the display name, not from the board's own. "Été 2024" keeps its
// display form and gives the plain name "t 2024"; a name wholly in Japanese script keeps its
// display form while the plain one falls back to "board"; "***" gives "board" for both.
DownloadNames DownloadNamesOf(std::string_view board_name) {
  DownloadNames names{.display = KeepRunes(board_name, KeptInDisplayName)};
  names.plain = KeepRunes(names.display, KeptInPlainName);
  if (names.display.empty()) names.display = "board";
  if (names.plain.empty()) names.plain = "board";
  return names;
}

// Expects text already filtered by KeptInDisplayName, since other ASCII such as "%" or a quote
// would pass through as it is. Blanks and bytes from 0x80 up are encoded: "Été 1" becomes
// "%C3%89t%C3%A9%201".
std::string PercentEncoded(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // A char may be signed, and then a byte such as 0xC3 would be negative and count as below
    // 0x80.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && byte != ' ') {
      out += c;
    } else {
      absl::StrAppend(&out, absl::StrFormat("%%%02X", byte));
    }
  }
  return out;
}

// The name serves as the value of the format query, as the file extension and as the argument that
// tells OfficeFile what to build.
struct FileFormat {
  std::string_view name;
  std::string_view content_type;
};

// BoardFile accepts whatever is listed here and sends everything but "pdf" to OfficeFile, so
// OfficeFile must know a new entry too. The error text in FileFormatOf repeats the names by hand.
constexpr FileFormat kFileFormats[] = {
    {"pdf", "application/pdf"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
};

// Matching is exact, so "PDF" and an empty value both end in KS3-5002. The returned reference
// points into the constant table and stays valid for the whole run.
const FileFormat& FileFormatOf(std::string_view name) {
  for (const FileFormat& format : kFileFormats) {
    if (format.name == name) return format;
  }
  throw ks::Fail("KS3-5002", "format is pdf, pptx or docx");
}

// Takes the document by value and moves it into the body, so a caller who wants its size must read
// it before handing the document over.
void WriteDocument(Call& call, const FileFormat& format, std::string_view board_name,
                   std::string document) {
  const DownloadNames names = DownloadNamesOf(board_name);
  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, format.content_type);
  // For "Été 2024" as pdf this gives filename="t 2024.pdf" and
  // filename*=UTF-8''%C3%89t%C3%A9%202024.pdf.
  call.response.set(
      http::field::content_disposition,
      StrCat("attachment; filename=\"", names.plain, ".", format.name, "\"; filename*=UTF-8''",
             PercentEncoded(names.display), ".", format.name));
  call.response.set(http::field::cache_control, "no-store");
  call.response.body() = std::move(document);
  // Derives the length header from the body, so it has to follow the assignment above.
  call.response.prepare_payload();
}

// Serves the audit entries of create and update, which log the visibility of the board the service
// returned, not the one in the request.
Json VisibilityJson(const store::Visibility& visibility) {
  return {{"min_role", visibility.min_role}, {"groups", visibility.groups}};
}

}  // namespace

// Makes the service on first use and hands out the same one afterwards. The application object is
// given the shared pointer, which keeps the returned reference alive once the local pointer is
// gone.
boards::Service& Server::BoardService() {
  // Fetched before the lock is taken, so none of the engine's own setup runs while `made` is held.
  answer::Engine& engine = Answers();
  app::App& app = AppObject();
  // One service per application object, made under one lock like the answer engine.
  static std::mutex made;
  std::lock_guard lock(made);
  // The look-up and SetService share one lock; otherwise two first requests could each make a
  // service, and one could be replaced while a handler still used it.
  if (auto service = app.Service<boards::Service>()) return *service;
  auto service = std::make_shared<boards::Service>(
      boards::ServiceDeps{.store = &app.store(), .engine = &engine, .log = app.log()});
  app.SetService(service);
  return *service;
}

void Server::SavedList(Call& call) {
  Json saved = Json::array();
  for (const boards::SavedView& view : BoardService().Saved(call.context, SignedIn(call))) {
    saved.push_back(boards::ToJson(view));
  }
  WriteJson(call, 200, {{"saved", std::move(saved)}});
}

void Server::SavedCreate(Call& call) {
  const nlohmann::json body = Decode(call, {"answer_id", "title"});
  const store::User& user = SignedIn(call);
  boards::Service& service = BoardService();
  const store::SavedAnswer saved =
      service.Save(call.context, user, IntField(body, "answer_id"), TextField(body, "title"));
  // Read again through OneSaved, so the client gets the same shape as from SavedGet.
  WriteJson(call, 201, boards::ToJson(service.OneSaved(call.context, user, saved.id)));
}

void Server::SavedGet(Call& call) {
  WriteJson(
      call, 200,
      boards::ToJson(BoardService().OneSaved(call.context, SignedIn(call), PathId(call, "id"))));
}

// Answers through SavedGet, which reads the path id again and shows the record as it stands after
// the rename.
void Server::SavedRename(Call& call) {
  const nlohmann::json body = Decode(call, {"title"});
  const int64_t id = PathId(call, "id");
  BoardService().Rename(call.context, SignedIn(call), id, TextField(body, "title"));
  SavedGet(call);
}

void Server::SavedDelete(Call& call) {
  BoardService().DeleteSaved(call.context, SignedIn(call), PathId(call, "id"));
  WriteJson(call, 200, {{"ok", true}});
}

void Server::SavedRun(Call& call) {
  const int64_t id = PathId(call, "id");
  int64_t conversation_id = 0;
  // The body is optional: without one, Decode is not called and the conversation id stays 0.
  if (!call.request().body().empty()) {
    conversation_id = IntField(Decode(call, {"conversation_id"}), "conversation_id");
  }
  const answer::Card card = BoardService().RunSaved(call.context, SignedIn(call),
                                                    SessionKeyOf(call), id, conversation_id);
  WriteJson(call, 200, answer::ToJson(card));
}

void Server::BoardsList(Call& call) {
  const store::User& user = SignedIn(call);
  Json list = Json::array();
  for (const boards::BoardSummary& board : BoardService().Boards(call.context, user)) {
    list.push_back(boards::ToJson(board));
  }
  // can_create is information for the client; BoardCreate does not consult it and leaves the
  // decision to the service.
  WriteJson(call, 200,
            {{"boards", std::move(list)}, {"can_create", access::Can(&user, "power_user")}});
}

// The desktop check runs before the service is called, so a refused visibility stores nothing and
// leaves no audit entry.
void Server::BoardCreate(Call& call) {
  const boards::BoardIn in = BoardInOf(Decode(call, kBoardKeys));
  CheckDesktopVisibility(app().desktop, in.visibility);
  const store::User& user = SignedIn(call);
  boards::Service& service = BoardService();
  const store::Board board = service.CreateBoard(call.context, user, in);
  Audit(call, "board.create", board.name,
        {{"board_id", board.id}, {"visibility", VisibilityJson(board.visibility)}});
  WriteJson(call, 201, boards::ToJson(service.Board(call.context, user, board.id)));
}

void Server::BoardGroups(Call& call) {
  Json groups = Json::array();
  for (const store::Group& group : store::Groups(*app().store)) {
    groups.push_back({{"id", group.id}, {"name", group.name}});
  }
  WriteJson(call, 200, {{"groups", std::move(groups)}});
}

void Server::BoardGet(Call& call) {
  WriteJson(call, 200,
            boards::ToJson(BoardService().Board(call.context, SignedIn(call), PathId(call, "id"))));
}

// Follows the order of BoardCreate: parse, desktop check, write, audit. The entry carries the name
// the service gives back, and BoardGet then reads the board afresh for the answer.
void Server::BoardUpdate(Call& call) {
  const boards::BoardIn in = BoardInOf(Decode(call, kBoardKeys));
  CheckDesktopVisibility(app().desktop, in.visibility);
  const int64_t id = PathId(call, "id");
  const store::Board board = BoardService().UpdateBoard(call.context, SignedIn(call), id, in);
  Audit(call, "board.update", board.name,
        {{"board_id", board.id}, {"visibility", VisibilityJson(board.visibility)}});
  BoardGet(call);
}

void Server::BoardDelete(Call& call) {
  // The service hands back the deleted board, since the audit entry needs its name and the board
  // can no longer be read.
  const store::Board board =
      BoardService().DeleteBoard(call.context, SignedIn(call), PathId(call, "id"));
  Audit(call, "board.delete", board.name, {{"board_id", board.id}});
  WriteJson(call, 200, {{"ok", true}});
}

void Server::TileAdd(Call& call) {
  const boards::TileIn in = TileInOf(Decode(call, kTileKeys));
  const int64_t board_id = PathId(call, "id");
  const boards::TileView tile = BoardService().AddTile(call.context, SignedIn(call), board_id, in);
  // The title and source come from the tile the service returned, not from the request.
  Audit(call, "board.tile.add", tile.tile.title,
        {{"board_id", board_id}, {"tile_id", tile.tile.id}, {"source_id", tile.tile.source_id}});
  WriteJson(call, 201, boards::ToJson(tile));
}

void Server::TileUpdate(Call& call) {
  const boards::TileIn in = TileInOf(Decode(call, kTileKeys));
  const int64_t board_id = PathId(call, "id");
  const int64_t tile_id = PathId(call, "tile");
  const store::Tile tile =
      BoardService().UpdateTile(call.context, SignedIn(call), board_id, tile_id, in);
  // The entry's subject is the tile's id as text, unlike TileAdd, which logs the title.
  Audit(call, "board.tile.update", StrCat(tile_id), {{"board_id", board_id}});
  WriteJson(call, 200, store::ToJson(tile));
}

void Server::TileDelete(Call& call) {
  const int64_t board_id = PathId(call, "id");
  const int64_t tile_id = PathId(call, "tile");
  BoardService().DeleteTile(call.context, SignedIn(call), board_id, tile_id);
  Audit(call, "board.tile.delete", StrCat(tile_id), {{"board_id", board_id}});
  WriteJson(call, 200, {{"ok", true}});
}

void Server::BoardRefresh(Call& call) {
  const boards::BoardView view =
      BoardService().RefreshBoard(call.context, SignedIn(call), PathId(call, "id"));
  // The count covers all tiles in the returned view, with no split by how each one's refresh went.
  Audit(call, "board.refresh", view.board.name,
        {{"board_id", view.board.id}, {"tiles", view.tiles.size()}});
  WriteJson(call, 200, boards::ToJson(view));
}

void Server::BoardCheck(Call& call) {
  WriteJson(call, 200,
            boards::design::ToJson(
                BoardService().Check(call.context, SignedIn(call), PathId(call, "id"))));
}

// The board is loaded first, so a request the service refuses reaches neither Hourly nor the
// rendering.
void Server::BoardPdf(Call& call) {
  const store::User& user = SignedIn(call);
  const boards::BoardView view = BoardService().Board(call.context, user, PathId(call, "id"));
  Hourly(call, "board.pdf");
  std::string document = docs::pdf::PDF(view, app().clock->Now());
  WriteDocument(call, FileFormatOf("pdf"), view.board.name, std::move(document));
  // The view is still whole here, as only the document was moved into the response.
  Audit(call, "board.pdf", view.board.name,
        {{"board_id", view.board.id}, {"tiles", view.tiles.size()}});
  AppObject().activity().Event(
      activity::CallContext{.user = user}, user, "download", 0,
      {{"board_id", view.board.id}, {"board", view.board.name}, {"format", "pdf"}});
}

void Server::BoardFile(Call& call) {
  const store::User& user = SignedIn(call);
  const boards::BoardView view = BoardService().Board(call.context, user, PathId(call, "id"));
  // Resolved before Hourly and the rendering, so an unknown format is refused before either runs.
  const FileFormat& format = FileFormatOf(call.Query("format"));
  // The key is the one BoardPdf uses, so both routes and all three formats fall under it.
  Hourly(call, "board.pdf");
  const absl::Time now = app().clock->Now();
  std::string document;
  if (format.name == "pdf") {
    document = docs::pdf::PDF(view, now);
  } else {
    // An account without a display name appears under its username. The PDF branch passes no such
    // name.
    const std::string& prepared_by = user.display_name.empty() ? user.username : user.display_name;
    document = docs::OfficeFile(view, prepared_by, format.name, now);
  }
  // Taken now because the next call moves the document away, after which size() would no longer
  // give the file's length.
  const size_t bytes = document.size();
  WriteDocument(call, format, view.board.name, std::move(document));
  Audit(call, "board.download", view.board.name,
        {{"board_id", view.board.id}, {"format", format.name}, {"bytes", bytes}});
}

}  // namespace ks::api
