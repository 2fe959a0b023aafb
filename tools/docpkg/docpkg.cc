// docpkg: writes the native Office chart of each JSON answer chart as a small package holding
// the chart part, its relationship part and its embedded workbook, for checking exported charts
// with office tools.
//
// Usage: docpkg OUT_DIR CHART.json...
//   Writes OUT_DIR/<name>.zip for each CHART file <name>.json. Exit status 1 when a file does
//   not read or a chart has nothing to draw, 2 on bad usage.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "base/errors.h"
#include "docpkg/chart_json.h"
#include "docs/chart_part.h"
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

void WritePackage(const std::filesystem::path& input, const std::filesystem::path& out_dir) {
  std::ifstream in(input, std::ios::binary);
  if (!in) throw ks::IoError("cannot read " + input.string());
  const nlohmann::json json = nlohmann::json::parse(in);
  const std::string bytes =
      ChartPackage(ks::docpkg::ChartFromJson(json), input.filename().string());
  const std::filesystem::path target = out_dir / (input.stem().string() + ".zip");
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw ks::IoError("cannot write " + target.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: docpkg OUT_DIR CHART.json...\n";
    return 2;
  }
  const std::filesystem::path out_dir = argv[1];
  for (int i = 2; i < argc; ++i) {
    try {
      WritePackage(argv[i], out_dir);
    } catch (const nlohmann::json::exception& e) {
      std::cerr << "docpkg: " << argv[i] << ": " << e.what() << "\n";
      return 1;
    } catch (const ks::WrappedError& e) {
      std::cerr << "docpkg: " << argv[i] << ": " << e.what() << "\n";
      return 1;
    } catch (const ks::KindError& e) {
      std::cerr << "docpkg: " << e.what() << "\n";
      return 1;
    }
  }
  return 0;
}
