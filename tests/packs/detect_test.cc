/*
 * Checks how a region id is worked out from a time zone name and a locale, and how those two names
 * are read from a Linux system. Detection is tested on plain strings; system reading goes through
 * a probe of three callbacks, so the tables supply the environment, files and links themselves.
 * The last test swaps the process-wide system function and puts the real one back.
 */
#include "packs/detect.h"

#include <gtest/gtest.h>

namespace ks::packs {
namespace {

// The zone decides first and the locale fills in: Europe/London with de-DE is uk, while the
// unknown Mars/Olympus with de-DE falls through to eu. Eastern Standard Time fits two countries,
// so en-CA picks ca and no locale gives us.
TEST(Detect, Table) {
  struct Case {
    std::string zone;
    std::string locale;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"  Asia/Kolkata \t", "en-US", "in"},
      {"Asia/Calcutta", "", "in"},
      {"Australia/Perth", "", "au"},
      {"Australia", "", "intl"},
      {"Eastern Standard Time", "en-CA", "ca"},
      {"Eastern Standard Time", "en-US", "us"},
      {"Eastern Standard Time", "", "us"},
      {"GMT Standard Time", "en-IE", "eu"},
      {"Europe/London", "de-DE", "uk"},
      {"Mars/Olympus", "de-DE", "eu"},
      {"Mars/Olympus", "pt-BR", "intl"},
      {"", "en-gb", "intl"},
      {"", "en_GB.UTF-8", "uk"},
      {"", "en_IN@euro", "in"},
      {"America/Toronto", "en-US", "ca"},
      {"", "", "intl"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Detect(c.zone, c.locale), c.want) << c.zone << " / " << c.locale;
}

// The country must be two capital letters after a separator, so en-gb and en-029 give nothing, and
// script, encoding and modifier parts are passed over.
TEST(Detect, CountryOf) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"en-IN", "IN"}, {"en_GB.UTF-8", "GB"}, {"zh-Hans-CN", "CN"}, {"en", ""},
      {"en-029", ""},  {"en-gb", ""},         {"es-419", ""},       {"sr_RS@latin", "RS"},
      {"", ""},        {"--US", ""},          {"x_-_DE", "DE"},
  };
  for (const auto& [locale, want] : cases) EXPECT_EQ(CountryOf(locale), want) << locale;
}

TEST(Detect, SystemNamesOnLinux) {
  struct Case {
    std::map<std::string, std::string> env;
    std::optional<std::string> timezone_file;
    std::optional<std::string> localtime_link;
    std::string want_zone;
    std::string want_locale;
  };
  // TZ beats the timezone file, which beats the localtime link. A blank TZ counts as unset, as do
  // the locales C and POSIX, so LC_ALL=C lets LANG through.
  const std::vector<Case> cases = {
      {{{"TZ", "Asia/Kolkata"}, {"LANG", "en_IN.UTF-8"}},
       "Europe/London",
       std::nullopt,
       "Asia/Kolkata",
       "en_IN.UTF-8"},
      {{{"TZ", ":/usr/share/zoneinfo/America/Toronto"}},
       std::nullopt,
       std::nullopt,
       "America/Toronto",
       ""},
      {{}, "Europe/Paris\n", "/usr/share/zoneinfo/Asia/Kolkata", "Europe/Paris", ""},
      {{{"TZ", " "}}, std::nullopt, "../usr/share/zoneinfo/Australia/Perth", "Australia/Perth", ""},
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, std::nullopt, std::nullopt, "", "de_DE.UTF-8"},
      {{{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "de_DE.UTF-8"}},
       std::nullopt,
       "/etc/weird",
       "",
       "en_GB.UTF-8"},
      {{{"LANG", "POSIX"}}, std::nullopt, std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    const SystemProbe probe{
        .env = [&](const char* name) -> std::optional<std::string> {
          const auto it = c.env.find(name);
          if (it == c.env.end()) return std::nullopt;
          // The path is ignored by the two callbacks below, so a case gives the same answer
          // whichever file is asked for.
          return it->second;
        },
        .read_file = [&](const char*) { return c.timezone_file; },
        .read_link = [&](const char*) { return c.localtime_link; },
    };
    const SystemNames names = SystemFrom(probe);
    EXPECT_EQ(names.zone, c.want_zone);
    EXPECT_EQ(names.locale, c.want_locale);
  }
}

TEST(Detect, SystemFunctionIsReplaceable) {
  SetSystemFunction([] { return SystemNames{"Europe/Berlin", "de-DE"}; });
  const SystemNames names = System();
  EXPECT_EQ(Detect(names.zone, names.locale), "eu");
  // The replacement is process-wide; without this line later callers of System would still get
  // Berlin.
  SetSystemFunction([] { return SystemFrom(RealProbe()); });
}

}  // namespace
}  // namespace ks::packs
