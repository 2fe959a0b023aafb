/*
 * Pins the small helpers that the quality checks build their findings from: the issue record, the
 * dimension tables, the wording of counts and amounts, the guesses from column names, the choice
 * of measures and the money share of marked rows. Most tests run a table of inputs against exact
 * texts or numbers, so a changed rounding or spelling fails here first. Profiles are handwritten
 * Json in the shape the helpers read, an object of columns keyed by name. Measures names the
 * columns worth weighing and Impact weighs a row mask against such names, reading the numbers held
 * in Internals.
 */
#include <gtest/gtest.h>

#include "files/quality/issue.h"

namespace ks::files::quality {
namespace {

// Only the name is set, because the helpers look up the type and sum in the profile under that
// name.
core::ColumnGuess Guess(std::string name) {
  core::ColumnGuess guess;
  guess.original_name = std::move(name);
  return guess;
}

// The share is rounded to two decimals, so 2 of 3 gives 66.67. A total of zero gives 0 instead of
// a division by zero, even when rows is 5.
TEST(NewIssue, FillsEveryKeyAndRoundsTheShare) {
  struct Case {
    int64_t rows, total;
    double pct;
  } cases[] = {{1, 3, 33.33}, {2, 3, 66.67}, {1, 8, 12.5}, {0, 0, 0}, {5, 0, 0}};
  for (const Case& c : cases) {
    IssueContent content;
    content.rows = c.rows;
    content.total_rows = c.total;
    const IssueRec rec = NewIssue("a.b", "whitespace", "consistency", "low", std::move(content));
    EXPECT_EQ(rec.j["rows_pct"].get<double>(), c.pct) << c.rows << "/" << c.total;
  }
  // Null examples and options must come out as empty arrays, so readers can loop over them without
  // a check. Column, impact, recommended and control stay null when unset, and the key count of 12
  // holds even for a nearly empty issue.
  IssueContent content;
  content.examples = nullptr;
  content.options = nullptr;
  content.mask = {true, false};
  const IssueRec rec = NewIssue("rows.x", "duplicates", "uniqueness", "medium", std::move(content));
  EXPECT_EQ(rec.j.size(), 12u);
  EXPECT_TRUE(rec.j["column"].is_null());
  EXPECT_TRUE(rec.j["impact"].is_null());
  EXPECT_EQ(rec.j["examples"], Json::array());
  EXPECT_EQ(rec.j["fix"]["options"], Json::array());
  EXPECT_TRUE(rec.j["fix"]["recommended"].is_null());
  EXPECT_TRUE(rec.j["fix"]["control"].is_null());
  EXPECT_EQ(rec.mask, (Mask{true, false}));
}

// An empty answer means the kind belongs to no dimension: period_gaps and type_decided are known
// kinds that cost no score, while an unknown rule kind also gives the empty text instead of
// failing.
TEST(KindTables, ScoreAndRuleDimensions) {
  EXPECT_EQ(ScoreDimension("missing_words"), "validity");
  EXPECT_EQ(ScoreDimension("notes_rows"), "consistency");
  EXPECT_EQ(ScoreDimension("key_not_unique"), "uniqueness");
  EXPECT_EQ(ScoreDimension("period_gaps"), "");
  EXPECT_EQ(ScoreDimension("type_decided"), "");
  EXPECT_EQ(RuleDimension("not_blank"), "completeness");
  EXPECT_EQ(RuleDimension("in_master"), "consistency");
  EXPECT_EQ(RuleDimension("whatever"), "");
}

// The verb is given in its plural form and changed only for a count of exactly 1: "are" becomes
// "is", "have" becomes "has", "end" gains an s and "may" stays. Zero and negative counts take the
// plural.
TEST(CountWords, AgreesInNumber) {
  struct Case {
    int64_t count;
    const char *noun, *verb, *want;
  } cases[] = {
      {1, "value", "are", "1 value is"}, {3, "value", "are", "3 values are"},
      {0, "row", "are", "0 rows are"},   {1204, "value", "start", "1,204 values start"},
      {1, "row", "have", "1 row has"},   {1, "value", "end", "1 value ends"},
      {2, "row", "have", "2 rows have"}, {1, "name", "may", "1 name may"},
      {-2, "row", "are", "-2 rows are"},
  };
  for (const Case& c : cases) EXPECT_EQ(CountWords(c.count, c.noun, c.verb), c.want);
}

// The size of the unrounded amount, sign ignored, decides on decimals: 99.999 is below 100, so it
// keeps two and prints as 100.00, while -250 gets none. 1234.5 prints as 1,234 because an exact
// half goes to the even neighbour.
TEST(FmtAmount, DecimalsBelowAHundred) {
  struct Case {
    double amount;
    const char* want;
  } cases[] = {
      {1234567.8, "1,234,568"}, {1234.5, "1,234"}, {100, "100"}, {99.5, "99.50"}, {-3, "-3.00"},
      {99.999, "100.00"},       {-250, "-250"}};
  for (const Case& c : cases) EXPECT_EQ(FmtAmount(c.amount), c.want) << c.amount;
}

// "net" counts anywhere, so Internet passes as an amount name, but "val" must stand as a word of
// its own: Val (INR) matches and Valid does not. The postal words are as strict, which keeps out
// Spinner and Unzipped.
TEST(NamePatterns, MatchAnywhereIgnoringCase) {
  EXPECT_TRUE(AmountNamed("Net Amount"));
  EXPECT_TRUE(AmountNamed("Internet"));
  EXPECT_TRUE(AmountNamed("Unit Price"));
  EXPECT_TRUE(AmountNamed("val"));
  EXPECT_TRUE(AmountNamed("Val (INR)"));
  EXPECT_FALSE(AmountNamed("Valid"));
  EXPECT_FALSE(AmountNamed("Region"));
  EXPECT_TRUE(PeriodNamed("Weekday Sales"));
  EXPECT_FALSE(PeriodNamed("Region"));
  EXPECT_TRUE(PostalCodeNamed("PIN"));
  EXPECT_TRUE(PostalCodeNamed("Post-Code"));
  EXPECT_TRUE(PostalCodeNamed("zip"));
  EXPECT_FALSE(PostalCodeNamed("Spinner"));
  EXPECT_FALSE(PostalCodeNamed("Unzipped"));
  EXPECT_TRUE(TrailingZeros("110001.0"));
  EXPECT_FALSE(TrailingZeros("110001.5"));
  EXPECT_FALSE(TrailingZeros("110001"));
}

// Sums are compared by size without sign, so Qty at -5000 comes before Internet Sales at 10. Store
// Code and Week No have far larger sums but are left out, one flagged as a code and the other
// named like a period. Region has no numeric type.
TEST(Measures, AmountNamedThenLargestSum) {
  Json profile = {{"rows", 3},
                  {"columns",
                   {{"Internet Sales", {{"type", "BIGINT"}, {"sum", 10}}},
                    {"Qty", {{"type", "DOUBLE"}, {"sum", -5000}}},
                    {"Store Code", {{"type", "BIGINT"}, {"sum", 9e9}, {"looks_like_code", true}}},
                    {"Week No", {{"type", "BIGINT"}, {"sum", 9e9}}},
                    {"Region", {{"type", "VARCHAR"}}}}}};
  const std::vector<core::ColumnGuess> guesses = {Guess("Internet Sales"), Guess("Qty"),
                                                  Guess("Store Code"), Guess("Week No"),
                                                  Guess("Region")};
  EXPECT_EQ(Measures(profile, guesses), (std::vector<std::string>{"Qty", "Internet Sales"}));

  // An amount name outranks the sum: Other has the largest sum, 500, and is still absent. The list
  // stops at three, which drops Cost, and the tie at 5 is settled by name, not by the order of the
  // guesses.
  Json four = {{"columns",
                {{"Sales B", {{"type", "DOUBLE"}, {"sum", 5}}},
                 {"Sales A", {{"type", "DOUBLE"}, {"sum", 5}}},
                 {"Cost", {{"type", "DOUBLE"}, {"sum", 1}}},
                 {"Profit", {{"type", "DOUBLE"}, {"sum", 50}}},
                 {"Other", {{"type", "DOUBLE"}, {"sum", 500}}}}}};
  EXPECT_EQ(Measures(four, {Guess("Sales B"), Guess("Sales A"), Guess("Cost"), Guess("Profit"),
                            Guess("Other")}),
            (std::vector<std::string>{"Profit", "Sales A", "Sales B"}));
}

// Each entry in numbers pairs the values with a mask that tells which of them were read as
// numbers.
TEST(Impact, TakesTheMeasureWithTheLargestShare) {
  Internals internals;
  internals.numbers["First"] = {{10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, Mask(10, true)};
  internals.numbers["Second"] = {{1, 1, 1, 1, 1, 1, 0, 0, 0, 0}, Mask(10, true)};
  internals.numbers["Zero"] = {{0, 0, 0}, {true, true, true}};
  const Mask mask = {true, false, false, false, false, false, false, false, false, false};
  // The first row carries 10% of First and 1/6 of Second.
  Json impact = Impact(&mask, internals, {"First", "Second"});
  ASSERT_TRUE(impact.is_object());
  EXPECT_EQ(impact["measure"], "Second");
  EXPECT_EQ(impact["pct"].get<double>(), 16.67);
  EXPECT_EQ(impact["value"].get<double>(), 1);

  // Rows beyond a short mask are unmarked; unread or zero values carry nothing.
  const Mask tail = {false, false, false, false, false, false, false, true};
  // The only marked row is index 7, where Second holds 0, and rows 8 and 9 lie past the mask's
  // end. The marked sum is 0, so the answer is null and not a share of 0%.
  EXPECT_TRUE(Impact(&tail, internals, {"Second"}).is_null());
  internals.numbers["Unread"] = {{5, 5}, {false, true}};
  const Mask first = {true, false};
  EXPECT_TRUE(Impact(&first, internals, {"Unread"}).is_null());
  // Zero adds up to nothing, so no share can be formed, and a measure name with no numbers is
  // passed over.
  EXPECT_TRUE(Impact(&first, internals, {"Zero", "Missing"}).is_null());
  EXPECT_TRUE(Impact(nullptr, internals, {"First"}).is_null());
  const Mask none(10, false);
  EXPECT_TRUE(Impact(&none, internals, {"First"}).is_null());
  EXPECT_TRUE(Impact(&mask, internals, {}).is_null());
}

// Num does not parse text, so "12" counts as 0, and Truthy asks only whether a text is non-empty,
// so "0" is true. NaN is true because it does not equal zero. Empty containers are false.
TEST(LooseReaders, NumAndTruthy) {
  EXPECT_EQ(Num(Json("12")), 0);
  EXPECT_TRUE(Truthy(Json("12")));
  EXPECT_TRUE(Truthy(Json("0")));
  EXPECT_EQ(Num(Json(true)), 1);
  EXPECT_EQ(Num(Json(-3)), -3);
  EXPECT_EQ(Num(Json(2.5)), 2.5);
  EXPECT_EQ(Num(Json(nullptr)), 0);
  EXPECT_FALSE(Truthy(Json::object()));
  EXPECT_TRUE(Truthy(Json{{"a", 1}}));
  EXPECT_FALSE(Truthy(Json::array()));
  EXPECT_FALSE(Truthy(Json(0)));
  EXPECT_TRUE(Truthy(Json(std::nan(""))));
  EXPECT_FALSE(Truthy(Json(nullptr)));
  EXPECT_FALSE(Truthy(Json("")));
}

// A column that is absent, or whose profile is not an object, reads as an empty object, so callers
// can go on looking up keys. A type that is not text is written out, here 7 as "7".
TEST(ColumnProfile, ReadsTypeText) {
  Json profile = {{"columns", {{"A", {{"type", "DATE"}}}, {"B", 5}, {"C", {{"type", 7}}}}}};
  EXPECT_EQ(TypeText(ColumnProfile(profile, "A")), "DATE");
  EXPECT_EQ(ColumnProfile(profile, "B"), Json::object());
  EXPECT_EQ(ColumnProfile(profile, "Z"), Json::object());
  EXPECT_EQ(TypeText(ColumnProfile(profile, "C")), "7");
  EXPECT_EQ(TypeText(ColumnProfile(Json(3), "A")), "");
}

// The index answers as the search does, for every kind of profile.
TEST(ColumnProfiles, AnswersAsColumnProfile) {
  // The shapes differ on purpose: a normal profile that also has a column with an empty name,
  // columns given as an array, no columns at all, and a profile that is not an object.
  const Json profiles[] = {
      {{"columns", {{"A", {{"type", "DATE"}}}, {"B", 5}, {"C", {{"type", 7}}}, {"", {}}}}},
      {{"columns", Json::array({1, 2})}},
      {{"rows", 3}},
      Json(3),
  };
  for (const Json& profile : profiles) {
    const ColumnProfiles index(profile);
    for (std::string_view name : {"A", "B", "C", "Z", ""}) {
      EXPECT_EQ(index.Of(name), ColumnProfile(profile, name)) << profile.dump() << " " << name;
    }
  }
}

}  // namespace
}  // namespace ks::files::quality
