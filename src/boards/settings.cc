/*
 * Reads, checks and writes a board's settings, and lays them over a tile's choices. Stored text
 * comes in through SettingsOf, which falls back to defaults, while ParseSettings reports
 * unreadable input to its caller. Reading does not enforce the limits; that is left to
 * CheckSettings, which throws. WithSettings then works on a copy of the choices, so the tile's own
 * recipe is never altered. The text helpers at the end pick and shorten titles.
 */
#include "boards/settings.h"

#include <algorithm>

#include "base/text.h"
#include "errcodes/error.h"

namespace ks::boards {
namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kMaxPages = 10;
constexpr size_t kMaxFilters = 5;
// The period is limited in bytes but page names and titles in characters, so a page name of 60
// three-byte characters passes at 180 bytes.
constexpr size_t kMaxPeriodBytes = 60;
constexpr size_t kMaxPageNameChars = 60;
constexpr size_t kMaxTitleChars = 120;

// Filters go through the choices' own reader and writer, so that a board filter reads and
// writes exactly as a tile's filter does.
std::optional<std::vector<answer::Filter>> FiltersOf(const nlohmann::json& list) {
  // Null gives an empty list, which is valid; nullopt is kept for input that does not read.
  if (list.is_null()) return std::vector<answer::Filter>{};
  if (!list.is_array()) return std::nullopt;
  try {
    // The reader takes whole choices, so the list is wrapped in an object holding nothing but
    // filters.
    return answer::ParseChoices(nlohmann::json{{"filters", list}}.dump()).filters;
  } catch (const InvalidArgument&) {
    return std::nullopt;  // a filter that does not read makes the settings unreadable
  }
}

Json FiltersJson(const std::vector<answer::Filter>& filters) {
  answer::Choices holder;
  holder.filters = filters;
  // Parsing is set not to throw. If the text does not parse or has no filters key, the lookup
  // finds nothing and an empty array is returned.
  const Json json = Json::parse(holder.Json(), nullptr, false);
  auto it = json.find("filters");
  return it != json.end() ? *it : Json::array();
}

// An absent or null key succeeds and leaves `out` alone. A wrong item fails the whole list, though
// earlier items may already be in `out`, so the caller must drop it on false. Numbers must be
// integers: 3 is read, 3.0 is refused.
template <class T>
bool ReadList(const nlohmann::json& json, const char* key, std::vector<T>& out) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  for (const nlohmann::json& item : *it) {
    if constexpr (std::is_same_v<T, std::string>) {
      if (!item.is_string()) return false;
    } else {
      if (!item.is_number_integer()) return false;
    }
    out.push_back(item.get<T>());
  }
  return true;
}

bool ReadText(const nlohmann::json& json, const char* key, std::string& out) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

// Starts from an empty period and sets only the phrase and its origin, so nothing worked out for
// an earlier period is carried over.
answer::Period RelativePeriod(const std::string& phrase, const answer::Origin& from) {
  answer::Period period;
  period.phrase = phrase;
  period.relative = true;
  period.from = from;
  return period;
}

void ApplyPeriod(answer::Choices& choices, const Settings& settings) {
  // The board's period only replaces one the tile already has. A tile without a period or a date
  // column keeps its full range.
  if (settings.period.empty() || !choices.period || choices.date_column.empty()) return;
  choices.period = RelativePeriod(settings.period, "user");
  if (choices.compare && !choices.compare->phrase.empty()) {
    // Worked out again against the new period when the tile runs.
    choices.compare = RelativePeriod(choices.compare->phrase, choices.compare->from);
  }
}

void ApplyCompare(answer::Choices& choices, const Settings& settings) {
  // Only fills a gap: a tile with its own comparison keeps it, and one with groupings or without a
  // period is left alone. For example, a "number" tile with a period, under "previous period",
  // becomes a "comparison" tile.
  if (settings.compare.empty() || !choices.period || choices.compare ||
      !choices.groupings.empty()) {
    return;
  }
  if (choices.output != "number" && choices.output != "comparison") return;
  choices.compare = RelativePeriod(settings.compare, "user");
  choices.output = "comparison";
}

}  // namespace

// Empty parts are left out, so default settings write as {}, and ParseSettings reads a missing key
// back as empty.
Json ToJson(const Settings& settings) {
  Json out = Json::object();
  if (!settings.period.empty()) out["period"] = settings.period;
  if (!settings.compare.empty()) out["compare"] = settings.compare;
  if (!settings.filters.empty()) out["filters"] = FiltersJson(settings.filters);
  if (!settings.pages.empty()) out["pages"] = settings.pages;
  if (!settings.own.empty()) out["own"] = settings.own;
  return out;
}

// All or nothing: one part of the wrong type makes the whole result nullopt. Null means default
// settings, and unknown keys are ignored.
std::optional<Settings> ParseSettings(const nlohmann::json& json) {
  if (json.is_null()) return Settings{};
  if (!json.is_object()) return std::nullopt;
  Settings settings;
  if (!ReadText(json, "period", settings.period) || !ReadText(json, "compare", settings.compare) ||
      !ReadList(json, "pages", settings.pages) || !ReadList(json, "own", settings.own)) {
    return std::nullopt;
  }
  if (auto it = json.find("filters"); it != json.end()) {
    std::optional<std::vector<answer::Filter>> filters = FiltersOf(*it);
    if (!filters) return std::nullopt;
    settings.filters = std::move(*filters);
  }
  return settings;
}

Settings SettingsOf(std::string_view raw) {
  const nlohmann::json json = nlohmann::json::parse(raw, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) return {};
  // One unreadable part therefore drops all the stored settings, not just that part, and the board
  // behaves as if it had none.
  return ParseSettings(json).value_or(Settings{});
}

void CheckAudience(std::string_view audience) {
  if (audience.empty() || audience == "owner" || audience == "sales" || audience == "finance" ||
      audience == "operations") {
    return;
  }
  throw Fail("KS3-5002", "audience is owner, sales, finance or operations");
}

// The comparison must be one of two fixed phrases, but the period is checked for length only, not
// for whether it can be understood.
void CheckSettings(const Settings& settings) {
  if (!settings.compare.empty() && settings.compare != "previous period" &&
      settings.compare != "same period last year") {
    throw Fail("KS3-5002", "compare is previous period or same period last year");
  }
  if (settings.pages.size() > kMaxPages || settings.filters.size() > kMaxFilters ||
      settings.period.size() > kMaxPeriodBytes) {
    throw Fail("KS3-5002", "at most 10 pages and 5 filters");
  }
  for (const std::string& page : settings.pages) {
    if (CountRunes(page) > kMaxPageNameChars) {
      throw Fail("KS3-5002", "a page name is at most 60 characters");
    }
  }
}

// Out-of-range pages move to the nearest end: 0, the default in TileIn, becomes 1, and 14 becomes
// 10.
int64_t PageOf(int64_t page) { return std::clamp<int64_t>(page, 1, 10); }

Applied WithSettings(const std::optional<answer::Choices>& choices, int64_t tile_id,
                     const answer::Vocab& vocab, const Settings& settings) {
  Applied applied;
  // Without choices there is nothing to fit, so the result has none and no filter is reported as
  // skipped.
  if (!choices) return applied;
  answer::Choices copy = choices->Clone();
  // A tile listed in `own` keeps its period and comparison, but the board's filters below still
  // apply to it.
  const bool keeps_own =
      std::find(settings.own.begin(), settings.own.end(), tile_id) != settings.own.end();
  if (!keeps_own) {
    ApplyPeriod(copy, settings);
    ApplyCompare(copy, settings);
  }
  const answer::VTable* table = vocab.Table(copy.table);
  for (const answer::Filter& filter : settings.filters) {
    // A filter is added only if the tile's table has its column. If the vocabulary does not know
    // the table, every board filter is skipped and its column reported.
    if (table != nullptr && table->Column(filter.column) != nullptr) {
      answer::Filter added = filter;
      added.from = "user";
      // Added after the tile's own filters, replacing none of them, even on the same column.
      copy.filters.push_back(std::move(added));
    } else {
      applied.skipped.push_back(filter.column);
    }
  }
  applied.choices = std::move(copy);
  return applied;
}

// Returns the first text that is more than white space, already trimmed, or an empty string when
// all are blank.
std::string FirstNonEmpty(std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) {
    const std::string_view trimmed = TrimSpace(text);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return {};
}

std::string FirstLine(std::string_view text) {
  // Trimming comes first, so a text that opens with blank lines still yields its first real line.
  std::string_view line = TrimSpace(text);
  if (size_t newline = line.find('\n'); newline != std::string_view::npos) {
    line = line.substr(0, newline);
  }
  if (CountRunes(line) <= kMaxTitleChars) return std::string(line);
  std::string out;
  size_t taken = 0;
  // Cuts by whole characters, so a multi-byte one is never split. A line of 120 characters is
  // returned whole above; one of 121 keeps 117 and gains the ellipsis, 118 in all.
  while (taken < kMaxTitleChars - 3 && !line.empty()) {
    size_t size = 0;
    DecodeRune(line, &size);
    out.append(line.substr(0, size));
    line.remove_prefix(size);
    ++taken;
  }
  return out + "\u2026";
}

}  // namespace ks::boards
