// The administrators' general settings page and the list of region packs. The nine settings
// are dotted keys of the settings table; a key that was never saved reads as its default, which
// is worked out on each request because two of them follow the active region pack.
#include <absl/strings/numbers.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "api/reply.h"
#include "api/server.h"
#include "base/strings.h"
#include "base/text.h"
#include "packs/packs.h"
#include "store/setting_rows.h"

namespace ks::api {
namespace {

// Reads, checks and saves the general settings, and lists the region packs with the calendar start
// in force. A save passes through DecodeSettings, then SettingRefusal for each pair, then one
// store transaction, and only then is the active region pack switched. Reading and saving both end
// in WriteSettings, which lays the stored rows over SettingDefaults. The active pack is state
// shared with the packs module: defaults and CalendarStart read it on each call, so a region
// change shows at once wherever no month was saved.
constexpr std::array<std::string_view, 9> kSettingKeys = {
    "model.provider",         "model.base_url", "model.model",
    "model.embed_model",      "voice.enabled",  "home.suggestions",
    "brief.default_schedule", "fy.start_month", "region"};

constexpr std::array<std::string_view, 8> kProviderChoices = {
    "ollama", "lm_studio", "openai", "anthropic", "gemini", "azure", "mistral", "none"};

constexpr std::string_view kVoiceNote =
    "When voice input is on, Chrome sends the audio to Google to turn it into text. \"Read it to "
    "me\" is always available and is made on the computer itself.";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "daily HH:MM" (00:00 to 23:59, two digits each), "hourly" or "off".
bool IsSchedule(std::string_view text) {
  if (text == "hourly" || text == "off") return true;
  constexpr std::string_view kDaily = "daily ";
  // The length must be exactly 6 + 5 = 11, which keeps the indexes below inside the text; "daily
  // 6:00" has 10 characters and is refused.
  if (text.size() != kDaily.size() + 5 || !text.starts_with(kDaily)) return false;
  std::string_view time = text.substr(kDaily.size());
  if (!IsDigit(time[0]) || !IsDigit(time[1]) || time[2] != ':' || !IsDigit(time[3]) ||
      !IsDigit(time[4])) {
    return false;
  }
  // "23:59" gives 2 * 10 + 3 = 23 and passes; "24:00" fails on the hour and "12:60" on the first
  // minute digit. The last digit needs no limit, since 5 followed by 9 is still minute 59.
  int hour = (time[0] - '0') * 10 + (time[1] - '0');
  return hour <= 23 && time[3] <= '5';
}

// Decimal digits, optionally after one sign, and nothing else.
std::optional<int64_t> DecimalInteger(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  // SimpleAtoi alone would accept surrounding blanks; this scan refuses them.
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
  }
  int64_t value = 0;
  // Parses the whole text, so the sign counts: "-3" gives -3. A number too large for int64_t gives
  // no value instead of a wrapped one.
  if (!absl::SimpleAtoi(ToAbsl(text), &value)) return std::nullopt;
  return value;
}

bool KnownRegion(std::string_view id) {
  for (const packs::Region* region : packs::Regions()) {
    if (region->id == id) return true;
  }
  return false;
}

bool OneOf(std::string_view value, std::initializer_list<std::string_view> choices) {
  for (std::string_view choice : choices) {
    if (value == choice) return true;
  }
  return false;
}

// The refusal of one key and value of a save, or nothing when the pair may be stored.
std::optional<Error> SettingRefusal(const std::string& key, const std::string& value) {
  // Region, month and schedule are tested in the trimmed form that PutSettings stores; the other
  // choices are compared as sent, so " on" is refused.
  std::string_view trimmed = TrimSpace(value);
  if (std::find(kSettingKeys.begin(), kSettingKeys.end(), key) == kSettingKeys.end()) {
    return ks::Fail("KS3-5002", StrCat("unknown setting ", key));
  }
  if (key == "region" && !KnownRegion(trimmed)) {
    return ks::Fail("KS3-5002", StrCat("no region ", value));
  }
  if (key == "voice.enabled" && !OneOf(value, {"true", "false"})) {
    return ks::Fail("KS3-5002", "voice.enabled is true or false");
  }
  if (key == "fy.start_month") {
    // "04" reads as 4 and passes, while "4.5" gives no value and is refused before the range is
    // tested.
    std::optional<int64_t> month = DecimalInteger(trimmed);
    if (!month || *month < 1 || *month > 12) {
      return ks::Fail("KS3-5002", "fy.start_month is a month number, 1 to 12");
    }
  }
  if (key == "model.provider" && std::find(kProviderChoices.begin(), kProviderChoices.end(),
                                           value) == kProviderChoices.end()) {
    return ks::Fail("KS3-4002", StrCat("unknown provider ", value));
  }
  if (key == "home.suggestions" && !OneOf(value, {"on", "off"})) {
    return ks::Fail("KS3-5002", "home.suggestions is on or off");
  }
  if (key == "brief.default_schedule" && !IsSchedule(trimmed)) {
    return ks::Fail("KS3-5002", "brief.default_schedule is \"daily HH:MM\", \"hourly\" or \"off\"");
  }
  return std::nullopt;
}

// The settings body: one JSON object whose values are all texts.
std::map<std::string, std::string> DecodeSettings(const Call& call) {
  std::string_view text = call.request().body();
  nlohmann::json body = DecodeText(text.substr(0, kMaxJsonBodyBytes));
  // A JSON null counts as no changes: PutSettings then stores no row but still audits and replies.
  if (body.is_null()) return {};
  if (!body.is_object()) {
    throw BadBody(StrCat("json: cannot unmarshal ", body.type_name(), " into an object"));
  }
  std::map<std::string, std::string> settings;
  for (const auto& [key, value] : body.items()) {
    // Numbers and booleans are refused too: a month must come as "4", not 4.
    if (!value.is_string()) {
      throw BadBody(StrCat("json: cannot unmarshal ", value.type_name(), " into field \"", key,
                           "\" of type string"));
    }
    settings[key] = value.get<std::string>();
  }
  return settings;
}

}  // namespace

// A saved month wins over the active pack. The range is tested again on reading, so a stored "13"
// falls through to the pack's month.
int CalendarStart(store::Store& store) {
  std::optional<int64_t> month = DecimalInteger(store.Setting("fy.start_month", ""));
  if (month && *month >= 1 && *month <= 12) return static_cast<int>(*month);
  return packs::Active()->fy_start_month;
}

// The settings pointer may be null, hence the guard on each value taken from it. The month is
// turned into text because saved settings are texts as well.
nlohmann::ordered_json Server::SettingDefaults() const {
  const settings::Settings* file = app().settings;
  const packs::Region* region = packs::Active();
  return {{"model.provider", "ollama"},
          {"model.base_url", file ? file->ollama_url : ""},
          {"model.model", file ? file->model : ""},
          {"model.embed_model", file ? file->embed_model : ""},
          {"voice.enabled", "false"},
          {"home.suggestions", "on"},
          {"brief.default_schedule", "daily 06:00"},
          {"fy.start_month", StrCat(region->fy_start_month)},
          {"region", region->id}};
}

void Server::WriteSettings(Call& call) {
  std::map<std::string, std::string> stored = app().store->Settings();
  nlohmann::ordered_json defaults = SettingDefaults();
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();
  for (std::string_view key : kSettingKeys) {
    std::string name(key);
    auto it = stored.find(name);
    // A key added to kSettingKeys needs an entry in SettingDefaults too; without one, this lookup
    // yields null in the reply.
    settings[name] = it != stored.end() ? nlohmann::ordered_json(it->second) : defaults[name];
  }
  WriteJson(call, 200,
            {{"settings", std::move(settings)},
             {"defaults", std::move(defaults)},
             {"voice_note", kVoiceNote}});
}

void Server::GetSettings(Call& call) { WriteSettings(call); }

void Server::PutSettings(Call& call) {
  std::map<std::string, std::string> changed = DecodeSettings(call);
  // Every pair is checked before the first is written, so one bad value refuses the whole save.
  for (const auto& [key, value] : changed) {
    if (std::optional<Error> refusal = SettingRefusal(key, value)) throw *refusal;
  }
  // One transaction, so a store failure leaves the earlier configuration whole.
  store::Store& store = *app().store;
  store.Write([&](store::Conn& conn) {
    // Read once, so all rows of one save carry the same time.
    std::string now = store.Now();
    for (const auto& [key, value] : changed) {
      store::SetSettingOn(conn, key, TrimSpace(value), call.user->username, now);
    }
  });
  // Comes after the transaction, so a failed write leaves the active pack as it was, and before
  // WriteSettings, so the defaults in the reply already follow the new region.
  if (auto it = changed.find("region"); it != changed.end()) {
    packs::SetActive(TrimSpace(it->second));
  }
  nlohmann::ordered_json detail = nlohmann::ordered_json::object();
  for (const auto& [key, value] : changed) detail[key] = value;
  Audit(call, "settings.save", "", {{"changed", std::move(detail)}});
  WriteSettings(call);
}

void Server::Regions(Call& call) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const packs::Example& example : packs::Examples()) {
    list.push_back({{"id", example.id},
                    {"title", example.title},
                    {"money", example.money},
                    {"date", example.date},
                    {"fy_start_month", example.fy_start}});
  }
  // The month here may differ from the active region's own in the list: with a pack starting in
  // month 4 and a saved "7", it is 7.
  WriteJson(call, 200,
            {{"regions", std::move(list)},
             {"active", packs::Active()->id},
             {"fy_start_month", CalendarStart(*app().store)}});
}

}  // namespace ks::api
