// File: logging/logging.h
//
// The process log: a file of JSON lines in a log folder, rotated at 10 MiB
// with five older files kept, optionally shown on the console as well, and
// optionally copied to a syslog collector. No line reaches the file, the
// console or the collector before personal values are masked and secrets
// redacted.
//
// Example:
//   ks::logging::Log log = ks::logging::SetupTo(dir, ks::slog::Level::kInfo,
//                                               /*console=*/true, "kestrane");
//   log.logger.Info("started", {ks::slog::String("listen", addr)});
//   ...
//   log.close.Close();
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "logging/slog/slog.h"
#include "nlohmann/json.hpp"
#include "syslogfwd/config.h"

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

struct Forwarding {
  slog::Logger logger;  // the given logger when forwarding is off
  Closer close;         // clears the process-wide forwarder, then closes it
  std::string error;    // why forwarding is off; empty when it is on or not configured
};

// Adds the syslog copy to a logger made by SetupTo (before anything is
// attached to it): the file, the console and the collector then receive the
// same masked and redacted lines; records below cfg's level go only to the
// file. Installs the scrub hook for forwarded entries and makes the forwarder
// the process-wide one. With an empty `cfg.addr`, or when the configuration
// is refused (its reason kept for Status), the logger comes back unchanged
// with a closer that does nothing.
Forwarding Forward(const slog::Logger& logger, const syslogfwd::Config& cfg);

// The APP-NAME of syslog messages: the executable's name in lower case, with
// "-manager" appended for the Manager.
std::string SyslogApp(std::string_view executable, bool manager);

// Masks a decoded JSON value in place for forwarding: texts under identity
// and structure keys ("actor", "action", "at", "hash", ...) stay; every other
// text is masked by MaskFor with its member's name (arrays pass their key to
// their elements; the top level has the empty key).
void MaskJSON(nlohmann::json& value, std::string_view key);

// The hook every forwarded audit and activity entry passes: RedactJSON, then
// MaskJSON with the empty key.
nlohmann::json ScrubRecord(nlohmann::json value);

}  // namespace ks::logging
