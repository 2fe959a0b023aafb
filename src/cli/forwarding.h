// File: cli/forwarding.h
//
// Wires the copy of the process log to a syslog collector: the forwarder of
// syslogfwd behind the masking chain of logging, so the collector receives the
// same masked and redacted lines as the log file. Lives at the top, in the
// command line, so that the logging library needs no network or TLS.
//
// Example:
//   ks::cli::Forwarding fwd = ks::cli::Forward(log.logger, settings_syslog_config);
//   fwd.logger.Info("started");
//   ...
//   fwd.close.Close();
#pragma once

#include <string>

#include "logging/logging.h"
#include "logging/slog/slog.h"
#include "settings/settings.h"
#include "syslogfwd/config.h"

namespace ks::cli {

struct Forwarding {
  slog::Logger logger;    // the given logger when forwarding is off
  logging::Closer close;  // clears the process-wide forwarder, then closes it
  std::string error;      // why forwarding is off; empty when it is on or not configured
};

// Adds the syslog copy to a logger made by logging::SetupTo (before anything is
// attached to it): the file, the console and the collector then receive the
// same masked and redacted lines; records below cfg's level go only to the
// file. Installs the scrub hook for forwarded entries and makes the forwarder
// the process-wide one. With an empty `cfg.addr`, or when the configuration
// is refused (its reason kept for Status), the logger comes back unchanged
// with a closer that does nothing.
Forwarding Forward(const slog::Logger& logger, const syslogfwd::Config& cfg);

// The forwarding configuration of the settings, for the program named `app` in syslog.
syslogfwd::Config SyslogConfig(const settings::Settings& s, std::string app);

}  // namespace ks::cli
