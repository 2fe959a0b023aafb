// File: manager/settings_page.h
//
// The Manager's settings page: the server settings that live in the settings file, each shown
// with the value the next start would use, its default, where it comes from, the value in
// effect and whether a restart is pending (`SettingsView`), and the check of a change as a
// whole before anything is written (`CheckChanges`). The certificate pages use the small
// helpers too (Environment, ReadFileVars, EnvAdvice, SettingsNotWritable).
//
// Thread safety: nothing here keeps state; every answer is built afresh from the settings
// file, the process environment, the template and the Manager's settings.
//
// Example:
//   settings::Values accepted = CheckChanges(m, body["changes"]);  // throws the coded refusal
//   settings::WriteFile(m.options().config_file, SettingsTemplate(m), accepted);
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "manager/manager.h"
#include "settings/editing.h"
#include "settings/settings.h"

namespace ks::manager {

// Where the Manager answers: "http" or "https", the host (empty for a wildcard) and the port.
// Every KS_ variable of this process's environment, by name.
std::map<std::string, std::string> Environment();

// The KEY=value pairs of a settings file. No file, or a missing one: empty and not existing,
// no error; another read failure: what was read, not existing, and the error's text.
struct FileVars {
  settings::Values values;
  bool exists = false;
  std::string error;
};
FileVars ReadFileVars(const std::string& file);

// Why a key that the environment sets is not changed from the Manager.
std::string EnvAdvice(std::string_view key);

// The refusal for a settings file that cannot be written.
std::string SettingsNotWritable(std::string_view program, std::string_view file,
                                std::string_view error);

// A value as the audit trail shows it: "(default)" when empty, dots when secret, else redacted.
std::string AuditValue(std::string_view text, const settings::Item& item);

// The settings template the Manager was given, else the built-in one.
std::string SettingsTemplate(const Manager& m);

// The page: file, file_exists, backup, settings, restart, app, next and problem.
nlohmann::ordered_json SettingsView(Manager& m);

// The changes (key to text) that pass every check and differ from the settings file, trimmed;
// empty when none differs. Throws the coded refusal ("KS3-5002", "KS3-5010", "KS3-5011") of
// the first change that fails; nothing is written either way.
settings::Values CheckChanges(Manager& m, const nlohmann::json& changes);

}  // namespace ks::manager
