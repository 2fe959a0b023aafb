/*
 * Checks the industry packs from column matching through to finished SQL. MatchTable ties a
 * table's columns to a pack's roles, and the resulting Match is what Clear, Key and Fill work
 * from. Most tests use the built-in bfsi pack, so their expected values depend on its role names
 * and formulas; two build a small pack by hand to isolate one rule. Measure names depend on the
 * process-wide active region, which the test that changes it sets back to India.
 */
#include "packs/industry.h"

#include <gtest/gtest.h>

#include "packs/packs.h"

namespace ks::packs {
namespace {

// Throws instead of returning null, so a renamed pack fails the test with the id as its message
// rather than crashing on a dereference.
const Industry& Pack(std::string_view id) {
  const Industry* industry = FindIndustry(id);
  if (industry == nullptr) throw std::logic_error(std::string(id));
  return *industry;
}

// The reference points into the industry passed in, which must outlive it.
const PackMeasure& MeasureOf(const Industry& industry, std::string_view id) {
  for (const PackMeasure& m : industry.measures) {
    if (m.id == id) return m;
  }
  throw std::logic_error(std::string(id));
}

// A quoting function for Fill whose brackets make it easy to see in the expected SQL which parts
// came from column names.
std::string Brackets(std::string_view column) { return "[" + std::string(column) + "]"; }

TEST(Industry, BuiltInOrder) {
  std::vector<std::string> ids;
  for (const Industry* industry : Industries()) ids.push_back(industry->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"bfsi", "education", "healthcare", "insurance",
                                           "manufacturing", "retail"}));
}

// Letters are lower-cased before anything outside ASCII letters and digits is dropped: the Kelvin
// sign U+212A becomes a plain k and stays, while É becomes é and goes. A run of dropped characters
// leaves one underscore between words and none at the ends, so the é and the space in Café Sales
// give caf_sales.
TEST(Industry, PlainName) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Loan No.", "loan_no"},
      {"Days Past-Due", "days_past_due"},
      {"  Total (₹)  ", "total"},
      {"__a__b__", "a_b"},
      {"Café Sales", "caf_sales"},
      {"ÉTAT", "tat"},
      {"", ""},
      {"₹₹", ""},
      {"K\u212Aelvin", "kkelvin"},
      {"DPD30", "dpd30"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(PlainName(in), want) << in;
}

TEST(Industry, MatchTable) {
  struct Case {
    std::string name;
    std::vector<Column> columns;
    std::map<std::string, std::string> want;
  };
  // A role tries its names in its own order, whatever the order of the columns: pos comes before
  // outstanding in the role, so it wins though its column is last. Columns are first keyed by
  // plain name, where a later one replaces an earlier one before kinds are checked; that is why a
  // date loan_no hides the usable Loan No.
  const std::vector<Case> cases = {
      {"plain names, names kept as written",
       {{"LOAN_NO", "text"}, {"Outstanding Amount", "number"}},
       {{"loan_id", "LOAN_NO"}, {"outstanding", "Outstanding Amount"}}},
      {"wrong kind goes on to the next name",
       {{"loan_id", "date"}, {"loan_no", "number"}},
       {{"loan_id", "loan_no"}}},
      {"later column of one plain name wins",
       {{"Loan No", "text"}, {"loan_no", "text"}},
       {{"loan_id", "loan_no"}}},
      {"later column of one plain name wins even when of the wrong kind",
       {{"Loan No", "text"}, {"loan_no", "date"}},
       {}},
      {"a role's earlier name wins over a later one",
       {{"outstanding", "number"}, {"overdue_days", "number"}, {"pos", "number"}},
       {{"outstanding", "pos"}, {"dpd", "overdue_days"}}},
      {"first acceptable name, not the best",
       {{"amount_paid", "number"}, {"collected_amount", "number"}},
       {{"collected", "collected_amount"}}},
  };
  for (const Case& c : cases) {
    const Match m = MatchTable(Pack("bfsi"), "main.loans", c.columns);
    EXPECT_EQ(m.table, "main.loans");
    // Compares the whole map, so a role matched unexpectedly fails the case too.
    EXPECT_EQ(m.roles, c.want) << c.name;
  }
}

TEST(Industry, ColumnServesOneRole) {
  Industry pack;
  const auto role = [](std::string id, std::vector<std::string> names) {
    Role r;
    r.id = std::move(id);
    r.names = std::move(names);
    r.types = {"number"};
    return r;
  };
  // Roles are served in order. sales takes Amount, so paid has to go on to its second name, and
  // stays unmatched when there is no Paid column.
  pack.roles = {role("sales", {"amount"}), role("paid", {"amount", "paid"})};
  EXPECT_EQ(MatchTable(pack, "t", {{"Amount", "number"}, {"Paid", "number"}}).roles,
            (std::map<std::string, std::string>{{"sales", "Amount"}, {"paid", "Paid"}}));
  EXPECT_EQ(MatchTable(pack, "t", {{"Amount", "number"}}).roles,
            (std::map<std::string, std::string>{{"sales", "Amount"}}));
}

TEST(Industry, Clear) {
  Industry pack;
  // Both roles are needed: a match holding a and b is clear, one holding neither is not.
  pack.clear_match = {"a", "b"};
  const Match ab{"t", {{"a", "A"}, {"b", "B"}}};
  const Match c{"t", {{"c", "C"}}};
  EXPECT_TRUE(Clear(ab, pack));
  EXPECT_FALSE(Clear(c, pack));
  pack.clear_matches = {{"c"}};
  EXPECT_FALSE(Clear(ab, pack));  // clear_match is ignored while clear_matches has sets
  EXPECT_TRUE(Clear(c, pack));
  pack.clear_matches = {{}};
  EXPECT_FALSE(Clear(c, pack));  // an empty set never makes a match clear
}

TEST(Industry, KeyAndFill) {
  const Industry& bfsi = Pack("bfsi");
  const Match m =
      MatchTable(bfsi, "t", {{"Outstanding", "number"}, {"DPD", "number"}, {"Loan No", "text"}});
  const KeyColumn key = Key(m, bfsi);
  ASSERT_NE(key.role, nullptr);
  EXPECT_EQ(key.role->id, "loan_id");
  EXPECT_EQ(key.column, "Loan No");
  // A table without the key role's column yields a null role, so callers must test role before
  // using it.
  EXPECT_EQ(Key(MatchTable(bfsi, "t", {{"dpd", "number"}}), bfsi).role, nullptr);

  // Placeholders become the quoted column as the table spells it, so {dpd} turns into [DPD].
  EXPECT_EQ(Fill(m, MeasureOf(bfsi, "dpd30"), Brackets),
            "SUM(CASE WHEN [DPD] > 30 THEN [Outstanding] ELSE 0 END) * 100.0 / "
            "NULLIF(SUM([Outstanding]), 0)");
  EXPECT_EQ(Fill(m, MeasureOf(bfsi, "pcr"), Brackets), std::nullopt);  // provision unmatched
}

TEST(Industry, NameFollowsTheRegion) {
  const PackMeasure& dpd30 = MeasureOf(Pack("bfsi"), "dpd30");
  // Only in, uk and us have a name of their own here; the other four regions share the default.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"in", "30+ DPD %"},
      {"uk", "30+ days in arrears %"},
      {"us", "30+ day delinquency rate"},
      {"au", "30+ days past due %"},
      {"ca", "30+ days past due %"},
      {"eu", "30+ days past due %"},
      {"intl", "30+ days past due %"},
  };
  for (const auto& [region, want] : cases) {
    SetActive(region);
    EXPECT_EQ(Name(dpd30), want) << region;
  }
  // Other tests in this process expect India to be active.
  SetActive("in");
}

TEST(Industry, CannotFor) {
  const Industry& bfsi = Pack("bfsi");
  // Words match whole, in any case, with a plural s allowed and a hyphen counting as a word break.
  // That keeps payroll rates from matching roll rate, and vintagecurve from matching vintage.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"show the vintage analysis", true},
      {"Vintages by month", true},
      {"vintage-wise GNPA", true},
      {"vintagecurve", false},
      {"what was the roll rate last month", true},
      {"payroll rates by branch", false},
      {"", false},
  };
  for (const auto& [question, found] : cases)
    EXPECT_EQ(CannotFor(bfsi, question) != nullptr, found) << question;
  const Cannot* roll = CannotFor(bfsi, "roll rates");
  ASSERT_NE(roll, nullptr);
  EXPECT_TRUE(Names(*roll, "Roll-Rate"));
  // Part of a phrase is not enough: Roll alone does not name the roll rate entry.
  EXPECT_FALSE(Names(*roll, "Roll"));
}

TEST(Industry, Disabled) {
  // Spaces around ids are trimmed and empty items between commas are dropped.
  EXPECT_EQ(Disabled(" retail ,, bfsi,"), (std::set<std::string>{"bfsi", "retail"}));
  EXPECT_TRUE(Disabled("").empty());
  EXPECT_TRUE(Disabled(" , ").empty());
}

}  // namespace
}  // namespace ks::packs
