// File: app/environment.h
//
// The environment report an administrator sends when asking for help: the program's version
// and edition, its folders and listener, the computer, the chosen language model, every data
// source with what its last test found, and the sizes on disk. It never holds a password,
// key, database host or login: stored secrets are never read into it, and every value passes
// the secret redaction before it is returned. EnvironmentText writes such a report as a plain
// text page.
//
// Thread-safe: the report reads the store and the disk afresh on every call.
//
// Example:
//   nlohmann::json report = EnvironmentReport(*app, "admin");
//   std::string page = EnvironmentText(report);
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ks::app {

class App;

// The report (see the file comment). Never fails: a read that fails leaves its part out or
// empty.
nlohmann::json EnvironmentReport(App& app, std::string_view generated_by);

// The plain-text page of a report.
std::string EnvironmentText(const nlohmann::json& report);

// "kestrane" for the default brand, "program" for any other.
std::string ProgramKey();

// The sum of the sizes of every file below `folder`; unreadable entries and a missing folder
// count 0.
int64_t FolderSize(const std::filesystem::path& folder);

// One plain value as the text page writes it: null as "—", whole numbers in full digits,
// other numbers in their shortest form (with an exponent below 1e-4 and from 1e6).
std::string Scalar(const nlohmann::json& value);

}  // namespace ks::app
