// File: answer/reader.h
//
// The rule-based question reader: Parse turns one question, read against the vocabulary of one
// source and a calendar, into choices and says whether that reading is complete enough to answer
// without a language model. It uses fixed word patterns, the stop words and the terms of the
// vocabulary; the same question, vocabulary and calendar always give the same result.
//
// The patterns are compiled once; Parse reads the vocabulary and writes only its own result, so
// any number of calls may run at once over one vocabulary.
//
// Example:
//   Parsed parsed = Parse(vocab, "sales by region last month", calendar);
//   if (parsed.writes_data) return RefuseWrite();
//   if (parsed.complete) RunChoices(parsed.choices);
#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/calendar.h"
#include "answer/choices.h"
#include "answer/period_phrases.h"
#include "answer/vocab.h"

namespace ks::answer {

// A bound said with a scale word ("over 50 billion") on a figure whose name says no scale: the
// file may keep the figure in that scale already, which only its cells can tell.
struct ScaledBound {
  std::string column;
  double value = 0;  // the bound with its scale multiplied in, as the filter holds it
  double scale = 1;  // the scale word's (1e9 for "billion")
};

struct Parsed {
  Choices choices;
  // The reading can be answered without a language model.
  bool complete = false;
  // Every period phrase found: the calendar's in order of position, then dictionary rule words.
  std::vector<Found> periods;
  // The slash command in lower case ("top", "bottom", "trend", "compare", "share", "list").
  std::string shortcut;
  // The column name of each @-mention that named a column.
  std::vector<std::string> mentions;
  // The words no step used, as typed.
  std::vector<std::string> leftover;
  // Plain sentences on how parts of the question were read, in the order they arose.
  std::vector<std::string> hints;
  // The question asks to change data; nothing else is read.
  bool writes_data = false;
  // The question says one row alone meets its condition ("the only team to ..."): the list the
  // choices give answers it only when it holds exactly one row.
  bool asserts_one_row = false;
  // The question says how many rows meet its condition ("which two teams ..."): the list the
  // choices give answers it only when it holds that many rows. 0 when no count is said.
  int rows_claimed = 0;
  // The file's first or last row is asked over a list keyed by its one time column, which may
  // run the other way: that column. The file's row answers only when the same row stands at that
  // edge of the time as well (a list of seasons newest first has its last row earliest). Empty
  // otherwise.
  std::string edge_row_time;
  // One text column is asked of rows that a value picks, which may be many ("the scientific
  // name of the American Bullfrog"): the list of its different values answers it only when it
  // holds exactly one.
  bool one_value_asked = false;
  // The extreme figure asked is of one row taken as one period ("the most deaths in a single
  // month"): it answers only when no such period of this date holds two rows of those picked.
  std::optional<Grouping> one_row_per;
  // The words passed over as naming the collection the rows belong to ("One Piece" of "One
  // Piece cards"), as typed: a column that is not sampled may still hold them as a cell.
  std::vector<std::string> passed_names;
  // The name read as the one subject the whole table records ("the bombers"), as typed; the
  // engine answers only where no cell of the table holds a word of it.
  std::string table_subject;
  // The plural counted as the table's rows where the file's name calls its rows by another noun
  // ("chevrolets" over cars.csv), in the singular and lower case ("chevrolet"); the engine
  // answers only where no text cell of the table holds it, which would make it a kind of those
  // rows rather than all of them.
  std::string rows_counted_as;
  // The text column whose things the reading counted as the rows, or as its different values,
  // some of its values standing on several rows of the table kept over time ("how many cities"
  // over visits by city and year); the engine answers only where the rows counted hold each
  // value once.
  std::string rows_named_by;
  // The column of the condition on two values that the reading sets against each other, each
  // value taken to pick one row whose cell is its figure, where the sampled cells cannot show
  // that it does (a rank with ties, a nation listed on several rows). Empty otherwise. Such a
  // reading is left incomplete, its choices kept in `choices_if_one_row_each`: it answers only
  // once the source holds each value on exactly one row.
  std::string one_row_each;
  std::optional<Choices> choices_if_one_row_each;
  // The group whose own total the groups kept must beat ("which customers had more revenue
  // than Acme" over orders, Choices::having): the engine sets that total as the bound before
  // anything runs. Nullopt otherwise.
  std::optional<NamedRow> total_of_named;
  // The bounds read with a scale word on figures whose names say no scale.
  std::vector<ScaledBound> scaled_bounds;
  // Each value said that stands as a cell of two columns or more, nothing saying which one is
  // meant, when that alone leaves the reading incomplete: as typed, with each column holding it
  // and the cell it stores there. Where both columns hold it on the very same rows, either
  // reading answers alike; only the source can tell.
  struct ValueOfColumns {
    std::string said;
    std::vector<std::pair<std::string, std::string>> holders;  // column, cell
  };
  std::vector<ValueOfColumns> values_of_columns;

  // Signals read from the wording, for the answer module.
  bool wants_change = false;
  bool wants_share = false;
  bool wants_trend = false;
  bool wants_list = false;
  bool wants_rank = false;
  bool rank_asc = false;
  // For each column grouped from a column term, where its first such term begins.
  std::map<std::string, size_t> group_at;

  // JSON form: "choices" and "complete" always; "shortcut", "mentions", "leftover", "hints" and
  // "writes_data" only when not empty.
  nlohmann::ordered_json Json() const;
};

// Reads `question`. Never fails: an empty or meaningless question gives an incomplete reading.
Parsed Parse(const Vocab& vocab, std::string_view question, const Calendar& calendar);

// True when the question asks to change data ("delete the old invoices", "update orders set
// ..."), false for read questions that merely begin with such a word ("increase in sales this
// month?", "set of customers who bought twice").
bool WritesData(std::string_view text);

// The periods that dictionary rule words name in the lowered question, skipping places that
// overlap a period in `found` or one added before.
std::vector<Found> PeriodWords(const Vocab& vocab, std::string_view lowered,
                               const Calendar& calendar, const std::vector<Found>& found);

}  // namespace ks::answer
