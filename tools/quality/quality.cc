// quality: reads one file (delimited text, XLSX, XLS or Parquet), profiles
// it, finds its grand-total rows, analyses its quality and prints the
// quality report as JSON.
//
//   quality [--sheet NAME] [--today YYYY-MM-DD] FILE
//
// --today fixes the date that future dates are judged against, so that the
// report of a file stays the same from day to day.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "common/read_input.h"
#include "files/quality/file_analysis.h"
#include "files/quality/rules.h"
#include "files/readers/errors.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: quality [--sheet NAME] [--today YYYY-MM-DD] FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sheet;
  std::string path;
  std::optional<ks::files::core::Date> today;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
    } else if (arg == "--today" && i + 1 < argc) {
      const ks::files::quality::IsoDate date = ks::files::quality::FromIsoFormat(argv[++i]);
      if (!date.date) {
        std::fprintf(stderr, "quality: --today: %s\n", date.error.c_str());
        return 2;
      }
      today = date.date;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else if (path.empty()) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();
  try {
    ks::files::core::Parsed parsed = ks::tools::ReadInputFile(path, sheet, "quality");
    const auto analysis = ks::files::quality::ProfileAndAnalyse(parsed, nullptr, today);
    std::printf("%s\n", ks::ToJson(analysis.report, {.escape_html = false, .indent = 2}).c_str());
    return 0;
  } catch (const ks::files::readers::ParseError& e) {
    std::fprintf(stderr, "the file could not be read: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quality: %s\n", e.what());
    return 1;
  }
}
