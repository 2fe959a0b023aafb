// Runs tools/docpkg over one answer chart of each kind and checks what it writes with the real
// tools: unzip, xmllint and LibreOffice (each workbook turned into CSV).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "docs/package_reader.h"
#include "support/temp_dir.h"

namespace ks::docs {
namespace {

namespace fs = std::filesystem;
using Row = std::vector<std::string>;

// Each name is also the stem of a fixture, of the zip docpkg writes and of the CSV made from it,
// so a new kind needs a fixture file of the same name.
const char* const kKinds[] = {"bar", "line", "pie", "doughnut", "radar", "scatter", "bubble"};

// Binary mode keeps the bytes exact for comparing packages. A file that can't be opened reads as
// empty, so callers check for that.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path Fixture(std::string_view kind) {
  return fs::path(KS_SOURCE_DIR) / "tests/docs/charts" / (std::string(kind) + ".json");
}

// Runs docpkg over every fixture into `out`; false (with a failure) when it does not succeed.
bool RunDocpkg(const fs::path& out) {
  // One run handles all the fixtures. The quotes keep paths with spaces whole in the shell.
  std::string command = std::string(KS_DOCPKG) + " '" + out.string() + "'";
  for (const char* kind : kKinds) command += " '" + Fixture(kind).string() + "'";
  std::string output;
  const int status = testing::Run(command, &output);
  EXPECT_EQ(status, 0) << output;
  return status == 0;
}

// A small state machine, because quoted fields may hold commas, line breaks and doubled quotes:
// "a,""b""" is the single field a,"b".
std::vector<Row> ParseCsv(const std::string& text) {
  std::vector<Row> rows;
  Row row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (quoted) {
      // Tested before the closing quote; otherwise the first of a doubled pair would end the
      // field.
      if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (ch == '"') {
        quoted = false;
      } else {
        field += ch;
      }
    } else if (ch == '"') {
      quoted = true;
    } else if (ch == ',') {
      row.push_back(std::move(field));
      // A moved-from string has no specified value, so it is cleared before the next field.
      field.clear();
    } else if (ch == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else if (ch != '\r') {
      field += ch;
    }
  }
  // Keeps a last line that has no newline, while text that ends in one gains no empty row.
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

// A missing cell reads as empty, so a short sheet fails the number check instead of reading out of
// range.
std::string Cell(const std::vector<Row>& rows, size_t row, size_t column) {
  if (row >= rows.size() || column >= rows[row].size()) return "";
  return rows[row][column];
}

// The numbers a fixture's workbook must hold: {row index from 0, column, value}.
struct Expected {
  size_t row;
  size_t column;
  double value;
};

// Follows the workbook's layout: row 0 is the heading and column 0 holds the categories or x
// values. The second value of the first series is thus expected at row 2, column 1.
std::vector<Expected> ExpectedNumbers(std::string_view kind, const nlohmann::json& chart) {
  std::vector<Expected> out;
  if (kind == "scatter" || kind == "bubble") {
    size_t row = 1;
    for (const auto& point : chart["points"]) {
      out.push_back({row, 0, point["x"].get<double>()});
      out.push_back({row, 1, point["y"].get<double>()});
      if (kind == "bubble" && point.contains("size")) {
        out.push_back({row, 2, point["size"].get<double>()});
      }
      ++row;
    }
    return out;
  }
  size_t column = 1;
  for (const auto& series : chart["series"]) {
    size_t row = 1;
    for (const auto& value : series["values"]) {
      if (!value.is_null()) out.push_back({row, column, value.get<double>()});
      // Advances past a null too, so that later values keep their own row.
      ++row;
    }
    ++column;
    if (kind == "pie" || kind == "doughnut") break;  // slices draw the first series only
  }
  return out;
}

// Byte equality means that nothing in a package may depend on the time of the run or its output
// folder.
TEST(DocPkgTool, TwoRunsGiveTheSameBytes) {
  ks::testing::TempDir first;
  ks::testing::TempDir second;
  ASSERT_TRUE(RunDocpkg(first.path()));
  ASSERT_TRUE(RunDocpkg(second.path()));
  for (const char* kind : kKinds) {
    const std::string name = std::string(kind) + ".zip";
    const std::string bytes = ReadFile(first / name);
    // Two missing files would both read as empty and compare equal.
    ASSERT_FALSE(bytes.empty()) << kind;
    EXPECT_EQ(bytes, ReadFile(second / name)) << kind;
  }
}

TEST(DocPkgTool, PackagesTestCleanAndEveryXmlPartIsWellFormed) {
  ks::testing::TempDir out;
  ASSERT_TRUE(RunDocpkg(out.path()));
  for (const char* kind : kKinds) {
    const std::string zip = ReadFile(out / (std::string(kind) + ".zip"));
    std::string unzip_output;
    EXPECT_EQ(testing::UnzipTest(zip, &unzip_output), 0) << kind << "\n" << unzip_output;
    const std::vector<testing::Entry> entries = testing::Entries(zip);
    // Must stop the test here, since the next check indexes the entries.
    ASSERT_EQ(entries.size(), 4u) << kind;
    EXPECT_EQ(entries[1].name, "word/charts/chart1.xml");
    for (const testing::Entry& entry : entries) {
      // A workbook is a zip within the zip, so its own entries are tested and linted one level
      // down.
      if (entry.name.ends_with(".xlsx")) {
        std::string inner_output;
        EXPECT_EQ(testing::UnzipTest(entry.data, &inner_output), 0) << kind << "\n" << inner_output;
        for (const testing::Entry& inner : testing::Entries(entry.data)) {
          EXPECT_EQ(testing::XmlLint(inner.data), "") << kind << " " << inner.name;
        }
      } else {
        EXPECT_EQ(testing::XmlLint(entry.data), "") << kind << " " << entry.name;
      }
    }
  }
}

TEST(DocPkgTool, LibreOfficeReadsTheNumbersAndFormulaTextAsText) {
  std::string found;
  // Without LibreOffice the test fails rather than being skipped.
  ASSERT_EQ(testing::Run("command -v soffice", &found), 0)
      << "LibreOffice is missing (Debian package libreoffice-calc-nogui)";
  ks::testing::TempDir out;
  ASSERT_TRUE(RunDocpkg(out.path()));
  std::string files;
  for (const char* kind : kKinds) {
    for (const testing::Entry& entry :
         testing::Entries(ReadFile(out / (std::string(kind) + ".zip")))) {
      if (!entry.name.ends_with(".xlsx")) continue;
      // Named after its kind, because LibreOffice names each CSV after its input and all of them
      // go to one folder.
      const fs::path path = out / (std::string(kind) + ".xlsx");
      // The temporary stream closes at the end of this statement, so the file is complete before
      // soffice reads it.
      std::ofstream(path, std::ios::binary) << entry.data;
      files += " '" + path.string() + "'";
    }
  }
  // Raw values rather than the cells as shown, UTF-8, comma-separated.
  const std::string command =
      "soffice --headless --norestore -env:UserInstallation=file://" + (out / "profile").string() +
      " --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false'"
      " --outdir '" +
      (out / "csv").string() + "'" + files;
  std::string output;
  // The command sets a profile inside the temporary folder, which keeps the run apart from the
  // user's own LibreOffice settings and any open instance.
  ASSERT_EQ(testing::Run(command, &output), 0) << output;

  for (const char* kind : kKinds) {
    const std::vector<Row> rows = ParseCsv(ReadFile(out / "csv" / (std::string(kind) + ".csv")));
    ASSERT_FALSE(rows.empty()) << kind << "\n" << output;
    const nlohmann::json chart = nlohmann::json::parse(ReadFile(Fixture(kind)));
    for (const Expected& want : ExpectedNumbers(kind, chart)) {
      const std::string text = Cell(rows, want.row, want.column);
      char* end = nullptr;
      const double got = std::strtod(text.c_str(), &end);
      // The whole cell must be a number: strtod stops at the first character it can't use, so "12
      // x" leaves end on the space. Empty text is tested apart, as there end already points at the
      // terminator.
      EXPECT_TRUE(!text.empty() && *end == '\0') << kind << " row " << want.row << ": " << text;
      EXPECT_DOUBLE_EQ(got, want.value) << kind << " row " << want.row << " col " << want.column;
    }
    // Evaluated as a formula, the cell would read 2.
    bool formula_text = false;
    for (const Row& row : rows) {
      // Looks through all cells, since the text is a category in some fixtures and may be a
      // point's name in others.
      for (const std::string& cell : row) formula_text |= cell == "'=1+1";
    }
    EXPECT_TRUE(formula_text) << kind << ": no cell reads '=1+1";
  }
}

}  // namespace
}  // namespace ks::docs
