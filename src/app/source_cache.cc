#include "app/source_cache.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include <utility>

#include "app/app.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "files/core/text_forms.h"
#include "plugin/registry.h"
#include "store/audit.h"
#include "store/source_binding.h"
#include "store/store.h"
#include "vault/vault.h"

namespace ks::app {
namespace {

constexpr absl::Time kNoSnapshot = absl::InfinitePast();

// The registered kind, or "KS3-3008" naming the id.
const plugin::Plugin& KindOf(std::string_view plugin_id) {
  const plugin::Plugin* kind = plugin::Get(plugin_id);
  if (kind == nullptr) throw Fail("KS3-3008", std::string(plugin_id));
  return *kind;
}

// A source shared by the cache and its callers; closed when the last holder lets go.
std::shared_ptr<plugin::Source> Shared(std::unique_ptr<plugin::Source> source) {
  return std::shared_ptr<plugin::Source>(source.release(), [](plugin::Source* opened) {
    try {
      opened->Close();
    } catch (...) {
      // A failed close changes nothing for anyone.
    }
    delete opened;
  });
}

// Reads a stored source; unknown gives "KS3-3001", a secret that does not open "KS3-5003".
store::Source ReadSource(store::Store& store, int64_t source_id, bool open_secrets) {
  try {
    return store::FindSource(store, source_id, open_secrets);
  } catch (const std::exception& e) {
    // The kinds are tested through any wrapping; every other failure goes on unchanged.
    if (Is<NotFound>(e)) throw Fail("KS3-3001");
    if (Is<vault::DecryptError>(e)) throw Fail("KS3-5003").WithCause(std::current_exception());
    throw;
  }
}

std::optional<store::SourceSnapshot> ReadSnapshot(store::Store& store, int64_t source_id) {
  try {
    return store::FindSnapshot(store, source_id);
  } catch (const NotFound&) {
    return std::nullopt;
  }
}

// Store errors of a save as coded errors.
[[noreturn]] void ThrowStoreError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    // Translates the store's kinds, tested through any wrapping.
    if (FindError(e) != nullptr) throw;
    if (Is<AlreadyExists>(e)) throw Fail("KS3-3007");
    if (Is<NotFound>(e)) throw Fail("KS3-3001");
    throw Fail("KS3-3005", e.what()).WithCause(error);
  }
}

std::string SettingOf(const store::Source& source, const std::string& key) {
  auto found = source.settings.find(key);
  return found == source.settings.end() ? std::string() : found->second;
}

// The dataset ids of a comma-separated list; pieces that do not read are skipped.
std::vector<int64_t> DatasetIds(std::string_view list, bool positive_only) {
  std::vector<int64_t> ids;
  for (absl::string_view piece : absl::StrSplit(ToAbsl(list), ',')) {
    int64_t id = 0;
    if (!absl::SimpleAtoi(absl::StripAsciiWhitespace(piece), &id)) continue;
    if (positive_only && id <= 0) continue;
    ids.push_back(id);
  }
  return ids;
}

// The name of a file without its extension; a name whose only full stop leads keeps it.
std::string WithoutExtension(const std::string& file_name) {
  const size_t dot = file_name.rfind('.');
  return dot == std::string::npos || dot == 0 ? file_name : file_name.substr(0, dot);
}

// A stored snapshot, or none when its text does not decode (written by an older program, or
// damaged): it then counts as no snapshot.
std::optional<plugin::Snapshot> DecodeSnapshot(std::string_view text) {
  try {
    return plugin::SnapshotFromJson(nlohmann::json::parse(text));
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  } catch (const InvalidArgument&) {
    return std::nullopt;
  }
}

template <class Fn>
auto Coded(Fn&& fn) -> decltype(fn()) {
  try {
    return fn();
  } catch (const std::exception& e) {
    // A kind's refusal of a source, in the kind's own words, is the coded refusal of the form.
    throw InvalidError(e, std::current_exception());
  }
}

}  // namespace

Error InvalidError(const std::exception& e, std::exception_ptr cause) {
  if (const auto* invalid = As<plugin::Invalid>(e)) {
    std::string detail =
        invalid->field().empty() ? invalid->reason() : invalid->field() + ": " + invalid->reason();
    return Fail("KS3-3005", std::move(detail))
        .WithCause(cause)
        .WithExtra("field", invalid->field());
  }
  return Fail("KS3-3005", e.what()).WithCause(cause);
}

std::string FirstLine(std::string_view text) {
  for (absl::string_view line : absl::StrSplit(ToAbsl(text), '\n')) {
    std::string_view trimmed = TrimSpace(ToStd(line));
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return "";
}

std::string FirstFailure(const plugin::TestReport& report) {
  for (const plugin::Check& check : report.checks) {
    if (check.status != plugin::kCheckFail) continue;
    return check.label + ": " + (check.advice.empty() ? FirstLine(check.detail) : check.advice);
  }
  return "";
}

bool SameTables(std::string_view stored_json, const plugin::Snapshot& fresh) {
  const std::optional<plugin::Snapshot> stored = DecodeSnapshot(stored_json);
  if (!stored) return false;
  const auto& before = stored->catalog.tables;
  const auto& after = fresh.catalog.tables;
  if (before.size() != after.size()) return false;
  for (size_t index = 0; index < before.size(); ++index) {
    if (plugin::Ref(before[index]) != plugin::Ref(after[index]) ||
        before[index].row_estimate != after[index].row_estimate) {
      return false;
    }
  }
  return true;
}

plugin::Config SourceCache::ConfigOf(const store::Source& source) {
  plugin::Config config;
  config.name = source.name;
  config.settings = source.settings;
  config.secrets = source.secrets;
  for (const std::string& column : store::PersonalColumns(app_.store(), source.id)) {
    config.personal[column] = true;
  }
  if (std::optional<store::SourceSnapshot> stored = ReadSnapshot(app_.store(), source.id)) {
    config.snapshot = DecodeSnapshot(stored->snapshot);
  }
  config.desktop = app_.desktop();
  return config;
}

OpenedSource SourceCache::Open(const Context&, int64_t source_id) {
  store::Source stored = ReadSource(app_.store(), source_id, true);
  const plugin::Plugin& kind = KindOf(stored.plugin);
  std::optional<store::SourceSnapshot> snapshot = ReadSnapshot(app_.store(), source_id);
  const absl::Time tested = snapshot ? snapshot->tested_at : kNoSnapshot;
  // A stale or replaced source is let go only after the lock is released, so that its close
  // (when nobody else holds it) never runs under the lock.
  std::shared_ptr<plugin::Source> stale;
  {
    std::lock_guard lock(mu_);
    auto found = open_.find(source_id);
    if (found != open_.end()) {
      if (found->second.updated == stored.updated_at && found->second.tested == tested) {
        return {found->second.source, std::move(stored)};
      }
      stale = std::move(found->second.source);
      open_.erase(found);
    }
  }
  plugin::Config config = ConfigOf(stored);
  std::shared_ptr<plugin::Source> opened = Coded([&] { return Shared(kind.Open(config)); });
  std::lock_guard lock(mu_);
  Entry& entry = open_[source_id];
  stale = std::move(entry.source);  // a concurrent first use may have stored one; the last wins
  entry = {opened, stored.updated_at, tested};
  return {std::move(opened), std::move(stored)};
}

void SourceCache::Forget(int64_t source_id) {
  std::shared_ptr<plugin::Source> dropped;  // closed (when unused) after the lock is released
  std::lock_guard lock(mu_);
  auto found = open_.find(source_id);
  if (found == open_.end()) return;
  dropped = std::move(found->second.source);
  open_.erase(found);
}

void SourceCache::CloseAll() {
  std::map<int64_t, Entry> dropped;
  {
    std::lock_guard lock(mu_);
    dropped.swap(open_);
  }
}

plugin::TestReport SourceCache::Test(const Context& ctx, int64_t source_id, std::string_view actor,
                                     std::string_view ip) {
  OpenedSource opened = Open(ctx, source_id);
  store::Store& store = app_.store();
  plugin::TestReport report = Coded([&] { return opened.source->Test(ctx); });

  const std::string failed = FirstFailure(report);
  const std::string status = report.ok ? "healthy" : "failing";
  const std::string detail = report.ok ? report.server : failed;

  std::optional<store::SourceSnapshot> before = ReadSnapshot(store, source_id);
  bool changed = true;
  if (before && report.snapshot && before->rows == report.rows && before->tables == report.tables &&
      before->columns == report.columns) {
    changed = !SameTables(before->snapshot, *report.snapshot);
  }
  const std::string report_json = plugin::ToJson(report).dump();
  if (report.snapshot) {
    store::SaveSnapshot(store, {.source_id = source_id,
                                .snapshot = plugin::ToJson(*report.snapshot).dump(),
                                .report = report_json,
                                .tables = report.tables,
                                .columns = report.columns,
                                .rows = report.rows,
                                .server = report.server});
  } else {
    store::DropSnapshot(store, source_id);
  }
  store::SetSourceStatus(store, source_id, status, detail);
  store::SaveLastReport(store, source_id, report_json);
  Forget(source_id);
  try {
    store::Audit(store, actor, "source.test", opened.stored.name,
                 {{"ok", report.ok},
                  {"server", report.server},
                  {"tables", report.tables},
                  {"failed", failed}},
                 ip);
  } catch (const std::exception& e) {
    // The test ran and its outcome is saved; a lost audit line is logged, not reported.
    app_.log().Error("audit write failed",
                     {slog::String("action", "source.test"), slog::Err("err", e)});
  }
  app_.log().Info("source tested",
                  {slog::String("source", opened.stored.name), slog::Bool("ok", report.ok),
                   slog::String("server", report.server), slog::String("actor", std::string(actor)),
                   slog::Int("ms", report.duration_ms)});
  if (report.ok) {
    for (const App::TestedHook& hook : app_.TestedHooks()) hook(ctx, opened.stored, changed);
  }
  return report;
}

plugin::TestReport SourceCache::TestUnsaved(const Context& ctx, const std::string& plugin_id,
                                            const std::map<std::string, std::string>& settings,
                                            const std::map<std::string, std::string>& secrets,
                                            int64_t source_id) {
  const plugin::Plugin& kind = KindOf(plugin_id);
  std::map<std::string, std::string> use_secrets;
  if (source_id != 0) {
    const store::Source stored = ReadSource(app_.store(), source_id, true);
    if (stored.plugin != plugin_id) throw Fail("KS3-3005", "a source never changes kind");
    if (!store::EndpointChanged(stored.settings, settings)) use_secrets = stored.secrets;
  }
  for (const auto& [name, value] : secrets) {
    if (!value.empty()) use_secrets[name] = value;
  }
  plugin::Config config;
  config.name = "test";
  config.settings = settings;
  config.secrets = std::move(use_secrets);
  config.desktop = app_.desktop();
  Coded([&] { kind.Validate(config); });
  std::shared_ptr<plugin::Source> opened = Coded([&] { return Shared(kind.Open(config)); });
  return Coded([&] { return opened->Test(ctx); });
}

void SourceCache::Validate(const std::string& plugin_id, const std::string& name,
                           const std::map<std::string, std::string>& settings,
                           const std::map<std::string, std::string>& secrets) {
  const plugin::Plugin& kind = KindOf(plugin_id);
  if (TrimSpace(name).empty()) {
    throw Fail("KS3-3005", "name: a name for chat is required").WithExtra("field", "name");
  }
  plugin::Config config;
  config.name = name;
  config.settings = settings;
  config.secrets = secrets;
  config.desktop = app_.desktop();
  Coded([&] { kind.Validate(config); });
}

store::Source SourceCache::Save(const Context&, int64_t source_id, const store::SourceSave& form) {
  if (source_id == 0) {
    Validate(form.plugin, form.name, form.settings, form.secrets);
    try {
      return store::CreateSource(app_.store(), form);
    } catch (...) {  // rethrown as a coded error
      ThrowStoreError(std::current_exception());
    }
  }
  store::Source stored = ReadSource(app_.store(), source_id, true);
  store::SourceSave update = form;
  update.plugin = stored.plugin;
  std::map<std::string, std::string> secrets;
  if (!store::EndpointChanged(stored.settings, form.settings)) secrets = stored.secrets;
  for (const std::string& name : form.clear_secrets) secrets.erase(name);
  for (const auto& [name, value] : form.secrets) {
    if (!value.empty()) secrets[name] = value;
  }
  Validate(update.plugin, update.name, update.settings, secrets);
  try {
    store::Source saved = store::UpdateSource(app_.store(), source_id, update);
    Forget(source_id);
    return saved;
  } catch (...) {  // rethrown as a coded error
    Forget(source_id);
    ThrowStoreError(std::current_exception());
  }
}

store::Source SourceCache::Delete(const Context& ctx, int64_t source_id) {
  store::Source stored = ReadSource(app_.store(), source_id, false);
  Forget(source_id);
  store::DeleteSource(app_.store(), source_id);
  const std::string record_key = "industry.source." + std::to_string(source_id);
  try {
    app_.store().DeleteSetting(record_key);
  } catch (const std::exception& e) {
    // The source is gone; a record left behind names nothing and is only logged.
    app_.log().Warn("could not remove a deleted source's industry pack record",
                    {slog::String("source", stored.name), slog::Err("err", e)});
  }
  if (stored.plugin != "files") return stored;
  const std::string ids =
      SettingOf(stored, "datasets") + "," + SettingOf(stored, "previous_datasets");
  for (int64_t dataset_id : DatasetIds(ids, false)) {
    try {
      app_.files().Drop(ctx, dataset_id);
    } catch (const std::exception& e) {
      // The source is gone; data left behind is unreachable and only logged.
      app_.log().Warn("could not remove a deleted source's data",
                      {slog::String("source", stored.name), slog::Int("dataset", dataset_id),
                       slog::Err("err", e)});
    }
  }
  return stored;
}

}  // namespace ks::app

namespace ks::app {

// How long the first test of a newly added file may take.
constexpr absl::Duration kFirstTestLimit = absl::Seconds(60);

std::pair<store::Source, ks::files::engine::LoadReport> SourceCache::AddFile(
    const Context& ctx, std::string bytes, const std::string& file_name, const std::string& sheet,
    store::SourceSave form, const std::string& actor) {
  constexpr int64_t kMiB = 1048576;
  const int64_t limit = app_.MaxUpload();
  if (static_cast<int64_t>(bytes.size()) > limit) {
    throw Fail("KS3-3010", "the limit is " + std::to_string(limit / kMiB) + " MB");
  }
  if (TrimSpace(form.name).empty()) form.name = WithoutExtension(file_name);
  const std::string wanted = files::core::Casefold(TrimSpace(form.name));
  for (const store::Source& existing : store::Sources(app_.store())) {
    if (files::core::Casefold(existing.name) == wanted) throw Fail("KS3-3007");
  }
  ks::files::engine::LoadReport report;
  try {
    report = app_.files().Load(ctx, std::move(bytes), file_name, sheet,
                               {.actor = actor, .description = form.name, .append_to = 0});
  } catch (const ks::files::engine::UnreadableError& e) {
    throw Fail("KS3-3009", e.what()).WithCause(std::current_exception());
  }
  form.plugin = "files";
  form.settings = {{"datasets", std::to_string(report.dataset_id)}, {"filename", file_name}};
  if (!report.sheet.empty()) form.settings["sheet"] = report.sheet;
  store::Source saved;
  try {
    ctx.Check();  // a stop that came during the load gives the table back rather than save it
    saved = Save(ctx, 0, form);
  } catch (...) {  // undoes the load, then rethrows
    try {
      // Not under `ctx`: the undo must run also when the request's context has ended.
      app_.files().Drop(Context(), report.dataset_id);
    } catch (const std::exception&) {
      // The save's error is the one to report.
    }
    throw;
  }
  // The source is saved: its first test runs to its end even when the request's context ends,
  // so that a source that was added is never reported as failed.
  Test(Context().WithTimeout(kFirstTestLimit), saved.id, actor, "");
  return {ReadSource(app_.store(), saved.id, false), std::move(report)};
}

void SourceCache::TestInterruptedAdds() {
  for (const store::Source& source : store::Sources(app_.store())) {
    if (source.plugin != "files" || !source.enabled || source.status != "not_tested") continue;
    try {
      Test(Context().WithTimeout(kFirstTestLimit), source.id, "system", "");
    } catch (const NotFound& e) {
      // The file's table is gone too: the source stays untested, as a test by hand would leave it.
      app_.log().Warn("could not test a file added before a stop",
                      {slog::Int("source_id", source.id), slog::Err("err", e)});
    }
  }
}

std::vector<std::string> SourceCache::DatesFromText(const Context& ctx, int64_t source_id) {
  const store::Source stored = store::FindSource(app_.store(), source_id, false);
  std::vector<std::string> converted;
  if (stored.plugin != "files") return converted;
  for (int64_t dataset_id : DatasetIds(SettingOf(stored, "datasets"), true)) {
    const std::vector<ks::files::engine::TextDateColumn> columns =
        app_.files().TextDates(ctx, dataset_id);
    if (columns.empty()) continue;
    app_.files().DatesFromText(ctx, dataset_id, columns);
    for (const auto& column : columns) converted.push_back(column.name);
  }
  if (converted.empty()) return converted;
  try {
    store::Audit(app_.store(), "system", "source.dates_read", stored.name, {{"columns", converted}},
                 "");
  } catch (const std::exception& e) {
    // The dates are converted; a lost audit line is logged, not reported.
    app_.log().Error("audit write failed",
                     {slog::String("action", "source.dates_read"), slog::Err("err", e)});
  }
  app_.log().Info("text dates of a file loaded by an earlier version read as dates",
                  {slog::String("source", stored.name),
                   slog::String("columns", absl::StrJoin(converted, ","))});
  Test(ctx, source_id, "system", "");
  return converted;
}

}  // namespace ks::app
