// csvprofile: reads one file (delimited text, XLSX, XLS or Parquet) and
// prints the profile of every column as JSON.
//
//   csvprofile [--sheet NAME] FILE
//
// The output is {"rows": N, "columns": {name: profile, ...}}, the columns in
// file order, each with the type settled from every row.

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "base/errors.h"
#include "base/json.h"
#include "common/read_input.h"
#include "files/quality/profile.h"
#include "files/readers/errors.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: csvprofile [--sheet NAME] FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sheet;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sheet" && i + 1 < argc) {
      sheet = argv[++i];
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
    ks::files::core::Parsed parsed = ks::tools::ReadInputFile(path, sheet, "csvprofile");
    const auto result =
        ks::files::quality::ProfileRows(parsed.rows, parsed.columns, &parsed.missing_tokens,
                                        parsed.native_types ? &*parsed.native_types : nullptr);
    std::printf("%s\n", ks::ToJson(result.profile, {.escape_html = false, .indent = 2}).c_str());
    return 0;
  } catch (const ks::files::readers::ParseError& e) {
    std::fprintf(stderr, "the file could not be read: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "csvprofile: %s\n", e.what());
    return 1;
  }
}
