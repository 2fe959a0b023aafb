// The fixed parts of a Word document: the style sheet, the settings, the symbol list and the
// footer. Only the footer carries outside text (the title), escaped like every other.
#include "base/strings.h"
#include "docs/docx.h"
#include "docs/package.h"
#include "docs/xml_text.h"

namespace ks::docs {

namespace {

using ks::StrCat;

// The prefixes every WordprocessingML part of the document declares.
constexpr std::string_view kNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// Names theme slots instead of typefaces, one per script group, so headings take whatever major
// fonts the document's theme sets.
constexpr std::string_view kMajorFonts =
    "<w:rFonts w:asciiTheme=\"majorHAnsi\" w:hAnsiTheme=\"majorHAnsi\" "
    "w:eastAsiaTheme=\"majorEastAsia\" w:cstheme=\"majorBidi\"/>";

// The value goes into the attribute unescaped, so it must be a form WordprocessingML accepts: six
// hex digits with no "#", or "auto".
std::string Colour(std::string_view colour) { return StrCat("<w:color w:val=\"", colour, "\"/>"); }

// Word measures text in half-points, so 22 means 11 pt. The second element, szCs, sets the same
// size for complex scripts such as Arabic, which ignore sz.
std::string Size(int half_points) {
  return StrCat("<w:sz w:val=\"", half_points, "\"/><w:szCs w:val=\"", half_points, "\"/>");
}

// One paragraph style before it is written out. The views must outlive the row, which holds here
// because they point at literals, while ppr and rpr own their text because several are built at
// run time.
struct StyleRow {
  // Paragraphs refer to a style by this id, as the footer does with "Footer". The name is what
  // Word shows, and it matches built-in styles by names such as "heading 1".
  std::string_view id;
  std::string_view name;
  bool based_on_normal;
  // When false, no w:next is written, and Word then carries the same style on to the next
  // paragraph, as suits bullets and table text.
  bool next_normal;
  // Raw XML children of w:pPr, inserted unescaped. They must follow the schema's order, for
  // example numPr before spacing before ind.
  std::string ppr;
  std::string rpr;
};

// Builds one w:style element. The schema fixes the order of the children: name, basedOn, next,
// qFormat, pPr, rPr. An empty fragment leaves an empty pPr or rPr, which is valid.
std::string StyleXml(const StyleRow& row, bool is_default) {
  std::string out = StrCat("<w:style w:type=\"paragraph\"", is_default ? " w:default=\"1\"" : "",
                           " w:styleId=\"", row.id, "\"><w:name w:val=\"", row.name, "\"/>");
  if (row.based_on_normal) out += "<w:basedOn w:val=\"Normal\"/>";
  if (row.next_normal) out += "<w:next w:val=\"Normal\"/>";
  ks::StrAppend(&out, "<w:qFormat/><w:pPr>", row.ppr, "</w:pPr><w:rPr>", row.rpr,
                "</w:rPr></w:style>");
  return out;
}

// Normal must stay first, because StylesXml marks the first row as the default style. The text
// width serves only the footer's right tab stop, which puts the page number at the right margin.
std::vector<StyleRow> ParagraphStyles(int text_width, const Palette& p) {
  // Keeps a heading on the same page as the paragraph after it and stops its own lines from
  // splitting across pages.
  const std::string keep = "<w:keepNext/><w:keepLines/>";
  // Spacing and indents are in twips, 20 to a point, so Heading1's 360 before is 18 pt, and its
  // Size(36) is also 18 pt. Normal is the one row not based on Normal, since a style cannot be its
  // own parent. ListBullet's numId 1 must match the w:num that DocxNumberingXml writes.
  return {
      {"Normal", "Normal", false, false, "", Colour(p.ink)},
      {"Title", "Title", true, true, "<w:spacing w:after=\"80\"/><w:contextualSpacing/>",
       StrCat(kMajorFonts, "<w:b/>", Colour(p.ink), Size(56))},
      {"Subtitle", "Subtitle", true, true, "<w:spacing w:after=\"60\"/>",
       StrCat(kMajorFonts, Colour(p.accent), Size(32))},
      {"Byline", "Byline", true, true, "<w:spacing w:after=\"240\"/>",
       StrCat(Colour(p.muted), Size(20))},
      {"Heading1", "heading 1", true, true,
       StrCat(keep, "<w:pBdr><w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"4\" w:color=\"",
              p.accent,
              "\"/></w:pBdr><w:spacing w:before=\"360\" w:after=\"160\"/>"
              "<w:outlineLvl w:val=\"0\"/>"),
       StrCat(kMajorFonts, "<w:b/>", Colour(p.accent), Size(36))},
      {"Heading2", "heading 2", true, true,
       StrCat(keep, "<w:spacing w:before=\"240\" w:after=\"80\"/><w:outlineLvl w:val=\"1\"/>"),
       StrCat(kMajorFonts, "<w:b/>", Colour(p.ink), Size(26))},
      {"Chart", "Chart", true, true, "<w:spacing w:before=\"120\" w:after=\"120\"/>", ""},
      {"Caption", "caption", true, true, "<w:spacing w:after=\"200\"/>",
       StrCat("<w:i/>", Colour(p.muted), Size(18))},
      {"TableText", "Table Text", true, false,
       "<w:spacing w:before=\"20\" w:after=\"20\" w:line=\"240\" w:lineRule=\"auto\"/>", Size(20)},
      {"ListBullet", "List Bullet", true, false,
       "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
       "<w:spacing w:after=\"80\"/><w:ind w:left=\"360\" w:hanging=\"360\"/>",
       ""},
      {"Footer", "footer", true, false,
       StrCat("<w:tabs><w:tab w:val=\"right\" w:pos=\"", text_width,
              "\"/></w:tabs><w:spacing w:after=\"0\"/>"),
       StrCat(Colour(p.muted), Size(16))},
  };
}

// Writes BriefTable and the TableNormal it builds on. Styles are resolved by id, so the parent may
// come second.
std::string TableStyles(const Palette& p) {
  // Holds only the attributes and the closing of an element, so each use has to put an opening
  // such as "<w:top" before it. Border sizes are in eighths of a point, making 4 a half-point
  // line.
  const std::string rule =
      StrCat(" w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"", p.zero, "\"/>");
  // Only horizontal rules are set, so columns have no lines between them. The bold, shaded first
  // row is conditional formatting, which shows where a table's look settings turn on the header
  // row.
  return StrCat(
      "<w:style w:type=\"table\" w:styleId=\"BriefTable\"><w:name w:val=\"Brief Table\"/>"
      "<w:basedOn w:val=\"TableNormal\"/><w:uiPriority w:val=\"40\"/>"
      "<w:pPr><w:spacing w:after=\"0\"/></w:pPr><w:tblPr><w:tblBorders>",
      "<w:top", rule, "<w:bottom", rule, "<w:insideH", rule,
      "</w:tblBorders><w:tblCellMar><w:top w:w=\"40\" w:type=\"dxa\"/>"
      "<w:left w:w=\"100\" w:type=\"dxa\"/><w:bottom w:w=\"40\" w:type=\"dxa\"/>"
      "<w:right w:w=\"100\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr>"
      "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr><w:tcPr>"
      "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"",
      p.light,
      "\"/></w:tcPr></w:tblStylePr></w:style>"
      "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\">"
      "<w:name w:val=\"Normal Table\"/><w:uiPriority w:val=\"99\"/><w:semiHidden/>"
      "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar>"
      "<w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
      "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
      "</w:tblCellMar></w:tblPr></w:style>");
}

}  // namespace

// Settings build up in layers: document defaults, then Normal, then the styles based on it. A
// change to the defaults therefore reaches every style that does not override it.
std::string StylesXml(int text_width, const Palette& palette) {
  // With lineRule "auto" the line value counts 240ths of a line, so 276 is 1.15 lines. The 120
  // after each paragraph is 6 pt. docDefaults has to come before the first style.
  std::string out = StrCat(
      kXmlHead, "<w:styles", kNamespaces,
      "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme=\"minorHAnsi\" "
      "w:hAnsiTheme=\"minorHAnsi\" w:eastAsiaTheme=\"minorHAnsi\" w:cstheme=\"minorBidi\"/>",
      Size(22),
      "<w:lang w:val=\"en-IN\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
      "<w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr></w:pPrDefault>"
      "</w:docDefaults>");
  bool first = true;
  for (const StyleRow& row : ParagraphStyles(text_width, palette)) {
    out += StyleXml(row, first);
    first = false;
  }
  ks::StrAppend(&out, TableStyles(palette), "</w:styles>");
  return out;
}

// Compatibility mode 15 makes Word lay the file out by its modern rules instead of opening it in
// compatibility mode.
std::string DocxSettingsXml() {
  return StrCat(kXmlHead, "<w:settings", kNamespaces,
                "><w:defaultTabStop w:val=\"720\"/>"
                "<w:characterSpacingControl w:val=\"doNotCompress\"/><w:compat>"
                "<w:compatSetting w:name=\"compatibilityMode\" "
                "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/>"
                "</w:compat></w:settings>");
}

// The abstract list must come before the w:num that points to it. Numbering starts at 1 because
// numId 0 means "no list" in Word.
std::string DocxNumberingXml() {
  return StrCat(kXmlHead, "<w:numbering", kNamespaces,
                "><w:abstractNum w:abstractNumId=\"0\"><w:multiLevelType w:val=\"singleLevel\"/>"
                "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"bullet\"/>"
                "<w:lvlText w:val=\"\u2022\"/><w:lvlJc w:val=\"left\"/>"
                "<w:pPr><w:ind w:left=\"360\" w:hanging=\"360\"/></w:pPr></w:lvl>"
                "</w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
                "</w:numbering>");
}

// REQUIRES: `doc.generated` is set, as it is dereferenced without a check; BoardDoc sets it.
std::string DocxFooterXml(const Doc& doc) {
  // Title, separator and date are joined first and escaped once, so a title like "A & B" stays
  // well formed. The "1" is only the stored result of the PAGE field, which Word replaces with the
  // real number on each page.
  return StrCat(
      kXmlHead, "<w:ftr", kNamespaces,
      "><w:p><w:pPr><w:pStyle w:val=\"Footer\"/></w:pPr><w:r><w:t xml:space=\"preserve\">",
      Esc(StrCat(doc.title, " \u00b7 ", DateText(*doc.generated))),
      "</w:t></w:r><w:r><w:tab/></w:r><w:fldSimple w:instr=\" PAGE \"><w:r>"
      "<w:t>1</w:t></w:r></w:fldSimple></w:p></w:ftr>");
}

}  // namespace ks::docs
