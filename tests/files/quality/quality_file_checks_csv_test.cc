// A small messy CSV read, profiled, searched for total rows and analysed the
// way a direct add does it: the file checks find what is wrong with it.
#include <absl/strings/str_cat.h>
#include <gtest/gtest.h>

#include <memory>

#include "files/load/total_rows.h"
#include "files/quality/analyse.h"
#include "files/quality/profile.h"
#include "files/readers/parse.h"

namespace ks::files::quality {
namespace {

// 22 invoices of 1,00,000 (Indian grouping) each, most dated day first and
// one month first, one shipped in 2099; the third row repeated, one row with
// a value too many, and a grand-total line under them.
std::string MessyCsv() {
  std::string csv = "Invoice,Order Date,Ship Date,Region,Amount\n";
  for (int i = 1; i <= 22; ++i) {
    // Days run from 10 to 27, so most dates can only be day first, while 10, 11 and 12 fit either
    // order. INV-7 alone has 25 in second place and can only be month first. The months cycle
    // through 01 to 06.
    const std::string order =
        i == 7 ? "01/25/2024" : absl::StrCat(10 + i % 18, "/0", 1 + i % 6, "/2024");
    const std::string ship = i == 9 ? "2099-01-01" : absl::StrCat("2024-0", 1 + i % 6, "-28");
    const std::string extra = i == 12 ? ",oops" : "";
    absl::StrAppend(&csv, "INV-", i, ",", order, ",", ship, ",", i % 2 ? "North" : "South",
                    ",\"1,00,000\"", extra, "\n");
    // North is spelled out because 3 is odd, which makes this line an exact copy of the one before
    // it; a change to the region rule above has to be repeated here. The copy pushes later
    // invoices down by one, so INV-7 is data row 8 and INV-12 is row 13.
    if (i == 3) absl::StrAppend(&csv, "INV-3,", order, ",", ship, ",North,\"1,00,000\"\n");
  }
  // The total includes the repeat: 23 rows of 1,00,000 make 23,00,000. A total for 22 rows would
  // be over 4% off the sum and outside the 0.1% that the finding allows.
  csv += "Total,,,,\"23,00,000\"\n";
  return csv;
}

struct Analysed {
  core::Parsed parsed;
  Json report;
};

Analysed AnalyseCsv(const std::string& csv) {
  Analysed out;
  core::Parsed& parsed = out.parsed;
  parsed = readers::Parse(csv, "messy.csv", "");
  // The search for total rows is given the names of the columns guessed as numbers, which is why
  // parsing has to come first.
  std::vector<std::string> numeric;
  for (const core::ColumnGuess& guess : parsed.columns) {
    if (guess.duck_db_type == "BIGINT" || guess.duck_db_type == "DOUBLE") {
      numeric.push_back(guess.original_name);
    }
  }
  Json findings = Json::array();
  for (const load::TotalRow& row : load::FindTotalRows(parsed.rows, numeric)) {
    findings.push_back(row.ToJson());
  }
  ProfileResult profiled =
      ProfileRows(parsed.rows, parsed.columns, &parsed.missing_tokens, nullptr);
  parsed.profile = std::move(profiled.profile);
  // The profiler's internals travel inside parsed, so they must be attached before Analyse is
  // called with it.
  auto evidence = std::make_shared<Evidence>();
  evidence->internals = std::move(profiled.internals);
  parsed.internal = evidence;
  out.report = Analyse(parsed, findings, nullptr, nullptr, nullptr, nullptr);
  return out;
}

// Returns a pointer into the report, valid only while that report lives, or null if no issue has
// the id. Tests assert on null before they dereference it.
const Json* IssueOf(const Json& report, std::string_view id) {
  for (const Json& issue : report["issues"]) {
    if (issue["id"] == id) return &issue;
  }
  return nullptr;
}

TEST(FileChecksOnACsv, FindsWhatIsWrong) {
  const Analysed a = AnalyseCsv(MessyCsv());
  const Json& report = a.report;
  // 22 invoices, one repeat and the total line; the header is not counted.
  ASSERT_EQ(report["rows"], 24);

  const Json* total = IssueOf(report, "rows.total_rows");
  ASSERT_NE(total, nullptr) << report["issues"].dump(1);
  EXPECT_EQ((*total)["title"], "1 grand-total row inside the data");
  EXPECT_EQ((*total)["detail"],
            "Row 24 is, within 0.1%, the sum of all the other rows (2,300,000 against 2,300,000). "
            "Left in, every total, share and ranking is doubled.");

  const Json* repeats = IssueOf(report, "rows.duplicates");
  ASSERT_NE(repeats, nullptr);
  EXPECT_EQ((*repeats)["examples"], Json::parse(R"([{"row": 4}])"));

  const Json* ragged = IssueOf(report, "rows.ragged");
  ASSERT_NE(ragged, nullptr);
  EXPECT_EQ((*ragged)["examples"], Json::parse(R"([{"row": 13}])"));

  const Json* order = IssueOf(report, "Order Date.date_order");
  ASSERT_NE(order, nullptr);
  EXPECT_EQ((*order)["fix"]["recommended"], "day_first");
  EXPECT_EQ((*order)["examples"], Json::parse(R"([{"row": 8, "value": "01/25/2024"}])"));

  const Json* future = IssueOf(report, "Ship Date.future");
  ASSERT_NE(future, nullptr);
  EXPECT_EQ((*future)["title"], "Ship Date: 1 date is in the future");

  EXPECT_EQ(report["timeliness"]["first"], "2024-01");
  // The 2099 ship date does not stretch the covered range.
  EXPECT_EQ(report["timeliness"]["last"], "2024-06");
  EXPECT_EQ(a.parsed.summary["filename"], "messy.csv");
  EXPECT_EQ(a.parsed.summary["columns"]["Region"]["values"], Json::parse(R"(["North", "South"])"));
}

}  // namespace
}  // namespace ks::files::quality
