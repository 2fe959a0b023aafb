// File: inventory/cyclonedx.h
//
// The bill of materials as CycloneDX 1.6 JSON: the records the program reads from a release's
// embedded file and writes for a development build, and the operations on them. Members are
// written in the order CycloneDX lists them, empty ones left out; the dependency and
// vulnerability lists of a release file are carried as read. Components name their ecosystem:
// "deb" (Debian packages, the build's own libraries), "npm", "c", "toolchain", "file" or "other".
//
// Example:
//   BOM bom = New("Kestrane", "3.1.0", "linux-x64", absl::Now());
//   bom.components.push_back(ModuleComponent("debian/libssl3", "3.0.15-1~deb12u1", ""));
//   bom.Sort();                  // orders the components and sets the serial number
//   std::string text = bom.Marshal();
//
// Thread safety: plain values; const operations may run from many threads at once.
#pragma once

#include <absl/time/time.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ks::inventory {

// The ecosystem word and package-URL type of the libraries the program is linked with.
inline constexpr std::string_view kModuleEcosystem = "deb";
inline constexpr std::string_view kToolchainVersionProperty = "ks:toolchain-version";
inline constexpr std::string_view kModuleChecksumProperty = "ks:module-checksum";
// A toolchain version text is the compiler's name and version ("GNU 12.2.0"); versions compare
// without the name.
inline constexpr std::string_view kToolchainPrefix = "GNU ";

struct Org {
  std::string name;
  std::vector<std::string> url;
};

struct License {
  std::string id;
  std::string name;
};

struct LicenseChoice {
  std::optional<License> license;
  std::string expression;
};

struct Hash {
  std::string alg;
  std::string content;
};

struct Property {
  std::string name;
  std::string value;
};

struct Component {
  std::string type;
  std::string bom_ref;
  std::optional<Org> supplier;
  std::string name;
  std::string version;
  std::string description;
  std::vector<LicenseChoice> licenses;
  std::vector<Hash> hashes;
  std::string cpe;
  std::string purl;
  std::vector<Property> properties;

  // The value of the first property named `name`; empty when there is none.
  std::string Prop(std::string_view name) const;
  // Each licence choice's id (or name, when no id), else its expression, joined by " AND ".
  std::string LicenceText() const;
  // The "ks:ecosystem" property when set; else read from the package URL's type.
  std::string Ecosystem() const;
};

struct Metadata {
  std::string timestamp;
  std::optional<std::vector<Component>> tools;  // the tools' components
  std::optional<Component> component;           // the product itself
  std::optional<Org> supplier;
  std::vector<Property> properties;
};

struct BOM {
  std::string bom_format;
  std::string spec_version;
  std::string serial_number;
  int64_t version = 0;
  std::optional<Metadata> metadata;
  std::vector<Component> components;
  nlohmann::ordered_json dependencies = nlohmann::ordered_json::array();     // carried as read
  nlohmann::ordered_json vulnerabilities = nlohmann::ordered_json::array();  // carried as read

  // Orders the components by ecosystem, name and version, and sets the serial number from the
  // SHA-256 of the document without its timestamp (version-5 UUID bits), so that the same
  // components and metadata always give the same serial.
  void Sort();
  // Indented by two spaces, "<", ">" and "&" as they are, a newline at the end.
  std::string Marshal() const;
  // The first component with that bom-ref, or null.
  const Component* Find(std::string_view bom_ref) const;
  std::map<std::string, int64_t> CountByEcosystem() const;
};

nlohmann::ordered_json ToJson(const BOM& bom);
nlohmann::ordered_json ToJson(const Component& c);
// Unknown members are ignored. Throws InvalidArgument when a member has the wrong JSON type.
BOM BOMFromJson(const nlohmann::ordered_json& j);
BOM ParseBOM(std::string_view text);

// A document with the product component and the generator tool, and no components.
BOM New(std::string_view product, std::string_view version, std::string_view platform,
        absl::Time now);

// One linked library's component: its Debian package by path ("debian/libssl3").
Component ModuleComponent(std::string_view path, std::string_view version,
                          std::string_view checksum);
// One npm package's component; `integrity` is the lock file's "sha512-<base64>" and `licence`
// its SPDX licence id (either may be empty).
Component NpmComponent(std::string_view name, std::string_view version, std::string_view integrity,
                       std::string_view licence);
// The compiler's standard library and run time, from the toolchain version text ("GNU 12.2.0").
Component Stdlib(std::string_view toolchain);
std::optional<Org> ModuleSupplier(std::string_view path);
std::string ModulePURL(std::string_view path, std::string_view version);
std::string NpmPURL(std::string_view name, std::string_view version);
std::string StdlibPURL(std::string_view toolchain);
// The version without the toolchain's name in front, cut at the first space.
std::string StdlibVersion(std::string_view toolchain);
// Each "/"-separated part escaped as a URL path segment, joined with "/".
std::string PurlPath(std::string_view path);
std::string EscapePathSegment(std::string_view text);

// The platform name of the system the program was built for ("linux-x64"); empty when unknown.
std::string_view PlatformName();

}  // namespace ks::inventory
