// The administrators' health pages: the program and its sources at a glance, the environment
// report as a download, the state of each source with its refresh schedule, the problems that
// need attention, the quick fix for a full disk (old backups removed) and, on the desktop, the
// upload limit.
#include <absl/time/time.h>
#include <re2/re2.h>

#include <map>
#include <string>
#include <vector>

#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "app/environment.h"
#include "app/model_status.h"
#include "backup/manager.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/text.h"
#include "base/time.h"
#include "brand/brand.h"
#include "errcodes/error.h"
#include "learn/learner.h"
#include "logging/recent.h"
#include "plugin/registry.h"
#include "problems/problems.h"
#include "store/sources.h"
#include "store/sqlite.h"

namespace ks::api {
namespace {

using nlohmann::ordered_json;

// 1,048,576 bytes. The 64-bit type matters: the largest upload limit, 2048 MB, is 2,147,483,648
// bytes, one more than a signed 32-bit integer holds.
constexpr int64_t kMiB = 1 << 20;
// Both bounds are allowed values: UploadLimit accepts 10 and 2048 and refuses 9 and 2049.
constexpr int64_t kLeastUploadMb = 10;
constexpr int64_t kMostUploadMb = 2048;
constexpr int kHealthErrorLines = 50;
// Used by ProblemFacts to count the old backups and by FreeSpace to remove them. The two must
// share it, or the problem list would offer to free something other than what the fix removes.
constexpr int kBackupsKeptByFreeSpace = 2;
// Shown when the setting brief.default_schedule is absent; it has to be a form that
// SchedulePattern accepts.
constexpr std::string_view kDefaultSchedule = "daily 06:00";
constexpr std::string_view kScheduleNote =
    "The brief and boards of each source are worked out on its schedule (the server's time). "
    "Files refresh when they are replaced.";

// The platform this program was built for.
constexpr std::string_view kBuildOs = "linux";
#if defined(__x86_64__)
constexpr std::string_view kBuildArch = "amd64";
#elif defined(__aarch64__)
constexpr std::string_view kBuildArch = "arm64";
#else
constexpr std::string_view kBuildArch = "unknown";
#endif

// The pattern is compiled on the first call and shared from then on. It wants two digits for the
// hour and the minute: "daily 06:00" and "daily 23:59" match, "daily 6:00" and "daily 24:00" do
// not.
const RE2& SchedulePattern() {
  static const RE2 pattern("^(daily ([01][0-9]|2[0-3]):[0-5][0-9]|hourly|off)$");
  return pattern;
}

// The short form for the overview page; SourceDetails gives the longer one. "checked_at" is left
// out, not null, for a source without a check time.
ordered_json SourceHealth(const store::Source& s) {
  ordered_json out{{"id", s.id},
                   {"name", s.name},
                   {"plugin", s.plugin},
                   {"status", s.status},
                   {"detail", s.status_detail}};
  if (s.checked_at) out["checked_at"] = FormatRFC3339Nano(*s.checked_at);
  return out;
}

// "Connection: check the host name" for the first failed check; empty when none failed.
std::string FirstFailure(const plugin::TestReport& report) {
  for (const plugin::Check& check : report.checks) {
    // Checks with any other status are passed over, so the report's order decides which failure is
    // shown.
    if (check.status != plugin::kCheckFail) continue;
    return check.advice.empty() ? check.label : StrCat(check.label, ": ", check.advice);
  }
  return "";
}

// The last stored connection test in the page's form. Nothing comes back when the source is gone,
// was never tested, or has a stored report that is not JSON or not a test report; one bad report
// therefore costs its source a single field and not the whole page.
std::optional<ordered_json> LastTest(store::Store& store, int64_t source_id) {
  std::optional<std::pair<std::string, std::optional<absl::Time>>> stored;
  try {
    stored = store::LastReport(store, source_id);
  } catch (const NotFound&) {  // removed while the page was gathered
    return std::nullopt;
  }
  if (!stored) return std::nullopt;
  // The last argument turns exceptions off: bad text gives a discarded value, which the next line
  // tests for.
  const nlohmann::json json = nlohmann::json::parse(stored->first, nullptr, false);
  if (json.is_discarded()) return std::nullopt;
  plugin::TestReport report;
  try {
    report = plugin::TestReportFromJson(json);
  } catch (const InvalidArgument&) {  // an unreadable report shows no last test
    return std::nullopt;
  }
  ordered_json out;
  // A report stored without a time still counts as a test; its "at" is then null.
  out["at"] = stored->second ? ordered_json(FormatRFC3339Nano(*stored->second)) : ordered_json();
  out["ok"] = report.ok;
  out["ms"] = report.duration_ms;
  out["failed"] = FirstFailure(report);
  return out;
}

// The caller reads `snapshots` once for all sources, while LastTest reads the store for each
// source. Fields whose facts are missing are left out of the object.
ordered_json SourceDetails(store::Store& store, const store::Source& s,
                           const std::map<int64_t, store::SourceSnapshot>& snapshots) {
  ordered_json out{{"id", s.id},
                   {"name", s.name},
                   {"plugin", s.plugin},
                   {"status", s.status},
                   {"detail", s.status_detail},
                   {"schedule", s.plugin == "files" ? std::string("when_replaced") : s.schedule},
                   {"enabled", s.enabled}};
  // A source can name a plugin that is not registered; it is then listed without "plugin_name" and
  // "kind".
  if (const plugin::Plugin* p = plugin::Get(s.plugin)) {
    const plugin::Description d = p->Describe();
    out["plugin_name"] = d.name;
    out["kind"] = d.kind;
  }
  if (s.checked_at) out["checked_at"] = FormatRFC3339Nano(*s.checked_at);
  // The snapshot gives the time of the last success, whereas "last_test" below may describe a
  // later failure; the two can differ.
  if (auto it = snapshots.find(s.id); it != snapshots.end()) {
    out["last_ok_at"] = FormatRFC3339Nano(it->second.tested_at);
    out["server"] = it->second.server;
  }
  if (std::optional<ordered_json> last = LastTest(store, s.id)) out["last_test"] = *last;
  return out;
}

// Only a SqliteError is turned into an empty map; any other exception still fails the request.
std::map<int64_t, store::SourceSnapshot> SnapshotsOrNone(store::Store& store,
                                                         const slog::Logger& log) {
  try {
    return store::Snapshots(store);
  } catch (const store::SqliteError& e) {  // the sources show without their last success
    log.Warn("reading source snapshots for the health page failed",
             {slog::String("err", e.what())});
    return {};
  }
}

// Only builds the error; the caller has to throw it. The extra names the request field at fault.
Error ScheduleRefusal(std::string detail) {
  return ks::Fail("KS3-5002", std::move(detail)).WithExtra("field", "schedule");
}

}  // namespace

void Server::AdminHealth(Call& call) {
  store::Store& store = *app().store;
  ordered_json sources = ordered_json::array();
  // Not caught here: if the sources cannot be read, the whole request fails, unlike in
  // ProblemFacts, which goes on without them.
  for (const store::Source& s : store::Sources(store)) sources.push_back(SourceHealth(s));
  app::App& application = AppObject();
  const settings::Settings& cfg = *app().settings;
  const brand::Support& support = brand::Current().support;
  // "max_upload_mb" is a whole-number division, so a limit of 1,572,864 bytes (1.5 MiB) would show
  // as 1.
  ordered_json out{
      {"version", app().version},
      {"edition", app().desktop ? "desktop" : "server"},
      {"uptime_seconds", absl::ToInt64Seconds(application.Uptime())},
      {"data_dir", cfg.data_dir},
      {"log_dir", cfg.log_dir},
      {"settings_file", cfg.file},
      {"listen", cfg.listen},
      {"schema_version", store.SchemaVersion()},
      {"os", kBuildOs},
      {"arch", kBuildArch},
      {"compiler", StrCat("g++ ", __VERSION__)},
      {"max_upload_mb", application.MaxUpload() / kMiB},
      {"result_ttl_minutes", absl::ToInt64Minutes(cfg.result_ttl)},
      {"default_port", 8930},
      {"sources", std::move(sources)},
      {"model", app::ToJson(application.models().Status(call.context))},
      {"matching", MatchingState(call)},
      {"support", {{"email", support.email}, {"phone", support.phone}, {"url", support.url}}},
  };
  WriteJson(call, 200, out);
}

ordered_json Server::MatchingState(const Call& call) {
  // The shared pointer keeps the learner alive for the length of the call. Without one, the fixed
  // answer below says that matching goes by words.
  if (std::shared_ptr<learn::Learner> learner = AppObject().Service<learn::Learner>()) {
    return learner->MatchingStatus(call.context, /*test=*/true);
  }
  return {{"by", "words"}, {"text", "verified answers are matched by words"}};
}

void Server::EnvironmentReport(Call& call) {
  // The report is made before the audit entry, so a report that fails is not recorded as taken.
  const ordered_json report = app().environment_report(call.context, call.user->username);
  Audit(call, "environment.report", "");
  // In UTC, whatever the server's time zone: 14:07:09 UTC ends the stamp in "-140709".
  const std::string stamp =
      absl::FormatTime("%Y%m%d-%H%M%S", app().clock->Now(), absl::UTCTimeZone());
  const std::string name = StrCat(brand::Current().file_prefix, "-environment-", stamp);
  // Any other value, or none, gives the text form.
  const bool as_json = call.Query("format") == "json";
  // Set ahead of the branch because both forms are sent as a download; only the extension differs.
  call.response.set(http::field::content_disposition,
                    StrCat("attachment; filename=\"", name, as_json ? ".json" : ".txt", "\""));
  if (as_json) {
    WriteJson(call, 200, report);
    return;
  }
  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, "text/plain; charset=utf-8");
  // The report is an ordered_json and the text writer is handed a plain json; dumping and parsing
  // again converts one into the other.
  call.response.body() = app::EnvironmentText(nlohmann::json::parse(report.dump()));
  call.response.prepare_payload();
}

// Also the reply of SetSchedule, so the page can redraw from the answer to a change without a
// second request.
void Server::WriteHealthDetails(Call& call) {
  store::Store& store = *app().store;
  const std::vector<store::Source> all = store::Sources(store);
  const std::map<int64_t, store::SourceSnapshot> snapshots = SnapshotsOrNone(store, log());
  ordered_json sources = ordered_json::array();
  for (const store::Source& s : all) sources.push_back(SourceDetails(store, s, snapshots));
  ordered_json errors = ordered_json::array();
  // At most 50 lines, of level WARN and above.
  for (const logging::LogLine& line : logging::RecentLog(
           app().settings->log_dir, brand::Current().file_stem, "WARN", kHealthErrorLines)) {
    errors.push_back(line.ToJson());
  }
  WriteJson(call, 200,
            {{"sources", std::move(sources)},
             {"default_schedule", store.Setting("brief.default_schedule", kDefaultSchedule)},
             {"schedule_note", kScheduleNote},
             {"errors", std::move(errors)}});
}

void Server::HealthDetails(Call& call) { WriteHealthDetails(call); }

// The schedule's form is checked before the source is looked up, so a malformed schedule is
// refused as such even for an unknown id.
void Server::SetSchedule(Call& call) {
  const int64_t id = PathId(call, "id");
  const nlohmann::json body = Decode(call, {"schedule"});
  const std::string schedule(TrimSpace(TextField(body, "schedule")));
  if (!RE2::FullMatch(schedule, SchedulePattern())) {
    throw ScheduleRefusal("a schedule is “daily HH:MM”, “hourly” or “off”");
  }
  store::Store& store = *app().store;
  store::Source source;
  try {
    // The secrets stay closed: only the name, the plugin and the present schedule are needed.
    source = store::FindSource(store, id, /*open_secrets=*/false);
  } catch (const NotFound&) {
    throw ks::Fail("KS3-3001");
  }
  if (source.plugin == "files") {
    throw ScheduleRefusal(
        "a source loaded from a file has no schedule: its brief and boards are worked out again "
        "when the file is replaced");
  }
  store::SetSourceSchedule(store, id, schedule);
  // `source` was read before the change, so its schedule is still the former one and can be
  // recorded as "was".
  Audit(call, "source.schedule", source.name, {{"schedule", schedule}, {"was", source.schedule}});
  WriteHealthDetails(call);
}

// Collects what problems::Find judges. The sources and the disk may fail to be read without
// failing the list: their fields then keep what they had, and the other facts are still gathered.
problems::Input Server::ProblemFacts(const Call& call) {
  app::App& application = AppObject();
  problems::Input in;
  in.now = app().clock->Now();
  const app::ModelStatus model = application.models().Status(call.context);
  in.model_state = model.state;
  in.model_text = model.text;
  try {
    for (const store::Source& s : store::Sources(*app().store)) {
      in.sources.push_back({s.id, s.name, s.status, s.status_detail});
    }
  } catch (const store::SqliteError& e) {  // the list is drawn without the sources' problems
    log().Warn("listing sources for the problem list failed", {slog::String("err", e.what())});
  }
  try {
    const DiskSpace space = VolumeSpace(app().settings->data_dir);
    in.disk_free = static_cast<uint64_t>(space.free_bytes);
    in.disk_total = static_cast<uint64_t>(space.total_bytes);
  } catch (const IoError&) {  // zero reads as unknown
  }
  // Set ahead of the return below, so it is filled in even when there is no backup manager.
  in.backup.started = app().opened_at;
  if (app().backups == nullptr) return in;
  const std::vector<backup::Info> backups = app().backups->List();
  // Counts what lies beyond the first two in List's order, which is right only with the newest
  // first. With five backups, indexes 2, 3 and 4 give old_backups 3 and the sum of their bytes;
  // with two or fewer both stay as they were.
  for (size_t i = kBackupsKeptByFreeSpace; i < backups.size(); ++i) {
    ++in.old_backups;
    in.old_backup_bytes += backups[i].bytes;
  }
  const backup::Status status = app().backups->Status();
  in.backup.every_hours = status.every_hours;
  if (status.last) in.backup.last = status.last->created_at;
  in.backup.last_error = status.last_error;
  if (status.last_error_at) in.backup.last_error_at = *status.last_error_at;
  return in;
}

void Server::HealthProblems(Call& call) {
  WriteJson(call, 200, {{"problems", problems::ToJson(problems::Find(ProblemFacts(call)))}});
}

// Without a backup manager, or with nothing old enough to remove, this still succeeds and answers
// "removed" null and "bytes" 0.
void Server::FreeSpace(Call& call) {
  ordered_json removed = nullptr;
  int64_t bytes = 0;
  if (app().backups != nullptr) {
    const backup::Manager::Removed done = app().backups->RemoveOld(kBackupsKeptByFreeSpace);
    if (!done.names.empty()) removed = done.names;
    bytes = done.bytes;
  }
  Audit(call, "backup.free_space", "", {{"removed", removed}, {"bytes", bytes}});
  // The problems are worked out after the removal, so the reply already reflects the space gained
  // and the backups gone.
  WriteJson(call, 200,
            {{"removed", removed},
             {"bytes", bytes},
             {"problems", problems::ToJson(problems::Find(ProblemFacts(call)))}});
}

void Server::UploadLimit(Call& call) {
  if (!app().desktop) {
    throw ks::Fail("KS3-5002",
                   "on a server, set the upload limit in the Manager (Settings): it is the "
                   "settings file's");
  }
  const nlohmann::json body = Decode(call, {"mb"});
  // The bounds are checked on the number of megabytes, before it is multiplied into bytes.
  const int64_t mb = IntField(body, "mb");
  if (mb < kLeastUploadMb || mb > kMostUploadMb) {
    throw ks::Fail("KS3-5002", StrCat(kLeastUploadMb, " to ", kMostUploadMb, " MB"));
  }
  app::App& application = AppObject();
  // Stored first, then applied to the running program: if the store throws, the limit in force
  // stays as it was.
  app().store->SetSetting("files.max_upload_mb", std::to_string(mb), call.user->username);
  // Has to be read before SetMaxUpload, or the audit entry would show the new limit as the old one
  // too.
  const int64_t from_mb = application.MaxUpload() / kMiB;
  application.SetMaxUpload(mb * kMiB);
  Audit(call, "settings.upload_limit", "", {{"from_mb", from_mb}, {"to_mb", mb}});
  WriteJson(call, 200, {{"max_upload_mb", mb}});
}

}  // namespace ks::api
