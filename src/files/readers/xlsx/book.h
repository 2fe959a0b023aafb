// File: files/readers/xlsx/book.h
//
// One opened XLSX workbook: its package, sheets, shared strings, date styles
// and the three budgets (unpacked bytes, produced cells, produced text) that
// stop a small file from unfolding into an enormous amount of data. A book
// lives for one listing or one read; the budgets only decrease.
//
// Failures while opening are ks::InvalidArgument errors with fixed texts
// (which the entry points wrap into a FormatError) or the ParseErrors of the
// budgets and limits (passed on unchanged). Not thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/readers/xlsx/cells.h"
#include "files/readers/xlsx/package.h"
#include "files/readers/xlsx/xlsx.h"
#include "files/readers/xlsx/xml.h"

namespace ks::files::readers::xlsx {

// Tree budgets of the parts read whole.
inline constexpr int64_t kSmallPartBudget = 16777216;
inline constexpr int64_t kLargePartBudget = 67108864;

struct XlsxSheet {
  std::string name;
  std::string path;  // zip entry name of the sheet's part
  bool chart = false;
};

// A sheet's stated extent, 1-based. Only max_col and max_row are used.
struct Dimension {
  int64_t min_col = 0;
  int64_t min_row = 0;
  int64_t max_col = 0;
  int64_t max_row = 0;
};

struct XlsxRel {
  std::string target;
  std::string type;
};

struct XlsxContentTypes {
  std::vector<std::pair<std::string, std::string>> overrides;  // part, type
  std::vector<std::string> defaults;
};

class XlsxBook : public XlsxCellContext {
 public:
  // Opens the package and sets the budgets from the file's size.
  explicit XlsxBook(std::string_view data);

  ZipPackage files;
  std::vector<XlsxSheet> sheets;
  int64_t unzip_left = 0;
  int64_t cells = 0;
  int64_t text_left = 0;
  XmlPath xml_path = XmlPath::kAuto;

  // The entry's unpacked bytes, charged to unzip_left.
  std::unique_ptr<ByteSource> open(std::string_view name);
  // Reads part `name` (REQUIRES: it is there) into the events `begin`
  // returns. With xml_path kAuto the quick reader (plain_xml.h) goes first;
  // when it gives up, is stopped or fails, the budgets are restored and the
  // part is read again through the XML decoder, into the events a second
  // call of `begin` returns (the caller starts its results afresh there).
  // False when the events stopped the reading.
  bool ReadPart(std::string_view name, const std::function<XmlEvents&()>& begin);
  // The part's root element; "\"There is no item named '%s' in the
  // archive\"" when the entry is missing.
  XmlNode ReadXml(std::string_view name, int64_t budget);
  // Relationship id to (target, type); empty when the part is missing or
  // does not read.
  std::map<std::string, XlsxRel> rels(std::string_view part);
  void ReadWorkbook(std::string_view path);
  void ReadShared(std::string_view path);
  void ReadStyles();
  std::vector<std::string> SheetNames() const;
  std::optional<xlsx::Dimension> Dimension(std::string_view sheet_path);
};

XlsxContentTypes ContentTypes(const XmlNode& root);

// Opens a workbook: content types, shared strings, workbook part, styles.
std::unique_ptr<XlsxBook> OpenXlsx(std::string_view data, XmlPath path = XmlPath::kAuto);

// "A1" gives 1,1,1,1; "$B$2:D10" gives 2,2,4,10. Throws "%s is not a valid
// coordinate or range".
xlsx::Dimension RangeBoundaries(std::string_view ref);

// The relationships part of a part path ("xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels").
std::string RelsPath(std::string_view part);

// Lexical clean of a slash path: "." and ".." resolved, slashes collapsed.
std::string CleanPath(std::string_view path);

}  // namespace ks::files::readers::xlsx
