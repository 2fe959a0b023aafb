// Validation of a brand record and the checks of its colours.

#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <re2/re2.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"
#include "brand/internal.h"

namespace ks::brand {
namespace {

// Trims ASCII white space from both ends.
constexpr size_t kMaxTextBytes = 80;
// Applied in Validate on top of the 80-byte limit of Text, so a short name of 90 bytes is reported
// by both checks.
constexpr size_t kMaxShortNameBytes = 30;
// Lowest ratio for text on its background, used for the foreground pairs and for --text and
// --muted in CheckTheme. Ratios are compared unrounded: 4.496 fails although its message prints
// 4.50:1.
constexpr double kTextContrast = 4.5;
// Lower limit for --teal against the page colours, where it serves as an accent and not as text.
constexpr double kAccentContrast = 3.0;

// Every token a brand may set, in the order messages list them.
const std::vector<std::string>& AllTokens() {
  // Allocated once on first use and not destroyed, so the returned reference stays valid even
  // while other statics are torn down at exit.
  static const auto* tokens = new std::vector<std::string>{
      "--teal",         "--teal-strong", "--teal-light", "--teal-soft",   "--teal-softer",
      "--teal-deep",    "--nav-active",  "--on-teal",    "--focus",       "--tile-teal-bg",
      "--tile-teal-fg", "--chart-cur",   "--chart-prev", "--chart-total", "--chart-up",
      "--bubble",       "--chart-s0",    "--chart-s1",   "--chart-s2",    "--chart-s3",
      "--chart-s4",     "--chart-s5",    "--chart-s6",   "--chart-s7",    "--bg",
      "--surface",      "--surface-2",   "--chip-bg",    "--line",        "--line-strong",
      "--line-soft",    "--text",        "--muted",      "--faint",       "--tile-grey-bg",
      "--tile-grey-fg", "--chart-grid",  "--chart-zero", "--chart-ink",   "--chart-ink-strong"};
  return *tokens;
}

// The tokens a brand that sets any colour must set in both themes.
const std::vector<std::string>& RequiredTokens() {
  // Each name here must also be in AllTokens; otherwise a brand would be told to set a token that
  // CheckTheme then rejects as unknown.
  static const auto* tokens = new std::vector<std::string>{
      "--teal",         "--teal-strong", "--teal-light", "--teal-soft", "--teal-softer",
      "--teal-deep",    "--nav-active",  "--on-teal",    "--focus",     "--tile-teal-bg",
      "--tile-teal-fg", "--chart-cur",   "--chart-prev", "--bubble",    "--chart-s0"};
  return *tokens;
}

// Collects problems instead of stopping at the first one, so that a single run of Validate can
// report everything wrong with a brand. An empty list means the record passed.
class Problems {
 public:
  void Add(std::string problem) { list_.push_back(std::move(problem)); }

  // Required or optional text: at most 80 bytes, no surrounding blanks, none of the
  // characters that would break out of a quoted or marked-up context.
  void Text(std::string_view key, std::string_view value, bool required) {
    // An empty value ends the check here: it is a problem for a required key and accepted for an
    // optional one such as website.
    if (value.empty()) {
      if (required) Add(ks::StrCat(key, " is empty"));
      return;
    }
    // The length is in bytes, so a UTF-8 letter outside ASCII uses two or more of the 80.
    // Comparing the value with its trimmed form detects blanks at either end; a single space
    // between words passes.
    bool bad = value.size() > kMaxTextBytes || TrimAsciiSpace(value) != value ||
               value.find_first_of("\"\\<>&{}`\n\r\t") != std::string_view::npos;
    if (bad) {
      Add(ks::StrCat(key, " ", Quote(value),
                     ": no quotes, backslashes, < > & { } or line breaks, no spaces at either "
                     "end, at most 80 characters"));
    }
  }

  // The whole value must match, and an empty one fails whatever the pattern. The pattern is quoted
  // in the message, so changing it also changes what the brand's author reads.
  void Pattern(std::string_view key, std::string_view value, const char* pattern) {
    RE2 re(pattern);
    if (value.empty() || !RE2::FullMatch(value, re)) {
      Add(ks::StrCat(key, " ", Quote(value), " is not allowed (must match ", pattern, ")"));
    }
  }

  std::vector<std::string>& list() { return list_; }

 private:
  std::vector<std::string> list_;
};

// Relative luminance of an sRGB colour, from 0 for black to 1 for white. Each channel is made
// linear first and then weighted; the weights add up to 1. Colours that ParseHex does not read,
// such as "rgb(0, 0, 0)", give nullopt.
std::optional<double> Luminance(std::string_view colour) {
  auto rgb = internal::ParseHex(colour);
  if (!rgb) return std::nullopt;
  auto channel = [](int c) {
    double s = c / 255.0;
    // Dark channels use the straight part of the sRGB curve: 10 / 255 is about 0.0392 and is
    // divided by 12.92, while 11 / 255 is about 0.0431 and takes the power branch.
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((*rgb)[0]) + 0.7152 * channel((*rgb)[1]) + 0.0722 * channel((*rgb)[2]);
}

// Returns a pointer into the theme's own map, or null when the token is not set. It stays valid as
// long as that entry is not removed.
const std::string* Value(const std::map<std::string, std::string>& theme, std::string_view token) {
  auto it = theme.find(std::string(token));
  return it == theme.end() ? nullptr : &it->second;
}

// Appends the problems of one theme to `out`. Unknown tokens and odd values are reported for any
// entry present; the missing-token check and the contrast checks run only when the brand sets a
// colour in at least one theme.
void CheckTheme(std::string_view name, const std::map<std::string, std::string>& theme,
                bool any_colour, std::vector<std::string>& out) {
  // Checks characters and length, not whether the text is a real colour. "#0b1614" and "rgb(1, 2,
  // 3)" match, while an empty value, a semicolon, a quote or a brace does not.
  static const RE2 kPlainValue("[#0-9A-Za-z(),.% -]{1,80}");
  // The map is sorted, so problems come out in token order. The two checks are independent, and
  // one entry can be reported twice: for its name and for its value.
  for (const auto& [token, value] : theme) {
    const auto& all = AllTokens();
    if (std::find(all.begin(), all.end(), token) == all.end()) {
      out.push_back(ks::StrCat("colours.", name, ": ", token, " is not a token a brand may set (",
                               absl::StrJoin(all, " "), ")"));
    }
    if (!RE2::FullMatch(value, kPlainValue)) {
      out.push_back(ks::StrCat("colours.", name, ".", token, " ", Quote(value),
                               " is not a plain colour value"));
    }
  }
  // With no colours in either theme there is nothing to complete or compare, and the brand keeps
  // the built-in look.
  if (!any_colour) return;
  for (const std::string& token : RequiredTokens()) {
    if (!theme.contains(token)) {
      out.push_back(ks::StrCat("colours.", name, ": ", token,
                               " is missing (a brand that sets colours sets all of: ",
                               absl::StrJoin(RequiredTokens(), " "), ")"));
    }
  }
  // Foreground first, background second. The grey tile tokens are not among the required ones, so
  // their pair is measured only if the theme sets both.
  static const std::pair<const char*, const char*> kPairs[] = {
      {"--on-teal", "--teal"},
      {"--on-teal", "--teal-deep"},
      {"--teal-strong", "--teal-soft"},
      {"--tile-teal-fg", "--tile-teal-bg"},
      {"--tile-grey-fg", "--tile-grey-bg"}};
  for (const auto& [fg, bg] : kPairs) {
    const std::string* fg_value = Value(theme, fg);
    const std::string* bg_value = Value(theme, bg);
    // A missing required token was reported above, so the pair is skipped here and not reported a
    // second time.
    if (fg_value == nullptr || bg_value == nullptr) continue;
    auto ratio = Contrast(*fg_value, *bg_value);
    // Contrast gives no ratio unless both values are hex colours. Such a pair is passed over and
    // adds no problem.
    if (ratio && *ratio < kTextContrast) {
      out.push_back(absl::StrFormat("colours.%s: %s on %s has contrast %.2f:1, needs %.1f:1", name,
                                    fg, bg, *ratio, kTextContrast));
    }
  }
  bool light = name == "light";
  // Backgrounds assumed for a theme that does not set --bg or --surface itself. They have to agree
  // with the colours the pages really use, or the ratios below are measured against the wrong
  // background.
  std::string page = light ? "#f3f7f6" : "#0b1614";
  std::string surface = light ? "#ffffff" : "#12201e";
  if (const std::string* v = Value(theme, "--bg")) page = *v;
  if (const std::string* v = Value(theme, "--surface")) surface = *v;
  const std::string pages[] = {page, surface};
  // Each text colour has to be readable on the page and on the surface, so one weak token can
  // produce two problems, each naming its background.
  for (const std::string& background : pages) {
    for (const char* token : {"--text", "--muted"}) {
      const std::string* fg_value = Value(theme, token);
      if (fg_value == nullptr) continue;
      auto ratio = Contrast(*fg_value, background);
      if (ratio && *ratio < kTextContrast) {
        out.push_back(
            absl::StrFormat("colours.%s: %s on the page colour %s has contrast %.2f:1, needs 4.5:1",
                            name, token, background, *ratio));
      }
    }
  }
  for (const std::string& background : pages) {
    const std::string* accent = Value(theme, "--teal");
    if (accent == nullptr) continue;
    auto ratio = Contrast(*accent, background);
    if (ratio && *ratio < kAccentContrast) {
      out.push_back(
          absl::StrFormat("colours.%s: --teal on the page colour %s has contrast %.2f:1, needs 3:1",
                          name, background, *ratio));
    }
  }
}

}  // namespace

namespace internal {

// The short form doubles each digit, the long form reads two digits per channel: "#abc" gives 170,
// 187, 204 and "#1a2b3c" gives 26, 43, 60. Text without "#", or with four or eight digits, gives
// nullopt.
std::optional<std::array<int, 3>> ParseHex(std::string_view colour) {
  if (colour.empty() || colour[0] != '#') return std::nullopt;
  std::string_view digits = colour.substr(1);
  if (digits.size() != 3 && digits.size() != 6) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::array<int, 3> out{};
  for (size_t channel = 0; channel < 3; ++channel) {
    int high = 0, low = 0;
    if (digits.size() == 3) {
      high = low = nibble(digits[channel]);
    } else {
      high = nibble(digits[channel * 2]);
      low = nibble(digits[channel * 2 + 1]);
    }
    // Tested before the channel is computed, because -1 from `nibble` would otherwise be mixed
    // into a number that looks valid.
    if (high < 0 || low < 0) return std::nullopt;
    out[channel] = high * 16 + low;
  }
  return out;
}

std::vector<std::string> CheckColours(const Colours& colours) {
  std::vector<std::string> out;
  // Worked out over both themes together: a brand that fills only the light theme is also told
  // about the 15 required tokens missing from the dark one.
  bool any = !colours.light.empty() || !colours.dark.empty();
  CheckTheme("light", colours.light, any, out);
  CheckTheme("dark", colours.dark, any, out);
  return out;
}

}  // namespace internal

// The order of the arguments does not matter, since the lighter colour always goes on top. White
// against black gives 1.05 / 0.05 = 21, and two equal colours give 1.
std::optional<double> Contrast(std::string_view fg, std::string_view bg) {
  auto a = Luminance(fg);
  auto b = Luminance(bg);
  if (!a || !b) return std::nullopt;
  double high = std::max(*a, *b);
  double low = std::min(*a, *b);
  return (high + 0.05) / (low + 0.05);
}

std::optional<Rgb> RGB(std::string_view colour) {
  auto rgb = internal::ParseHex(colour);
  if (!rgb) return std::nullopt;
  // Scales 0 to 255 down to 0 to 1 with three decimals: 128 becomes 0.502 and 255 becomes 1.
  auto fraction = [](int c) { return std::round(c / 255.0 * 1000) / 1000; };
  return Rgb{fraction((*rgb)[0]), fraction((*rgb)[1]), fraction((*rgb)[2])};
}

// Returns nullopt for a valid brand, otherwise one message that joins the problems with "; " in
// the order of the checks: the fields, then clashes with the default brand, then colours.
std::optional<std::string> Brand::Validate() const {
  Problems p;
  p.Pattern("id", id, "^[a-z][a-z0-9-]{1,39}$");
  p.Text("product", product, true);
  p.Text("product_versioned", product_versioned, true);
  p.Text("short_name", short_name, true);
  if (short_name.size() > kMaxShortNameBytes) {
    p.Add(ks::StrCat("short_name ", Quote(short_name), ": at most 30 characters"));
  }
  p.Text("company", company, true);
  p.Text("website", website, false);
  p.Text("support.email", support.email, false);
  p.Text("support.phone", support.phone, false);
  p.Text("support.url", support.url, false);
  p.Pattern("executable", executable, "^[A-Za-z][A-Za-z0-9_-]{0,39}$");
  p.Text("app_name", app_name, true);
  // The app name becomes a bundle's file name, since Words adds ".app" to it, so path separators
  // are refused.
  if (app_name.find_first_of("/:") != std::string::npos) {
    p.Add(ks::StrCat("app_name ", Quote(app_name), ": no / or :"));
  }
  // Needs at least three parts separated by dots: "example.firm.app" passes and "firm.app" does
  // not.
  p.Pattern("bundle_id", bundle_id, R"(^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+){2,}$)");
  p.Pattern("package_prefix", package_prefix, "^[A-Za-z][A-Za-z0-9_-]{0,39}$");
  p.Pattern("file_prefix", file_prefix, "^[a-z0-9][a-z0-9-]{0,59}$");
  p.Pattern("file_stem", file_stem, "^[a-z0-9][a-z0-9-]{0,59}$");
  // The final hyphen is part of the value. Words puts this prefix where the default one stood,
  // hyphen included, so without it the prefix would run into the text that follows.
  p.Pattern("backup_prefix", backup_prefix, "^[a-z0-9][a-z0-9-]{0,40}-$");
  p.Pattern("data_folder", data_folder, "^[A-Za-z0-9][A-Za-z0-9 ._-]{0,59}$");
  p.Pattern("data_folder_linux", data_folder_linux, "^[a-z0-9][a-z0-9-]{0,59}$");
  p.Pattern("service.name", service.name, "^[A-Za-z0-9_-]{1,60}$");
  p.Text("service.display_name", service.display_name, true);
  p.Text("service.description", service.description, true);
  p.Pattern("service.launchd_label", service.launchd_label,
            R"(^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+){2,}$)");
  p.Pattern("service.systemd_unit", service.systemd_unit, "^[a-z0-9][a-z0-9-]{0,59}$");
  p.Pattern("service.unix_user", service.unix_user, "^[a-z_][a-z0-9_-]{0,31}$");
  p.Pattern("service.linux_config_dir", service.linux_config_dir, "^/[a-z0-9/_.-]+$");
  // The default brand would clash with itself, so the comparison is for partner brands only.
  if (!IsDefault()) {
    const Brand& d = DefaultNames();
    const std::pair<const char*, std::pair<const std::string*, const std::string*>> names[] = {
        {"executable", {&executable, &d.executable}},
        {"data_folder", {&data_folder, &d.data_folder}},
        {"data_folder_linux", {&data_folder_linux, &d.data_folder_linux}},
        {"bundle_id", {&bundle_id, &d.bundle_id}},
        {"service.name", {&service.name, &d.service.name}},
        {"service.launchd_label", {&service.launchd_label, &d.service.launchd_label}},
        {"service.systemd_unit", {&service.systemd_unit, &d.service.systemd_unit}},
        {"package_prefix", {&package_prefix, &d.package_prefix}}};
    for (const auto& [key, values] : names) {
      // Case is ignored, because names that differ only in capitals still collide on file systems
      // that do not distinguish case.
      if (absl::EqualsIgnoreCase(*values.first, *values.second)) {
        p.Add(ks::StrCat(key, " ", Quote(*values.first),
                         " is the default brand's: a partner brand needs its own"));
      }
    }
  }
  for (std::string& problem : internal::CheckColours(colours)) p.Add(std::move(problem));
  if (p.list().empty()) return std::nullopt;
  return ks::StrCat("brand ", Quote(id), ": ", absl::StrJoin(p.list(), "; "));
}

}  // namespace ks::brand
