/*
 * Parses a page's content stream line by line and turns it into lists of texts, rectangles and
 * paths. Each reader splits a line into blank-separated fields and recognises the drawing by the
 * operators and their positions, so it depends on a whole shape or text standing on one line.
 * Colour is state: a colour line applies to what follows until the next one, and is empty before
 * the first.
 */
#include "page_reader.h"

#include <sstream>

#include "base/text.h"
#include "docs/pdf/font.h"

namespace ks::docs::pdf::testing_page {
namespace {

std::vector<std::string> Lines(const Page& page) {
  std::vector<std::string> lines;
  std::istringstream in(page.Content());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

std::string Decode(const std::string& hex, bool bold) {
  const PdfFont& font = bold ? Fonts().bold : Fonts().regular;
  std::string out;
  // Starts after "<" and stops before ">", four digits per glyph. "<00410042>" has 10 characters,
  // so glyphs are read at 1 and 5 and the loop ends at 9; "<>" gives an empty string. The brackets
  // must be present.
  for (size_t at = 1; at + 4 <= hex.size() - 1; at += 4) {
    const auto glyph = static_cast<uint16_t>(std::stoul(hex.substr(at, 4), nullptr, 16));
    auto it = font.to_rune.find(glyph);
    AppendUtf8(out, it == font.to_rune.end() ? U'\uFFFD' : it->second);
  }
  return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
  // The length test comes first because the subtraction is unsigned and would wrap for a string
  // shorter than the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string ColourText(const Colour& c) { return Num(c.r) + " " + Num(c.g) + " " + Num(c.b); }

std::vector<DrawnText> Texts(const Page& page) {
  std::vector<DrawnText> texts;
  std::string colour;
  const double height = page.FlipHeight();
  for (const std::string& line : Lines(page)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() == 4 && f[3] == "rg") colour = f[0] + " " + f[1] + " " + f[2];
    if (f.empty() || f[0] != "BT") continue;
    DrawnText text{.bold = f[1] == "/F2", .size = std::stod(f[2]), .colour = colour};
    // Upward text carries a six-number matrix instead of a plain position, which moves x and y to
    // fields 8 and 9 and the glyphs to 11. It is decoded with the regular face.
    if (f.size() == 14) {  // "0 1 -1 0 x y Tm"
      text.upward = true;
      text.x = std::stod(f[8]);
      text.y = height - std::stod(f[9]);
      text.text = Decode(f[11], false);
    } else {
      text.x = std::stod(f[4]);
      text.y = height - std::stod(f[5]);
      text.text = Decode(f[7], text.bold);
    }
    texts.push_back(text);
  }
  return texts;
}

std::vector<DrawnRect> Rects(const Page& page) {
  std::vector<DrawnRect> rects;
  std::string colour;
  const double height = page.FlipHeight();
  for (const std::string& line : Lines(page)) {
    const std::vector<std::string> f = Fields(line);
    // Fill and stroke colours share one variable, so a shape reports whichever was set last before
    // it.
    if (f.size() == 4 && (f[3] == "rg" || f[3] == "RG")) colour = f[0] + " " + f[1] + " " + f[2];
    if (f.size() != 6 || f[4] != "re") continue;
    const double h = std::stod(f[3]);
    // The stream gives the bottom edge measured upwards. With a flip height of 842, a rectangle at
    // 700 and 50 high has its top at 842 - 700 - 50 = 92.
    rects.push_back({.fill = f[5] == "f",
                     .x = std::stod(f[0]),
                     .y = height - std::stod(f[1]) - h,
                     .w = std::stod(f[2]),
                     .h = h,
                     .colour = colour});
  }
  return rects;
}

std::vector<DrawnPath> Paths(const Page& page) {
  std::vector<DrawnPath> paths;
  std::string colour;
  for (const std::string& line : Lines(page)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() == 4 && (f[3] == "rg" || f[3] == "RG")) colour = f[0] + " " + f[1] + " " + f[2];
    if (!EndsWith(line, " S") && !EndsWith(line, " f")) continue;
    // Rectangles also end in a paint operator but belong to Rects().
    if (f.size() == 6 && f[4] == "re") continue;
    DrawnPath path{.fill = f.back() == "f", .closed = f[f.size() - 2] == "h", .colour = colour};
    if (f.size() > 1 && f[1] == "w") path.width = f[0];
    // Adds one for each move or line operator: "0.5 w 10 20 m 30 40 l S" counts 2 points, has
    // width "0.5" and is not closed, as no "h" precedes the "S".
    for (const std::string& field : f) path.points += field == "m" || field == "l";
    paths.push_back(path);
  }
  return paths;
}

std::vector<std::string> TextsOnly(const Page& page) {
  std::vector<std::string> out;
  for (const DrawnText& text : Texts(page)) out.push_back(text.text);
  return out;
}

}  // namespace ks::docs::pdf::testing_page
