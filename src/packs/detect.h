// File: packs/detect.h
//
// Choosing a region for this computer from its time zone and locale. A zone that names a region
// outright wins; a zone several countries share yields to the locale's country; with neither,
// the International pack. Everything here is stateless and safe from any thread, except that
// SetSystemFunction must not race with System.
//
// Example:
//   auto [zone, locale] = ks::packs::System();
//   std::string region = ks::packs::Detect(zone, locale);   // "in", "uk", ... or "intl"
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ks::packs {

// A region id for the zone and locale names; "intl" when neither settles it. Never fails.
std::string Detect(std::string_view zone, std::string_view locale);

// The country of a locale name (en-IN, en_GB.UTF-8, zh-Hans-CN): the first field after the
// language that is two capitals or two digits, or empty.
std::string CountryOf(std::string_view locale);

struct SystemNames {
  std::string zone;    // an IANA zone name, or empty
  std::string locale;  // a locale name such as en_IN.UTF-8, or empty
};

// Where the names are read from on Linux; a seam for tests.
struct SystemProbe {
  std::function<std::optional<std::string>(const char* name)> env;
  std::function<std::optional<std::string>(const char* path)> read_file;
  std::function<std::optional<std::string>(const char* path)> read_link;
};
// The probe of the real machine.
SystemProbe RealProbe();

// The zone from TZ, /etc/timezone, then the /etc/localtime link; the locale from LC_ALL then LANG
// ("C" and "POSIX" name no country and are passed over).
SystemNames SystemFrom(const SystemProbe& probe);

// This computer's names, through the replaceable function (SystemFrom(RealProbe()) by default).
SystemNames System();
void SetSystemFunction(std::function<SystemNames()> system);

}  // namespace ks::packs
