// File: app/system_hints.h
//
// What this computer says about where it is, for choosing a region on a new installation:
// the time-zone name ("Asia/Kolkata") and the user's locale name ("en_IN"). On Linux the time
// zone comes from TZ, else /etc/timezone, else the target of the /etc/localtime link; the
// locale from LC_ALL, else LANG, with its encoding and modifier removed ("en_IN.UTF-8" gives
// "en_IN"). Each is empty when it cannot be read. Reads the environment and the files afresh
// on every call; thread-safe.
#pragma once

#include <filesystem>
#include <string>

namespace ks::app {

struct SystemHints {
  std::string time_zone;
  std::string locale;
};

// The hints of this computer; `root` prefixes the /etc paths (tests point it elsewhere).
SystemHints ReadSystemHints(const std::filesystem::path& root = "/");

}  // namespace ks::app
