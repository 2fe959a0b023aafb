/*
 * Checks how numbers reach an Office document: as spreadsheet format codes for charts, as ready
 * text for table cells, as sheet references and as plain decimals. NumFormat picks its code from
 * the unit and from the values together, so the same unit gives different codes for different
 * data. CellText works on single cells, which CellValueOf can first convert from JSON.
 */
#include "docs/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace ks::docs {
namespace {

using answer::Unit;

TEST(DocNumFormat, CodesFollowTheUnitAndTheValues) {
  const Unit inr{.kind = "money", .currency = "INR", .style = "indian"};
  const Unit usd{.kind = "money", .currency = "USD", .style = "western"};
  const Unit jpy{.kind = "money", .currency = "JPY", .style = "western"};
  const Unit western{.kind = "number", .style = "western"};
  const Unit indian{.kind = "number", .style = "indian"};
  struct Case {
    std::string name;
    Unit unit;
    std::string prefix;
    // An empty optional is a gap in the series; it has no say in the choice of decimals.
    std::vector<std::optional<double>> values;
    std::string want;
  };
  // A format code can hold two conditions and a default, and Indian grouping uses all three:
  // crore, lakh and below. That leaves no section for negatives, so values with one below zero
  // fall back to groups of three. A prefix applies to positive values only: "+" becomes "+₹", but
  // the negative section is "-₹". Decimals depend on the largest value: 12.5 dollars alone shows
  // cents, but next to 250 it shows none.
  const Case cases[] = {
      {"inr lakh and crore",
       inr,
       "",
       {1234567, 20},
       R"([>=10000000]"₹"##\,##\,##\,##0;[>=100000]"₹"##\,##\,##0;"₹"#,##0)"},
      {"inr negative", inr, "", {-5, 100}, R"("₹"#,##0;"-₹"#,##0)"},
      {"inr prefix negative", inr, "+", {-5, 3}, R"("+₹"#,##0;"-₹"#,##0)"},
      {"money without currency is rupees",
       Unit{.kind = "money"},
       "",
       {5},
       R"([>=10000000]"₹"##\,##\,##\,##0;[>=100000]"₹"##\,##\,##0;"₹"#,##0)"},
      {"usd cents below 100", usd, "", {12.5}, R"("$"#,##0.00)"},
      {"usd fraction above 100", usd, "", {12.5, 250}, R"("$"#,##0)"},
      {"usd whole in indian style groups plainly",
       Unit{.kind = "money", .currency = "USD"},
       "",
       {5},
       R"("$"#,##0)"},
      {"currency without symbol", jpy, "", {1000, 2}, R"("JPY "#,##0)"},
      {"western fraction", western, "", {1.5, 250}, "#,##0.0"},
      {"indian fraction below 100",
       indian,
       "",
       {1.5, 2.25},
       R"([>=10000000]##\,##\,##\,##0.0#;[>=100000]##\,##\,##0.0#;#,##0.0#)"},
      {"western negative", western, "", {-1, 2}, "#,##0;\"-\"#,##0"},
      {"gaps skipped", western, "", {std::nullopt, 3.5, std::nullopt}, "#,##0.0#"},
      {"no values", western, "", {}, "#,##0"},
      {"percent", Unit{.kind = "percent"}, "", {1234, -5}, R"(0.0"%")"},
      {"days with prefix", Unit{.kind = "days"}, "+", {3}, R"("+"0.0" days")"},
      {"quote in prefix doubled", western, "a\"b", {1}, R"("a""b"#,##0)"},
      {"minus sign prefix", western, "−", {1}, R"("−"#,##0)"},
  };
  // The codes are compared as whole strings, since the order of sections and the quoting decide
  // how a spreadsheet reads them.
  for (const Case& c : cases) EXPECT_EQ(NumFormat(c.unit, c.prefix, c.values), c.want) << c.name;
}

TEST(DocCellText, RolesUnitsAndKinds) {
  const answer::TableColumn share{.role = "share_pct"};
  const answer::TableColumn change_pct{.role = "change_pct"};
  const answer::TableColumn change{.role = "change"};
  const answer::TableColumn plain{.role = "measure"};
  const answer::TableColumn money{
      .role = "measure",
      .unit = Unit{.kind = "money", .currency = "INR", .style = "indian", .decimals = 2}};
  struct Case {
    answer::Cell value;
    bool full;
    answer::TableColumn column;
    std::string want;
  };
  // The role decides before the value does: a percentage change gets a plus sign, but zero gets
  // none. A number without a unit is grouped the Indian way, 12,34,567. With `full` false, money
  // is shortened: 12345678 / 10000000 gives ₹1.23 Cr.
  const Case cases[] = {
      {std::monostate{}, true, plain, ""},
      {12.345, true, share, "12.3%"},
      {5.0, true, change_pct, "+5.0%"},
      {-5.0, true, change_pct, "-5.0%"},
      {0.0, true, change_pct, "0.0%"},
      {int64_t{1234567}, true, plain, "12,34,567"},
      {int64_t{0}, true, change, "0"},
      {std::string("North"), true, plain, "North"},
      {true, true, plain, "true"},
      {std::numeric_limits<double>::quiet_NaN(), true, plain, "NaN"},
      {answer::JsonNumber{"1234567.891"}, true, money, "₹12,34,567.89"},
      {12345678.0, false, money, "₹1.23 Cr"},
      {absl::FromCivil(absl::CivilDay(2024, 3, 5), absl::UTCTimeZone()), true, plain, "5 Mar 2024"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CellText(c.value, c.full, c.column), c.want) << c.want;
  }
  // Only the sign is checked, so the grouping of the digits after it is left open.
  EXPECT_EQ(CellText(int64_t{1200}, true, change).substr(0, 1), "+");
  EXPECT_EQ(CellText(CellValueOf(nlohmann::json(12.345)), true, share), "12.3%");
  // A text that looks like a formula must stay the text it is, and a JSON null becomes an empty
  // cell.
  EXPECT_EQ(CellText(CellValueOf(nlohmann::json("=1+1")), true, plain), "=1+1");
  EXPECT_EQ(CellText(CellValueOf(nlohmann::json()), true, plain), "");
}

// Columns count from 0 and rows from 1. After Z (25) comes AA (26), and XFD (16383) is the last
// column a sheet can have, so the next index gives no reference.
TEST(DocRef, ColumnsAndRows) {
  EXPECT_EQ(Ref(0, 2, 13), "Sheet1!$A$2:$A$13");
  EXPECT_EQ(Ref(1, 1, 1), "Sheet1!$B$1");
  EXPECT_EQ(Ref(25, 2, 2), "Sheet1!$Z$2");
  EXPECT_EQ(Ref(26, 2, 2), "Sheet1!$AA$2");
  EXPECT_EQ(Ref(16383, 1, 1), "Sheet1!$XFD$1");
  EXPECT_EQ(Ref(16384, 1, 1), std::nullopt);
}

// No exponent is ever expected, however large or small the value. The digits are the fewest that
// read back as the same double, so 0.1 stays short while its neighbour of 0.3 needs seventeen.
TEST(DocNumText, ShortestPlainDecimal) {
  const std::pair<double, std::string> cases[] = {
      {1e21, "1000000000000000000000"},
      {0.1, "0.1"},
      {-3.25, "-3.25"},
      {1200, "1200"},
      {0.5, "0.5"},
      {1e-7, "0.0000001"},
      {0.30000000000000004, "0.30000000000000004"},
      {0, "0"},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(NumText(value), want) << want;
}

}  // namespace
}  // namespace ks::docs
