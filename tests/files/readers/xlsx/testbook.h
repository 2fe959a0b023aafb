// File: files/readers/xlsx/testbook.h
//
// Builds workbook packages in memory for the reader's tests and benchmarks:
// MakeZip packs named entries; BookParts gives the parts of a minimal
// workbook that a test then changes or leaves out.
#pragma once

#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"

namespace ks::files::readers::xlsx::testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Zips the entries (deflated at `level`, in the given order) into bytes.
inline std::string MakeZip(const Entries& entries, int level = 6) {
  // libzip needs the error object initialised before a call can report into it.
  zip_error_t err;
  zip_error_init(&err);
  // No initial data: this is an empty buffer that grows as the archive is written into it.
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  if (za == nullptr) throw ks::Internal("zip_open_from_source");
  // The opened archive owns the source and zip_close drops that reference. The extra one taken
  // here keeps the buffer readable afterwards, until zip_source_free below releases it.
  zip_source_keep(src);
  for (const auto& [name, data] : entries) {
    // The final 0 tells libzip not to free the data. It is not copied either, so the strings in
    // entries must stay alive and unchanged until zip_close has read them.
    zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
    // Without the overwrite flag a name that is already in the archive is an error, so duplicate
    // entries end in the throw below.
    zip_int64_t idx = zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (idx < 0) throw ks::Internal("zip_file_add " + name);
    zip_set_file_compression(za, idx, ZIP_CM_DEFLATE, level);
  }
  // Entries are only queued until now; this call compresses them and writes the archive, so the
  // buffer must not be read earlier.
  if (zip_close(za) != 0) throw ks::Internal("zip_close");
  std::string out;
  zip_source_open(src);
  // Seeking to the end and asking for the position gives the size. The seek back to the start is
  // needed before reading, or there would be no bytes left to read.
  zip_source_seek(src, 0, SEEK_END);
  out.resize(static_cast<size_t>(zip_source_tell(src)));
  zip_source_seek(src, 0, SEEK_SET);
  zip_source_read(src, out.data(), out.size());
  zip_source_close(src);
  zip_source_free(src);
  return out;
}

inline constexpr char kMain[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr char kRel[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char kWorksheetType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "worksheet";
inline constexpr char kChartsheetType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "chartsheet";

// A worksheet part around `sheet_data` (the rows), with an optional
// dimension element.
inline std::string Worksheet(const std::string& sheet_data, const std::string& dimension = "") {
  // The main namespace is the default one and r is bound as well, so the rows can use plain
  // element names and r: attributes. The arguments go in unescaped and must already be valid XML.
  std::string s = std::string(
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<worksheet xmlns=\"") +
                  kMain + "\" xmlns:r=\"" + kRel + "\">";
  if (!dimension.empty()) s += "<dimension ref=\"" + dimension + "\"/>";
  return s + "<sheetData>" + sheet_data + "</sheetData></worksheet>";
}

struct SheetSpec {
  std::string name;
  std::string xml;  // the part; ignored for chart sheets
  // False by default, so a name and a part are enough to describe a worksheet.
  bool chart = false;
};

// The parts of a workbook with the given sheets, shared strings (none when
// empty) and workbookPr attributes, keyed by entry name.
inline std::map<std::string, std::string> BookParts(const std::vector<SheetSpec>& sheets,
                                                    const std::vector<std::string>& shared = {},
                                                    const std::string& workbook_pr = "") {
  // The map keeps entry names unique and sorted, which is also the order in which Zip packs them:
  // "[Content_Types].xml" comes before everything under "xl/".
  std::map<std::string, std::string> parts;
  // Left without its end tag until it is known whether shared strings add an override.
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
  std::string wb = std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\">";
  if (!workbook_pr.empty()) wb += "<workbookPr " + workbook_pr + "/>";
  wb += "<sheets>";
  std::string rels =
      "<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  for (size_t i = 0; i < sheets.size(); ++i) {
    // The id ties the sheet element to its relationship. Numbers run over both kinds of sheet: a
    // worksheet, a chart sheet and a worksheet give worksheets/sheet1.xml, chartsheets/sheet2.xml
    // and worksheets/sheet3.xml.
    const std::string id = "rId" + std::to_string(i + 1);
    const std::string n = std::to_string(i + 1);
    wb += "<sheet name=\"" + sheets[i].name + "\" sheetId=\"" + n + "\" r:id=\"" + id + "\"/>";
    if (sheets[i].chart) {
      // Targets are relative to the folder of the workbook part, so the keys in the map carry
      // "xl/" in front while the targets do not.
      rels += "<Relationship Id=\"" + id + "\" Type=\"" + kChartsheetType +
              "\" Target=\"chartsheets/sheet" + n + ".xml\"/>";
      parts["xl/chartsheets/sheet" + n + ".xml"] =
          std::string("<chartsheet xmlns=\"") + kMain + "\"/>";
      parts["xl/chartsheets/_rels/sheet" + n + ".xml.rels"] =
          "<Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
          "relationships\"/>";
    } else {
      rels += "<Relationship Id=\"" + id + "\" Type=\"" + kWorksheetType +
              "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
      parts["xl/worksheets/sheet" + n + ".xml"] = sheets[i].xml;
    }
  }
  wb += "</sheets></workbook>";
  rels += "</Relationships>";
  if (!shared.empty()) {
    types +=
        "<Override PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
    std::string sst = std::string("<sst xmlns=\"") + kMain + "\">";
    // Each string is the inner markup of an si element and not plain text, so a caller passes
    // "<t>abc</t>" and can also pass rich text. Its place in the vector is the index that cells
    // refer to, counted from 0.
    for (const std::string& s : shared) sst += "<si>" + s + "</si>";
    parts["xl/sharedStrings.xml"] = sst + "</sst>";
  }
  types += "</Types>";
  parts["[Content_Types].xml"] = types;
  parts["xl/workbook.xml"] = wb;
  parts["xl/_rels/workbook.xml.rels"] = rels;
  return parts;
}

// Packs at the default level. The pairs are copied into a temporary that lives until MakeZip
// returns, as its uncopied buffers require.
inline std::string Zip(const std::map<std::string, std::string>& parts) {
  return MakeZip(Entries(parts.begin(), parts.end()));
}

}  // namespace ks::files::readers::xlsx::testing
