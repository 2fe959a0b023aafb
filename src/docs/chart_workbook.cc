/*
 * Writes a plot's data as a one-sheet XLSX workbook, built as XML text without a spreadsheet
 * library. FillSheet lays the plot out in a Sheet, which collects finished cell markup, column
 * looks and number formats; ChartWorkbook then turns these into the worksheet and styles parts and
 * packs them. Styles are handed out while cells are filled, so both parts must be written after
 * the filling is done. Columns count from 0 and rows from 1 throughout.
 */
#include "docs/chart_workbook.h"

#include <algorithm>
#include <map>

#include "base/strings.h"
#include "csvsafe/csvsafe.h"
#include "docs/numbers.h"
#include "docs/package.h"
#include "docs/xml_text.h"

namespace ks::docs {
namespace {

constexpr std::string_view kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr double kCategoryWidth = 28;
constexpr double kSeriesWidth = 16;
constexpr int kBoldStyle = 1;
constexpr int kFirstCustomFormat = 164;  // ids below are the built-in formats

// The cells, column widths and styles of Sheet1, written out in row and column order.
class Sheet {
 public:
  // The text sits in the cell itself (inlineStr), so the workbook needs no shared strings part.
  // Escaping comes last so that it covers whatever the earlier steps leave in the text, and
  // xml:space keeps leading and trailing blanks. A second write to the same cell replaces the
  // first.
  void Text(size_t column, int row, std::string_view text, int style = 0) {
    const std::string safe = csvsafe::Cell(Clean(text));
    cells_[row][column] =
        StrCat("<c r=\"", Name(column, row), "\"", StyleAttr(style),
               " t=\"inlineStr\"><is><t xml:space=\"preserve\">", Esc(safe), "</t></is></c>");
  }
  void Number(size_t column, int row, double value, int style) {
    cells_[row][column] = StrCat("<c r=\"", Name(column, row), "\"", StyleAttr(style), "><v>",
                                 NumText(value), "</v></c>");
  }
  void Column(size_t column, double width, int style) { columns_[column] = {width, style}; }

  // A cell style for `format` (a number format code), made once per code.
  int StyleFor(const std::string& format) {
    // The size is read before the insertion: the first code gets style 2, the next new one 3, and
    // a repeated code keeps its number. Styles 0 and 1 are the plain and bold entries that
    // StylesXml writes ahead of these.
    const auto [it, added] = styles_.try_emplace(format, kBoldStyle + 1 + styles_.size());
    return it->second;
  }

  std::string WorksheetXml() const;
  std::string StylesXml() const;

 private:
  static std::string Name(size_t column, int row) {
    return ColumnLetters(column).value_or("") + std::to_string(row);
  }
  // ` s="N"` (or another attribute name); nothing for the default style 0.
  static std::string StyleAttr(int style, std::string_view attribute = "s") {
    return style == 0 ? "" : StrCat(" ", attribute, "=\"", style, "\"");
  }

  // Ordered maps, because the file format wants rows, and cells within a row, in ascending order
  // whatever order they were filled in.
  std::map<int, std::map<size_t, std::string>> cells_;
  std::map<size_t, std::pair<double, int>> columns_;  // width and style
  std::map<std::string, int> styles_;                 // format code to cell style
};

// The format wants `cols` ahead of `sheetData` and does not allow it empty, so it is left out when
// no column has a look.
std::string Sheet::WorksheetXml() const {
  std::string out(kXmlHead);
  out += StrCat("<worksheet xmlns=\"", kMainNs, "\">");
  if (!columns_.empty()) {
    out += "<cols>";
    for (const auto& [column, look] : columns_) {
      // Column numbers count from 1 here: column 0 is written as min 1, max 1.
      out += StrCat("<col min=\"", column + 1, "\" max=\"", column + 1, "\" width=\"", look.first,
                    "\"", StyleAttr(look.second, "style"), " customWidth=\"1\"/>");
    }
    out += "</cols>";
  }
  out += "<sheetData>";
  for (const auto& [row, cells] : cells_) {
    out += StrCat("<row r=\"", row, "\"");
    // Makes the whole heading row bold, including cells that hold nothing.
    if (row == 1) out += StrCat(" s=\"", kBoldStyle, "\" customFormat=\"1\"");
    out += ">";
    for (const auto& [column, cell] : cells) out += cell;
    out += "</row>";
  }
  out += "</sheetData></worksheet>";
  return out;
}

std::string Sheet::StylesXml() const {
  // Custom codes in style order, so each style's number format id is its position.
  std::vector<const std::string*> by_style(styles_.size());
  // The map is sorted by code, not by style, so this puts the codes back in style order: style 2
  // goes to slot 0. Style numbers have no gaps, so every slot is filled.
  for (const auto& [format, style] : styles_) by_style[style - kBoldStyle - 1] = &format;
  std::string formats;
  std::string xfs;
  for (size_t i = 0; i < by_style.size(); ++i) {
    // "General" is built-in format 0 and needs no declaration. With "0.0", "General" and "0%"
    // added in that order, styles 2, 3 and 4 get ids 164, 0 and 166; the unused 165 does no harm.
    const int id = *by_style[i] == "General" ? 0 : kFirstCustomFormat + static_cast<int>(i);
    if (id != 0) {
      formats += StrCat("<numFmt numFmtId=\"", id, "\" formatCode=\"", Esc(*by_style[i]), "\"/>");
    }
    xfs += StrCat("<xf numFmtId=\"", id,
                  "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                  "applyNumberFormat=\"1\"/>");
  }
  std::string out(kXmlHead);
  out += StrCat("<styleSheet xmlns=\"", kMainNs, "\">");
  if (!formats.empty()) {
    out += StrCat("<numFmts count=\"",
                  std::count_if(by_style.begin(), by_style.end(),
                                [](const std::string* f) { return *f != "General"; }),
                  "\">", formats, "</numFmts>");
  }
  // Spreadsheet programs reserve the first two fills for "none" and "gray125", so both are listed
  // although the styles use only the first. Font 1 is the bold one.
  out +=
      "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
      "</cellStyleXfs>";
  // A cell's style number is its position in this list, so the plain and bold entries must stay
  // first and the custom ones must follow in style order.
  out += StrCat("<cellXfs count=\"", 2 + by_style.size(), "\">",
                "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
                "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                "applyFont=\"1\"/>",
                xfs, "</cellXfs>");
  out +=
      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
      "</cellStyles></styleSheet>";
  return out;
}

// One data column: its heading in row 1, its values from row 2, its width and number format.
void SeriesColumn(Sheet& sheet, size_t column, std::string_view heading,
                  const std::vector<std::optional<double>>& values, const std::string& format) {
  sheet.Text(column, 1, heading, kBoldStyle);
  const int style = sheet.StyleFor(format);
  // The column carries the number format too, so cells without a value have it as well.
  sheet.Column(column, kSeriesWidth, style);
  for (size_t j = 0; j < values.size(); ++j) {
    // A missing value writes no cell but keeps its row: 5, nothing, 7 fill rows 2 and 4.
    if (values[j]) sheet.Number(column, static_cast<int>(j) + 2, *values[j], style);
  }
}

// Scatter and bubble plots use their first series only, and `at` throws std::out_of_range when
// there is none. Their columns are x, y, then size for a bubble, then point names, so names land
// in column 2 or 3. Other kinds put the categories in column 0 and series i in column i + 1.
void FillSheet(Sheet& sheet, const Plot& plot) {
  if (plot.kind == "scatter" || plot.kind == "bubble") {
    const PlotSeries& s = plot.series.at(0);
    SeriesColumn(sheet, 0, plot.cat_head, s.xs, plot.x_format);
    SeriesColumn(sheet, 1, s.name, s.vals, plot.format);
    size_t names_column = 2;
    if (plot.kind == "bubble") SeriesColumn(sheet, names_column++, "Size", s.sizes, "General");
    sheet.Text(names_column, 1, "Name", kBoldStyle);
    for (size_t j = 0; j < s.names.size(); ++j) {
      if (!s.names[j].empty()) sheet.Text(names_column, static_cast<int>(j) + 2, s.names[j]);
    }
    return;
  }
  sheet.Text(0, 1, plot.cat_head, kBoldStyle);
  sheet.Column(0, kCategoryWidth, 0);
  for (size_t j = 0; j < plot.cats.size(); ++j) {
    sheet.Text(0, static_cast<int>(j) + 2, plot.cats[j]);
  }
  for (size_t i = 0; i < plot.series.size(); ++i) {
    const PlotSeries& s = plot.series[i];
    // A series without a format of its own takes the plot's.
    SeriesColumn(sheet, i + 1, s.name, s.vals, s.format.empty() ? plot.format : s.format);
  }
}

}  // namespace

std::string ChartWorkbook(const Plot& plot) {
  Sheet sheet;
  FillSheet(sheet, plot);
  Package pkg;
  pkg.Add("_rels/.rels", "",
          RelsXml({{"rId1", std::string(kRelOfficeDocument), "xl/workbook.xml"}}));
  pkg.Add("xl/workbook.xml",
          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
          StrCat(kXmlHead, "<workbook xmlns=\"", kMainNs,
                 "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                 "relationships\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" "
                 "r:id=\"rId1\"/></sheets></workbook>"));
  // The sheet's r:id in workbook.xml must match rId1 here, and these targets are relative to the
  // xl folder.
  pkg.Add("xl/_rels/workbook.xml.rels", "",
          RelsXml({{"rId1", std::string(kRelWorksheet), "worksheets/sheet1.xml"},
                   {"rId2", std::string(kRelStyles), "styles.xml"}}));
  pkg.Add("xl/worksheets/sheet1.xml",
          "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
          sheet.WorksheetXml());
  pkg.Add("xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
          sheet.StylesXml());
  return pkg.Bytes();
}

}  // namespace ks::docs
