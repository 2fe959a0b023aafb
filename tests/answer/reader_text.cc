/*
 * Turns the parts of a parsed question into short strings, so that tests compare plain text
 * instead of nested structs. The text builders take a const reading and share no state, so they
 * can be called in any order. ExpectReadings drives most of them: it parses each question against
 * one vocabulary and compares the resulting texts with the expected ones. The vocabularies come
 * from JSON, which FileVocab wraps into a source description before the reader's own loader turns
 * it into a Vocab.
 */
#include "answer/reader_text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "answer/reader.h"
#include "base/strings.h"
#include "reader/vocab_json.h"

namespace ks::answer::testing {

std::vector<std::string> MeasureTexts(const Choices& choices) {
  std::vector<std::string> out;
  for (const Measure& measure : choices.measures) {
    // A nonzero id hides the aggregate and column, so a test on "#7" says nothing about either.
    out.push_back(measure.measure_id != 0 ? "#" + std::to_string(measure.measure_id)
                                          : measure.agg + "(" + measure.column + ")");
    if (!measure.per.empty()) out.back() += " per " + measure.per;
    if (!measure.over.empty()) out.back() += " over " + measure.over;
    if (!measure.weight.empty()) out.back() += " weighted by " + measure.weight;
  }
  return out;
}

std::vector<std::string> GroupingTexts(const Choices& choices) {
  std::vector<std::string> out;
  for (const Grouping& grouping : choices.groupings) {
    out.push_back(grouping.grain.empty() ? grouping.column
                                         : grouping.column + ":" + grouping.grain);
  }
  return out;
}

std::vector<std::string> FilterTexts(const Choices& choices) {
  std::vector<std::string> out;
  for (const Filter& filter : choices.filters) {
    std::string values;
    for (const nlohmann::json& value : filter.values) {
      if (!values.empty()) values += "|";
      // dump() would put quotes around a string, so strings are taken bare. The number 2010 and
      // the string "2010" therefore give the same text.
      values += value.is_string() ? value.get<std::string>() : value.dump();
    }
    const std::string column =
        filter.pair.empty() ? filter.column : filter.pair + "(" + filter.column + ")";
    out.push_back(column + " " + filter.op + " " + values);
  }
  // Only whole filters are sorted. Values inside one keep their order, so "North|South" and
  // "South|North" differ.
  std::sort(out.begin(), out.end());
  return out;
}

std::string TopText(const Choices& choices) {
  if (!choices.top) return "";
  // With n 5, asc set and place 2 this gives "5 asc place 2".
  return std::to_string(choices.top->n) + (choices.top->asc ? " asc" : "") +
         (choices.top->place > 0 ? " place " + std::to_string(choices.top->place) : "");
}

std::string RowPlaceText(const Choices& choices) {
  if (!choices.row_place) return "";
  const RowPlace& at = *choices.row_place;
  if (at.column.empty()) return at.place;
  return at.place + " " + at.column + " = " + at.value;
}

std::string HavingText(const Choices& choices) {
  if (!choices.having) return "";
  const Having& having = *choices.having;
  std::string value = std::to_string(having.value);
  // std::to_string writes six decimals: 2.500000 becomes "2.5", and 60.000000 becomes "60.", whose
  // point is dropped next. The point stops the trimming, so the zero of 60 survives.
  value.erase(value.find_last_not_of('0') + 1);
  if (value.ends_with('.')) value.pop_back();
  return having.figure.agg + "(" + having.figure.column + ") " + having.op + " " + value + " by " +
         having.column + (having.grain.empty() ? "" : ":" + having.grain);
}

std::string PeriodText(const std::optional<Period>& period) {
  return period ? period->start + ".." + period->end : "";
}

void ExpectReadings(const Vocab& vocab, const std::vector<ReadingCase>& cases) {
  const Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  for (const ReadingCase& c : cases) {
    const Parsed parsed = Parse(vocab, c.question, calendar);
    EXPECT_EQ(parsed.choices.table, c.table) << c.question;
    EXPECT_EQ(MeasureTexts(parsed.choices), c.measures) << c.question;
    EXPECT_EQ(GroupingTexts(parsed.choices), c.groupings) << c.question;
    EXPECT_EQ(FilterTexts(parsed.choices), c.filters) << c.question;
    // An unset top leaves the ranking unchecked; to demand that there is none, a case must give
    // "".
    if (c.top) {
      EXPECT_EQ(TopText(parsed.choices), *c.top) << c.question;
    }
    EXPECT_EQ(parsed.complete, c.complete) << c.question;
  }
}

Vocab FileVocab(std::string_view tables_json, int64_t source_id) {
  // The tables are spliced in as raw JSON, so malformed text makes parse throw.
  return reader::VocabFromJson(nlohmann::json::parse(
      StrCat(R"({"source_id": )", source_id, R"(, "kind": "file", "engine": "duckdb", "tables": [)",
             tables_json, "]}")));
}

Parsed ParseOnJune15(const Vocab& vocab, std::string_view question) {
  // Unlike ExpectReadings, this leaves fy_start at its default.
  return Parse(vocab, question, Calendar{.today = absl::CivilDay(2025, 6, 15)});
}

Vocab MonthlyStockPrices() {
  return FileVocab(R"json(
      {"ref": "stocks", "rows": 560, "columns": [
        {"name": "symbol", "kind": "text", "distinct": 5, "filled": 560,
         "samples": ["MSFT", "AMZN", "IBM", "GOOG", "AAPL"]},
        {"name": "date", "kind": "date", "distinct": 123, "filled": 560,
         "samples": ["2000-01-01", "2000-02-01", "2010-03-01"]},
        {"name": "price", "kind": "number", "db_type": "DOUBLE", "filled": 560}]})json",
                   81);
}

}  // namespace ks::answer::testing
