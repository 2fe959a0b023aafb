// File: reader/vocab_json.h
//
// A vocabulary written as JSON, for trying the question reader without a data source: the
// reader command, its tests and its benchmark read fixture files of this form.
//
//   {"source_id": 1,
//    "tables": [{"ref": "orders", "columns": [
//        {"name": "amount", "kind": "number", "role": "measure", "chat": "sales",
//         "synonyms": ["revenue"], "dict": true},
//        {"name": "city", "kind": "text", "samples": ["Mumbai", "Delhi"]}]}],
//    "measures": [{"id": 1, "name": "net sales", "table": "orders", "synonyms": []}],
//    "rules": [{"id": 1, "word": "gmv", "column": "amount", "table": "orders"},
//              {"id": 2, "word": "festive season", "phrase": "1 Oct 2024 to 30 Nov 2024"}]}
//
// A column's chat name defaults to its name as words; "dict" marks a data-dictionary entry and
// "main" the main column of its role (the table's main figure for a measure); "format" is the
// display format ("money", "number", "percent"); "text_number" the unit word a number kept as text
// carries ("ft" of "3,465 ft", "" for none); "total_row_labels" the cells a load found to label
// rows that add up the others. A table's "rows" is its row count (0 when
// unknown). A source's "kind" ("file" for loaded files) and "engine" ("duckdb") are left empty
// when not given.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "answer/vocab.h"

namespace ks::reader {

// Throws InvalidArgument naming the fault when the JSON does not have the form above.
answer::Vocab VocabFromJson(const nlohmann::json& json);

// Reads and parses the file; throws InvalidArgument or NotFound.
answer::Vocab VocabFromFile(const std::string& path);

}  // namespace ks::reader
