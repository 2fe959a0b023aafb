// What earlier upgrades leave behind, removed at every start of the Manager.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/files.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "manager/manager.h"

namespace ks::manager {
namespace {

namespace fs = std::filesystem;

constexpr size_t kRecordBytes = 1 << 20;

// The staging folder's sub-folder that holds the staged package; empty when there is none or
// its record does not read.
std::string StagedFolder(const fs::path& staging) {
  std::string text;
  try {
    text = ReadFile(staging / "upgrade.json", kRecordBytes);
  } catch (const std::exception&) {  // a missing or unreadable record keeps nothing
    return "";
  }
  nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (!record.is_object() || !record.contains("file") || !record["file"].is_string()) return "";
  fs::path file = fs::path(record["file"].get<std::string>()).lexically_normal();
  if (file.is_absolute() || file.begin() == file.end()) return "";
  fs::path folder = *file.begin();
  if (folder == file || folder == "..") return "";  // no folder part, or outside the staging folder
  return folder.string();
}

void RemoveLeftovers(const std::string& program) {
  std::error_code ignored;
  fs::remove(program + ".discard", ignored);
  const std::string prefix = StrCat(".", brand::Current().executable, "-upgrade-");
  fs::path folder = fs::path(program).parent_path();
  for (fs::directory_iterator it(folder, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    if (it->path().filename().string().starts_with(prefix)) {
      std::error_code each;
      fs::remove_all(it->path(), each);
    }
  }
}

}  // namespace

void CleanStaging(const settings::Settings& s, const std::string& program) {
  if (!program.empty()) RemoveLeftovers(program);
  const fs::path staging = fs::path(s.ManagerDir()) / "staging";
  const std::string keep = StagedFolder(staging);
  std::error_code ignored;
  for (fs::directory_iterator it(staging, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    std::error_code each;
    if (it->is_directory(each) && !it->is_symlink(each) && it->path().filename() != keep) {
      fs::remove_all(it->path(), each);
    }
  }
}

}  // namespace ks::manager
