// The SPDX 2.3 document made from the bill of materials.
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include "base/strings.h"
#include "base/text.h"
#include "inventory/exports.h"
#include "inventory/json_read.h"

namespace ks::inventory {
namespace {

constexpr std::string_view kNoAssertion = "NOASSERTION";

// Every run of characters other than ASCII letters, digits, "." and "-" as one "-".
std::string IdText(std::string_view text) {
  // For example, "zlib (native) 1.3" becomes "zlib-native-1.3". A "-" in the input is a kept
  // character and does not join a run, so "a- b" gives "a--b". The bytes of a non-ASCII character
  // are not kept either, so they fall into one run.
  std::string out;
  bool in_run = false;
  for (const char ch : text) {
    const bool kept = absl::ascii_isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-';
    if (kept) {
      out += ch;
    } else if (!in_run) {
      out += '-';
    }
    in_run = !kept;
  }
  return out;
}

Json Relationship(std::string_view element, std::string_view type, std::string_view related) {
  return {{"spdxElementId", element}, {"relationshipType", type}, {"relatedSpdxElement", related}};
}

// A type outside these three gives an empty text rather than a guessed purpose.
std::string_view PrimaryPurpose(std::string_view type) {
  if (type == "library") return "LIBRARY";
  if (type == "file") return "FILE";
  if (type == "data") return "OTHER";
  return {};
}

Json ComponentPackage(const Component& c, size_t count) {
  Json p = {{"name", c.name},
            {"SPDXID", absl::StrFormat("SPDXRef-Package-%d-%s", count, IdText(c.name))}};
  PutText(p, "versionInfo", c.version);
  p["supplier"] = c.supplier && !c.supplier->name.empty() ? "Organization: " + c.supplier->name
                                                          : std::string(kNoAssertion);
  p["downloadLocation"] = kNoAssertion;
  p["filesAnalyzed"] = false;
  p["licenseConcluded"] = kNoAssertion;
  const std::string declared = SPDXLicence(c);
  p["licenseDeclared"] = declared.empty() ? std::string(kNoAssertion) : declared;
  p["copyrightText"] = kNoAssertion;
  Json sums = Json::array();
  for (const Hash& h : c.hashes) {
    for (const auto& [alg, spdx_alg] :
         {std::pair{"SHA-1", "SHA1"}, {"SHA-256", "SHA256"}, {"SHA-512", "SHA512"}}) {
      if (h.alg == alg) sums.push_back({{"algorithm", spdx_alg}, {"checksumValue", h.content}});
    }
  }
  if (!sums.empty()) p["checksums"] = sums;
  Json refs = Json::array();
  if (!c.purl.empty()) {
    refs.push_back({{"referenceCategory", "PACKAGE-MANAGER"},
                    {"referenceType", "purl"},
                    {"referenceLocator", c.purl}});
  }
  if (!c.cpe.empty()) {
    refs.push_back({{"referenceCategory", "SECURITY"},
                    {"referenceType", "cpe23Type"},
                    {"referenceLocator", c.cpe}});
  }
  if (!refs.empty()) p["externalRefs"] = refs;
  PutText(p, "comment", c.description);
  PutText(p, "primaryPackagePurpose", std::string(PrimaryPurpose(c.type)));
  return p;
}

}  // namespace

std::string SPDXLicence(const Component& c) {
  std::vector<std::string> parts;
  for (const LicenseChoice& choice : c.licenses) {
    if (!choice.expression.empty() && !choice.license) {
      parts.push_back("(" + choice.expression + ")");
    } else if (choice.license && !choice.license->id.empty()) {
      parts.push_back(choice.license->id);
    } else {
      // One choice without an expression or an identifier voids the whole answer, since listing
      // just the others would understate the terms.
      return std::string(kNoAssertion);
    }
  }
  return absl::StrJoin(parts, " AND ");
}

// Builds the document around one product package, which the document describes and which contains
// a package for every component. Without metadata the product is called "program" and its version,
// supplier and time stay empty.
Json SPDX(const BOM& bom) {
  std::string name = "program";
  std::string version;
  std::string platform;
  std::string timestamp;
  std::string supplier;
  if (bom.metadata) {
    timestamp = bom.metadata->timestamp;
    if (bom.metadata->supplier) supplier = bom.metadata->supplier->name;
    if (const auto& self = bom.metadata->component) {
      name = self->name;
      version = self->version;
      platform = self->Prop("ks:platform");
    }
  }
  // Trimming removes the spaces left over when version or platform is empty.
  const std::string title(TrimSpace(StrCat(name, " ", version, " ", platform)));
  std::string_view unique = bom.serial_number;
  // Nine is the length of "urn:uuid:", so the bare identifier remains; a serial in another form is
  // used whole. It sets the namespaces of two bills with the same title apart.
  if (unique.starts_with("urn:uuid:")) unique.remove_prefix(9);
  Json creators = Json::array({"Tool: sbom-" + version});
  if (!supplier.empty()) creators.push_back("Organization: " + supplier);
  Json creation = {{"created", timestamp}, {"creators", creators}};
  PutText(creation, "comment", StrCat("Made from the CycloneDX SBOM ", bom.serial_number, "."));

  Json product = {{"name", name}, {"SPDXID", "SPDXRef-Product"}};
  PutText(product, "versionInfo", version);
  if (!supplier.empty()) product["supplier"] = "Organization: " + supplier;
  product["downloadLocation"] = kNoAssertion;
  product["filesAnalyzed"] = false;
  product["licenseConcluded"] = kNoAssertion;
  product["licenseDeclared"] = kNoAssertion;
  product["copyrightText"] = kNoAssertion;
  product["primaryPackagePurpose"] = "APPLICATION";

  Json packages = Json::array({product});
  Json relationships =
      Json::array({Relationship("SPDXRef-DOCUMENT", "DESCRIBES", "SPDXRef-Product")});
  // Numbering starts at 1 and follows the bill's order, so reordering the components changes their
  // identifiers.
  for (size_t i = 0; i < bom.components.size(); ++i) {
    Json p = ComponentPackage(bom.components[i], i + 1);
    // The identifier is read from the package before the package is moved into the list; after the
    // move it would be gone.
    relationships.push_back(
        Relationship("SPDXRef-Product", "CONTAINS", p["SPDXID"].get<std::string>()));
    packages.push_back(std::move(p));
  }
  return {{"spdxVersion", "SPDX-2.3"},
          {"dataLicense", "CC0-1.0"},
          {"SPDXID", "SPDXRef-DOCUMENT"},
          {"name", title},
          {"documentNamespace", StrCat("https://spdx.org/spdxdocs/", IdText(title), "-", unique)},
          {"creationInfo", creation},
          {"documentDescribes", Json::array({"SPDXRef-Product"})},
          {"packages", packages},
          {"relationships", relationships}};
}

std::string MarshalSPDX(const BOM& bom) { return Indented(SPDX(bom), /*escape_html=*/false); }

}  // namespace ks::inventory
