// File: docs/pptx.h
//
// The PowerPoint writer: a Doc as a 16:9 deck of a cover, one slide per finding (a native chart,
// a grid of figure boxes, a table or text, beside or under the finding's words) and a closing
// "How this was made" slide, every slide with speaker notes. The slide operations write shapes
// into a `Slide`; `PptxPackage` puts the slides, their notes and the fixed parts together.
// Outside texts are cleaned and escaped, so no title, cell or note can make a part malformed.
//
// Pure over its inputs; calls may run at the same time.
//
// Example:
//   std::string deck = PPTX(doc);   // throws the chart builder's or the archive's error
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "docs/chart_part.h"
#include "docs/colours.h"
#include "docs/document.h"
#include "docs/package.h"

namespace ks::docs {

// One slide while it is written: its shapes, the id of the next shape, its relationships (the
// layout first; "rId2" stays free for the notes slide) and the lines of its speaker notes.
class Slide {
 public:
  Slide();

  // The next shape id, from 2.
  int Id() { return next_++; }
  // Appends a relationship; the first one added is "rId3".
  std::string Rel(std::string_view type, std::string target);

  std::string b;
  std::vector<std::string> notes;
  const std::vector<docs::Rel>& rels() const { return rels_; }

 private:
  int next_ = 2;
  std::vector<docs::Rel> rels_;
};

// The bytes of the .pptx file. Throws the chart builder's WrappedError when a chart's workbook
// cannot be made, and the package writer's IoError when the archive cannot be written.
std::string PPTX(const Doc& doc);

// The whole package around `slides` (deck order) and `charts` (numbered from 1). `doc` must
// have been through Defaults. Throws IoError when the archive cannot be written.
std::string PptxPackage(const Doc& doc, const std::vector<Slide>& slides,
                        const std::vector<ChartPart>& charts, bool logo_placed,
                        const Palette& palette);

// The notes slide holding one paragraph per line (an empty line an empty paragraph).
std::string NotesXml(const std::vector<std::string>& lines);

}  // namespace ks::docs
