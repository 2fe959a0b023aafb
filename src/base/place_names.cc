#include "base/place_names.h"

#include <absl/container/flat_hash_map.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>

namespace ks {
namespace {

struct Place {
  std::string_view code;
  std::string_view name;
};

// The states of the United States and its capital district, by postal code.
constexpr std::array<Place, 51> kUsStates = {{
    {"AL", "alabama"},        {"AK", "alaska"},         {"AZ", "arizona"},
    {"AR", "arkansas"},       {"CA", "california"},     {"CO", "colorado"},
    {"CT", "connecticut"},    {"DE", "delaware"},       {"DC", "district of columbia"},
    {"FL", "florida"},        {"GA", "georgia"},        {"HI", "hawaii"},
    {"ID", "idaho"},          {"IL", "illinois"},       {"IN", "indiana"},
    {"IA", "iowa"},           {"KS", "kansas"},         {"KY", "kentucky"},
    {"LA", "louisiana"},      {"ME", "maine"},          {"MD", "maryland"},
    {"MA", "massachusetts"},  {"MI", "michigan"},       {"MN", "minnesota"},
    {"MS", "mississippi"},    {"MO", "missouri"},       {"MT", "montana"},
    {"NE", "nebraska"},       {"NV", "nevada"},         {"NH", "new hampshire"},
    {"NJ", "new jersey"},     {"NM", "new mexico"},     {"NY", "new york"},
    {"NC", "north carolina"}, {"ND", "north dakota"},   {"OH", "ohio"},
    {"OK", "oklahoma"},       {"OR", "oregon"},         {"PA", "pennsylvania"},
    {"RI", "rhode island"},   {"SC", "south carolina"}, {"SD", "south dakota"},
    {"TN", "tennessee"},      {"TX", "texas"},          {"UT", "utah"},
    {"VT", "vermont"},        {"VA", "virginia"},       {"WA", "washington"},
    {"WV", "west virginia"},  {"WI", "wisconsin"},      {"WY", "wyoming"},
}};

// Everyday names and codes of countries beside ICU's own ("UK" for GB, "Britain"). A bare
// "America" is left out: "North America" is no country.
constexpr std::array<Place, 9> kCountryAliases = {{
    {"GB", "great britain"},
    {"GB", "britain"},
    {"UK", "united kingdom"},
    {"UK", "great britain"},
    {"UK", "britain"},
    {"US", "united states of america"},
    {"USA", "united states of america"},
    {"CZ", "czech republic"},
    {"CI", "ivory coast"},
}};

struct Tables {
  absl::flat_hash_map<std::string, std::vector<std::string>> names;  // code -> names
  absl::flat_hash_map<std::string, std::vector<std::string>> codes;  // name -> codes

  void Add(std::string_view code, std::string_view name) {
    if (code.empty() || name.empty()) return;
    std::vector<std::string>& of_code = names[std::string(code)];
    if (std::find(of_code.begin(), of_code.end(), name) == of_code.end()) {
      of_code.emplace_back(name);
    }
    std::vector<std::string>& of_name = codes[std::string(name)];
    if (std::find(of_name.begin(), of_name.end(), code) == of_name.end()) {
      of_name.emplace_back(code);
    }
  }
};

// ICU's English name of a region, lower-cased, with the forms people type: "&" said as "and",
// and the name without its bracketed note ("myanmar (burma)" also as "myanmar").
std::vector<std::string> EnglishNames(const icu::Locale& region) {
  icu::UnicodeString shown;
  region.getDisplayCountry(icu::Locale::getEnglish(), shown);
  std::string name;
  shown.toLower(icu::Locale::getEnglish()).toUTF8String(name);
  std::vector<std::string> out;
  if (name.empty()) return out;
  out.push_back(name);
  if (const size_t amp = name.find(" & "); amp != std::string::npos) {
    out.push_back(name.substr(0, amp) + " and " + name.substr(amp + 3));
  }
  if (const size_t bracket = name.find(" ("); bracket != std::string::npos && bracket > 0) {
    out.push_back(name.substr(0, bracket));
  }
  return out;
}

Tables CountryTables() {
  Tables tables;
  for (const char* const* code = icu::Locale::getISOCountries(); *code != nullptr; ++code) {
    const icu::Locale region("", *code);
    const std::string_view three = region.getISO3Country();
    for (const std::string& name : EnglishNames(region)) {
      tables.Add(*code, name);
      tables.Add(three, name);
    }
  }
  for (const Place& alias : kCountryAliases) tables.Add(alias.code, alias.name);
  return tables;
}

Tables StateTables() {
  Tables tables;
  for (const Place& state : kUsStates) tables.Add(state.code, state.name);
  // The capital's city and district said together name the district, not the state.
  tables.Add("DC", "washington dc");
  tables.Add("DC", "washington d.c.");
  return tables;
}

const Tables& TablesOf(PlaceKind kind) {
  static const Tables kCountries = CountryTables();
  static const Tables kStates = StateTables();
  return kind == PlaceKind::kCountry ? kCountries : kStates;
}

const std::vector<std::string>& Find(
    const absl::flat_hash_map<std::string, std::vector<std::string>>& map, const std::string& key) {
  static const std::vector<std::string> kNone;
  const auto found = map.find(key);
  return found == map.end() ? kNone : found->second;
}

}  // namespace

const std::vector<std::string>& PlaceNamesOfCode(PlaceKind kind, std::string_view code) {
  return Find(TablesOf(kind).names, std::string(code));
}

const std::vector<std::string>& PlaceCodesOfName(PlaceKind kind, std::string_view lower_name) {
  return Find(TablesOf(kind).codes, std::string(lower_name));
}

}  // namespace ks
