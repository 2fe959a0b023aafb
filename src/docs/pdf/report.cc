/*
 * Lays a brief out at fixed positions on A4 pages, measured in points with y growing downwards
 * from the top edge. ReportPages runs one ReportWriter, which draws the cover, then the findings,
 * then a closing page when there is something to put on it; ReportPDF passes those pages to
 * Assemble. The cover steps hand the next free y from one to the next, while findings go into
 * fixed boxes. Pages come from NewPage, which numbers each by its place in the shared page list,
 * so they must be started in reading order.
 */
#include "docs/pdf/report.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include <algorithm>

#include "base/text.h"
#include "brand/brand.h"
#include "docs/pdf/assemble.h"
#include "docs/pdf/canvas.h"
#include "docs/pdf/draw.h"
#include "docs/pdf/text_layout.h"
#include "docs/pdf/value_parts.h"
#include "packs/packs.h"
#include "packs/region.h"

namespace ks::docs::pdf {
namespace {

constexpr double kPageWidth = 595;
constexpr double kPageHeight = 842;
constexpr double kLeft = 42;
constexpr double kRight = 553;
constexpr double kColumn = kRight - kLeft;  // 511
// The lowest baseline a summary line may have, 48 points above the page number at 820.
constexpr double kSummaryBottom = 772;
constexpr size_t kMaxCoverFigures = 4;
// Two cells and a 12-point gap fill the column exactly: 249.5 + 12 + 249.5 = 511.
constexpr double kCellWidth = 249.5;
constexpr double kCellHeight = 74;
constexpr double kCellStep = 86;

const Colour& ToneColour(std::string_view tone) {
  if (tone == "up") return Accent();
  if (tone == "down") return kNegative;
  return kMuted;
}

// Starts, numbers and collects the pages of one brief.
class ReportWriter {
 public:
  // Keeps a reference to `doc`, which must outlive the writer.
  ReportWriter(const ReportDoc& doc, absl::TimeZone zone) : doc_(doc), zone_(zone) {}

  // Callable only on an expiring writer, because it gives the page list away.
  std::vector<Page> Pages() && {
    Cover();
    for (const ReportPage& page : doc_.pages) Findings(page);
    if (!doc_.how_made.empty() || !doc_.fingerprint.empty()) Closing();
    return std::move(pages_);
  }

 private:
  // REQUIRES: the returned page is drawn on before the next NewPage.
  Page& NewPage(std::string_view title);
  void Cover();
  double Byline(Page& page, double y) const;
  double CoverFigures(Page& page, double y) const;
  void Summary(Page& page, double y) const;
  void Findings(const ReportPage& report_page);
  void Closing();

  const ReportDoc& doc_;
  const absl::TimeZone zone_;
  const std::string product_ = brand::Current().product;
  std::vector<Page> pages_;
};

// Sets title and source on one row, up to five body lines below, and gives the value the height
// that is left. In a box at y 100 and 340 tall, two body lines put the value's top at 168 and
// leave it 258 points.
void DrawFinding(Page& page, const ReportFinding& finding, const Box& box) {
  const double sw = TextWidth(finding.source, false, 8);
  page.Text(true, Fit(finding.title, true, 12.5, box.w - sw - 14), box.x, box.y + 14, 12.5, kInk);
  page.TextRight(false, Fit(finding.source, false, 8, 160), box.x + box.w, box.y + 13, 8, kMuted);
  const ValueParts value = PartsOf(finding.value);
  std::string body = finding.text.empty() ? value.headline : finding.text;
  // An error replaces the text only when no value was worked out; beside a value it is not shown.
  if (!finding.error.empty() && value.status.empty())
    body = "Could not be worked out: " + finding.error;
  const std::vector<std::string> lines = Wrap(body, 5, 9.5, box.w);
  for (size_t i = 0; i < lines.size(); ++i) {
    page.Text(false, lines[i], box.x, box.y + 32 + 13 * static_cast<double>(i), 9.5, kInk);
  }
  if (value.status.empty()) return;
  const double top = box.y + 32 + 10 + 13 * static_cast<double>(lines.size());
  std::string_view kind = TrimSpace(finding.kind);
  // The 14 points kept free at the foot hold the period line, and stay free when there is none.
  DrawValue(page, kind.empty() ? "chart" : kind, value,
            {box.x, top, box.w, box.y + box.h - top - 14});
  if (!value.period.empty()) {
    page.Text(false, Fit(value.period, false, 7.5, box.w), box.x, box.y + box.h - 2, 7.5, kMuted);
  }
}

Page& ReportWriter::NewPage(std::string_view title) {
  // Growing the vector may move the pages drawn so far, which ends any reference NewPage returned
  // before.
  Page& page = pages_.emplace_back(kPageWidth, kPageHeight);
  page.Rect(true, 0, 0, kPageWidth, kPageHeight, kWhite);
  // The cover passes an empty title to go without the running header; a findings page whose own
  // title is empty loses it too.
  if (!title.empty()) {
    page.Text(false, Fit(doc_.title, false, 8.5, 391), kLeft, 46, 8.5, kMuted);
    page.TextRight(false, product_, kRight, 46, 8.5, kMuted);
    page.Text(true, Fit(title, true, 17, kColumn), kLeft, 72, 17, kInk);
    page.LineTo({{kLeft, 84}, {kRight, 84}}, 0.8, kRule);
  }
  page.TextRight(false, absl::StrFormat("%d", pages_.size()), kRight, 820, 8, kMuted);
  return page;
}

void ReportWriter::Cover() {
  Page& page = NewPage("");
  page.Rect(true, 0, 0, kPageWidth, 8, Accent());
  page.Text(true, absl::AsciiStrToUpper(product_), kLeft, 68, 9, Accent());
  const std::vector<std::string> title = Wrap(doc_.title, 3, 26, kColumn);
  for (size_t i = 0; i < title.size(); ++i) {
    page.Text(true, title[i], kLeft, 134 + 32 * static_cast<double>(i), 26, kInk);
  }
  // A one-line title puts the next baseline at 170, a three-line one at 234.
  double y = 134 + 32 * static_cast<double>(title.size()) + 4;
  if (!doc_.subtitle.empty()) {
    page.Text(false, Fit(doc_.subtitle, false, 13, kColumn), kLeft, y, 13, kMuted);
    y += 22;
  }
  y = Byline(page, y) + 34;
  y = CoverFigures(page, y);
  Summary(page, y);
}

double ReportWriter::Byline(Page& page, double y) const {
  std::vector<std::string> parts;
  if (!doc_.prepared_for.empty()) parts.push_back("Prepared for " + doc_.prepared_for);
  if (!doc_.prepared_by.empty()) parts.push_back("by " + doc_.prepared_by);
  parts.push_back(packs::LongDate(*packs::Active(), doc_.generated, zone_));
  page.Text(false, Fit(absl::StrJoin(parts, " \u00B7 "), false, 9.5, kColumn), kLeft, y, 9.5,
            kMuted);
  return y;
}

double ReportWriter::CoverFigures(Page& page, double y) const {
  const size_t n = std::min(doc_.cover.size(), kMaxCoverFigures);
  for (size_t i = 0; i < n; ++i) {
    const ReportFigure& figure = doc_.cover[i];
    // Fills row by row: the third figure (i = 2) goes left again, one step of 86 down.
    const double left = kLeft + static_cast<double>(i % 2) * 261.5;
    const double top = y + static_cast<double>(i / 2) * kCellStep;
    page.Rect(true, left, top, kCellWidth, kCellHeight, kPanel);
    page.Rect(false, left, top, kCellWidth, kCellHeight, kRule);
    page.Text(false, Fit(figure.label, false, 9, 225.5), left + 12, top + 20, 9, kMuted);
    page.Text(true, Fit(figure.value, true, 20, 225.5), left + 12, top + 46, 20, Accent());
    if (!figure.delta.empty()) {
      page.Text(false, Fit(figure.delta, false, 9, 225.5), left + 12, top + 63, 9,
                ToneColour(figure.tone));
    }
  }
  // Three figures take two rows, so the summary starts at y + 188; without figures no space is
  // reserved.
  if (n == 0) return y;
  return y + kCellStep * (n <= 2 ? 1 : 2) + 16;
}

void ReportWriter::Summary(Page& page, double y) const {
  if (doc_.summary.empty()) return;
  page.Text(true, "In short", kLeft, y, 11, kInk);
  y += 18;
  // The split keeps empty pieces, so a blank line wraps to nothing and only adds the 6-point gap.
  const std::vector<std::string> paragraphs = absl::StrSplit(doc_.summary, '\n');
  for (const std::string& paragraph : paragraphs) {
    for (const std::string& line : Wrap(paragraph, 12, 10.5, kColumn)) {
      // Leaves only this paragraph; y stays past the bottom, so the check after the loop ends the
      // summary and the rest is dropped.
      if (y > kSummaryBottom) break;
      page.Text(false, line, kLeft, y, 10.5, kInk);
      y += 15;
    }
    y += 6;
    if (y > kSummaryBottom) return;
  }
}

void ReportWriter::Findings(const ReportPage& report_page) {
  const auto& findings = report_page.findings;
  // Five findings take three PDF pages; a brief page without findings gives none, so its title is
  // not shown.
  for (size_t i = 0; i < findings.size(); i += 2) {
    Page& page = NewPage(report_page.title);
    for (size_t slot = 0; slot < 2 && i + slot < findings.size(); ++slot) {
      // The two boxes span 100 to 440 and 454 to 794, clear of the page number; after an odd count
      // the lower one stays empty.
      DrawFinding(page, findings[i + slot],
                  {kLeft, 100 + 354 * static_cast<double>(slot), kColumn, 340});
    }
  }
}

void ReportWriter::Closing() {
  Page& page = NewPage("How this was made");
  double y = 108;
  for (const std::string& line : doc_.how_made) {
    page.Text(false, "\u2022", kLeft, y, 9.5, Accent());
    // 497 is the width from the indented text at 56 to the right margin.
    const std::vector<std::string> lines = Wrap(line, 6, 9.5, 497);
    for (size_t j = 0; j < lines.size(); ++j) {
      page.Text(false, lines[j], 56, y + 13 * static_cast<double>(j), 9.5, kInk);
    }
    y += 13 * static_cast<double>(lines.size()) + 7;
  }
  if (!doc_.fingerprint.empty()) {
    page.Text(false, Fit("Fingerprint of these figures: " + doc_.fingerprint, false, 8, kColumn),
              kLeft, y + 10, 8, kMuted);
  }
}

}  // namespace

std::vector<Page> ReportPages(const ReportDoc& doc, absl::TimeZone zone) {
  return ReportWriter(doc, zone).Pages();
}

std::string ReportPDF(const ReportDoc& doc, absl::TimeZone zone) {
  return Assemble(ReportPages(doc, zone));
}

}  // namespace ks::docs::pdf
