// File: answer/reader_text.h
//
// Short texts for the parts of a reading, so reader tests can state expected readings in one
// line: "sum(amount)", "#7", "avg(height) weighted by n", "order_date:month", "city in
// Mumbai|Delhi", "5 asc"; and a table of such readings checked at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer::testing {

std::vector<std::string> MeasureTexts(const Choices& choices);
std::vector<std::string> GroupingTexts(const Choices& choices);
// Sorted, so that the order in which filters arose does not matter; a condition on a figure of
// cells of two numbers reads "margin(Score) > 5".
std::vector<std::string> FilterTexts(const Choices& choices);
std::string TopText(const Choices& choices);
// "first", "last", or "after Driver = Chris Amon"; "" for none.
std::string RowPlaceText(const Choices& choices);
// "count(*) < 60 by route_id" for the groups kept by their figure; "" for none.
std::string HavingText(const Choices& choices);
// "start..end", or "" for none.
std::string PeriodText(const std::optional<Period>& period);

// The vocabulary of one loaded file (DuckDB) whose tables are `tables_json`, the JSON of its
// tables joined by commas.
Vocab FileVocab(std::string_view tables_json, int64_t source_id);

// Reads `question` against `vocab` on a fixed day, 15 June 2025, of a calendar year from January.
Parsed ParseOnJune15(const Vocab& vocab, std::string_view question);

// Monthly prices of a few stocks, one date column: the table "stocks" (symbol, date, price).
Vocab MonthlyStockPrices();

// One expected reading of a question: its table, measures, groupings, filters and completeness,
// and its top (TopText) when one is given.
struct ReadingCase {
  std::string question;
  std::string table;
  std::vector<std::string> measures, groupings, filters;
  bool complete = false;
  std::optional<std::string> top;
};
// Reads each question against `vocab` on a fixed calendar (financial year from April, today 15
// June 2025) and expects its reading.
void ExpectReadings(const Vocab& vocab, const std::vector<ReadingCase>& cases);

}  // namespace ks::answer::testing
