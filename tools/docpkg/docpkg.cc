// docpkg: writes Office files for checking them with office tools.
//
// Usage: docpkg OUT_DIR CHART.json...
//   Writes the native Office chart of each JSON answer chart as OUT_DIR/<name>.zip for each
//   CHART file <name>.json: a small package holding the chart part, its relationship part and
//   its embedded workbook.
// Usage: docpkg --docx|--pptx [--now RFC3339] [--by NAME] -o OUT BOARD.json
//   Writes the board, given in the form the board endpoints write it, as the Word or
//   PowerPoint file a download of it gives, prepared by NAME at the moment --now (else now);
//   times are shown in the local time zone (TZ).
// Exit status 1 when a file does not read or a chart has nothing to draw, 2 on bad usage.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>

#include "base/errors.h"
#include "base/time.h"
#include "common/board_json.h"
#include "docpkg/chart_json.h"
#include "docs/chart_part.h"
#include "docs/office_file.h"
#include "docs/package.h"
#include "docs/plot.h"

namespace {

// The package of one chart: the parts a DOCX would hold for its first chart.
std::string ChartPackage(const ks::answer::Chart& chart, const std::string& name) {
  const ks::docs::Palette palette = ks::docs::Colours({}, "");
  std::optional<ks::docs::Plot> plot = ks::docs::PlotOf(chart, palette);
  if (!plot) throw ks::InvalidArgument(name + ": the chart has nothing to draw");
  const ks::docs::ChartPart part =
      ks::docs::BuildChart(*plot, 1, ks::docs::kDocxChartTextSize, palette);
  ks::docs::Package pkg;
  part.Add(pkg, 1, "word");
  return pkg.Bytes();
}

template <class Json>
Json ReadJson(const std::filesystem::path& input) {
  std::ifstream in(input, std::ios::binary);
  if (!in) throw ks::IoError("cannot read " + input.string());
  return Json::parse(in);
}

void WriteBytes(const std::filesystem::path& target, const std::string& bytes) {
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw ks::IoError("cannot write " + target.string());
}

void WritePackage(const std::filesystem::path& input, const std::filesystem::path& out_dir) {
  const auto json = ReadJson<nlohmann::json>(input);
  WriteBytes(out_dir / (input.stem().string() + ".zip"),
             ChartPackage(ks::docpkg::ChartFromJson(json), input.filename().string()));
}

struct BoardRun {
  std::string format;  // "docx" or "pptx"
  std::string now;
  std::string by;
  std::string out;
  std::string in;
};

// The board options after the format flag; false on a bad or missing one.
bool ReadBoardRun(int argc, char** argv, BoardRun& run) {
  run.format = argv[1] + 2;  // past "--"
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::string* value = arg == "--now"  ? &run.now
                         : arg == "--by" ? &run.by
                         : arg == "-o"   ? &run.out
                                         : nullptr;
    if (value != nullptr && i + 1 < argc) {
      *value = argv[++i];
    } else if (value == nullptr && !arg.starts_with("-") && run.in.empty()) {
      run.in = arg;
    } else {
      return false;
    }
  }
  return !run.in.empty() && !run.out.empty();
}

void WriteBoard(const BoardRun& run) {
  absl::Time now = absl::Now();
  if (!run.now.empty()) {
    const std::optional<absl::Time> parsed = ks::ParseRFC3339(run.now);
    if (!parsed) throw ks::InvalidArgument("--now " + run.now + " is not an RFC 3339 time");
    now = *parsed;
  }
  const auto json = ReadJson<nlohmann::ordered_json>(run.in);
  if (!json.is_object()) throw ks::InvalidArgument(run.in + " does not hold a JSON object");
  WriteBytes(run.out,
             ks::docs::OfficeFile(ks::tools::BoardFromJson(json), run.by, run.format, now));
}

// Runs `work`, reporting a failure on standard error; the exit status.
template <class Work>
int Reported(std::string_view what, Work work) {
  try {
    work();
    return 0;
  } catch (const nlohmann::json::exception& e) {
    std::cerr << "docpkg: " << what << ": " << e.what() << "\n";
  } catch (const ks::WrappedError& e) {
    std::cerr << "docpkg: " << what << ": " << e.what() << "\n";
  } catch (const ks::KindError& e) {
    std::cerr << "docpkg: " << e.what() << "\n";
  }
  return 1;
}

int Usage() {
  std::cerr << "usage: docpkg OUT_DIR CHART.json...\n"
               "       docpkg --docx|--pptx [--now RFC3339] [--by NAME] -o OUT BOARD.json\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  if (std::strcmp(argv[1], "--docx") == 0 || std::strcmp(argv[1], "--pptx") == 0) {
    BoardRun run;
    if (!ReadBoardRun(argc, argv, run)) return Usage();
    return Reported(run.in, [&] { WriteBoard(run); });
  }
  const std::filesystem::path out_dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    if (const int status = Reported(argv[i], [&] { WritePackage(argv[i], out_dir); })) {
      return status;
    }
  }
  return 0;
}
