// Insights and executive briefs: the person's own briefs, their findings and pages, refreshes
// and downloads. The briefs service builds and renders; these handlers own who may touch a
// brief, the limits on texts and pages, and the audit trail.
#include <absl/strings/numbers.h>

#include <mutex>

#include "access/visibility.h"
#include "activity/recorder.h"
#include "api/answer_views.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "base/errors.h"
#include "base/text.h"
#include "boards/service.h"
#include "boards/sources.h"
#include "briefs/service.h"
#include "errcodes/error.h"
#include "store/exec_briefs.h"
#include "store/insights.h"
#include "store/sources.h"

namespace ks::api {
namespace {

using Json = nlohmann::ordered_json;

// Signed, because it is compared with page numbers from requests. The number 40 is also written
// out in the error texts of SentSettings, BriefAddFinding and BriefOrder, which have to change
// along with it.
constexpr int64_t kMaxPages = 40;
constexpr size_t kMaxSummary = 4000;
constexpr size_t kMaxPageName = 120;
constexpr size_t kMaxFindingTitle = 300;
// Caps a finding's notes as well as its text.
constexpr size_t kMaxFindingText = 4000;

// Each key has its branch in ApplyCover, except settings, which BriefUpdate handles itself.
const std::initializer_list<std::string_view> kUpdateKeys = {
    "title", "subtitle", "prepared_for", "summary", "summary_edited", "settings"};
// ApplyFinding has one branch for each of these keys; a key without a branch there would have no
// effect.
const std::initializer_list<std::string_view> kFindingKeys = {
    "title", "text", "text_edited", "chart", "hidden", "notes", "page"};

// Pages count from 1, while the stored list of page names is indexed from 0.
bool PageInRange(int64_t page) { return page >= 1 && page <= kMaxPages; }

// A missing key and an explicit null both give an empty list. One wrong element refuses the whole
// body: [3, 5] is read, while [3, "5"] and [3, 5.0] are bad-body errors, since 5.0 is a
// floating-point number in JSON terms. Order and duplicates are kept.
std::vector<int64_t> IdList(const nlohmann::json& body, std::string_view key) {
  const auto it = body.find(key);
  if (it == body.end() || it->is_null()) return {};
  if (!it->is_array()) throw BadBody(std::string(key) + " is a list of ids");
  std::vector<int64_t> ids;
  for (const nlohmann::json& id : *it) {
    if (!id.is_number_integer()) throw BadBody(std::string(key) + " is a list of ids");
    ids.push_back(id.get<int64_t>());
  }
  return ids;
}

// The sent settings replace the stored ones whole; absent source ids keep the stored ones.
briefs::Settings SentSettings(const nlohmann::json& sent, const briefs::Settings& stored) {
  if (!sent.is_object()) throw BadBody("settings is an object");
  // SettingsOf reads JSON text, as the brief stores it, so the sent object is turned back into
  // text first.
  briefs::Settings settings = briefs::SettingsOf(sent.dump());
  // The contains test must come first, because [] on a constant JSON object may not be used with a
  // missing key. Null counts as absent, but an empty list counts as sent and does not bring the
  // stored ids back.
  if (!sent.contains("source_ids") || sent["source_ids"].is_null()) {
    settings.source_ids = stored.source_ids;
  }
  for (std::string& name : settings.pages) {
    // Trimmed before cutting, so leading blanks do not use up the 120 characters.
    name = briefs::CutChars(TrimSpace(name), kMaxPageName);
  }
  // Too many pages is an error, while a page name that is too long is just shortened.
  if (static_cast<int64_t>(settings.pages.size()) > kMaxPages) {
    throw ks::Fail("KS3-5002", "at most 40 pages");
  }
  return settings;
}

// Applies the sent cover keys, in order, to the brief as stored.
void ApplyCover(const nlohmann::json& body, store::ExecBrief& brief) {
  if (body.contains("title")) {
    const std::string title = briefs::Truncate(TextField(body, "title"));
    // An empty title is ignored and the brief keeps the one it has; an empty subtitle or
    // prepared_for does replace the stored text.
    if (!title.empty()) brief.title = title;
  }
  if (body.contains("subtitle")) brief.subtitle = briefs::Truncate(TextField(body, "subtitle"));
  if (body.contains("prepared_for")) {
    brief.prepared_for = briefs::Truncate(TextField(body, "prepared_for"));
  }
  if (body.contains("summary")) {
    brief.summary = briefs::CutChars(TextField(body, "summary"), kMaxSummary);
    // Sending a summary marks it as edited by hand, even when the text is empty or the same as
    // before.
    brief.summary_edited = true;
  }
  // Comes after the summary branch so that the reset wins: a body with both a summary and
  // summary_edited false ends with an empty, unedited summary. Sending true alone changes nothing.
  if (body.contains("summary_edited") && !BoolField(body, "summary_edited")) {
    brief.summary.clear();
    brief.summary_edited = false;
  }
}

// Applies the sent finding keys; true when the chart changed.
bool ApplyFinding(const nlohmann::json& body, store::Finding& f) {
  if (body.contains("title")) {
    f.title = briefs::CutChars(TrimSpace(TextField(body, "title")), kMaxFindingTitle);
  }
  if (body.contains("text")) {
    f.text = briefs::CutChars(TextField(body, "text"), kMaxFindingText);
    f.text_edited = true;
    // Remembers the automatic text that this edit replaced, so it stays known even if auto_text
    // changes later.
    f.edited_from = f.auto_text;
  }
  // Undoes an edit by bringing back the automatic text. It comes after the text branch, so a body
  // with both keys ends with the automatic text and an empty edited_from.
  if (body.contains("text_edited") && !BoolField(body, "text_edited")) {
    f.text = f.auto_text;
    f.text_edited = false;
    f.edited_from.clear();
  }
  bool chart_changed = false;
  // The sent text is compared with the stored chart before ValidChart sees it. Sending the current
  // chart again therefore returns false and spares BriefUpdateFinding a refresh.
  if (body.contains("chart") && TextField(body, "chart") != f.chart) {
    f.chart = briefs::ValidChart(TextField(body, "chart"));
    chart_changed = true;
  }
  if (body.contains("hidden")) f.hidden = BoolField(body, "hidden");
  if (body.contains("notes")) f.notes = briefs::CutChars(TextField(body, "notes"), kMaxFindingText);
  // A page outside 1 to 40 is passed over and the finding stays where it is, whereas BriefOrder
  // refuses such a page.
  if (body.contains("page") && PageInRange(IntField(body, "page"))) f.page = IntField(body, "page");
  return chart_changed;
}

// Each finding's page once `page` is deleted: its own findings go to the page before (page 1's
// stay), later pages move one down. In store order, so positions are numbered afresh.
std::vector<store::FindingPlace> PlacesWithout(const std::vector<store::Finding>& findings,
                                               int64_t page) {
  std::vector<store::FindingPlace> places;
  for (const store::Finding& f : findings) {
    int64_t to = f.page;
    if (f.page == page) {
      // With page 3 deleted, findings on pages 2, 3 and 4 end up on 2, 2 and 3. With page 1
      // deleted, max() keeps its findings on 1 instead of sending them to 0, and those of page 2
      // join them there.
      to = std::max<int64_t>(1, page - 1);
    } else if (f.page > page) {
      to = f.page - 1;
    }
    // Findings that do not move are listed too, so the result holds a place for every finding it
    // was given.
    places.emplace_back(f.id, to);
  }
  return places;
}

}  // namespace

// Works as BoardService does: the application object is given the shared pointer, and callers get
// a reference to the one service.
briefs::Service& Server::BriefService() {
  answer::Engine& engine = Answers();
  app::App& app = AppObject();
  // One service per application object, made under one lock like the boards service.
  static std::mutex made;
  std::lock_guard lock(made);
  if (auto service = app.Service<briefs::Service>()) return *service;
  // The local variable `app` hides the member function of the same name, hence this->app() for the
  // clock.
  auto service = std::make_shared<briefs::Service>(briefs::ServiceDeps{
      .store = &app.store(), .engine = &engine, .clock = this->app().clock, .log = app.log()});
  app.SetService(service);
  return *service;
}

// Most brief handlers begin with this call, so the service's ownership check comes before the body
// is read or anything is changed.
store::ExecBrief Server::OwnedBrief(Call& call) {
  return BriefService().Owned(call.context, SignedIn(call), PathId(call, "id"));
}

// Reads the brief again by its id rather than taking a record from the caller, so the answer shows
// what is stored after the change. The ownership check runs again with it.
void Server::WriteBriefView(Call& call, int status, int64_t brief_id) {
  const store::User& user = SignedIn(call);
  briefs::Service& service = BriefService();
  const store::ExecBrief brief = service.Owned(call.context, user, brief_id);
  WriteJson(call, status, briefs::ToJson(service.ViewOf(call.context, user, brief)));
}

void Server::InsightsList(Call& call) {
  const store::User& user = SignedIn(call);
  store::Store& store = *app().store;
  const std::vector<store::Source> all = store::Sources(store);
  int64_t only = 0;
  absl::SimpleAtoi(call.Query("source_id"), &only);
  std::vector<int64_t> ids;
  for (const store::Source& source : access::VisibleSources(&user, all)) {
    // 0 stands for no filter. A source the person cannot see, or one that is disabled, never
    // enters the list, so asking for it by id gives an empty answer and not an error.
    if (source.enabled && (only == 0 || source.id == only)) ids.push_back(source.id);
  }
  const std::string kind(call.Query("kind"));
  Json list = Json::array();
  // With no source left, the store is not asked at all and the answer is an empty list.
  if (!ids.empty()) {
    for (const store::InsightRow& row :
         store::Insights(store, user.id, ids, call.Query("all") == "1")) {
      // The kind is filtered here, after the query; an empty value lets all kinds through.
      if (!kind.empty() && row.kind != kind) continue;
      Json item = store::ToJson(row);
      std::string name;
      for (const store::Source& source : all) {
        if (source.id == row.source_id) name = source.name;
      }
      item["source"] = name;
      list.push_back(std::move(item));
    }
  }
  WriteJson(call, 200, {{"insights", std::move(list)}});
}

void Server::InsightDismiss(Call& call) {
  const nlohmann::json body = Decode(call, {"dismissed"});
  const store::User& user = SignedIn(call);
  // A body without the key means dismiss; only an explicit false takes a dismissal back.
  const bool dismiss = !body.contains("dismissed") || BoolField(body, "dismissed");
  store::InsightRow insight;
  try {
    insight = store::Insight(*app().store, PathId(call, "id"));
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "no such insight");
  }
  // Gives the same error as an unknown id, so the answer does not reveal that an insight exists on
  // a source the person may not use.
  if (!boards::UsableSource(*app().store, user, insight.source_id)) {
    throw ks::Fail("KS3-5004", "no such insight");
  }
  // Stored under the person's id with the insight's source and key, not under the id from the
  // path.
  store::DismissInsight(*app().store, user.id, insight.source_id, insight.key, insight.Seen(),
                        dismiss);
  WriteJson(call, 200, {{"ok", true}});
}

void Server::BriefsList(Call& call) {
  Json list = Json::array();
  for (const store::ExecBrief& brief : store::ExecBriefs(*app().store, SignedIn(call).id)) {
    list.push_back(store::ToJson(brief));
  }
  Json templates = Json::array();
  for (const briefs::Template& tmpl : briefs::Templates())
    templates.push_back(briefs::ToJson(tmpl));
  WriteJson(call, 200, {{"briefs", std::move(list)}, {"templates", std::move(templates)}});
}

void Server::BriefCreate(Call& call) {
  const nlohmann::json body =
      Decode(call, {"title", "template", "source_ids", "prepared_for", "subtitle", "answer_id"});
  // A missing source_ids arrives as an empty list; IdList throws on a malformed one before the
  // service is called.
  const briefs::NewIn in{.title = TextField(body, "title"),
                         .template_id = TextField(body, "template"),
                         .source_ids = IdList(body, "source_ids"),
                         .prepared_for = TextField(body, "prepared_for"),
                         .subtitle = TextField(body, "subtitle"),
                         .answer_id = IntField(body, "answer_id")};
  const store::ExecBrief brief = BriefService().Create(call.context, SignedIn(call), in);
  // Records the source ids as the request sent them, not as the new brief holds them.
  Audit(call, "brief.create", brief.title,
        {{"brief_id", brief.id}, {"template", brief.template_id}, {"source_ids", in.source_ids}});
  WriteBriefView(call, 201, brief.id);
}

void Server::BoardBrief(Call& call) {
  const int64_t board_id = PathId(call, "id");
  const store::ExecBrief brief =
      BriefService().FromBoard(call.context, SignedIn(call), BoardService(), board_id);
  // Logged as the same event as BriefCreate; from_board in place of the template tells the two
  // apart.
  Audit(call, "brief.create", brief.title, {{"brief_id", brief.id}, {"from_board", board_id}});
  WriteBriefView(call, 201, brief.id);
}

void Server::BriefGet(Call& call) { WriteBriefView(call, 200, OwnedBrief(call).id); }

void Server::BriefUpdate(Call& call) {
  const int64_t id = OwnedBrief(call).id;
  const nlohmann::json body = Decode(call, kUpdateKeys);
  const store::User& user = SignedIn(call);
  briefs::Service& service = BriefService();
  try {
    // The changes are made inside the callback, on the brief the store passes in, not on the copy
    // OwnedBrief read earlier.
    store::EditExecBrief(*app().store, id, [&](store::ExecBrief& brief) {
      ApplyCover(body, brief);
      // A body with cover keys alone ends here, so the source check below is skipped and the
      // settings stay untouched.
      if (!body.contains("settings")) return;
      const briefs::Settings settings =
          SentSettings(body["settings"], briefs::SettingsOf(brief.settings));
      // Checks the merged list, so ids carried over from the stored settings are tested too.
      // Someone who has lost sight of one of those sources gets KS3-3001 even when the body names
      // no sources.
      for (int64_t source_id : settings.source_ids) {
        if (!service.Visible(user, source_id)) throw ks::Fail("KS3-3001");
      }
      // The settings are kept as JSON text, the form SettingsOf reads back.
      brief.settings = briefs::ToJson(settings).dump();
    });
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "no such brief");  // deleted since it was read
  }
  WriteBriefView(call, 200, id);
}

void Server::BriefDelete(Call& call) {
  // This copy outlives the delete and supplies the title for the audit entry.
  const store::ExecBrief brief = OwnedBrief(call);
  store::DeleteExecBrief(*app().store, brief.id);
  Audit(call, "brief.delete", brief.title, {{"brief_id", brief.id}});
  WriteJson(call, 200, {{"ok", true}});
}

void Server::BriefAddFinding(Call& call) {
  const int64_t id = OwnedBrief(call).id;
  const nlohmann::json body = Decode(call, {"answer_id", "insight_id", "page", "chart", "title"});
  const int64_t page = IntField(body, "page");
  // Page 0 or below means the last page; a page beyond the limit would name pages past it.
  if (page > kMaxPages) throw ks::Fail("KS3-5002", "a page is 1 to 40");
  BriefService().AddAnswer(call.context, SignedIn(call), id,
                           {.answer_id = IntField(body, "answer_id"),
                            .insight_id = IntField(body, "insight_id"),
                            .page = page,
                            .chart = TextField(body, "chart"),
                            .title = TextField(body, "title")});
  WriteBriefView(call, 201, id);
}

store::Finding Server::BriefFinding(Call& call, int64_t brief_id) {
  const int64_t finding_id = PathId(call, "finding");
  // Searches this brief's findings only, so the id of a finding in another brief gives KS3-5004
  // like an unknown one. The loop variable is a reference into a temporary list that is about to
  // go, so the match is moved out.
  for (store::Finding& f : store::Findings(*app().store, brief_id)) {
    if (f.id == finding_id) return std::move(f);
  }
  throw ks::Fail("KS3-5004", "no such finding");
}

void Server::BriefUpdateFinding(Call& call) {
  const int64_t id = OwnedBrief(call).id;
  store::Finding finding = BriefFinding(call, id);
  const nlohmann::json body = Decode(call, kFindingKeys);
  const bool chart_changed = ApplyFinding(body, finding);
  // Has to come before the refresh, which gets just the brief's id and so can learn of the new
  // chart only from the store.
  store::UpdateFinding(*app().store, finding);
  if (chart_changed) BriefService().Refresh(call.context, SignedIn(call), id);
  WriteBriefView(call, 200, id);
}

void Server::BriefDeleteFinding(Call& call) {
  const int64_t id = OwnedBrief(call).id;
  // Turns an id that is not in this brief into KS3-5004 before the store is asked to delete
  // anything.
  const store::Finding finding = BriefFinding(call, id);
  store::DeleteFinding(*app().store, id, finding.id);
  WriteBriefView(call, 200, id);
}

void Server::BriefOrder(Call& call) {
  const int64_t id = OwnedBrief(call).id;
  const nlohmann::json body = Decode(call, {"order"});
  const auto it = body.find("order");
  if (it == body.end() || !it->is_array()) throw BadBody("order is a list of [finding, page]");
  std::vector<store::FindingPlace> places;
  // A body such as {"order": [[7, 1], [9, 2]]} puts finding 7 on page 1 and finding 9 on page 2.
  // All pairs are checked before the store is called, so one bad pair leaves the old order as it
  // was.
  for (const nlohmann::json& pair : *it) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
        !pair[1].is_number_integer()) {
      throw BadBody("order is a list of [finding, page]");
    }
    const int64_t page = pair[1].get<int64_t>();
    if (!PageInRange(page)) throw ks::Fail("KS3-5002", "a page is 1 to 40");
    places.emplace_back(pair[0].get<int64_t>(), page);
  }
  store::ReorderFindings(*app().store, id, places);
  WriteBriefView(call, 200, id);
}

void Server::BriefDeletePage(Call& call) {
  const store::ExecBrief brief = OwnedBrief(call);
  const int64_t page = PathId(call, "page");
  // With three pages, page 3 passes and page 4 is refused; with a single page, even page 1 is
  // refused, so a brief keeps at least one.
  const auto check = [page](const briefs::Settings& settings) {
    const auto count = static_cast<int64_t>(settings.pages.size());
    if (page > count || count < 2) {
      throw ks::Fail("KS3-5002", "no such page, or it is the only one");
    }
  };
  // An early refusal, before the findings are read and their new places worked out.
  check(briefs::SettingsOf(brief.settings));
  const std::vector<store::FindingPlace> places =
      PlacesWithout(store::Findings(*app().store, brief.id), page);
  // The moves and the page list are stored together: a failure leaves both as they were.
  try {
    store::ReorderFindingsAndEdit(*app().store, brief.id, places, [&](store::ExecBrief& stored) {
      briefs::Settings settings = briefs::SettingsOf(stored.settings);
      check(settings);  // another request may have removed a page meanwhile
      // Pages count from 1 and the vector from 0, so page 2 erases the element at index 1.
      settings.pages.erase(settings.pages.begin() + (page - 1));
      stored.settings = briefs::ToJson(settings).dump();
    });
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "no such brief");  // deleted since it was read
  }
  WriteBriefView(call, 200, brief.id);
}

void Server::BriefRefresh(Call& call) {
  const store::ExecBrief brief = OwnedBrief(call);
  // Both results go to the audit entry alone; the answer is 200 with the current view even when
  // some parts failed.
  const auto [ok, failed] = BriefService().Refresh(call.context, SignedIn(call), brief.id);
  Audit(call, "brief.refresh", brief.title,
        {{"brief_id", brief.id}, {"ok", ok}, {"failed", failed}});
  WriteBriefView(call, 200, brief.id);
}

void Server::BriefDownload(Call& call) {
  const store::ExecBrief brief = OwnedBrief(call);
  const std::string format(call.Query("format"));
  // An unknown format yields an empty type, which the next check turns into an error before Hourly
  // and the rendering. The literals last for the whole run, so the view stays valid until the
  // header is set.
  const std::string_view content_type =
      format == "pdf"    ? "application/pdf"
      : format == "pptx" ? "application/vnd.openxmlformats-officedocument."
                           "presentationml.presentation"
      : format == "docx" ? "application/vnd.openxmlformats-officedocument."
                           "wordprocessingml.document"
                         : "";
  if (content_type.empty()) throw ks::Fail("KS3-5002", "format is pdf, pptx or docx");
  Hourly(call, "brief.file");
  const store::User& user = SignedIn(call);
  briefs::BriefFile file = BriefService().File(call.context, user, brief, format);
  // The size is read here, before the bytes are moved into the response body below.
  Audit(call, "brief.download", brief.title,
        {{"brief_id", brief.id}, {"format", format}, {"bytes", file.bytes.size()}});
  AppObject().activity().Event(activity::CallContext{.user = user}, user, "download", 0,
                               nlohmann::json{{"brief_id", brief.id}, {"format", format}});
  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, content_type);
  // The name is letters, digits, "-", "_" and ".", so it needs no quoting.
  call.response.set(http::field::content_disposition, "attachment; filename=\"" + file.name + "\"");
  call.response.set(http::field::cache_control, "no-store");
  call.response.body() = std::move(file.bytes);
  // Must follow the body assignment, since the length header is taken from it.
  call.response.prepare_payload();
}

}  // namespace ks::api
