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

constexpr size_t kRecordBytes = 1 << 20;
constexpr std::string_view kStateFile = "upgrade.json";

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

std::optional<absl::Time> TimeOf(const nlohmann::json& j, const char* key) {
  if (!j.contains(key) || !j[key].is_string()) return std::nullopt;
  absl::Time t;
  std::string error;
  if (!absl::ParseTime(absl::RFC3339_full, j[key].get<std::string>(), &t, &error)) {
    return std::nullopt;
  }
  return t;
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
  if (!notes.empty()) j["notes"] = notes;
  if (patch) j["patch"] = PatchJson(*patch);
  if (!patch_summary.empty()) j["patch_summary"] = patch_summary;
  if (scheduled_at) j["scheduled_at"] = JsonTime(*scheduled_at);
  if (!scheduled_by.empty()) j["scheduled_by"] = scheduled_by;
  return j;
}

std::optional<Staged> Staged::FromJson(const nlohmann::json& j) {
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
  s.uploaded_at = TimeOf(j, "uploaded_at").value_or(absl::UnixEpoch());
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
  s.scheduled_at = TimeOf(j, "scheduled_at");
  s.scheduled_by = text("scheduled_by");
  return s;
}

std::string Staged::Folder() const {
  const fs::path relative = fs::path(file).lexically_normal();
  if (relative.is_absolute() || relative.begin() == relative.end()) return "";
  const fs::path first = *relative.begin();
  return first == relative || first == ".." ? "" : first.string();
}

std::optional<Staged>& Upgrades::staged(const Lock& lock) {
  assert(lock.owns_lock() && lock.mutex() == &mu_);
  (void)lock;
  return staged_;
}

void Upgrades::SaveStagedLocked(const Lock& lock) {
  const fs::path path = fs::path(staging_) / kStateFile;
  std::error_code ignored;
  if (!staged(lock)) {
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
    const std::string folder = staged_->Folder();
    std::error_code ignored;
    if (!folder.empty()) fs::remove_all(fs::path(staging_) / folder, ignored);
    staged_.reset();
  }
  SaveStagedLocked(lock);
}

void Upgrades::Load() {
  Lock lock = Take();
  staged_.reset();
  std::string text;
  try {
    text = ReadFile(fs::path(staging_) / kStateFile, kRecordBytes);
  } catch (const std::exception&) {  // a missing or unreadable record means no package waits
    return;
  }
  std::optional<Staged> s = Staged::FromJson(nlohmann::json::parse(text, nullptr, false));
  std::error_code ec;
  if (s && !s->Folder().empty() && fs::is_regular_file(fs::path(staging_) / s->file, ec)) {
    staged_ = std::move(s);
  }
}

}  // namespace ks::manager
