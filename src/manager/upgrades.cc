// The waiting package's record and its state file.
#include "manager/upgrades.h"

#include <cassert>
#include <filesystem>
#include <system_error>

#include "base/files.h"
#include "manager/store.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

// The limit passed to ReadFile for either state file: 1 << 20 is 1,048,576 bytes.
constexpr size_t kRecordBytes = 1 << 20;
constexpr std::string_view kStateFile = "upgrade.json";
constexpr std::string_view kRunFile = "upgrade-last.json";

// Staged::FromJson dumps this object again and gives it to release::ParsePatch, so the keys
// written here have to stay the ones that parser reads.
nlohmann::ordered_json PatchJson(const release::Patch& p) {
  nlohmann::ordered_json changes = nlohmann::ordered_json::array();
  for (const release::PatchChange& c : p.changes) {
    changes.push_back(
        {{"name", c.name}, {"ecosystem", c.ecosystem}, {"from", c.from}, {"to", c.to}});
  }
  nlohmann::ordered_json fixes = nlohmann::ordered_json::array();
  for (const release::PatchFix& f : p.fixes) {
    fixes.push_back({{"id", f.id},
                     {"aliases", f.aliases},
                     {"component", f.component},
                     {"severity", f.severity}});
  }
  return {{"format", p.format}, {"base", p.base}, {"version", p.version}, {"date", p.date},
          {"changes", changes}, {"fixes", fixes}, {"notes", p.notes}};
}

// The JSON of a state file; null when it is missing or does not read.
nlohmann::json JsonFile(const fs::path& path) {
  try {
    // With exceptions turned off, malformed text yields a discarded value instead of a throw. Its
    // is_object() is false, so Staged::FromJson turns it down just as it does null.
    return nlohmann::json::parse(ReadFile(path, kRecordBytes), nullptr, false);
  } catch (const std::exception&) {  // a missing or unreadable record means none
    return nullptr;
  }
}

}  // namespace

nlohmann::ordered_json Staged::ToJson() const {
  nlohmann::ordered_json j = {{"file", file},
                              {"name", name},
                              {"bytes", bytes},
                              {"sha256", sha256},
                              {"uploaded_at", JsonTime(uploaded_at)},
                              {"from", from},
                              {"to", to},
                              {"fingerprint", fingerprint},
                              {"files", files}};
  // The optional fields are written only when they hold something; FromJson reads a missing key
  // back as the same empty value, so a round trip keeps them.
  if (!notes.empty()) j["notes"] = notes;
  if (patch) j["patch"] = PatchJson(*patch);
  if (!patch_summary.empty()) j["patch_summary"] = patch_summary;
  if (scheduled_at) j["scheduled_at"] = JsonTime(*scheduled_at);
  if (!scheduled_by.empty()) j["scheduled_by"] = scheduled_by;
  return j;
}

std::optional<Staged> Staged::FromJson(const nlohmann::json& j) {
  // The file path is the one required field. Any other field that is missing or of the wrong type
  // falls back to a default instead of costing the whole record.
  if (!j.is_object() || !j.contains("file") || !j["file"].is_string()) return std::nullopt;
  Staged s;
  s.file = j["file"].get<std::string>();
  if (s.file.empty()) return std::nullopt;
  auto text = [&j](const char* key) {
    return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
  };
  auto number = [&j](const char* key) {
    return j.contains(key) && j[key].is_number_integer() ? j[key].get<int64_t>() : int64_t{0};
  };
  s.name = text("name");
  s.bytes = number("bytes");
  s.sha256 = text("sha256");
  // A missing upload time becomes the Unix epoch, whereas a missing scheduled_at stays empty,
  // because its presence is what marks the package as scheduled.
  s.uploaded_at = RecordTime(j, "uploaded_at").value_or(absl::UnixEpoch());
  s.from = text("from");
  s.to = text("to");
  s.fingerprint = text("fingerprint");
  s.files = number("files");
  s.notes = text("notes");
  if (j.contains("patch") && j["patch"].is_object()) {
    try {
      s.patch = release::ParsePatch(j["patch"].dump());
    } catch (const InvalidArgument&) {  // a damaged description is shown as none
    }
  }
  s.patch_summary = text("patch_summary");
  s.scheduled_at = RecordTime(j, "scheduled_at");
  s.scheduled_by = text("scheduled_by");
  return s;
}

// Gives the first component of a relative path that has more below it, else an empty string.
// "pkg-1/a.zip" gives "pkg-1"; "a.zip", "../a.zip", "/a.zip" and "pkg-1/../a.zip", which
// normalizes to "a.zip", all give "". DropStagedLocked deletes the result recursively, so a path
// from the state file must not lead it to the staging folder itself or above it.
std::string Staged::Folder() const {
  const fs::path relative = fs::path(file).lexically_normal();
  if (relative.is_absolute() || relative.begin() == relative.end()) return "";
  const fs::path first = *relative.begin();
  return first == relative || first == ".." ? "" : first.string();
}

std::optional<Staged>& Upgrades::staged(const Lock& lock) {
  // The lock must be held and belong to this object's mutex. The returned reference may be used
  // only while it stays held.
  assert(lock.owns_lock() && lock.mutex() == &mu_);
  (void)lock;
  return staged_;
}

void Upgrades::SaveStagedLocked(const Lock& lock) {
  const fs::path path = fs::path(staging_) / kStateFile;
  std::error_code ignored;
  if (!staged(lock)) {
    // Without a waiting package the file has to go, or the next Load could bring the dropped
    // package back.
    fs::remove(path, ignored);
    return;
  }
  try {
    WriteFileAtomic(path, staged_->ToJson().dump(2) + "\n", kOwnerReadWrite);
  } catch (const std::exception&) {  // the state in memory stands; the next write may succeed
  }
}

void Upgrades::DropStagedLocked(const Lock& lock) {
  if (staged(lock)) {
    // Taken before the reset below, since the folder name is derived from the record. A failed
    // removal is ignored and the package is forgotten all the same.
    const std::string folder = staged_->Folder();
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(fs::path(staging_) / folder, ignored);
    staged_.reset();
  }
  SaveStagedLocked(lock);
}

std::optional<UpgradeRun>& Upgrades::run(const Lock& lock) {
  assert(lock.owns_lock() && lock.mutex() == &mu_);
  (void)lock;
  return run_;
}

Upgrades::VersionCache& Upgrades::version_cache(const Lock& lock) {
  assert(lock.owns_lock() && lock.mutex() == &mu_);
  (void)lock;
  return prev_;
}

void Upgrades::SaveRunLocked(const Lock& lock) {
  if (!run(lock)) return;
  try {
    // The record lies beside the staging folder, not in it: "<data>/manager/staging" gives
    // "<data>/manager/upgrade-last.json". A trailing slash on staging_ would make parent_path()
    // return the staging folder instead.
    WriteFileAtomic(fs::path(staging_).parent_path() / kRunFile, run_->ToJson().dump(2) + "\n",
                    kOwnerReadWrite);
  } catch (const std::exception&) {  // the record in memory stands; the next write may succeed
  }
}

void Upgrades::Load() {
  Lock lock = Take();
  staged_.reset();
  run_.reset();
  std::optional<Staged> s = Staged::FromJson(JsonFile(fs::path(staging_) / kStateFile));
  std::error_code ec;
  // A record counts only while its package is still on disk inside a sub-folder; the error_code
  // overload makes a failed lookup count as absent instead of throwing.
  if (s && !s->Folder().empty() && fs::is_regular_file(fs::path(staging_) / s->file, ec)) {
    staged_ = std::move(s);
  }
  run_ = UpgradeRun::FromJson(JsonFile(fs::path(staging_).parent_path() / kRunFile));
  if (!run_) return;
  // Reaching this point means the program has come up again, which completes the restart. Only a
  // trailing "restarting" is matched, so once "restarted" has been saved a further start adds
  // nothing.
  if (!run_->steps.empty() && run_->steps.back().id == "restarting") {
    run_->steps.push_back({"restarted", absl::Now()});
    SaveRunLocked(lock);
  }
  // A run lives on this object's task thread, so a record read as "running" at start belongs to a
  // process that has ended.
  if (run_->state == "running") {
    run_->state = "failed";
    run_->error = "the Manager stopped while it was under way; check the version and the data";
    run_->finished_at = absl::Now();
  }
}

void Upgrades::Kick() {
  {
    // The flag is set under the lock so that a kick arriving between the waiter's check and its
    // sleep is not lost. The lock is released before notifying, so the woken thread need not wait
    // for it.
    Lock lock = Take();
    kicked_ = true;
  }
  kick_.notify_all();
}

void Upgrades::WaitKick(std::stop_token stop, absl::Duration timeout) {
  Lock lock = Take();
  // The predicate returns at once for a kick that came before the wait and sleeps on after a
  // spurious wake-up. Several kicks before one wait collapse into a single wake-up.
  kick_.wait_for(lock, stop, absl::ToChronoMilliseconds(timeout), [this] { return kicked_; });
  kicked_ = false;
}

void Upgrades::StartTask(std::function<void(std::stop_token)> task) {
  std::lock_guard lock(task_mu_);
  // Assigning over a joinable jthread would request its stop before joining it. Joining first lets
  // the earlier task end by itself; this call blocks until then, with task_mu_ held.
  if (task_.joinable()) task_.join();
  task_ = std::jthread(std::move(task));
}

}  // namespace ks::manager
