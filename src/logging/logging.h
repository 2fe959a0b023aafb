// File: logging/logging.h
//
// The process log: a file of JSON lines in a log folder, rotated at 10 MiB
// with five older files kept, optionally shown on the console as well. No line
// reaches the file or the console before personal values are masked and
// secrets redacted. The copy to a syslog collector is wired by the command
// line (cli/forwarding.h), so this library needs no network or TLS.
//
// Example:
//   ks::logging::Log log = ks::logging::SetupTo(dir, ks::slog::Level::kInfo,
//                                               /*console=*/true, "kestrane");
//   log.logger.Info("started", {ks::slog::String("listen", addr)});
//   ...
//   log.close.Close();
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>

#include "logging/slog/slog.h"

namespace ks::logging {

// A function that releases what a set-up step opened; Close runs it once.
class Closer {
 public:
  Closer() = default;
  explicit Closer(std::function<std::error_code()> fn) : fn_(std::move(fn)) {}
  std::error_code Close() {
    auto fn = std::move(fn_);
    fn_ = nullptr;
    return fn ? fn() : std::error_code();
  }

 private:
  std::function<std::error_code()> fn_;
};

struct Log {
  slog::Logger logger;
  Closer close;  // closes the current log file (and the console copy)
};

// The log file's name for a brand's file stem: the stem and ".jsonl".
std::string LogFile(std::string_view file_stem);

// Creates `dir` (and missing parents) with permissions 0750, opens
// LogFile(file_stem) in it for appending (0640), and returns a logger that
// writes records of at least `least` through the masking chain into that
// file, and to standard output as well when `console` is set.
// Throws std::system_error when the folder or the file cannot be made.
// REQUIRES: file_stem is not empty.
Log SetupTo(const std::string& dir, slog::Level least, bool console, std::string_view file_stem);

// The APP-NAME of syslog messages: the executable's name in lower case, with
// "-manager" appended for the Manager.
std::string SyslogApp(std::string_view executable, bool manager);

// Masks a decoded JSON value in place for forwarding: texts under identity
// and structure keys ("actor", "action", "at", "hash", ...) stay; every other
// text is masked by MaskFor with its member's name (arrays pass their key to
// their elements; the top level has the empty key).
void MaskJson(nlohmann::json& value, std::string_view key);

// The hook every forwarded audit and activity entry passes: RedactJson, then
// MaskJson with the empty key.
nlohmann::json ScrubRecord(nlohmann::json value);

}  // namespace ks::logging
