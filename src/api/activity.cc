// The read side of the activity record: everyone's own questions, downloads and model calls;
// for those who may see the activity (administrators and auditors) everyone's questions, the
// privacy flags and the hash chain's verdict.
//
// Two rules hold for every answer here. Another person's texts are shown with personal values
// masked, and looking at them is audited. SQL (in an entry's detail, or inside a model call's
// request and reply, which carry the schema and the model's SQL) reaches only those who may
// see SQL.
#include "store/activity.h"

#include <absl/strings/numbers.h>
#include <absl/time/time.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "access/visibility.h"
#include "activity/texts.h"
#include "api/activity_views.h"
#include "api/reply.h"
#include "api/server.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "logging/personal.h"
#include "store/activity_figures.h"
#include "store/ai_calls.h"
#include "store/users.h"

namespace ks::api {
namespace {

using nlohmann::ordered_json;

// The newest flags the reveal looks among.
constexpr int kRevealWindow = 500;

// A detail member of the wanted type, else its zero value.
std::string DetailText(const nlohmann::json& detail, std::string_view key) {
  auto it = detail.find(std::string(key));
  return it != detail.end() && it->is_string() ? it->get<std::string>() : std::string();
}
int64_t DetailInt(const nlohmann::json& detail, std::string_view key) {
  auto it = detail.find(std::string(key));
  if (it == detail.end() || !it->is_number()) return 0;
  return it->is_number_float() ? static_cast<int64_t>(it->get<double>()) : it->get<int64_t>();
}
bool DetailBool(const nlohmann::json& detail, std::string_view key) {
  auto it = detail.find(std::string(key));
  return it != detail.end() && it->is_boolean() && it->get<bool>();
}

bool Owns(const store::User& viewer, int64_t user_id) {
  return user_id != 0 && user_id == viewer.id;
}

// The text as the viewer may see it: another person's is masked.
std::string ShownText(const store::User& viewer, int64_t owner_id, std::string_view text) {
  return Owns(viewer, owner_id) ? std::string(text) : logging::MaskPersonal(text);
}

ordered_json ItemOf(const store::User& viewer, const store::ActivityEntry& entry) {
  const nlohmann::json& detail = entry.detail;
  auto calls = detail.find("ai_calls");
  ordered_json item = {
      {"id", entry.id},
      {"at", FormatRFC3339Nano(entry.at)},
      {"username", entry.username},
      {"source", entry.source_name},
      {"question", ShownText(viewer, entry.user_id, entry.text)},
      {"asked_by", DetailText(detail, "asked_by")},
      {"answered_by", DetailText(detail, "answered_by")},
      {"status", DetailText(detail, "status")},
      {"row_count", DetailInt(detail, "row_count")},
      {"millis", DetailInt(detail, "millis")},
      {"ai_calls", calls != detail.end() && calls->is_array() ? calls->size() : 0},
      {"sent_bytes", DetailInt(detail, "sent_bytes")},
      {"sent_to_cloud", DetailBool(detail, "sent_to_cloud")},
  };
  if (std::string code = DetailText(detail, "error_code"); !code.empty()) {
    item["error_code"] = code;
  }
  return item;
}

ordered_json CallRef(const store::AiCall& call) {
  ordered_json ref = store::ToJson(call);
  for (const char* key : {"trace", "user_id", "username", "request", "response"}) ref.erase(key);
  return ref;
}

ordered_json FlagItem(const store::ActivityFlag& flag) {
  ordered_json item = store::ToJson(flag);
  item["question"] = "";
  std::vector<logging::Found> found;
  ordered_json kinds = ordered_json::array();
  for (const store::FlagFound& place : flag.found) {
    found.push_back({place.kind, static_cast<int>(place.start), static_cast<int>(place.end)});
    kinds.push_back(activity::KindLabel(place.kind));
  }
  item["masked"] = logging::Mask(flag.question, found);
  item["kinds"] = std::move(kinds);
  return item;
}

// A page size from the query: 1 to 500, else 100.
int PageLimit(const Call& call) {
  int limit = 0;
  if (!absl::SimpleAtoi(call.Query("limit"), &limit) || limit < 1 || limit > 500) return 100;
  return limit;
}
int PageOffset(const Call& call) {
  int offset = 0;
  if (!absl::SimpleAtoi(call.Query("offset"), &offset) || offset < 0) return 0;
  return offset;
}

store::ActivityFilter FilterOf(const Call& call) {
  store::ActivityFilter filter;
  filter.source = call.Query("source");
  filter.by = call.Query("by");
  filter.text = call.Query("text");
  filter.limit = PageLimit(call);
  filter.offset = PageOffset(call);
  filter.since = ParseDay(call.Query("since"));
  if (std::optional<absl::Time> until = ParseDay(call.Query("until"))) {
    filter.until = *until + absl::Hours(24);
  }
  return filter;
}

// Another person's entry: its text and its SQL with personal values masked.
void MaskEntry(store::ActivityEntry& entry) {
  entry.text = logging::MaskPersonal(entry.text);
  if (auto sql = entry.detail.find("sql"); sql != entry.detail.end() && sql->is_string()) {
    *sql = logging::MaskPersonal(sql->get<std::string>());
  }
}

void RemoveSql(nlohmann::json& detail) {
  if (detail.is_object()) detail.erase("sql");
}

}  // namespace

std::optional<absl::Time> ParseDay(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  absl::Time day;
  std::string error;
  if (!absl::ParseTime("%Y-%m-%d", std::string(text), absl::UTCTimeZone(), &day, &error))
    return std::nullopt;
  return day;
}

bool OpeningDue(uint64_t generation, std::string_view user, std::string_view view, absl::Time now) {
  static std::mutex mu;
  static auto* opened = new std::map<std::string, absl::Time, std::less<>>();  // guarded by mu
  // Per process, as the sessions that poll are: the generation keeps two application objects
  // of one process (a restore on the desktop) from sharing a memory they never shared.
  std::string key = StrCat(generation, "\n", user, std::string_view("\0", 1), view);
  std::lock_guard lock(mu);
  auto it = opened->find(key);
  if (it != opened->end() && now - it->second < absl::Hours(1)) return false;
  (*opened)[std::move(key)] = now;
  return true;
}

void Server::AuditOpened(const Call& call, std::string_view view) {
  if (OpeningDue(app().generation, call.user->username, view, app().clock->Now())) {
    Audit(call, "activity.open", view);
  }
}

void Server::ActivityList(Call& call, const store::ActivityFilter& filter, ordered_json extra) {
  store::ActivityPage page = store::ActivityQuestions(*app().store, filter);
  ordered_json items = ordered_json::array();
  for (const store::ActivityEntry& entry : page.entries) items.push_back(ItemOf(*call.user, entry));
  ordered_json out = {{"items", std::move(items)}, {"total", page.total}};
  for (auto& [key, value] : extra.items()) out[key] = value;
  WriteJson(call, 200, out);
}

void Server::ActivityMine(Call& call) {
  store::ActivityFilter filter = FilterOf(call);
  filter.user_id = call.user->id;
  ActivityList(call, filter, ordered_json::object());
}

void Server::ActivityQuestions(Call& call) {
  store::ActivityFilter filter = FilterOf(call);
  if (std::string name = call.Query("user"); !name.empty()) {
    try {
      filter.user_id = store::UserByName(*app().store, name).id;
    } catch (const NotFound&) {
      WriteJson(call, 200, {{"items", ordered_json::array()}, {"total", 0}});
      return;
    }
  }
  AuditOpened(call, "questions");
  ordered_json people = ordered_json::array();
  try {
    for (const store::User& user : store::Users(*app().store)) people.push_back(user.username);
  } catch (const IoError& e) {
    // The names only fill the page's person filter: the list goes on without them.
    log().Warn("the people of the activity page could not be read",
               {slog::String("err", e.what())});
    people = ordered_json::array();
  }
  ActivityList(call, filter, {{"people", std::move(people)}});
}

void Server::ActivityDownloads(Call& call) {
  int64_t user_id = call.user->id;
  if (call.Query("all") == "1" && call.user->SeesActivity()) {
    AuditOpened(call, "downloads");
    user_id = 0;
  }
  store::DownloadPage page =
      store::Downloads(*app().store, user_id, PageLimit(call), PageOffset(call));
  ordered_json items = ordered_json::array();
  for (const store::DownloadEntry& entry : page.entries) {
    ordered_json item = {
        {"id", entry.id}, {"at", FormatRFC3339Nano(entry.at)}, {"username", entry.username}};
    if (entry.question_id != 0) item["question_id"] = entry.question_id;
    if (!entry.question.empty()) item["question"] = entry.question;
    item["detail"] = ordered_json::parse(entry.detail, nullptr, /*allow_exceptions=*/false);
    if (item["detail"].is_discarded()) item["detail"] = ordered_json::object();
    items.push_back(std::move(item));
  }
  WriteJson(call, 200, {{"items", std::move(items)}, {"total", page.total}});
}

void Server::ActivityEntry(Call& call) {
  const int64_t id = PathId(call, "id");
  const store::User& viewer = *call.user;
  std::optional<store::ActivityEntry> found;
  try {
    found = store::ActivityEntryById(*app().store, id);
  } catch (const NotFound&) {
    // Answered below as any entry the viewer may not open; a store fault travels on.
  }
  if (!found || found->kind != "question" ||
      !(viewer.SeesActivity() || Owns(viewer, found->user_id))) {
    throw ks::Fail("KS3-5004", "no such question in the activity");
  }
  store::ActivityEntry& entry = *found;
  const bool owner = Owns(viewer, entry.user_id);
  if (!owner) Audit(call, "activity.view", std::to_string(entry.id), {{"of", entry.username}});

  std::vector<store::ActivityEntry> trail = store::ActivityTrace(*app().store, entry.trace);
  ordered_json calls = ordered_json::array();
  for (const store::AiCall& ai : store::AiCallsOfTrace(*app().store, entry.trace)) {
    calls.push_back(CallRef(ai));
  }
  std::vector<store::ActivityEntry> after;
  if (entry.question_id != 0) {
    try {
      after = store::ActivityQuestionEvents(*app().store, entry.question_id, entry.id);
    } catch (const IoError& e) {
      // The events after the question are a footnote to the page: it is shown without them.
      log().Warn("activity events unreadable", {slog::String("err", e.what())});
    }
  }
  if (!access::SeesSql(&viewer) && !viewer.SeesActivity()) {
    RemoveSql(entry.detail);
    for (store::ActivityEntry& step : trail) RemoveSql(step.detail);
    for (store::ActivityEntry& event : after) RemoveSql(event.detail);
  }
  if (!owner) {
    // The trail holds the question entry again, SQL and all: masked alike.
    MaskEntry(entry);
    for (store::ActivityEntry& step : trail) MaskEntry(step);
  }
  ordered_json trail_json = ordered_json::array();
  for (const store::ActivityEntry& step : trail) trail_json.push_back(store::ToJson(step));
  ordered_json after_json = ordered_json::array();
  for (const store::ActivityEntry& event : after) after_json.push_back(store::ToJson(event));
  ordered_json item = ItemOf(viewer, entry);
  WriteJson(call, 200,
            {{"entry", store::ToJson(entry)},
             {"item", std::move(item)},
             {"trail", std::move(trail_json)},
             {"after", std::move(after_json)},
             {"ai_calls", std::move(calls)}});
}

void Server::ActivityAiCall(Call& call) {
  const int64_t id = PathId(call, "id");
  const store::User& viewer = *call.user;
  std::optional<store::AiCall> found;
  try {
    found = store::AiCallById(*app().store, id);
  } catch (const NotFound&) {
    // Answered below as any call the viewer may not open; a store fault travels on.
  }
  if (!found || !(viewer.SeesActivity() || Owns(viewer, found->user_id))) {
    throw ks::Fail("KS3-5004", "no such request in the activity");
  }
  store::AiCall& ai = *found;
  const bool owner = Owns(viewer, ai.user_id);
  if (!owner) {
    Audit(call, "activity.view_ai_call", std::to_string(ai.id), {{"of", ai.username}});
  }
  std::string question;
  if (!ai.trace.empty()) {
    try {
      for (const store::ActivityEntry& step : store::ActivityTrace(*app().store, ai.trace)) {
        if (step.kind == "question") question = step.text;
      }
    } catch (const IoError& e) {
      // The question only titles the page: it is shown without one.
      log().Warn("activity trace unreadable", {slog::String("err", e.what())});
    }
  }
  auto mask = [&](std::string text) { return owner ? text : logging::MaskPersonal(text); };
  ordered_json out;
  // The request holds the schema and the reply the model's SQL: only for those who may see SQL.
  if (access::SeesSql(&viewer) || viewer.SeesActivity()) {
    ordered_json parts = nullptr;
    if (auto read = activity::RequestParts(ai.request)) {
      parts = ordered_json::array();
      for (const activity::RequestPart& part : *read) {
        parts.push_back({{"role", part.role}, {"text", mask(part.text)}});
      }
    }
    std::string reply = mask(activity::ReplyText(ai.response));
    ai.request = mask(ai.request);
    ai.response = mask(ai.response);
    out = {{"call", store::ToJson(ai)}, {"parts", std::move(parts)}, {"reply", std::move(reply)}};
  } else {
    ordered_json shown = store::ToJson(ai);
    shown.erase("request");
    shown.erase("response");
    out = {{"call", std::move(shown)}};
  }
  out["question"] = mask(question);
  out["masked"] = !owner;
  WriteJson(call, 200, out);
}

void Server::ActivityFlags(Call& call) {
  store::FlagFilter filter;
  filter.status = call.Query("status");
  filter.limit = PageLimit(call);
  filter.offset = PageOffset(call);
  if (std::string name = call.Query("user"); !name.empty()) {
    try {
      filter.user_id = store::UserByName(*app().store, name).id;
    } catch (const NotFound&) {
      filter.user_id = -1;  // nobody's flags
    }
  }
  store::FlagPage page = store::Flags(*app().store, filter);
  AuditOpened(call, "flags");
  ordered_json items = ordered_json::array();
  for (const store::ActivityFlag& flag : page.flags) items.push_back(FlagItem(flag));
  auto counts = [&](std::string_view status) -> ordered_json {
    try {
      ordered_json out = ordered_json::object();
      for (const auto& [name, count] : store::FlagCounts(*app().store, status)) out[name] = count;
      return out;
    } catch (const IoError& e) {
      // The page shows "no figure" for a count it could not read.
      log().Warn("flag counts unreadable", {slog::String("err", e.what())});
      return nullptr;
    }
  };
  WriteJson(call, 200,
            {{"items", std::move(items)},
             {"total", page.total},
             {"open_by_person", counts("open")},
             {"coached_by_person", counts("coached")}});
}

void Server::ActivityFlagCoached(Call& call) {
  const int64_t id = PathId(call, "id");
  nlohmann::json body = Decode(call, {"coached"});
  const bool coached =
      body.contains("coached") && !body["coached"].is_null() ? BoolField(body, "coached") : true;
  try {
    store::SetFlagCoached(*app().store, id, coached, call.user->username);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-5004", "no such flag");
  }
  Audit(call, coached ? "activity.flag_coached" : "activity.flag_reopened", std::to_string(id));
  WriteJson(call, 200, {{"ok", true}});
}

void Server::ActivityFlagReveal(Call& call) {
  const int64_t id = PathId(call, "id");
  store::FlagPage page = store::Flags(*app().store, {.limit = kRevealWindow});
  for (const store::ActivityFlag& flag : page.flags) {
    if (flag.id != id) continue;
    Audit(call, "activity.flag_reveal", std::to_string(id), {{"of", flag.username}});
    WriteJson(call, 200, {{"question", flag.question}});
    return;
  }
  throw ks::Fail("KS3-5004", "no such flag");
}

void Server::ActivityChain(Call& call) {
  const bool full = call.Query("full") == "1";
  if (full) Audit(call, "activity.chain_full", "");
  WriteJson(call, 200, store::ToJson(store::CheckActivityChain(*app().store, full)));
}

}  // namespace ks::api
