/*
 * Opens an XLSX package and gathers what the cell reader needs: the sheet list, the shared
 * strings, the date base and the sets of date and duration styles. OpenXlsx drives it: the content
 * types name the shared strings and workbook parts, the workbook's relationships turn sheet ids
 * into zip entry names, and the styles part is read last. Results land in the book itself, which
 * is also the XlsxCellContext that cell parsing takes. Small parts are read as whole trees, while
 * ReadPart and Dimension stream theirs. All of them open entries through the book, so they draw on
 * the same unzip_left.
 */
#include "files/readers/xlsx/book.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_replace.h>

#include <charconv>
#include <stdexcept>

#include "base/errors.h"
#include "base/strings.h"
#include "files/readers/errors.h"
#include "files/readers/workbook_problems.h"
#include "files/readers/xlsx/dates.h"
#include "files/readers/xlsx/errors.h"
#include "files/readers/xlsx/plain_xml.h"
#include "files/readers/xlsx/read_ahead.h"

namespace ks::files::readers::xlsx {
namespace {

constexpr std::string_view kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+"
    "xml";
// In order of preference: OpenXlsx looks for the first type among all overrides before it tries
// the second.
constexpr std::string_view kWorkbookTypes[] = {
    "application/vnd.ms-excel.template.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+"
    "xml",
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
};

// Built-in number format codes (ids without an entry have none).
const std::map<int64_t, std::string_view>& BuiltinFormats() {
  static const auto* table = new std::map<int64_t, std::string_view>{
      {0, "General"},
      {1, "0"},
      {2, "0.00"},
      {3, "#,##0"},
      {4, "#,##0.00"},
      {5, "\"$\"#,##0_);(\"$\"#,##0)"},
      {6, "\"$\"#,##0_);[Red](\"$\"#,##0)"},
      {7, "\"$\"#,##0.00_);(\"$\"#,##0.00)"},
      {8, "\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
      {9, "0%"},
      {10, "0.00%"},
      {11, "0.00E+00"},
      {12, "# ?/?"},
      {13, "# ?\?/??"},
      {14, "mm-dd-yy"},
      {15, "d-mmm-yy"},
      {16, "d-mmm"},
      {17, "mmm-yy"},
      {18, "h:mm AM/PM"},
      {19, "h:mm:ss AM/PM"},
      {20, "h:mm"},
      {21, "h:mm:ss"},
      {22, "m/d/yy h:mm"},
      {37, "#,##0_);(#,##0)"},
      {38, "#,##0_);[Red](#,##0)"},
      {39, "#,##0.00_);(#,##0.00)"},
      {40, "#,##0.00_);[Red](#,##0.00)"},
      {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)"},
      {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)"},
      {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)"},
      {44, "_(\"$\"* #,##0.00_)_(\"$\"* \\(#,##0.00\\)_(\"$\"* \"-\"??_)_(@_)"},
      {45, "mm:ss"},
      {46, "[h]:mm:ss"},
      {47, "mmss.0"},
      {48, "##0.0E+0"},
      {49, "@"},
  };
  return *table;
}

// Reads a whole decimal text; "12a" and "" give nullopt, as does a value outside 64 bits.
// from_chars does not take a leading '+', so it is removed first.
std::optional<int64_t> ParseDecimal(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  int64_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) {
    return std::nullopt;
  }
  return v;
}

// Keeps the trailing slash, so a file name can be appended directly: "xl/workbook.xml" gives
// "xl/", and a name without a slash gives an empty view.
std::string_view Dir(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

// Part names in the content types start with a slash, zip entry names do not.
std::string StripSlash(std::string_view name) {
  if (!name.empty() && name[0] == '/') name.remove_prefix(1);
  return std::string(name);
}

}  // namespace

std::string CleanPath(std::string_view path) {
  const bool rooted = !path.empty() && path[0] == '/';
  std::vector<std::string_view> out;
  size_t pos = 0;
  // The last part has no slash after it, so `slash` becomes path.size() and `pos` ends one past
  // it, which stops the loop. "a/./b//c/.." comes out as "a/b".
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view part = path.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." removes the part before it. With nothing left to remove, a relative path keeps it
      // ("../x" stays) and a rooted one drops it ("/../x" gives "/x").
      if (!out.empty() && out.back() != "..") {
        out.pop_back();
      } else if (!rooted) {
        out.push_back(part);
      }
      continue;
    }
    out.push_back(part);
  }
  std::string joined;
  for (std::string_view part : out) {
    if (!joined.empty()) joined += '/';
    joined += part;
  }
  if (rooted) return "/" + joined;
  return joined.empty() ? "." : joined;
}

std::string RelsPath(std::string_view part) {
  std::string_view dir = Dir(part);
  return ks::StrCat(dir, "_rels/", part.substr(dir.size()), ".rels");
}

XlsxBook::XlsxBook(std::string_view data) : files(data) {
  const auto size = static_cast<int64_t>(data.size());
  // Both counters start from the same figure but run down separately afterwards.
  unzip_left = text_left = UnpackBudget(size);
  cells = CellBudget(size);
}

std::unique_ptr<ByteSource> XlsxBook::open(std::string_view name) {
  return files.Open(name, unzip_left);
}

bool XlsxBook::ReadPart(std::string_view name, const std::function<XmlEvents&()>& begin) {
  if (xml_path == XmlPath::kAuto) {
    // The quick reading may spend part of the budgets before it gives up. Without these copies the
    // second reading would be charged on top of the first.
    const int64_t unzip_before = unzip_left, cells_before = cells, text_before = text_left;
    try {
      std::unique_ptr<ByteSource> entry = open(name);
      // Unpacking runs on a thread of its own meanwhile; it charges
      // unzip_left, which nothing else reads until it has ended.
      ReadAheadSource ahead(*entry);
      if (ScanPlainXml(ahead, begin()) == PlainScan::kDone) return true;
    } catch (const std::exception&) {
      // The decoder's reading gives the failure its exact form.
    }
    // Reached when the quick reader gave up, was stopped or threw. The restore stands after the
    // try block so that the read-ahead source, whose thread charges unzip_left, is already
    // destroyed.
    unzip_left = unzip_before;
    cells = cells_before;
    text_left = text_before;
  }
  std::unique_ptr<ByteSource> entry = open(name);
  TagLimitReader limited(*entry);
  XmlDecoder dec(limited);
  return PumpTokens(dec, begin());
}

// `budget` limits the tree built from this one part; the unpacked bytes count against unzip_left
// as well.
XmlNode XlsxBook::ReadXml(std::string_view name, int64_t budget) {
  if (!files.Has(name)) {
    throw ks::InvalidArgument(ks::StrCat("\"There is no item named '", name, "' in the archive\""));
  }
  std::unique_ptr<ByteSource> entry = open(name);
  return ParseXmlTree(*entry, budget);
}

// Only local names are compared, and overrides stay in document order, which decides the winner
// when OpenXlsx finds two parts of the same type. The extension a Default applies to is not kept.
XlsxContentTypes ContentTypes(const XmlNode& root) {
  XlsxContentTypes out;
  for (const XmlNode& child : root.children) {
    if (child.name.local == "Default") {
      out.defaults.push_back(child.attr("ContentType"));
    } else if (child.name.local == "Override") {
      out.overrides.emplace_back(child.attr("PartName"), child.attr("ContentType"));
    }
  }
  return out;
}

std::map<std::string, XlsxRel> XlsxBook::rels(std::string_view part) {
  const std::string rels_path = RelsPath(part);
  std::map<std::string, XlsxRel> out;
  if (!files.Has(rels_path)) return out;  // a part without relationships
  XmlNode root;
  try {
    root = ReadXml(rels_path, kSmallPartBudget);
  } catch (const std::exception&) {  // a damaged relationships part names no parts
    return out;
  }
  // The directory of the directory of the relationships part.
  std::string base = CleanPath(ks::StrCat(Dir(rels_path), ".."));
  // For "xl/workbook.xml" the relationships part is "xl/_rels/workbook.xml.rels" and `base` is
  // "xl", so the target "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml". External
  // targets are stored as written.
  for (const XmlNode& rel : root.children) {
    if (rel.name.local != "Relationship") continue;
    std::string target = rel.attr("Target");
    if (rel.attr("TargetMode") != "External") {
      // A target with a leading slash counts from the package root, so only the slash goes and
      // `base` is not applied.
      if (!target.empty() && target[0] == '/') {
        target.erase(0, 1);
      } else {
        target = CleanPath(ks::StrCat(base, "/", target));
      }
    }
    // When an Id occurs twice, the later relationship replaces the earlier one.
    out[rel.attr("Id")] = {std::move(target), rel.attr("Type")};
  }
  return out;
}

void XlsxBook::ReadWorkbook(std::string_view path) {
  const XmlNode root = ReadXml(path, kLargePartBudget);
  if (root.name.space == kStrictMainNS) throw FormatError(std::string(kStrictWorkbook));
  const std::map<std::string, XlsxRel> relations = rels(path);
  for (const XmlNode& child : root.children) {
    if (child.name.local == "sheets") {
      for (const XmlNode& sheet : child.children) {
        if (sheet.name.local != "sheet") continue;
        const std::string& id = sheet.AttrNS(kRelNS, "id");
        // Three cases are kept apart here: a sheet without an id is passed over, an id that no
        // relationship defines fails the opening, and a target that is not in the archive is
        // passed over again.
        if (id.empty()) continue;
        auto rel = relations.find(id);
        if (rel == relations.end()) {
          throw ks::InvalidArgument(ks::StrCat("'", id, "'"));
        }
        const std::string& target = rel->second.target;
        if (!files.Has(target)) continue;
        const bool chart = rel->second.type.find("chartsheet") != std::string::npos;
        // A chart sheet must have a relationships part of its own; otherwise the whole opening
        // fails with this fixed text.
        if (chart && !files.Has(RelsPath(target))) {
          throw ks::InvalidArgument("'list' object has no attribute 'find'");
        }
        sheets.push_back({sheet.attr("name"), target, chart});
      }
    } else if (child.name.local == "workbookPr") {
      const std::string& v = child.attr("date1904");
      // Dates count from 1904 only for "1" or "true" in any letter case; any other value means
      // 1900. NumberTextInto passes the flag on to ExcelDate.
      mac1904 = v == "1" || absl::EqualsIgnoreCase(ks::ToAbsl(v), "true");
    }
  }
}

void XlsxBook::ReadStyles() {
  constexpr std::string_view kStyles = "xl/styles.xml";
  if (!files.Has(kStyles)) return;
  const XmlNode root = ReadXml(kStyles, kLargePartBudget);
  // Collected first and matched after the loop, so cellXfs and numFmts may come in either order.
  std::vector<int64_t> style_formats;
  std::map<int64_t, std::string> custom;
  for (const XmlNode& child : root.children) {
    if (child.name.local == "cellXfs") {
      for (const XmlNode& xf : child.children) {
        if (xf.name.local != "xf") continue;
        // The position of an xf in this list is the style index that cells refer to. An unreadable
        // numFmtId therefore still adds an entry, format 0, since leaving it out would shift each
        // style after it.
        style_formats.push_back(ParseDecimal(xf.attr("numFmtId")).value_or(0));
      }
    } else if (child.name.local == "numFmts") {
      for (const XmlNode& fmt : child.children) {
        if (fmt.name.local != "numFmt") continue;
        if (auto id = ParseDecimal(fmt.attr("numFmtId"))) {
          custom[*id] = fmt.attr("formatCode");
        }
      }
    }
  }
  for (size_t i = 0; i < style_formats.size(); ++i) {
    const int64_t f = style_formats[i];
    std::string_view code;
    // The workbook's own formats go before the built-in ones, so a file that defines id 14 itself
    // gets its own code. An id found in neither table leaves the style a plain number.
    if (auto it = custom.find(f); it != custom.end()) {
      code = it->second;
    } else if (auto b = BuiltinFormats().find(f); b != BuiltinFormats().end()) {
      code = b->second;
    } else {
      continue;
    }
    const auto idx = static_cast<int64_t>(i);
    // A style can be in both sets. NumberTextInto looks at td_styles only after it has found the
    // style in date_styles.
    if (IsDateFormat(code)) date_styles.insert(idx);
    if (IsTimedeltaFormat(code)) td_styles.insert(idx);
  }
}

std::vector<std::string> XlsxBook::SheetNames() const {
  std::vector<std::string> names;
  names.reserve(sheets.size());
  for (const XlsxSheet& s : sheets) names.push_back(s.name);
  return names;
}

std::optional<xlsx::Dimension> XlsxBook::Dimension(std::string_view sheet_path) {
  std::unique_ptr<ByteSource> entry = open(sheet_path);
  TagLimitReader limited(*entry);
  XmlDecoder dec(limited);
  while (const XmlToken* t = dec.Token()) {
    if (t->name.space != kMainNS) continue;
    if (t->kind == XmlTokenKind::kStart && t->name.local == "dimension") {
      // A dimension element without a ref leaves this empty, and RangeBoundaries then throws.
      std::string ref;
      for (const XmlAttr& a : t->attrs) {
        if (a.space.empty() && a.local == "ref") {
          ref = a.value;
          break;
        }
      }
      return RangeBoundaries(ref);
    }
    // The search ends with the cell data, so a dimension element placed after it is not found.
    if (t->kind == XmlTokenKind::kEnd && t->name.local == "sheetData") break;
  }
  return std::nullopt;
}

xlsx::Dimension RangeBoundaries(std::string_view ref) {
  auto bad = [&]() {
    return ks::InvalidArgument(ks::StrCat(ref, " is not a valid coordinate or range"));
  };
  // Splits one corner such as "$D$10" into column 4 and row 10. All "$" signs are dropped, then
  // one to three letters are taken; with "ABCD1" the fourth letter falls into the row part and is
  // refused.
  auto one = [&](std::string_view part, int64_t& col, int64_t& row) {
    std::string s = absl::StrReplaceAll(ks::ToAbsl(part), {{"$", ""}});
    size_t letters = 0;
    while (letters < s.size() && letters < 3 &&
           absl::ascii_isalpha(static_cast<unsigned char>(s[letters]))) {
      ++letters;
    }
    if (letters == 0 || letters >= s.size()) throw bad();
    std::string_view digits = std::string_view(s).substr(letters);
    std::string_view unsigned_digits = digits;
    if (unsigned_digits[0] == '+' || unsigned_digits[0] == '-') {
      unsigned_digits.remove_prefix(1);
    }
    // from_chars would stop quietly at the "x" of "12x", so the characters are checked beforehand.
    // The only failure left for it to report is a row number too large for 64 bits.
    if (unsigned_digits.empty() ||
        unsigned_digits.find_first_not_of("0123456789") != std::string_view::npos) {
      throw bad();
    }
    int64_t v = 0;
    // A sign is accepted before the row, but from_chars takes only '-', so a '+' is stepped over.
    auto [p, ec] =
        std::from_chars(digits.data() + (digits[0] == '+'), digits.data() + digits.size(), v);
    if (ec != std::errc()) throw bad();
    col = ColumnIndex(std::string_view(s).substr(0, letters));
    row = v;
  };
  xlsx::Dimension d;
  const size_t colon = ref.find(':');
  one(ref.substr(0, colon), d.min_col, d.min_row);
  if (colon == std::string_view::npos) {
    d.max_col = d.min_col;
    d.max_row = d.min_row;
  } else {
    // The corners are stored as written and are not put in order.
    one(ref.substr(colon + 1), d.max_col, d.max_row);
  }
  return d;
}

std::unique_ptr<XlsxBook> OpenXlsx(std::string_view data, XmlPath path) {
  auto book = std::make_unique<XlsxBook>(data);
  book->xml_path = path;
  const XlsxContentTypes types =
      ContentTypes(book->ReadXml("[Content_Types].xml", kSmallPartBudget));
  // Only the first shared strings override counts. If its name is empty once the slash is gone, no
  // shared strings are read.
  for (const auto& [part, type] : types.overrides) {
    if (type == kSharedStringsType) {
      std::string path = StripSlash(part);
      if (!path.empty()) book->ReadShared(path);
      break;
    }
  }
  std::string workbook;
  for (std::string_view wanted : kWorkbookTypes) {
    for (const auto& [part, type] : types.overrides) {
      if (type == wanted) {
        workbook = StripSlash(part);
        break;
      }
    }
    if (!workbook.empty()) break;
  }
  // No override names a workbook part. A Default with a workbook type gives only an extension and
  // no part name, so the usual location is assumed.
  if (workbook.empty()) {
    for (std::string_view wanted : kWorkbookTypes) {
      for (const std::string& d : types.defaults) {
        if (d == wanted) workbook = "xl/workbook.xml";
      }
    }
    if (workbook.empty()) {
      throw ks::InvalidArgument("File contains no valid workbook part");
    }
  }
  // Shared strings, workbook and styles are read in a fixed order, which decides the error a
  // caller sees when several parts are damaged.
  book->ReadWorkbook(workbook);
  book->ReadStyles();
  return book;
}

}  // namespace ks::files::readers::xlsx
