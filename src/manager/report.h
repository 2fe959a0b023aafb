// File: manager/report.h
//
// The diagnostics report IT staff send to support: the Manager's facts, the application's
// state with its last output and exit, the process resources, the computer, the newest
// warnings and errors of the application's log and, while it runs, the application's own
// environment report. Built afresh on each call and scrubbed of secrets, hosts and logins
// before it leaves the Manager; written as JSON or as plain text.
//
// Thread safety: the report reads copies of the Supervisor's state; any number may be built
// at once.
//
// Example:
//   nlohmann::json report = Report(manager, ctx, "manager");
//   std::string text = ReportText(report);
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/context.h"

namespace ks::manager {

class Manager;

inline constexpr std::string_view kEnvironmentNotAvailable =
    "not available: the app is not running. Start it from the Overview for the full environment "
    "report.";

// The report, already scrubbed; keys in ascending order. Never fails: a part that cannot be
// had stays empty, and `environment` holds kEnvironmentNotAvailable.
nlohmann::json Report(Manager& m, const Context& ctx, std::string_view who);

// The plain-text form of a report.
std::string ReportText(const nlohmann::json& report);

// Writes `value` as indented text lines into `out`: objects by ascending key, lists as hyphen
// items, "(none)" for an empty list.
void WriteText(std::string& out, const nlohmann::json& value, const std::string& indent);

// `text` with what names a host or a login masked: quoted runs, addresses with or without a
// port, the user part of URLs, and host=, server=, user= style pairs.
std::string ScrubHostsAndLogins(std::string_view text);

}  // namespace ks::manager
