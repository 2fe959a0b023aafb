// File: answer/assembly/reading.h
//
// Reading chips: how a question was read, as the card shows it. One chip per choice (source,
// table, measures, list columns, groupings, period, comparison, filters, share-of filters, top
// or bottom, sort, kind of answer and chart), each saying where the choice came from in words.
// The browser lets the reader tap a chip to change that choice.
//
// Pure functions over values the caller owns; safe on any thread.
//
// Example:
//   std::vector<ReadChip> chips = Reading(choices, vocab, source.name);
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

struct ReadChip {
  std::string kind;  // "source", "table", "measure", "columns", "grouping", "period", ...
  int index = 0;     // position among the measures, groupings, filters or share-of filters
  std::string label;
  std::string detail;
  Origin from;
  std::string from_label;
};

// {"kind", "index", "label", "detail" (left out when empty), "from", "from_label"}.
void to_json(nlohmann::ordered_json& out, const ReadChip& chip);
void to_json(nlohmann::json& out, const ReadChip& chip);

// The chips of checked choices, in order; at least a source, an output and a chart chip.
std::vector<ReadChip> Reading(const Choices& choices, const Vocab& vocab,
                              std::string_view source_name);

// The words of an answer kind ("Ranking"); "" for an unknown kind.
std::string_view OutputLabel(std::string_view output);

}  // namespace ks::answer
