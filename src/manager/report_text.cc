// The diagnostics report as plain text.
#include "app/environment.h"
#include "base/strings.h"
#include "manager/report.h"

namespace ks::manager {
namespace {

// The text follows this order, not the key order of the report. A new part of Report shows up in
// the text once it has an entry here; the environment is written apart because it can be an object
// or a notice.
constexpr std::pair<const char*, const char*> kSections[] = {
    {"manager", "Manager"},
    {"app", "The app"},
    {"resources", "Resources"},
    {"computer", "Computer"},
    {"recent_problems", "Newest warnings and errors in the app's log"},
};

bool Nested(const nlohmann::json& v) { return v.is_object() || v.is_array(); }

// A missing key and a value that is not a string both give empty text, so the heading lines are
// written either way.
std::string Member(const nlohmann::json& report, const char* key) {
  auto it = report.find(key);
  return it != report.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

// {"disk":{"free":[]}} gives "disk:", then "free:" indented by two blanks and "(none)" by four. An
// empty object writes nothing under its key.
void WriteText(std::string& out, const nlohmann::json& value, const std::string& indent) {
  const std::string deeper = indent + "  ";
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {  // nlohmann::json keeps keys sorted
      if (Nested(member)) {
        out += StrCat(indent, key, ":\n");
        WriteText(out, member, deeper);
      } else {
        out += StrCat(indent, key, ": ", app::Scalar(member), "\n");
      }
    }
    return;
  }
  if (value.is_array()) {
    if (value.empty()) out += StrCat(indent, "(none)\n");
    for (const nlohmann::json& item : value) {
      if (Nested(item)) {
        out += StrCat(indent, "-\n");
        WriteText(out, item, deeper);
      } else {
        out += StrCat(indent, "- ", app::Scalar(item), "\n");
      }
    }
    return;
  }
  // Reached by a plain value at the top, such as the null ReportText passes for a missing section.
  out += StrCat(indent, app::Scalar(value), "\n");
}

std::string ReportText(const nlohmann::json& report) {
  std::string out = StrCat(Member(report, "report"), "\n");
  out += StrCat("Generated ", Member(report, "generated_at"), " by ",
                Member(report, "generated_by"), "\n");
  out += "Passwords, API keys, tokens, database hosts and logins are never included.\n";
  for (const auto& [key, title] : kSections) {
    out += StrCat("\n== ", title, "\n");
    auto it = report.find(key);
    WriteText(out, it == report.end() ? nlohmann::json() : *it, "");
  }
  out += "\n== The app's environment report\n";
  auto env = report.find("environment");
  // An object is the app's own report; a string is the notice Report puts there when it could not
  // be had.
  if (env != report.end() && env->is_object()) {
    out += app::EnvironmentText(*env);
  } else {
    out += StrCat(env != report.end() && env->is_string() ? env->get<std::string>() : "", "\n");
  }
  return out;
}

}  // namespace ks::manager
