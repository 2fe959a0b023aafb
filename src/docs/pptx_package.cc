// The parts of a deck around its slides: presentation, master, blank layout, notes master, the
// two themes, the properties, and per slide its part, relationships and notes slide.
#include <absl/strings/str_format.h>

#include "base/strings.h"
#include "docs/pptx.h"
#include "docs/theme.h"
#include "docs/xml_text.h"

namespace ks::docs {

namespace {

using ks::StrCat;

// Starts with a space because it is written straight after a root element's name, as in "<p:sld".
// A root that uses the prefixes a, r or p without it must declare them itself, as the table styles
// part does.
constexpr std::string_view kNs =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
// Ends in a dot so that callers add only the tail, such as "slide+xml".
constexpr std::string_view kPml = "application/vnd.openxmlformats-officedocument.presentationml.";

std::string RelType(std::string_view last) {
  return StrCat("http://schemas.openxmlformats.org/officeDocument/2006/relationships/", last);
}

// Opens every shape tree built here and takes shape id 1, which is why `Slide::Id` starts at 2 and
// the notes placeholders are numbered 2 and 3.
constexpr std::string_view kGroupHeader =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/>"
    "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

// Ties the colour names that shapes use to theme slots: text in tx1 is drawn in the theme's dk1.
// Both masters carry it; the layout, slides and notes slides inherit it through masterClrMapping.
constexpr std::string_view kClrMap =
    "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
    "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
    "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>";

std::string EmptyTree() { return StrCat("<p:spTree>", kGroupHeader, "</p:spTree>"); }

// Refers to the slides only by relationship id, so its numbering (9 + k) must stay the same as in
// `PresentationRels`.
std::string PresentationXml(size_t n_slides) {
  std::string ids;
  for (size_t k = 1; k <= n_slides; ++k) {
    // The format wants slide ids of 256 or more, each used once. Three slides get ids 256 to 258
    // and relationships rId10 to rId12.
    ks::StrAppend(&ids, "<p:sldId id=\"", 255 + k, "\" r:id=\"rId", 9 + k, "\"/>");
  }
  // The schema fixes the order of these lists. Sizes are in EMU, 914,400 to the inch: slides are
  // about 13.33 by 7.5 inches, notes pages 7.5 by 10.
  return StrCat(kXmlHead, "<p:presentation", kNs,
                " saveSubsetFonts=\"1\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" "
                "r:id=\"rId1\"/></p:sldMasterIdLst><p:notesMasterIdLst><p:notesMasterId "
                "r:id=\"rId2\"/></p:notesMasterIdLst><p:sldIdLst>",
                ids,
                "</p:sldIdLst><p:sldSz cx=\"12191695\" cy=\"6858000\"/>"
                "<p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
}

// Targets are relative to "ppt/", the folder of presentation.xml. rId1 and rId2 are named in
// `PresentationXml`, so they can't be renumbered here alone.
std::string PresentationRels(size_t n_slides) {
  std::vector<Rel> rels = {
      {"rId1", RelType("slideMaster"), "slideMasters/slideMaster1.xml"},
      {"rId2", RelType("notesMaster"), "notesMasters/notesMaster1.xml"},
      {"rId3", RelType("theme"), "theme/theme1.xml"},
      {"rId4", RelType("presProps"), "presProps.xml"},
      {"rId5", RelType("viewProps"), "viewProps.xml"},
      {"rId6", RelType("tableStyles"), "tableStyles.xml"},
  };
  // Slides start at rId10, clear of the fixed ids above, so a few more fixed parts can be added
  // without moving them.
  for (size_t k = 1; k <= n_slides; ++k) {
    rels.push_back(
        {StrCat("rId", 9 + k), RelType("slide"), absl::StrFormat("slides/slide%d.xml", k)});
  }
  return RelsXml(rels);
}

// `size` is in hundredths of a point, so 3200 is 32 pt. The typefaces beginning with "+mn-" point
// to the theme's minor fonts, so the font is chosen in the theme alone.
std::string TextStyle(std::string_view name, int size) {
  return StrCat("<p:", name, "><a:lvl1pPr><a:defRPr sz=\"", size,
                "\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin "
                "typeface=\"+mn-lt\"/><a:ea typeface=\"+mn-ea\"/><a:cs typeface=\"+mn-cs\"/>"
                "</a:defRPr></a:lvl1pPr></p:",
                name, ">");
}

// The layout's id is one above the master's id in `PresentationXml`, because both kinds share one
// number range and must differ. Its rId1 is resolved by the relationships added in
// `AddFixedParts`.
std::string MasterXml() {
  return StrCat(kXmlHead, "<p:sldMaster", kNs,
                "><p:cSld><p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"FFFFFF\"/></a:solidFill>"
                "<a:effectLst/></p:bgPr></p:bg>",
                EmptyTree(), "</p:cSld>", kClrMap,
                "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/>"
                "</p:sldLayoutIdLst><p:txStyles>",
                TextStyle("titleStyle", 3200), TextStyle("bodyStyle", 1800),
                TextStyle("otherStyle", 1800), "</p:txStyles></p:sldMaster>");
}

std::string LayoutXml() {
  return StrCat(kXmlHead, "<p:sldLayout", kNs,
                " type=\"blank\" preserve=\"1\"><p:cSld name=\"Blank\">", EmptyTree(),
                "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>");
}

// The notes slides leave their shape properties empty and take position and size from these
// placeholders. The picture box is 6096000 by 3429000, the 16:9 of the slides, and both boxes are
// centred on the 6858000 wide page: (6858000 - 6096000) / 2 = 381000.
std::string NotesMasterXml() {
  return StrCat(
      kXmlHead, "<p:notesMaster", kNs, "><p:cSld><p:spTree>", kGroupHeader,
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Slide Image\"/><p:cNvSpPr><a:spLocks "
      "noGrp=\"1\" noRot=\"1\" noChangeAspect=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"sldImg\" "
      "idx=\"2\"/></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"381000\" y=\"685800\"/>"
      "<a:ext cx=\"6096000\" cy=\"3429000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/>"
      "</a:prstGeom><a:noFill/><a:ln w=\"12700\"><a:solidFill><a:prstClr val=\"black\"/>"
      "</a:solidFill></a:ln></p:spPr></p:sp>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Notes\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/>"
      "</p:cNvSpPr><p:nvPr><p:ph type=\"body\" sz=\"quarter\" idx=\"3\"/></p:nvPr></p:nvSpPr>"
      "<p:spPr><a:xfrm><a:off x=\"685800\" y=\"4343400\"/><a:ext cx=\"5486400\" "
      "cy=\"4114800\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>"
      "<p:txBody><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr lang=\"en-IN\"/></a:p></p:txBody>"
      "</p:sp></p:spTree></p:cSld>",
      kClrMap,
      "<p:notesStyle><a:lvl1pPr><a:defRPr sz=\"1200\"><a:solidFill><a:schemeClr val=\"tx1\"/>"
      "</a:solidFill><a:latin typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr></p:notesStyle>"
      "</p:notesMaster>");
}

// `slide.b` goes in as it stands, so any outside text in it must already have been through `Esc`.
std::string SlideXml(const Slide& slide) {
  return StrCat(kXmlHead, "<p:sld", kNs, "><p:cSld><p:spTree>", kGroupHeader, slide.b,
                "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
}

// `k` is the slide's number from 1 and must be the one used for its notes part's name.
std::string SlideRels(const Slide& slide, size_t k) {
  std::vector<Rel> rels = slide.rels();
  // Needs at least one relationship in the list, which the constructor of `Slide` provides. The
  // result runs rId1 layout, rId2 notes, then rId3 onwards as the slide added them; working on a
  // copy leaves the slide unchanged.
  rels.insert(rels.begin() + 1, {"rId2", RelType("notesSlide"),
                                 absl::StrFormat("../notesSlides/notesSlide%d.xml", k)});
  return RelsXml(rels);
}

// Part names here, the targets in the relationship parts and the ids in the XML must agree; a
// mismatch isn't noticed while the package is built.
void AddFixedParts(Package& pkg, size_t n_slides, const Palette& palette) {
  pkg.Add("ppt/presentation.xml", StrCat(kPml, "presentation.main+xml"), PresentationXml(n_slides));
  pkg.Add("ppt/_rels/presentation.xml.rels", "", PresentationRels(n_slides));
  pkg.Add("ppt/presProps.xml", StrCat(kPml, "presProps+xml"),
          StrCat(kXmlHead, "<p:presentationPr", kNs, "/>"));
  pkg.Add("ppt/viewProps.xml", StrCat(kPml, "viewProps+xml"),
          StrCat(kXmlHead, "<p:viewPr", kNs,
                 "><p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"94660\"/>"
                 "</p:normalViewPr><p:gridSpacing cx=\"76200\" cy=\"76200\"/></p:viewPr>"));
  pkg.Add("ppt/tableStyles.xml", StrCat(kPml, "tableStyles+xml"),
          StrCat(kXmlHead,
                 "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/"
                 "drawingml/2006/main\" def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>"));
  // One text written twice, so that the slide master and the notes master each relate to a theme
  // part of their own.
  const std::string theme = ThemeXml(palette);
  pkg.Add("ppt/theme/theme1.xml", std::string(kThemeContentType), theme);
  pkg.Add("ppt/theme/theme2.xml", std::string(kThemeContentType), theme);
  pkg.Add("ppt/slideMasters/slideMaster1.xml", StrCat(kPml, "slideMaster+xml"), MasterXml());
  pkg.Add("ppt/slideMasters/_rels/slideMaster1.xml.rels", "",
          RelsXml({{"rId1", RelType("slideLayout"), "../slideLayouts/slideLayout1.xml"},
                   {"rId2", RelType("theme"), "../theme/theme1.xml"}}));
  pkg.Add("ppt/slideLayouts/slideLayout1.xml", StrCat(kPml, "slideLayout+xml"), LayoutXml());
  pkg.Add("ppt/slideLayouts/_rels/slideLayout1.xml.rels", "",
          RelsXml({{"rId1", RelType("slideMaster"), "../slideMasters/slideMaster1.xml"}}));
  pkg.Add("ppt/notesMasters/notesMaster1.xml", StrCat(kPml, "notesMaster+xml"), NotesMasterXml());
  pkg.Add("ppt/notesMasters/_rels/notesMaster1.xml.rels", "",
          RelsXml({{"rId1", RelType("theme"), "../theme/theme2.xml"}}));
}

}  // namespace

// Taking rId1 here is what makes the numbering in `Rel` and the insertion in `SlideRels` work.
Slide::Slide() {
  rels_.push_back({"rId1", RelType("slideLayout"), "../slideLayouts/slideLayout1.xml"});
}

// `type` is stored as given, so it has to be the full relationship type, as `RelType` makes it.
// The returned id is for the shape that refers to the target.
std::string Slide::Rel(std::string_view type, std::string target) {
  // Counted before the new entry is added: with only the layout present, 1 + 2 gives rId3, and the
  // next call gives rId4. The extra one skips rId2.
  std::string id = StrCat("rId", rels_.size() + 2);
  rels_.push_back({id, std::string(type), std::move(target)});
  return id;
}

std::string NotesXml(const std::vector<std::string>& lines) {
  std::string paras;
  for (const std::string& line : lines) {
    if (line.empty()) {
      paras += "<a:p><a:endParaRPr lang=\"en-IN\"/></a:p>";
    } else {
      // A line break inside a line becomes a character reference, so it doesn't start a new
      // paragraph; callers split their text into lines first.
      ks::StrAppend(&paras, "<a:p><a:r><a:rPr lang=\"en-IN\" dirty=\"0\"/><a:t>", Esc(line),
                    "</a:t></a:r></a:p>");
    }
  }
  // A text body must hold at least one paragraph, so a slide without notes gets an empty one.
  if (lines.empty()) paras = "<a:p><a:endParaRPr lang=\"en-IN\"/></a:p>";
  return StrCat(
      kXmlHead, "<p:notes", kNs, "><p:cSld><p:spTree>", kGroupHeader,
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Slide Image\"/><p:cNvSpPr><a:spLocks "
      "noGrp=\"1\" noRot=\"1\" noChangeAspect=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"sldImg\"/>"
      "</p:nvPr></p:nvSpPr><p:spPr/></p:sp><p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Notes\"/>"
      "<p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"body\" idx=\"1\"/>"
      "</p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/>",
      paras,
      "</p:txBody></p:sp></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"
      "</p:notes>");
}

// Slide, notes and chart numbers come from positions in the vectors, so relationship targets
// written earlier into a slide must count charts in this same order, from 1.
std::string PptxPackage(const Doc& doc, const std::vector<Slide>& slides,
                        const std::vector<ChartPart>& charts, bool logo_placed,
                        const Palette& palette) {
  Package pkg;
  pkg.Add("_rels/.rels", "", PackageRels("ppt/presentation.xml"));
  AddDocProps(pkg, PropsOf(doc));
  AddFixedParts(pkg, slides.size(), palette);
  for (size_t k = 1; k <= slides.size(); ++k) {
    const Slide& slide = slides[k - 1];
    pkg.Add(absl::StrFormat("ppt/slides/slide%d.xml", k), StrCat(kPml, "slide+xml"),
            SlideXml(slide));
    pkg.Add(absl::StrFormat("ppt/slides/_rels/slide%d.xml.rels", k), "", SlideRels(slide, k));
    pkg.Add(absl::StrFormat("ppt/notesSlides/notesSlide%d.xml", k), StrCat(kPml, "notesSlide+xml"),
            NotesXml(slide.notes));
    // The notes slide points back to its slide, the counterpart of rId2 in `SlideRels`; both
    // directions use the same `k`.
    pkg.Add(absl::StrFormat("ppt/notesSlides/_rels/notesSlide%d.xml.rels", k), "",
            RelsXml({{"rId1", RelType("notesMaster"), "../notesMasters/notesMaster1.xml"},
                     {"rId2", RelType("slide"), absl::StrFormat("../slides/slide%d.xml", k)}}));
  }
  for (size_t n = 1; n <= charts.size(); ++n) charts[n - 1].Add(pkg, static_cast<int>(n), "ppt");
  // Stored once under a fixed name, however many slides show it, and left out when no slide does,
  // so that no unused picture is packed.
  if (logo_placed) pkg.Add("ppt/media/image1.png", "", doc.logo);
  return pkg.Bytes();
}

}  // namespace ks::docs
