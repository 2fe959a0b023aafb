// File: brand/brand.h
//
// The brand record: every name by which the product presents itself (product, company,
// executable, folders, files, service), the support contacts and an optional set of interface
// colours. One build carries exactly one brand, read once from the brand file embedded under
// "default/brand.json"; nothing changes it while the program runs.
//
// Thread safety: `Current` and `Asset` may be called from any thread; the first call loads the
// brand once and the others wait. The returned record is shared and read-only.
//
// Example:
//   const ks::brand::Brand& b = ks::brand::Current();
//   std::string settings_name = b.SettingsFile();   // "kestrane.env"

#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ks::brand {

// The brand's support contacts; each may be empty.
struct Support {
  std::string email;
  std::string phone;
  std::string url;
};

// The brand's service names; all seven are required in every brand.
struct Service {
  std::string name;
  std::string display_name;
  std::string description;
  std::string launchd_label;
  std::string systemd_unit;
  std::string unix_user;
  std::string linux_config_dir;
};

// Interface colours per theme: style-sheet custom property ("--teal") to colour value.
// std::map keeps the tokens in ascending byte order, the order every output uses.
struct Colours {
  std::map<std::string, std::string> light;
  std::map<std::string, std::string> dark;
};

// The part of the brand the web client receives.
struct Public {
  std::string id;
  std::string product;
  std::string product_versioned;
  std::string short_name;
  std::string company;
  std::string website;
  brand::Support support;
  std::string executable;
  std::string logo_url;
  std::string css_url;
  bool is_default = false;

  // The JSON form: keys in their fixed order, "website", "logo_url" and "css_url" left out
  // when empty.
  std::string ToJson() const;
};

struct Brand {
  std::string id;
  std::string product;
  std::string product_versioned;
  std::string short_name;
  std::string company;
  std::string website;
  brand::Support support;
  std::string executable;
  std::string app_name;
  std::string bundle_id;
  std::string package_prefix;
  std::string file_prefix;
  std::string file_stem;
  std::string backup_prefix;
  std::string data_folder;
  std::string data_folder_linux;
  brand::Service service;
  brand::Colours colours;
  bool logo_in_header = false;

  // Every problem of the record, joined into one message "brand %q: a; b; ...", or nullopt
  // when the record is valid.
  std::optional<std::string> Validate() const;

  std::string SettingsFile() const { return file_stem + ".env"; }
  std::string LogFile() const { return file_stem + ".jsonl"; }
  // `Executable`, with ".exe" appended when `windows` is set.
  std::string Exe(bool windows) const { return windows ? executable + ".exe" : executable; }
  bool IsDefault() const;
  // The non-empty support contacts (e-mail, phone, web address) joined by " · ".
  std::string SupportLine() const;
  // The colour sheet served as "/brand/colours.css"; empty when no colour is set.
  std::string CSS() const;
  brand::Public Public() const;

  // Fits a text written for the default brand to this brand: the default brand's product,
  // maker, file and folder names become this brand's. The default brand's texts come back
  // unchanged. Defined in words.cc.
  std::string Words(std::string_view text) const;
  // Fits a whole document: drops the blocks marked "brand:default-only" for a partner brand,
  // applies `Words` and fills the support placeholder line. Defined in words.cc.
  std::string Document(std::string_view text) const;
};

// The identifier of the maker's own brand.
inline constexpr std::string_view kDefaultId = "kestrane";

// The default brand's identifying names, built into the program independently of the brand
// file. Only the fields that identify an installation are set.
const Brand& DefaultNames();

// Parses and validates the bytes of a brand file. Throws ks::InvalidArgument with
// "brand file: ..." when the JSON does not decode (an unknown key included), or
// "brand \"id\": ..." listing every validation problem.
Brand Parse(std::string_view bytes);

// The brand of this program, loaded from the embedded files on first use. A damaged brand
// stops the program (the message goes to standard error, exit code 1): there is no fallback.
const Brand& Current();

// The bytes of one embedded brand file ("brand.json", "logo.svg", "tray.png", "tray.ico",
// "tray-template.png"); empty when absent.
std::string_view Asset(std::string_view name);

std::string Product();
std::string ProductVersioned();
// `app_name` of the current brand followed by ".app".
std::string App();

// The red, green and blue fractions (0 to 1, three decimals) of "#rgb" or "#rrggbb".
struct Rgb {
  double r = 0, g = 0, b = 0;
};
std::optional<Rgb> RGB(std::string_view colour);

// The WCAG contrast ratio of two colours, or nullopt when either is not "#rgb"/"#rrggbb".
std::optional<double> Contrast(std::string_view fg, std::string_view bg);

}  // namespace ks::brand
