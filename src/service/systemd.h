// File: service/systemd.h
//
// The service as a systemd unit: /etc/systemd/system/<unit>.service runs the program with
// `manage -config <settings file>` as root, Type=notify, restarted on failure after 5 seconds.
// systemctl and systemd-run are run without a shell. The restart helper runs as a transient
// unit of its own, since stopping the service ends every process of the service's group.
// Thread-compatible: one caller at a time.
//
// Example:
//   std::unique_ptr<ServiceManager> services = NewSystemd();
//   services->Install({.program = exe, .config = file, .data_dir = dir, ...});
#pragma once

#include <absl/time/time.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service/service.h"

namespace ks::service {

struct SystemdOptions {
  std::string unit_dir = "/etc/systemd/system";
  std::string unit;          // the unit's name without ".service"; the brand's when empty
  std::string display_name;  // the brand's when empty
  // Waits between looks at the service's state.
  std::function<void(absl::Duration)> sleep;
  std::function<absl::Time()> now;
};

std::unique_ptr<ServiceManager> NewSystemd(SystemdOptions options = {});

// The unit file's text for `program` run with `manage -config <config>`.
std::string UnitText(std::string_view display_name, std::string_view program,
                     std::string_view config);

// One word of ExecStart, quoted for systemd when it needs it ("%" and "$" escaped). Throws
// InvalidArgument for a word with a line break or another control character.
std::string QuoteSystemdWord(std::string_view word);

// The words of an ExecStart value, by systemd's quoting.
std::vector<std::string> SplitSystemdCommandLine(std::string_view line);

// Reads the installed service back from a unit file's text.
Installed ReadUnit(std::string_view unit_text, std::string_view unit);

}  // namespace ks::service
