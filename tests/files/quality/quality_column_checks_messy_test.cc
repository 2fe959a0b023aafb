/*
 * Runs small CSV texts through parsing, profiling and analysis together, and checks which issues
 * end up in the report. AnalyseText puts the profile and its evidence back into the parsed file
 * and only then calls Analyse on it. Ids lists the issue ids in report order, and the tests look
 * them up as column name, dot, kind. The rows are generated in loops, with the odd values planted
 * at known positions so that counts and row numbers can be predicted.
 */
#include <gtest/gtest.h>

#include <memory>

#include "files/quality/analyse.h"
#include "files/quality/profile.h"
#include "files/readers/parse.h"

namespace ks::files::quality {
namespace {

// Reads, profiles and analyses a small file; returns the issues' ids in the
// order they were found and sorted.
struct Analysed {
  core::Parsed parsed;
  Json report;
};

Analysed AnalyseText(std::string text, const std::string& name) {
  Analysed out{readers::Parse(std::move(text), name, ""), nullptr};
  // A literal date goes in, so the profile gets the same one on each run whatever the clock says.
  ProfileResult profiled =
      ProfileRows(out.parsed.rows, out.parsed.columns, &out.parsed.missing_tokens, nullptr, nullptr,
                  core::Date{2025, 6, 1});
  // The profile and its internals must both be in out.parsed before Analyse runs, since neither is
  // passed to it separately.
  out.parsed.profile = std::move(profiled.profile);
  auto evidence = std::make_shared<Evidence>();
  evidence->internals = std::move(profiled.internals);
  out.parsed.internal = evidence;
  out.report = Analyse(out.parsed, Json::array(), nullptr, nullptr, nullptr, nullptr);
  return out;
}

std::vector<std::string> Ids(const Json& report) {
  std::vector<std::string> ids;
  for (const Json& issue : report["issues"]) ids.push_back(issue["id"]);
  return ids;
}

bool Has(const std::vector<std::string>& ids, const std::string& id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(ColumnChecks, MessyFileRaisesEachColumnIssue) {
  std::string csv = "City,PIN,Stock,Amount,Notes\n";
  const char* cities[] = {"Mumbai", "mumbai", "Pune ", "Pune", "Delhi"};
  // Cities repeat every 5 rows with a case difference and a trailing space, N/A fills 6 of the 60
  // Stock cells, and the closing comma leaves Notes empty throughout.
  for (int row = 0; row < 60; ++row) {
    csv += std::string(cities[row % 5]) + "," + (row == 3 ? "110001.0" : "560001") + "," +
           (row % 10 == 0 ? "N/A" : std::to_string(row)) + "," +
           (row == 7 ? "ten" : std::to_string(row * 10)) + ",\n";
  }
  const Analysed analysed = AnalyseText(csv, "messy.csv");
  const std::vector<std::string> ids = Ids(analysed.report);
  for (const char* id : {"City.whitespace", "City.variants", "PIN.code_as_text",
                         "Stock.missing_words", "Amount.invalid", "Notes.empty"}) {
    EXPECT_TRUE(Has(ids, id)) << id << " in " << analysed.report["issues"].dump(2);
  }
  for (const Json& issue : analysed.report["issues"]) {
    EXPECT_EQ(issue.size(), 12u) << issue["id"];
    if (issue["id"] == "PIN.code_as_text") {
      EXPECT_EQ(issue["rows"], 1);
    }
    if (issue["id"] == "Amount.invalid") {
      EXPECT_EQ(issue["title"], "Amount: 1 value is not numbers");
      // 'ten' is written when the loop's row is 7; reported rows start at 1, hence 8.
      EXPECT_EQ(issue["examples"][0]["row"], 8);
    }
  }
}

// A list of countries: "NA" is Namibia among the codes and North America among the
// continents, and two calling codes are lists ("1787,1939"). Nothing is blanked, nothing set
// aside.
TEST(ColumnChecks, CodesKeepTheirValuesAndRows) {
  std::string csv = "Code,Name,Phone,Continent\n";
  const char* codes[] = {"DE", "FR", "NA", "JP", "BR", "KE", "US", "PR"};
  const char* continents[] = {"EU", "EU", "AF", "AS", "SA", "AF", "NA", "NA"};
  const char* phones[] = {"49", "33", "264", "81", "55", "254", "1", "1787"};
  for (int row = 0; row < 240; ++row) {
    const int at = row % 8;
    // Rows 7 and 15 both fall on PR, and the quotes keep their lists in a single cell.
    csv += std::string(codes[at]) + ",Land " + std::to_string(row) + "," +
           (row == 7    ? "\"1787,1939\""
            : row == 15 ? "\"377,381,383,386\""
                        : phones[at]) +
           "," + continents[at] + "\n";
  }
  csv += "N/A,Nowhere,0,N/A\n";
  const Analysed analysed = AnalyseText(csv, "countries.csv");
  // NA fills 30 Code cells and 60 Continent cells, yet the record counts only the N/A of the last
  // row.
  EXPECT_EQ(analysed.parsed.missing_tokens.MarshalJson(),
            R"({"Code":{"N/A":1},"Continent":{"N/A":1}})");
  const std::vector<std::string> ids = Ids(analysed.report);
  EXPECT_FALSE(Has(ids, "Phone.missing_words"));
  for (const Json& issue : analysed.report["issues"]) {
    if (issue["id"] == "Phone.invalid") {
      EXPECT_EQ(issue["fix"]["recommended"], "text");
    }
    if (issue["id"] == "Code.missing_words" || issue["id"] == "Continent.missing_words") {
      EXPECT_EQ(issue["rows"], 1) << issue["id"];
    }
  }
  EXPECT_TRUE(Has(ids, "Phone.invalid")) << analysed.report["issues"].dump(2);
}

TEST(ColumnChecks, ExactSpellingsSortBeforeSimilarOnes) {
  std::string csv = "Distributor,Qty\n";
  const char* names[] = {"Northern Zone", "northern zone", "Northern Zone", "Northernn Zone",
                         "Shop 12"};
  for (int row = 0; row < 40; ++row) {
    csv += std::string(names[row % 5]) + "," + std::to_string(row + 1) + "\n";
  }
  const Analysed analysed = AnalyseText(csv, "names.csv");
  const std::vector<std::string> ids = Ids(analysed.report);
  const auto exact = std::find(ids.begin(), ids.end(), "Distributor.variants");
  const auto similar = std::find(ids.begin(), ids.end(), "Distributor.fuzzy");
  // Both ids must be found before their positions are compared: a missing similar one would sit at
  // ids.end(), after exact, and the comparison would still pass.
  ASSERT_NE(exact, ids.end());
  ASSERT_NE(similar, ids.end());
  EXPECT_LT(exact, similar);
}

}  // namespace
}  // namespace ks::files::quality
