// A brief as a PDF, DOCX or PPTX file.
#include "base/text.h"
#include "briefs/service.h"
#include "docs/docx.h"
#include "docs/pdf/report.h"
#include "docs/pdf/value_parts.h"
#include "docs/pptx.h"
#include "errcodes/error.h"

namespace ks::briefs {
namespace {

// Turns a brief's view into the bytes of a downloadable file. File checks the format, gets the
// view once and passes it to Pdf or to Office, which serves both DOCX and PPTX. Each copies the
// view into its own document type and has the docs library write it. Both leave out hidden and
// gone findings through Shown and take the words from ShownText, so the formats agree on what is
// told.
bool Shown(const ViewFinding& f) { return !f.finding.hidden && !f.gone; }

// The words a file shows for one finding.
std::string ShownText(const ViewFinding& f, const Settings& settings) {
  // The finding's own text wins unless it is blank; then the tile's headline stands in.
  std::string text = !TrimSpace(f.finding.text).empty() ? f.finding.text : f.tile.headline;
  // The error replaces the words only when the tile has no status. With a status the words stay,
  // and Pdf still passes the error along in its own field.
  if (!f.finding.error.empty() && f.tile.status.empty()) {
    text = "Could not be worked out: " + f.finding.error;
  }
  if (settings.mark_edited && f.finding.text_edited) text += " (words edited by hand)";
  return text;
}

std::string KindOf(const store::Finding& finding) {
  // Every other value, an empty one included, counts as "chart".
  if (finding.chart == "table" || finding.chart == "number") return finding.chart;
  return "chart";
}

std::string PreparedBy(const store::User& user) {
  return user.display_name.empty() ? user.username : user.display_name;
}

std::string Pdf(const View& view, const store::User& user, absl::Time now) {
  docs::pdf::ReportDoc doc{.title = view.brief.title,
                           .subtitle = view.brief.subtitle,
                           .prepared_for = view.brief.prepared_for,
                           .prepared_by = PreparedBy(user),
                           .generated = now,
                           .summary = view.summary};
  for (const CoverFigure& f : view.cover) {
    doc.cover.push_back({.label = f.label, .value = f.value, .delta = f.delta, .tone = f.tone});
  }
  for (const ViewPage& page : view.pages) {
    docs::pdf::ReportPage out{.title = page.title};
    for (const ViewFinding& f : page.findings) {
      if (!Shown(f)) continue;
      out.findings.push_back({.title = f.finding.title,
                              .text = ShownText(f, view.settings),
                              .source = f.source,
                              .kind = KindOf(f.finding),
                              .value = f.tile,
                              .error = f.finding.error,
                              .edited = f.finding.text_edited});
    }
    // A page whose findings are all left out is still added, here and in Office, so the page order
    // follows the view.
    doc.pages.push_back(std::move(out));
  }
  if (HowMade(view.settings)) doc.how_made = view.how_made;
  doc.fingerprint = view.fingerprint;
  return docs::pdf::ReportPDF(doc);
}

docs::Finding OfficeFinding(const ViewFinding& f, const Settings& settings) {
  docs::Finding out{
      .title = f.finding.title, .text = ShownText(f, settings), .notes = f.finding.notes};
  const std::string kind = KindOf(f.finding);
  std::optional<answer::Chart> chart = docs::pdf::ChartFromJson(f.tile.chart);
  if (kind == "table") {
    out.table = docs::pdf::TableFromJson(f.tile.table);
  } else if (kind == "number") {
    // A number is drawn only from a chart of type "tiles"; with any other the finding goes out
    // with its words alone.
    if (chart && chart->type == "tiles") out.chart = std::move(chart);
  } else {
    // A finding without a chart gets its table even when tables are switched off, so its figures
    // are not lost from the file.
    const bool with_table = settings.tables || !chart;
    out.chart = std::move(chart);
    if (with_table) out.table = docs::pdf::TableFromJson(f.tile.table);
  }
  return out;
}

std::string Office(const View& view, const store::User& user, absl::Time now,
                   const std::string& format) {
  docs::Doc doc{.title = view.brief.title,
                .subtitle = view.brief.subtitle,
                .prepared_for = view.brief.prepared_for,
                .prepared_by = PreparedBy(user),
                .generated = now,
                .page_size = view.settings.page_size.empty() ? "A4" : view.settings.page_size};
  for (const CoverFigure& f : view.cover) {
    doc.cover.push_back({.label = f.label, .value = f.value, .delta = f.delta, .tone = f.tone});
  }
  if (HowMade(view.settings)) {
    doc.how_made = view.how_made;
    // The fingerprint becomes the last of the how-made lines here, so it appears only when those
    // are switched on. Pdf hands it over in a separate field in either case.
    if (!view.fingerprint.empty()) {
      doc.how_made.push_back("Fingerprint of these figures: " + view.fingerprint + ".");
    }
  }
  if (!view.summary.empty()) {
    // The summary travels as a page of its own ahead of the brief's pages, while the PDF document
    // has a field for it.
    doc.pages.push_back({.title = "In short", .findings = {{.text = view.summary}}});
  }
  for (const ViewPage& page : view.pages) {
    docs::Page out{.title = page.title};
    for (const ViewFinding& f : page.findings) {
      if (Shown(f)) out.findings.push_back(OfficeFinding(f, view.settings));
    }
    doc.pages.push_back(std::move(out));
  }
  return format == "pptx" ? docs::PPTX(doc) : docs::DOCX(doc);
}

}  // namespace

BriefFile Service::File(const Context& ctx, const store::User& user, const store::ExecBrief& brief,
                        const std::string& format) {
  // Refused before the view is built. Office relies on this check too, since it writes DOCX for
  // anything that is not "pptx".
  if (format != "pdf" && format != "pptx" && format != "docx") {
    throw Fail("KS3-5002", "format is pdf, pptx or docx");
  }
  const View view = ViewOf(ctx, user, brief);
  const absl::Time now = Now();
  BriefFile file{.name = SafeName(brief.title) + "." + format};
  file.bytes = format == "pdf" ? Pdf(view, user, now) : Office(view, user, now, format);
  return file;
}

}  // namespace ks::briefs
