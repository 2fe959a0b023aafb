// docpdf: draws a board or an executive brief, given as JSON, as a PDF file.
//
//   docpdf [--now RFC3339] [-o OUT.pdf] BOARD.json
//   docpdf --brief [-o OUT.pdf] BRIEF.json
//
// A board is read in the form the board endpoints write it (its keys, "visible_to", "tiles"
// with each tile's "last_value" and "source_name", "hidden_tiles", "refreshed_at"). A brief
// has the keys "title", "subtitle", "prepared_for", "prepared_by", "generated" (RFC 3339),
// "summary", "cover" (label, value, delta, tone), "pages" (title, findings: title, text,
// source, kind, value, error), "how_made" and "fingerprint". The file goes to OUT.pdf, else
// to standard output. Times are shown in the local time zone (TZ); --now fixes the moment
// of the download, so two runs give the same bytes.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/files.h"
#include "base/time.h"
#include "common/board_json.h"
#include "docs/pdf/board.h"
#include "docs/pdf/report.h"

namespace {

using Json = nlohmann::ordered_json;
namespace pdf = ks::docs::pdf;
using ks::tools::board_json::List;
using ks::tools::board_json::Text;
using ks::tools::board_json::Time;
using ks::tools::board_json::ValueOf;

int Usage() {
  std::fprintf(stderr,
               "usage: docpdf [--now RFC3339] [-o OUT.pdf] BOARD.json\n"
               "       docpdf --brief [-o OUT.pdf] BRIEF.json\n");
  return 2;
}

pdf::ReportDoc ReadBrief(const Json& json) {
  pdf::ReportDoc doc{.title = Text(json, "title"),
                     .subtitle = Text(json, "subtitle"),
                     .prepared_for = Text(json, "prepared_for"),
                     .prepared_by = Text(json, "prepared_by"),
                     .generated = Time(json, "generated").value_or(absl::UnixEpoch()),
                     .summary = Text(json, "summary"),
                     .fingerprint = Text(json, "fingerprint")};
  for (const Json& figure : List(json, "cover")) {
    doc.cover.push_back({Text(figure, "label"), Text(figure, "value"), Text(figure, "delta"),
                         Text(figure, "tone")});
  }
  for (const Json& page : List(json, "pages")) {
    pdf::ReportPage read{.title = Text(page, "title")};
    for (const Json& finding : List(page, "findings")) {
      read.findings.push_back({.title = Text(finding, "title"),
                               .text = Text(finding, "text"),
                               .source = Text(finding, "source"),
                               .kind = Text(finding, "kind"),
                               .value = ValueOf(finding, "value"),
                               .error = Text(finding, "error")});
    }
    doc.pages.push_back(std::move(read));
  }
  for (const Json& line : List(json, "how_made")) {
    if (line.is_string()) doc.how_made.push_back(line.get<std::string>());
  }
  return doc;
}

}  // namespace

int main(int argc, char** argv) {
  bool brief = false;
  std::string now_text, out_path, in_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--brief") {
      brief = true;
    } else if (arg == "--now" && i + 1 < argc) {
      now_text = argv[++i];
    } else if (arg == "-o" && i + 1 < argc) {
      out_path = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (in_path.empty()) {
      in_path = arg;
    } else {
      return Usage();
    }
  }
  if (in_path.empty()) return Usage();
  absl::Time now = absl::Now();
  if (!now_text.empty()) {
    std::optional<absl::Time> parsed = ks::ParseRFC3339(now_text);
    if (!parsed) {
      std::fprintf(stderr, "docpdf: --now %s is not an RFC 3339 time\n", now_text.c_str());
      return 2;
    }
    now = *parsed;
  }
  std::string raw;
  try {
    raw = ks::ReadFile(in_path);
  } catch (const ks::KindError& e) {  // a missing or unreadable input file
    std::fprintf(stderr, "docpdf: %s\n", e.what());
    return 1;
  }
  const Json json = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) {
    std::fprintf(stderr, "docpdf: %s does not hold a JSON object\n", in_path.c_str());
    return 1;
  }
  const std::string file =
      brief ? pdf::ReportPDF(ReadBrief(json)) : pdf::PDF(ks::tools::BoardFromJson(json), now);
  if (out_path.empty()) {
    std::cout.write(file.data(), static_cast<std::streamsize>(file.size()));
    return std::cout ? 0 : 1;
  }
  std::ofstream out(out_path, std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "docpdf: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
