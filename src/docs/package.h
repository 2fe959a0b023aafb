// File: docs/package.h
//
// The package layer of the Office writers: an Open Packaging Conventions container is a ZIP
// archive of parts (XML texts, images, embedded workbooks) plus "[Content_Types].xml" and
// relationship parts. `Package` keeps the parts in archive order and writes the archive; the
// free functions write relationship parts. Archives are reproducible: entries in package order,
// deflate throughout and one fixed entry time (2026-01-01 00:00 UTC), so the same parts always
// give the same bytes.
//
// A Package is a plain value; use one per thread. The functions are pure.
//
// Example:
//   Package pkg;
//   pkg.Add("word/document.xml", "application/vnd...main+xml", document_xml);
//   pkg.Add("_rels/.rels", "", PackageRels("word/document.xml"));
//   std::string zip = pkg.Bytes();   // throws IoError when the archive cannot be written
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::docs {

// The declaration every XML part starts with, line feed included.
inline constexpr std::string_view kXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Relationship type URIs (the transitional ECMA-376 forms).
inline constexpr std::string_view kRelOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr std::string_view kRelCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view kRelExtendedProperties =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
inline constexpr std::string_view kRelStyles =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view kRelTheme =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme";
inline constexpr std::string_view kRelWorksheet =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr std::string_view kRelChart =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart";
inline constexpr std::string_view kRelPackage =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package";

// One part of a package.
struct Part {
  std::string name;   // path inside the archive, no leading "/"
  std::string ctype;  // content type; empty when the default of the extension applies
  std::string data;
};

// One relationship of a relationship part.
struct Rel {
  std::string id;      // "rId1", ...
  std::string typ;     // relationship type URI
  std::string target;  // relative to the part that owns the relationship
};

class Package {
 public:
  void Add(std::string name, std::string ctype, std::string data);
  const std::vector<Part>& parts() const { return parts_; }

  // The "[Content_Types].xml" part: the fixed defaults by extension (png, rels, xlsx, xml),
  // then an override for every part with a content type, in package order.
  std::string ContentTypesXml() const;

  // The ZIP archive: "[Content_Types].xml" first, then the parts in order. Throws IoError with
  // the archive writer's message when an entry cannot be added or the archive not closed.
  std::string Bytes() const;

 private:
  std::vector<Part> parts_;
};

// The text of a relationship part holding `rels` in order (targets escaped).
std::string RelsXml(const std::vector<Rel>& rels);

// The package relationship part: the main part, then the core and extended properties.
std::string PackageRels(std::string_view main_part);

// What the two document-property parts say.
struct DocProps {
  std::string title;
  std::string subject;
  std::string creator;      // who made the document; the product name when empty
  std::string product;      // the brand's product name
  std::string application;  // the product name with its version word
  std::string created;      // UTC time stamp "2026-03-05T14:07:09Z"
};

// Appends "docProps/core.xml" and "docProps/app.xml".
void AddDocProps(Package& pkg, const DocProps& props);

}  // namespace ks::docs
