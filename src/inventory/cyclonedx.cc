// Operations on the bill of materials: reading a component's ecosystem and licence, making the
// components of the build's own libraries, and the order and serial number of a document.
#include "inventory/cyclonedx.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>

#include "base/json.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "inventory/json_read.h"
#include "inventory/words.h"
#include "vault/base64.h"

namespace ks::inventory {
namespace {

// Modules under this prefix come from the toolchain's makers, as the standard library does.
constexpr std::string_view kToolchainModulePrefix = "gcc.gnu.org/";
// On these hosts the first path part after the host names an owner, so ModuleSupplier takes both
// parts as the supplier.
constexpr std::string_view kSourceHosts[] = {"github.com", "gitlab.com", "bitbucket.org"};

// Gives "deb" 0, "npm" 1, "c" 2, "toolchain" 3, "file" 4 and any other word 5. Changing the order
// changes the serial numbers too, as Sort hashes the components in their sorted order.
int EcosystemRank(std::string_view word) {
  constexpr std::string_view kOrder[] = {kModuleEcosystem, "npm", "c", "toolchain", "file"};
  for (size_t rank = 0; rank < std::size(kOrder); ++rank) {
    if (word == kOrder[rank]) return static_cast<int>(rank);
  }
  return static_cast<int>(std::size(kOrder));
}

// "/" and "%" are not kept, so neither can pass for a separator or an escape. Bytes outside ASCII
// are not kept either, so a UTF-8 letter is escaped byte by byte.
bool KeptInSegment(unsigned char c) {
  return absl::ascii_isalnum(c) ||
         std::string_view("-._~$&+:=@").find(static_cast<char>(c)) != std::string_view::npos;
}

// Shapes the first 16 of the digest's 32 bytes into a UUID.
std::string SerialOf(const std::string& compact) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(compact.data()), compact.size(), digest.data());
  // The high four bits become the version, 5, and the top two bits of byte 8 the variant, binary
  // 10. A byte 6 of 0xAB becomes 0x5B, and a byte 8 of 0xFF becomes 0xBF.
  digest[6] = (digest[6] & 0x0F) | 0x50;
  digest[8] = (digest[8] & 0x3F) | 0x80;
  std::string hex;
  for (size_t i = 0; i < 16; ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 hex digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) hex += '-';
    absl::StrAppendFormat(&hex, "%02x", digest[i]);
  }
  return "urn:uuid:" + hex;
}

}  // namespace

// Chosen when the program is compiled, not when it runs, so it names the build's target rather
// than the machine at hand.
std::string_view PlatformName() {
#if defined(__APPLE__) && defined(__aarch64__)
  return "macos-apple-silicon";
#elif defined(__APPLE__) && defined(__x86_64__)
  return "macos-intel";
#elif defined(__linux__) && defined(__x86_64__)
  return "linux-x64";
#elif defined(__linux__) && defined(__aarch64__)
  return "linux-arm64";
#elif defined(_WIN32) && defined(_M_X64)
  return "windows-x64";
#else
  return "";
#endif
}

std::string Component::Prop(std::string_view prop) const {
  for (const Property& p : properties) {
    if (p.name == prop) return p.value;
  }
  return {};
}

std::string Component::LicenceText() const {
  std::vector<std::string> parts;
  for (const LicenseChoice& choice : licenses) {
    std::string text = choice.expression;
    // A license record wins over the expression even when its id and name are both empty; such a
    // choice then adds nothing to the text.
    if (choice.license)
      text = choice.license->id.empty() ? choice.license->name : choice.license->id;
    if (!text.empty()) parts.push_back(std::move(text));
  }
  return absl::StrJoin(parts, " AND ");
}

std::string Component::Ecosystem() const {
  std::string word = Prop("ks:ecosystem");
  if (!word.empty()) return word;
  // The slash after the type keeps a longer type that merely begins with the same letters from
  // matching.
  if (purl.starts_with(StrCat("pkg:", kModuleEcosystem, "/"))) return std::string(kModuleEcosystem);
  if (purl.starts_with("pkg:npm/")) return "npm";
  if (purl.starts_with("pkg:generic/")) return "c";
  return "other";
}

// Call it after the last change to the document: a later edit leaves the serial number describing
// the old content.
void BOM::Sort() {
  // Components alike in ecosystem, name and version keep the order they came in, so for those the
  // input order still reaches the serial.
  std::stable_sort(components.begin(), components.end(),
                   [](const Component& a, const Component& b) {
                     const int ra = EcosystemRank(a.Ecosystem());
                     const int rb = EcosystemRank(b.Ecosystem());
                     if (ra != rb) return ra < rb;
                     if (a.name != b.name) return a.name < b.name;
                     return a.version < b.version;
                   });
  // The old serial and the timestamp are emptied before hashing, so sorting an unchanged document
  // again, or at another time, gives the same serial. The timestamp is put back afterwards.
  serial_number.clear();
  std::string timestamp;
  if (metadata) timestamp = std::exchange(metadata->timestamp, {});
  const std::string compact = ks::ToJson(inventory::ToJson(*this));
  if (metadata) metadata->timestamp = timestamp;
  serial_number = SerialOf(compact);
}

// The pointer leads into `components`, so adding, removing or sorting components can leave it
// invalid or pointing at another one.
const Component* BOM::Find(std::string_view bom_ref) const {
  for (const Component& c : components) {
    if (c.bom_ref == bom_ref) return &c;
  }
  return nullptr;
}

// An ecosystem with no components has no entry, rather than a count of 0.
std::map<std::string, int64_t> BOM::CountByEcosystem() const {
  std::map<std::string, int64_t> counts;
  for (const Component& c : components) ++counts[c.Ecosystem()];
  return counts;
}

// The serial number stays empty until Sort is called.
BOM New(std::string_view product, std::string_view version, std::string_view platform,
        absl::Time now) {
  const brand::Brand& b = brand::Current();
  Component self{.type = "application",
                 .bom_ref = "product",
                 .supplier = Org{.name = b.company},
                 .name = std::string(product),
                 .version = std::string(version)};
  if (!platform.empty()) self.properties.push_back({"ks:platform", std::string(platform)});
  Component tool{.type = "application",
                 .name = b.file_prefix + "-sbom",
                 .version = std::string(version),
                 .description = StrCat("tools/sbom, the SBOM generator built with ", b.product)};
  BOM bom{.bom_format = "CycloneDX", .spec_version = "1.6", .version = 1};
  // The time is written in UTC to the whole second, to match the literal "Z".
  bom.metadata =
      Metadata{.timestamp = absl::FormatTime("%Y-%m-%dT%H:%M:%SZ", now, absl::UTCTimeZone()),
               .tools = std::vector<Component>{std::move(tool)},
               .component = std::move(self),
               .supplier = Org{.name = b.company}};
  return bom;
}

// A version such as "3.0.15-1~deb12u1" passes unchanged, while "a b" becomes "a%20b".
std::string EscapePathSegment(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (KeptInSegment(c)) {
      out += ch;
    } else {
      absl::StrAppendFormat(&out, "%%%02X", c);
    }
  }
  return out;
}

std::string PurlPath(std::string_view path) {
  std::vector<std::string> parts;
  // Splitting comes before escaping, because EscapePathSegment would turn the separators into
  // "%2F".
  for (std::string_view part : SplitOn(path, '/')) parts.push_back(EscapePathSegment(part));
  return absl::StrJoin(parts, "/");
}

std::string ModulePURL(std::string_view path, std::string_view version) {
  return StrCat("pkg:", kModuleEcosystem, "/", PurlPath(path), "@", EscapePathSegment(version));
}

std::string NpmPURL(std::string_view name, std::string_view version) {
  // A scope is the package URL's namespace, whose "@" is written escaped.
  std::string path = PurlPath(name);
  // EscapePathSegment keeps "@", so only the leading one is replaced here: "@duckdb/x" becomes
  // "%40duckdb/x".
  if (path.starts_with("@")) path = "%40" + path.substr(1);
  return StrCat("pkg:npm/", path, "@", EscapePathSegment(version));
}

std::string StdlibVersion(std::string_view toolchain) {
  if (toolchain.starts_with(kToolchainPrefix)) toolchain.remove_prefix(kToolchainPrefix.size());
  // "GNU 12.2.0" gives "12.2.0". With no space left, find returns npos and substr keeps the whole
  // rest.
  return std::string(toolchain.substr(0, toolchain.find(' ')));
}

std::string StdlibPURL(std::string_view toolchain) {
  return StrCat("pkg:", kModuleEcosystem, "/stdlib@", EscapePathSegment(StdlibVersion(toolchain)));
}

// The tests run from the most particular to the general, and the last takes the first path part as
// a host name. "github.com/owner/lib" gives "github.com/owner"; a bare "github.com" falls through
// to the last case.
std::optional<Org> ModuleSupplier(std::string_view path) {
  if (path == "stdlib" || path.starts_with(kToolchainModulePrefix)) {
    return Org{.name = "The GNU Compiler Collection", .url = {"https://gcc.gnu.org"}};
  }
  const std::vector<std::string_view> parts = SplitOn(path, '/');
  if (parts[0] == "debian") return Org{.name = "Debian", .url = {"https://www.debian.org"}};
  if (parts.size() >= 2 && std::find(std::begin(kSourceHosts), std::end(kSourceHosts), parts[0]) !=
                               std::end(kSourceHosts)) {
    const std::string name = StrCat(parts[0], "/", parts[1]);
    return Org{.name = name, .url = {"https://" + name}};
  }
  return Org{.name = std::string(parts[0]), .url = {StrCat("https://", parts[0])}};
}

Component ModuleComponent(std::string_view path, std::string_view version,
                          std::string_view checksum) {
  const std::string purl = ModulePURL(path, version);
  Component c{.type = "library",
              .bom_ref = purl,
              .supplier = ModuleSupplier(path),
              .name = std::string(path),
              .version = std::string(version),
              .purl = purl};
  if (!checksum.empty())
    c.properties.push_back({std::string(kModuleChecksumProperty), std::string(checksum)});
  return c;
}

Component NpmComponent(std::string_view name, std::string_view version, std::string_view integrity,
                       std::string_view licence) {
  const std::string purl = NpmPURL(name, version);
  Component c{.type = "library",
              .bom_ref = purl,
              .name = std::string(name),
              .version = std::string(version),
              .purl = purl};
  if (!licence.empty()) c.licenses.push_back({.license = License{.id = std::string(licence)}});
  if (integrity.starts_with("sha512-")) {
    // npm writes the digest in base64 and CycloneDX in hex, hence the decoding. Text that does not
    // decode leaves the component without a hash rather than failing.
    if (auto digest = vault::Base64Decode(integrity.substr(7))) {
      std::string hex;
      for (const char byte : *digest)
        absl::StrAppendFormat(&hex, "%02x", static_cast<unsigned char>(byte));
      c.hashes.push_back({"SHA-512", hex});
    }
  }
  return c;
}

// The version is cut short for the package URL, so the whole toolchain text is kept in a property.
Component Stdlib(std::string_view toolchain) {
  const std::string purl = StdlibPURL(toolchain);
  return Component{
      .type = "library",
      .bom_ref = purl,
      .supplier = ModuleSupplier("stdlib"),
      .name = "stdlib",
      .version = StdlibVersion(toolchain),
      .description =
          StrCat("The C++ standard library and run time (libstdc++, libgcc) of ", toolchain),
      .licenses = {{.expression = "GPL-3.0-or-later WITH GCC-exception-3.1"}},
      .purl = purl,
      .properties = {{std::string(kToolchainVersionProperty), std::string(toolchain)}}};
}

}  // namespace ks::inventory
