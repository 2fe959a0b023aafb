/*
 * Turns the computer's time zone and locale names into the id of a region. SystemFrom gathers the
 * two names through a probe, trying one source after another until one yields something, and
 * Detect maps them to a region from fixed tables without touching the system. System joins the
 * gathering to a replaceable function held in a static, which is the only state that can change
 * here; the tables are built on first use and then only read.
 */
#include "packs/detect.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_split.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "base/strings.h"
#include "base/text.h"

namespace ks::packs {
namespace {

// Zone names (IANA, and Windows key names) that settle the region on their own.
const std::map<std::string_view, std::string_view>& ZoneTable() {
  // Built once, on the first call, and constant afterwards. Keys and values are views of string
  // literals, which live as long as the program, so the views handed out stay valid.
  static const std::map<std::string_view, std::string_view> kTable = [] {
    std::map<std::string_view, std::string_view> t;
    const auto add = [&t](std::string_view region, std::initializer_list<std::string_view> zones) {
      for (std::string_view zone : zones) t[zone] = region;
    };
    add("in", {"Asia/Kolkata", "Asia/Calcutta", "India Standard Time"});
    add("uk", {"Europe/London", "Europe/Belfast", "GB"});
    add("us", {"America/New_York", "America/Chicago", "America/Denver", "America/Phoenix",
               "America/Los_Angeles", "America/Anchorage", "Pacific/Honolulu", "America/Detroit",
               "America/Boise", "America/Indiana/Indianapolis", "America/Kentucky/Louisville",
               "US/Eastern", "US/Central", "US/Mountain", "US/Pacific", "US Mountain Standard Time",
               "Alaskan Standard Time", "Hawaiian Standard Time"});
    add("ca", {"America/Toronto", "America/Vancouver", "America/Edmonton", "America/Winnipeg",
               "America/Halifax", "America/St_Johns", "America/Regina", "America/Montreal",
               "America/Moncton", "America/Whitehorse", "America/Yellowknife", "America/Iqaluit",
               "Canada/Eastern", "Canada/Pacific", "Newfoundland Standard Time",
               "Canada Central Standard Time"});
    // Holds zones of countries that RegionOfCountry also maps to "eu". Others, such as
    // Europe/Warsaw, are absent on purpose of lookup: Detect then goes on to the locale and may
    // end at "intl".
    add("eu", {"Europe/Dublin",     "Europe/Paris",     "Europe/Berlin",  "Europe/Amsterdam",
               "Europe/Brussels",   "Europe/Madrid",    "Europe/Rome",    "Europe/Vienna",
               "Europe/Lisbon",     "Europe/Helsinki",  "Europe/Athens",  "Europe/Luxembourg",
               "Europe/Bratislava", "Europe/Ljubljana", "Europe/Tallinn", "Europe/Riga",
               "Europe/Vilnius",    "Europe/Malta",     "Europe/Zagreb",  "Asia/Nicosia",
               "Europe/Nicosia"});
    // Only Windows names are needed here, because Detect accepts every zone beginning with
    // "Australia/" by its prefix.
    add("au",
        {"AUS Eastern Standard Time", "Cen. Australia Standard Time", "AUS Central Standard Time",
         "E. Australia Standard Time", "W. Australia Standard Time", "Tasmania Standard Time"});
    return t;
  }();
  return kTable;
}

// Windows zone key names several countries share; consulted only after the locale.
const std::map<std::string_view, std::string_view>& SharedZoneTable() {
  static const std::map<std::string_view, std::string_view> kTable = {
      {"Eastern Standard Time", "us"},
      {"Central Standard Time", "us"},
      {"Mountain Standard Time", "us"},
      {"Pacific Standard Time", "us"},
      {"Atlantic Standard Time", "ca"},
      {"GMT Standard Time", "uk"},
      {"W. Europe Standard Time", "eu"},
      {"Romance Standard Time", "eu"},
      {"Central Europe Standard Time", "eu"},
      {"Central European Standard Time", "eu"},
      {"FLE Standard Time", "eu"},
      {"GTB Standard Time", "eu"},
  };
  return kTable;
}

// Expects capitals, as CountryOf delivers them; "gb" would not match. The result is a view of a
// literal, never of the argument, and is empty for a country without a region, which tells Detect
// to keep looking.
std::string_view RegionOfCountry(std::string_view country) {
  static const std::set<std::string_view> kEuroArea = {"AT", "BE", "HR", "CY", "EE", "FI", "FR",
                                                       "DE", "GR", "IE", "IT", "LV", "LT", "LU",
                                                       "MT", "NL", "PT", "SK", "SI", "ES"};
  if (country == "IN") return "in";
  if (country == "GB" || country == "UK") return "uk";
  if (country == "US") return "us";
  if (country == "AU") return "au";
  if (country == "CA") return "ca";
  if (kEuroArea.contains(country)) return "eu";
  return {};
}

// Folds a missing value and a blank one into the same nullopt, so SystemFrom needs a single test
// before it moves on to the next source.
std::optional<std::string> NonEmpty(std::optional<std::string> value) {
  if (!value) return std::nullopt;
  std::string trimmed(TrimSpace(*value));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// The zone name inside a path into the zone database (".../zoneinfo/Europe/London").
std::string ZoneOfPath(std::string_view path) {
  // The last marker counts, so "/usr/share/zoneinfo/Europe/London" gives "Europe/London". A path
  // without the marker gives an empty string, and SystemFrom then tries its next source.
  constexpr std::string_view kMarker = "zoneinfo/";
  const size_t at = path.rfind(kMarker);
  return at == std::string_view::npos ? std::string()
                                      : std::string(path.substr(at + kMarker.size()));
}

// Returns a reference so that SetSystemFunction can assign to the same object that System calls.
std::function<SystemNames()>& SystemFunction() {
  static std::function<SystemNames()> system = [] { return SystemFrom(RealProbe()); };
  return system;
}

}  // namespace

std::string CountryOf(std::string_view locale) {
  // Encoding and modifier go first: "de_DE.UTF-8@euro" is cut to "de_DE", so neither can be taken
  // for a field.
  const size_t cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  const std::vector<absl::string_view> fields =
      absl::StrSplit(ToAbsl(locale), absl::ByAnyChar("_-"), absl::SkipEmpty());
  // Starts at 1 because field 0 is the language, which must not pass for a country even when
  // written in capitals.
  for (size_t field_idx = 1; field_idx < fields.size(); ++field_idx) {
    const absl::string_view field = fields[field_idx];
    // Comparing with the upper-cased field accepts digits as well as capitals, since digits have
    // no case. In "zh-Hans-CN", "Hans" fails on its length and "CN" is returned; "en_gb" gives
    // nothing.
    if (field.size() == 2 && absl::AsciiStrToUpper(field) == field) return std::string(field);
  }
  return {};
}

// The order of the steps decides shared zones: "Eastern Standard Time" with "en_CA.UTF-8" gives
// "ca" from the locale, and with plain "en" it gives "us" from the shared table. Europe/London
// gives "uk" whatever the locale says.
std::string Detect(std::string_view zone_name, std::string_view locale) {
  const std::string_view zone = TrimSpace(zone_name);
  if (const auto it = ZoneTable().find(zone); it != ZoneTable().end())
    return std::string(it->second);
  if (zone.starts_with("Australia/")) return "au";
  // A country without a region does not end the search: "W. Europe Standard Time" with "de_CH"
  // finds nothing for CH and goes on to the shared table, which gives "eu".
  if (const std::string_view region = RegionOfCountry(CountryOf(locale)); !region.empty()) {
    return std::string(region);
  }
  if (const auto it = SharedZoneTable().find(zone); it != SharedZoneTable().end())
    return std::string(it->second);
  return "intl";
}

SystemProbe RealProbe() {
  return SystemProbe{
      .env = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) return std::nullopt;
        return std::string(value);
      },
      .read_file = [](const char* path) -> std::optional<std::string> {
        std::ifstream in(path);
        if (!in) return std::nullopt;
        // Only the first line is used; an empty file gives an empty string, which NonEmpty later
        // treats as missing.
        std::string line;
        std::getline(in, line);
        return line;
      },
      .read_link = [](const char* path) -> std::optional<std::string> {
        std::array<char, 4096> buffer;
        const ssize_t n = ::readlink(path, buffer.data(), buffer.size());
        // readlink cuts a long target short without an error, so a result that fills the buffer
        // may be incomplete and is refused. It also writes no terminating zero, hence the explicit
        // length below.
        if (n <= 0 || static_cast<size_t>(n) >= buffer.size()) return std::nullopt;
        return std::string(buffer.data(), static_cast<size_t>(n));
      },
  };
}

SystemNames SystemFrom(const SystemProbe& probe) {
  SystemNames names;
  if (auto tz = NonEmpty(probe.env("TZ"))) {
    // TZ may be ":Europe/London" or a path into the zone database.
    std::string_view value = *tz;
    // The colon goes before the test for a path, so ":/usr/share/zoneinfo/Europe/London" is still
    // recognised as one. A rule such as "EST5EDT" is kept as it stands; Detect knows no such zone
    // and turns to the locale.
    if (value.starts_with(':')) value.remove_prefix(1);
    names.zone = value.starts_with('/') ? ZoneOfPath(value) : std::string(value);
  }
  if (names.zone.empty()) {
    if (auto file = NonEmpty(probe.read_file("/etc/timezone"))) names.zone = *file;
  }
  if (names.zone.empty()) {
    if (auto link = NonEmpty(probe.read_link("/etc/localtime"))) names.zone = ZoneOfPath(*link);
  }
  for (const char* variable : {"LC_ALL", "LANG"}) {
    const auto value = NonEmpty(probe.env(variable));
    // A value that names no country does not block the next variable: with LC_ALL=C.UTF-8 and
    // LANG=en_GB.UTF-8 the locale is "en_GB.UTF-8".
    if (!value || *value == "C" || *value == "POSIX" || value->starts_with("C.")) continue;
    names.locale = *value;
    break;
  }
  return names;
}

SystemNames System() { return SystemFunction()(); }

// Replaces the function for the whole process. An empty std::function would make the next System
// call throw std::bad_function_call.
void SetSystemFunction(std::function<SystemNames()> system) {
  SystemFunction() = std::move(system);
}

}  // namespace ks::packs
