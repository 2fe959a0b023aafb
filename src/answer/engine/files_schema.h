// File: answer/engine/files_schema.h
//
// The schema text a language model sees before it writes SQL over loaded files. Besides the
// tables and their columns it carries hints against the mistakes loaded business files invite:
// the exact spellings of a text column's few values, the data's own numbering of named periods
// (a month column beside its month_no), a column that holds variant spellings of another, and
// period columns (JAN, FEB, ... or Q1 to Q4) that must be unpivoted into rows before they can
// be compared. Personal columns never give values; with a question given, only the values the
// question names are shown. Every value is quoted as an SQL literal on its own line, so a cell
// can neither close its quotes nor pose as an instruction.
//
// Thread-safe; the hint queries run one after another through the given runner.
//
// Example:
//   std::string text = FilesSchemaText(vocab, run, &question);  // run: sql -> plugin::Result
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "answer/vocab.h"
#include "plugin/records.h"

namespace ks::answer {

// Runs one hint query on the loaded files; throws on failure (the hint is then left out).
using HintQuery = std::function<plugin::Result(const std::string& sql)>;

// The schema text of the vocabulary's loaded tables (saved views left out), lines joined by a
// line feed. `question`: when set, value hints keep only the values it names.
std::string FilesSchemaText(const Vocab& vocab, const HintQuery& query,
                            const std::string* question);

// The kind of period a column name stands for: "month", "quarter", "month_year", "year_month",
// or "" for none.
std::string PeriodColumnKind(std::string_view name);

// How alike two texts are, from 0 to 1: twice the characters of their matching blocks over
// their total length (1 for two empty texts).
double SimilarityRatio(std::string_view a, std::string_view b);

}  // namespace ks::answer
