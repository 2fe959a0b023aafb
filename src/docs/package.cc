/*
 * Turns a list of named parts into the bytes of a ZIP archive held wholly in memory, and writes
 * the XML parts that describe the others. Package::Add only collects; Bytes builds the content
 * types, adds them and then the parts to a libzip archive, closes it and reads the result back
 * from the buffer underneath. Part data is read only at close, so the strings have to stay put
 * until then. Libzip failures leave through Fail as exceptions, and the unique_ptr owners release
 * the handles.
 */
#include "docs/package.h"

#include <zip.h>

#include <memory>

#include "base/errors.h"
#include "docs/xml_text.h"

namespace ks::docs {
namespace {

constexpr std::string_view kContentTypesNs =
    "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kRelationshipsNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// Ascending by extension, the order the content-types part lists them in.
constexpr std::pair<std::string_view, std::string_view> kDefaultTypes[] = {
    {"png", "image/png"},
    {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xml", "application/xml"},
};

// 2026-01-01 00:00:00 as an MS-DOS date and time. Set directly rather than from a time_t, which
// the archive writer would read in the local time zone.
constexpr zip_uint16_t kDosDate = ((2026 - 1980) << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;

// Ends an archive without writing it. After a successful zip_close the handle is gone, so the
// owner has to let go of it first, as Bytes does.
struct ArchiveFree {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using Archive = std::unique_ptr<zip_t, ArchiveFree>;
using Source = std::unique_ptr<zip_source_t, SourceFree>;

// The message text is copied into the exception before unwinding starts, so `error` may belong to
// an archive or source that the unwinding frees.
[[noreturn]] void Fail(std::string_view step, zip_error_t* error) {
  throw IoError(std::string("zip: ") + std::string(step) + ": " + zip_error_strerror(error));
}

// Adds one deflated entry with the fixed time. `data` must outlive the archive's close.
void AddEntry(zip_t* archive, const std::string& name, std::string_view data) {
  // The last argument 0 tells libzip not to free the bytes. It does not copy them either, so the
  // entry points at the caller's string.
  zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
  if (source == nullptr) Fail(name, zip_get_error(archive));
  const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // A successful zip_file_add takes over the source; after a failed one it is still ours and
    // would leak. A second part with a name already in the archive ends here, since no overwrite
    // flag is passed.
    zip_source_free(source);
    Fail(name, zip_get_error(archive));
  }
  const auto at = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 0) != 0 ||
      zip_file_set_dostime(archive, at, kDosTime, kDosDate, 0) != 0) {
    Fail(name, zip_get_error(archive));
  }
}

// The bytes a closed archive left in its buffer source.
std::string ReadBack(zip_source_t* source) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(source, &st) != 0) Fail("stat", zip_source_error(source));
  std::string bytes(st.size, '\0');
  if (zip_source_open(source) != 0) Fail("reopen", zip_source_error(source));
  const zip_int64_t got = zip_source_read(source, bytes.data(), bytes.size());
  zip_source_close(source);
  // A short read counts as a failure too, so a truncated archive is not returned.
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) Fail("read", zip_source_error(source));
  return bytes;
}

}  // namespace

void Package::Add(std::string name, std::string ctype, std::string data) {
  parts_.push_back(Part{std::move(name), std::move(ctype), std::move(data)});
}

std::string Package::ContentTypesXml() const {
  std::string out(kXmlHead);
  out += "<Types xmlns=\"";
  out += kContentTypesNs;
  out += "\">";
  for (const auto& [extension, ctype] : kDefaultTypes) {
    out += "<Default Extension=\"" + std::string(extension) + "\" ContentType=\"" +
           std::string(ctype) + "\"/>";
  }
  for (const Part& part : parts_) {
    // Such a part relies on the default for its extension, so an empty ctype suits only names
    // ending in png, rels, xlsx or xml.
    if (part.ctype.empty()) continue;
    out +=
        "<Override PartName=\"/" + Esc(part.name) + "\" ContentType=\"" + Esc(part.ctype) + "\"/>";
  }
  out += "</Types>";
  return out;
}

std::string Package::Bytes() const {
  zip_error_t error;
  zip_error_init(&error);
  // Declared before the archive, so that it is destroyed after it when an exception unwinds.
  Source buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) Fail("buffer", &error);
  // The archive takes a reference on open and drops it on close; ours keeps the bytes readable.
  zip_source_keep(buffer.get());
  Archive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  if (!archive) {
    zip_source_free(buffer.get());  // the reference the failed open did not take
    Fail("open", &error);
  }
  // Named rather than passed as a temporary, because the entry points at this string until
  // zip_close has read it.
  const std::string content_types = ContentTypesXml();
  AddEntry(archive.get(), "[Content_Types].xml", content_types);
  for (const Part& part : parts_) AddEntry(archive.get(), part.name, part.data);
  // A failed zip_close leaves the archive open, so its error can still be read and the owner then
  // discards it.
  if (zip_close(archive.get()) != 0) Fail("close", zip_get_error(archive.get()));
  archive.release();  // closed: zip_close freed it
  return ReadBack(buffer.get());
}

std::string RelsXml(const std::vector<Rel>& rels) {
  std::string out(kXmlHead);
  out += "<Relationships xmlns=\"";
  out += kRelationshipsNs;
  out += "\">";
  for (const Rel& rel : rels) {
    out += "<Relationship Id=\"" + Esc(rel.id) + "\" Type=\"" + Esc(rel.typ) + "\" Target=\"" +
           Esc(rel.target) + "\"/>";
  }
  out += "</Relationships>";
  return out;
}

// The two docProps targets have to match the names AddDocProps gives its parts, so a package that
// uses this needs that call as well.
std::string PackageRels(std::string_view main_part) {
  return RelsXml({
      {"rId1", std::string(kRelOfficeDocument), std::string(main_part)},
      {"rId2", std::string(kRelCoreProperties), "docProps/core.xml"},
      {"rId3", std::string(kRelExtendedProperties), "docProps/app.xml"},
  });
}

void AddDocProps(Package& pkg, const DocProps& props) {
  std::string core(kXmlHead);
  core +=
      "<cp:coreProperties "
      "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
      "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">";
  core += "<dc:title>" + Esc(props.title) + "</dc:title>";
  core += "<dc:subject>" + Esc(props.subject) + "</dc:subject>";
  core +=
      "<dc:creator>" + Esc(props.creator.empty() ? props.product : props.creator) + "</dc:creator>";
  // One stamp serves as both created and modified time; no clock is read here, so equal inputs
  // give equal bytes.
  const std::string stamp = Esc(props.created);
  core += "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:created>";
  core += "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:modified>";
  core += "</cp:coreProperties>";
  pkg.Add("docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
          std::move(core));

  std::string app(kXmlHead);
  app +=
      "<Properties "
      "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
      "<Application>" +
      Esc(props.application) + "</Application></Properties>";
  pkg.Add("docProps/app.xml",
          "application/vnd.openxmlformats-officedocument.extended-properties+xml", std::move(app));
}

}  // namespace ks::docs
