#include "app/system_hints.h"

#include <cstdlib>

#include "base/files.h"
#include "base/text.h"

namespace ks::app {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxHintBytes = 85;
constexpr std::string_view kZoneInfo = "zoneinfo/";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : std::string(TrimSpace(value));
}

// A TZ value names a zone file when it starts with ":" or is a path; keep the zone's name.
std::string ZoneName(std::string value) {
  if (value.starts_with(':')) value.erase(0, 1);
  const size_t at = value.find(kZoneInfo);
  if (at != std::string::npos) value.erase(0, at + kZoneInfo.size());
  return value;
}

std::string TimeZone(const fs::path& root) {
  if (std::string tz = Env("TZ"); !tz.empty()) return ZoneName(tz);
  try {
    std::string text(TrimSpace(ReadFile(root / "etc/timezone", 4096)));
    if (!text.empty()) return text;
  } catch (const std::exception&) {
    // Best effort: no readable zone file; the link below may still name the zone.
  }
  std::error_code ec;
  const fs::path target = fs::read_symlink(root / "etc/localtime", ec);
  return ec ? "" : ZoneName(target.string());
}

std::string Locale() {
  std::string locale = Env("LC_ALL");
  if (locale.empty()) locale = Env("LANG");
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return "";
  return locale;
}

}  // namespace

SystemHints ReadSystemHints(const fs::path& root) {
  return {std::string(CutUtf8(TimeZone(root), kMaxHintBytes)),
          std::string(CutUtf8(Locale(), kMaxHintBytes))};
}

}  // namespace ks::app
