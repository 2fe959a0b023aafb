// The data-source routes of administrators and the sources list every signed-in person sees:
// listings, detail, usage, saving, deleting, testing, the stored catalogue and value samples.
#include "store/sources.h"

#include <absl/strings/str_join.h>
#include <re2/re2.h>

#include <algorithm>
#include <set>

#include "access/visibility.h"
#include "api/reply.h"
#include "api/server.h"
#include "api/source_json.h"
#include "app/app.h"
#include "app/source_cache.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "errcodes/error.h"
#include "plugin/errors.h"
#include "plugin/registry.h"

namespace ks::api {
namespace {

// Settings that tune a source without changing its endpoint: stored secrets survive changes
// to them.
const std::set<std::string, std::less<>>& TuningSettings() {
  // Allocated once and never freed, so no destructor runs at exit while another thread may still
  // read it. Plugins marks the fields named here with keeps_secrets.
  static const auto* names = new std::set<std::string, std::less<>>{"schemas",
                                                                    "tables",
                                                                    "query_timeout_seconds",
                                                                    "max_rows",
                                                                    "full_scan_row_limit",
                                                                    "max_concurrent",
                                                                    "read_uncommitted"};
  return *names;
}

// An absent or null key gives an empty map, so a caller that must tell "not sent" from "sent
// empty" checks the key itself first. Values are not converted: {"port": 5432} is refused,
// {"port": "5432"} is taken.
std::map<std::string, std::string> TextMap(const nlohmann::json& body, std::string_view key) {
  std::map<std::string, std::string> out;
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return out;
  if (!it->is_object()) throw BadBody(StrCat(key, " must be an object of texts"));
  for (const auto& [name, value] : it->items()) {
    if (!value.is_string()) throw BadBody(StrCat(key, ".", name, " must be a text"));
    out[name] = value.get<std::string>();
  }
  return out;
}

// Nothing when the field is absent or null, which an update takes as "keep what is stored". Only
// the shape is checked here, not whether the role or the groups exist.
std::optional<store::Visibility> VisibilityField(const nlohmann::json& body) {
  auto it = body.find("visibility");
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) throw BadBody("visibility must be an object");
  store::Visibility out;
  out.min_role = TextField(*it, "min_role");
  if (auto groups = it->find("groups"); groups != it->end() && !groups->is_null()) {
    if (!groups->is_array()) throw BadBody("visibility.groups must be a list of ids");
    for (const auto& id : *groups) {
      // A number written with a fraction, such as 2.0, is parsed as floating point and refused.
      if (!id.is_number_integer()) throw BadBody("visibility.groups must be a list of ids");
      out.groups.push_back(id.get<int64_t>());
    }
  }
  return out;
}

// What a source change or creation sent, after the handler filled it.
struct SourceIn {
  std::string plugin;
  std::string name;
  // The optional fields tell "not sent" from a sent value: UpdateSource fills an empty optional
  // from the stored source, but takes an empty map as the new settings.
  std::optional<std::map<std::string, std::string>> settings;
  std::map<std::string, std::string> secrets;
  std::vector<std::string> clear_secrets;
  std::optional<store::Visibility> visibility;
  std::optional<bool> enabled;
  // Empty means "not sent" on an update, as it does for the name.
  std::string schedule;
  bool test = false;
};

SourceIn ReadSourceIn(const Call& call) {
  nlohmann::json body = Decode(call, {"plugin", "name", "settings", "secrets", "clear_secrets",
                                      "visibility", "enabled", "schedule", "test"});
  SourceIn in;
  in.plugin = TextField(body, "plugin");
  in.name = TextField(body, "name");
  // Checked here because TextMap turns an absent key into an empty map, which would make an update
  // wipe the stored settings.
  if (auto it = body.find("settings"); it != body.end() && !it->is_null()) {
    in.settings = TextMap(body, "settings");
  }
  in.secrets = TextMap(body, "secrets");
  if (auto it = body.find("clear_secrets"); it != body.end() && !it->is_null()) {
    if (!it->is_array()) throw BadBody("clear_secrets must be a list of names");
    for (const auto& name : *it) {
      if (!name.is_string()) throw BadBody("clear_secrets must be a list of names");
      in.clear_secrets.push_back(name.get<std::string>());
    }
  }
  in.visibility = VisibilityField(body);
  if (auto it = body.find("enabled"); it != body.end() && !it->is_null()) {
    in.enabled = BoolField(body, "enabled");
  }
  in.schedule = TextField(body, "schedule");
  in.test = BoolField(body, "test");
  return in;
}

// Turns the request into what the source cache saves. UpdateSource fills the unsent fields first,
// so the defaults here matter for a creation: a new source is enabled unless the request says
// otherwise.
store::SourceSave SaveOf(const SourceIn& in, int64_t by) {
  store::SourceSave save;
  save.name = in.name;
  save.plugin = in.plugin;
  if (in.settings) save.settings = *in.settings;
  save.secrets = in.secrets;
  save.clear_secrets = in.clear_secrets;
  save.enabled = in.enabled.value_or(true);
  if (in.visibility) save.visibility = *in.visibility;
  save.schedule = in.schedule;
  save.by = by;
  return save;
}

// The audit detail of a save: never a secret value, only the names of secrets set.
nlohmann::ordered_json AuditDetail(const SourceIn& in) {
  nlohmann::ordered_json detail;
  detail["plugin"] = in.plugin;
  std::vector<std::string> set;
  for (const auto& [name, value] : in.secrets) {
    // A secret sent with an empty value is not reported as set.
    if (!value.empty()) set.push_back(name);
  }
  detail["secrets_set"] = set;  // std::map keeps byte order
  if (in.settings) {
    // Only these settings reach the audit log; a setting added elsewhere stays out of it until it
    // is named here.
    for (const char* key : {"host", "port", "database", "user", "auth", "read_uncommitted"}) {
      if (auto it = in.settings->find(key); it != in.settings->end()) detail[key] = it->second;
    }
  }
  if (in.visibility) {
    detail["visibility"] = {{"min_role", in.visibility->min_role},
                            {"groups", in.visibility->groups}};
  }
  return detail;
}

}  // namespace

// Handlers that save, delete, test or open a source go through here and fail with KS3-5004 when
// there is no app object. The listings read the store directly and work without it.
app::App& Server::AppObject() const {
  if (app().app == nullptr) {
    throw ks::Fail("KS3-5004", "this part of the app is not available in this build");
  }
  return *app().app;
}

// The list for people who use sources, so it holds less than ListSources: no settings, no secret
// names and no disabled sources. Snapshots and group names are read once before the loop and
// looked up for each source.
void Server::ListVisibleSources(Call& call) {
  store::Store& store = *app().store;
  std::vector<store::Source> all = store::Sources(store);
  std::map<int64_t, store::SourceSnapshot> snapshots;
  try {
    snapshots = store::Snapshots(store);
  } catch (const std::exception&) {
    // Best effort: the list still names every source, each shown as not yet tested.
  }
  // A call without a signed-in user passes a null pointer, and VisibleSources decides what that
  // may see.
  const store::User* user = call.user ? &*call.user : nullptr;
  const GroupNames names = ReadGroupNames(store);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const store::Source& source : access::VisibleSources(user, all)) {
    if (!source.enabled) continue;
    nlohmann::ordered_json entry = {{"id", source.id},
                                    {"name", source.name},
                                    {"plugin", source.plugin},
                                    {"status", source.status}};
    // With an unregistered plugin the entry has no "kind" at all, and without a snapshot it has no
    // counts.
    if (const plugin::Plugin* plugin = plugin::Get(source.plugin)) {
      entry["kind"] = plugin->Describe().kind;
    }
    if (auto it = snapshots.find(source.id); it != snapshots.end()) {
      entry["tables"] = it->second.tables;
      entry["columns"] = it->second.columns;
      entry["rows"] = it->second.rows;
    }
    // A source's page says who sees it, to everyone who sees it.
    entry["visible_to"] = VisibleTo(source.visibility.min_role, source.visibility.groups, names);
    list.push_back(std::move(entry));
  }
  WriteJson(call, 200, {{"sources", list}});
}

void Server::Plugins(Call& call) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // Each description is copied, so marking its fields below does not change the plugin's own
  // catalogue.
  for (plugin::Description description : plugin::Catalogue()) {
    for (plugin::Field& field : description.fields) {
      // Lets a form tell which settings can change while the stored secrets are kept.
      field.keeps_secrets = TuningSettings().contains(field.name);
    }
    list.push_back(plugin::ToJson(description));
  }
  WriteJson(call, 200, {{"plugins", list}});
}

void Server::ListSources(Call& call) {
  store::Store& store = *app().store;
  std::vector<store::Source> all = store::Sources(store);
  std::map<int64_t, store::SourceSnapshot> snapshots;
  try {
    snapshots = store::Snapshots(store);
  } catch (const std::exception&) {
    // Best effort: the list still names every source, each shown as not yet tested.
  }
  GroupNames names = ReadGroupNames(store);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // Administrators get every source, disabled ones included; one without a snapshot shows null
  // contents.
  for (const store::Source& source : all) {
    auto it = snapshots.find(source.id);
    list.push_back(SourceJson(
        source, it == snapshots.end() ? std::nullopt : std::optional(it->second), names));
  }
  WriteJson(call, 200, {{"sources", list}});
}

// The source itself must be found, else the answer is KS3-3001. The last test report is optional
// and comes from one of two places, chosen below.
void Server::GetSource(Call& call) {
  int64_t id = PathId(call, "id");
  store::Store& store = *app().store;
  store::Source source;
  try {
    source = store::FindSource(store, id, false);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-3001");
  }
  std::optional<store::SourceSnapshot> snapshot = SnapshotOf(store, id);
  nlohmann::ordered_json out = {{"source", SourceJson(source, snapshot, ReadGroupNames(store))}};
  std::optional<std::pair<std::string, std::optional<absl::Time>>> last;
  try {
    last = store::LastReport(store, id);
  } catch (const std::exception&) {
    // Best effort: the source is shown without its last test report.
  }
  auto parsed = [](std::string_view text) {
    return nlohmann::ordered_json::parse(text, nullptr, false);
  };
  // The last stored report goes first, and the snapshot's own report stands in when there is none.
  // With neither, the reply has no "report" and no "report_at".
  if (last && !last->first.empty()) {
    out["report"] = parsed(last->first);
    out["report_at"] = last->second ? nlohmann::ordered_json(FormatRFC3339Nano(*last->second))
                                    : nlohmann::ordered_json(nullptr);
  } else if (snapshot) {
    out["report"] = parsed(snapshot->report);
    out["report_at"] = FormatRFC3339Nano(snapshot->tested_at);
  }
  WriteJson(call, 200, out);
}

void Server::SourceUsage(Call& call) {
  int64_t id = PathId(call, "id");
  store::Store& store = *app().store;
  try {
    // Called only for its NotFound: an unknown id answers KS3-3001 and not an empty usage.
    store::FindSource(store, id, false);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-3001");
  }
  WriteJson(call, 200, {{"usage", store::ToJson(store::SourceUsageOf(store, id))}});
}

// Checks what was sent, saves, audits, then answers through RespondSource. Id 0 tells Save to make
// a new source, where UpdateSource passes the existing id.
void Server::CreateSource(Call& call) {
  SourceIn in = ReadSourceIn(call);
  RefuseSharedOnDesktop(app().desktop, in.visibility);
  if (in.plugin == "files") {
    throw ks::Fail("KS3-3005", "files are added by uploading them (POST /api/files)");
  }
  store::Source saved =
      AppObject().sources().Save(call.context, 0, SaveOf(in, call.user ? call.user->id : 0));
  // Written before RespondSource, because a failing test there throws and the source is already
  // saved by then.
  Audit(call, "source.create", saved.name, AuditDetail(in));
  RespondSource(call, saved.id, in.test);
}

// Fields that were not sent are taken from the stored source before SaveOf runs, since SaveOf
// would otherwise put its defaults in their place; an update without "enabled" would switch a
// disabled source back on. Secrets are not filled in: only those sent are passed to Save.
void Server::UpdateSource(Call& call) {
  int64_t id = PathId(call, "id");
  SourceIn in = ReadSourceIn(call);
  // Runs before the stored visibility is filled in, so it judges only what the client sent.
  RefuseSharedOnDesktop(app().desktop, in.visibility);
  store::Source stored;
  try {
    stored = store::FindSource(*app().store, id, false);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-3001");
  }
  if (!in.settings) in.settings = stored.settings;
  if (!in.visibility) in.visibility = stored.visibility;
  if (!in.enabled) in.enabled = stored.enabled;
  if (in.name.empty()) in.name = stored.name;
  // A files source keeps its stored schedule and a sent one is ignored without an error. The
  // stored value is not checked again.
  if (in.schedule.empty() || stored.plugin == "files") {
    in.schedule = stored.schedule;
  } else {
    // Compiled once, on first use. The hour needs two digits: "daily 07:30" passes, while "daily
    // 7:30" and "daily 24:00" are refused.
    static const re2::RE2 kSchedule("^(daily ([01][0-9]|2[0-3]):[0-5][0-9]|hourly|off)$");
    if (!re2::RE2::FullMatch(in.schedule, kSchedule)) {
      throw ks::Fail("KS3-5002", "a schedule is “daily HH:MM”, “hourly” or “off”")
          .WithExtra("field", "schedule");
    }
  }
  in.plugin = stored.plugin;  // a source never changes kind
  store::Source saved =
      AppObject().sources().Save(call.context, id, SaveOf(in, call.user ? call.user->id : 0));
  // The fields are filled in by now, so the detail shows the settings and visibility as saved, not
  // only what was sent.
  Audit(call, "source.update", saved.name, AuditDetail(in));
  RespondSource(call, saved.id, in.test);
}

// The shared end of CreateSource and UpdateSource. A test that throws turns the whole reply into
// an error, but its extras "saved" and "source_id" tell the client that the source exists, so it
// can go on with that id instead of creating a second one.
void Server::RespondSource(Call& call, int64_t id, bool test) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  if (test) {
    std::string actor = call.user ? call.user->username : "?";
    try {
      out["report"] =
          plugin::ToJson(AppObject().sources().Test(call.context, id, actor, call.client_ip));
    } catch (const std::exception& e) {
      // The source is saved either way: say so beside the test's failure, whatever it was.
      const ks::Error* coded = FindError(e);
      // A copy, so the extras are not added to the caught error. An error with a code keeps it;
      // another one becomes KS3-5001 with the original as its cause.
      ks::Error failure = coded != nullptr
                              ? *coded
                              : ks::Fail("KS3-5001", e.what()).WithCause(std::current_exception());
      failure.WithExtra("saved", true).WithExtra("source_id", id);
      throw failure;
    }
  }
  // Read again after the test, so the reply shows whatever the test stored.
  store::Source source = store::FindSource(*app().store, id, false);
  out["source"] = SourceJson(source, SnapshotOf(*app().store, id), ReadGroupNames(*app().store));
  WriteJson(call, 200, out);
}

void Server::DeleteSource(Call& call) {
  int64_t id = PathId(call, "id");
  // Delete returns the removed source, which gives the audit entry its name and plugin once the
  // source can no longer be looked up.
  store::Source gone = AppObject().sources().Delete(call.context, id);
  Audit(call, "source.delete", gone.name, {{"plugin", gone.plugin}});
  WriteJson(call, 200, {{"ok", true}});
}

// Tests a source that is already stored. Unlike in RespondSource, a thrown error passes on
// unchanged, as nothing was saved that the client must hear about.
void Server::TestSource(Call& call) {
  int64_t id = PathId(call, "id");
  std::string actor = call.user ? call.user->username : "?";
  plugin::TestReport report = AppObject().sources().Test(call.context, id, actor, call.client_ip);
  WriteJson(call, 200, {{"report", plugin::ToJson(report)}});
}

// Tests settings from the request without saving them as a source. The source_id goes along to the
// cache, so a test can refer to an existing source.
void Server::TestUnsaved(Call& call) {
  nlohmann::json body = Decode(call, {"plugin", "settings", "secrets", "source_id"});
  std::string plugin_id = TextField(body, "plugin");
  std::map<std::string, std::string> settings = TextMap(body, "settings");
  plugin::TestReport report = AppObject().sources().TestUnsaved(
      call.context, plugin_id, settings, TextMap(body, "secrets"), IntField(body, "source_id"));
  auto setting = [&settings](const char* key) {
    auto it = settings.find(key);
    return it == settings.end() ? std::string() : it->second;
  };
  // The entry is written after the test so that it can say whether it passed. It names the host,
  // database and user that were tried and leaves the secrets out.
  Audit(call, "source.test_unsaved", setting("host"),
        {{"plugin", plugin_id},
         {"ok", report.ok},
         {"database", setting("database")},
         {"user", setting("user")}});
  WriteJson(call, 200, {{"report", plugin::ToJson(report)}});
}

// Answers from the stored snapshot and does not open the source, so the catalogue is as old as
// tested_at says. A source without a snapshot gives KS3-3004.
void Server::SourceCatalog(Call& call) {
  int64_t id = PathId(call, "id");
  std::optional<store::SourceSnapshot> stored = SnapshotOf(*app().store, id);
  if (!stored) throw ks::Fail("KS3-3004");
  plugin::Snapshot snapshot = plugin::SnapshotFromJson(nlohmann::json::parse(stored->snapshot));
  nlohmann::ordered_json available = nlohmann::ordered_json::array();
  // A snapshot whose extra data has no "available", or a null one, yields an empty list, so the
  // client gets an array in these cases too.
  if (auto it = snapshot.extra.find("available"); it != snapshot.extra.end() && !it->is_null()) {
    available = *it;
  }
  std::string chosen;
  try {
    store::Source source = store::FindSource(*app().store, id, false);
    // Stays empty when the source has no "tables" setting.
    if (auto it = source.settings.find("tables"); it != source.settings.end()) chosen = it->second;
  } catch (const NotFound&) {
    // A source removed since its test has no chosen tables.
  }
  WriteJson(call, 200,
            {{"catalog", plugin::ToJson(snapshot.catalog)},
             {"tested_at", FormatRFC3339Nano(stored->tested_at)},
             {"server", stored->server},
             {"available", available},
             {"chosen", chosen}});
}

void Server::SourceSample(Call& call) {
  int64_t id = PathId(call, "id");
  nlohmann::json body = Decode(call, {"table", "column", "n"});
  std::string table = TextField(body, "table");
  std::string column = TextField(body, "column");
  int64_t n = IntField(body, "n");
  // A count out of range falls back to 25 and is not clamped: 500 gives 25, not 100. This also
  // keeps the cast to int below within range.
  if (n < 1 || n > 100) n = 25;
  // Opened outside the try block, so a failure to open keeps its own error and is not reported as
  // KS3-2004.
  app::OpenedSource opened = AppObject().sources().Open(call.context, id);
  std::vector<std::string> values;
  try {
    // A refusal for a personal column is caught ahead of the general handler, so it keeps its own
    // code KS3-3011.
    values = opened.source->Sample(call.context, table, column, static_cast<int>(n));
  } catch (const plugin::PersonalColumnError&) {
    throw ks::Fail("KS3-3011");
  } catch (const std::exception& e) {
    // Whatever the source's own sampling fails with is the source's answer, told as such.
    throw ks::Fail("KS3-2004", e.what()).WithCause(std::current_exception());
  }
  // Records how many values were shown and from which column, but not the values themselves.
  Audit(call, "source.sample", StrCat(table, ".", column),
        {{"source_id", id}, {"values", values.size()}});
  WriteJson(call, 200, {{"values", values}});
}

}  // namespace ks::api
