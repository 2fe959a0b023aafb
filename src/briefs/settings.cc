#include "briefs/settings.h"

#include "base/text.h"

namespace ks::briefs {
namespace {

using Json = nlohmann::json;

constexpr size_t kMaxShortText = 200;
constexpr size_t kMaxFileStem = 80;

template <class T>
void ReadKey(const Json& from, const char* key, T& into) {
  const auto it = from.find(key);
  if (it == from.end() || it->is_null()) return;
  try {
    into = it->get<T>();
  } catch (const Json::exception&) {
    // A key of the wrong type reads as absent, as text that does not read at all.
  }
}

}  // namespace

Settings SettingsOf(std::string_view json) {
  Settings out;
  const Json parsed = Json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return out;
  ReadKey(parsed, "pages", out.pages);
  ReadKey(parsed, "source_ids", out.source_ids);
  bool how_made = true;
  if (parsed.contains("how_made") && parsed["how_made"].is_boolean()) {
    ReadKey(parsed, "how_made", how_made);
    out.how_made = how_made;
  }
  ReadKey(parsed, "tables", out.tables);
  ReadKey(parsed, "mark_edited", out.mark_edited);
  ReadKey(parsed, "page_size", out.page_size);
  return out;
}

nlohmann::ordered_json ToJson(const Settings& settings) {
  nlohmann::ordered_json out = {{"pages", settings.pages}};
  if (!settings.source_ids.empty()) out["source_ids"] = settings.source_ids;
  if (settings.how_made) out["how_made"] = *settings.how_made;
  if (settings.tables) out["tables"] = true;
  if (settings.mark_edited) out["mark_edited"] = true;
  if (!settings.page_size.empty()) out["page_size"] = settings.page_size;
  return out;
}

bool HowMade(const Settings& settings) { return settings.how_made.value_or(true); }

std::string PageTitle(const Settings& settings, int64_t page) {
  if (page >= 1 && page <= static_cast<int64_t>(settings.pages.size()) &&
      !settings.pages[page - 1].empty()) {
    return settings.pages[page - 1];
  }
  return "Page " + std::to_string(page);
}

nlohmann::ordered_json ToJson(const Template& tmpl) {
  nlohmann::ordered_json pages = nlohmann::ordered_json::array();
  for (const TemplatePage& page : tmpl.pages) {
    nlohmann::ordered_json kinds =
        page.kinds.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(page.kinds);
    pages.push_back({{"title", page.title}, {"kinds", std::move(kinds)}});
  }
  nlohmann::ordered_json out = {
      {"id", tmpl.id}, {"title", tmpl.title}, {"about", tmpl.about}, {"pages", std::move(pages)}};
  if (tmpl.per_source) out["per_source"] = true;
  return out;
}

const std::vector<Template>& Templates() {
  static const std::vector<Template> kTemplates = {
      {.id = "monthly_sales",
       .title = "Monthly sales review",
       .about = "What changed and why, the mix, the trend and the top of the list, for one source.",
       .pages = {{"What changed", {"change", "mover"}},
                 {"Mix and trend", {"concentration", "trend", "unusual"}},
                 {"Top of the list", {"ranking"}}}},
      {.id = "collections",
       .title = "Collections review",
       .about = "Where collections stand, who moved, how concentrated it is and how it is "
                "trending.",
       .pages = {{"Where it stands", {"change"}},
                 {"Who moved", {"mover", "ranking"}},
                 {"Concentration and trend", {"concentration", "trend", "unusual"}}}},
      {.id = "board_pack",
       .title = "Board pack",
       .about = "One page per source: what changed and the trend; for the board meeting.",
       .pages = {{"", {"change", "trend", "concentration"}}},
       .per_source = true},
      {.id = "blank",
       .title = "Blank brief",
       .about = "Start empty and add answers from the chat, or insights from the feed.",
       .pages = {{"Findings", {}}}},
  };
  return kTemplates;
}

const Template* TemplateByID(std::string_view id) {
  for (const Template& tmpl : Templates()) {
    if (tmpl.id == id) return &tmpl;
  }
  return nullptr;
}

std::string ValidChart(std::string_view chart) {
  static constexpr std::string_view kCharts[] = {
      "number", "waterfall", "bars",    "line",   "pie",   "donut",
      "radar",  "histogram", "scatter", "bubble", "table",
  };
  for (std::string_view known : kCharts) {
    if (chart == known) return std::string(chart);
  }
  return "";
}

std::string CutChars(std::string_view text, size_t max_chars) {
  size_t at = 0;
  for (size_t n = 0; at < text.size() && n < max_chars; ++n) {
    size_t size = 0;
    DecodeRune(text.substr(at), &size);
    at += size;
  }
  return std::string(text.substr(0, at));
}

std::string Truncate(std::string_view text) { return CutChars(TrimSpace(text), kMaxShortText); }

std::string FirstSentence(std::string_view text) {
  const std::string_view trimmed = TrimSpace(text);
  const size_t stop = trimmed.find(". ");
  if (stop == std::string_view::npos || stop == 0) return std::string(trimmed);
  return std::string(trimmed.substr(0, stop + 1));
}

std::string SafeName(std::string_view title) {
  std::string kept;
  for (size_t at = 0; at < title.size();) {
    size_t size = 0;
    const char32_t c = DecodeRune(title.substr(at), &size);
    at += size;
    if (c == ' ' || c == '.' || c == 0xB7) {
      kept += '-';
    } else if (c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
               (c >= 'A' && c <= 'Z')) {
      kept += static_cast<char>(c);
    }
  }
  // One left-to-right pass over pairs, so three hyphens in a row leave two.
  std::string folded;
  for (size_t i = 0; i < kept.size(); ++i) {
    folded += kept[i];
    if (kept[i] == '-' && i + 1 < kept.size() && kept[i + 1] == '-') ++i;
  }
  const size_t first = folded.find_first_not_of('-');
  if (first == std::string::npos) return "brief";
  const size_t last = folded.find_last_not_of('-');
  return folded.substr(first, last - first + 1).substr(0, kMaxFileStem);
}

}  // namespace ks::briefs
