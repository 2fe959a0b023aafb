#include "files/quality/profile.h"

#include <gtest/gtest.h>

#include <memory>

#include "files/quality/stats.h"

namespace ks::files::quality {
namespace {

constexpr core::Date kToday{2025, 6, 1};

struct Profiled {
  nlohmann::ordered_json column;
  core::ColumnGuess guess;
  ProfileResult result;
};

// Profiles one column of `cells`, guessed as `first_rows_type`.
Profiled ProfileOne(const std::string& name, const std::vector<std::string>& cells,
                    const std::string& first_rows_type = "VARCHAR",
                    const core::OMap* tokens = nullptr,
                    const std::map<std::string, std::string>* native = nullptr) {
  core::Rows rows({name});
  for (const std::string& cell : cells) rows.AddRow({cell});
  std::vector<core::ColumnGuess> guesses(1);
  guesses[0].original_name = name;
  guesses[0].duck_db_type = first_rows_type;
  Profiled out;
  out.result = ProfileRows(rows, guesses, tokens, native, nullptr, kToday);
  out.column = out.result.profile["columns"][name];
  out.guess = guesses[0];
  return out;
}

std::vector<std::string> Repeat(const std::string& cell, size_t n) {
  return std::vector<std::string>(n, cell);
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ProfileRows, SettlesTypesFromEveryRow) {
  struct Case {
    std::string label;
    std::vector<std::string> cells;
    std::string type;
    int64_t invalid;
  } cases[] = {
      {"whole numbers", {"1", "2", "-3"}, "BIGINT", 0},
      {"decimals", {"1", "2.5"}, "DOUBLE", 0},
      {"amounts", {"₹ 1,23,456", "(1,234.50)"}, "DOUBLE", 0},
      {"ones and zeros", {"1", "0", "1"}, "BIGINT", 0},
      {"yes and no", {"Yes", "NO", "y"}, "BOOLEAN", 0},
      {"ones and yes", {"1", "0", "yes"}, "BOOLEAN", 0},
      {"98 dates", Concat(Repeat("2024-01-05", 98), {"soon", "later"}), "DATE", 2},
      {"97 dates", Concat(Repeat("2024-01-05", 97), {"a", "b", "c"}), "VARCHAR", 0},
      {"98 numbers", Concat(Repeat("7", 98), {"x", "y"}), "BIGINT", 2},
      {"words", {"red", "green"}, "VARCHAR", 0},
      {"blank", {"", "  "}, "VARCHAR", 0},
  };
  for (const Case& c : cases) {
    const Profiled p = ProfileOne("c", c.cells);
    EXPECT_EQ(p.column["type"], c.type) << c.label;
    EXPECT_EQ(p.guess.duck_db_type, c.type) << c.label;
    EXPECT_EQ(p.column["invalid"], c.invalid) << c.label;
  }
  const Profiled dates = ProfileOne("c", Concat(Repeat("2024-01-05", 98), {"soon", "later"}));
  EXPECT_EQ(dates.column["conforming_pct"], 98.0);
  EXPECT_EQ(dates.guess.value_kind, "date");
}

TEST(ProfileRows, TypeNotes) {
  const Profiled text = ProfileOne("c", Concat(Repeat("5", 10), {"n/a?", "x"}), "BIGINT");
  EXPECT_EQ(text.result.internals.type_notes.at("c"),
            "Looked like numbers in the first rows, but 2 values further down are not (e.g. "
            "'n/a?') \u2014 kept as "
            "text so no rows are lost.");
  std::vector<std::string> cells = Repeat("5", 1300);
  cells[1204] = "5.5";
  const Profiled decimals = ProfileOne("c", cells, "BIGINT");
  EXPECT_EQ(decimals.column["type"], "DOUBLE");
  EXPECT_EQ(decimals.result.internals.type_notes.at("c"),
            "Whole numbers in the first rows, but decimals appear later (row 1,205) \u2014 typed "
            "as decimal so "
            "they are not cut to whole numbers.");
  const Profiled not_dates =
      ProfileOne("c", Concat(Repeat("2024-01-05", 97), {"a", "b", "c"}), "DATE");
  EXPECT_EQ(not_dates.result.internals.type_notes.at("c"),
            "Looked like dates in the first rows, but many values further down are not dates "
            "\u2014 kept as text.");
  const Profiled retyped = ProfileOne("c", {"1", "2"}, "VARCHAR");
  EXPECT_EQ(retyped.result.internals.type_notes.at("c"),
            "Typed from every row of the file as BIGINT.");
  const Profiled same = ProfileOne("c", {"1", "2"}, "BIGINT");
  EXPECT_FALSE(same.result.internals.type_notes.contains("c"));
}

TEST(ProfileRows, EmptyFileAndMissingWords) {
  const Profiled none = ProfileOne("c", {});
  EXPECT_EQ(none.column["rows"], 0);
  EXPECT_EQ(none.column["filled_pct"], 0.0);
  EXPECT_EQ(none.column["distinct_pct"], 0.0);
  EXPECT_EQ(none.column["conforming_pct"], 100.0);
  EXPECT_EQ(none.column["min_length"], 0);
  EXPECT_EQ(none.column["type"], "VARCHAR");
  EXPECT_TRUE(none.column["top_values"].empty());
  EXPECT_FALSE(none.guess.nullable);
  EXPECT_EQ(none.guess.value_kind, "text");

  core::OMap tokens;
  tokens.Set("c", nlohmann::ordered_json{{"N/A", 2}, {"-", 1}});
  const Profiled words = ProfileOne("c", {"N/A", " N/A ", "-"}, "VARCHAR", &tokens);
  EXPECT_EQ(words.column["filled"], 0);
  EXPECT_EQ(words.column["missing_words"], 3);
  EXPECT_EQ(words.column["type"], "VARCHAR");
  EXPECT_TRUE(words.guess.nullable);
  EXPECT_EQ(TokenList(&tokens, "c"), (std::vector<std::string>{"N/A", "-"}));
  EXPECT_FALSE(TokensOf(&tokens, "other").has_value());
}

TEST(ProfileRows, CountsSpacesHiddenCharactersAndTopValues) {
  const Profiled p = ProfileOne(
      "c", {"b", "a  b", " a", "   ", "\u00A0\u00A0", "x\u200By", "b", "a", "c", "e", "d"});
  EXPECT_EQ(p.column["empty"], 2);  // spaces only, and no-break spaces only
  EXPECT_EQ(p.column["whitespace_issues"], 2);
  EXPECT_EQ(p.column["hidden_characters"], 2);
  EXPECT_EQ(p.column["hidden_examples"][0],
            (nlohmann::ordered_json{{"row", 5}, {"value", "'\\xa0\\xa0'"}}));
  EXPECT_EQ(p.column["hidden_examples"][1]["value"], "'x\\u200by'");
  // b and a both twice: b came first.
  const auto& top = p.column["top_values"];
  ASSERT_EQ(top.size(), 5u);
  EXPECT_EQ(top[0]["value"], "b");
  EXPECT_EQ(top[1]["value"], "a");
  EXPECT_EQ(top[2]["value"], "a  b");
  EXPECT_EQ(p.column["distinct"], 7);
  EXPECT_EQ(p.column["min_length"], 1);
  EXPECT_EQ(p.column["max_length"], 4);
}

TEST(ProfileRows, NativeTypes) {
  struct Case {
    std::string native;
    std::vector<std::string> cells;
    std::string want;
  } cases[] = {
      {"DECIMAL(18,2)", {"1", "2"}, "DOUBLE"},
      {"BOOLEAN", {"true", "false"}, "VARCHAR"},
      {"VARCHAR", {"2024-01-01", "2024-02-01"}, "DATE"},
      {"VARCHAR", {"1", "2"}, "VARCHAR"},
      {"integer", {"1.5"}, "BIGINT"},
      {"int", {"1.5"}, "DOUBLE"},
      {"TIMESTAMP", {"1.5"}, "DOUBLE"},
  };
  for (const Case& c : cases) {
    const std::map<std::string, std::string> native = {{"c", c.native}};
    EXPECT_EQ(ProfileOne("c", c.cells, "VARCHAR", nullptr, &native).column["type"], c.want)
        << c.native;
  }
  // A date column from a typed source whose values are all numbers.
  const std::map<std::string, std::string> date = {{"c", "DATE"}};
  const Profiled p = ProfileOne("c", {"1", "2"}, "VARCHAR", nullptr, &date);
  EXPECT_TRUE(p.column["min"].is_null());
  EXPECT_EQ(p.column["future"], 0);
}

TEST(NumberStats, SumsZerosLeadingZerosAndPlus) {
  const Profiled p = ProfileOne("Amount", {"007", "-5", "0", "+91 98450 12345", "0.5", "", "70"});
  const auto& c = p.column;
  EXPECT_EQ(c["type"], "DOUBLE");
  EXPECT_EQ(c["min"], -5.0);
  EXPECT_EQ(c["max"], 919845012345.0);
  EXPECT_EQ(c["negatives"], 1);
  EXPECT_EQ(c["zeros"], 1);
  EXPECT_EQ(c["leading_zeros"], 2);
  EXPECT_EQ(c["leading_zero_examples"][0]["value"], "007");
  EXPECT_EQ(c["leading_plus"], 1);
  EXPECT_TRUE(p.result.internals.numbers.at("Amount").ok[0]);
  EXPECT_FALSE(p.result.internals.numbers.at("Amount").ok[5]);
  EXPECT_FALSE(p.result.internals.dates.contains("Amount"));
}

TEST(NumberStats, SpreadsheetSerials) {
  struct Case {
    std::string name;
    std::vector<std::string> cells;
    bool serial;
  } cases[] = {
      {"Invoice Date", {"44927", "45291"}, true},
      {"Order Amount", {"44927", "45291"}, false},
      {"Invoice Date", {"19999", "45291"}, false},
      {"due_dt", {"44927"}, true},
      {"DOB", {"44927"}, true},
      {"dtype", {"44927"}, false},
      {"updated", {"44927"}, true},
      {"Invoice Date", {"44927.5", "45000"}, false},
  };
  for (const Case& c : cases) {
    const Profiled p = ProfileOne(c.name, c.cells);
    EXPECT_EQ(p.column.contains("excel_serial"), c.serial) << c.name << " " << c.cells[0];
  }
  const Profiled p = ProfileOne("Invoice Date", {"44927", "45291"});
  EXPECT_EQ(p.column["excel_serial"], 2);
  EXPECT_EQ(p.column["excel_serial_examples"][0]["value"], "44927 \u2192 2023-01-01");
}

TEST(ExcelSerialToDate, Table) {
  struct Case {
    double x;
    std::optional<std::string> want;
  } cases[] = {
      {1, "1899-12-31"},       {60, "1900-02-28"},           {61, "1900-03-01"},
      {45000, "2023-03-15"},   {45000.75, "2023-03-15"},     {-3000001, std::nullopt},
      {3000001, std::nullopt}, {std::nan(""), std::nullopt}, {1e300, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ExcelSerialToDate(c.x), c.want) << c.x;
}

TEST(DateStats, RangeFutureOldAndTimes) {
  const Profiled p = ProfileOne(
      "When", {"1949-12-31", "1950-01-01", "2030-01-01", "2024-03-05 10:30", "25/12/2024"});
  const auto& c = p.column;
  EXPECT_EQ(c["type"], "DATE");
  EXPECT_EQ(c["min"], "1949-12-31");
  EXPECT_EQ(c["max"], "2030-01-01");
  EXPECT_EQ(c["future"], 1);
  EXPECT_EQ(c["before_1950"], 1);
  EXPECT_EQ(c["before_1950_examples"][0],
            (nlohmann::ordered_json{{"row", 1}, {"value", "1949-12-31"}}));
  EXPECT_EQ(c["time_dropped"], 1);
  EXPECT_EQ(c["day_first_only"], 1);
  EXPECT_TRUE(p.result.internals.future.at("When")[2]);
  EXPECT_TRUE(p.result.internals.ancient.at("When")[0]);
}

TEST(ProfileRows, TextGroupsWithinTheirLimits) {
  const std::vector<std::string> names = {"Dr Reddys Labs", "Dr. Reddy's Labs", "DR REDDYS LABS",
                                          "Dr Reddys Labs", "Cipla"};
  const Profiled party = ProfileOne("Party", names);
  EXPECT_EQ(party.column["variants"]["groups"], 1);
  EXPECT_EQ(party.column["fuzzy_variants"]["groups"], 1);
  EXPECT_EQ(party.column["fuzzy_variants"]["examples"][0]["keep"], "Dr Reddys Labs");
  EXPECT_EQ(party.result.internals.fuzzy_maps.at("Party")[0].at("Dr. Reddy's Labs"),
            "Dr Reddys Labs");
  EXPECT_EQ(party.result.internals.variant_maps.at("Party").at("DR REDDYS LABS"), "Dr Reddys Labs");
  // A code-like heading, a personal column, or too few distinct values: no fuzzy groups.
  EXPECT_FALSE(ProfileOne("Party Code", names).column.contains("fuzzy_variants"));
  EXPECT_FALSE(ProfileOne("Doctor", names).column.contains("fuzzy_variants"));
  EXPECT_FALSE(
      ProfileOne("Party", {"Dr Reddys Labs", "Dr Reddy's Labs"}).column.contains("fuzzy_variants"));
  // Spelling variants need two distinct values; numbers get neither key.
  EXPECT_FALSE(ProfileOne("Party", {"x", "x"}).column.contains("variants"));
  EXPECT_FALSE(ProfileOne("Party", {"1", "2"}).column.contains("variants"));
}

TEST(ProfileRows, PersonalDataFinding) {
  const Profiled p = ProfileOne("Mobile", {"98765 43210", "91234 56789", ""});
  ASSERT_TRUE(p.column["personal_data"].is_object());
  EXPECT_EQ(p.column["personal_data"]["kind"], "mobile");
  EXPECT_EQ(p.column["personal_data"]["examples"][0], "XXXXXX3210");
  EXPECT_TRUE(ProfileOne("City", {"Pune"}).column["personal_data"].is_null());
}

TEST(LooksLikeCode, Table) {
  struct Case {
    std::string_view name;
    bool want;
  } cases[] = {
      {"customer_id", true}, {"Invoice No.", true}, {"PIN Code", true}, {"sku", true},
      {"Party Code", true},  {"android", false},    {"mobile2", false}, {"pinned", false},
      {"Amount", false},     {" ID ", true},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeCode(c.name), c.want) << c.name;
}

TEST(ProfileRows, ColumnsInGuessOrderWithProgress) {
  struct Recorder : core::Progress {
    std::vector<int64_t> done;
    void LockIn() override {}
    void Stage(std::string_view name, int64_t total) override {
      EXPECT_EQ(name, "profile");
      EXPECT_EQ(total, 2);
    }
    void Update(int64_t n, std::string_view) override { done.push_back(n); }
  } recorder;
  core::Rows rows({"z", "a"});
  rows.AddRow({"1", "x"});
  std::vector<core::ColumnGuess> guesses(2);
  guesses[0].original_name = "z";
  guesses[1].original_name = "a";
  const ProfileResult r = ProfileRows(rows, guesses, nullptr, nullptr, &recorder, kToday);
  EXPECT_EQ(ProfileNames(r.profile), (std::vector<std::string>{"z", "a"}));
  EXPECT_EQ(r.profile["rows"], 1);
  EXPECT_EQ(recorder.done, (std::vector<int64_t>{0, 1, 2}));
}

TEST(ProfileRows, EvidenceSharesOrCopiesTheRows) {
  auto rows = std::make_shared<core::Rows>(std::vector<std::string>{"a"});
  rows->AddRow({"x"});
  std::vector<core::ColumnGuess> guesses(1);
  guesses[0].original_name = "a";
  const ProfileResult shared = ProfileRows(rows, guesses, nullptr, nullptr, nullptr, kToday);
  EXPECT_EQ(shared.internals.rows.get(), rows.get());

  // The copying form keeps its own cells: later changes to the caller's
  // table, or its end, leave the evidence as it was read.
  ProfileResult copied = ProfileRows(*rows, guesses, nullptr, nullptr, nullptr, kToday);
  rows->Set(0, "a", "changed");
  rows.reset();
  ASSERT_EQ(copied.internals.rows->Len(), 1u);
  EXPECT_EQ(copied.internals.rows->Get(0, "a"), "x");
}

}  // namespace
}  // namespace ks::files::quality
