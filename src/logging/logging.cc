/*
 * Builds the process log and cleans JSON records meant for forwarding. SetupTo works from the file
 * outwards: folder, rotating file, optional console copy, JSON handler, masking chain. ScrubRecord
 * is a separate path that walks decoded JSON instead of log attributes, but it too redacts before
 * it masks.
 */
#include "logging/logging.h"

#include <absl/strings/ascii.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "base/strings.h"
#include "logging/console.h"
#include "logging/handlers.h"
#include "logging/mask.h"
#include "logging/redact.h"
#include "logging/rotating.h"
#include "logging/slog/json_handler.h"

namespace ks::logging {
namespace {

constexpr mode_t kDirMode = 0750;

constexpr std::array<std::string_view, 6> kStructureKeys = {"at",    "hash", "prev_hash",
                                                            "trace", "kind", "action"};

// mkdir -p with the log folder's permissions on every folder it makes.
void MakeDirs(const std::string& dir) {
  if (dir.empty()) return;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Searching from pos + 1 skips a leading slash: "/var/log/app" yields "/var", "/var/log" and,
    // when no slash is left, the whole path, which ends the loop.
    pos = dir.find('/', pos + 1);
    const std::string part = dir.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), kDirMode) == 0 || errno == EEXIST) continue;
    throw std::system_error(std::error_code(errno, std::generic_category()), "mkdir " + part);
  }
  // EEXIST above also covers a plain file of that name, so the final path is checked to be a
  // folder; a symbolic link to one passes.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw std::system_error(std::error_code(ENOTDIR, std::generic_category()), "mkdir " + dir);
  }
}

bool IsStructureKey(std::string_view key) {
  for (std::string_view k : kStructureKeys) {
    if (k == key) return true;
  }
  return false;
}

}  // namespace

std::string LogFile(std::string_view file_stem) { return ks::StrCat(file_stem, ".jsonl"); }

Log SetupTo(const std::string& dir, slog::Level least, bool console, std::string_view file_stem) {
  MakeDirs(dir);
  std::shared_ptr<RotatingFile> file = RotatingFile::Open(ks::StrCat(dir, "/", LogFile(file_stem)));
  std::shared_ptr<slog::Writer> out = file;
  std::shared_ptr<ConsoleCopy> copy;
  if (console) {
    copy = std::make_shared<ConsoleCopy>(STDOUT_FILENO);
    out = std::make_shared<ConsoleTee>(file, copy);
  }
  auto json = std::make_shared<slog::JsonHandler>(out, least);
  Log log;
  log.logger = slog::Logger(MaskingChain(json));
  // The captured pointers keep both objects alive until Close. The console gets its bounded time
  // to drain first, and the file's result is the one reported.
  log.close = Closer([file, copy] {
    if (copy) copy->Close();
    return file->Close();
  });
  return log;
}

std::string SyslogApp(std::string_view executable, bool manager) {
  std::string app = absl::AsciiStrToLower(ks::ToAbsl(executable));
  if (manager) app += "-manager";
  return app;
}

void MaskJson(nlohmann::json& value, std::string_view key) {
  if (value.is_object()) {
    // Each member is judged by its own name, so an object under "actor" does not shield the texts
    // inside it.
    for (auto it = value.begin(); it != value.end(); ++it) MaskJson(it.value(), it.key());
  } else if (value.is_array()) {
    for (nlohmann::json& element : value) MaskJson(element, key);
  } else if (value.is_string()) {
    if (IsIdentityKey(key) || IsStructureKey(key)) return;
    value = MaskFor(key, value.get_ref<const std::string&>());
  }
}

nlohmann::json ScrubRecord(nlohmann::json value) {
  RedactJson(value);
  MaskJson(value, "");
  return value;
}

}  // namespace ks::logging
