#include "files/readers/infer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ks::files::readers {
namespace {

TEST(InferColumnType, Guesses) {
  struct Case {
    std::vector<std::string_view> values;
    std::string_view type, kind;
    bool nullable;
  } cases[] = {
      {{"", "  "}, "VARCHAR", "text", true},
      {{"2024-01-05", "05/01/2024", ""}, "DATE", "date", true},
      {{"1", "2", "3"}, "BIGINT", "integer", false},
      {{"1.0", "2.00"}, "BIGINT", "integer", false},
      {{"1.5", "2"}, "DOUBLE", "decimal", false},
      {{"$1,200", "(300)"}, "BIGINT", "integer", false},
      {{"1", "0"}, "BIGINT", "integer", false},
      {{"Yes", "no", "Y"}, "BOOLEAN", "boolean", false},
      {{"true", "false", "1"}, "BOOLEAN", "boolean", false},
      {{"abc", "1"}, "VARCHAR", "text", false},
      {{"1.2.24", "3.4.24"}, "DATE", "date", false},
      // A time of day on any value: loaded as dates the times would be lost.
      {{"2024-03-07 14:05:09", "2024-03-08 09:00:00"}, "TIMESTAMP", "date", false},
      {{"2024-03-07", "2024-03-08T09:30:00"}, "TIMESTAMP", "date", false},
      {{"07/03/2024 14:05", ""}, "TIMESTAMP", "date", true},
      // Months written year first are their first days; seasons of two years stay text.
      {{"1940-01", "1940-02", ""}, "DATE", "date", true},
      {{"2010-11", "2011-01"}, "DATE", "date", false},
      {{"2008-09", "2009-10", "2010-11"}, "VARCHAR", "text", false},
  };
  for (const Case& c : cases) {
    TypeGuess g = InferColumnType(c.values);
    EXPECT_EQ(g.type, c.type) << c.values[0];
    EXPECT_EQ(g.kind, c.kind) << c.values[0];
    EXPECT_EQ(g.nullable, c.nullable) << c.values[0];
  }
}

TEST(KindOfType, EachTypeItsKind) {
  const struct {
    std::string_view type, kind;
  } cases[] = {{"DATE", "date"},      {"TIMESTAMP", "date"},  {"BIGINT", "integer"},
               {"DOUBLE", "decimal"}, {"BOOLEAN", "boolean"}, {"VARCHAR", "text"}};
  for (const auto& c : cases) EXPECT_EQ(KindOfType(c.type), c.kind) << c.type;
}

TEST(NormaliseNativeType, Table) {
  EXPECT_EQ(NormaliseNativeType("decimal(18, 2)", "BIGINT"), "DOUBLE");
  EXPECT_EQ(NormaliseNativeType("INTEGER", "VARCHAR"), "BIGINT");
  EXPECT_EQ(NormaliseNativeType("BOOLEAN", "VARCHAR"), "BOOLEAN");
  EXPECT_EQ(NormaliseNativeType("VARCHAR", "DATE"), "DATE");
  EXPECT_EQ(NormaliseNativeType("VARCHAR", "BIGINT"), "VARCHAR");
  // Every timestamp keeps its time of day, whatever the sampled values say.
  EXPECT_EQ(NormaliseNativeType("TIMESTAMP", "DATE"), "TIMESTAMP");
  EXPECT_EQ(NormaliseNativeType("TIMESTAMP WITH TIME ZONE", "VARCHAR"), "TIMESTAMP");
  EXPECT_EQ(NormaliseNativeType("timestamp_ns", "DATE"), "TIMESTAMP");
  EXPECT_EQ(NormaliseNativeType("VARCHAR", "TIMESTAMP"), "TIMESTAMP");
  EXPECT_EQ(NormaliseNativeType("UHUGEINT", "VARCHAR"), "BIGINT");
  EXPECT_EQ(NormaliseNativeType("TIME", "VARCHAR"), "VARCHAR");
  EXPECT_EQ(NormaliseNativeType("VARCHAR[]", "VARCHAR"), "VARCHAR");
  EXPECT_EQ(NormaliseNativeType(" float ", "VARCHAR"), "DOUBLE");
}

TEST(InferColumnName, SnakeCase) {
  struct Case {
    std::string_view in, want;
  } cases[] = {
      {"Customer Name", "customer_name"},
      {"Total (₹)", "total"},
      {"2024 Sales", "2024_sales"},
      {"Order-ID#", "order_id"},
      {"a__b", "a_b"},
      {"", "column"},
      {"?!", "column"},
      {"Größe", "größe"},
      {"x²", "x²"},
      {"  _Net__ Amount_ ", "net_amount"},
      {"budgetYear", "budget_year"},
      {"PassengerId", "passenger_id"},
      {"customerID", "customer_id"},
      {"MPAA Rating", "mpaa_rating"},
      {"IMDB", "imdb"},
      {"kW", "kw"},
      {"kWh", "kwh"},
      {"pH", "ph"},
      {"iPhone", "iphone"},
      {"McDonald", "mcdonald"},
  };
  for (const Case& c : cases) EXPECT_EQ(InferColumnName(c.in), c.want) << c.in;
}

TEST(IsMissingToken, Words) {
  for (std::string_view t : {"N/A", "NULL", "Not Available", "-", "#n/a", "tbd"})
    EXPECT_TRUE(IsMissingToken(t)) << t;
  for (std::string_view t : {"----", "\u2014", "0", "", "nothing"})
    EXPECT_FALSE(IsMissingToken(t)) << t;
}

core::Rows Table(std::vector<std::string> cols, std::vector<std::vector<std::string_view>> data) {
  core::Rows rows(std::move(cols));
  for (const auto& r : data) {
    std::vector<std::string_view> row;
    for (std::string_view cell : r) row.push_back(rows.Keep(cell));
    rows.data.push_back(row);
  }
  rows.BuildIndex();
  return rows;
}

TEST(DetectMissingTokens, CountsAndOrder) {
  core::Rows rows =
      Table({"a", "b"}, {{"N/A", "N/A"}, {"n/a", "NA"}, {"5", ""}, {"N/A", ""}, {"", ""}});
  std::vector<std::string> cols = {"a", "b", "unknown"};
  core::OMap got = DetectMissingTokens(rows, cols);
  EXPECT_EQ(got.MarshalJson(), R"({"a":{"N/A":2,"n/a":1}})");

  // Equal counts keep the order in which the spellings first appeared.
  core::Rows ties = Table({"c"}, {{"nil"}, {"NULL"}, {"-"}, {"NULL"}, {"nil"}, {"x"}});
  std::vector<std::string> c = {"c"};
  EXPECT_EQ(DetectMissingTokens(ties, c).MarshalJson(), R"({"c":{"nil":2,"NULL":2,"-":1}})");
}

TEST(DetectMissingTokens, LongColumnsKeepTheOrderOfFirstAppearance) {
  // Long enough to be tallied in runs side by side: the spellings met in
  // different runs still count together and tie in order of first sight.
  constexpr size_t kRowCount = 70000;
  core::Rows rows({"c", "all"});
  rows.data.resize(kRowCount);
  for (size_t i = 0; i < kRowCount; ++i) {
    std::string_view cell = "value";
    if (i % 1000 == 999) cell = i < kRowCount / 2 ? "NULL" : "n/a";
    if (i == 30000 || i == 50000 || i == 69999) cell = " - ";
    if (i == 40000 || i == 60000) cell = "NA";
    rows.data[i][0] = cell;
    rows.data[i][1] = "none";
  }
  const std::vector<std::string> cols = {"c", "all"};
  // "NULL" fills the first half, "n/a" the second; "-" and "NA" appear in
  // runs far apart, and "none" fills its column (so it is no missing word).
  EXPECT_EQ(DetectMissingTokens(rows, cols).MarshalJson(),
            R"({"c":{"NULL":35,"n/a":34,"-":3,"NA":2}})");
}

TEST(DetectMissingTokens, WordsWrittenAsTheColumnsCodesAreValues) {
  struct Case {
    std::vector<std::string_view> cells;
    std::string want;  // the column's entry, or "" for none
  };
  const std::vector<Case> cases = {
      // Namibia among country codes, North America among continent codes.
      {{"DE", "NA", "FR", "JP", "US"}, ""},
      {{"AF", "EU", "NA", "AS", "NA", "OC"}, ""},
      {{"de", "na", "fr", "jp"}, ""},
      // Airline codes hold digits beside their letters; digits alone are no code.
      {{"AA", "3U", "NA", "9W", "LH"}, ""},
      // "N/A" is never a code; beside a code that is one, it stays a missing word.
      {{"DE", "NA", "N/A", "FR", "JP"}, R"({"N/A":1})"},
      // Other cases or lengths, or too few different codes, say nothing of "NA".
      {{"Germany", "NA", "France", "Japan"}, R"({"NA":1})"},
      {{"DEU", "NA", "FRA", "JPN"}, R"({"NA":1})"},
      {{"de", "NA", "fr", "jp"}, R"({"NA":1})"},
      {{"DE", "NA", "DE", "FR", "DE"}, R"({"NA":1})"},
      {{"12", "NA", "7", "30"}, R"({"NA":1})"},
      // Nearly every value a code: a stray word does not stop the rule...
      {{"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ", "Other", "NA"}, ""},
      // ...but a column of codes and words alike is no list of codes.
      {{"AA", "BB", "CC", "Other", "Mixed", "NA"}, R"({"NA":1})"},
      // "NONE" among four-letter codes is one of them; "NULL" among three-letter ones is not.
      {{"ABCD", "WXYZ", "NONE", "EFGH"}, ""},
      {{"ABC", "XYZ", "NULL", "EFG"}, R"({"NULL":1})"},
  };
  for (const Case& c : cases) {
    core::Rows rows({"code"});
    for (std::string_view cell : c.cells) rows.data.push_back(std::vector{rows.Keep(cell)});
    rows.BuildIndex();
    const std::vector<std::string> cols = {"code"};
    const std::string got = DetectMissingTokens(rows, cols).MarshalJson();
    EXPECT_EQ(got, c.want.empty() ? "{}" : R"({"code":)" + c.want + "}")
        << ::testing::PrintToString(c.cells);
  }
}

TEST(DetectMissingTokens, LongCodeColumnsKeepTheirCodesAcrossRuns) {
  // Tallied in runs side by side: codes met in different runs add up.
  constexpr size_t kRowCount = 70000;
  constexpr std::string_view kCodes[] = {"AF", "AS", "EU", "NA", "OC", "SA"};
  core::Rows rows({"continent"});
  rows.data.resize(kRowCount);
  // Each run of rows holds one or two of the codes only.
  for (size_t i = 0; i < kRowCount; ++i) rows.data[i][0] = kCodes[i / 15000];
  rows.BuildIndex();
  const std::vector<std::string> cols = {"continent"};
  EXPECT_EQ(DetectMissingTokens(rows, cols).MarshalJson(), "{}");
}

TEST(DetectDuplicates, ExactNearAndKey) {
  core::Rows rows = Table({"k", "v"}, {{"a", "1"}, {"a", "1"}, {"A ", "1"}});
  std::vector<std::string> cols = {"k", "v"};
  EXPECT_EQ(DetectDuplicates(rows, cols).dump(),
            R"({"exact":1,"near":1,"key":{"column":"k","distinct":2}})");

  core::Rows unique = Table({"k", "v"}, {{"a", "1"}, {"b", "1"}});
  EXPECT_EQ(DetectDuplicates(unique, cols).dump(), R"({"exact":0,"near":0,"key":null})");

  // The id bonus: a column whose name ends in "id" wins a tie.
  core::Rows ids = Table({"name", "Order ID"}, {{"x", "1"}, {"y", "1"}, {"x", "1"}, {"y", "2"}});
  std::vector<std::string> id_cols = {"name", "Order ID"};
  EXPECT_EQ(DetectDuplicates(ids, id_cols)["key"]["column"], "Order ID");
}

TEST(DetectDuplicates, LongTablesCountAsKeySets) {
  // Long enough to be hashed and counted in pieces side by side; the counts
  // must be those of plain sets of row keys.
  std::vector<std::string> texts;
  constexpr size_t kRowCount = 50000;
  for (size_t i = 0; i < kRowCount; ++i) {
    std::string name = "name " + std::to_string(i % 20000);
    // Late rows repeat an early name in capitals, or with doubled spaces.
    if (i >= 40000 && i % 7 == 0) name = "NAME  " + std::to_string(i % 20000);
    if (i >= 45000 && i % 11 == 0) name = "Name " + std::to_string(i % 23000);
    texts.push_back(std::move(name));
  }
  core::Rows rows({"k", "v"});
  rows.data.resize(kRowCount);
  std::set<std::pair<std::string, std::string>> exact_keys;
  std::set<std::pair<std::string, std::string>> near_keys;
  for (size_t i = 0; i < kRowCount; ++i) {
    const std::string v = i % 3 == 0 ? "x" : "y";
    rows.data[i][0] = rows.Keep(texts[i]);
    rows.data[i][1] = rows.Keep(v);
    exact_keys.emplace(texts[i], v);
    near_keys.emplace(NearKey(texts[i]), NearKey(v));
  }
  const nlohmann::ordered_json found = DetectDuplicates(rows, std::vector<std::string>{"k", "v"});
  const auto exact = static_cast<int64_t>(kRowCount - exact_keys.size());
  const auto near = static_cast<int64_t>(kRowCount - near_keys.size());
  ASSERT_GT(near, exact);
  EXPECT_EQ(found["exact"], exact);
  EXPECT_EQ(found["near"], near - exact);
}

TEST(NearKey, Normalises) {
  EXPECT_EQ(NearKey("already normal"), "already normal");
  EXPECT_EQ(NearKey("  Straße \t Nord "), "strasse nord");
}

TEST(NearKey, FindsWhatNeedsChangingAtAnyPlace) {
  // Texts are looked at several bytes at a time: each change is tried at
  // every place of a text longer than two such steps, on and off their seams.
  struct Case {
    std::string_view inside;
    std::string_view normal;
  };
  const Case cases[] = {
      {"Q", "q"}, {"  ", " "}, {"\t", " "}, {" \n", " "}, {"\xC3\x89", "\xC3\xA9"}, {"b c", "b c"},
  };
  const size_t length = 20;
  for (const Case& c : cases) {
    for (size_t at = 1; at + c.inside.size() < length; ++at) {
      const std::string after(length - at - c.inside.size(), 'a');
      const std::string text = std::string(at, 'a') + std::string(c.inside) + after;
      EXPECT_EQ(NearKey(text), std::string(at, 'a') + std::string(c.normal) + after)
          << c.inside << " at " << at;
    }
  }
}

}  // namespace
}  // namespace ks::files::readers
