// File: briefs/settings.h
//
// What an executive brief keeps beside its cover (page names, sources, how files are made), the
// four built-in templates, and the small text rules the briefs service shares. Plain values
// and pure functions, callable from any thread.
//
// Example:
//   Settings settings = SettingsOf(brief.settings);
//   const Template* monthly = TemplateByID("monthly_sales");
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::briefs {

struct Settings {
  std::vector<std::string> pages;  // page names, first page first
  std::vector<int64_t> source_ids;
  std::optional<bool> how_made;  // absent: the lines are shown
  bool tables = false;
  bool mark_edited = false;
  std::string page_size;  // empty: A4
};

// Text that does not read gives empty settings; unknown keys are ignored.
Settings SettingsOf(std::string_view json);
// Optional keys are left out when empty or false.
nlohmann::ordered_json ToJson(const Settings& settings);
// True unless `how_made` is false.
bool HowMade(const Settings& settings);
// Page name i (from 1), "Page i" when missing or empty.
std::string PageTitle(const Settings& settings, int64_t page);

struct TemplatePage {
  std::string title;
  std::vector<std::string> kinds;  // insight kinds, or "ranking"
};

struct Template {
  std::string id;
  std::string title;
  std::string about;
  std::vector<TemplatePage> pages;
  bool per_source = false;  // the one page is repeated per source and named after it
};

nlohmann::ordered_json ToJson(const Template& tmpl);
// The four templates in their display order.
const std::vector<Template>& Templates();
// Null when no template has the id.
const Template* TemplateByID(std::string_view id);

// The chart a finding may ask for, else empty.
std::string ValidChart(std::string_view chart);
// The first `max_chars` characters of `text`.
std::string CutChars(std::string_view text, size_t max_chars);
// Trimmed and cut to 200 characters.
std::string Truncate(std::string_view text);
// The text trimmed, up to and including its first full stop followed by a blank.
std::string FirstSentence(std::string_view text);
// The file name stem of a brief's title: letters, digits, "-" and "_"; blanks, full stops and
// middle dots become hyphens; "brief" when nothing is left; at most 80 characters.
std::string SafeName(std::string_view title);

}  // namespace ks::briefs
